// pixel_formats.h -- conversions of presented pictures into the formats systems take them in.
#pragma once

#include <cstdint>

// Rows of AWidth blue-green-red pixels, ASourceStride bytes apart, into tightly packed
// red-green-blue-alpha rows (alpha 255), as a browser's ImageData holds them.
void ConvertBgr24ToRgba(const uint8_t* ASource, int ASourceStride, int AWidth, int AHeight, uint8_t* ADest);
