// sdl_internal.h -- what the SDL back end's files call in one another.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>

// sdl_resources.cpp: sets a window's icon from a PNG or an icon file of PNGs (os::SetWindowIcon);
// os::SetWindowIcon in sdl_os.cpp, which owns the window record, calls it.
void SetSdlWindowIcon(SDL_Window* AWindow, std::span<const uint8_t> AIcon);

// sdl_text.cpp: ends SDL_ttf, then fontconfig, in the reverse order of their start; os::Shutdown
// calls it before SDL_Quit.
void ShutdownSdlText();

// sdl_pads.cpp: the game pads. StartSdlPads starts SDL's game controller subsystem once a window is
// made; HandleSdlPadEvent opens and closes pads as they come and go; SampleSdlPads reads every open
// pad once a pass of the message loop, and SdlPadKeys is what they held then (input::THeldKey
// bits); os::Shutdown calls ShutdownSdlPads before SDL_Quit.
void StartSdlPads();
void HandleSdlPadEvent(const SDL_Event& AEvent);
void SampleSdlPads();
uint8_t SdlPadKeys();
void ShutdownSdlPads();
