// web_os.cpp -- the browser back end's clock, keyboard, touch, game pads, focus and windows, on
// the page's <canvas>.
//
// Every window is the one canvas of the page, the one shown last. A frameless window keeps the
// client size it was given and sits centred on the page; any other fills the page, and its client
// size is the canvas's size in device pixels (up to a cap), so PresentFrame letterboxes and stays sharp.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "platform/neutral/canvas.h"
#include "platform/neutral/handle_list.h"
#include "platform/neutral/held_keys.h"
#include "platform/neutral/pixel_formats.h"
#include "platform/os.h"
#include "platform/web/web_timing.h"

namespace os {
struct Window {
  WindowEvents* Events = nullptr;
  bool Frameless = false;
  int Width = 0;  // the client size a frameless window was given
  int Height = 0;
  Window* Next = nullptr;
};
}  // namespace os

namespace {

constexpr const char* Stage = "#stage";

// Events arrive from the page between frames and are handed on by ProcessMessages, as the
// system's queue does elsewhere. A full queue drops what comes next: a burst of key repeats.
struct TEvent {
  enum TKind : uint8_t { evResize, evPaint, evClick, evKeyDown } Kind;
  int VirtualKey;
};
constexpr int QueueSize = 64;

struct TPage {
  bool Attached = false;
  bool Focused = false;
  bool Keys[256] = {};
  int PageWidth = 0;  // the page's canvas in device pixels
  int PageHeight = 0;
  platform::THandleList<os::Window> Windows;
  os::Window* Shown = nullptr;
  TEvent Queue[QueueSize];
  int QueueHead = 0;
  int QueueCount = 0;
  // The presented picture as the canvas holds it, and as it came (3 bytes a pixel), to tell what
  // the next one changes; both grow, never shrink.
  std::vector<uint8_t> Rgba;
  std::vector<uint8_t> Presented;
  int PresentedWidth = 0;  // 0 x 0 while neither holds a picture
  int PresentedHeight = 0;
  std::vector<TColumnSpan> Changed;  // per band of BandRows rows, the columns the last present changed
} gPage;
static_assert(sizeof(TColumnSpan) == 2 * sizeof(int32_t), "the page reads each band's columns as two 32-bit words");

// The canvas is given only the columns that changed of each band of rows: in play most of the
// picture stays as it was, and what Chromium does not receive it need not convert, store and
// composite.
constexpr int BandRows = 16;

// ---- Fingers and game pads, read as the arrows and Enter they hold.
struct THeldByTouchAndPads {
  input::TTouchSteer Touch;
  bool TouchOnSplash = false;  // a tap that dismisses the splash starts nothing
  int EnterPasses = 0;         // a tap holds Enter through the next poll, as a key held that long
  uint8_t PadKeys = 0;         // every pad, as sampled at the start of this frame's messages
  bool PadsShown = false;      // whether the browser has shown the page any pad yet
  EmscriptenGamepadEvent Pad;  // large: one, reused
} gHeld;

void ReleaseTouchAndPads() {
  gHeld.Touch.Cancel();
  gHeld.EnterPasses = 0;
  gHeld.PadKeys = 0;
}

uint8_t HeldByTouchAndPads() {
  return gHeld.Touch.Keys() | gHeld.PadKeys | (gHeld.EnterPasses > 0 ? input::hkReturn : 0);
}

// The Gamepad API is read: one sample of every pad per frame. A browser shows a page no pad before
// one is used, and then announces it ("gamepadconnected"); until then there is nothing to read,
// and a frame need not pay for asking. Returns how many pads are connected.
int SamplePads() {
  uint8_t keys = 0;
  int connected = 0;
  if (gHeld.PadsShown && emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
      EmscriptenGamepadEvent& pad = gHeld.Pad;
      if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
      ++connected;
      bool buttons[64];
      const int buttonCount = pad.numButtons < 64 ? pad.numButtons : 64;
      for (int b = 0; b < buttonCount; ++b) buttons[b] = pad.digitalButton[b] != 0;
      const size_t axisCount = static_cast<size_t>(pad.numAxes < 64 ? pad.numAxes : 64);
      const bool standard = std::strcmp(pad.mapping, "standard") == 0;
      keys |= input::PadKeys(input::PadFromGamepad(standard, std::span<const bool>(buttons, buttonCount),
                                                   std::span<const double>(pad.axis, axisCount)));
    }
  }
  gHeld.PadKeys = keys;
  return connected;
}

EM_BOOL OnGamepadConnected(int, const EmscriptenGamepadEvent*, void*) {
  gHeld.PadsShown = true;
  return EM_FALSE;
}

void Post(TEvent::TKind AKind, int AVirtualKey = 0) {
  if (gPage.QueueCount == QueueSize) return;
  gPage.Queue[(gPage.QueueHead + gPage.QueueCount) % QueueSize] = TEvent{AKind, AVirtualKey};
  ++gPage.QueueCount;
}

// The canvas's backing picture is never larger than this on a side: above it the page stretches
// the canvas, so no screen can make the window's bitmaps outgrow the module's memory.
constexpr double MaxCanvasSide = 4096;

void MeasurePage() {
  double w = 0, h = 0;
  if (emscripten_get_element_css_size(Stage, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) w = h = 0;
  double ratio = emscripten_get_device_pixel_ratio();
  if (std::max(w, h) * ratio > MaxCanvasSide) ratio = MaxCanvasSide / std::max(w, h);
  gPage.PageWidth = static_cast<int>(std::min(MaxCanvasSide, std::round(w * ratio)));
  gPage.PageHeight = static_cast<int>(std::min(MaxCanvasSide, std::round(h * ratio)));
}

// The key's place on the keyboard, whatever the layout prints on it: W/A/S/D stay a cross.
int VirtualKeyOf(const char* ACode) {
  if (std::strncmp(ACode, "Key", 3) == 0 && ACode[3] >= 'A' && ACode[3] <= 'Z' && ACode[4] == 0) return ACode[3];
  if (std::strncmp(ACode, "Digit", 5) == 0 && ACode[5] >= '0' && ACode[5] <= '9' && ACode[6] == 0) return ACode[5];
  static const struct {
    const char* Code;
    int VirtualKey;
  } keys[] = {{"Enter", os::VK_RETURN},     {"NumpadEnter", os::VK_RETURN}, {"Escape", os::VK_ESCAPE},
              {"Space", os::VK_SPACE},      {"ArrowLeft", os::VK_LEFT},     {"ArrowUp", os::VK_UP},
              {"ArrowRight", os::VK_RIGHT}, {"ArrowDown", os::VK_DOWN}};
  for (const auto& key : keys)
    if (std::strcmp(ACode, key.Code) == 0) return key.VirtualKey;
  return 0;
}

EM_BOOL OnKey(int AType, const EmscriptenKeyboardEvent* AEvent, void*) {
  const int vk = VirtualKeyOf(AEvent->code);
  if (vk == 0) return EM_FALSE;
  const bool down = AType == EMSCRIPTEN_EVENT_KEYDOWN;
  gPage.Keys[vk] = down;
  if (down) {
    gPage.Focused = true;  // a key reached the page, so the page has the focus
    Post(TEvent::evKeyDown, vk);
  }
  // The game's keys are the game's: arrows and Space must not scroll the page. The browser's own
  // shortcuts (Ctrl+R and the like) are left to it.
  return !(AEvent->ctrlKey || AEvent->altKey || AEvent->metaKey);
}

EM_BOOL OnFocus(int AType, const EmscriptenFocusEvent*, void*) {
  gPage.Focused = AType == EMSCRIPTEN_EVENT_FOCUS;
  // A key let go while another window had the focus never reaches us: none is held any more.
  if (!gPage.Focused) {
    std::memset(gPage.Keys, 0, sizeof gPage.Keys);
    ReleaseTouchAndPads();
  }
  return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  MeasurePage();
  Post(TEvent::evResize);
  return EM_FALSE;
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent*, void*) {
  Post(TEvent::evClick);
  return EM_FALSE;
}

// clang-format off
EM_JS(int, PageHasFocus, (), { return document.hasFocus() ? 1 : 0; });
EM_JS(double, PageShorterSide, (), { return Math.min(window.innerWidth, window.innerHeight); });

// A frameless window: AWidth x AHeight device pixels centred on the page; else the whole page.
EM_JS(void, StyleStage, (int AFrameless, int AWidth, int AHeight), {
  var stage = document.getElementById("stage");
  if (!stage) return;
  var ratio = window.devicePixelRatio || 1;
  stage.className = AFrameless ? "frameless" : "";
  stage.style.width = AFrameless ? (AWidth / ratio) + "px" : "";
  stage.style.height = AFrameless ? (AHeight / ratio) + "px" : "";
  if (AFrameless) { stage.width = AWidth; stage.height = AHeight; Module.gobrunPresent = null; }
});

// The picture's changed part onto the canvas: AChanged holds per band of ABandRows rows the columns
// that changed (left, right: empty when left >= right); each run of changed bands is put with one
// putImageData of the columns any of them changed. The whole picture goes when the canvas may hold
// anything else: after its size was set (which clears it) or when the ImageData over the module's
// memory is made again, as it is when the picture or the memory itself changes.
EM_JS(void, PutStage, (const uint8_t* ARgba, int AWidth, int AHeight, int ACanvasWidth, int ACanvasHeight,
                       const int32_t* AChanged, int ABandRows), {
  var stage = document.getElementById("stage");
  if (!stage) return;
  var p = Module.gobrunPresent;
  if (stage.width !== ACanvasWidth || stage.height !== ACanvasHeight) {
    stage.width = ACanvasWidth;
    stage.height = ACanvasHeight;
    p = null;
  }
  if (!p || p.stage !== stage || p.ptr !== ARgba || p.width !== AWidth || p.height !== AHeight ||
      p.buffer !== HEAPU8.buffer) {
    p = Module.gobrunPresent = {
      stage: stage, ptr: ARgba, width: AWidth, height: AHeight, buffer: HEAPU8.buffer,
      context: stage.getContext("2d", {alpha: false}),
      image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ARgba, AWidth * AHeight * 4), AWidth, AHeight)
    };
    p.context.putImageData(p.image, 0, 0);
  } else {
    var bands = Math.ceil(AHeight / ABandRows), spans = AChanged >> 2;
    for (var b = 0; b < bands; ) {
      var left = HEAP32[spans + 2 * b], right = HEAP32[spans + 2 * b + 1];
      if (left >= right) { b++; continue; }
      var first = b;
      for (b++; b < bands && HEAP32[spans + 2 * b] < HEAP32[spans + 2 * b + 1]; b++) {
        left = Math.min(left, HEAP32[spans + 2 * b]);
        right = Math.max(right, HEAP32[spans + 2 * b + 1]);
      }
      var top = first * ABandRows;
      p.context.putImageData(p.image, 0, 0, left, top, right - left, Math.min(b * ABandRows, AHeight) - top);
    }
  }
  // For the page's tests and speed figures: frames presented, and when the first one was.
  if (!Module.gobrunFrames) Module.gobrunFirstFrameMs = performance.now();
  Module.gobrunFrames = (Module.gobrunFrames || 0) + 1;
});

EM_JS(void, ShowEndedLine, (), {
  var stage = document.getElementById("stage");
  if (stage) stage.style.display = "none";
  var ended = document.getElementById("ended");
  if (ended) ended.hidden = false;
  Module.gobrunEnded = true;
});
// clang-format on

// The first finger down steers (see TTouchSteer). Every touch is the game's: taken from the
// browser, it neither scrolls nor zooms the page nor turns into mouse clicks.
EM_BOOL OnTouch(int AType, const EmscriptenTouchEvent* AEvent, void*) {
  gPage.Focused = true;  // a touch reached the page, as a key does
  const double now = emscripten_get_now();
  for (int i = 0; i < AEvent->numTouches; ++i) {
    const EmscriptenTouchPoint& t = AEvent->touches[i];
    if (!t.isChanged) continue;
    switch (AType) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        if (gHeld.Touch.Active()) break;
        gHeld.Touch.Down(t.identifier, t.clientX, t.clientY, now, PageShorterSide());
        gHeld.TouchOnSplash = gPage.Shown && gPage.Shown->Frameless;
        Post(TEvent::evClick);  // as a click on the stage would: it dismisses the splash
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE: gHeld.Touch.Move(t.identifier, t.clientX, t.clientY); break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
        if (gHeld.Touch.Up(t.identifier, now) && !gHeld.TouchOnSplash) gHeld.EnterPasses = 2;
        break;
      default: gHeld.Touch.Cancel(); break;
    }
  }
  return EM_TRUE;
}

// Starts or stops handing the page's keys, focus, size and clicks to our handlers.
void ListenToPage(bool AListen) {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, EM_TRUE, AListen ? OnKey : nullptr);
  emscripten_set_keyup_callback(window, nullptr, EM_TRUE, AListen ? OnKey : nullptr);
  emscripten_set_focus_callback(window, nullptr, EM_TRUE, AListen ? OnFocus : nullptr);
  emscripten_set_blur_callback(window, nullptr, EM_TRUE, AListen ? OnFocus : nullptr);
  emscripten_set_resize_callback(window, nullptr, EM_TRUE, AListen ? OnResize : nullptr);
  emscripten_set_mousedown_callback(Stage, nullptr, EM_TRUE, AListen ? OnMouseDown : nullptr);
  emscripten_set_touchstart_callback(Stage, nullptr, EM_TRUE, AListen ? OnTouch : nullptr);
  emscripten_set_touchmove_callback(Stage, nullptr, EM_TRUE, AListen ? OnTouch : nullptr);
  emscripten_set_touchend_callback(Stage, nullptr, EM_TRUE, AListen ? OnTouch : nullptr);
  emscripten_set_touchcancel_callback(Stage, nullptr, EM_TRUE, AListen ? OnTouch : nullptr);
  emscripten_set_gamepadconnected_callback(nullptr, EM_TRUE, AListen ? OnGamepadConnected : nullptr);
}

void AttachPage() {
  if (gPage.Attached) return;
  gPage.Attached = true;
  gPage.Focused = PageHasFocus() != 0;
  ListenToPage(true);
  // A pad may have been shown to the page before it listened.
  gHeld.PadsShown = true;
  gHeld.PadsShown = SamplePads() > 0;
}

// Every page listener the back end installed goes; the stage stops answering.
void DetachPage() {
  if (!gPage.Attached) return;
  gPage.Attached = false;
  ListenToPage(false);
  std::memset(gPage.Keys, 0, sizeof gPage.Keys);
  ReleaseTouchAndPads();
  gPage.QueueCount = 0;
}

}  // namespace

// For the page's tests: bit 0 whether the key AVirtualKey reads down, bit 1 whether the page has
// the keyboard focus.
extern "C" EMSCRIPTEN_KEEPALIVE int GobRunKeyboard(int AVirtualKey) {
  return ((os::GetAsyncKeyState(AVirtualKey) & 0x8000) ? 1 : 0) | (gPage.Focused ? 2 : 0);
}

namespace os {

int64_t QueryPerformanceFrequency() { return 1000000; }
int64_t QueryPerformanceCounter() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }
// The browser's thread must not block: the wait between frames is the browser's own, until the
// next animation frame.
void Sleep(uint32_t) {}

int16_t GetAsyncKeyState(int AVirtualKey) {
  if (AVirtualKey < 0 || AVirtualKey >= 256) return 0;
  // Fingers and pads count only while the page has the focus, as the game reads the keyboard.
  const bool held = gPage.Keys[AVirtualKey] || (gPage.Focused && input::Holds(HeldByTouchAndPads(), AVirtualKey));
  return held ? static_cast<int16_t>(0x8000) : 0;
}

Window* CreateWindow(const WindowParams& AParams, WindowEvents* AEvents) {
  AttachPage();
  Window* window = new Window;
  window->Events = AEvents;
  window->Frameless = AParams.Frameless;
  window->Width = AParams.ClientWidth;
  window->Height = AParams.ClientHeight;
  gPage.Windows.Add(window);
  return window;
}

void DestroyWindow(Window* AWindow) {
  if (!AWindow) return;
  gPage.Windows.Remove(AWindow);
  if (gPage.Shown == AWindow) gPage.Shown = nullptr;
  delete AWindow;
}

void ShowWindow(Window* AWindow) {
  gPage.Shown = AWindow;
  StyleStage(AWindow->Frameless, AWindow->Width, AWindow->Height);
  MeasurePage();
  Post(TEvent::evPaint);
}

void SetClientSize(Window* AWindow, int AWidth, int AHeight) {
  AWindow->Width = AWidth;
  AWindow->Height = AHeight;
  if (AWindow->Frameless && gPage.Shown == AWindow) StyleStage(1, AWidth, AHeight);
  AWindow->Events->OnResize();
}

void GetClientSize(Window* AWindow, int& AWidth, int& AHeight) {
  if (AWindow->Frameless || gPage.Shown != AWindow) {
    AWidth = AWindow->Width;
    AHeight = AWindow->Height;
    return;
  }
  AWidth = gPage.PageWidth;
  AHeight = gPage.PageHeight;
}

bool HasKeyboardFocus(Window* AWindow) { return AWindow && AWindow == gPage.Shown && gPage.Focused; }

void BlitToWindow(Window* AWindow, const TBitmap& ABitmap, int AWidth, int AHeight) {
  if (AWindow != gPage.Shown || AWidth <= 0 || AHeight <= 0 || AWidth > ABitmap.Width() || AHeight > ABitmap.Height())
    return;
  const ptrdiff_t stride = static_cast<ptrdiff_t>(AWidth) * 4, presentedStride = static_cast<ptrdiff_t>(AWidth) * 3;
  const size_t bytes = static_cast<size_t>(stride) * AHeight;
  if (gPage.Rgba.size() < bytes) gPage.Rgba.resize(bytes);
  if (gPage.Presented.size() < bytes / 4 * 3) gPage.Presented.resize(bytes / 4 * 3);
  const int bands = (AHeight + BandRows - 1) / BandRows;
  if (gPage.Changed.size() < static_cast<size_t>(bands)) gPage.Changed.resize(bands);
  web::MarkConversion(false);
  if (AWidth != gPage.PresentedWidth || AHeight != gPage.PresentedHeight) {
    // Another size: nothing shown before is of use.
    for (int y = 0; y < AHeight; ++y)
      std::memcpy(gPage.Presented.data() + y * presentedStride, ABitmap.Scanline(y), presentedStride);
    ConvertBgr24To32(ABitmap.Bits(), ABitmap.Stride(), gPage.Rgba.data(), stride, AWidth, AHeight, plRgbx);
    std::fill_n(gPage.Changed.begin(), bands, TColumnSpan{0, AWidth});
    gPage.PresentedWidth = AWidth;
    gPage.PresentedHeight = AHeight;
  } else {
    for (int band = 0; band < bands; ++band) {
      const int top = band * BandRows;
      gPage.Changed[band] = ConvertBgr24To32Changed(
          ABitmap.Scanline(top), ABitmap.Stride(), gPage.Presented.data() + top * presentedStride, presentedStride,
          gPage.Rgba.data() + top * stride, stride, AWidth, std::min(BandRows, AHeight - top), plRgbx);
    }
  }
  web::MarkConversion(true);
  int cw = 0, ch = 0;
  GetClientSize(AWindow, cw, ch);
  PutStage(gPage.Rgba.data(), AWidth, AHeight, cw, ch, reinterpret_cast<const int32_t*>(gPage.Changed.data()),
           BandRows);
}

bool ProcessMessages() {
  if (gHeld.EnterPasses > 0) --gHeld.EnterPasses;
  if (gPage.Attached) SamplePads();
  bool handled = false;
  while (gPage.QueueCount > 0) {
    const TEvent event = gPage.Queue[gPage.QueueHead];
    gPage.QueueHead = (gPage.QueueHead + 1) % QueueSize;
    --gPage.QueueCount;
    handled = true;
    Window* w = gPage.Shown;
    if (!w) continue;
    switch (event.Kind) {
      case TEvent::evResize: w->Events->OnResize(); break;
      case TEvent::evPaint: w->Events->OnPaint(); break;
      case TEvent::evClick: w->Events->OnClick(); break;
      case TEvent::evKeyDown: w->Events->OnKeyDown(event.VirtualKey); break;
    }
  }
  return handled;
}

void WaitMessage(uint32_t) {}

const char* LastError() { return ""; }
// The page's console takes every line at once.
void ReportLine(const char* ALine) { std::fprintf(stderr, "%s\n", ALine); }

// The browser's animation frame drives the passes; the loop outlives main, and the runtime with it.
void RunMainLoop(bool (*APass)()) {
  static bool (*pass)() = nullptr;
  pass = APass;
  emscripten_set_main_loop(
      [] {
        if (!pass()) emscripten_cancel_main_loop();
      },
      0, 0);
}

// The page keeps no library of its own running: its listeners go, and the stage gives way to the
// line that tells the game has ended.
void Shutdown() {
  DetachPage();
  ShowEndedLine();
}

}  // namespace os
