// headless_text.cpp -- the headless back end's text line and window icon: recorded for tests, and
// the text rasterised as plain blocks so its place shows in the pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/neutral/canvas.h"
#include "platform/os.h"
#include "platform/png/png.h"

namespace {

std::vector<headless::TTextCall>& Calls() {
  static std::vector<headless::TTextCall> gCalls;
  return gCalls;
}

int gIconsSet = 0;
uint8_t gCoverage = 255;

}  // namespace

namespace headless {

const std::vector<TTextCall>& TextCalls() { return Calls(); }
int IconsSet() { return gIconsSet; }

void SetTextCoverage(uint8_t ACoverage) { gCoverage = ACoverage; }

void ResetText() {
  Calls().clear();
  gIconsSet = 0;
  gCoverage = 255;
}

}  // namespace headless

namespace os {

bool RenderTextLine(const std::string& AText, const char* AFontName, int APixels, bool ABold, TextMask& AMask) {
  Calls().push_back(headless::TTextCall{AText, AFontName, APixels, ABold});
  // Every character a cell APixels tall and 0.55 of it wide, each non-space one covered evenly,
  // so a line's place and the forms' blend show in the pixels.
  const int cell = static_cast<int>(std::lround(APixels * 0.55));
  AMask.Width = cell * static_cast<int>(AText.size());
  AMask.Height = APixels;
  AMask.Coverage.assign(static_cast<size_t>(AMask.Width) * AMask.Height, 0);
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == ' ') continue;
    for (int y = 0; y < AMask.Height; ++y)
      std::fill_n(AMask.Coverage.begin() + static_cast<ptrdiff_t>(y) * AMask.Width + static_cast<ptrdiff_t>(i) * cell,
                  cell, gCoverage);
  }
  return true;
}

void SetWindowIcon(Window*, std::span<const uint8_t> APng) {
  TPngImage image;
  if (image.LoadFromMemory(APng)) ++gIconsSet;
}

}  // namespace os
