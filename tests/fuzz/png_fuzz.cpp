// png_fuzz.cpp -- libFuzzer target for the PNG reader: any input is refused, or decoded within the
// limits to the same pixels by the RGBA picture and the bitmap paths, and by stb_image (compiled
// into the target with the fuzzer's instrumentation) as by libpng; never a crash, a leak or
// undefined behaviour. Built and run by tests/e2e/fuzz_png.sh.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/neutral/canvas.h"
#include "platform/png/png.h"
#include "platform/png/png_coder.h"

namespace {

class TRgba final : public TPngSink {
 public:
  bool Begin(int AWidth, int AHeight) override {
    Width = AWidth;
    Rgba.assign(static_cast<size_t>(AWidth) * AHeight * 4, 0);
    return true;
  }
  void Put(int AX, int AY, int AXStep, int ACount, const uint8_t* APixels, int ARedAt) override {
    for (int i = 0; i < ACount; ++i, APixels += 4) {
      uint8_t* p = Rgba.data() + (static_cast<size_t>(AY) * Width + AX + i * AXStep) * 4;
      p[0] = APixels[ARedAt], p[1] = APixels[1], p[2] = APixels[2 - ARedAt], p[3] = APixels[3];
    }
  }
  int Width = 0;
  std::vector<uint8_t> Rgba;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TPngImage image;
  TBitmap direct;
  const bool loaded = image.LoadFromMemory({AData, ASize});
  if (LoadPngBitmap({AData, ASize}, direct) != loaded) std::abort();
  if (!loaded) {
    if (!image.Empty() || !image.Rgba().empty() || direct.Width() != 0) std::abort();
    return 0;
  }
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0 || w > PngMaxSide || h > PngMaxSide || int64_t{w} * h > PngMaxPixels) std::abort();
  if (image.Rgba().size() != static_cast<size_t>(w) * h * 4) std::abort();
  TBitmap viaRgba;
  image.AssignTo(viaRgba);
  if (direct.Width() != w || direct.Height() != h) std::abort();
  for (int y = 0; y < h; ++y)
    if (std::memcmp(direct.Scanline(y), viaRgba.Scanline(y), static_cast<size_t>(w) * 3) != 0) std::abort();

  // The second coder on what the reader let through: the same pixels.
  TCheckedPng png;
  TRgba stb;
  if (!ReadCheckedPng({AData, ASize}, png) || !DecodeCheckedPng(png, DecodeWithStb, stb) || stb.Rgba != image.Rgba())
    std::abort();
  return 0;
}
