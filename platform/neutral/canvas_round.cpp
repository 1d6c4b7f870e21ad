// canvas_round.cpp -- Ellipse, Pie and Chord: the width-1 outline of GDI, cut into an arc where GDI cuts it.
#include <array>
#include <optional>

#include "platform/neutral/canvas_internal.h"

using namespace canvas_internal;

namespace {

int64_t ClampCoordinate(int AValue) { return std::clamp<int64_t>(AValue, -FarCoordinate, FarCoordinate); }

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
// Stroke fills AClip's rows: each span goes to AOut(y, x0, x1, pen), pen false for the brush, unclipped.
template <int N, class TOut>
class TWideEllipse {
 public:
  TWideEllipse(TOut& AOut, const TPixelBox& AClip, const TThinEllipse& AE, const TCap& ACap,
               const TStepShapes<N>& ASteps, int64_t AT0, int64_t AB)
      : Out(AOut),
        Clip(AClip),
        E(AE),
        Cap(ACap),
        Steps(ASteps),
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
        Out(y, cx - end, end, false);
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
        Out(AY, x0, x1, true);
        x0 = FSpans[i].X0;
      }
      x1 = std::max<int64_t>(x1, FSpans[i].X1);
    }
    Out(AY, x0, x1, true);
  }

  TOut& Out;
  const TPixelBox& Clip;
  const TThinEllipse& E;
  const TCap& Cap;
  const TStepShapes<N>& Steps;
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

// A wide-pen Ellipse's spans, kept for a box of the game's size and its pen, from the corner of
// the box the pen reaches (the spans of one size move with the box, as its walk does).
struct TWideShape {
  static constexpr int64_t MaxSide = 64;
  static constexpr int MaxRows = MaxSide + SmallPen, MaxSpans = 8 * MaxRows;
  int64_t Width = -1, Height = -1, Pen = -1;
  bool Kept = false;    // false: too many spans, drawn afresh each time
  int RowEnd[MaxRows];  // the spans of row i are RowEnd[i - 1] .. RowEnd[i] - 1
  struct TSpan {
    int32_t X0, X1;
    bool Pen;  // else the brush
  } Spans[MaxSpans];
};
struct TWideShapes {
  TWideShape Shapes[4];
  int Next = 0;
};

void DrawWideEllipse(const TTarget& AT, TWideShapes& AShapes, int64_t AL, int64_t AT0, int64_t AR, int64_t AB,
                     int64_t AW, const TSpanColor& APen, const TSpanColor& ABrush) {
  if (AL > AR) std::swap(AL, AR);
  if (AT0 > AB) std::swap(AT0, AB);
  if (AR - AL < 1 || AB - AT0 < 1) return;
  const TCap cap(AW);
  const TPixelBox whole{AL - cap.H, AT0 - cap.H, AR - 1 - cap.H + AW, AB - 1 - cap.H + AW};
  TPixelBox clip = whole;
  if (!AT.Clip(clip)) return;
  auto paint = [&](int64_t y, int64_t x0, int64_t x1, bool pen) { AT.Span(clip, y, x0, x1, pen ? APen : ABrush); };
  const bool keepable = AW <= SmallPen && AR - AL <= TWideShape::MaxSide && AB - AT0 <= TWideShape::MaxSide;
  TWideShape* shape = nullptr;
  if (keepable) {
    for (TWideShape& s : AShapes.Shapes)
      if (s.Width == AR - AL && s.Height == AB - AT0 && s.Pen == AW) shape = &s;
    if (shape && shape->Kept) {
      for (int64_t y = clip.Y0; y <= clip.Y1; ++y) {
        const int row = static_cast<int>(y - whole.Y0);
        for (int i = row > 0 ? shape->RowEnd[row - 1] : 0; i < shape->RowEnd[row]; ++i) {
          const TWideShape::TSpan& span = shape->Spans[i];
          paint(y, AL + span.X0, AL + span.X1, span.Pen);
        }
      }
      return;
    }
  }
  const TThinEllipse e(AL, AT0, AR, AB);
  // The width-1 figure's rows: a tall thin one stops short of the box's top and bottom.
  const int64_t top = (e.Cy() - e.Depth()) >> 1, bottom = ((e.Cy() + e.Depth()) >> 1) + 1;
  // (A 1 x 1 box's brush pixel lies under its cap.)
  if (keepable && !shape) {
    // Kept whole (rows from the reached box's top, columns from the box's left), then drawn.
    shape = &AShapes.Shapes[AShapes.Next];
    AShapes.Next = (AShapes.Next + 1) % static_cast<int>(std::size(AShapes.Shapes));
    *shape = {};
    shape->Width = AR - AL, shape->Height = AB - AT0, shape->Pen = AW;
    int n = 0, row = 0;
    bool fits = true;
    auto keep = [&](int64_t y, int64_t x0, int64_t x1, bool pen) {
      for (; row < y - whole.Y0; ++row) shape->RowEnd[row] = n;
      if (n == TWideShape::MaxSpans) {
        fits = false;
        return;
      }
      shape->Spans[n++] = {static_cast<int32_t>(x0 - AL), static_cast<int32_t>(x1 - AL), pen};
    };
    TWideEllipse<SmallPen, decltype(keep)>(keep, whole, e, cap, SmallPenSteps(AW), top, bottom).Stroke();
    for (; row <= whole.Y1 - whole.Y0; ++row) shape->RowEnd[row] = n;
    shape->Kept = fits;
    if (fits) {
      DrawWideEllipse(AT, AShapes, AL, AT0, AR, AB, AW, APen, ABrush);
      return;
    }
  }
  if (AW <= SmallPen) {
    TWideEllipse<SmallPen, decltype(paint)>(paint, clip, e, cap, SmallPenSteps(AW), top, bottom).Stroke();
  } else {
    TStepShapes<MaxPenWidth> steps;
    steps.Make(AW);
    TWideEllipse<MaxPenWidth, decltype(paint)>(paint, clip, e, cap, steps, top, bottom).Stroke();
  }
}

// ---- Pie and Chord -------------------------------------------------------------------------------

// An angle counter-clockwise from the x axis (y pointing up), held exactly: Q quarter turns (4 is
// a whole turn) and the rest as a vector X > 0, Y >= 0 within the next quarter.
struct TQuarterAngle {
  int Q;
  int64_t X, Y;
};

inline bool Before(const TQuarterAngle& A, const TQuarterAngle& B) {
  return A.Q != B.Q ? A.Q < B.Q : A.X * B.Y > A.Y * B.X;
}

// An outline pixel as one quadrant's walk holds it (a pixel on an axis is held by both quadrants
// beside it), with the angle it is ordered by (see TPieChord).
struct TRoundPixel {
  int64_t X, Y;
  TQuarterAngle A;
  int Quarter;
  int64_t Rank1, Rank2;  // its place along its quadrant's walk, which orders pixels of one angle
  bool operator==(const TRoundPixel& AO) const { return X == AO.X && Y == AO.Y; }
};
// Counter-clockwise order round the outline, from the right: the four walks one after another.
inline bool Precedes(const TRoundPixel& AP, const TRoundPixel& AQ) {
  if (Before(AP.A, AQ.A)) return true;
  if (Before(AQ.A, AP.A)) return false;
  if (AP.Quarter != AQ.Quarter) return AP.Quarter < AQ.Quarter;
  return AP.Rank1 != AQ.Rank1 ? AP.Rank1 < AQ.Rank1 : AP.Rank2 < AQ.Rank2;
}

// Row y's run of the outline on the right half, Rf..Rt (its mirror image on the left).
struct TRoundRun {
  int64_t Rf, Rt;
};
constexpr int64_t MissingRun = INT64_MIN / 4;  // Rt beyond the figure

}  // namespace

// A figure's outline, its rows' runs and each outline pixel's angle depend only on the box's size:
// moving the box by whole pixels moves them all (and the whole-number centre) with it. So the
// outline of a box of the game's size is kept relative to the box's corner, in order round it.
struct TRoundShape {
  static constexpr int KeptRows = 256, KeptPixels = 512;
  int64_t Width = -1, Height = -1;
  TRoundRun Runs[KeptRows];        // from the box's left
  int Count = -1;                  // the outline's pixels kept, or -1 when there are too many
  TRoundPixel Sorted[KeptPixels];  // counter-clockwise from the right
};

struct TRoundShapes {
  TRoundShape Shapes[4];
  int Next = 0;  // the one to replace next
  TWideShapes Wide;
};

// Made with the canvas, so drawing allocates nothing (default-initialised: left untouched until used).
TCanvas::TCanvas(TBitmap& ABitmap) : FBitmap(ABitmap), FRoundShapes(new TRoundShapes) {}
TCanvas::~TCanvas() = default;

namespace {

// The angle of (AX, AY), not both 0, which lies in the closed quarter AQ.
TQuarterAngle InQuarter(int AQ, int64_t AX, int64_t AY) {
  // Turned clockwise by AQ quarter turns, (x, y) -> (y, -x) each.
  const int64_t x = AQ == 0 ? AX : AQ == 1 ? AY : AQ == 2 ? -AX : -AY;
  const int64_t y = AQ == 0 ? AY : AQ == 1 ? -AX : AQ == 2 ? -AY : AX;
  if (x == 0) return {AQ + 1, y, 0};  // on the quarter's far edge: the next quarter's start
  return {AQ, x, y};
}

// The angle of a ray point's offset from the centre (y up); the centre itself points right.
TQuarterAngle RayAngle(int64_t AX, int64_t AY) {
  if (AX == 0 && AY == 0) AX = 1;
  const int q = AY > 0 || (AY == 0 && AX > 0) ? (AX > 0 ? 0 : 1) : (AX < 0 ? 2 : 3);
  return InQuarter(q, AX, AY);
}

// A Pie or Chord as GDI draws it: a polygon, drawn as GDI draws polygons, of an arc of the
// Ellipse's width-1 outline (then the whole-number centre C, for a Pie). GDI holds that outline as
// its four quadrants' walks one after another, counter-clockwise from the right, so a pixel on an
// axis is held twice; a box 1 or 2 wide is walked along its middle row or rows alone. A pixel is
// not ordered by its own angle but by that of its offset from its quadrant's innermost pixel (the
// centre pixel when the side is odd); the innermost pixel itself, met only where a side is 1 or 2,
// counts as the end of an upper quadrant and the start of a lower one. A ray, its angle taken
// about C, picks the first pixel at or past it (past it below the horizontal axis), or none. The
// arc runs from the first ray's pick up to the second's, going round the order with one empty
// place after its end: both alike give the whole ring, a first ray past every pixel starts the
// arc from the beginning, and a second ray on the first pixel then leaves it empty.
class TPieChord {
 public:
  TPieChord(const TTarget& AT, bool APie, int64_t AL, int64_t AT0, int64_t AR, int64_t AB, int64_t AX1, int64_t AY1,
            int64_t AX2, int64_t AY2)
      : T(AT),
        FPie(APie),
        FRight(AR),
        FCx2(AL + AR - 1),
        FCy2(AT0 + AB - 1),
        FTop(AT0),
        FBottom(AB - 1),
        FWidth(AR - AL),
        FLeft(AL),
        FEx(FCx2 & 1),
        FEy(FCy2 & 1),
        FCx((AL + AR) >> 1),
        FCy((AT0 + AB) >> 1),
        FRay1(RayAngle(AX1 - FCx, FCy - AY1)),
        FRay2(RayAngle(AX2 - FCx, FCy - AY2)) {}

  // Finds the arc's ends; false when the figure draws nothing.
  bool FindEnds(TRoundShapes& AShapes);
  // The brush, then the pen of width AW (at most MaxPenWidth).
  void Paint(int64_t AW, const TSpanColor& APen, const TSpanColor& ABrush, bool AOneColour);

 private:
  using TPixel = TRoundPixel;
  using TRun = TRoundRun;
  static constexpr int64_t Missing = MissingRun;
  static constexpr int KeptRows = TRoundShape::KeptRows, KeptPixels = TRoundShape::KeptPixels;

  // The pixel (AX, AY) as quadrant AQ's walk holds it.
  void Fill(TPixel& AP, int64_t AX, int64_t AY, int AQ) const {
    const int64_t x = 2 * AX - FCx2, y = FCy2 - 2 * AY;
    const bool right = AQ == 0 || AQ == 3, upper = AQ < 2;
    const int64_t ux = x - (right ? FEx : -FEx), uy = y - (upper ? FEy : -FEy);
    AP.X = AX;
    AP.Y = AY;
    AP.A = ux == 0 && uy == 0 ? TQuarterAngle{upper ? AQ + 1 : AQ, 1, 0} : InQuarter(AQ, ux, uy);
    AP.Quarter = AQ;
    // Along the walks: up from the right, left along the top, down on the left, right along the bottom.
    AP.Rank1 = right ? y : -y;
    AP.Rank2 = upper ? -x : x;
  }
  TPixel PixelAt(int64_t AX, int64_t AY, int AQ) const {
    TPixel p;
    Fill(p, AX, AY, AQ);
    return p;
  }
  static bool SameEntry(const TPixel& AP, const TPixel& AQ) { return AP == AQ && AP.Quarter == AQ.Quarter; }
  // The pixel is the one the ray picks or comes after it: at or past it, past it below the
  // horizontal axis.
  static bool FromRay(const TQuarterAngle& AP, const TQuarterAngle& ARay) {
    const bool past = ARay.Q == 3 || (ARay.Q == 2 && ARay.Y != 0);
    return past ? Before(ARay, AP) : !Before(AP, ARay);
  }
  bool InArc(const TPixel& AP) const {
    if (FWhole) return true;
    const bool from1 = !FNone1 && !Precedes(AP, FS1), before2 = FNone2 || Precedes(AP, FS2);
    return FS1Before2 ? from1 && before2 : from1 || before2;
  }
  // Whether the arc holds the outline pixel (AX, AY), in either quadrant holding it: from the
  // rows' masks where they are kept.
  bool ArcAt(int64_t AX, int64_t AY) const {
    if (!FMasked) return PlacedInArc(AX, AY);
    const uint64_t column = static_cast<uint64_t>(AX - FLeft);
    return column < 64 && (FArcRows[AY - FTop] >> column & 1);
  }
  bool PlacedInArc(int64_t AX, int64_t AY) const;
  // The outline step from one pixel to the next, counter-clockwise, is part of the arc.
  bool StepInArc(int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1) const {
    return ArcAt(AX0, AY0) && ArcAt(AX1, AY1) && !(AX0 == FP2.X && AY0 == FP2.Y && AX1 == FP1.X && AY1 == FP1.Y);
  }
  // Keeps the arc's pixels of each row as a mask, for a kept outline up to 64 pixels wide.
  // In the kept order the arc runs from FS1 up to FS2, going round.
  void MarkArc() {
    if (FOutlineKept <= 0 || FWidth > 64) return;
    for (int64_t y = FTop; y <= FBottom; ++y) FArcRows[y - FTop] = 0;
    ForArcPlaces([&](const TPixel& p) { FArcRows[p.Y] |= uint64_t{1} << p.X; });
    FMasked = true;
  }
  // Calls AVisit for each place of the kept order in the arc (relative to the box's corner).
  template <class TVisit>
  void ForArcPlaces(TVisit&& AVisit) const {
    const TPixel* outline = FShape->Sorted;
    auto range = [&](int AFrom, int ATo) {
      for (int i = AFrom; i < ATo; ++i) AVisit(outline[i]);
    };
    if (FWhole) {
      range(0, FOutlineKept);
    } else if (FPos1 < FPos2) {
      range(FPos1, FPos2);
    } else {
      range(FPos1, FOutlineKept);
      range(0, FPos2);
    }
  }
  // The kept outline's pixel AI, placed in this box.
  TPixel Placed(int AI) const {
    TPixel p = FShape->Sorted[AI];
    p.X += FLeft;
    p.Y += FTop;
    return p;
  }
  // For an arc of AArcCount places that are all the pixel FP1: whether the figure draws anything.
  // Its polygon's corners are then one pixel unless a Pie's centre lies elsewhere; GDI draws
  // nothing of such a polygon but, where it has two corners or more, a wide pen's dot.
  bool DrawsAlike(int AArcCount) {
    if (FPie && !(FP1.X == FCx && FP1.Y == FCy)) return true;
    FDot = AArcCount + FPie >= 2;
    return FDot;
  }
  // Works out the outline of this box's size, relative to its corner, into AShape.
  void MakeShape(TRoundShape& AShape) const;

  // Row AY's run of the outline on the right half, Rf..Rt (its mirror image on the left): from
  // where the Ellipse's walk leaves the row to its outermost pixel; Rt is Missing beyond the figure.
  TRun RunOf(int64_t AY) const {
    if (AY < FTop || AY > FBottom) return {Missing, Missing};
    if (FShape) {
      const TRun r = FShape->Runs[AY - FTop];
      return r.Rt == Missing ? r : TRun{r.Rf + FLeft, r.Rt + FLeft};
    }
    const int64_t d = std::llabs(2 * AY - FCy2), reach = Ellipse().Reach(d);
    if (reach < 0) return {Missing, Missing};
    bool diagonal;
    return {(FCx2 + Ellipse().Exit(d, diagonal)) >> 1, (FCx2 + reach) >> 1};
  }
  // The outline step between rows AY and AY + 1 on the right half: its pixels on row AY (where it
  // crosses the row for the polygon) and on row AY + 1. Above the middle the walk comes up onto a
  // row's outer end from the inner end of the row below; below it, the other way round.
  void StepOf(int64_t AY, const TRun& AHere, const TRun& ABelow, int64_t& AX, int64_t& AXBelow) const {
    const int64_t d = std::llabs(2 * AY - FCy2), dBelow = std::llabs(2 * AY + 2 - FCy2);
    AX = d >= dBelow ? AHere.Rt : AHere.Rf;
    AXBelow = d > dBelow ? ABelow.Rf : ABelow.Rt;
  }
  // Calls AVisit(x, y) for every outline pixel of rows AY0..AY1 in the box.
  template <class TVisit>
  void ForOutline(const TPixelBox& ABox, TVisit&& AVisit) const {
    const int64_t y0 = std::max(ABox.Y0, FTop), y1 = std::min(ABox.Y1, FBottom);
    for (int64_t y = y0; y <= y1; ++y) {
      const TRun r = RunOf(y);
      if (r.Rt == Missing) continue;
      // The left half leaves out the middle column, which the right half holds.
      const int64_t lf = r.Rf + (2 * r.Rf == FCx2);
      for (int64_t x = std::max(FCx2 - r.Rt, ABox.X0); x <= std::min(FCx2 - lf, ABox.X1); ++x) AVisit(x, y);
      for (int64_t x = std::max(r.Rf, ABox.X0); x <= std::min(r.Rt, ABox.X1); ++x) AVisit(x, y);
    }
  }
  // Calls AVisit(q) for each quadrant whose walk holds the outline pixel (AX, AY).
  template <class TVisit>
  void ForQuadrants(int64_t AX, int64_t AY, TVisit&& AVisit) const {
    const int64_t x = 2 * AX - FCx2, y = FCy2 - 2 * AY;
    if (x >= 0 && y >= 0) AVisit(0);
    if (x <= 0 && y >= 0) AVisit(1);
    if (x <= 0 && y <= 0) AVisit(2);
    if (x >= 0 && y <= 0) AVisit(3);
  }
  // Calls AVisit(x, y, q) for every pixel of the quadrants' walks in rows AY0..AY1 of the box.
  template <class TVisit>
  void ForWalked(const TPixelBox& ABox, TVisit&& AVisit) const {
    ForOutline(ABox, [&](int64_t x, int64_t y) { ForQuadrants(x, y, [&](int q) { AVisit(x, y, q); }); });
  }
  bool WalksWholeOutline() const { return FWidth <= 4096 && FBottom - FTop < 4096; }
  // Calls AVisit for the outline pixels that can decide the arc's ends: all of them in a figure of
  // the game's size; in a larger one those near where the rays and the x axis meet the ellipse
  // (a pixel's angle is within a pixel of its own, so the ends lie there).
  template <class TVisit>
  void ForEndCandidates(TVisit&& AVisit) const {
    constexpr int64_t Near = 64;
    if (WalksWholeOutline()) {
      ForWalked({INT64_MIN / 4, FTop, INT64_MAX / 4, FBottom}, AVisit);
      return;
    }
    const double da = static_cast<double>(std::max<int64_t>(FWidth - 1, 1)),
                 db = static_cast<double>(std::max<int64_t>(FBottom - FTop, 1));  // the doubled semi-axes
    auto near = [&](const TQuarterAngle& ARay, int AQuarter) {
      // Back from the quarter to the ray's own offset (y up), then to where it meets the ellipse.
      double x = static_cast<double>(ARay.X), y = static_cast<double>(ARay.Y);
      for (int i = 0; i < AQuarter; ++i) std::swap(x, y), x = -x;
      const double k = 1 / std::sqrt(x * x / (da * da) + y * y / (db * db));
      const int64_t px = (FCx2 + std::llround(x * k)) >> 1, py = (FCy2 - std::llround(y * k)) >> 1;
      ForWalked({px - Near, py - Near, px + Near, py + Near}, AVisit);
    };
    near(FRay1, FRay1.Q);
    near(FRay2, FRay2.Q);
    near({0, 1, 0}, 0);
  }

  void PaintBrush(const TPixelBox& AClip, const TSpanColor& ABrush) const;
  void PaintThinPen(const TPixelBox& AClip, const TSpanColor& APen) const;
  template <int N>
  void PaintWidePen(const TPixelBox& AClip, const TCap& ACap, const TStepShapes<N>& ASteps,
                    const TSpanColor& APen) const;

  const TTarget& T;
  const bool FPie;
  // The Ellipse's walk, taken only where the kept shapes do not already hold what it gives.
  const TThinEllipse& Ellipse() const {
    if (!FEllipse) FEllipse.emplace(FLeft, FTop, FRight, FBottom + 1, true);
    return *FEllipse;
  }
  mutable std::optional<TThinEllipse> FEllipse;
  const int64_t FRight;
  const int64_t FCx2, FCy2;     // twice the figure's centre, as the walk has them
  const int64_t FTop, FBottom;  // the outline's rows
  const int64_t FWidth, FLeft;
  const int64_t FEx, FEy;  // 1 where the side is even: the quadrants' innermost pixels are off the centre
  const int64_t FCx, FCy;  // the centre C
  const TQuarterAngle FRay1, FRay2;
  TPixel FS1{}, FS2{};                  // the pixels the rays pick
  bool FNone1 = false, FNone2 = false;  // a ray passed every pixel (its pick is after the last)
  TPixel FP1{}, FP2{};                  // the arc's first and last pixels
  bool FWhole = false, FS1Before2 = false;
  bool FDot = false;  // the polygon's corners are all one pixel, at least two of them
  // A figure of the game's size takes its rows' runs and its outline from the shapes kept.
  const TRoundShape* FShape = nullptr;
  int FOutlineKept = -1;        // how many outline pixels FShape holds, or -1 when not kept
  int FPos1 = 0, FPos2 = 0;     // where FS1 and FS2 are in FShape's order
  uint64_t FArcRows[KeptRows];  // the arc's pixels of each row, by column from the box's left
  bool FMasked = false;
};

// (Out of line: the masks answer for the figures of the game's size.)
bool TPieChord::PlacedInArc(int64_t AX, int64_t AY) const {
  bool in = false;
  ForQuadrants(AX, AY, [&](int q) { in = in || InArc(PixelAt(AX, AY, q)); });
  return in;
}

void TPieChord::MakeShape(TRoundShape& AShape) const {
  AShape.Width = FWidth;
  AShape.Height = FBottom - FTop + 1;
  for (int64_t y = FTop; y <= FBottom; ++y) {
    const TRun r = RunOf(y);
    AShape.Runs[y - FTop] = r.Rt == Missing ? r : TRun{r.Rf - FLeft, r.Rt - FLeft};
  }
  AShape.Count = -1;
  if (!WalksWholeOutline()) return;
  int n = 0;
  ForWalked({INT64_MIN / 4, FTop, INT64_MAX / 4, FBottom}, [&](int64_t x, int64_t y, int q) {
    if (n < KeptPixels) {
      TPixel& p = AShape.Sorted[n];
      Fill(p, x, y, q);
      p.X -= FLeft;
      p.Y -= FTop;
    }
    ++n;
  });
  if (n > KeptPixels) return;
  // Sorted in place (an insertion sort: no buffer, and done once per size).
  TPixel* sorted = AShape.Sorted;
  for (int i = 1; i < n; ++i) {
    const TPixel p = sorted[i];
    int j = i;
    for (; j > 0 && Precedes(p, sorted[j - 1]); --j) sorted[j] = sorted[j - 1];
    sorted[j] = p;
  }
  AShape.Count = n;
}

bool TPieChord::FindEnds(TRoundShapes& AShapes) {
  if (FBottom < FTop) return false;
  if (FBottom - FTop < KeptRows) {
    const int64_t height = FBottom - FTop + 1;
    TRoundShape* shape = nullptr;
    for (TRoundShape& s : AShapes.Shapes)
      if (s.Width == FWidth && s.Height == height) shape = &s;
    if (!shape) {
      shape = &AShapes.Shapes[AShapes.Next];
      AShapes.Next = (AShapes.Next + 1) % static_cast<int>(std::size(AShapes.Shapes));
      MakeShape(*shape);
    }
    FShape = shape;
    FOutlineKept = shape->Count;
  }
  if (FOutlineKept > 0) {
    // In the kept order the pixels a ray picks or comes after are the last ones, so the first of
    // them is found by halving.
    const TPixel* outline = FShape->Sorted;
    const int n = FOutlineKept;
    auto picked = [&](const TQuarterAngle& ARay) {
      return static_cast<int>(
          std::partition_point(outline, outline + n, [&](const TPixel& p) { return !FromRay(p.A, ARay); }) - outline);
    };
    FPos1 = picked(FRay1);
    FPos2 = picked(FRay2);
    FNone1 = FPos1 == n;
    FNone2 = FPos2 == n;
    if (!FNone1) FS1 = Placed(FPos1);
    if (!FNone2) FS2 = Placed(FPos2);
    FWhole = FPos1 == FPos2;
    FS1Before2 = FPos1 < FPos2;
    const int count = FWhole ? n : FS1Before2 ? FPos2 - FPos1 : n - FPos1 + FPos2;
    if (count == 0) return false;
    const int start = FNone1 ? 0 : FPos1;
    FP1 = Placed(start);
    FP2 = Placed(FPos2 > 0 ? FPos2 - 1 : n - 1);
    if (!(FP1 == FP2) || count > 4) return true;
    for (int i = 0; i < count; ++i)
      if (!(Placed((start + i) % n) == FP1)) return true;
    return DrawsAlike(count);
  }
  bool any = false, found1 = false, found2 = false;
  TPixel first{}, last{};
  ForEndCandidates([&](int64_t x, int64_t y, int q) {
    const TPixel p = PixelAt(x, y, q);
    if (!any || Precedes(p, first)) first = p;
    if (!any || Precedes(last, p)) last = p;
    any = true;
    if (FromRay(p.A, FRay1) && (!found1 || Precedes(p, FS1))) FS1 = p, found1 = true;
    if (FromRay(p.A, FRay2) && (!found2 || Precedes(p, FS2))) FS2 = p, found2 = true;
  });
  if (!any) return false;
  FNone1 = !found1;
  FNone2 = !found2;
  FWhole = FNone1 ? FNone2 : !FNone2 && SameEntry(FS1, FS2);
  FS1Before2 = !FNone1 && (FNone2 || Precedes(FS1, FS2));
  // The last pixel before S2, going round.
  bool foundBefore = false;
  if (!FNone2)
    ForEndCandidates([&](int64_t x, int64_t y, int q) {
      const TPixel p = PixelAt(x, y, q);
      if (Precedes(p, FS2) && (!foundBefore || Precedes(FP2, p))) FP2 = p, foundBefore = true;
    });
  if (!foundBefore) {
    if (FNone1 && !FNone2) return false;  // from past the end up to the first pixel: nothing
    FP2 = last;
  }
  FP1 = FNone1 ? first : FS1;
  if (!(FP1 == FP2)) return true;
  // (Candidates near both rays and the axis may be met twice: the arc's places at FP1 are counted
  // from its quadrants.)
  bool alike = true;
  ForEndCandidates([&](int64_t x, int64_t y, int q) {
    if ((x != FP1.X || y != FP1.Y) && InArc(PixelAt(x, y, q))) alike = false;
  });
  if (!alike) return true;
  int count = 0;
  ForQuadrants(FP1.X, FP1.Y, [&](int q) { count += InArc(PixelAt(FP1.X, FP1.Y, q)); });
  return DrawsAlike(count);
}

void TPieChord::PaintBrush(const TPixelBox& AClip, const TSpanColor& ABrush) const {
  // Row y of the polygon: where its edges cross the line through the points (x, y), a point on a
  // left edge counting as inside. An outline step between rows y and y + 1 crosses it at its
  // pixel on row y; a radius or the chord where the exact crossing rounds up.
  const int64_t y0 = std::max(AClip.Y0, FTop), y1 = std::min(AClip.Y1, FBottom - 1);
  if (y0 > y1) return;
  // A straight edge's crossing x0 + ceil((y - y0) (x1 - x0) / (y1 - y0)), stepped row by row.
  struct TEdge {
    int64_t Y0, Y1;
    TFloorStepper At;
  };
  auto edgeOf = [&](int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1) {
    if (AY0 > AY1) std::swap(AX0, AX1), std::swap(AY0, AY1);
    const int64_t dy = std::max<int64_t>(AY1 - AY0, 1);
    return TEdge{AY0, AY1, TFloorStepper((y0 - AY0) * (AX1 - AX0) + dy - 1 + AX0 * dy, dy, AX1 - AX0)};
  };
  TEdge edges[2] = {FPie ? edgeOf(FP2.X, FP2.Y, FCx, FCy) : edgeOf(FP2.X, FP2.Y, FP1.X, FP1.Y),
                    edgeOf(FCx, FCy, FP1.X, FP1.Y)};
  const int edgeCount = FPie ? 2 : 1;
  TRun here = RunOf(y0), below = RunOf(y0 + 1);
  for (int64_t y = y0; y <= y1; ++y, here = below, below = RunOf(y + 1)) {
    int64_t crossing[2];
    for (int i = 0; i < edgeCount; ++i) {
      crossing[i] = edges[i].At.Q;
      edges[i].At.Step();
    }
    if (here.Rt == Missing || below.Rt == Missing) continue;
    int64_t at[4];
    int n = 0;
    // The right side runs up, counter-clockwise, from row y + 1 to row y; the left side down.
    int64_t xr, xrBelow;
    StepOf(y, here, below, xr, xrBelow);
    if (StepInArc(xrBelow, y + 1, xr, y)) at[n++] = xr;
    const int64_t xl = FCx2 - xr, xlBelow = FCx2 - xrBelow;
    if (StepInArc(xl, y, xlBelow, y + 1)) at[n++] = xl;
    for (int i = 0; i < edgeCount; ++i)
      if (y >= edges[i].Y0 && y < edges[i].Y1) at[n++] = crossing[i];
    if (n < 2) continue;
    // At most four, sorted by a network on values held apart (a sort in memory stalls on its
    // own overlapping stores).
    int64_t c0 = at[0], c1 = at[1], c2 = n > 2 ? at[2] : Missing, c3 = n > 3 ? at[3] : Missing;
    auto order = [](int64_t& a, int64_t& b) {
      const int64_t lo = std::min(a, b);
      b = std::max(a, b);
      a = lo;
    };
    if (n == 2) {
      order(c0, c1);
      T.Span(AClip, y, c0, c1 - 1, ABrush);
      continue;
    }
    order(c0, c1), order(c2, c3), order(c0, c2), order(c1, c3), order(c1, c2);
    // (An odd count, from a degenerate polygon, leaves out the missing end, sorted first.)
    if (n == 3) c0 = c1, c1 = c2, c2 = c3, c3 = Missing;
    T.Span(AClip, y, c0, c1 - 1, ABrush);
    if (n == 4) T.Span(AClip, y, c2, c3 - 1, ABrush);
  }
}

void TPieChord::PaintThinPen(const TPixelBox& AClip, const TSpanColor& APen) const {
  if (FMasked) {
    for (int64_t y = std::max(AClip.Y0, FTop); y <= std::min(AClip.Y1, FBottom); ++y)
      for (uint64_t bits = FArcRows[y - FTop]; bits != 0; bits &= bits - 1) {
        const int64_t x = FLeft + std::countr_zero(bits);
        if (x >= AClip.X0 && x <= AClip.X1) PutPixel(T.At(x, y), APen);
      }
    return;
  }
  if (FOutlineKept > 0) {
    // Wider than a mask: straight from the kept order (a pixel held twice is painted twice).
    ForArcPlaces([&](const TPixel& p) {
      const int64_t x = FLeft + p.X, y = FTop + p.Y;
      if (x >= AClip.X0 && x <= AClip.X1 && y >= AClip.Y0 && y <= AClip.Y1) PutPixel(T.At(x, y), APen);
    });
    return;
  }
  ForOutline(AClip, [&](int64_t x, int64_t y) {
    if (ArcAt(x, y)) PutPixel(T.At(x, y), APen);
  });
}

// A wide pen strokes the arc as the Ellipse's outline is stroked: a cap at every pixel of it, a
// parallelogram across every diagonal step.
template <int N>
void TPieChord::PaintWidePen(const TPixelBox& AClip, const TCap& ACap, const TStepShapes<N>& ASteps,
                             const TSpanColor& APen) const {
  auto step = [&](int64_t AX0, int64_t AY0, int64_t AX1, int64_t AY1) {
    if (std::llabs(AX1 - AX0) != 1 || !StepInArc(AX0, AY0, AX1, AY1)) return;
    const int d = (AX1 > AX0 ? 1 : 0) | (AY1 > AY0 ? 2 : 0);
    for (int i = 0; i < ASteps.Rows[d]; ++i) {
      const int64_t y = AY0 + ASteps.Top[d] + i;
      if (y >= AClip.Y0 && y <= AClip.Y1) T.Span(AClip, y, AX0 + ASteps.First[d][i], AX0 + ASteps.Last[d][i], APen);
    }
  };
  // Only the outline within the pen's reach of the clip.
  const int64_t reach = ACap.W + 4;
  const TPixelBox near{AClip.X0 - reach, AClip.Y0 - reach, AClip.X1 + reach, AClip.Y1 + reach};
  const int64_t y0 = std::max(FTop, near.Y0), y1 = std::min(FBottom, near.Y1);
  TRun here = RunOf(y0), below = RunOf(y0 + 1);
  for (int64_t y = y0; y <= y1; ++y, here = below, below = RunOf(y + 1)) {
    if (here.Rt == Missing || below.Rt == Missing) continue;
    int64_t xr, xrBelow;
    StepOf(y, here, below, xr, xrBelow);
    step(xrBelow, y + 1, xr, y);
    step(FCx2 - xr, y, FCx2 - xrBelow, y + 1);
  }
  auto cap = [&](int64_t x, int64_t y) {
    for (int64_t r = 0; r < ACap.W; ++r) {
      const int64_t row = y - ACap.H + r;
      if (row >= AClip.Y0 && row <= AClip.Y1) T.Span(AClip, row, x + ACap.Lo[r], x + ACap.Hi[r], APen);
    }
  };
  if (FOutlineKept > 0 && !FMasked) {
    // Wider than a mask: straight from the kept order.
    ForArcPlaces([&](const TPixel& p) {
      const int64_t x = FLeft + p.X, y = FTop + p.Y;
      if (x >= near.X0 && x <= near.X1 && y >= near.Y0 && y <= near.Y1) cap(x, y);
    });
    return;
  }
  ForOutline(near, [&](int64_t x, int64_t y) {
    if (ArcAt(x, y)) cap(x, y);
  });
}

void TPieChord::Paint(int64_t AW, const TSpanColor& APen, const TSpanColor& ABrush, bool AOneColour) {
  if (FDot) {
    if (AW > 1) PenLine(T, FP1.X, FP1.Y, FP1.X, FP1.Y, AW, APen);
    return;
  }
  MarkArc();
  const TPixelBox all{0, 0, T.Width - 1, T.Height - 1};
  PaintBrush(all, AOneColour ? APen : ABrush);
  if (AW <= 1) {
    PaintThinPen(all, APen);
  } else {
    const TCap cap(AW);
    if (AW <= SmallPen) {
      PaintWidePen(all, cap, SmallPenSteps(AW), APen);
    } else {
      TStepShapes<MaxPenWidth> steps;
      steps.Make(AW);
      PaintWidePen(all, cap, steps, APen);
    }
  }
  if (FPie) {
    PenLine(T, FP2.X, FP2.Y, FCx, FCy, AW, APen);
    PenLine(T, FCx, FCy, FP1.X, FP1.Y, AW, APen);
  } else {
    PenLine(T, FP2.X, FP2.Y, FP1.X, FP1.Y, AW, APen);
  }
}

void DrawPieChord(TBitmap& ABitmap, TRoundShapes& AShapes, bool APie, int ALeft, int ATop, int ARight, int ABottom,
                  int AX1, int AY1, int AX2, int AY2, int APenWidth, TColor APen, TColor ABrush) {
  const TTarget target = TargetOf(ABitmap);
  if (target.Width <= 0 || target.Height <= 0) return;
  int64_t l = ClampCoordinate(ALeft), t = ClampCoordinate(ATop), r = ClampCoordinate(ARight),
          b = ClampCoordinate(ABottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (r - l < 1 || b - t < 1) return;
  TPieChord figure(target, APie, l, t, r, b, AX1, AY1, AX2, AY2);
  if (!figure.FindEnds(AShapes)) return;
  const TSpanColor pen = MakeSpanColor(APen), brush = MakeSpanColor(ABrush);
  figure.Paint(std::clamp(APenWidth, 1, MaxPenWidth), pen, brush,
               std::memcmp(pen.Words, brush.Words, sizeof pen.Words) == 0);
}

}  // namespace

void TCanvas::Ellipse(int ALeft, int ATop, int ARight, int ABottom) {
  Record(TCanvasOp::okEllipse, Brush.Color, ALeft, ATop, ARight, ABottom);
  const TTarget target = TargetOf(FBitmap);
  const TSpanColor pen = MakeSpanColor(Pen.Color), brush = MakeSpanColor(Brush.Color);
  if (Pen.Width <= 1)
    DrawThinEllipse(target, ClampCoordinate(ALeft), ClampCoordinate(ATop), ClampCoordinate(ARight),
                    ClampCoordinate(ABottom), pen, brush, std::memcmp(pen.Words, brush.Words, sizeof pen.Words) == 0);
  else
    DrawWideEllipse(target, FRoundShapes->Wide, ClampCoordinate(ALeft), ClampCoordinate(ATop), ClampCoordinate(ARight),
                    ClampCoordinate(ABottom), std::min(Pen.Width, MaxPenWidth), pen, brush);
}

void TCanvas::Pie(int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1, int AX2, int AY2) {
  Record(TCanvasOp::okPie, Brush.Color, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2);
  DrawPieChord(FBitmap, *FRoundShapes, true, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2, Pen.Width, Pen.Color,
               Brush.Color);
}

void TCanvas::Chord(int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1, int AX2, int AY2) {
  Record(TCanvasOp::okChord, Brush.Color, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2);
  DrawPieChord(FBitmap, *FRoundShapes, false, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2, Pen.Width, Pen.Color,
               Brush.Color);
}
