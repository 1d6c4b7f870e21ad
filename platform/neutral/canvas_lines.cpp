// canvas_lines.cpp -- MoveTo and LineTo: thin Bresenham lines and wide round-ended strokes.
#include "platform/neutral/canvas_internal.h"

using namespace canvas_internal;

namespace {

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

}  // namespace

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
