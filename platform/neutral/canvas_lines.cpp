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

// A width <= 1 line: Bresenham from (AX0, AY0) up to, not including, (AX1, AY1), as GDI draws
// it. Along the major axis step i, the minor offset k is the exact value rounded to the nearest
// pixel, an exact half going to the smaller coordinate whichever way the line runs:
// k = floor((2 i minor + bias) / (2 major)), the bias major when the minor axis runs towards smaller
// coordinates and major - 1 when it runs towards larger ones.
void ThinLine(const TTarget& AT, int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, const TSpanColor& AColor) {
  const int64_t dx = AX1 - AX0, dy = AY1 - AY0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // u is the major axis, v the minor one.
  const int64_t u0 = xMajor ? AX0 : AY0, v0 = xMajor ? AY0 : AX0;
  const int64_t du = xMajor ? dx : dy, dv = xMajor ? dy : dx;
  const int64_t major = std::llabs(du), minor = std::llabs(dv);
  if (major == 0) return;  // a line of no length leaves out its only point
  const TPixelBox line{std::min(AX0, AX1), std::min(AY0, AY1), std::max(AX0, AX1), std::max(AY0, AY1)};
  TPixelBox box = line;
  if (!AT.Clip(box)) return;
  const int64_t su = du < 0 ? -1 : 1, sv = dv < 0 ? -1 : 1;
  const int64_t bias = sv > 0 ? major - 1 : major;
  // Every step but the last, from the start point: the minor offset k = 0 with the remainder bias.
  int64_t iLo = 0, iHi = major - 1, k = 0, rem = bias;
  if (box.X0 != line.X0 || box.Y0 != line.Y0 || box.X1 != line.X1 || box.Y1 != line.Y1) {
    const int64_t uLo = xMajor ? box.X0 : box.Y0, uHi = xMajor ? box.X1 : box.Y1;
    const int64_t vLo = xMajor ? box.Y0 : box.X0, vHi = xMajor ? box.Y1 : box.X1;
    // Steps whose major coordinate is inside the clip.
    iLo = std::max<int64_t>(su > 0 ? uLo - u0 : u0 - uHi, 0);
    iHi = std::min(su > 0 ? uHi - u0 : u0 - uLo, major - 1);
    // Minor offsets k inside the clip, turned into steps (k never decreases with i):
    // k >= kMin from i >= (2 major kMin - bias) / (2 minor), k <= kMax while i < (2 major (kMax + 1) - bias) / (2
    // minor).
    const int64_t kMin = sv > 0 ? vLo - v0 : v0 - vHi;
    const int64_t kMax = sv > 0 ? vHi - v0 : v0 - vLo;
    if (kMax < 0 || kMin > minor) return;
    if (kMin > 0) iLo = std::max(iLo, CeilDiv(2 * major * kMin - bias, 2 * minor));
    if (kMax < minor) iHi = std::min(iHi, CeilDiv(2 * major * (kMax + 1) - bias, 2 * minor) - 1);
    if (iLo > iHi) return;
    const int64_t num = 2 * iLo * minor + bias;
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
inline void FillRowsOf(uint8_t* AP, ptrdiff_t AStride, ptrdiff_t ARows, size_t ABytes, const uint8_t* APattern) {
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
inline void FillBlock(uint8_t* AP, ptrdiff_t AStride, ptrdiff_t ARows, ptrdiff_t APixels, const TSpanColor& AColor) {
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

// A horizontal or vertical wide line (or a dot) lying wholly inside the bitmap, as every wall
// does: the two caps and the w-wide band between them, each row one span straight from the cap
// table, without clipping. False, with nothing drawn, when some of it lies outside.
bool AxisLineInside(TBitmap& ABitmap, int AX0, int AY0, int AX1, int AY1, const TCap& ACap, const TSpanColor& AColor) {
  const int w = static_cast<int>(ACap.W), h = static_cast<int>(ACap.H);
  const int xa = std::min(AX0, AX1), xb = std::max(AX0, AX1), ya = std::min(AY0, AY1), yb = std::max(AY0, AY1);
  // It covers xa - h .. xb - h + w - 1, and so for y; compared without forming those, which could
  // overflow an int (w is at most 1024).
  if (xa < h || ya < h || xb > ABitmap.Width() - w + h || yb > ABitmap.Height() - w + h) return false;
  const ptrdiff_t stride = ABitmap.Stride();
  uint8_t* row = ABitmap.Scanline(ya - h) + ptrdiff_t{xa} * 3;
  const int32_t *lo = ACap.Lo, *hi = ACap.Hi;
  if (ya == yb) {
    // Across the line every row is a cap row, reaching past both ends.
    const int length = xb - xa + 1;
    for (int r = 0; r < w; ++r, row += stride) FillSpan(row + lo[r] * 3, length + hi[r] - lo[r], AColor);
    return true;
  }
  // Down the line: the rows spanning the whole width, from the top cap's first such row to the
  // bottom cap's last, are one block; the caps' narrower rows lie above and below it.
  const int first = static_cast<int>(ACap.FullFirst), last = static_cast<int>(ACap.FullLast);
  for (int r = 0; r < first; ++r, row += stride) FillSpan(row + lo[r] * 3, hi[r] - lo[r] + 1, AColor);
  const int rows = yb - ya + 1 + last - first;
  FillBlock(row - h * 3, stride, rows, w, AColor);
  row += rows * stride;
  for (int r = last + 1; r < w; ++r, row += stride) FillSpan(row + lo[r] * 3, hi[r] - lo[r] + 1, AColor);
  return true;
}

// A horizontal or vertical wide line (or a dot) as GDI draws it, clipped: the two caps and the
// w-wide band between them.
void AxisLine(const TTarget& AT, int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, const TCap& ACap,
              const TSpanColor& AColor) {
  const int64_t xa = std::min(AX0, AX1), xb = std::max(AX0, AX1), ya = std::min(AY0, AY1), yb = std::max(AY0, AY1);
  const int64_t h = ACap.H, w = ACap.W;
  TPixelBox clip{xa - h, ya - h, xb - h + w - 1, yb - h + w - 1};
  if (!AT.Clip(clip)) return;
  if (ya == yb) {
    for (int64_t y = clip.Y0; y <= clip.Y1; ++y)
      AT.Span(clip, y, xa + ACap.Lo[y - ya + h], xb + ACap.Hi[y - ya + h], AColor);
    return;
  }
  // Down the line: the band in one block, the caps' rows above and below it.
  TPixelBox band{xa - h, ya, xa - h + w - 1, yb};
  if (AT.Clip(band))
    FillBlock(AT.At(band.X0, band.Y0), AT.Stride, band.Y1 - band.Y0 + 1, band.X1 - band.X0 + 1, AColor);
  for (int64_t y = clip.Y0; y <= std::min(ya - 1, clip.Y1); ++y) ACap.Row(AT, clip, y, xa, ya, AColor);
  for (int64_t y = std::max(yb + 1, clip.Y0); y <= clip.Y1; ++y) ACap.Row(AT, clip, y, xa, yb, AColor);
}

// |w ANum / (2 sqrt(ALen2))| rounded down, and rounded half away from zero, exactly.
int64_t FloorOfHalfWidth(int64_t AW, int64_t ANum, int64_t ALen2) {
  const uint64_t a = static_cast<uint64_t>(AW * ANum), len2 = static_cast<uint64_t>(ALen2);
  // k fits while 4 k^2 len2 <= (w num)^2.
  auto fits = [&](int64_t k) { return !SquareLess(a, static_cast<uint64_t>(4 * k * k), len2); };
  int64_t k = static_cast<int64_t>(static_cast<double>(a) / (2 * std::sqrt(static_cast<double>(len2))));
  while (k > 0 && !fits(k)) --k;
  while (fits(k + 1)) ++k;
  return k;
}
int64_t RoundOfHalfWidth(int64_t AW, int64_t ANum, int64_t ALen2) {
  const uint64_t a = static_cast<uint64_t>(AW * ANum), len2 = static_cast<uint64_t>(ALen2);
  // k fits while (2k - 1)^2 len2 <= (w num)^2.
  auto fits = [&](int64_t k) {
    return k == 0 || !SquareLess(a, static_cast<uint64_t>((2 * k - 1) * (2 * k - 1)), len2);
  };
  int64_t k = static_cast<int64_t>(static_cast<double>(a) / (2 * std::sqrt(static_cast<double>(len2))) + 0.5);
  while (k > 0 && !fits(k)) --k;
  while (fits(k + 1)) ++k;
  return k;
}

}  // namespace

// A slanted wide line as GDI draws it: the two caps and a parallelogram along the segment, filled
// as GDI fills polygons (a pixel is in when its own coordinates are, left and top edges included).
// The parallelogram's sides lie off the segment by the half-width normal n = w/2 (dy, -dx) / |d|
// taken the way it points right: that side rounded strictly outwards (to the next whole number
// beyond, even from a whole one), the other side's -n rounded half away from zero.
namespace {

// The rows of the cap of a pen of width AW (see TCap), and the first and last of them that span
// the whole box.
void MakeCapRows(int64_t AW, int32_t* ALo, int32_t* AHi, int64_t& AFullFirst, int64_t& AFullLast) {
  const int64_t h = AW / 2;
  const TThinEllipse cap(-h, -h, AW - h, AW - h);
  AFullFirst = AW;
  AFullLast = -1;
  for (int64_t r = 0; r < AW; ++r) {
    const int64_t reach = cap.Reach(std::llabs(2 * (r - h) - cap.Cy()));
    ALo[r] = static_cast<int32_t>((cap.Cx() - reach) >> 1);
    AHi[r] = static_cast<int32_t>((cap.Cx() + reach) >> 1);
    if (ALo[r] == -h && AHi[r] == AW - 1 - h) {
      AFullFirst = std::min(AFullFirst, r);
      AFullLast = r;
    }
  }
}

// The caps of the game's narrow pens, worked out once as the program starts: a lazily made table
// would cost every line a test of whether it is made yet.
struct TCachedCaps {
  static constexpr int Widest = 16;
  int32_t Lo[Widest + 1][Widest], Hi[Widest + 1][Widest];
  int64_t FullFirst[Widest + 1], FullLast[Widest + 1];
  TCachedCaps() : Lo{}, Hi{}, FullFirst{}, FullLast{} {
    for (int w = 1; w <= Widest; ++w) MakeCapRows(w, Lo[w], Hi[w], FullFirst[w], FullLast[w]);
  }
};
const TCachedCaps CachedCaps;

}  // namespace

canvas_internal::TCap::TCap(int64_t AW) : W(AW), H(AW / 2) {
  if (AW <= TCachedCaps::Widest) {
    Lo = CachedCaps.Lo[AW];
    Hi = CachedCaps.Hi[AW];
    FullFirst = CachedCaps.FullFirst[AW];
    FullLast = CachedCaps.FullLast[AW];
  } else {
    MakeCapRows(AW, FLo, FHi, FullFirst, FullLast);
    Lo = FLo;
    Hi = FHi;
  }
}

TParallelogram::TParallelogram(int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, int64_t AW) {
  const int64_t dx = AX1 - AX0, dy = AY1 - AY0, len2 = dx * dx + dy * dy;
  const int64_t sy = (dy > 0 ? -dx : dx) > 0 ? 1 : -1;  // the sign of the right-pointing normal's y
  const int64_t rx = FloorOfHalfWidth(AW, std::llabs(dy), len2) + 1;
  const int64_t ry = sy * (FloorOfHalfWidth(AW, std::llabs(dx), len2) + 1);
  const int64_t lx = -RoundOfHalfWidth(AW, std::llabs(dy), len2);
  const int64_t ly = -sy * RoundOfHalfWidth(AW, std::llabs(dx), len2);
  const int64_t x[4] = {AX0 + rx, AX1 + rx, AX1 + lx, AX0 + lx}, y[4] = {AY0 + ry, AY1 + ry, AY1 + ly, AY0 + ly};
  std::copy(x, x + 4, X);
  std::copy(y, y + 4, Y);
}

bool TParallelogram::Row(int64_t AY, int64_t& AFirst, int64_t& ALast) const {
  // Convex: the row is bounded by the one or two edges that cross it.
  int64_t x0 = INT64_MAX, x1 = INT64_MIN;
  for (int i = 0; i < 4; ++i) {
    int64_t ax = X[i], ay = Y[i], bx = X[(i + 1) & 3], by = Y[(i + 1) & 3];
    if (ay == by) continue;
    if (ay > by) std::swap(ax, bx), std::swap(ay, by);
    if (AY < ay || AY >= by) continue;
    // The first column at or right of the crossing x = ax + (y - ay)(bx - ax) / (by - ay).
    const int64_t at = CeilDiv(ax * (by - ay) + (AY - ay) * (bx - ax), by - ay);
    x0 = std::min(x0, at);
    x1 = std::max(x1, at);
  }
  if (x0 >= x1) return false;
  AFirst = x0;
  ALast = x1 - 1;
  return true;
}

namespace {

// The rows of a parallelogram as TParallelogram::Row gives them, for consecutive rows from a first
// one on: each edge's crossing is stepped on from the row before instead of divided out (a 64-bit
// division is a library call on 32-bit targets).
class TParallelogramRows {
 public:
  TParallelogramRows(const TParallelogram& AP, int64_t AFirstRow) {
    for (int i = 0; i < 4; ++i) {
      int64_t ax = AP.X[i], ay = AP.Y[i], bx = AP.X[(i + 1) & 3], by = AP.Y[(i + 1) & 3];
      if (ay == by) continue;
      if (ay > by) std::swap(ax, bx), std::swap(ay, by);
      // The first column at or right of the crossing, ceil(n / d), is -floor(-n / d).
      const int64_t n = ax * (by - ay) + (AFirstRow - ay) * (bx - ax);
      FEdges[FCount++] = {ay, by, TFloorStepper(-n, by - ay, -(bx - ax))};
    }
  }
  bool Next(int64_t AY, int64_t& AFirst, int64_t& ALast) {
    int64_t x0 = INT64_MAX, x1 = INT64_MIN;
    for (int i = 0; i < FCount; ++i) {
      TEdge& e = FEdges[i];
      if (AY >= e.Top && AY < e.Bottom) {
        x0 = std::min(x0, -e.Crossing.Q);
        x1 = std::max(x1, -e.Crossing.Q);
      }
      e.Crossing.Step();
    }
    if (x0 >= x1) return false;
    AFirst = x0;
    ALast = x1 - 1;
    return true;
  }

 private:
  struct TEdge {
    int64_t Top, Bottom;  // the rows it crosses: Top .. Bottom - 1
    TFloorStepper Crossing;
  };
  TEdge FEdges[4] = {{0, 0, {0, 1, 0}}, {0, 0, {0, 1, 0}}, {0, 0, {0, 1, 0}}, {0, 0, {0, 1, 0}}};
  int FCount = 0;
};

}  // namespace

void canvas_internal::SlantedLine(const TTarget& AT, int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1,
                                  const TCap& ACap, const TSpanColor& AColor) {
  const TParallelogram body(AX0, AY0, AX1, AY1, ACap.W);
  const int64_t h = ACap.H, w = ACap.W;
  TPixelBox clip{std::min({AX0 - h, AX1 - h, body.X[2], body.X[3]}), std::min({AY0 - h, AY1 - h, body.Top()}),
                 std::max({AX0 - h + w - 1, AX1 - h + w - 1, body.X[0], body.X[1]}),
                 std::max({AY0 - h + w - 1, AY1 - h + w - 1, body.Bottom()})};
  if (!AT.Clip(clip)) return;
  TParallelogramRows rows(body, clip.Y0);
  for (int64_t y = clip.Y0; y <= clip.Y1; ++y) {
    int64_t x0, x1;
    if (rows.Next(y, x0, x1)) AT.Span(clip, y, x0, x1, AColor);
    ACap.Row(AT, clip, y, AX0, AY0, AColor);
    ACap.Row(AT, clip, y, AX1, AY1, AColor);
  }
}

void canvas_internal::PenLine(const TTarget& AT, int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1, int64_t AW,
                              const TSpanColor& AColor) {
  if (AW <= 1) {
    ThinLine(AT, AX0, AY0, AX1, AY1, AColor);
    return;
  }
  const TCap cap(AW);
  if (AX0 == AX1 || AY0 == AY1)
    AxisLine(AT, AX0, AY0, AX1, AY1, cap, AColor);
  else
    SlantedLine(AT, AX0, AY0, AX1, AY1, cap, AColor);
}

namespace {

// Any line, clipped: the ends brought near the bitmap first. Out of line, so that the walls' path
// in LineTo keeps a small frame.
[[gnu::noinline]] void DrawLine(TBitmap& ABitmap, int AX0, int AY0, int AX1, int AY1, int AWidth, TColor AColor) {
  const TTarget target = TargetOf(ABitmap);
  if (target.Width <= 0 || target.Height <= 0) return;
  int64_t x0 = AX0, y0 = AY0, x1 = AX1, y1 = AY1;
  if (!BringNear(x0, y0, x1, y1, ABitmap.Width(), ABitmap.Height(), AWidth)) return;
  PenLine(target, x0, y0, x1, y1, AWidth, MakeSpanColor(AColor));
}

}  // namespace

void TCanvas::LineTo(int AX, int AY) {
  Record(TCanvasOp::okLineTo, Brush.Color, FPenX, FPenY, AX, AY);
  const int x0 = FPenX, y0 = FPenY;
  FPenX = AX;
  FPenY = AY;
  const int width = std::min(Pen.Width, MaxPenWidth);
  if (width >= 2 && width <= TCachedCaps::Widest && (x0 == AX || y0 == AY)) {
    const TCap cap(width);
    if (AxisLineInside(FBitmap, x0, y0, AX, AY, cap, MakeSpanColor(Pen.Color))) return;
  }
  DrawLine(FBitmap, x0, y0, AX, AY, width, Pen.Color);
}
