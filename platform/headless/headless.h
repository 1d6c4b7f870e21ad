// headless.h -- controls of the headless back end: tests and tools script the clock, the keys,
// the window and the resources, and read back what was presented.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace headless {

// The clock runs only when told: 1,000,000 counts per second.
void SetCounter(int64_t ACounter);
void AdvanceSeconds(double ASeconds);
// Sleep calls made so far, and their total milliseconds.
int SleepCalls();

void SetKeyDown(int AVirtualKey, bool ADown);
void ReleaseAllKeys();

// The most recently created window stands for "the" window.
void SetFocus(bool AFocused);  // windows are focused when shown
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

void SetResource(const std::string& AName, std::span<const uint8_t> AData);  // empty data removes it
void SetExecutablePath(const std::string& APath);

// Back to the state of a fresh process (keys up, no windows, clock at 0, no resources).
void Reset();

}  // namespace headless
