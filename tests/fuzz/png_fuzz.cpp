// png_fuzz.cpp -- libFuzzer target for the PNG reader: any input either decodes into a picture
// within the limits or leaves it empty, without a crash, a leak or undefined behaviour.
// Built and run by tests/e2e/fuzz_png.sh.
#include <cstdint>
#include <cstdlib>

#include "platform/neutral/canvas.h"
#include "platform/png/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TPngImage image;
  if (!image.LoadFromMemory({AData, ASize})) {
    if (!image.Empty() || !image.Rgba().empty()) std::abort();
    return 0;
  }
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0 || w > PngMaxSide || h > PngMaxSide || int64_t{w} * h > PngMaxPixels) std::abort();
  if (image.Rgba().size() != static_cast<size_t>(w) * h * 4) std::abort();
  TBitmap bitmap;
  image.AssignTo(bitmap);
  if (bitmap.Width() != w || bitmap.Height() != h) std::abort();
  return 0;
}
