// web_text.cpp -- os::DrawTextLine with the page's own text drawing: the line is drawn white on a
// scratch canvas and its coverage laid over the bitmap in the box's colour.
//
// The browser answers a font it lacks with the family named after it, a sans-serif of the asked
// weight, so a machine without the named font still draws the line.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/neutral/canvas.h"
#include "platform/os.h"

namespace {

// clang-format off
// Coverage of the line, one byte a pixel, AWidth x AHeight, into ACoverage; the line starts at
// the top of the box. Returns 0 when the page cannot draw text.
EM_JS(int, RenderLine, (const char* AText, const char* AFont, int APixels, int ABold, int AAlign, int AWidth,
                        int AHeight, uint8_t* ACoverage), {
  var canvas = Module.gobrunTextCanvas || (Module.gobrunTextCanvas = document.createElement("canvas"));
  canvas.width = AWidth;
  canvas.height = AHeight;
  var g = canvas.getContext("2d");
  if (!g) return 0;
  g.font = (ABold ? "bold " : "") + APixels + "px \"" + UTF8ToString(AFont) + "\", sans-serif";
  g.textBaseline = "top";
  g.fillStyle = "#fff";
  var text = UTF8ToString(AText);
  var width = g.measureText(text).width;
  var x = AAlign === 1 ? AWidth - width : AAlign === 2 ? Math.floor((AWidth - width) / 2) : 0;
  g.fillText(text, x, 0);
  var pixels = g.getImageData(0, 0, AWidth, AHeight).data;
  for (var i = 0, n = AWidth * AHeight; i < n; ++i) HEAPU8[ACoverage + i] = pixels[i * 4 + 3];
  return 1;
});
// clang-format on

}  // namespace

namespace os {

bool DrawTextLine(TBitmap& ABitmap, const std::string& AText, const TextBox& ABox) {
  if (AText.empty()) return true;
  const int clipL = std::max(0, ABox.Left), clipT = std::max(0, ABox.Top);
  const int clipR = std::min(ABitmap.Width(), ABox.Left + ABox.Width);
  const int clipB = std::min(ABitmap.Height(), ABox.Top + ABox.Height);
  if (clipL >= clipR || clipT >= clipB) return true;
  std::vector<uint8_t> coverage(static_cast<size_t>(ABox.Width) * ABox.Height);
  const int pixels = (ABox.PointSize * 96 + 36) / 72;  // points at 96 pixels per inch
  if (!RenderLine(AText.c_str(), ABox.FontName, pixels, ABox.Bold, ABox.Align, ABox.Width, ABox.Height,
                  coverage.data()))
    return false;
  const unsigned cr = ABox.Color & 0xFF, cg = (ABox.Color >> 8) & 0xFF, cb = (ABox.Color >> 16) & 0xFF;
  for (int y = clipT; y < clipB; ++y) {
    const uint8_t* a = coverage.data() + static_cast<size_t>(y - ABox.Top) * ABox.Width + (clipL - ABox.Left);
    uint8_t* dst = ABitmap.Scanline(y) + static_cast<size_t>(clipL) * 3;
    for (int x = clipL; x < clipR; ++x, ++a, dst += 3) {
      const unsigned alpha = *a;
      if (alpha == 0) continue;
      dst[0] = static_cast<uint8_t>((cb * alpha + dst[0] * (255u - alpha) + 127) / 255);
      dst[1] = static_cast<uint8_t>((cg * alpha + dst[1] * (255u - alpha) + 127) / 255);
      dst[2] = static_cast<uint8_t>((cr * alpha + dst[2] * (255u - alpha) + 127) / 255);
    }
  }
  return true;
}

}  // namespace os
