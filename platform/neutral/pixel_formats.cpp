// pixel_formats.cpp -- 24-bit to 32-bit row conversion: a byte-shuffle loop and its plain fall-back.
#include "platform/neutral/pixel_formats.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define GOBRUN_HAVE_SSSE3 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define GOBRUN_HAVE_WASM_SIMD 1
#endif

namespace {

// One pixel as the 32-bit word whose memory bytes are the layout's, fourth byte 0xFF.
template <TPixelLayout L>
inline uint32_t Pack(const uint8_t* AP) {
  const uint32_t b = AP[0], g = AP[1], r = AP[2];
  const uint32_t first = L == plBgrx ? b : r;
  const uint32_t third = L == plBgrx ? r : b;
  if constexpr (std::endian::native == std::endian::little) return first | g << 8 | third << 16 | 0xFF000000u;
  return first << 24 | g << 16 | third << 8 | 0xFFu;
}

// With ACompare, the result has a bit set wherever a pixel differed from what it overwrote.
template <TPixelLayout L, bool ACompare = false>
inline uint32_t PlainRow(const uint8_t* ASource, uint8_t* ADest, int APixels) {
  uint32_t changed = 0;
  for (int x = 0; x < APixels; ++x, ASource += 3, ADest += 4) {
    const uint32_t v = Pack<L>(ASource);
    if constexpr (ACompare) {
      uint32_t old;
      std::memcpy(&old, ADest, 4);
      changed |= old ^ v;
    }
    std::memcpy(ADest, &v, 4);
  }
  return changed;
}

template <TPixelLayout L>
bool PlainRowsChanged(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                      int AWidth, int AHeight) {
  uint32_t changed = 0;
  for (int y = 0; y < AHeight; ++y)
    changed |= PlainRow<L, true>(ASource + y * ASourceStride, ADest + y * ADestStride, AWidth);
  return changed != 0;
}

inline void PlainRow(const uint8_t* ASource, uint8_t* ADest, int APixels, TPixelLayout ALayout) {
  if (ALayout == plBgrx)
    PlainRow<plBgrx>(ASource, ADest, APixels);
  else
    PlainRow<plRgbx>(ASource, ADest, APixels);
}

#ifdef GOBRUN_HAVE_SSSE3
// 16 pixels a step: three 16-byte loads cover exactly their 48 bytes (nothing past them is read);
// each quarter is lined up to start at a pixel, spread to 4 bytes a pixel and given its 0xFF.
// The stores bypass the cache: the window system reads the surface from another core next, so a
// cached store would first fetch each line back from there, and the frame's own buffers would be
// pushed out of the cache for pixels this core never reads again. Such stores need 16-byte
// aligned addresses: the pixels before the first aligned one, and the last fewer than 16 of a
// row, take the plain loop.
__attribute__((target("ssse3"))) void ShuffleRows(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest,
                                                  ptrdiff_t ADestStride, int AWidth, int AHeight,
                                                  TPixelLayout ALayout) {
  const __m128i spread = ALayout == plBgrx ? _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
                                           : _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (int y = 0; y < AHeight; ++y) {
    const uint8_t* s = ASource + y * ASourceStride;
    uint8_t* d = ADest + y * ADestStride;
    const uintptr_t address = reinterpret_cast<uintptr_t>(d);
    if (address % 4 != 0) {  // no pixel of the row is ever aligned
      PlainRow(s, d, AWidth, ALayout);
      continue;
    }
    const int lead = std::min(AWidth, static_cast<int>((16 - address % 16) % 16 / 4));
    PlainRow(s, d, lead, ALayout);
    s += lead * 3;
    d += lead * 4;
    int x = lead;
    for (; x + 16 <= AWidth; x += 16, s += 48, d += 64) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
      const __m128i p0 = a;                          // pixels 0-3 start at byte 0
      const __m128i p1 = _mm_alignr_epi8(b, a, 12);  // pixels 4-7 at byte 12
      const __m128i p2 = _mm_alignr_epi8(c, b, 8);   // pixels 8-11 at byte 24
      const __m128i p3 = _mm_srli_si128(c, 4);       // pixels 12-15 at byte 36
      __m128i* out = reinterpret_cast<__m128i*>(d);
      _mm_stream_si128(out, _mm_or_si128(_mm_shuffle_epi8(p0, spread), opaque));
      _mm_stream_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(p1, spread), opaque));
      _mm_stream_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(p2, spread), opaque));
      _mm_stream_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(p3, spread), opaque));
    }
    PlainRow(s, d, AWidth - x, ALayout);
  }
  _mm_sfence();  // the window system may read the pixels as soon as we return
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

#ifdef GOBRUN_HAVE_WASM_SIMD
// 16 pixels a step, as ShuffleRows does, with four 16-byte loads that start at pixels 0, 4 and 8
// and, so as not to read past the 48 bytes, at byte 32 (pixel 12 four bytes in). WebAssembly has
// no stores that bypass the cache, and unaligned ones cost it nothing, so every row runs whole.
// With ACompare, it tells whether any pixel differed from what it overwrote: the old pixels are read
// where the stores would fetch them anyway.
template <TPixelLayout L, bool ACompare = false>
bool WasmShuffleRows(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride, int AWidth,
                     int AHeight) {
  const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
  // A swizzle by a constant vector: the same shuffle of a vector with itself ran at half the speed
  // in Node 20's V8. Lane 0x80 is out of range and reads 0, where the 0xFF goes.
  constexpr int8_t X = -128;
  const v128_t spread = L == plBgrx ? wasm_i8x16_make(0, 1, 2, X, 3, 4, 5, X, 6, 7, 8, X, 9, 10, 11, X)
                                    : wasm_i8x16_make(2, 1, 0, X, 5, 4, 3, X, 8, 7, 6, X, 11, 10, 9, X);
  const v128_t spreadLast = L == plBgrx ? wasm_i8x16_make(4, 5, 6, X, 7, 8, 9, X, 10, 11, 12, X, 13, 14, 15, X)
                                        : wasm_i8x16_make(6, 5, 4, X, 9, 8, 7, X, 12, 11, 10, X, 15, 14, 13, X);
  v128_t changed = wasm_i32x4_splat(0);
  uint32_t tailChanged = 0;
  const auto put = [&](uint8_t* AD, v128_t AV) {
    if constexpr (ACompare) changed = wasm_v128_or(changed, wasm_v128_xor(wasm_v128_load(AD), AV));
    wasm_v128_store(AD, AV);
  };
  for (int y = 0; y < AHeight; ++y) {
    const uint8_t* s = ASource + y * ASourceStride;
    uint8_t* d = ADest + y * ADestStride;
    int x = 0;
    for (; x + 16 <= AWidth; x += 16, s += 48, d += 64) {
      put(d, wasm_v128_or(wasm_i8x16_swizzle(wasm_v128_load(s), spread), opaque));
      put(d + 16, wasm_v128_or(wasm_i8x16_swizzle(wasm_v128_load(s + 12), spread), opaque));
      put(d + 32, wasm_v128_or(wasm_i8x16_swizzle(wasm_v128_load(s + 24), spread), opaque));
      put(d + 48, wasm_v128_or(wasm_i8x16_swizzle(wasm_v128_load(s + 32), spreadLast), opaque));
    }
    tailChanged |= PlainRow<L, ACompare>(s, d, AWidth - x);
  }
  return wasm_v128_any_true(changed) || tailChanged != 0;
}
#endif

}  // namespace

void ConvertBgr24To32(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                      int AWidth, int AHeight, TPixelLayout ALayout) {
  if (AWidth <= 0 || AHeight <= 0) return;
#ifdef GOBRUN_HAVE_SSSE3
  if (HasSsse3()) {
    ShuffleRows(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight, ALayout);
    return;
  }
#elif defined(GOBRUN_HAVE_WASM_SIMD)
  if (ALayout == plBgrx)
    WasmShuffleRows<plBgrx>(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight);
  else
    WasmShuffleRows<plRgbx>(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight);
  return;
#endif
  ConvertBgr24To32Plain(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight, ALayout);
}

void ConvertBgr24To32Plain(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                           int AWidth, int AHeight, TPixelLayout ALayout) {
  if (AWidth <= 0 || AHeight <= 0) return;
  for (int y = 0; y < AHeight; ++y) PlainRow(ASource + y * ASourceStride, ADest + y * ADestStride, AWidth, ALayout);
}

bool ConvertBgr24To32Changed(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                             int AWidth, int AHeight, TPixelLayout ALayout) {
  if (AWidth <= 0 || AHeight <= 0) return false;
#ifdef GOBRUN_HAVE_WASM_SIMD
  if (ALayout == plBgrx)
    return WasmShuffleRows<plBgrx, true>(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight);
  return WasmShuffleRows<plRgbx, true>(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight);
#else
  if (ALayout == plBgrx) return PlainRowsChanged<plBgrx>(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight);
  return PlainRowsChanged<plRgbx>(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight);
#endif
}
