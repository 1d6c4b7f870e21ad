// gdi_reference_test.cpp -- the canvas held against real GDI: every case is drawn by both on the same
// background and every pixel is compared; a difference names the call, the pixel and both colours.
#include "tests/gdi/gdi_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/driver/situations.h"

namespace {

constexpr TColor Background = 0x00402010;
constexpr TColor PenColor = 0x0000FFFF;
constexpr TColor BrushColor = 0x00FF8000;

// Draws the ops on a fresh canvas and a fresh GDI surface of AWidth x AHeight and returns what GDI
// drew differently ("" when nothing), with a picture of small cases for the eye.
std::string Compare(const std::vector<TCanvasOp>& AOps, int AWidth, int AHeight, const TBitmap* ASource = nullptr) {
  TBitmap canvas;
  canvas.SetSize(AWidth, AHeight);
  TGdiSurface gdi(AWidth, AHeight);
  if (!gdi.Ok()) return "no DIB section";
  canvas.Canvas().Brush.Color = Background;
  canvas.Canvas().FillRect(0, 0, AWidth, AHeight);
  gdi.Clear(Background);
  for (const TCanvasOp& op : AOps) {
    DrawOnCanvas(canvas.Canvas(), op, ASource);
    gdi.Draw(op, ASource);
  }
  const std::vector<TPixelDifference> diffs = Differences(canvas, gdi);
  if (diffs.empty()) return "";
  std::string s;
  for (const TCanvasOp& op : AOps) s += Describe(op) + " ";
  s += "-> " + Report(diffs);
  if (AWidth * AHeight <= 64 * 64) s += "\n" + Picture(canvas, gdi, Background);
  return s;
}

TCanvasOp Op(TCanvasOp::TKind AKind, int APen, int AX1, int AY1, int AX2, int AY2, int AX3 = 0, int AY3 = 0,
             int AX4 = 0, int AY4 = 0, TColor ABrush = BrushColor) {
  return TCanvasOp{AKind, AX1, AY1, AX2, AY2, AX3, AY3, AX4, AY4, PenColor, APen, ABrush};
}

// Runs every case and fails once with all of them that differ, so one run shows the whole picture.
void ExpectAlike(const std::vector<std::vector<TCanvasOp>>& ACases, int AWidth = 64, int AHeight = 64) {
  int failed = 0;
  std::string first;
  for (const auto& c : ACases) {
    const std::string d = Compare(c, AWidth, AHeight);
    if (d.empty()) continue;
    if (failed < 6) first += d + "\n";
    ++failed;
  }
  EXPECT_EQ(failed, 0) << failed << " of " << ACases.size() << " cases differ from GDI:\n" << first;
}

// ---- Lines ---------------------------------------------------------------------------------------

// From the middle to every point of a square ring: every octant, both axes, the diagonals and the
// exact half steps between them.
std::vector<std::vector<TCanvasOp>> Rays(int AWidth, int ARadius) {
  std::vector<std::vector<TCanvasOp>> cases;
  const int c = 32;
  for (int i = -ARadius; i <= ARadius; ++i)
    for (const auto& [dx, dy] : {std::pair{i, -ARadius}, {i, ARadius}, {-ARadius, i}, {ARadius, i}})
      cases.push_back({Op(TCanvasOp::okLineTo, AWidth, c, c, c + dx, c + dy)});
  return cases;
}

class GdiLines : public ::testing::TestWithParam<int> {};

TEST_P(GdiLines, RaysInEveryDirectionMatch) {
  for (const int r : {1, 2, 3, 4, 7, 12}) {
    SCOPED_TRACE("ring " + std::to_string(r));
    ExpectAlike(Rays(GetParam(), r));
  }
}

TEST_P(GdiLines, ZeroLengthAndShortLinesMatch) {
  std::vector<std::vector<TCanvasOp>> cases;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) cases.push_back({Op(TCanvasOp::okLineTo, GetParam(), 20, 20, 20 + dx, 20 + dy)});
  ExpectAlike(cases);
}

TEST_P(GdiLines, LinesLeavingTheBitmapMatch) {
  const int w = GetParam();
  ExpectAlike({{Op(TCanvasOp::okLineTo, w, -10, 5, 70, 40)},
               {Op(TCanvasOp::okLineTo, w, 60, -3, 2, 70)},
               {Op(TCanvasOp::okLineTo, w, -5, -5, 70, 70)},
               {Op(TCanvasOp::okLineTo, w, 0, 0, 63, 0)},
               {Op(TCanvasOp::okLineTo, w, 63, 63, 63, 0)}});
}

INSTANTIATE_TEST_SUITE_P(Widths, GdiLines, ::testing::Values(1, 2, 3, 4, 5));

// Horizontal and vertical lines at every width, both ways, as the walls draw them.
TEST(GdiLines, AxisLinesOfEveryWidthMatch) {
  std::vector<std::vector<TCanvasOp>> cases;
  for (int w = 1; w <= 5; ++w)
    for (const int length : {1, 2, 3, 7, 22})
      for (const int sign : {-1, 1}) {
        cases.push_back({Op(TCanvasOp::okLineTo, w, 30, 31, 30 + sign * length, 31)});
        cases.push_back({Op(TCanvasOp::okLineTo, w, 31, 30, 31, 30 + sign * length)});
      }
  cases.push_back({Op(TCanvasOp::okLineTo, 4, -3, 0, 70, 0), Op(TCanvasOp::okLineTo, 3, 63, -5, 63, 70)});
  ExpectAlike(cases);
}

// ---- Rectangles and pixels -----------------------------------------------------------------------

TEST(GdiRectangles, FillRectAndSetPixelMatch) {
  std::vector<std::vector<TCanvasOp>> cases;
  for (int w = 0; w <= 5; ++w)
    for (int h = 0; h <= 5; ++h) cases.push_back({Op(TCanvasOp::okFillRect, 1, 10, 10, 10 + w, 10 + h)});
  cases.push_back({Op(TCanvasOp::okFillRect, 1, -5, -5, 8, 70)});
  cases.push_back({Op(TCanvasOp::okFillRect, 1, 20, 5, 60, 64)});
  cases.push_back({Op(TCanvasOp::okPixel, 1, 3, 4, 3, 4, 0, 0, 0, 0, 0x00123456)});
  cases.push_back({Op(TCanvasOp::okPixel, 1, -1, 4, -1, 4, 0, 0, 0, 0, 0x00123456)});
  cases.push_back({Op(TCanvasOp::okPixel, 1, 63, 63, 63, 63, 0, 0, 0, 0, 0x00123456)});
  ExpectAlike(cases);
}

TEST(GdiRectangles, InvertedFillRectMatches) {
  ExpectAlike({{Op(TCanvasOp::okFillRect, 1, 20, 20, 10, 30)},
               {Op(TCanvasOp::okFillRect, 1, 20, 20, 30, 10)},
               {Op(TCanvasOp::okFillRect, 1, 20, 20, 10, 10)}});
}

// ---- Round shapes --------------------------------------------------------------------------------

// Every box from 1 x 1 to 24 x 24, even and odd, at an even and an odd corner.
std::vector<std::vector<TCanvasOp>> Boxes(TCanvasOp::TKind AKind, int APen, bool AOneColour) {
  std::vector<std::vector<TCanvasOp>> cases;
  for (int w = 1; w <= 24; ++w)
    for (int h = 1; h <= 24; ++h)
      if (w == h || std::abs(w - h) == 1 || (w + h) % 7 == 0) {
        const int l = 10 + (w & 1), t = 11 - (h & 1), r = l + w, b = t + h;
        const int cx = l + w / 2, cy = t + h / 2;
        cases.push_back(
            {Op(AKind, APen, l, t, r, b, cx + 20, cy - 7, cx - 20, cy - 9, AOneColour ? PenColor : BrushColor)});
      }
  return cases;
}

struct TShapeCase {
  TCanvasOp::TKind Kind;
  int Pen;
  bool OneColour;
};

void PrintTo(const TShapeCase& ACase, std::ostream* AOut) {
  *AOut << ACase.Kind << " pen " << ACase.Pen << (ACase.OneColour ? " one colour" : "");
}

class GdiShapes : public ::testing::TestWithParam<TShapeCase> {};

TEST_P(GdiShapes, SmallAndOddBoxesMatch) { ExpectAlike(Boxes(GetParam().Kind, GetParam().Pen, GetParam().OneColour)); }

// Ellipses in the same boxes with pens of widths 1-5, in one colour and in two. Left out: tall
// thin boxes whose outline stops short of the box's top and bottom rows, where GDI also paints
// brush spans in those empty rows whose ends depend on what it drew before, up to whole rows of
// the bitmap (docs/gdi/ellipse-3x18-fills-whole-rows.png, docs/gdi/ellipse-stray-brush-spans.png).
TEST(GdiEllipses, SmallAndOddBoxesMatch) {
  auto stray = [](const TCanvasOp& AOp) {
    const int w = AOp.X2 - AOp.X1, h = AOp.Y2 - AOp.Y1;
    return (w == 3 && (h == 11 || h == 18)) || (w == 4 && h == 24);
  };
  for (int pen = 1; pen <= 5; ++pen)
    for (const bool one : {true, false}) {
      SCOPED_TRACE("pen " + std::to_string(pen) + (one ? " one colour" : ""));
      std::vector<std::vector<TCanvasOp>> cases = Boxes(TCanvasOp::okEllipse, pen, one);
      std::erase_if(cases, [&](const std::vector<TCanvasOp>& ACase) { return stray(ACase[0]); });
      ExpectAlike(cases);
    }
}

std::string ShapeName(const ::testing::TestParamInfo<TShapeCase>& AInfo) {
  const char* kind = AInfo.param.Kind == TCanvasOp::okPie ? "Pie" : "Chord";
  return std::string(kind) + "Pen" + std::to_string(AInfo.param.Pen) + (AInfo.param.OneColour ? "OneColour" : "");
}

std::vector<TShapeCase> ShapeCases() {
  std::vector<TShapeCase> cases;
  for (const auto kind : {TCanvasOp::okPie, TCanvasOp::okChord})
    for (int pen = 1; pen <= 5; ++pen)
      for (const bool one : {true, false}) cases.push_back({kind, pen, one});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, GdiShapes, ::testing::ValuesIn(ShapeCases()), ShapeName);

// Circles from 1 x 1 to 24 x 24 with pens of widths 1-5, at even and odd corners, in one colour
// and in two.
TEST(GdiShapes, CirclesMatch) {
  std::vector<std::vector<TCanvasOp>> cases;
  for (int pen = 1; pen <= 5; ++pen)
    for (int size = 1; size <= 24; ++size)
      for (const int corner : {10, 11})
        for (const TColor brush : {PenColor, BrushColor})
          cases.push_back(
              {Op(TCanvasOp::okEllipse, pen, corner, corner + 1, corner + size, corner + 1 + size, 0, 0, 0, 0, brush)});
  ExpectAlike(cases);
}

// The rays of a Pie and a Chord in every direction, on the axes and between them.
TEST(GdiShapes, PieAndChordRaysMatch) {
  std::vector<std::vector<TCanvasOp>> cases;
  for (const auto kind : {TCanvasOp::okPie, TCanvasOp::okChord})
    for (const int pen : {1, 2})
      for (int a = 0; a < 16; ++a)
        for (const int sweep : {1, 4, 8, 12}) {
          const double a1 = a * M_PI / 8, a2 = (a + sweep) * M_PI / 8;
          const int x1 = static_cast<int>(std::lround(30 + 50 * std::cos(a1))),
                    y1 = static_cast<int>(std::lround(30 - 50 * std::sin(a1)));
          const int x2 = static_cast<int>(std::lround(30 + 50 * std::cos(a2))),
                    y2 = static_cast<int>(std::lround(30 - 50 * std::sin(a2)));
          cases.push_back({Op(kind, pen, 16, 16, 44, 44, x1, y1, x2, y2, PenColor)});
        }
  ExpectAlike(cases);
}

// Pies and Chords in boxes with a side of 1 or 2 and in flat and tall ones, at an even and an odd
// corner, rays in 16 directions (the axes among them) and four sweeps (none: the whole ring).
// Their ends fall inside runs of outline pixels that share one angle (in a box 1 wide, all four
// quadrants hold the same pixel), on an odd side's axis, which two quadrants hold, and past every
// pixel of a thin box's order.
TEST(GdiShapes, ThinFlatAndTallPiesAndChordsMatch) {
  std::vector<std::vector<TCanvasOp>> cases;
  const int sides[][2] = {{1, 1}, {1, 2}, {1, 5}, {1, 6},  {2, 1},  {2, 2},  {2, 5},  {2, 6},  {5, 1},
                          {6, 1}, {5, 2}, {6, 2}, {10, 4}, {18, 3}, {24, 4}, {40, 5}, {4, 10}, {3, 18}};
  for (const auto kind : {TCanvasOp::okPie, TCanvasOp::okChord})
    for (const auto& [w, h] : sides)
      for (const int corner : {0, 1}) {
        const int l = 10 + corner, t = 11 - corner, cx = l + w / 2, cy = t + h / 2;
        for (int a = 0; a < 16; ++a)
          for (const int sweep : {0, 3, 9, 13}) {
            const double a1 = a * M_PI / 8, a2 = (a + sweep) * M_PI / 8;
            const int x1 = static_cast<int>(std::lround(cx + 50 * std::cos(a1))),
                      y1 = static_cast<int>(std::lround(cy - 50 * std::sin(a1)));
            const int x2 = static_cast<int>(std::lround(cx + 50 * std::cos(a2))),
                      y2 = static_cast<int>(std::lround(cy - 50 * std::sin(a2)));
            cases.push_back({Op(kind, (a + sweep) % 3 + 1, l, t, l + w, t + h, x1, y1, x2, y2,
                                (a + corner) % 2 ? PenColor : BrushColor)});
          }
      }
  ExpectAlike(cases);
}

// Empty and inverted boxes, and a Chord that cuts nothing away (its rays alike, or both at the
// centre), which GDI draws as the Ellipse.
TEST(GdiShapes, DegenerateShapesMatch) {
  std::vector<std::vector<TCanvasOp>> cases;
  for (const int pen : {1, 2, 3}) {
    cases.push_back({Op(TCanvasOp::okEllipse, pen, 20, 20, 20, 30)});
    cases.push_back({Op(TCanvasOp::okEllipse, pen, 20, 20, 30, 20)});
    cases.push_back({Op(TCanvasOp::okEllipse, pen, 30, 30, 20, 20)});
    cases.push_back({Op(TCanvasOp::okEllipse, pen, 30, 20, 19, 27)});
    for (const auto& box : {std::array{20, 20, 30, 30}, std::array{20, 20, 31, 27}, std::array{10, 10, 40, 30}}) {
      const int cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
      cases.push_back({Op(TCanvasOp::okChord, pen, box[0], box[1], box[2], box[3], cx, cy, cx, cy)});
      cases.push_back({Op(TCanvasOp::okChord, pen, box[0], box[1], box[2], box[3], 40, 25, 40, 25)});
      // The corner, and thrice as far out from the centre along the same ray.
      cases.push_back({Op(TCanvasOp::okChord, pen, box[0], box[1], box[2], box[3], box[0], box[1], 2 * box[0] - box[2],
                          2 * box[1] - box[3])});
    }
  }
  // Thin boxes far taller and wider than the walk goes for other boxes: still only their middles.
  for (const auto kind : {TCanvasOp::okPie, TCanvasOp::okChord})
    for (const int pen : {1, 2}) {
      cases.push_back({Op(kind, pen, 30, 32 - 40000, 31, 33 + 40000, 60, 10, 0, 50)});
      cases.push_back({Op(kind, pen, 30, 32 - 40000, 32, 32 + 40000, 0, 50, 60, 10)});
      cases.push_back({Op(kind, pen, 32 - 40000, 30, 33 + 40000, 32, 60, 10, 0, 50)});
    }
  ExpectAlike(cases);
}

// Ellipses taller than one segment of the walk's rows kept at a time (1024 rows a half).
TEST(GdiEllipses, TallEllipsesMatch) {
  std::vector<std::vector<TCanvasOp>> cases;
  for (const int pen : {1, 3})
    for (const int height : {2049, 2100, 4097}) cases.push_back({Op(TCanvasOp::okEllipse, pen, 5, 4, 59, 4 + height)});
  ExpectAlike(cases, 64, 4110);
}

// A Pie whose rays are alike is the whole Ellipse and its radius; one whose sweep is nearly whole.
TEST(GdiShapes, DegeneratePiesMatch) {
  ExpectAlike({{Op(TCanvasOp::okPie, 1, 20, 20, 30, 30, 40, 25, 40, 25)},
               {Op(TCanvasOp::okPie, 1, 20, 20, 30, 30, 25, 25, 25, 25)},
               {Op(TCanvasOp::okPie, 1, 20, 20, 30, 30, 40, 25, 40, 26)}});
}

// ---- Whole frames --------------------------------------------------------------------------------

// The ops drawn whole on a 1024 x 768 stage; on a difference, the count and the first call whose
// box holds a differing pixel, found by drawing again call by call.
std::string CompareFrame(const std::vector<TCanvasOp>& AOps) {
  TBitmap canvas;
  canvas.SetSize(1024, 768);
  TGdiSurface gdi(1024, 768);
  if (!gdi.Ok()) return "no DIB section";
  auto clear = [&] {
    canvas.Canvas().Brush.Color = 0;
    canvas.Canvas().FillRect(0, 0, 1024, 768);
    gdi.Clear(0);
  };
  clear();
  for (const TCanvasOp& op : AOps) {
    DrawOnCanvas(canvas.Canvas(), op);
    gdi.Draw(op);
  }
  const std::vector<TPixelDifference> diffs = Differences(canvas, gdi);
  if (diffs.empty()) return "";
  std::string s = Report(diffs, 4);
  clear();
  for (const TCanvasOp& op : AOps) {
    DrawOnCanvas(canvas.Canvas(), op);
    gdi.Draw(op);
    const int reach = op.PenWidth + 2;
    const int x0 = std::max(std::min({op.X1, op.X2}) - reach, 0), x1 = std::min(std::max({op.X1, op.X2}) + reach, 1023);
    const int y0 = std::max(std::min({op.Y1, op.Y2}) - reach, 0), y1 = std::min(std::max({op.Y1, op.Y2}) + reach, 767);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (std::memcmp(canvas.Scanline(y) + 3 * x, gdi.Scanline(y) + 3 * x, 3) != 0) {
          char at[64];
          std::snprintf(at, sizeof at, " (first at (%d, %d))", x, y);
          return s + "; first by " + Describe(op) + at;
        }
  }
  return s;
}

// The calls of the game's own frame in a snapshot situation, drawn again whole; a difference
// names the first call whose box holds a differing pixel.
class GdiFrames : public ::testing::TestWithParam<std::string_view> {};

TEST_P(GdiFrames, SnapshotSituationMatches) {
  TScenario game(SituationSeed);
  std::vector<TCanvasOp> ops;
  TCanvas& stage = TForm1Access::State(game.Form()).FBackBuffer->Canvas();
  ASSERT_TRUE(Situate(game, GetParam()));
  stage.SetRecorder(&ops);
  game.Form().RenderFrame();
  stage.SetRecorder(nullptr);
  std::vector<TCanvasOp> drawn;
  for (const TCanvasOp& op : ops)
    if (op.Kind != TCanvasOp::okDraw && op.Kind != TCanvasOp::okStretchDraw) drawn.push_back(op);
  EXPECT_EQ(CompareFrame(drawn), "") << drawn.size() << " calls";
}

std::string SituationName(const ::testing::TestParamInfo<std::string_view>& AInfo) { return std::string(AInfo.param); }

INSTANTIATE_TEST_SUITE_P(Situations, GdiFrames, ::testing::ValuesIn(SituationNames), SituationName);

// ---- The stretch ---------------------------------------------------------------------------------

// The stage, every pixel a colour of its own, stretched into a client area as the game letterboxes
// it and also over the whole client.
TEST(GdiStretch, EveryClientSizeMatches) {
  TBitmap stage;
  stage.SetSize(1024, 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      uint8_t* p = stage.Scanline(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(x >> 8 | y << 2);
      p[2] = static_cast<uint8_t>(y >> 6);
    }
  const std::pair<int, int> sizes[] = {{1024, 768},  {1280, 720},  {800, 800},   {1001, 700},  {1025, 768},
                                       {1027, 768},  {640, 768},   {1920, 1080}, {3840, 2160}, {1023, 767},
                                       {333, 251},   {2560, 1600}, {1366, 768},  {1440, 900},  {1600, 1200},
                                       {2048, 1536}, {100, 75},    {7, 3},       {1, 1},       {3000, 700}};
  for (const auto& [cw, ch] : sizes) {
    const double s = std::min(ch / 768.0, cw / 1024.0);
    const double x0 = (cw - 1024 * s) / 2, y0 = (ch - 768 * s) / 2;
    const int l = static_cast<int>(std::nearbyint(x0)), t = static_cast<int>(std::nearbyint(y0));
    const int r = static_cast<int>(std::nearbyint(x0 + 1024 * s)), b = static_cast<int>(std::nearbyint(y0 + 768 * s));
    for (const auto& box : {std::array{l, t, r, b}, std::array{0, 0, cw, ch}}) {
      SCOPED_TRACE(std::to_string(cw) + " x " + std::to_string(ch));
      EXPECT_EQ(Compare({Op(TCanvasOp::okStretchDraw, 1, box[0], box[1], box[2], box[3])}, cw, ch, &stage), "");
    }
  }
}

}  // namespace
