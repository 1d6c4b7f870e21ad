// sdl_resources.cpp -- the Linux back end's own path and window icons decoded from PNG; the data
// compiled into the executable is found by resources/find_resource.cpp.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "platform/png/png.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// The pictures of an icon file whose images are stored as PNG, as the program's own icon is;
// empty when AData is no icon file. An entry that points outside the data is skipped.
std::vector<std::span<const uint8_t>> IconFileImages(std::span<const uint8_t> AData) {
  std::vector<std::span<const uint8_t>> images;
  const auto u16 = [&](size_t AAt) { return static_cast<uint32_t>(AData[AAt] | AData[AAt + 1] << 8); };
  const auto u32 = [&](size_t AAt) { return u16(AAt) | u16(AAt + 2) << 16; };
  if (AData.size() < 6 || u16(0) != 0 || u16(2) != 1) return images;
  for (size_t entry = 6, i = 0; i < u16(4) && entry + 16 <= AData.size(); ++i, entry += 16) {
    const size_t size = u32(entry + 8), offset = u32(entry + 12);
    if (offset <= AData.size() && size <= AData.size() - offset) images.push_back(AData.subspan(offset, size));
  }
  return images;
}

// X11 takes every size in one property, from which the window manager and the dock each take the
// one nearest their need; SDL sets only one.
void SetX11Icons(SDL_Window* AWindow, const std::vector<TPngImage>& AImages) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(AWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
  std::vector<unsigned long> data;  // Xlib hands 32-bit properties over as longs
  for (const TPngImage& image : AImages) {
    data.push_back(static_cast<unsigned long>(image.Width()));
    data.push_back(static_cast<unsigned long>(image.Height()));
    const std::vector<uint8_t>& rgba = image.Rgba();
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      data.push_back(static_cast<unsigned long>(rgba[i + 3]) << 24 | static_cast<unsigned long>(rgba[i]) << 16 |
                     static_cast<unsigned long>(rgba[i + 1]) << 8 | rgba[i + 2]);
  }
  Display* display = info.info.x11.display;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, info.info.x11.window, icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  XFlush(display);
}

}  // namespace

void SetSdlWindowIcon(SDL_Window* AWindow, std::span<const uint8_t> AIcon) {
  if (!AWindow) return;
  std::vector<std::span<const uint8_t>> pngs = IconFileImages(AIcon);
  if (pngs.empty()) pngs.push_back(AIcon);
  std::vector<TPngImage> images;
  for (std::span<const uint8_t> png : pngs)
    if (TPngImage image; image.LoadFromMemory(png)) images.push_back(std::move(image));
  if (images.empty()) return;
  // Where SDL sets one picture only (Wayland, other systems), the largest, which scales down best.
  const TPngImage* largest = &images.front();
  for (const TPngImage& image : images)
    if (image.Width() > largest->Width()) largest = &image;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(largest->Rgba().data()), largest->Width(),
                                         largest->Height(), 32, largest->Width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(AWindow, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
  if (images.size() > 1) SetX11Icons(AWindow, images);
}

namespace os {

std::string ExecutablePath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, static_cast<size_t>(n));
}

}  // namespace os
