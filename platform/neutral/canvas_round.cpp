// canvas_round.cpp -- Ellipse, Pie and Chord: an elliptic band cut by rays or a chord line.
#include <array>

#include "platform/neutral/canvas_internal.h"

using namespace canvas_internal;

namespace {

int64_t ClampCoordinate(int AValue) { return std::clamp<int64_t>(AValue, -FarCoordinate, FarCoordinate); }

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

enum class TShape { Ellipse, Pie, Chord };

struct TVec {
  double X, Y;
};

// Screen counter-clockwise turn from A to B: positive when B lies counter-clockwise of A as seen
// with y pointing down.
inline double Turn(TVec A, TVec B) { return A.Y * B.X - A.X * B.Y; }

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

void DrawThinEllipse(const TTarget& AT, int64_t AL, int64_t AT0, int64_t AR, int64_t AB, const TSpanColor& APen,
                     const TSpanColor& ABrush, bool AOneColour) {
  if (AL > AR) std::swap(AL, AR);
  if (AT0 > AB) std::swap(AT0, AB);
  if (AR - AL < 1 || AB - AT0 < 1 || (AR - AL == 1 && AB - AT0 == 1)) return;  // GDI leaves a 1 x 1 box empty
  TPixelBox clip{AL, AT0, AR - 1, AB - 1};
  if (!AT.Clip(clip)) return;
  const TThinEllipse e(AL, AT0, AR, AB);
  for (int64_t y = clip.Y0; y <= clip.Y1; ++y) {
    const int64_t d = std::llabs(2 * y - e.Cy());
    const int64_t reach = e.Reach(d);
    if (reach < 0) continue;
    const int64_t x0 = (e.Cx() - reach) / 2, x1 = (e.Cx() + reach) / 2;
    if (AOneColour) {
      AT.Span(clip, y, x0, x1, APen);
      continue;
    }
    // Inside: within the row's ends and under the next row out.
    const int64_t inner = std::min(reach - 2, e.Reach(d + 2));
    if (inner < 0) {
      AT.Span(clip, y, x0, x1, APen);
      continue;
    }
    const int64_t i0 = (e.Cx() - inner) / 2, i1 = (e.Cx() + inner) / 2;
    AT.Span(clip, y, x0, i0 - 1, APen);
    AT.Span(clip, y, i0, i1, ABrush);
    AT.Span(clip, y, i1 + 1, x1, APen);
  }
}

// The parallelogram of a one-pixel diagonal step of a pen of width w <= N (canvas_lines.cpp), the
// same at every pixel: its rows about the step's start for each of the four directions, and one
// empty row for no step (NoStep).
template <int N>
struct TStepShapes {
  static constexpr int NoStep = 4;
  static constexpr int MaxRows = N + 4;  // a step is at most w + 4 rows deep
  int64_t Top[NoStep + 1] = {};
  int Rows[NoStep + 1] = {};
  int32_t First[NoStep + 1][MaxRows] = {}, Last[NoStep + 1][MaxRows] = {};
  int64_t Low = 0, High = 0;  // the rows reached about the start, over all four
  void Make(int64_t AW) {
    for (int d = 0; d < 4; ++d) {
      const TParallelogram step(0, 0, d & 1 ? 1 : -1, d & 2 ? 1 : -1, AW);
      Top[d] = step.Top();
      Rows[d] = static_cast<int>(step.Bottom() - step.Top());
      for (int i = 0; i < Rows[d]; ++i) {
        int64_t x0, x1;
        if (!step.Row(Top[d] + i, x0, x1)) x0 = 1, x1 = 0;
        First[d][i] = static_cast<int32_t>(x0);
        Last[d][i] = static_cast<int32_t>(x1);
      }
      Low = std::min(Low, Top[d]);
      High = std::max(High, Top[d] + Rows[d] - 1);
    }
    Top[NoStep] = 0;
    Rows[NoStep] = 1;
    First[NoStep][0] = 1;
    Last[NoStep][0] = 0;
  }
};

// The pens of the game are narrow; their steps are worked out once, the first time one is drawn.
constexpr int SmallPen = 16;
const TStepShapes<SmallPen>& SmallPenSteps(int64_t AW) {
  static const auto steps = [] {
    std::array<TStepShapes<SmallPen>, SmallPen - 1> s;
    for (int w = 2; w <= SmallPen; ++w) s[w - 2].Make(w);
    return s;
  }();
  return steps[AW - 2];
}

// An Ellipse with a pen of width w >= 2 (w <= N) as GDI draws it: the width-1 figure of the box
// takes the brush, and the walk of its outline (see TThinEllipse), mirrored into all four
// quadrants and closed, is stroked by the wide pen as a polyline (a round cap at every pixel of
// the walk, a parallelogram across every diagonal step). A 1 x 1 box is a single cap.
// In each row the walk covers one run of pixels a quadrant, whose caps make one span per cap row,
// and leaves it for the next row out straight on or by a diagonal step. So each outline row's
// runs and steps are worked out once, and each row of the bitmap is its brush span and then the
// union of the pen's spans from the outline rows within reach, merged.
template <int N>
class TWideEllipse {
 public:
  TWideEllipse(const TTarget& AT, const TPixelBox& AClip, const TThinEllipse& AE, const TCap& ACap,
               const TStepShapes<N>& ASteps, const TSpanColor& APen, const TSpanColor& ABrush, int64_t AT0, int64_t AB)
      : T(AT),
        Clip(AClip),
        E(AE),
        Cap(ACap),
        Steps(ASteps),
        Pen(APen),
        Brush(ABrush),
        FTop(AT0),
        FBottom(AB - 1),
        // The outline rows y - FBehind .. y + FAhead can reach row y.
        FBehind(std::max(ACap.W - 1 - ACap.H, ASteps.High)),
        FAhead(std::max(ACap.H, -ASteps.Low)) {}

  void Stroke() {
    const int64_t first = std::max(FTop, Clip.Y0 - FBehind);
    if (first > FBottom) return;
    FDone = first - 1;
    const int64_t cx = E.Cx();
    for (int64_t y = Clip.Y0; y <= Clip.Y1; ++y) {
      const int64_t lo = std::max(FTop, y - FBehind), hi = std::min(FBottom, y + FAhead);
      int n = 0;
      for (int64_t yo = lo; yo <= hi; ++yo) {
        const TOutlineRow& o = Outline(yo);
        // Without branches: which spans a row takes varies too irregularly to be predicted.
        const int64_t r = y - yo + Cap.H;
        const bool capRow = static_cast<uint64_t>(r) < static_cast<uint64_t>(Cap.W);
        const int64_t k = capRow ? r : 0;
        Add(n, o.Rf + Cap.Lo[k], o.Rt + Cap.Hi[k], capRow);
        Add(n, cx - o.Rt + Cap.Lo[k], cx - o.Rf + Cap.Hi[k], capRow);
        AddStep(n, y, yo, o.StepX, o.Dirs & 15);
        AddStep(n, y, yo, cx - o.StepX, o.Dirs >> 4);
      }
      // The brush under the width-1 figure's row (the outline's own row, so worked out already).
      if (y >= FTop && y <= FBottom) {
        const int64_t end = Outline(y).Rt;
        T.Span(Clip, y, cx - end, end, Brush);
      }
      Fill(y, n);
    }
  }

 private:
  static constexpr int NoStep = TStepShapes<N>::NoStep;
  // A row's run on the right half (the left half's is its mirror image), and the diagonal step,
  // if any, between it and the row below, from column StepX on the right half (its mirror image
  // on the left): Dirs holds the two directions, 4 bits each, NoStep for none. (A step's
  // parallelogram is the same whichever way it is taken, so each is drawn from its upper end.)
  struct TOutlineRow {
    int32_t Rf, Rt, StepX;
    uint8_t Dirs;
  };

  // Outline row AY, worked out when first asked for (rows are asked for in order).
  const TOutlineRow& Outline(int64_t AY) {
    while (FDone < AY) {
      ++FDone;
      const int64_t side = 2 * FDone - E.Cy(), d = std::llabs(side), cx = E.Cx();
      bool diagonal;
      const int64_t inner = E.Exit(d, diagonal), outer = E.Reach(d);
      TOutlineRow& o = FRing[FDone & RingMask];
      o = {static_cast<int32_t>((cx + inner) >> 1), static_cast<int32_t>((cx + outer) >> 1), 0, NoStep | NoStep << 4};
      if (side >= 0) {
        // Below the middle the walk leaves a row downwards, from its run's inner end.
        if (diagonal && FDone < FBottom) o.StepX = o.Rf, o.Dirs = 2 | 3 << 4;
      } else if (side <= -2) {
        // Above it the walk comes up from the row below, onto this row's outer end.
        bool below;
        E.Exit(d - 2, below);
        if (below) o.StepX = o.Rt, o.Dirs = 3 | 2 << 4;
      }
    }
    return FRing[AY & RingMask];
  }

  // The span is written whatever AKeep says, and counted only if kept.
  void Add(int& AN, int64_t AX0, int64_t AX1, bool AKeep) {
    FSpans[AN] = {static_cast<int32_t>(AX0), static_cast<int32_t>(AX1)};
    AN += AKeep;
  }
  // The row AY of a diagonal step from (AX, AStepY) in direction AD, if it has one.
  void AddStep(int& AN, int64_t AY, int64_t AStepY, int64_t AX, int AD) {
    const int64_t i = AY - AStepY - Steps.Top[AD];
    const bool in = static_cast<uint64_t>(i) < static_cast<uint64_t>(Steps.Rows[AD]);
    const int64_t k = in ? i : 0;
    const int32_t x0 = Steps.First[AD][k], x1 = Steps.Last[AD][k];
    Add(AN, AX + x0, AX + x1, in && x0 <= x1);
  }
  // Fills the union of the row's spans.
  void Fill(int64_t AY, int AN) {
    if (AN == 0) return;
    std::sort(FSpans, FSpans + AN, [](const TSpan& a, const TSpan& b) { return a.X0 < b.X0; });
    int64_t x0 = FSpans[0].X0, x1 = FSpans[0].X1;
    for (int i = 1; i < AN; ++i) {
      if (FSpans[i].X0 > x1 + 1) {
        T.Span(Clip, AY, x0, x1, Pen);
        x0 = FSpans[i].X0;
      }
      x1 = std::max<int64_t>(x1, FSpans[i].X1);
    }
    T.Span(Clip, AY, x0, x1, Pen);
  }

  const TTarget& T;
  const TPixelBox& Clip;
  const TThinEllipse& E;
  const TCap& Cap;
  const TStepShapes<N>& Steps;
  const TSpanColor &Pen, &Brush;
  const int64_t FTop, FBottom;  // the figure's rows
  const int64_t FBehind, FAhead;
  // The outline rows within reach of the bitmap row being filled: a step reaches about 0.36 w + 3
  // rows either way, a cap w / 2, so the window is at most w + 3 rows (as measured for every width up to 1024).
  static constexpr int64_t RingMask = std::bit_ceil(unsigned{N + 8}) - 1;
  TOutlineRow FRing[RingMask + 1];
  int64_t FDone = 0;  // the last outline row worked out
  // A row's spans: two caps and two steps at most per outline row within reach, and room for
  // one more written but not kept.
  struct TSpan {
    int32_t X0, X1;
  };
  TSpan FSpans[4 * (N + 3) + 1];
};

void DrawWideEllipse(const TTarget& AT, int64_t AL, int64_t AT0, int64_t AR, int64_t AB, int64_t AW,
                     const TSpanColor& APen, const TSpanColor& ABrush) {
  if (AL > AR) std::swap(AL, AR);
  if (AT0 > AB) std::swap(AT0, AB);
  if (AR - AL < 1 || AB - AT0 < 1) return;
  const TCap cap(AW);
  TPixelBox clip{AL - cap.H, AT0 - cap.H, AR - 1 - cap.H + AW, AB - 1 - cap.H + AW};
  if (!AT.Clip(clip)) return;
  const TThinEllipse e(AL, AT0, AR, AB);
  // The width-1 figure's rows: a tall thin one stops short of the box's top and bottom.
  const int64_t top = (e.Cy() - e.Depth()) >> 1, bottom = ((e.Cy() + e.Depth()) >> 1) + 1;
  // (A 1 x 1 box's brush pixel lies under its cap.)
  if (AW <= SmallPen) {
    TWideEllipse<SmallPen>(AT, clip, e, cap, SmallPenSteps(AW), APen, ABrush, top, bottom).Stroke();
  } else {
    TStepShapes<MaxPenWidth> steps;
    steps.Make(AW);
    TWideEllipse<MaxPenWidth>(AT, clip, e, cap, steps, APen, ABrush, top, bottom).Stroke();
  }
}

// Ellipse, Pie and Chord: the shape's geometry, clipped once by its outer edge's box, then painted
// row by row: whole shapes as spans, a one-coloured Pie as runs, the rest pixel by pixel (these
// shapes are small in the game).
void DrawRoundShape(TBitmap& ABitmap, TShape AShape, int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1,
                    int AX2, int AY2, int APenWidth, TColor APen, TColor ABrush) {
  const TTarget target = TargetOf(ABitmap);
  auto ellipse = [&] {
    const TSpanColor pen = MakeSpanColor(APen), brush = MakeSpanColor(ABrush);
    if (APenWidth <= 1)
      DrawThinEllipse(target, ClampCoordinate(ALeft), ClampCoordinate(ATop), ClampCoordinate(ARight),
                      ClampCoordinate(ABottom), pen, brush, std::memcmp(pen.Words, brush.Words, sizeof pen.Words) == 0);
    else
      DrawWideEllipse(target, ClampCoordinate(ALeft), ClampCoordinate(ATop), ClampCoordinate(ARight),
                      ClampCoordinate(ABottom), std::min(APenWidth, MaxPenWidth), pen, brush);
  };
  if (AShape == TShape::Ellipse) return ellipse();
  TRoundShape shape;
  if (!MakeRoundShape(shape, AShape, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2, APenWidth)) return;
  // A Chord whose rays are alike cuts nothing away: GDI draws it as the Ellipse.
  if (AShape == TShape::Chord && shape.Whole) return ellipse();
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

}  // namespace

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
