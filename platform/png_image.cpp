// png_image.cpp -- the codec-free half of the PNG reader: holding, clearing and handing on pictures.
#include "platform/canvas.h"
#include "platform/png.h"

// Keeps a decoded picture as packed rows of four bytes a pixel, alpha last, and converts between
// such pixels and the bitmap's three-byte blue, green, red rows. Adopt fills the picture, AssignTo
// blends it over black into a bitmap, and EncodePng goes from a bitmap to packed RGB for the
// encoder. PngDataCanFit needs no picture, only the header's numbers and the input's size.
void TPngImage::Clear() {
  FWidth = FHeight = 0;
  FRgba.clear();
  // clear() alone keeps the capacity; this asks for the memory back.
  FRgba.shrink_to_fit();
}

// Takes the buffer over without copying. AssignTo later reads AWidth * AHeight * 4 bytes from it,
// so the caller must supply that many.
bool TPngImage::Adopt(int AWidth, int AHeight, std::vector<uint8_t>&& ARgba) {
  FWidth = AWidth;
  FHeight = AHeight;
  FRgba = std::move(ARgba);
  return true;
}

void TPngImage::AssignTo(TBitmap& ABitmap) const {
  ABitmap.SetSize(FWidth, FHeight);
  for (int y = 0; y < FHeight; ++y)
    RgbaToBgrOverBlack(FRgba.data() + static_cast<size_t>(y) * FWidth * 4, FWidth, 0, ABitmap.Scanline(y), 3);
}

void RgbaToBgrOverBlack(const uint8_t* ASource, int ACount, int ARedAt, uint8_t* ADest, int ADestStep) {
  // Red at 0 puts blue at 2, and the reverse; green and alpha stay at 1 and 3.
  const int blueAt = 2 - ARedAt;
  for (int x = 0; x < ACount; ++x, ASource += 4, ADest += ADestStep) {
    const unsigned a = ASource[3];
    // Adding 127 rounds to nearest: 200 at alpha 127 gives 100, where plain division gives 99.
    ADest[0] = static_cast<uint8_t>((ASource[blueAt] * a + 127) / 255);
    ADest[1] = static_cast<uint8_t>((ASource[1] * a + 127) / 255);
    ADest[2] = static_cast<uint8_t>((ASource[ARedAt] * a + 127) / 255);
  }
}

bool PngDataCanFit(uint32_t AWidth, uint32_t AHeight, int ADepth, int AColourType, bool AInterlaced,
                   uint64_t AInputBytes) {
  int channels = 0;
  switch (AColourType) {
    case 0: channels = 1; break;  // grey
    case 2: channels = 3; break;  // RGB
    case 3: channels = 1; break;  // palette
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;  // RGBA
    default: return false;
  }
  const uint64_t bits = static_cast<uint64_t>(channels) * static_cast<uint64_t>(ADepth);
  // Each row of each pass is stored behind one filter byte.
  auto passBytes = [bits](uint64_t ACols, uint64_t ARows) {
    // Rows round up to whole bytes: ten 1-bit pixels take 2, plus the filter byte. An empty pass
    // stores nothing.
    return ACols && ARows ? ARows * (1 + (ACols * bits + 7) / 8) : 0;
  };
  uint64_t stored = 0;
  if (!AInterlaced) {
    stored = passBytes(AWidth, AHeight);
  } else {
    static const int xStart[7] = {0, 4, 0, 2, 0, 1, 0}, xStep[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int yStart[7] = {0, 0, 4, 0, 2, 0, 1}, yStep[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < 7; ++p) {
      // The test keeps the unsigned subtraction from wrapping. In the second pass width 5 gives (5
      // - 4 + 7) / 8 = 1 column, width 4 none.
      const uint64_t cols = AWidth > uint32_t(xStart[p]) ? (AWidth - xStart[p] + xStep[p] - 1) / xStep[p] : 0;
      const uint64_t rows = AHeight > uint32_t(yStart[p]) ? (AHeight - yStart[p] + yStep[p] - 1) / yStep[p] : 0;
      stored += passBytes(cols, rows);
    }
  }
  constexpr uint64_t MaxRatio = 1032;
  // A 1000 by 1000 RGBA picture at depth 8 stores 4,001,000 bytes, so it needs at least 3877 bytes
  // of input.
  return stored <= MaxRatio * AInputBytes;
}

std::vector<uint8_t> EncodePng(const TBitmap& ABitmap) {
  const int w = ABitmap.Width(), h = ABitmap.Height();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = ABitmap.Scanline(y);
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  // Three channels, rows packed without padding.
  return EncodePng(w, h, 3, rgb);
}
