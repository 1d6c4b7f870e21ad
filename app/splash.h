// splash.h -- the borderless splash picture with its title line, shown before the game window.
#pragma once

#include <cstdint>
#include <string>

// Builds the splash, shows it modally until it closes, and frees it.
void ShowSplash(const std::string& AGameTitle, const std::string& AVersion, uint32_t ADurationMs);
