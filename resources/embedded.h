// embedded.h -- the table of raw data the build compiles into the game (see resources/embed.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

struct TEmbeddedResource {
  const char* Name;
  const uint8_t* Data;
  size_t Size;
};

extern const TEmbeddedResource EmbeddedResources[];
extern const size_t EmbeddedResourceCount;
