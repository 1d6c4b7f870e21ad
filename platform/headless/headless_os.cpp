// headless_os.cpp -- the headless back end's clock, keys, windows and resources.
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/headless/headless.h"
#include "platform/neutral/canvas.h"
#include "platform/os.h"

namespace os {
// Simulates the operating system in memory: one static state holds the clock, keys, focus,
// resources and current window. The headless functions change that state, and the os functions let
// the program read it or act on it. Window events have no queue: they are raised directly on the
// caller's thread. ProcessMessages only runs the test's hook, so a test acts either between the
// program's calls or from inside that hook.
struct Window {
  WindowEvents* Events = nullptr;
  int Width = 0;
  int Height = 0;
  bool Shown = false;
};
}  // namespace os

namespace {

struct THeadless {
  int64_t Counter = 0;
  int SleepCalls = 0;
  bool Keys[256] = {};
  bool Focused = true;
  bool WindowsFail = false;
  bool CaptureBlits = true;
  // Not owned: the window belongs to whoever called CreateWindow, until DestroyWindow.
  os::Window* Current = nullptr;
  headless::TPresented Presented;
  std::map<std::string, std::vector<uint8_t>> Resources;
  std::string ExePath = "/nonexistent/gobrun";
  std::function<void()> MessageHook;
};

THeadless& H() {
  static THeadless gHeadless;
  return gHeadless;
}

}  // namespace

namespace headless {

void SetCounter(int64_t ACounter) { H().Counter = ACounter; }
// Adding 0.5 before the cut rounds a forward step to the nearest count: 1/60 s is 16666.67 counts
// and adds 16667.
void AdvanceSeconds(double ASeconds) { H().Counter += static_cast<int64_t>(ASeconds * 1e6 + 0.5); }
int SleepCalls() { return H().SleepCalls; }
void SetKeyDown(int AVirtualKey, bool ADown) {
  if (AVirtualKey >= 0 && AVirtualKey < 256) H().Keys[AVirtualKey] = ADown;
}
void ReleaseAllKeys() { std::memset(H().Keys, 0, sizeof H().Keys); }
void SetFocus(bool AFocused) { H().Focused = AFocused; }
void SetClientSize(int AWidth, int AHeight) {
  // Goes through the os call, so negative sizes become 0 and OnResize is raised just as when the
  // program resizes the window itself.
  if (os::Window* w = H().Current) os::SetClientSize(w, AWidth, AHeight);
}
void RequestClose() {
  if (os::Window* w = H().Current; w && w->Events) w->Events->OnClose();
}
void SetWindowsFail(bool AFail) { H().WindowsFail = AFail; }
const TPresented& Presented() { return H().Presented; }
void SetCaptureBlits(bool ACapture) { H().CaptureBlits = ACapture; }
void SetResource(const std::string& AName, std::span<const uint8_t> AData) {
  if (AData.empty())
    H().Resources.erase(AName);
  else
    H().Resources[AName].assign(AData.begin(), AData.end());
}
void SetExecutablePath(const std::string& APath) { H().ExePath = APath; }
void Click() {
  if (os::Window* w = H().Current; w && w->Events) w->Events->OnClick();
}
void PressKey(int AVirtualKey) {
  if (os::Window* w = H().Current; w && w->Events) w->Events->OnKeyDown(AVirtualKey);
}
void SetMessageHook(std::function<void()> AHook) { H().MessageHook = std::move(AHook); }
void Reset() {
  THeadless& h = H();
  h.Counter = 0;
  h.SleepCalls = 0;
  std::memset(h.Keys, 0, sizeof h.Keys);
  h.Focused = true;
  h.WindowsFail = false;
  h.CaptureBlits = true;
  // Forgets the window without deleting it; its creator must still destroy it.
  h.Current = nullptr;
  h.Presented = TPresented{};
  h.Resources.clear();
  h.ExePath = "/nonexistent/gobrun";
  h.MessageHook = nullptr;
  ResetText();
}

}  // namespace headless

namespace os {

int64_t QueryPerformanceFrequency() { return 1000000; }
int64_t QueryPerformanceCounter() { return H().Counter; }
// Counts the call but leaves the clock alone, so a loop that waits for time to pass needs the test
// to advance it.
void Sleep(uint32_t) { ++H().SleepCalls; }

int16_t GetAsyncKeyState(int AVirtualKey) {
  if (AVirtualKey < 0 || AVirtualKey >= 256) return 0;
  // Only the top bit, the "down now" flag, is set, which makes the result negative (-32768); the
  // low bit stays 0.
  return H().Keys[AVirtualKey] ? static_cast<int16_t>(0x8000) : 0;
}

Window* CreateWindow(const WindowParams& AParams, WindowEvents* AEvents) {
  if (H().WindowsFail) return nullptr;
  Window* w = new Window;
  w->Events = AEvents;
  w->Width = AParams.ClientWidth;
  w->Height = AParams.ClientHeight;
  w->Shown = !AParams.Hidden;
  H().Current = w;
  return w;
}

void DestroyWindow(Window* AWindow) {
  // No older window takes over: until the next CreateWindow, the controls that raise window events
  // do nothing.
  if (H().Current == AWindow) H().Current = nullptr;
  delete AWindow;
}

void ShowWindow(Window* AWindow) { AWindow->Shown = true; }

void SetClientSize(Window* AWindow, int AWidth, int AHeight) {
  AWindow->Width = AWidth < 0 ? 0 : AWidth;
  AWindow->Height = AHeight < 0 ? 0 : AHeight;
  // Raised after both sizes are stored, so a handler calling GetClientSize sees the new ones; it
  // comes even when the size is unchanged.
  if (AWindow->Events) AWindow->Events->OnResize();
}

void GetClientSize(Window* AWindow, int& AWidth, int& AHeight) {
  AWidth = AWindow->Width;
  AHeight = AWindow->Height;
}

bool HasKeyboardFocus(Window* AWindow) { return AWindow && AWindow == H().Current && H().Focused; }

void BlitToWindow(Window*, const TBitmap& ABitmap, int AWidth, int AHeight) {
  headless::TPresented& p = H().Presented;
  // With capture off, the size and pixels of the last captured picture remain; only the count
  // moves.
  if (!H().CaptureBlits) {
    ++p.Count;
    return;
  }
  p.Width = AWidth;
  p.Height = AHeight;
  // Rows are packed here but padded to 4 bytes in the bitmap: at width 5 a row takes 15 bytes here
  // and 16 there, hence the copy row by row. The bitmap must be at least AWidth by AHeight.
  p.Pixels.resize(static_cast<size_t>(AWidth) * AHeight * 3);
  for (int y = 0; y < AHeight; ++y)
    std::memcpy(p.Pixels.data() + static_cast<size_t>(y) * AWidth * 3, ABitmap.Scanline(y),
                static_cast<size_t>(AWidth) * 3);
  ++p.Count;
}

bool ProcessMessages() {
  if (H().MessageHook) H().MessageHook();
  return false;
}
void WaitMessage(uint32_t) {}
// Follows the SetWindowsFail switch, not the outcome of the last call.
const char* LastError() { return H().WindowsFail ? "no display (headless)" : ""; }
void ReportLine(const char* ALine) { std::fprintf(stderr, "%s\n", ALine); }

std::span<const uint8_t> FindResource(const char* AName) {
  auto it = H().Resources.find(AName);
  if (it == H().Resources.end()) return {};
  // A view into the stored bytes, valid until that resource is replaced or removed or Reset runs.
  // An unknown name gives an empty span.
  return it->second;
}

std::string ExecutablePath() { return H().ExePath; }
void RunMainLoop(bool (*APass)()) {
  // Runs passes back to back with no waiting; it ends only when APass returns false.
  while (APass()) {
  }
}
void Shutdown() {}

}  // namespace os
