// pixel_formats.cpp -- pixel format conversions, in plain loops the compiler can widen.
#include "platform/pixel_formats.h"

#include <cstddef>

void ConvertBgr24ToRgba(const uint8_t* ASource, int ASourceStride, int AWidth, int AHeight, uint8_t* ADest) {
  for (int y = 0; y < AHeight; ++y) {
    const uint8_t* src = ASource + static_cast<ptrdiff_t>(y) * ASourceStride;
    uint8_t* dst = ADest + static_cast<ptrdiff_t>(y) * AWidth * 4;
    for (int x = 0; x < AWidth; ++x, src += 3, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = 255;
    }
  }
}
