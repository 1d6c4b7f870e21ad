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

template <TPixelLayout L>
inline void PlainRow(const uint8_t* ASource, uint8_t* ADest, int APixels) {
  for (int x = 0; x < APixels; ++x, ASource += 3, ADest += 4) {
    const uint32_t v = Pack<L>(ASource);
    std::memcpy(ADest, &v, 4);
  }
}

// Widens ASpan to hold the columns AFrom <= x < ATo.
inline void Widen(TColumnSpan& ASpan, int AFrom, int ATo) {
  if (ASpan.Empty()) {
    ASpan = {AFrom, ATo};
    return;
  }
  ASpan.Left = std::min(ASpan.Left, AFrom);
  ASpan.Right = std::max(ASpan.Right, ATo);
}

// Pixels are compared with the previous picture this many at a time, as the shuffles take them.
constexpr int ChangeStep = 16;

// APixels (at most ChangeStep) pixels: when they differ from the previous ones, they are copied
// there and converted. Returns whether they differed.
template <TPixelLayout L>
inline bool PlainStepChanged(const uint8_t* ASource, uint8_t* APrevious, uint8_t* ADest, int APixels) {
  const size_t bytes = static_cast<size_t>(APixels) * 3;
  if (std::memcmp(ASource, APrevious, bytes) == 0) return false;
  std::memcpy(APrevious, ASource, bytes);
  PlainRow<L>(ASource, ADest, APixels);
  return true;
}

template <TPixelLayout L>
TColumnSpan PlainRowsChanged(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* APrevious,
                             ptrdiff_t APreviousStride, uint8_t* ADest, ptrdiff_t ADestStride, int AWidth,
                             int AHeight) {
  TColumnSpan span;
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; x += ChangeStep) {
      const int n = std::min(ChangeStep, AWidth - x);
      if (PlainStepChanged<L>(ASource + y * ASourceStride + x * 3, APrevious + y * APreviousStride + x * 3,
                              ADest + y * ADestStride + x * 4, n))
        Widen(span, x, x + n);
    }
  return span;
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
struct TWasmSpread {
  v128_t First;  // spreads the 4 pixels at the start of a 16-byte load
  v128_t Last;   // the 4 pixels that start 4 bytes into one
  v128_t Opaque;
};

// A swizzle by a constant vector: the same shuffle of a vector with itself ran at half the speed in
// Node 20's V8. Lane 0x80 is out of range and reads 0, where the 0xFF goes.
template <TPixelLayout L>
TWasmSpread WasmSpread() {
  constexpr int8_t X = -128;
  return {L == plBgrx ? wasm_i8x16_make(0, 1, 2, X, 3, 4, 5, X, 6, 7, 8, X, 9, 10, 11, X)
                      : wasm_i8x16_make(2, 1, 0, X, 5, 4, 3, X, 8, 7, 6, X, 11, 10, 9, X),
          L == plBgrx ? wasm_i8x16_make(4, 5, 6, X, 7, 8, 9, X, 10, 11, 12, X, 13, 14, 15, X)
                      : wasm_i8x16_make(6, 5, 4, X, 9, 8, 7, X, 12, 11, 10, X, 15, 14, 13, X),
          wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u))};
}

// One step of 16 pixels from ASource to ADest; AFirst and ALast are ASource's bytes 0-15 and 32-47.
inline void WasmStep(const TWasmSpread& ASpread, const uint8_t* ASource, v128_t AFirst, v128_t ALast, uint8_t* ADest) {
  const auto spread = [&](v128_t AV, v128_t AOrder) {
    return wasm_v128_or(wasm_i8x16_swizzle(AV, AOrder), ASpread.Opaque);
  };
  wasm_v128_store(ADest, spread(AFirst, ASpread.First));
  wasm_v128_store(ADest + 16, spread(wasm_v128_load(ASource + 12), ASpread.First));
  wasm_v128_store(ADest + 32, spread(wasm_v128_load(ASource + 24), ASpread.First));
  wasm_v128_store(ADest + 48, spread(ALast, ASpread.Last));
}

template <TPixelLayout L>
void WasmShuffleRows(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride, int AWidth,
                     int AHeight) {
  const TWasmSpread spread = WasmSpread<L>();
  for (int y = 0; y < AHeight; ++y) {
    const uint8_t* s = ASource + y * ASourceStride;
    uint8_t* d = ADest + y * ADestStride;
    int x = 0;
    for (; x + 16 <= AWidth; x += 16, s += 48, d += 64)
      WasmStep(spread, s, wasm_v128_load(s), wasm_v128_load(s + 32), d);
    PlainRow<L>(s, d, AWidth - x);
  }
}

// As PlainRowsChanged, with a step's 48 bytes compared in three loads.
template <TPixelLayout L>
TColumnSpan WasmShuffleRowsChanged(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* APrevious,
                                   ptrdiff_t APreviousStride, uint8_t* ADest, ptrdiff_t ADestStride, int AWidth,
                                   int AHeight) {
  const TWasmSpread spread = WasmSpread<L>();
  TColumnSpan span;
  for (int y = 0; y < AHeight; ++y) {
    const uint8_t* s = ASource + y * ASourceStride;
    uint8_t* p = APrevious + y * APreviousStride;
    uint8_t* d = ADest + y * ADestStride;
    int x = 0;
    for (; x + 16 <= AWidth; x += 16, s += 48, p += 48, d += 64) {
      const v128_t a = wasm_v128_load(s), b = wasm_v128_load(s + 16), c = wasm_v128_load(s + 32);
      const v128_t differ =
          wasm_v128_or(wasm_v128_or(wasm_v128_xor(a, wasm_v128_load(p)), wasm_v128_xor(b, wasm_v128_load(p + 16))),
                       wasm_v128_xor(c, wasm_v128_load(p + 32)));
      if (!wasm_v128_any_true(differ)) continue;
      wasm_v128_store(p, a);
      wasm_v128_store(p + 16, b);
      wasm_v128_store(p + 32, c);
      WasmStep(spread, s, a, c, d);
      Widen(span, x, x + 16);
    }
    if (x < AWidth && PlainStepChanged<L>(s, p, d, AWidth - x)) Widen(span, x, AWidth);
  }
  return span;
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

TColumnSpan ConvertBgr24To32Changed(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* APrevious,
                                    ptrdiff_t APreviousStride, uint8_t* ADest, ptrdiff_t ADestStride, int AWidth,
                                    int AHeight, TPixelLayout ALayout) {
  if (AWidth <= 0 || AHeight <= 0) return {};
#ifdef GOBRUN_HAVE_WASM_SIMD
  const auto rows = ALayout == plBgrx ? WasmShuffleRowsChanged<plBgrx> : WasmShuffleRowsChanged<plRgbx>;
#else
  const auto rows = ALayout == plBgrx ? PlainRowsChanged<plBgrx> : PlainRowsChanged<plRgbx>;
#endif
  return rows(ASource, ASourceStride, APrevious, APreviousStride, ADest, ADestStride, AWidth, AHeight);
}
