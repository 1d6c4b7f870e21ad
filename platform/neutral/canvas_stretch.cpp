// canvas_stretch.cpp -- StretchDraw and Draw: bitmaps copied scaled or unscaled.
#include "platform/neutral/canvas_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define GOBRUN_HAVE_SSSE3 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define GOBRUN_HAVE_WASM_SIMD 1
#endif

using namespace canvas_internal;

namespace {

// Copies a row. Fixed 64-byte blocks keep clear of the library's string-move path, which is
// several times slower than plain vector moves on some processors for row-sized copies.
inline void CopyRow(uint8_t* ADst, const uint8_t* ASrc, size_t ABytes) {
  while (ABytes >= 64) {
    std::memcpy(ADst, ASrc, 64);
    ADst += 64;
    ASrc += 64;
    ABytes -= 64;
  }
  std::memcpy(ADst, ASrc, ABytes);
}

// The source pixel that destination pixel AAt (counted from the rectangle's edge) takes when ASource
// pixels are spread over ADest, as GDI's COLORONCOLOR stretch picks them. Enlarging, it is the one
// under the pixel's centre, the one before when the centre falls on a boundary. Shrinking, GDI keeps
// the source pixel nearest the group's far edge for columns and nearest its near edge for rows
// (both as rounded, halves going up), and a one-pixel-wide destination the last but one column.
inline int64_t SourceColumn(int64_t AAt, int64_t ASource, int64_t ADest) {
  if (ADest >= ASource) return ((2 * AAt + 1) * ASource - 1) / (2 * ADest);
  if (ADest == 1) return ASource - 2;
  return (2 * (AAt + 1) * ASource - ADest) / (2 * ADest);
}
// A row's source row is this divided by 2 ADest; it grows by 2 ASource a row, so the rows are
// stepped through without a division each (a 64-bit one is a library call on 32-bit Windows).
inline int64_t SourceRowNumerator(int64_t AAt, int64_t ASource, int64_t ADest) {
  return ADest >= ASource ? (2 * AAt + 1) * ASource - 1 : 2 * AAt * ASource + ADest;
}

// A row scaled chunk by chunk (TStretchChunks): one load, one byte shuffle and one store each, or
// two stores where the next destination row takes the same source row (ADst2 not null); without
// them the row copied the rows below would read each byte back.
#ifdef GOBRUN_HAVE_SSSE3
template <bool ATwo>
__attribute__((target("ssse3"))) void ShuffleRow(uint8_t* ADst, uint8_t* ADst2, size_t ABytes, const uint8_t* ASrc,
                                                 const TStretchChunks& AChunks) {
  const std::array<uint8_t, 16>* pick = AChunks.Picks.data();
  const int32_t* source = AChunks.Sources.data();
  const size_t last = AChunks.Sources.size() - 1;
  size_t i = 0;
  // Two chunks a step: their loads and shuffles overlap, which one at a time they did not.
  for (; i + 2 <= last; i += 2) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ASrc + source[i]));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ASrc + source[i + 1]));
    const __m128i o0 = _mm_shuffle_epi8(v0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pick[i].data())));
    const __m128i o1 = _mm_shuffle_epi8(v1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pick[i + 1].data())));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ADst + 16 * i), o0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ADst + 16 * i + 16), o1);
    if constexpr (ATwo) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ADst2 + 16 * i), o0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ADst2 + 16 * i + 16), o1);
    }
  }
  for (; i <= last; ++i) {
    const size_t at = i < last ? 16 * i : ABytes - 16;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ASrc + source[i]));
    const __m128i out = _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pick[i].data())));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ADst + at), out);
    if constexpr (ATwo) _mm_storeu_si128(reinterpret_cast<__m128i*>(ADst2 + at), out);
  }
}
bool CanShuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#elif defined(GOBRUN_HAVE_WASM_SIMD)
template <bool ATwo>
void ShuffleRow(uint8_t* ADst, uint8_t* ADst2, size_t ABytes, const uint8_t* ASrc, const TStretchChunks& AChunks) {
  const std::array<uint8_t, 16>* pick = AChunks.Picks.data();
  const int32_t* source = AChunks.Sources.data();
  const size_t last = AChunks.Sources.size() - 1;
  for (size_t i = 0; i <= last; ++i) {
    const size_t at = i < last ? 16 * i : ABytes - 16;
    const v128_t out = wasm_i8x16_swizzle(wasm_v128_load(ASrc + source[i]), wasm_v128_load(pick[i].data()));
    wasm_v128_store(ADst + at, out);
    if constexpr (ATwo) wasm_v128_store(ADst2 + at, out);
  }
}
bool CanShuffle() { return true; }
#else
template <bool ATwo>
void ShuffleRow(uint8_t*, uint8_t*, size_t, const uint8_t*, const TStretchChunks&) {}
bool CanShuffle() { return false; }
#endif

// Plans a row of ABytes destination bytes (at least 16) from a source row of ASourceBytes (at
// least 16) in chunks, byte k of the row taking source byte AFrom(k); false where it cannot be.
// Each load is kept inside the source row.
template <class TFrom>
bool PlanChunks(TStretchChunks& AChunks, int64_t ABytes, int64_t ASourceBytes, TFrom AFrom) {
  const size_t count = static_cast<size_t>((ABytes + 15) / 16);
  AChunks.Picks.resize(count);
  AChunks.Sources.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const int64_t at = std::min<int64_t>(16 * static_cast<int64_t>(i), ABytes - 16);
    int64_t from[16], lo = INT64_MAX, hi = INT64_MIN;
    for (int k = 0; k < 16; ++k) {
      from[k] = AFrom(at + k);
      lo = std::min(lo, from[k]);
      hi = std::max(hi, from[k]);
    }
    if (hi - lo >= 16) return false;
    const int64_t source = std::min(lo, ASourceBytes - 16);
    AChunks.Sources[i] = static_cast<int32_t>(source);
    for (int k = 0; k < 16; ++k) AChunks.Picks[i][k] = static_cast<uint8_t>(from[k] - source);
  }
  return true;
}

}  // namespace

void TCanvas::StretchDraw(int ALeft, int ATop, int ARight, int ABottom, const TBitmap& ASource) {
  Record(TCanvasOp::okStretchDraw, Brush.Color, ALeft, ATop, ARight, ABottom);
  const int64_t sw = ASource.Width(), sh = ASource.Height();
  const int64_t dw = int64_t{ARight} - ALeft, dh = int64_t{ABottom} - ATop;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || &ASource == &FBitmap) return;
  const TTarget target = TargetOf(FBitmap);
  TPixelBox box{ALeft, ATop, int64_t{ARight} - 1, int64_t{ABottom} - 1};
  if (!target.Clip(box)) return;
  const int64_t x0 = box.X0, x1 = box.X1 + 1, y0 = box.Y0, y1 = box.Y1 + 1;
  const int64_t n = x1 - x0;
  const size_t rowBytes = static_cast<size_t>(n) * 3;

  // Destination column x takes source column SourceColumn(x - left). Wherever
  // neighbouring destination pixels take neighbouring source pixels the row is a plain copy, so the
  // row is cut into pieces of at most 5 such pixels, each moved with one 16-byte copy that runs
  // into the next piece, which rewrites it. The table holds each piece's source and destination
  // byte offsets and is rebuilt only when the mapping changes. The last pieces, whose 16 bytes
  // would pass the end of either row, are copied exactly.
  const TStretchKey key{ALeft, ARight, x0, x1, sw};
  if (!(key == FStretchKey)) {
    FStretchPieces.resize(static_cast<size_t>(2 * n + 2));
    int* piece = FStretchPieces.data();
    int64_t next = -1;  // the source column that would continue the current piece
    int64_t pieceStart = 0;
    for (int64_t j = 0; j < n; ++j) {
      const int64_t col = SourceColumn(x0 + j - ALeft, sw, dw);
      if (col != next || j - pieceStart == 5) {
        *piece++ = static_cast<int>(3 * col);
        *piece++ = static_cast<int>(3 * j);
        pieceStart = j;
      }
      next = col + 1;
    }
    // A closing entry: where the last piece ends.
    *piece++ = static_cast<int>(3 * next);
    *piece++ = static_cast<int>(3 * n);
    FStretchCount = (piece - FStretchPieces.data()) / 2 - 1;
    FStretchFast = 0;
    while (FStretchFast < FStretchCount && FStretchPieces[2 * FStretchFast] + 16 <= 3 * sw &&
           FStretchPieces[2 * FStretchFast + 1] + 16 <= static_cast<int64_t>(rowBytes))
      ++FStretchFast;
    bool chunked = false;
    if (CanShuffle() && dw != sw && rowBytes >= 16 && 3 * sw >= 16) {
      auto from = [&](int64_t AByte) { return 3 * SourceColumn(x0 + AByte / 3 - ALeft, sw, dw) + AByte % 3; };
      chunked = PlanChunks(FStretchChunks, static_cast<int64_t>(rowBytes), 3 * sw, from);
    }
    if (!chunked) {
      FStretchChunks.Picks.clear();
      FStretchChunks.Sources.clear();
    }
    FStretchKey = key;
  }
  const int* pieces = FStretchPieces.data();
  const int64_t fast = FStretchFast, count = FStretchCount;
  const bool sameWidth = dw == sw;
  const bool chunked = !FStretchChunks.Sources.empty();

  // Each run of destination rows that take the same source row is scaled once, into its first
  // row (and its second, chunk by chunk), and copied from there into the rest.
  TFloorStepper row(SourceRowNumerator(y0 - ATop, sh, dh), 2 * dh, 2 * sh);
  for (int64_t y = y0; y < y1;) {
    const int64_t sy = row.Q;
    int64_t end = y + 1;
    for (row.Step(); end < y1 && row.Q == sy; row.Step()) ++end;
    const uint8_t* src = ASource.Scanline(static_cast<int>(sy));
    uint8_t* dst = target.At(x0, y);
    int64_t done = 1;
    if (sameWidth) {
      CopyRow(dst, src + pieces[0], rowBytes);
    } else if (chunked) {
      if (end - y >= 2) {
        ShuffleRow<true>(dst, dst + target.Stride, rowBytes, src, FStretchChunks);
        done = 2;
      } else {
        ShuffleRow<false>(dst, nullptr, rowBytes, src, FStretchChunks);
      }
    } else {
      int64_t i = 0;
      for (; i < fast; ++i) {
        uint64_t pair;  // the source offset in the low half, the destination's in the high one
        std::memcpy(&pair, pieces + 2 * i, 8);
        if constexpr (std::endian::native == std::endian::big) pair = pair << 32 | pair >> 32;
        std::memcpy(dst + (pair >> 32), src + static_cast<uint32_t>(pair), 16);
      }
      for (; i < count; ++i)
        std::memcpy(dst + pieces[2 * i + 1], src + pieces[2 * i],
                    static_cast<size_t>(pieces[2 * i + 3] - pieces[2 * i + 1]));
    }
    for (int64_t r = y + done; r < end; ++r) CopyRow(target.At(x0, r), dst, rowBytes);
    y = end;
  }
}

void TCanvas::Draw(int AX, int AY, const TBitmap& ASource) {
  Record(TCanvasOp::okDraw, Brush.Color, AX, AY, AX + ASource.Width(), AY + ASource.Height());
  if (&ASource == &FBitmap) return;
  const TTarget target = TargetOf(FBitmap);
  TPixelBox box{AX, AY, int64_t{AX} + ASource.Width() - 1, int64_t{AY} + ASource.Height() - 1};
  if (!target.Clip(box)) return;
  const size_t bytes = static_cast<size_t>(box.X1 - box.X0 + 1) * 3;
  for (int64_t y = box.Y0; y <= box.Y1; ++y)
    std::memcpy(target.At(box.X0, y), ASource.Scanline(static_cast<int>(y - AY)) + (box.X0 - AX) * 3, bytes);
}
