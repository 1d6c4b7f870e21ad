// pixel_formats.cpp -- 24-bit to 32-bit row conversion: a byte-shuffle loop and its plain fall-back.
#include "platform/neutral/pixel_formats.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define GOBRUN_HAVE_SSSE3 1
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

}  // namespace

void ConvertBgr24To32(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                      int AWidth, int AHeight, TPixelLayout ALayout) {
  if (AWidth <= 0 || AHeight <= 0) return;
#ifdef GOBRUN_HAVE_SSSE3
  if (HasSsse3()) {
    ShuffleRows(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight, ALayout);
    return;
  }
#endif
  ConvertBgr24To32Plain(ASource, ASourceStride, ADest, ADestStride, AWidth, AHeight, ALayout);
}

void ConvertBgr24To32Plain(const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                           int AWidth, int AHeight, TPixelLayout ALayout) {
  if (AWidth <= 0 || AHeight <= 0) return;
  for (int y = 0; y < AHeight; ++y) PlainRow(ASource + y * ASourceStride, ADest + y * ADestStride, AWidth, ALayout);
}
