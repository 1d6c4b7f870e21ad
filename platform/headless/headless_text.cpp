// headless_text.cpp -- the headless back end's text line and window icon: recorded for tests, and
// the text drawn as plain blocks so its place shows in the pixels.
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

}  // namespace

namespace headless {

const std::vector<TTextCall>& TextCalls() { return Calls(); }
int IconsSet() { return gIconsSet; }

void ResetText() {
  Calls().clear();
  gIconsSet = 0;
}

}  // namespace headless

namespace os {

bool DrawTextLine(TBitmap& ABitmap, const std::string& AText, const TextBox& ABox) {
  Calls().push_back(headless::TTextCall{AText, ABox.FontName, ABox.PointSize, ABox.Bold, ABox.Color, ABox.Align,
                                        ABox.Left, ABox.Top, ABox.Width, ABox.Height});
  // Every character a cell of the font's pixel height and 0.55 of it wide, each non-space one
  // filled solid in the text's colour, and the cells aligned like real glyphs would be.
  const int height = static_cast<int>(std::lround(ABox.PointSize * 96.0 / 72.0));
  const int cell = static_cast<int>(std::lround(height * 0.55));
  const int width = cell * static_cast<int>(AText.size());
  int x = ABox.Left;
  if (ABox.Align == 1) x = ABox.Left + ABox.Width - width;
  if (ABox.Align == 2) x = ABox.Left + (ABox.Width - width) / 2;
  const int clipL = std::max(0, ABox.Left), clipT = std::max(0, ABox.Top);
  const int clipR = std::min(ABitmap.Width(), ABox.Left + ABox.Width);
  const int clipB = std::min({ABitmap.Height(), ABox.Top + ABox.Height, ABox.Top + height});
  const uint8_t b = (ABox.Color >> 16) & 0xFF, g = (ABox.Color >> 8) & 0xFF, r = ABox.Color & 0xFF;
  for (size_t i = 0; i < AText.size(); ++i, x += cell) {
    if (AText[i] == ' ') continue;
    const int x0 = std::max(clipL, x), x1 = std::min(clipR, x + cell);
    for (int y = clipT; y < clipB; ++y)
      for (int px = x0; px < x1; ++px) {
        uint8_t* p = ABitmap.Scanline(y) + static_cast<size_t>(px) * 3;
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
  }
  return true;
}

void SetWindowIcon(Window*, std::span<const uint8_t> APng) {
  TPngImage image;
  if (image.LoadFromMemory(APng)) ++gIconsSet;
}

}  // namespace os
