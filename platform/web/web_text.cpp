// web_text.cpp -- os::RenderTextLine with the page's own text drawing: the line is drawn white on a
// scratch canvas, whose alpha is the line's coverage.
//
// The browser answers a font it lacks with the family named after it, a sans-serif of the asked
// weight, so a machine without the named font still draws the line.
#include <emscripten/emscripten.h>

#include <string>

#include "platform/os.h"

namespace {

// clang-format off
// Draws the line on the scratch canvas, sized to it: its advance rounded up, and room below the
// top for the descenders. Returns 0 when the page cannot draw text.
EM_JS(int, DrawLine, (const char* AText, const char* AFont, int APixels, int ABold, int* AWidth, int* AHeight), {
  var canvas = Module.gobrunTextCanvas || (Module.gobrunTextCanvas = document.createElement("canvas"));
  var g = canvas.getContext("2d");
  if (!g) return 0;
  var font = (ABold ? "bold " : "") + APixels + "px \"" + UTF8ToString(AFont) + "\", sans-serif";
  var text = UTF8ToString(AText);
  g.font = font;
  var width = Math.ceil(g.measureText(text).width);
  var height = Math.ceil(APixels * 1.5);
  canvas.width = Math.max(width, 1);  // a new size clears the canvas and its settings
  canvas.height = height;
  g.font = font;
  g.textBaseline = "top";
  g.fillStyle = "#fff";
  g.fillText(text, 0, 0);
  HEAP32[AWidth >> 2] = width;
  HEAP32[AHeight >> 2] = height;
  return 1;
});

// The scratch canvas's alpha, one byte a pixel, into ACoverage.
EM_JS(void, CopyCoverage, (int AWidth, int AHeight, uint8_t* ACoverage), {
  var pixels = Module.gobrunTextCanvas.getContext("2d").getImageData(0, 0, AWidth, AHeight).data;
  for (var i = 0, n = AWidth * AHeight; i < n; ++i) HEAPU8[ACoverage + i] = pixels[i * 4 + 3];
});
// clang-format on

}  // namespace

namespace os {

bool RenderTextLine(const std::string& AText, const char* AFontName, int APixels, bool ABold, TextMask& AMask) {
  AMask = TextMask{};
  if (AText.empty()) return true;
  int width = 0, height = 0;
  if (!DrawLine(AText.c_str(), AFontName, APixels, ABold, &width, &height)) return false;
  if (width <= 0 || height <= 0) return true;
  AMask.Width = width;
  AMask.Height = height;
  AMask.Coverage.resize(static_cast<size_t>(width) * height);
  CopyCoverage(width, height, AMask.Coverage.data());
  return true;
}

}  // namespace os
