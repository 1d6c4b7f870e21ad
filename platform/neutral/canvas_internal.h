// canvas_internal.h -- what the canvas's rasterisers share: spans, exact integer helpers, the clipped target.
//
// Geometry is worked in doubled coordinates, where pixel (x, y) has its centre at (2x + 1, 2y + 1)
// and every edge, centre and half-pixel end point of the rules in canvas.h is an integer, so the
// inside tests are exact. Each primitive is clipped once; its rows are then filled as spans.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/neutral/canvas.h"

namespace canvas_internal {

// Lines with an end farther out than this are first cut down to the bitmap's neighbourhood, so
// the exact arithmetic below never overflows.
constexpr int64_t FarCoordinate = int64_t{1} << 20;
constexpr int MaxPenWidth = 1024;

// 16 bytes, stored at once (SSE2 on every x86 build, SIMD128 in the browser).
using TBlock16 = uint64_t __attribute__((vector_size(16)));

// A colour laid out as blue-green-red pixels: 8 of them in Words, 16 in Blocks (three 16-byte
// stores, starting at the pattern's phases 0, 1 and 2). Built from whole words and blocks: byte-by-
// byte building would stall the wide loads that read it straight after.
struct TSpanColor {
  TBlock16 Blocks[3];
  uint64_t Words[3];
  bool Flat;  // blue, green and red equal: memset does it
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(Words); }
};

inline TSpanColor MakeSpanColor(TColor AColor) {
  // Memory order blue, green, red: as a little-endian word, blue is the low byte. Four pixels are
  // three 32-bit words d0 d1 d2, and the blocks are those words in turn: a = d0 d1 d2 d0,
  // b = d1 d2 d0 d1, c = d2 d0 d1 d2, each one shuffle of a (64-bit shifts would take several
  // instructions each on 32-bit targets).
  using TWords = uint32_t __attribute__((vector_size(16)));
  const uint32_t p = (AColor >> 16 & 0xFF) | (AColor & 0xFF00) | (AColor & 0xFF) << 16;
  uint32_t d0 = p | p << 24, d1 = p >> 8 | p << 16, d2 = p >> 16 | p << 8;
  if constexpr (std::endian::native == std::endian::big) {
    d0 = __builtin_bswap32(d0);
    d1 = __builtin_bswap32(d1);
    d2 = __builtin_bswap32(d2);
  }
  const TWords a = {d0, d1, d2, d0};
  const TWords b = __builtin_shufflevector(a, a, 1, 2, 0, 1), c = __builtin_shufflevector(a, a, 2, 0, 1, 2);
  TSpanColor s;
  s.Blocks[0] = __builtin_bit_cast(TBlock16, a);
  s.Blocks[1] = __builtin_bit_cast(TBlock16, b);
  s.Blocks[2] = __builtin_bit_cast(TBlock16, c);
  std::memcpy(s.Words, &a, 16);
  std::memcpy(s.Words + 2, &b, 8);
  s.Flat = ((p ^ p >> 8) & 0xFFFF) == 0;
  return s;
}

// A store of one block at any address. As a vector assignment rather than a copy of its bytes,
// which the compiler would split into word stores.
inline void Store16(uint8_t* AP, TBlock16 AV) {
  using TUnaligned = uint64_t __attribute__((vector_size(16), aligned(1), may_alias));
  *reinterpret_cast<TUnaligned*>(AP) = AV;
}

// Fills ABytes bytes (a whole number of pixels) from AP on; the caller has clipped. 16 pixels are
// 48 bytes, three 16-byte stores of the blocks a, b, c in turn; the pattern's phase is the byte
// offset modulo 3, so the last store, which ends at the span's end, is always c, and may overlap
// the one before it instead of branching on the rest.
inline void FillBytes(uint8_t* AP, size_t ABytes, const TSpanColor& AColor) {
  if (ABytes >= 16) {
    const TBlock16 a = AColor.Blocks[0], b = AColor.Blocks[1], c = AColor.Blocks[2];
    uint8_t* const last = AP + ABytes - 16;
    for (; last - AP >= 48; AP += 48) {
      Store16(AP, a);
      Store16(AP + 16, b);
      Store16(AP + 32, c);
    }
    // Fewer than 48 bytes before the last store: up to three more stores, none of them past it.
    const ptrdiff_t rest = last - AP;
    if (rest > 0) Store16(AP, a);
    if (rest > 16) Store16(AP + 16, b);
    if (rest > 32) Store16(AP + 32, c);
    Store16(last, c);
  } else if (ABytes >= 8) {
    std::memcpy(AP, AColor.Words, 8);
    std::memcpy(AP + ABytes - 8, AColor.Words + 2, 8);  // bytes 16-23: phase 1, as 8 bytes before a pixel's end
  } else if (ABytes == 6) {
    std::memcpy(AP, AColor.Words, 4);
    std::memcpy(AP + 2, AColor.Bytes() + 2, 4);
  } else if (ABytes == 3) {
    std::memcpy(AP, AColor.Words, 3);
  }
}

// Fills APixels pixels from AP on; the caller has clipped, so the count fits the pointer's width.
inline void FillSpan(uint8_t* AP, ptrdiff_t APixels, const TSpanColor& AColor) {
  if (APixels <= 0) return;
  if (AColor.Flat && APixels >= 32) {
    std::memset(AP, AColor.Bytes()[0], static_cast<size_t>(APixels) * 3);
    return;
  }
  FillBytes(AP, static_cast<size_t>(APixels) * 3, AColor);
}

inline void PutPixel(uint8_t* AP, const TSpanColor& AColor) { std::memcpy(AP, AColor.Words, 3); }

inline int64_t FloorDiv(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }
inline int64_t CeilDiv(int64_t A, int64_t B) { return -FloorDiv(-A, B); }

// AA * AA < AB * AC for values below 2^63, without overflow.
inline bool SquareLess(uint64_t AA, uint64_t AB, uint64_t AC) {
  // Products that fit in 64 bits, as for figures of the game's size, are multiplied as they are:
  // a 128-bit product is a library call on 32-bit targets (wasm32 among them).
  if (std::bit_width(AA) <= 32 && std::bit_width(AB) + std::bit_width(AC) <= 64) return AA * AA < AB * AC;
#ifdef __SIZEOF_INT128__
  using u128 = unsigned __int128;
  return static_cast<u128>(AA) * AA < static_cast<u128>(AB) * AC;
#else
  auto mul = [](uint64_t a, uint64_t b, uint64_t& hi, uint64_t& lo) {
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    lo = (p00 & 0xFFFFFFFFu) | (mid << 32);
    hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
  };
  uint64_t h1, l1, h2, l2;
  mul(AA, AA, h1, l1);
  mul(AB, AC, h2, l2);
  return h1 < h2 || (h1 == h2 && l1 < l2);
#endif
}

// The pixel columns whose doubled centres 2x + 1 lie in [ALo, AHi].
// (Shifts of negative values round towards minus infinity: ceil((lo - 1) / 2) = floor(lo / 2).)
inline int64_t FirstColumn(int64_t ALo) { return ALo >> 1; }
inline int64_t LastColumn(int64_t AHi) { return (AHi - 1) >> 1; }

// A box of pixels, both ends included.
struct TPixelBox {
  int64_t X0, Y0, X1, Y1;
};

// One target bitmap, clipped against.
struct TTarget {
  uint8_t* Bits;
  int64_t Stride;
  int64_t Width;
  int64_t Height;
  // In the pointer's own width: a pixel of the bitmap lies within the address space, and a 64-bit
  // product is three multiplications on 32-bit targets.
  uint8_t* At(int64_t AX, int64_t AY) const {
    return Bits + static_cast<ptrdiff_t>(AY) * static_cast<ptrdiff_t>(Stride) + static_cast<ptrdiff_t>(AX) * 3;
  }
  // The one clip of every primitive: ABox cut down to the bitmap; false when nothing is left.
  // A primitive clips the box around all it may draw, then keeps its runs inside that box.
  bool Clip(TPixelBox& ABox) const {
    ABox.X0 = std::max<int64_t>(ABox.X0, 0);
    ABox.Y0 = std::max<int64_t>(ABox.Y0, 0);
    ABox.X1 = std::min(ABox.X1, Width - 1);
    ABox.Y1 = std::min(ABox.Y1, Height - 1);
    return ABox.X0 <= ABox.X1 && ABox.Y0 <= ABox.Y1;
  }
  // Fills the pixels AX0..AX1 of row AY that lie within the clipped box AClip.
  void Span(TPixelBox AClip, int64_t AY, int64_t AX0, int64_t AX1, const TSpanColor& AColor) const {
    AX0 = std::max(AX0, AClip.X0);
    AX1 = std::min(AX1, AClip.X1);
    if (AX0 <= AX1) FillSpan(At(AX0, AY), AX1 - AX0 + 1, AColor);
  }
};

inline TTarget TargetOf(TBitmap& ABitmap) {
  return {ABitmap.Bits(), ABitmap.Stride(), ABitmap.Width(), ABitmap.Height()};
}

// The rows of an ellipse with doubled semi-axes A and B: for a row at doubled distance d from the
// centre, the largest doubled offset m >= 0 with (m / A)^2 + (d / B)^2 < 1, or -1 when the row
// misses it. Rows come in order, so m is walked from the previous row's value.
struct TEllipseRows {
  int64_t A, B;
  int64_t M = 0;
  int64_t HalfRow(int64_t AD) {
    if (A <= 0 || B <= 0) return -1;
    const int64_t d = std::llabs(AD);
    if (d >= B) return -1;
    const uint64_t a2 = static_cast<uint64_t>(A * A);
    const uint64_t rest = static_cast<uint64_t>(B * B - d * d);
    if (A < 32768 && B < 32768) {
      // Every product fits in 64 bits: the usual case, shapes smaller than the screen.
      const int64_t q = static_cast<int64_t>(a2 * rest);
      while (M > 0 && (M * B) * (M * B) >= q) --M;
      while (((M + 1) * B) * ((M + 1) * B) < q) ++M;
      return M;
    }
    // m B < A sqrt(rest), i.e. (m B)^2 < A^2 rest, from a floating-point first guess.
    M = static_cast<int64_t>(A * std::sqrt(static_cast<double>(rest)) / B);
    while (M > 0 && !SquareLess(static_cast<uint64_t>(M * B), a2, rest)) --M;
    while (SquareLess(static_cast<uint64_t>((M + 1) * B), a2, rest)) ++M;
    return M;
  }
};

// floor(N / D) for a numerator that changes by the same step on every row (D > 0): the quotient
// and remainder are carried along, so no row divides.
struct TFloorStepper {
  int64_t Q, R, D, StepQ, StepR;
  TFloorStepper(int64_t AN, int64_t AD, int64_t AStep) : D(AD) {
    Q = FloorDiv(AN, AD);
    R = AN - Q * AD;
    StepQ = FloorDiv(AStep, AD);
    StepR = AStep - StepQ * AD;
  }
  // Without a branch: the carry comes as irregularly as a line's steps, so it would mispredict.
  void Step() {
    R += StepR;
    const bool carry = R >= D;
    Q += StepQ + carry;
    R -= carry ? D : 0;
  }
};

// A width-1 Ellipse as GDI draws it, in doubled coordinates where pixel i sits at 2i, about the
// box's centre: A = w - 1 and B = h - 1 are the doubled semi-axes of the ideal ellipse through the
// middles of the box's outermost pixels, F(X, Y) = B^2 X^2 + A^2 Y^2 - A^2 B^2. One quadrant is
// walked pixel by pixel from the side (X = A on the middle row) towards the top, each step to
// whichever of up, diagonal and left has the smallest |F| (a tie going diagonal, then up), never
// above the top row. The walk ends on the middle column; with two middle columns (w even) it goes
// on up them while their centres lie inside the ellipse. So a tall thin ellipse stops short of its
// top and bottom rows, as GDI's does. Each row reaches to the walk's farthest pixel in it. A box
// at most 2 wide is filled whole by the Ellipse, but its walk, which Pie and Chord cut
// (AWalkNarrow), is the middle row or rows alone, at any height. The walk is kept a segment of
// SegmentRows rows at a time: it is walked once when made, noting where it enters each segment,
// and a segment asked for is walked again from there. Other figures over 32768 pixels (beyond
// 64-bit F) take each row's pixel nearest the ellipse instead.
class TThinEllipse {
 public:
  static constexpr int64_t SegmentRows = 1024;
  TThinEllipse(int64_t AL, int64_t AT, int64_t AR, int64_t AB, bool AWalkNarrow = false)
      : FA(AR - AL - 1),
        FB(AB - AT - 1),
        FCx(AL + AR - 1),
        FCy(AT + AB - 1),
        FLast(FA),
        FSmall(FA < 32768 && FB < 32768),
        FWalked((FA >= 2 && FSmall) || (AWalkNarrow && FA <= 1)),
        FDepth(FB) {
    if (FWalked) Walk(0, true);
  }
  int64_t Cx() const { return FCx; }
  int64_t Cy() const { return FCy; }
  // The doubled distance from the centre of the figure's top and bottom rows.
  int64_t Depth() const { return FDepth; }
  // The doubled half-width of the row at doubled distance AD from the centre; -1 beyond the figure.
  int64_t Reach(int64_t AD) const {
    if (AD > FB) return -1;
    if (FWalked) return AD > FDepth ? -1 : Row(AD) >> 1;
    if (FA <= 1) return FA;
    return NearestReach(AD);
  }
  // Where the walk leaves the row at doubled distance AD (0 <= AD <= Depth()) for the next one
  // out: the doubled offset of its last pixel in the row, and whether it goes on diagonally (else
  // straight on, or the row is the last). A figure not walked is taken as walked along its rows'
  // ends, diagonally wherever the next row out is shorter.
  int64_t Exit(int64_t AD, bool& ADiagonal) const {
    const int64_t p = FA & 1;
    if (FWalked && AD <= FDepth) {
      const int32_t r = Row(AD);
      ADiagonal = r & 1;
      return AD == FDepth ? p : ADiagonal ? Reach(AD + 2) + 2 : Reach(AD + 2);
    }
    const int64_t here = Reach(AD), next = AD + 2 <= FB ? Reach(AD + 2) : -1;
    ADiagonal = next >= 0 && next < here;
    return next < 0 ? p : ADiagonal ? next + 2 : here;
  }

 private:
  // The walked row at doubled distance AD (<= FDepth): twice its reach, plus 1 where the walk
  // leaves it diagonally.
  int32_t Row(int64_t AD) const {
    const int64_t i = AD >> 1, segment = i / SegmentRows;
    if (segment != FSegment) Walk(segment, false);
    return FRows[i % SegmentRows];
  }

  // Walks from where the walk enters segment ASegment, keeping that segment's rows; the first walk
  // (AWhole) goes on to the end, noting where it enters each segment and how far it reaches.
  void Walk(int64_t ASegment, bool AWhole) const {
    const int64_t p = FA & 1, a2 = FA * FA, b2 = FB * FB;
    const int64_t first = ASegment * SegmentRows, last = first + SegmentRows - 1;
    std::fill_n(FRows, std::min(SegmentRows, (FB >> 1) + 1 - first), -2);
    FSegment = ASegment;
    int64_t x = FA, y = FB & 1;
    int64_t f = b2 * x * x + a2 * y * y - a2 * b2;  // F at (x, y); every value here fits in 62 bits
    if (!AWhole) x = FEntries[ASegment].X, f = FEntries[ASegment].F, y = 2 * first + (FB & 1);
    // Entering the row y: false once past the segment kept, if the walk goes no further.
    auto enter = [&] {
      const int64_t i = y >> 1;
      if (AWhole && i % SegmentRows == 0) FEntries[i / SegmentRows] = {x, f};
      if (i >= first && i <= last) FRows[i - first] = static_cast<int32_t>(2 * x);
      return AWhole || i <= last;
    };
    bool going = enter();
    while (going && x > p) {
      const int64_t up = f + a2 * (4 * y + 4), left = f - b2 * (4 * x - 4), diagonal = up + left - f;
      const bool below = y + 2 <= FB;
      if (below && std::llabs(diagonal) <= std::llabs(up) && std::llabs(diagonal) <= std::llabs(left)) {
        if ((y >> 1) >= first && (y >> 1) <= last) FRows[(y >> 1) - first] |= 1;
        x -= 2, y += 2, f = diagonal;
      } else if (below && std::llabs(up) <= std::llabs(left)) {
        y += 2, f = up;
      } else {
        x -= 2, f = left;
        continue;
      }
      going = enter();
    }
    if (p == 1)
      while (going && y + 2 <= FB && f + a2 * (4 * y + 4) <= 0) {
        f += a2 * (4 * y + 4);
        y += 2;
        going = enter();
      }
    if (AWhole) FDepth = y;
  }

  // The old rule for figures too tall to walk: each row reaches to the pixel nearest where the
  // ellipse crosses it, and each column to the pixel nearest where it crosses that column (a tie
  // going inwards), the figure being the union of the two.
  int64_t NearestReach(int64_t AD) const {
    const int64_t p = FA & 1, q = FB & 1;
    if (AD == q) return FA;  // the middle row, or the two middle rows: every column reaches them
    // A column d reaches the row where d^2 B^2 < A^2 (B^2 - (AD - 1)^2); a row reaches the column g
    // where (g - 1)^2 B^2 < A^2 (B^2 - AD^2). Both limits fall as AD grows.
    const uint64_t a2 = static_cast<uint64_t>(FA * FA), b = static_cast<uint64_t>(FB);
    const uint64_t restColumn = b * b - static_cast<uint64_t>((AD - 1) * (AD - 1));
    const uint64_t restRow = b * b - static_cast<uint64_t>(AD * AD);
    auto fits = [&](int64_t g) {
      if (FSmall) {
        const uint64_t c = static_cast<uint64_t>(g) * b, r = static_cast<uint64_t>(g - 1) * b;
        return c * c < a2 * restColumn || (g >= 1 && r * r < a2 * restRow);
      }
      return SquareLess(static_cast<uint64_t>(g) * b, a2, restColumn) ||
             (g >= 1 && SquareLess(static_cast<uint64_t>(g - 1) * b, a2, restRow));
    };
    // Walked from the last row's reach (rows mostly come in order, so it moves little), by whole
    // pixels (2 doubled) up while the next fits and down until one does.
    if (std::llabs(AD - FLastD) > 2) {
      // A row far from the last one: the walk starts from the ideal ellipse's reach instead.
      const double d = static_cast<double>(std::max<int64_t>(AD - 1, 0)) / static_cast<double>(FB);
      FLast = static_cast<int64_t>(static_cast<double>(FA) * std::sqrt(std::max(0.0, 1 - d * d)));
    }
    FLastD = AD;
    int64_t g = std::min(FLast, FA);
    g -= (g - p) & 1;
    if (g < p) g = p;
    while (g + 2 <= FA && fits(g + 2)) g += 2;
    while (g > p && !fits(g)) g -= 2;
    FLast = g;
    return g;
  }

  int64_t FA, FB, FCx, FCy;
  mutable int64_t FLast;       // the nearest rule's reach last found, where the next search starts
  mutable int64_t FLastD = 0;  // and its row
  bool FSmall, FWalked;
  // How far the walk reaches, and where it enters each segment (at most 16384 rows a half below
  // 32768 pixels): noted by the first walk.
  struct TEntry {
    int64_t X, F;
  };
  mutable int64_t FDepth;
  mutable TEntry FEntries[16384 / SegmentRows];
  mutable int64_t FSegment = -1;  // the segment kept in FRows
  mutable int32_t FRows[SegmentRows];
};

// A wide pen's round cap as GDI draws it: the width-1 Ellipse of the w x w box whose top-left
// corner is (-w/2, -w/2) about the point (w/2 rounded down). Row r of the box spans columns
// Lo[r]..Hi[r] about the point. The caps of the game's narrow pens are worked out once, on first
// use; a wider pen's in the cap itself.
class TCap {
 public:
  int64_t W, H;
  const int32_t* Lo;
  const int32_t* Hi;
  int64_t FullFirst, FullLast;  // the rows FullFirst..FullLast span the whole box, -H..W-1-H
  explicit TCap(int64_t AW);
  TCap(const TCap&) = delete;
  TCap& operator=(const TCap&) = delete;
  // Paints row AY of the cap about (APX, APY), if the row is one of its own.
  void Row(const TTarget& AT, const TPixelBox& AClip, int64_t AY, int64_t APX, int64_t APY,
           const TSpanColor& AColor) const {
    const int64_t r = AY - APY + H;
    if (r >= 0 && r < W) AT.Span(AClip, AY, APX + Lo[r], APX + Hi[r], AColor);
  }

 private:
  int32_t FLo[MaxPenWidth], FHi[MaxPenWidth];  // for pens wider than the cached ones
};

// The body of a slanted wide line as GDI draws it (canvas_lines.cpp): a parallelogram along the
// segment with whole-number corners X, Y, filled as GDI fills polygons.
struct TParallelogram {
  int64_t X[4], Y[4];
  TParallelogram(int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, int64_t AW);
  int64_t Top() const { return std::min({Y[0], Y[1], Y[2], Y[3]}); }
  int64_t Bottom() const { return std::max({Y[0], Y[1], Y[2], Y[3]}); }  // the first row below it
  // The columns AFirst..ALast of row AY; false when the row misses it.
  bool Row(int64_t AY, int64_t& AFirst, int64_t& ALast) const;
};

// A slanted wide line as GDI draws it: its two caps and its parallelogram.
void SlantedLine(const TTarget& AT, int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, const TCap& ACap,
                 const TSpanColor& AColor);

// A line as LineTo draws it with a pen of width AW (at most MaxPenWidth), its end points near the
// bitmap.
void PenLine(const TTarget& AT, int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, int64_t AW,
             const TSpanColor& AColor);

}  // namespace canvas_internal
