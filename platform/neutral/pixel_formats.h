// pixel_formats.h -- the screen buffer's 24-bit blue-green-red rows copied into a window's 32-bit pixels.
//
// Presenting is mostly this copy, so it runs at close to memory speed: 16 pixels a step with byte
// shuffles where the processor has them (chosen once, at the first call) and in WebAssembly, which the
// browser build compiles with SIMD; a plain loop elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

// 32-bit pixels by the order of their bytes in memory. The fourth byte is written as 0xFF, which
// is opaque for a format with alpha and ignored by one without.
enum TPixelLayout : uint8_t {
  plBgrx,  // blue, green, red, fourth: XRGB8888 and ARGB8888 on a little-endian machine
  plRgbx,  // red, green, blue, fourth: XBGR8888 and ABGR8888 on a little-endian machine
};

// Converts AWidth x AHeight pixels. Rows start AStride bytes apart (padding is neither read nor
// written); the caller has clipped.
void ConvertBgr24To32(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                      int AWidth, int AHeight, TPixelLayout ALayout);

// The same with the plain loop only, whatever the processor has.
void ConvertBgr24To32Plain(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                           int AWidth, int AHeight, TPixelLayout ALayout);

// Columns Left <= x < Right of a converted rectangle; empty when Left >= Right.
struct TColumnSpan {
  int Left = 0;
  int Right = 0;
  bool Empty() const { return Left >= Right; }
};

// The same for a picture shown before: APrevious holds the 24-bit rows the destination was last
// converted from (3 bytes a pixel, rows APreviousStride apart). Only steps of 16 pixels that differ
// from them are copied there and converted, so the destination is read never and written only
// where the picture changed. Returns the columns holding every pixel that differed (perhaps a few
// more beside them): the browser puts only those on its canvas. Shuffles in WebAssembly, the plain
// loop elsewhere.
TColumnSpan ConvertBgr24To32Changed(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* APrevious,
                                    ptrdiff_t APreviousStride, uint8_t* ADest, ptrdiff_t ADestStride, int AWidth,
                                    int AHeight, TPixelLayout ALayout);
