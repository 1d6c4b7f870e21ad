// png_image.cpp -- the codec-free half of the PNG reader: holding, clearing and handing on pictures.
#include "platform/canvas.h"
#include "platform/png.h"

void TPngImage::Clear() {
  FWidth = FHeight = 0;
  FRgba.clear();
  FRgba.shrink_to_fit();
}

void TPngImage::AssignTo(TBitmap& ABitmap) const {
  ABitmap.SetSize(FWidth, FHeight);
  for (int y = 0; y < FHeight; ++y) {
    const uint8_t* src = FRgba.data() + static_cast<size_t>(y) * FWidth * 4;
    uint8_t* dst = ABitmap.Scanline(y);
    for (int x = 0; x < FWidth; ++x, src += 4, dst += 3) {
      const unsigned a = src[3];
      dst[0] = static_cast<uint8_t>((src[2] * a + 127) / 255);
      dst[1] = static_cast<uint8_t>((src[1] * a + 127) / 255);
      dst[2] = static_cast<uint8_t>((src[0] * a + 127) / 255);
    }
  }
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
  return EncodePng(w, h, 3, rgb);
}
