// sdl_os.cpp -- the Linux back end's clock, keyboard and windows on SDL2.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/neutral/canvas.h"
#include "platform/neutral/handle_list.h"
#include "platform/neutral/held_keys.h"
#include "platform/neutral/pixel_formats.h"
#include "platform/os.h"
#include "platform/sdl/sdl_internal.h"

namespace os {
struct Window {
  SDL_Window* Sdl = nullptr;
  Uint32 Id = 0;
  WindowEvents* Events = nullptr;
  SDL_Surface* Source = nullptr;  // wraps the last presented bitmap; remade only when it changes
  const uint8_t* SourceBits = nullptr;
  Window* Next = nullptr;
};
}  // namespace os

namespace {

platform::THandleList<os::Window> gWindows;
std::string gLastError;

// Keys held down while the focused window went away (the splash dismissed with a key still held).
// SDL then reports them released though the user still holds them, and takes the next autorepeat
// for a fresh press; such a key reads as held until one of our windows sees it really released,
// as the system's own key state (Windows' GetAsyncKeyState) would have it.
bool gHeldOver[SDL_NUM_SCANCODES] = {};

constexpr const char* NoDisplay = "no display found (is DISPLAY or WAYLAND_DISPLAY set?)";
// Docks and switchers match a window to its launcher by this: the desktop entry's ID.
constexpr const char* DesktopId = "io.github.gobrun.gobrun";

bool EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // A window surface backed by a GL texture makes the GL driver allocate on every present; the
  // system's own framebuffer (shared memory on X11) copies each frame without allocating. The
  // environment may still ask for the other.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The window class (X11) and app ID (Wayland), which SDL reads only from these at its start.
  // One the user has set stays.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", DesktopId, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", DesktopId, 0);
  // With no display named at all there is nothing to probe, and probing would let the windowing
  // libraries print their own complaints before ours.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!asked && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    gLastError = NoDisplay;
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    gLastError = SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing; a game nobody can see is a
  // failure to report, unless such a driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gLastError = NoDisplay;
    return false;
  }
  return true;
}

os::Window* FindWindow(Uint32 AId) {
  return gWindows.FindIf([AId](const os::Window& AWindow) { return AWindow.Id == AId; });
}

// Which of the converter's layouts a window surface has: 4 bytes a pixel, blue, green and red each
// a whole byte, in either order around green. Anything else is left to SDL's own blit.
bool LayoutOf(const SDL_PixelFormat& AFormat, TPixelLayout& ALayout) {
  if (AFormat.BytesPerPixel != 4) return false;
  auto byteOf = [](Uint32 AMask) {
    for (int i = 0; i < 4; ++i) {
      const Uint32 shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8u * i : 8u * (3 - i);
      if (AMask == 0xFFu << shift) return i;
    }
    return -1;
  };
  const int b = byteOf(AFormat.Bmask), g = byteOf(AFormat.Gmask), r = byteOf(AFormat.Rmask);
  if (g != 1) return false;
  if (b == 0 && r == 2)
    ALayout = plBgrx;
  else if (r == 0 && b == 2)
    ALayout = plRgbx;
  else
    return false;
  return true;
}

// Letters are keys by their place, as SDL's scancodes are: W/A/S/D steer from the same four keys
// whatever the layout prints on them (Z/Q/S/D on a French keyboard); arrows, Enter and the rest have
// one place anyway.
SDL_Scancode ScancodeOf(int AVirtualKey) {
  if (AVirtualKey >= 'A' && AVirtualKey <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (AVirtualKey - 'A'));
  if (AVirtualKey >= '1' && AVirtualKey <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (AVirtualKey - '1'));
  switch (AVirtualKey) {
    case '0': return SDL_SCANCODE_0;
    case os::VK_RETURN: return SDL_SCANCODE_RETURN;
    case os::VK_ESCAPE: return SDL_SCANCODE_ESCAPE;
    case os::VK_SPACE: return SDL_SCANCODE_SPACE;
    case os::VK_LEFT: return SDL_SCANCODE_LEFT;
    case os::VK_UP: return SDL_SCANCODE_UP;
    case os::VK_RIGHT: return SDL_SCANCODE_RIGHT;
    case os::VK_DOWN: return SDL_SCANCODE_DOWN;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

int VirtualKeyOf(SDL_Scancode AScancode) {
  if (AScancode >= SDL_SCANCODE_A && AScancode <= SDL_SCANCODE_Z) return 'A' + (AScancode - SDL_SCANCODE_A);
  if (AScancode >= SDL_SCANCODE_1 && AScancode <= SDL_SCANCODE_9) return '1' + (AScancode - SDL_SCANCODE_1);
  switch (AScancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return os::VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return os::VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return os::VK_SPACE;
    case SDL_SCANCODE_LEFT: return os::VK_LEFT;
    case SDL_SCANCODE_UP: return os::VK_UP;
    case SDL_SCANCODE_RIGHT: return os::VK_RIGHT;
    case SDL_SCANCODE_DOWN: return os::VK_DOWN;
    default: return 0;
  }
}

void Dispatch(const SDL_Event& AEvent) {
  switch (AEvent.type) {
    case SDL_QUIT: gWindows.ForEach([](os::Window& AWindow) { AWindow.Events->OnClose(); }); break;
    case SDL_WINDOWEVENT: {
      os::Window* w = FindWindow(AEvent.window.windowID);
      if (!w) break;
      switch (AEvent.window.event) {
        case SDL_WINDOWEVENT_CLOSE: w->Events->OnClose(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED: w->Events->OnResize(); break;
        case SDL_WINDOWEVENT_EXPOSED: w->Events->OnPaint(); break;
        default: break;
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (os::Window* w = FindWindow(AEvent.button.windowID)) w->Events->OnClick();
      break;
    case SDL_KEYDOWN:
      if (os::Window* w = FindWindow(AEvent.key.windowID))
        if (int vk = VirtualKeyOf(AEvent.key.keysym.scancode)) w->Events->OnKeyDown(vk);
      break;
    case SDL_KEYUP:
      // The made-up releases of a window that is gone name that window, never one of ours.
      if (FindWindow(AEvent.key.windowID) && AEvent.key.keysym.scancode < SDL_NUM_SCANCODES)
        gHeldOver[AEvent.key.keysym.scancode] = false;
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: HandleSdlPadEvent(AEvent); break;
    default: break;
  }
}

}  // namespace

namespace os {

int64_t QueryPerformanceFrequency() { return static_cast<int64_t>(SDL_GetPerformanceFrequency()); }
int64_t QueryPerformanceCounter() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }
void Sleep(uint32_t AMilliseconds) { SDL_Delay(AMilliseconds); }

int16_t GetAsyncKeyState(int AVirtualKey) {
  const SDL_Scancode code = ScancodeOf(AVirtualKey);
  if (code == SDL_SCANCODE_UNKNOWN || !SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  const auto held = [&](SDL_Scancode AKey) { return (AKey < count && keys[AKey]) || gHeldOver[AKey]; };
  bool down = held(code) || (AVirtualKey == VK_RETURN && held(SDL_SCANCODE_KP_ENTER));
  // A pad counts only while one of our windows has the focus, as the keyboard does.
  if (!down && SDL_GetKeyboardFocus()) down = input::Holds(SdlPadKeys(), AVirtualKey);
  return down ? static_cast<int16_t>(0x8000) : 0;
}

Window* CreateWindow(const WindowParams& AParams, WindowEvents* AEvents) {
  if (!EnsureVideo()) return nullptr;
  StartSdlPads();
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= AParams.Frameless ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
  if (AParams.TopMost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (AParams.Hidden) flags |= SDL_WINDOW_HIDDEN;
  if (AParams.Splash) flags |= SDL_WINDOW_SKIP_TASKBAR;
  // The window type is read only while the window is made.
  if (AParams.Splash) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_SPLASH");
  const int w = AParams.ClientWidth > 0 ? AParams.ClientWidth : 1;
  const int h = AParams.ClientHeight > 0 ? AParams.ClientHeight : 1;
  SDL_Window* sdl = SDL_CreateWindow(AParams.Caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (AParams.Splash) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "");
  if (!sdl) {
    gLastError = SDL_GetError();
    return nullptr;
  }
  if (!AParams.Frameless && AParams.MinClientWidth > 0 && AParams.MinClientHeight > 0)
    SDL_SetWindowMinimumSize(sdl, AParams.MinClientWidth, AParams.MinClientHeight);
  Window* window = new Window;
  window->Sdl = sdl;
  window->Id = SDL_GetWindowID(sdl);
  window->Events = AEvents;
  gWindows.Add(window);
  return window;
}

void DestroyWindow(Window* AWindow) {
  if (!AWindow) return;
  gWindows.Remove(AWindow);
  if (SDL_GetKeyboardFocus() == AWindow->Sdl) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int i = 0; i < count && i < SDL_NUM_SCANCODES; ++i)
      if (keys[i]) gHeldOver[i] = true;
  }
  if (AWindow->Source) SDL_FreeSurface(AWindow->Source);
  SDL_DestroyWindow(AWindow->Sdl);
  delete AWindow;
}

void ShowWindow(Window* AWindow) {
  SDL_SetWindowPosition(AWindow->Sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  SDL_ShowWindow(AWindow->Sdl);
  SDL_RaiseWindow(AWindow->Sdl);
}

void SetClientSize(Window* AWindow, int AWidth, int AHeight) {
  SDL_SetWindowSize(AWindow->Sdl, AWidth > 0 ? AWidth : 1, AHeight > 0 ? AHeight : 1);
  AWindow->Events->OnResize();
}

void GetClientSize(Window* AWindow, int& AWidth, int& AHeight) {
  if (SDL_GetWindowFlags(AWindow->Sdl) & SDL_WINDOW_MINIMIZED) {
    AWidth = AHeight = 0;
    return;
  }
  SDL_GetWindowSizeInPixels(AWindow->Sdl, &AWidth, &AHeight);
}

bool HasKeyboardFocus(Window* AWindow) { return AWindow && SDL_GetKeyboardFocus() == AWindow->Sdl; }

void BlitToWindow(Window* AWindow, const TBitmap& ABitmap, int AWidth, int AHeight) {
  SDL_Surface* target = SDL_GetWindowSurface(AWindow->Sdl);
  if (!target) return;
  const int width = std::min({AWidth, ABitmap.Width(), target->w});
  const int height = std::min({AHeight, ABitmap.Height(), target->h});
  if (width <= 0 || height <= 0) return;
  TPixelLayout layout;
  if (LayoutOf(*target->format, layout)) {
    // The common case: straight into the surface's own pixels, no conversion by SDL.
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    ConvertBgr24To32(ABitmap.Bits(), ABitmap.Stride(), static_cast<uint8_t*>(target->pixels), target->pitch, width,
                     height, layout);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  } else {
    if (!AWindow->Source || AWindow->SourceBits != ABitmap.Bits() || AWindow->Source->w != ABitmap.Width() ||
        AWindow->Source->h != ABitmap.Height()) {
      if (AWindow->Source) SDL_FreeSurface(AWindow->Source);
      AWindow->Source =
          SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(ABitmap.Bits()), ABitmap.Width(), ABitmap.Height(),
                                             24, ABitmap.Stride(), SDL_PIXELFORMAT_BGR24);
      AWindow->SourceBits = ABitmap.Bits();
      if (!AWindow->Source) return;
    }
    SDL_Rect rect{0, 0, width, height};
    SDL_BlitSurface(AWindow->Source, &rect, target, &rect);
  }
  SDL_UpdateWindowSurface(AWindow->Sdl);
}

bool ProcessMessages() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  bool handled = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    Dispatch(event);
    handled = true;
  }
  // Once a pass, after the events have updated them: the keys are read several times a frame.
  SampleSdlPads();
  return handled;
}

void WaitMessage(uint32_t ATimeoutMs) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Not SDL_WaitEventTimeout: an event pushed from another thread (a signal's quit) wakes that
  // wait by sending a message to one of our windows, which may be the splash being destroyed, and
  // X then ends the program with BadWindow. Polling a millisecond at a time sends nothing.
  const Uint64 end = SDL_GetTicks64() + ATimeoutMs;
  for (;;) {
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || SDL_GetTicks64() >= end) return;
    SDL_Delay(1);
  }
}

const char* LastError() { return gLastError.c_str(); }

void RunMainLoop(bool (*APass)()) {
  while (APass()) {
  }
}

// The fonts and the pads came after the video subsystem (the splash's title is drawn into its
// window), so they go first; SDL_Quit then ends every subsystem still running.
void Shutdown() {
  ShutdownSdlText();
  ShutdownSdlPads();
  SDL_Quit();
}

void SetWindowIcon(Window* AWindow, std::span<const uint8_t> AIcon) {
  if (AWindow) SetSdlWindowIcon(AWindow->Sdl, AIcon);
}

}  // namespace os
