// sdl_resources.cpp -- the Linux back end's own path and window icons decoded from PNG; the data
// compiled into the executable is found by resources/find_resource.cpp.
#include <SDL.h>
#include <unistd.h>

#include <string>

#include "platform/os.h"
#include "platform/png/png.h"
#include "platform/sdl/sdl_internal.h"

void SetSdlWindowIcon(SDL_Window* AWindow, std::span<const uint8_t> APng) {
  if (!AWindow) return;
  TPngImage image;
  if (!image.LoadFromMemory(APng)) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.Rgba().data()), image.Width(),
                                                         image.Height(), 32, image.Width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(AWindow, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
}

namespace os {

std::string ExecutablePath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, static_cast<size_t>(n));
}

}  // namespace os
