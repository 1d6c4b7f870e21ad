// pixel_formats.cpp -- pixel format conversions in whole words: four pixels are three words in and
// four out, so no byte is loaded or stored on its own.
#include "platform/pixel_formats.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t Opaque = 0xFF000000u;

// Red, green and blue into one little-endian RGBA word (red first in memory).
inline uint32_t Rgba(uint32_t AR, uint32_t AG, uint32_t AB) { return AR | AG << 8 | AB << 16 | Opaque; }

}  // namespace

void ConvertBgr24ToRgba(const uint8_t* ASource, int ASourceStride, int AWidth, int AHeight, uint8_t* ADest) {
  for (int y = 0; y < AHeight; ++y) {
    const uint8_t* src = ASource + static_cast<ptrdiff_t>(y) * ASourceStride;
    uint8_t* dst = ADest + static_cast<ptrdiff_t>(y) * AWidth * 4;
    int x = 0;
    for (; x + 4 <= AWidth; x += 4, src += 12, dst += 16) {
      uint32_t w[3];  // b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3, lowest byte first
      std::memcpy(w, src, 12);
      const uint32_t out[4] = {
          Rgba(w[0] >> 16 & 0xFF, w[0] >> 8 & 0xFF, w[0] & 0xFF),
          Rgba(w[1] >> 8 & 0xFF, w[1] & 0xFF, w[0] >> 24),
          Rgba(w[2] & 0xFF, w[1] >> 24, w[1] >> 16 & 0xFF),
          Rgba(w[2] >> 24, w[2] >> 16 & 0xFF, w[2] >> 8 & 0xFF),
      };
      std::memcpy(dst, out, 16);
    }
    for (; x < AWidth; ++x, src += 3, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = 255;
    }
  }
}
