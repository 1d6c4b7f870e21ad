// canvas.cpp -- the rasteriser behind TCanvas: spans, lines, ellipses, pies, chords and the stretch.
//
// Geometry is worked in doubled coordinates, where pixel (x, y) has its centre at (2x + 1, 2y + 1)
// and every edge, centre and half-pixel end point of the rules in canvas.h is an integer, so the
// inside tests are exact. Each primitive is clipped once; its rows are then filled as spans.
#include "platform/neutral/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Lines with an end farther out than this are first cut down to the bitmap's neighbourhood, so
// the exact arithmetic below never overflows.
constexpr int64_t FarCoordinate = int64_t{1} << 20;
constexpr int MaxPenWidth = 1024;

// A colour laid out as 8 blue-green-red pixels, so a span takes 24-byte stores. Built from whole
// words: byte-by-byte building would stall the wide loads that read it straight after.
struct TSpanColor {
  uint64_t Words[3];
  bool Flat;  // blue, green and red equal: memset does it
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(Words); }
};

TSpanColor MakeSpanColor(TColor AColor) {
  // Memory order blue, green, red: as a little-endian word, blue is the low byte.
  const uint64_t p = (AColor >> 16 & 0xFF) | (AColor & 0xFF00) | (uint64_t{AColor} & 0xFF) << 16;
  TSpanColor c;
  c.Words[0] = p | p << 24 | p << 48;
  c.Words[1] = p >> 16 | p << 8 | p << 32 | p << 56;
  c.Words[2] = p >> 8 | p << 16 | p << 40;
  if constexpr (std::endian::native == std::endian::big) {
    for (uint64_t& w : c.Words) w = __builtin_bswap64(w);
  }
  c.Flat = (p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16);
  return c;
}

// Fills APixels pixels from AP on; the caller has clipped. The pattern is the same from any
// pixel on, so the last store may overlap the one before it instead of branching on the rest.
inline void FillSpan(uint8_t* AP, int64_t APixels, const TSpanColor& AColor) {
  // The pattern is read into locals first: the stores cannot be taken to change them.
  uint64_t w[3];
  std::memcpy(w, AColor.Words, 24);
  if (APixels >= 8) {
    if (AColor.Flat && APixels >= 32) {
      std::memset(AP, AColor.Bytes()[0], static_cast<size_t>(APixels) * 3);
      return;
    }
    uint8_t* const last = AP + (APixels - 8) * 3;
    for (; AP < last; AP += 24) std::memcpy(AP, w, 24);
    std::memcpy(last, w, 24);
  } else if (APixels >= 4) {
    std::memcpy(AP, w, 12);
    std::memcpy(AP + (APixels - 4) * 3, w, 12);
  } else if (APixels >= 2) {
    std::memcpy(AP, w, 6);
    std::memcpy(AP + (APixels - 2) * 3, w, 6);
  } else if (APixels == 1) {
    std::memcpy(AP, w, 3);
  }
}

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

inline void PutPixel(uint8_t* AP, const TSpanColor& AColor) { std::memcpy(AP, AColor.Words, 3); }

inline int64_t FloorDiv(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }
inline int64_t CeilDiv(int64_t A, int64_t B) { return -FloorDiv(-A, B); }

// AA * AA < AB * AC for values below 2^63, without overflow.
inline bool SquareLess(uint64_t AA, uint64_t AB, uint64_t AC) {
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

// Cuts the segment to the box (Liang-Barsky); false when nothing of it is inside.
bool CutSegment(double& AX0, double& AY0, double& AX1, double& AY1, double AMinX, double AMinY, double AMaxX,
                double AMaxY) {
  double t0 = 0, t1 = 1;
  const double dx = AX1 - AX0, dy = AY1 - AY0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {AX0 - AMinX, AMaxX - AX0, AY0 - AMinY, AMaxY - AY0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double x0 = AX0, y0 = AY0;
  AX0 = x0 + t0 * dx;
  AY0 = y0 + t0 * dy;
  AX1 = x0 + t1 * dx;
  AY1 = y0 + t1 * dy;
  return true;
}

// Brings far-out end points of a line into the bitmap's neighbourhood; false when the line
// misses the bitmap entirely.
bool BringNear(int64_t& AX0, int64_t& AY0, int64_t& AX1, int64_t& AY1, int AWidth, int AHeight, int APen) {
  auto far = [](int64_t v) { return v < -FarCoordinate || v > FarCoordinate; };
  if (!far(AX0) && !far(AY0) && !far(AX1) && !far(AY1)) return true;
  const double m = APen + 4.0;
  double x0 = static_cast<double>(AX0), y0 = static_cast<double>(AY0), x1 = static_cast<double>(AX1),
         y1 = static_cast<double>(AY1);
  if (!CutSegment(x0, y0, x1, y1, -m, -m, AWidth + m, AHeight + m)) return false;
  AX0 = std::llround(x0);
  AY0 = std::llround(y0);
  AX1 = std::llround(x1);
  AY1 = std::llround(y1);
  return true;
}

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
  uint8_t* At(int64_t AX, int64_t AY) const { return Bits + AY * Stride + AX * 3; }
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

TTarget TargetOf(TBitmap& ABitmap) { return {ABitmap.Bits(), ABitmap.Stride(), ABitmap.Width(), ABitmap.Height()}; }

// A width <= 1 line: Bresenham from (AX0, AY0) to (AX1, AY1), both ends included. Along the major
// axis step i, the minor offset is floor((2 i minor + major) / (2 major)): the exact value
// rounded to the nearest pixel, halves away from the start.
void ThinLine(const TTarget& AT, int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, const TSpanColor& AColor) {
  const int64_t dx = AX1 - AX0, dy = AY1 - AY0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // u is the major axis, v the minor one.
  const int64_t u0 = xMajor ? AX0 : AY0, v0 = xMajor ? AY0 : AX0;
  const int64_t du = xMajor ? dx : dy, dv = xMajor ? dy : dx;
  const TPixelBox line{std::min(AX0, AX1), std::min(AY0, AY1), std::max(AX0, AX1), std::max(AY0, AY1)};
  TPixelBox box = line;
  if (!AT.Clip(box)) return;
  const int64_t su = du < 0 ? -1 : 1, sv = dv < 0 ? -1 : 1;
  const int64_t major = std::llabs(du), minor = std::llabs(dv);
  if (major == 0) {
    PutPixel(AT.At(AX0, AY0), AColor);  // a single point, inside the clip
    return;
  }
  // Every step, from the start point: the minor offset k = 0 with the remainder major.
  int64_t iLo = 0, iHi = major, k = 0, rem = major;
  if (box.X0 != line.X0 || box.Y0 != line.Y0 || box.X1 != line.X1 || box.Y1 != line.Y1) {
    const int64_t uLo = xMajor ? box.X0 : box.Y0, uHi = xMajor ? box.X1 : box.Y1;
    const int64_t vLo = xMajor ? box.Y0 : box.X0, vHi = xMajor ? box.Y1 : box.X1;
    // Steps whose major coordinate is inside the clip.
    iLo = std::max<int64_t>(su > 0 ? uLo - u0 : u0 - uHi, 0);
    iHi = std::min(su > 0 ? uHi - u0 : u0 - uLo, major);
    // Minor offsets k inside the clip, turned into steps (k never decreases with i).
    const int64_t kMin = sv > 0 ? vLo - v0 : v0 - vHi;
    const int64_t kMax = sv > 0 ? vHi - v0 : v0 - vLo;
    if (kMax < 0 || kMin > minor) return;
    if (kMin > 0) iLo = std::max(iLo, CeilDiv(major * (2 * kMin - 1), 2 * minor));
    if (kMax < minor) iHi = std::min(iHi, CeilDiv(major * (2 * kMax + 1), 2 * minor) - 1);
    if (iLo > iHi) return;
    const int64_t num = 2 * iLo * minor + major;
    k = num / (2 * major);
    rem = num % (2 * major);
  }
  const int64_t stepU = xMajor ? su * 3 : su * AT.Stride, stepV = xMajor ? sv * AT.Stride : sv * 3;
  uint8_t* p = xMajor ? AT.At(u0 + su * iLo, v0 + sv * k) : AT.At(v0 + sv * k, u0 + su * iLo);
  for (int64_t i = iLo;; ++i) {
    PutPixel(p, AColor);
    if (i == iHi) break;
    p += stepU;
    rem += 2 * minor;
    if (rem >= 2 * major) {
      rem -= 2 * major;
      p += stepV;
    }
  }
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

// The columns x where AGx x + AG0 + AGy row >= 0, for rows 0, 1, 2, ... one after another: a
// half-line, every column or none.
struct TRowHalf {
  static constexpr int64_t Far = int64_t{1} << 50;  // beyond any column
  int64_t Gx;
  TFloorStepper Bound;  // with Gx == 0, the value itself
  // Gx > 0: x >= ceil(-(G0 + Gy row) / Gx) = floor((Gx - 1 - G0 - Gy row) / Gx);
  // Gx < 0: x <= floor((G0 + Gy row) / -Gx).
  TRowHalf(int64_t AGx, int64_t AG0, int64_t AGy)
      : Gx(AGx), Bound(AGx > 0 ? AGx - 1 - AG0 : AG0, AGx == 0 ? 1 : std::llabs(AGx), AGx > 0 ? -AGy : AGy) {}
  int64_t Lo() const { return Gx > 0 ? Bound.Q : Gx < 0 || Bound.Q >= 0 ? -Far : Far; }
  int64_t Hi() const { return Gx < 0 ? Bound.Q : Gx > 0 || Bound.Q >= 0 ? Far : -Far; }
  void Step() { Bound.Step(); }
};

// Fills ARows rows of ABytes bytes (K <= ABytes <= 2K) from AP on, AStride apart: two stores of
// K bytes per row, the second ending at the row's last byte. The colour pattern repeats every 3
// bytes, so the second store takes it from the same place in that cycle.
template <size_t K>
inline void FillRowsOf(uint8_t* AP, int64_t AStride, int64_t ARows, size_t ABytes, const uint8_t* APattern) {
  const size_t tail = ABytes - K;
  // Held in locals so the stores cannot be taken to change them and they stay in registers.
  uint8_t head[K], end[K];
  std::memcpy(head, APattern, K);
  std::memcpy(end, APattern + tail % 3, K);
  for (; ARows > 0; --ARows, AP += AStride) {
    std::memcpy(AP, head, K);
    std::memcpy(AP + tail, end, K);
  }
}

// The same span of APixels pixels on ARows rows: the rows of a vertical stroke.
inline void FillBlock(uint8_t* AP, int64_t AStride, int64_t ARows, int64_t APixels, const TSpanColor& AColor) {
  const size_t bytes = static_cast<size_t>(APixels) * 3;
  const uint8_t* pattern = AColor.Bytes();
  if (bytes > 32) {
    for (; ARows > 0; --ARows, AP += AStride) FillSpan(AP, APixels, AColor);
  } else if (bytes >= 16) {
    FillRowsOf<16>(AP, AStride, ARows, bytes, pattern);
  } else if (bytes >= 8) {
    FillRowsOf<8>(AP, AStride, ARows, bytes, pattern);
  } else if (bytes >= 4) {
    FillRowsOf<4>(AP, AStride, ARows, bytes, pattern);
  } else if (bytes == 3) {
    FillRowsOf<2>(AP, AStride, ARows, bytes, pattern);
  }
}

// An axis-aligned wide line from (AX0, AY0) to (AX1, AY1) (doubled, AX0 <= AX1, AY0 <= AY1, one of
// the pairs equal): a rectangle with round caps. Rows level with the segment all take the same
// span, w - 1 beyond each end; a cap row at distance d takes the largest m with m^2 < w^2 - d^2,
// the same above and below.
void AxisLine(const TTarget& AT, int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, int64_t AW,
              const TSpanColor& AColor) {
  TPixelBox body{FirstColumn(AX0 - AW + 1), FirstColumn(AY0), LastColumn(AX1 + AW - 1), LastColumn(AY1)};
  if (AT.Clip(body))
    FillBlock(AT.At(body.X0, body.Y0), AT.Stride, body.Y1 - body.Y0 + 1, body.X1 - body.X0 + 1, AColor);
  // Pixel rows have odd doubled centres: the cap rows lie at distances of the other parity than
  // the segment's rows.
  const int64_t w2 = AW * AW;
  int64_t m = AW - 1;
  for (int64_t d = (AY0 & 1) ? 2 : 1; d < AW; d += 2) {
    const int64_t q = w2 - d * d;
    while (m > 0 && m * m >= q) --m;
    const int64_t x0 = FirstColumn(AX0 - m), x1 = LastColumn(AX1 + m);
    const int64_t above = (AY0 - d - 1) / 2, below = (AY1 + d - 1) / 2;
    // One clip for the pair: a row that survives it is still at its end of the box.
    TPixelBox cap{x0, above, x1, below};
    if (!AT.Clip(cap)) continue;
    if (cap.Y0 == above) FillSpan(AT.At(cap.X0, above), cap.X1 - cap.X0 + 1, AColor);
    if (cap.Y1 == below) FillSpan(AT.At(cap.X0, below), cap.X1 - cap.X0 + 1, AColor);
  }
}

// A wide line: every pixel whose doubled centre lies closer than AW (the pen width, which is the
// radius in doubled units) to the doubled segment A-B.
void WideLine(const TTarget& AT, int64_t AAX, int64_t AAY, int64_t ABX, int64_t ABY, int64_t AW,
              const TSpanColor& AColor) {
  if (AAX == ABX || AAY == ABY) {
    AxisLine(AT, std::min(AAX, ABX), std::min(AAY, ABY), std::max(AAX, ABX), std::max(AAY, ABY), AW, AColor);
    return;
  }
  const int64_t w2 = AW * AW;
  TPixelBox clip{FirstColumn(std::min(AAX, ABX) - AW + 1), FirstColumn(std::min(AAY, ABY) - AW + 1),
                 LastColumn(std::max(AAX, ABX) + AW - 1), LastColumn(std::max(AAY, ABY) + AW - 1)};
  if (!AT.Clip(clip)) return;
  const int64_t rowFirst = clip.Y0, rowLast = clip.Y1;

  // Any other angle: the stroke is the union of the discs at both ends and the band along the
  // segment, and its row is one run (it is convex), so each row is the hull of the three parts'
  // runs. The band's run is bounded by four linear limits, stepped from row to row exactly.
  int64_t ax = AAX, ay = AAY, bx = ABX, by = ABY;
  if (by < ay) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  // Worked mirrored when the line runs to the left: column x becomes -1 - x.
  const bool mirrored = bx < ax;
  if (mirrored) {
    ax = -ax;
    bx = -bx;
  }
  const int64_t dx = bx - ax, dy = by - ay;  // both positive
  const int64_t len2 = dx * dx + dy * dy;
  // The band: |cross| < w |AB|, i.e. |cross| <= k for whole numbers, with cross = px dy - py dx,
  // and 0 <= px dx + py dy <= len2 along it, where (px, py) = (2x + 1 - ax, Y - ay).
  int64_t k = static_cast<int64_t>(AW * std::sqrt(static_cast<double>(len2)));
  while (k > 0 && !SquareLess(static_cast<uint64_t>(k), static_cast<uint64_t>(w2), static_cast<uint64_t>(len2))) --k;
  while (SquareLess(static_cast<uint64_t>(k + 1), static_cast<uint64_t>(w2), static_cast<uint64_t>(len2))) ++k;
  const int64_t py0 = 2 * rowFirst + 1 - ay;
  // x >= (py dx - k + dy (ax - 1)) / (2 dy), x <= (py dx + k + dy (ax - 1)) / (2 dy),
  // x >= (dx (ax - 1) - py dy) / (2 dx), x <= (len2 + dx (ax - 1) - py dy) / (2 dx); each row adds 2 to py.
  const int64_t crossBase = py0 * dx + dy * (ax - 1), alongBase = dx * (ax - 1) - py0 * dy;
  TFloorStepper crossLo(crossBase - k + 2 * dy - 1, 2 * dy, 2 * dx), crossHi(crossBase + k, 2 * dy, 2 * dx);
  TFloorStepper alongLo(alongBase + 2 * dx - 1, 2 * dx, -2 * dy), alongHi(alongBase + len2, 2 * dx, -2 * dy);
  TEllipseRows discA{AW, AW}, discB{AW, AW};
  for (int64_t y = rowFirst; y <= rowLast; ++y) {
    const int64_t Y = 2 * y + 1;
    int64_t x0 = std::max(crossLo.Q, alongLo.Q), x1 = std::min(crossHi.Q, alongHi.Q);
    crossLo.Step();
    crossHi.Step();
    alongLo.Step();
    alongHi.Step();
    auto disc = [&](TEllipseRows& ARows, int64_t ACX, int64_t ACY) {
      const int64_t m = ARows.HalfRow(Y - ACY);
      if (m < 0) return;
      const int64_t lo = FirstColumn(ACX - m), hi = LastColumn(ACX + m);
      if (lo > hi) return;
      if (x0 > x1) {
        x0 = lo;
        x1 = hi;
      } else {
        x0 = std::min(x0, lo);
        x1 = std::max(x1, hi);
      }
    };
    disc(discA, ax, ay);
    disc(discB, bx, by);
    if (x0 > x1) continue;
    if (mirrored) {
      const int64_t t = x0;
      x0 = -1 - x1;
      x1 = -1 - t;
    }
    AT.Span(clip, y, x0, x1, AColor);
  }
}

int64_t ClampCoordinate(int AValue) { return std::clamp<int64_t>(AValue, -FarCoordinate, FarCoordinate); }

}  // namespace

TBitmap::TBitmap() : FCanvas(*this) {}

void TBitmap::SetSize(int AWidth, int AHeight) {
  FWidth = AWidth < 0 ? 0 : AWidth;
  FHeight = AHeight < 0 ? 0 : AHeight;
  FStride = (FWidth * 3 + 3) & ~3;
  FPixels.assign(static_cast<size_t>(FStride) * FHeight + 1, 0);
}

void TCanvas::Append(const TCanvasOp& AOp) { FRecorder->push_back(AOp); }

void TCanvas::MoveTo(int AX, int AY) {
  Record(TCanvasOp::okMoveTo, Brush.Color, AX, AY, AX, AY);
  FPenX = AX;
  FPenY = AY;
}

void TCanvas::LineTo(int AX, int AY) {
  Record(TCanvasOp::okLineTo, Brush.Color, FPenX, FPenY, AX, AY);
  int64_t x0 = FPenX, y0 = FPenY, x1 = AX, y1 = AY;
  FPenX = AX;
  FPenY = AY;
  const TTarget target = TargetOf(FBitmap);
  if (target.Width <= 0 || target.Height <= 0) return;
  const int width = std::min(Pen.Width, MaxPenWidth);
  if (!BringNear(x0, y0, x1, y1, FBitmap.Width(), FBitmap.Height(), width)) return;
  const TSpanColor color = MakeSpanColor(Pen.Color);
  if (width <= 1) {
    ThinLine(target, x0, y0, x1, y1, color);
    return;
  }
  // Odd widths centre the stroke on the pixels' middles, even widths on their corners.
  const int64_t shift = width & 1;
  WideLine(target, 2 * x0 + shift, 2 * y0 + shift, 2 * x1 + shift, 2 * y1 + shift, width, color);
}

void TCanvas::FillRect(int ALeft, int ATop, int ARight, int ABottom) {
  Record(TCanvasOp::okFillRect, Brush.Color, ALeft, ATop, ARight, ABottom);
  const TTarget target = TargetOf(FBitmap);
  TPixelBox box{ALeft, ATop, int64_t{ARight} - 1, int64_t{ABottom} - 1};
  if (!target.Clip(box)) return;
  const TSpanColor color = MakeSpanColor(Brush.Color);
  if (color.Flat && box.X0 == 0 && box.X1 == target.Width - 1 && target.Stride == target.Width * 3) {
    // Whole unpadded rows, as when the stage is cleared: one block.
    std::memset(target.At(0, box.Y0), color.Bytes()[0], static_cast<size_t>(target.Stride * (box.Y1 - box.Y0 + 1)));
    return;
  }
  for (int64_t y = box.Y0; y <= box.Y1; ++y) FillSpan(target.At(box.X0, y), box.X1 - box.X0 + 1, color);
}

namespace {

enum class TShape { Ellipse, Pie, Chord };

struct TVec {
  double X, Y;
};

// Screen counter-clockwise turn from A to B: positive when B lies counter-clockwise of A as seen
// with y pointing down.
inline double Turn(TVec A, TVec B) { return A.Y * B.X - A.X * B.Y; }

}  // namespace

// A Pie whose pen and brush are alike (as every filled figure of the game is) needs no pen
// tests: each row is its sweep's runs in one colour. The rays r1, r2 are doubled vectors from the
// centre; the pixel at doubled offset (px, py) from it is in the sweep by the signs of
// t1 = r1y px - r1x py and t2 = r2x py - r2y px. Each is linear along a row, so t >= 0 holds on a
// range of columns, whose limit steps exactly from row to row.
class TPieRuns {
 public:
  TPieRuns(int64_t AR1X, int64_t AR1Y, int64_t AR2X, int64_t AR2Y, int64_t ACX, int64_t APY0, bool ANarrow)
      // With px = 2x + 1 - cx and py = py0 + 2 row.
      : FSide1(2 * AR1Y, AR1Y * (1 - ACX) - AR1X * APY0, -2 * AR1X),
        FSide2(-2 * AR2Y, AR2X * APY0 - AR2Y * (1 - ACX), 2 * AR2X),
        FNarrow(ANarrow) {}

  // Takes the next row's ranges; called once for every row, drawn or not.
  void NextRow() {
    FLo1 = FSide1.Lo(), FHi1 = FSide1.Hi(), FLo2 = FSide2.Lo(), FHi2 = FSide2.Hi();
    FSide1.Step();
    FSide2.Step();
  }

  // Draws the current row, whose outer edge covers columns AX0..AX1 (clipped).
  void Draw(uint8_t* ARow, int64_t AX0, int64_t AX1, const TSpanColor& AColor) const {
    auto run = [&](int64_t ALo, int64_t AHi) {
      ALo = std::max(ALo, AX0);
      AHi = std::min(AHi, AX1);
      if (ALo <= AHi) FillSpan(ARow + ALo * 3, AHi - ALo + 1, AColor);
    };
    if (FNarrow) {
      run(std::max(FLo1, FLo2), std::min(FHi1, FHi2));
    } else if (FLo1 <= FHi1 && FLo2 <= FHi2 && std::max(FLo1, FLo2) <= std::min(FHi1, FHi2) + 1) {
      run(std::min(FLo1, FLo2), std::max(FHi1, FHi2));  // the two sides overlap: one run
    } else {
      run(FLo1, FHi1);
      run(FLo2, FHi2);
    }
  }

 private:
  TRowHalf FSide1, FSide2;  // t >= 0
  bool FNarrow;
  int64_t FLo1 = 0, FHi1 = 0, FLo2 = 0, FHi2 = 0;
};

namespace {

// What an Ellipse, Pie or Chord covers, in doubled coordinates: the outer and inside edges, and
// for Pie and Chord the rays or the chord line that cut it.
struct TRoundShape {
  TShape Shape;
  int64_t Cx, Cy;  // doubled centre
  int64_t OuterA, OuterB, InnerA, InnerB;
  TVec Ray1, Ray2;
  bool Whole;   // nothing is cut away
  bool Narrow;  // the sweep is at most half a turn
  double Len1, Len2;
  TVec P1, Chord;  // where the first ray meets the ellipse, and from there to where the second does
  double ChordLen;
  int64_t PenReach;  // the pen's straight edges are w pixels deep, 2w doubled
};

// False when the shape covers no pixel centre at all.
bool MakeRoundShape(TRoundShape& AS, TShape AShape, int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1,
                    int AX2, int AY2, int APenWidth) {
  int64_t l = ClampCoordinate(ALeft), t = ClampCoordinate(ATop), r = ClampCoordinate(ARight),
          b = ClampCoordinate(ABottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const int64_t w = std::clamp(APenWidth, 1, MaxPenWidth);
  AS.Shape = AShape;
  AS.Cx = l + r;
  AS.Cy = t + b;
  AS.OuterA = (r - l) + (w - 1);
  AS.OuterB = (b - t) + (w - 1);
  AS.InnerA = (r - l) - (w + 1);
  AS.InnerB = (b - t) - (w + 1);
  if (AS.OuterA <= 0 || AS.OuterB <= 0) return false;
  AS.PenReach = 2 * w;

  AS.Ray1 = {2.0 * AX1 - AS.Cx, 2.0 * AY1 - AS.Cy};
  AS.Ray2 = {2.0 * AX2 - AS.Cx, 2.0 * AY2 - AS.Cy};
  if (AS.Ray1.X == 0 && AS.Ray1.Y == 0) AS.Ray1 = {1, 0};
  if (AS.Ray2.X == 0 && AS.Ray2.Y == 0) AS.Ray2 = {1, 0};
  const double turn12 = Turn(AS.Ray1, AS.Ray2);
  const double dot12 = AS.Ray1.X * AS.Ray2.X + AS.Ray1.Y * AS.Ray2.Y;
  AS.Whole = AShape == TShape::Ellipse || (turn12 == 0 && dot12 > 0);
  AS.Narrow = turn12 > 0 || (turn12 == 0 && dot12 < 0);
  AS.Len1 = AS.Whole ? 0 : std::hypot(AS.Ray1.X, AS.Ray1.Y);
  AS.Len2 = AS.Whole ? 0 : std::hypot(AS.Ray2.X, AS.Ray2.Y);
  AS.P1 = {0, 0};
  AS.Chord = {0, 0};
  AS.ChordLen = 0;
  if (AShape == TShape::Chord && !AS.Whole) {
    const double ea = static_cast<double>(r - l), eb = static_cast<double>(b - t);
    auto onEllipse = [&](TVec v) -> TVec {
      if (ea == 0 || eb == 0) return {0, 0};
      const double s = 1 / std::sqrt(v.X * v.X / (ea * ea) + v.Y * v.Y / (eb * eb));
      return {v.X * s, v.Y * s};
    };
    AS.P1 = onEllipse(AS.Ray1);
    const TVec p2 = onEllipse(AS.Ray2);
    AS.Chord = {p2.X - AS.P1.X, p2.Y - AS.P1.Y};
    AS.ChordLen = std::hypot(AS.Chord.X, AS.Chord.Y);
    if (AS.ChordLen < 1e-9) AS.Whole = true;
  }
  return true;
}

// The columns of row Y (doubled) between the inside edge's limits, within AX0..AX1; an empty range
// (first > last) where the row misses the inside edge.
inline void InsideColumns(TEllipseRows& AInner, const TRoundShape& AS, int64_t AY, int64_t AX0, int64_t AX1,
                          int64_t& AIX0, int64_t& AIX1) {
  const int64_t mi = AInner.HalfRow(AY - AS.Cy);
  AIX0 = std::max(mi < 0 ? AX1 + 1 : FirstColumn(AS.Cx - mi), AX0);
  AIX1 = std::min(mi < 0 ? AX1 : LastColumn(AS.Cx + mi), AX1);
}

// Painters of one row of a shape whose outer edge covers the clipped columns AX0..AX1 of row y
// (Y = 2y + 1). A whole shape: a pen span, or pen, brush, pen.
struct TEllipsePainter {
  const TTarget& T;
  const TRoundShape& S;
  const TPixelBox& Clip;
  const TSpanColor &Pen, &Brush;
  bool OneColour;
  TEllipseRows Inner{S.InnerA, S.InnerB};
  void Row(int64_t y, int64_t Y, int64_t AX0, int64_t AX1) {
    if (OneColour) {
      FillSpan(T.At(AX0, y), AX1 - AX0 + 1, Pen);
      return;
    }
    int64_t ix0, ix1;
    InsideColumns(Inner, S, Y, AX0, AX1, ix0, ix1);
    if (ix0 > ix1) {
      T.Span(Clip, y, AX0, AX1, Pen);
    } else {
      T.Span(Clip, y, AX0, ix0 - 1, Pen);
      T.Span(Clip, y, ix0, ix1, Brush);
      T.Span(Clip, y, ix1 + 1, AX1, Pen);
    }
  }
};

// What the pixel-by-pixel painters share: a row's first pixel, its doubled offsets from the centre
// and the inside edge's columns.
struct TPixelPainter {
  const TTarget& T;
  const TRoundShape& S;
  const TSpanColor &Pen, &Brush;
  TEllipseRows Inner{S.InnerA, S.InnerB};
  struct TRow {
    uint8_t* P;
    double Py, Px0;
    int64_t Ix0, Ix1;
  };
  TRow Start(int64_t y, int64_t Y, int64_t AX0, int64_t AX1) {
    TRow r{T.At(AX0, y), static_cast<double>(Y - S.Cy), static_cast<double>(2 * AX0 + 1 - S.Cx), 0, 0};
    InsideColumns(Inner, S, Y, AX0, AX1, r.Ix0, r.Ix1);
    return r;
  }
};

// A two-coloured Pie, pixel by pixel: its sweep, and the pen near either ray or the outer band.
struct TPiePainter : TPixelPainter {
  void Row(int64_t y, int64_t Y, int64_t AX0, int64_t AX1) {
    const auto [pStart, py, px0, ix0, ix1] = Start(y, Y, AX0, AX1);
    const double reach2 = static_cast<double>(S.PenReach * S.PenReach);
    const double reach1 = S.PenReach * S.Len1, reach2Ray = S.PenReach * S.Len2;
    const TVec ray1 = S.Ray1, ray2 = S.Ray2;
    // The region's tests are linear along the row: each steps by a constant per pixel.
    uint8_t* p = pStart;
    double t1 = ray1.Y * px0 - ray1.X * py, t2 = py * ray2.X - px0 * ray2.Y;  // Turn(ray1, p), Turn(p, ray2)
    double d1 = ray1.X * px0 + ray1.Y * py, d2 = ray2.X * px0 + ray2.Y * py;  // along each ray
    double px = px0;
    for (int64_t x = AX0; x <= AX1; ++x, p += 3) {
      const bool in = S.Narrow ? (t1 >= 0 && t2 >= 0) : (t1 >= 0 || t2 >= 0);
      if (in) {
        // Closer than the pen's width to a ray, taken as a half-line from the centre.
        const double apex = px * px + py * py;
        const bool near1 = d1 <= 0 ? apex < reach2 : std::fabs(t1) < reach1;
        const bool near2 = d2 <= 0 ? apex < reach2 : std::fabs(t2) < reach2Ray;
        PutPixel(p, (near1 || near2 || x < ix0 || x > ix1) ? Pen : Brush);
      }
      t1 += 2 * ray1.Y;
      t2 -= 2 * ray2.Y;
      d1 += 2 * ray1.X;
      d2 += 2 * ray2.X;
      px += 2;
    }
  }
};

// A Chord, pixel by pixel: the arc's side of the chord line, the pen near that line or the band.
struct TChordPainter : TPixelPainter {
  void Row(int64_t y, int64_t Y, int64_t AX0, int64_t AX1) {
    const auto [pStart, py, px0, ix0, ix1] = Start(y, Y, AX0, AX1);
    const double chordSlack = 1e-9 * S.ChordLen, chordReach = S.PenReach * S.ChordLen;
    uint8_t* p = pStart;
    // A point on the line counts as inside.
    double side = S.Chord.Y * (px0 - S.P1.X) - S.Chord.X * (py - S.P1.Y);
    for (int64_t x = AX0; x <= AX1; ++x, p += 3, side += 2 * S.Chord.Y) {
      if (side > chordSlack) continue;
      PutPixel(p, (-side < chordReach || x < ix0 || x > ix1) ? Pen : Brush);
    }
  }
};

// A one-coloured Pie in runs (TPieRuns), which must see every row, drawn or not.
struct TPieRunsPainter {
  const TTarget& T;
  TPieRuns Runs;
  const TSpanColor& Pen;
  void Skip() { Runs.NextRow(); }
  void Row(int64_t y, int64_t, int64_t AX0, int64_t AX1) {
    Runs.NextRow();
    Runs.Draw(T.At(0, y), AX0, AX1, Pen);
  }
};

// Walks the rows of the outer edge within the clip, handing each row's covered columns to APainter.
template <class TPainter>
void PaintRows(const TRoundShape& AS, const TPixelBox& AClip, TPainter&& APainter) {
  TEllipseRows outer{AS.OuterA, AS.OuterB};
  for (int64_t y = AClip.Y0; y <= AClip.Y1; ++y) {
    const int64_t Y = 2 * y + 1;
    const int64_t mo = outer.HalfRow(Y - AS.Cy);
    const int64_t x0 = std::max(FirstColumn(AS.Cx - mo), AClip.X0), x1 = std::min(LastColumn(AS.Cx + mo), AClip.X1);
    if (mo < 0 || x0 > x1) {
      if constexpr (requires { APainter.Skip(); }) APainter.Skip();
      continue;
    }
    APainter.Row(y, Y, x0, x1);
  }
}

}  // namespace

// Ellipse, Pie and Chord: the shape's geometry, clipped once by its outer edge's box, then painted
// row by row: whole shapes as spans, a one-coloured Pie as runs, the rest pixel by pixel (these
// shapes are small in the game).
static void DrawRoundShape(TBitmap& ABitmap, TShape AShape, int ALeft, int ATop, int ARight, int ABottom, int AX1,
                           int AY1, int AX2, int AY2, int APenWidth, TColor APen, TColor ABrush) {
  const TTarget target = TargetOf(ABitmap);
  TRoundShape shape;
  if (!MakeRoundShape(shape, AShape, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2, APenWidth)) return;
  TPixelBox clip{FirstColumn(shape.Cx - shape.OuterA + 1), FirstColumn(shape.Cy - shape.OuterB + 1),
                 LastColumn(shape.Cx + shape.OuterA - 1), LastColumn(shape.Cy + shape.OuterB - 1)};
  if (!target.Clip(clip)) return;
  const TSpanColor pen = MakeSpanColor(APen), brush = MakeSpanColor(ABrush);
  // Pen and brush alike, as in every filled figure of the game: the pen's edges need no finding.
  const bool oneColour = std::memcmp(pen.Words, brush.Words, sizeof pen.Words) == 0;

  if (shape.Whole) {
    PaintRows(shape, clip, TEllipsePainter{target, shape, clip, pen, brush, oneColour});
    return;
  }
  // A Pie in one colour is drawn in runs where the tests of the pixel painter are whole numbers in
  // floating point, which the runs reproduce; with far-out ray points the pixels are decided one
  // by one.
  constexpr double RunLimit = 1 << 24;
  const TVec r1 = shape.Ray1, r2 = shape.Ray2;
  if (AShape == TShape::Pie && oneColour && target.Width <= (1 << 20) && target.Height <= (1 << 20) &&
      std::fabs(r1.X) <= RunLimit && std::fabs(r1.Y) <= RunLimit && std::fabs(r2.X) <= RunLimit &&
      std::fabs(r2.Y) <= RunLimit) {
    TPieRuns runs(static_cast<int64_t>(r1.X), static_cast<int64_t>(r1.Y), static_cast<int64_t>(r2.X),
                  static_cast<int64_t>(r2.Y), shape.Cx, 2 * clip.Y0 + 1 - shape.Cy, shape.Narrow);
    PaintRows(shape, clip, TPieRunsPainter{target, runs, pen});
  } else if (AShape == TShape::Pie) {
    PaintRows(shape, clip, TPiePainter{{target, shape, pen, brush}});
  } else {
    PaintRows(shape, clip, TChordPainter{{target, shape, pen, brush}});
  }
}

void TCanvas::Ellipse(int ALeft, int ATop, int ARight, int ABottom) {
  Record(TCanvasOp::okEllipse, Brush.Color, ALeft, ATop, ARight, ABottom);
  DrawRoundShape(FBitmap, TShape::Ellipse, ALeft, ATop, ARight, ABottom, 0, 0, 0, 0, Pen.Width, Pen.Color, Brush.Color);
}

void TCanvas::Pie(int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1, int AX2, int AY2) {
  Record(TCanvasOp::okPie, Brush.Color, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2);
  DrawRoundShape(FBitmap, TShape::Pie, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2, Pen.Width, Pen.Color,
                 Brush.Color);
}

void TCanvas::Chord(int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1, int AX2, int AY2) {
  Record(TCanvasOp::okChord, Brush.Color, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2);
  DrawRoundShape(FBitmap, TShape::Chord, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2, Pen.Width, Pen.Color,
                 Brush.Color);
}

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

  // Destination column x takes source column floor((2 (x - left) + 1) sw / (2 dw)). Wherever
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
      const int64_t col = ((2 * (x0 + j - ALeft) + 1) * sw) / (2 * dw);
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
    FStretchKey = key;
  }
  const int* pieces = FStretchPieces.data();
  const int64_t fast = FStretchFast, count = FStretchCount;
  const bool sameWidth = dw == sw;

  int64_t lastSource = -1;
  const uint8_t* lastRow = nullptr;
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t sy = ((2 * (y - ATop) + 1) * sh) / (2 * dh);
    uint8_t* dst = target.At(x0, y);
    if (sy == lastSource) {
      // A repeated source row: copy the row just scaled.
      CopyRow(dst, lastRow, rowBytes);
      continue;
    }
    const uint8_t* src = ASource.Scanline(static_cast<int>(sy));
    if (sameWidth) {
      CopyRow(dst, src + pieces[0], rowBytes);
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
    lastSource = sy;
    lastRow = dst;
  }
}

TColor TCanvas::Pixel(int AX, int AY) const {
  if (AX < 0 || AY < 0 || AX >= FBitmap.Width() || AY >= FBitmap.Height()) return 0;
  const uint8_t* p = FBitmap.Scanline(AY) + AX * 3;
  return TColor{p[2]} | TColor{p[1]} << 8 | TColor{p[0]} << 16;
}

void TCanvas::SetPixel(int AX, int AY, TColor AColor) {
  Record(TCanvasOp::okPixel, AColor, AX, AY, AX, AY);
  const TTarget target = TargetOf(FBitmap);
  TPixelBox box{AX, AY, AX, AY};
  if (!target.Clip(box)) return;
  uint8_t* p = target.At(AX, AY);
  p[0] = static_cast<uint8_t>(AColor >> 16);
  p[1] = static_cast<uint8_t>(AColor >> 8);
  p[2] = static_cast<uint8_t>(AColor);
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
