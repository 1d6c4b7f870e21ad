// headless.h -- controls of the headless back end: tests and tools script the clock, the keys,
// the window and the resources, and read back what was presented.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace headless {

// The clock runs only when told: 1,000,000 counts per second.
void SetCounter(int64_t ACounter);
void AdvanceSeconds(double ASeconds);
// Sleep calls made so far.
int SleepCalls();

void SetKeyDown(int AVirtualKey, bool ADown);
void ReleaseAllKeys();

// The most recently created window stands for "the" window.
void SetFocus(bool AFocused);                 // windows are focused when shown
void SetClientSize(int AWidth, int AHeight);  // raises the window's resize event
void RequestClose();                          // as the close button would
// Whether CreateWindow fails, as without a display.
void SetWindowsFail(bool AFail);

// What the last BlitToWindow copied: width, height and 3 bytes per pixel, BGR, rows unpadded.
struct TPresented {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
  int Count = 0;  // blits so far
};
const TPresented& Presented();
// Whether BlitToWindow copies the picture into Presented (default on). Benchmarks turn it off so
// they measure the game's own presenting, not this back end's copy; the count still goes up.
void SetCaptureBlits(bool ACapture);

void SetResource(const std::string& AName, std::span<const uint8_t> AData);  // empty data removes it
void SetExecutablePath(const std::string& APath);

// Raise the current window's click or key-down event, as the system would.
void Click();
void PressKey(int AVirtualKey);
// Runs at the start of every os::ProcessMessages, so a test can act inside a modal loop (advance
// the clock, click, press a key); an empty function removes it.
void SetMessageHook(std::function<void()> AHook);

// Every os::RenderTextLine so far, oldest first (headless_text.cpp makes each non-space character
// a block of even coverage, the font's pixel size tall and 0.55 of it wide).
struct TTextCall {
  std::string Text;
  std::string FontName;
  int Pixels = 0;
  bool Bold = false;
};
const std::vector<TTextCall>& TextCalls();
// The coverage of those blocks (default 255: the text's colour itself), so a test sees the blend.
void SetTextCoverage(uint8_t ACoverage);
// How many os::SetWindowIcon calls were given a PNG that decodes.
int IconsSet();
void ResetText();  // part of Reset

// Back to the state of a fresh process (keys up, no windows, clock at 0, no resources).
void Reset();

}  // namespace headless
