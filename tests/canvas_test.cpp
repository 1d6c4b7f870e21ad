// canvas_test.cpp -- the rasteriser's pixel rules on small bitmaps, and the stretch's mapping.
#include "platform/neutral/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr TColor Red = 0x000000FF;
constexpr TColor Blue = 0x00FF0000;
constexpr TColor White = 0x00FFFFFF;

// The bitmap as text: '.' black, '#' the pen's red, 'o' the brush's blue, '?' anything else.
std::vector<std::string> Picture(TBitmap& ABitmap) {
  std::vector<std::string> rows;
  for (int y = 0; y < ABitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < ABitmap.Width(); ++x) {
      const TColor c = ABitmap.Canvas().Pixel(x, y);
      row += c == 0 ? '.' : c == Red ? '#' : c == Blue ? 'o' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Show(const std::vector<std::string>& ARows) {
  std::string s = "\n";
  for (const std::string& r : ARows) s += r + "\n";
  return s;
}

#define EXPECT_PICTURE(BITMAP, ...)                                                   \
  do {                                                                                \
    const std::vector<std::string> expected = __VA_ARGS__;                            \
    const std::vector<std::string> actual = Picture(BITMAP);                          \
    EXPECT_EQ(actual, expected) << "got" << Show(actual) << "want" << Show(expected); \
  } while (0)

struct TFixture {
  TBitmap Bitmap;
  TCanvas& Canvas;
  explicit TFixture(int AWidth = 16, int AHeight = 16) : Canvas(Bitmap.Canvas()) {
    Bitmap.SetSize(AWidth, AHeight);
    Canvas.Pen.Color = Red;
    Canvas.Brush.Color = Blue;
  }
  void Line(int AX0, int AY0, int AX1, int AY1, int AWidth) {
    Canvas.Pen.Width = AWidth;
    Canvas.MoveTo(AX0, AY0);
    Canvas.LineTo(AX1, AY1);
  }
  int Count(TColor AColor) {
    int n = 0;
    for (int y = 0; y < Bitmap.Height(); ++y)
      for (int x = 0; x < Bitmap.Width(); ++x) n += Canvas.Pixel(x, y) == AColor;
    return n;
  }
};

std::vector<std::string> Transposed(const std::vector<std::string>& ARows) {
  std::vector<std::string> t(ARows[0].size(), std::string(ARows.size(), '.'));
  for (size_t y = 0; y < ARows.size(); ++y)
    for (size_t x = 0; x < ARows[y].size(); ++x) t[x][y] = ARows[y][x];
  return t;
}

// ---- FillRect ----------------------------------------------------------------------------------

TEST(Canvas, FillRectIncludesLeftTopAndExcludesRightBottom) {
  TFixture f(8, 6);
  f.Canvas.FillRect(2, 1, 5, 3);
  EXPECT_PICTURE(f.Bitmap, {
                               "........",
                               "..ooo...",
                               "..ooo...",
                               "........",
                               "........",
                               "........",
                           });
}

TEST(Canvas, FillRectClipsIgnoresEmptyAndTurnsInvertedRectanglesRound) {
  struct TCase {
    int L, T, R, B, Filled;
  };
  const TCase cases[] = {
      {-5, -5, 2, 100, 2 * 6},    // cut at the left, top and bottom
      {6, 4, 1000, 1000, 2 * 2},  // cut at the right and bottom
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 8 * 6},
      {3, 3, 3, 5, 0},      // no width
      {5, 2, 3, 4, 2 * 2},  // inverted: columns 4 and 5, as GDI fills it
      {5, 4, 3, 2, 2 * 2},
      {8, 0, 12, 6, 0},  // wholly outside
  };
  for (const TCase& c : cases) {
    TFixture f(8, 6);
    f.Canvas.FillRect(c.L, c.T, c.R, c.B);
    EXPECT_EQ(f.Count(Blue), c.Filled) << c.L << "," << c.T << "," << c.R << "," << c.B;
  }
}

TEST(Canvas, FillRectWritesEveryColourChannelInItsPlace) {
  TFixture f(5, 1);  // a padded row: 15 bytes of pixels in a 16-byte stride
  f.Canvas.Brush.Color = 0x00123456;
  f.Canvas.FillRect(0, 0, 5, 1);
  const uint8_t* p = f.Bitmap.Scanline(0);
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(p[3 * x], 0x12);  // blue first
    EXPECT_EQ(p[3 * x + 1], 0x34);
    EXPECT_EQ(p[3 * x + 2], 0x56);
  }
  EXPECT_EQ(p[15], 0);  // padding untouched
}

TEST(Canvas, FillRectCoversExactlyItsColumnsAtEveryLength) {
  // Spans are filled in 16-byte blocks of a 16-pixel pattern, the last one overlapping the one
  // before: every length up to four patterns, so the last block lands at every phase, and none may
  // spill over either end or take a pixel's bytes out of order.
  for (int n = 1; n <= 64; ++n) {
    TFixture f(72, 1);
    f.Canvas.FillRect(3, 0, 3 + n, 1);
    EXPECT_EQ(f.Count(Blue), n) << n;
    EXPECT_EQ(f.Canvas.Pixel(2, 0), 0u) << n;
    EXPECT_EQ(f.Canvas.Pixel(3 + n, 0), 0u) << n;
  }
}

// ---- Lines ---------------------------------------------------------------------------------------

TEST(Canvas, ThinLineIsOnePixelPerStepAndLeavesOutItsEnd) {
  struct TCase {
    int X0, Y0, X1, Y1;
  };
  const TCase cases[] = {{1, 1, 12, 1}, {3, 14, 3, 2}, {0, 0, 15, 15}, {14, 2, 1, 9}, {2, 1, 6, 14}, {7, 7, 7, 7}};
  for (int width : {0, 1}) {
    for (const TCase& c : cases) {
      TFixture f;
      f.Line(c.X0, c.Y0, c.X1, c.Y1, width);
      SCOPED_TRACE(testing::Message() << c.X0 << "," << c.Y0 << " -> " << c.X1 << "," << c.Y1 << " w" << width);
      const int steps = std::max(std::abs(c.X1 - c.X0), std::abs(c.Y1 - c.Y0));
      EXPECT_EQ(f.Canvas.Pixel(c.X0, c.Y0), steps > 0 ? Red : 0);
      EXPECT_EQ(f.Canvas.Pixel(c.X1, c.Y1), 0u);
      EXPECT_EQ(f.Count(Red), steps);
      EXPECT_EQ(f.Canvas.PenX(), c.X1);
      EXPECT_EQ(f.Canvas.PenY(), c.Y1);
    }
  }
}

TEST(Canvas, ThinLineRoundsItsMinorCoordinateToTheNearestPixelHalvesToTheSmaller) {
  // y = 1 + x/2 one way and y = 4 - x/2 the other: every other step is an exact half, and GDI
  // takes the smaller row whichever way the line runs.
  const std::vector<std::string> down = {
      ".........", ".##......", "...##....", ".....##..", ".........", ".........",
  };
  const std::vector<std::string> up = {
      ".........", ".....#...", "...##....", ".##......", "#........", ".........",
  };
  for (const auto& [x0, y0, x1, y1, picture] :
       {std::tuple{1, 1, 7, 4, down},
        std::tuple{
            7, 4, 1, 1,
            std::vector<std::string>{".........", "..#......", "...##....", ".....##..", ".......#.", "........."}},
        std::tuple{0, 4, 6, 1, up}}) {
    TFixture f(9, 6);
    f.Line(x0, y0, x1, y1, 1);
    EXPECT_PICTURE(f.Bitmap, picture);
  }
}

TEST(Canvas, WideHorizontalAndVerticalLinesAreExactlyPenWideWithRoundEnds) {
  // From (4, 8) to (10, 8). An odd pen centres on the pixels' middles and reaches 2.5 pixels out;
  // an even pen centres on the pixels' corners and reaches 1 pixel out.
  const std::vector<std::string> width5 = {
      "................", "................", "................", "................",
      "................", "................", "...#########....", "..###########...",
      "..###########...", "..###########...", "...#########....", "................",
      "................", "................", "................", "................",
  };
  const std::vector<std::string> width2 = {
      "................", "................", "................", "................",
      "................", "................", "................", "...########.....",
      "...########.....", "................", "................", "................",
      "................", "................", "................", "................",
  };
  for (const auto& [width, picture] : {std::pair{5, width5}, std::pair{2, width2}}) {
    SCOPED_TRACE(width);
    TFixture h;
    h.Line(4, 8, 10, 8, width);
    EXPECT_PICTURE(h.Bitmap, picture);
    TFixture v;
    v.Line(8, 10, 8, 4, width);  // drawn the other way round: the same pixels
    EXPECT_PICTURE(v.Bitmap, Transposed(picture));
  }
}

TEST(Canvas, WideLineOfNoLengthIsARoundDot) {
  TFixture f(8, 8);
  f.Line(3, 3, 3, 3, 5);
  EXPECT_PICTURE(f.Bitmap, {
                               "........",
                               "..###...",
                               ".#####..",
                               ".#####..",
                               ".#####..",
                               "..###...",
                               "........",
                               "........",
                           });
}

// Distance from a point to a segment, in floating point.
double DistanceToSegment(double APx, double APy, double AX0, double AY0, double AX1, double AY1) {
  const double dx = AX1 - AX0, dy = AY1 - AY0;
  double t = ((APx - AX0) * dx + (APy - AY0) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(APx - (AX0 + t * dx), APy - (AY0 + t * dy));
}

TEST(Canvas, SlantedWideLineMatchesGdisPicture) {
  // Width 2 from (2, 2) to (12, 7), as GDI draws it: its caps are 2 x 2 about the ends, its sides
  // a parallelogram with whole-number corners, so a row holds four or five pixels.
  TFixture f(14, 9);
  f.Line(2, 2, 12, 7, 2);
  EXPECT_PICTURE(f.Bitmap, {
                               "..............",
                               ".##...........",
                               ".####.........",
                               "..#####.......",
                               "....#####.....",
                               "......#####...",
                               "........#####.",
                               "..........###.",
                               "..............",
                           });
}

TEST(Canvas, WideLinesAtAnyAngleAreSolidStrokesAboutTheSegment) {
  // Seeded segments of every slope, many running off the bitmap: every pixel well inside the pen's
  // reach is drawn and none far beyond it (GDI's rounding of the sides and caps moves the edge by
  // up to two pixels, and can even leave a one-pixel notch between a cap and the sides, as GDI does).
  std::mt19937 random(7);
  auto pick = [&](int ALo, int AHi) { return std::uniform_int_distribution<int>(ALo, AHi)(random); };
  constexpr int W = 23, H = 19;
  for (int i = 0; i < 600; ++i) {
    const int x0 = pick(-6, W + 5), y0 = pick(-6, H + 5), w = pick(2, 8);
    const int x1 = pick(-6, W + 5), y1 = pick(-6, H + 5);
    if (x0 == x1 && y0 == y1) continue;
    TFixture f(W, H);
    f.Line(x0, y0, x1, y1, w);
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " -> " << x1 << "," << y1 << " w" << w);
    // The stroke's middle: the pixel centres for an odd pen, their corners for an even one.
    const double shift = w % 2 ? 0.5 : 0.0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double d = DistanceToSegment(x + 0.5, y + 0.5, x0 + shift, y0 + shift, x1 + shift, y1 + shift);
        const bool drawn = f.Canvas.Pixel(x, y) == Red;
        if (d < w / 2.0 - 1.5) {
          ASSERT_TRUE(drawn) << x << "," << y;
        }
        if (d > w / 2.0 + 2) {
          ASSERT_FALSE(drawn) << x << "," << y;
        }
      }
  }
}

// ---- Ellipse, Pie, Chord -------------------------------------------------------------------------

TEST(Canvas, WidePenEllipseMatchesGdisPicture) {
  // Box (2, 2)-(14, 14) with a 2-pixel pen, as GDI draws it: the width-1 outline stroked by the
  // wide pen, whose 2 x 2 caps spill one pixel out at the top and left, and the brush inside.
  TFixture f;
  f.Canvas.Pen.Width = 2;
  f.Canvas.Ellipse(2, 2, 14, 14);
  EXPECT_PICTURE(f.Bitmap, {
                               "................",
                               ".....#####......",
                               "...#########....",
                               "..#####o#####...",
                               "..###ooooo###...",
                               ".###ooooooo###..",
                               ".###ooooooo###..",
                               ".##ooooooooo##..",
                               ".##ooooooooo##..",
                               ".###ooooooo###..",
                               ".###ooooooo###..",
                               "..####ooo####...",
                               "..###########...",
                               "....#######.....",
                               "................",
                               "................",
                           });
}

TEST(Canvas, OnePixelOutlineStaysInsideTheBox) {
  struct TCase {
    int L, T, R, B;
  };
  const TCase cases[] = {{2, 2, 14, 14}, {1, 3, 14, 12}, {4, 4, 7, 7}, {3, 5, 13, 6}, {5, 2, 6, 14}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.L << "," << c.T << "," << c.R << "," << c.B);
    TFixture f;
    f.Canvas.Pen.Width = 1;
    f.Canvas.Ellipse(c.L, c.T, c.R, c.B);
    int inside = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inBox = x >= c.L && x < c.R && y >= c.T && y < c.B;
        if (!inBox) {
          EXPECT_EQ(f.Canvas.Pixel(x, y), 0u) << x << "," << y;
        }
        inside += f.Canvas.Pixel(x, y) != 0;
      }
    EXPECT_GT(inside, 0);
    // The box's middle row and column reach its edges.
    EXPECT_EQ(f.Canvas.Pixel(c.L, (c.T + c.B) / 2), Red);
    EXPECT_EQ(f.Canvas.Pixel(c.R - 1, (c.T + c.B) / 2), Red);
  }
}

TEST(Canvas, SmallCirclesMatchTheirPictures) {
  // As GDI draws them: one 8-connected ring through the box's outermost pixels, a 3 x 3 box a plus.
  TFixture f(8, 8);
  f.Canvas.Pen.Width = 1;
  f.Canvas.Ellipse(1, 1, 7, 7);
  EXPECT_PICTURE(f.Bitmap, {
                               "........",
                               "...##...",
                               "..#oo#..",
                               ".#oooo#.",
                               ".#oooo#.",
                               "..#oo#..",
                               "...##...",
                               "........",
                           });
  TFixture g(5, 5);
  g.Canvas.Pen.Width = 1;
  g.Canvas.Ellipse(1, 1, 4, 4);
  EXPECT_PICTURE(g.Bitmap, {
                               ".....",
                               "..#..",
                               ".#o#.",
                               "..#..",
                               ".....",
                           });
}

TEST(Canvas, EllipsesThatAreNotCirclesMatchGdisPictures) {
  // A 3 x 11 box: GDI's outline stops a row short of the box's top and bottom.
  TFixture f(5, 13);
  f.Canvas.Ellipse(1, 1, 4, 12);
  EXPECT_PICTURE(f.Bitmap, {
                               ".....",
                               ".....",
                               "..#..",
                               ".#o#.",
                               ".#o#.",
                               ".#o#.",
                               ".#o#.",
                               ".#o#.",
                               ".#o#.",
                               ".#o#.",
                               "..#..",
                               ".....",
                               ".....",
                           });
  // An 8 x 3 box with a 2-pixel pen: the outline leaves the middle row diagonally from its inner
  // pixel, so the bottom row reaches out further than the top one.
  TFixture g(12, 7);
  g.Canvas.Pen.Width = 2;
  g.Canvas.Ellipse(2, 2, 10, 5);
  EXPECT_PICTURE(g.Bitmap, {
                               "............",
                               "...#####....",
                               ".#########..",
                               ".#########..",
                               "..#######...",
                               "............",
                               "............",
                           });
}

// The point at angle ADegrees, counter-clockwise on the screen, 50 pixels from (8, 8).
void RayPoint(double ADegrees, int& AX, int& AY) {
  const double a = ADegrees * M_PI / 180;
  AX = static_cast<int>(std::lround(8 + 50 * std::cos(a)));
  AY = static_cast<int>(std::lround(8 - 50 * std::sin(a)));
}

TEST(Canvas, PieRunsCounterClockwiseFromTheFirstRayToTheSecond) {
  struct TPoint {
    int X, Y;
  };
  const TPoint right{13, 7}, up{7, 2}, left{2, 8}, down{8, 13};
  struct TCase {
    double From, To;
    std::vector<TPoint> In, Out;
  };
  const TCase cases[] = {
      {30, -30, {up, left, down}, {right}},   // a mouth facing right
      {-30, 30, {right}, {up, left, down}},   // the wedge alone
      {120, 60, {right, left, down}, {up}},   // a mouth facing up
      {0, 180, {up, right}, {left, down}},    // the upper half (left and down lie just below it)
      {45, 45, {up, right, left, down}, {}},  // equal rays: the whole disc
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
    TFixture f;
    f.Canvas.Pen.Width = 1;
    int x1, y1, x2, y2;
    RayPoint(c.From, x1, y1);
    RayPoint(c.To, x2, y2);
    f.Canvas.Pie(0, 0, 16, 16, x1, y1, x2, y2);
    for (const TPoint& p : c.In) EXPECT_NE(f.Canvas.Pixel(p.X, p.Y), 0u) << p.X << "," << p.Y;
    for (const TPoint& p : c.Out) EXPECT_EQ(f.Canvas.Pixel(p.X, p.Y), 0u) << p.X << "," << p.Y;
  }
}

TEST(Canvas, PieIsOutlinedAlongItsRadiiAndFilledInside) {
  // The quarter from the ray right to the ray up, as GDI draws it: the arc runs from the first
  // outline pixel the first ray picks to the one before the second ray's, the radii are pen lines
  // between their ends and the centre point (8, 8), and the brush fills the polygon they close.
  TFixture f;
  f.Canvas.Pen.Width = 1;
  f.Canvas.Pie(0, 0, 16, 16, 16, 8, 8, 0);
  EXPECT_PICTURE(f.Bitmap, {".........##.....",  //
                            ".........#o#....",  //
                            ".........#oo##..",  //
                            ".........#ooo#..",  //
                            "........#ooooo#.",  //
                            "........#oooooo#",  //
                            "........#oooooo#",  //
                            "........#ooo####",  //
                            "........####....",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................"});
}

TEST(Canvas, ChordKeepsThePartOnTheArcsSide) {
  struct TCase {
    int X1, Y1, X2, Y2;
    bool TopRow, BottomRow, Centre, TopRightCorner;
  };
  const TCase cases[] = {
      {16, 8, 0, 8, true, false, false, true},   // from the right to the left over the top: upper half
      {0, 8, 16, 8, false, true, true, false},   // the lower half (the centre row 8 is below the line)
      {16, 8, 8, 0, false, false, false, true},  // the short arc from right to up: the corner segment
      {8, 0, 16, 8, true, true, true, false},    // the long arc from up to right: all but that segment
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X1 << "," << c.Y1 << " -> " << c.X2 << "," << c.Y2);
    TFixture f;
    f.Canvas.Pen.Width = 1;
    f.Canvas.Chord(0, 0, 16, 16, c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_EQ(f.Canvas.Pixel(4, 3) != 0, c.TopRow);
    EXPECT_EQ(f.Canvas.Pixel(4, 12) != 0, c.BottomRow);
    EXPECT_EQ(f.Canvas.Pixel(8, 8) != 0, c.Centre);
    EXPECT_EQ(f.Canvas.Pixel(13, 3) != 0, c.TopRightCorner);
  }
}

TEST(Canvas, HalfDiscChordEndsItsDiameterOnTwoRows) {
  // The rays right and left pick the outline's pixels above the axis on the right (counter-
  // clockwise from there) and below it on the left (the one before the left ray's pick), so the
  // chord steps down a row halfway, as in GDI.
  TFixture f;
  f.Canvas.Pen.Width = 1;
  f.Canvas.Chord(0, 0, 16, 16, 16, 8, 0, 8);
  EXPECT_PICTURE(f.Bitmap, {".....######.....",  //
                            "....#oooooo#....",  //
                            "..##oooooooo##..",  //
                            "..#oooooooooo#..",  //
                            ".#oooooooooooo#.",  //
                            "#oooooooooooooo#",  //
                            "########ooooooo#",  //
                            "........########",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................",  //
                            "................"});
}

TEST(Canvas, OneColourShapesCoverTheSamePixelsAsTwoColourOnes) {
  // The game fills every figure with pen and brush alike, which takes a shorter way than telling
  // the pen's edges from the brush; the pixels covered must be the same either way.
  std::mt19937 random(11);
  auto pick = [&](int ALo, int AHi) { return std::uniform_int_distribution<int>(ALo, AHi)(random); };
  for (int i = 0; i < 400; ++i) {
    const int l = pick(-8, 20), t = pick(-8, 20), r = l + pick(0, 22), b = t + pick(0, 22);
    const int x1 = pick(-30, 50), y1 = pick(-30, 50), x2 = i % 9 == 0 ? x1 : pick(-30, 50), y2 = pick(-30, 50);
    const int width = pick(1, 4);
    const bool pie = i % 2 == 0;
    auto draw = [&](TFixture& AF) {
      AF.Canvas.Pen.Width = width;
      if (pie) {
        AF.Canvas.Pie(l, t, r, b, x1, y1, x2, y2);
      } else {
        AF.Canvas.Ellipse(l, t, r, b);
      }
    };
    TFixture one(24, 24), two(24, 24);
    one.Canvas.Pen.Color = one.Canvas.Brush.Color = White;
    draw(one);
    draw(two);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(one.Canvas.Pixel(x, y) == White, two.Canvas.Pixel(x, y) != 0)
            << (pie ? "pie " : "ellipse ") << l << "," << t << "," << r << "," << b << " rays " << x1 << "," << y1
            << " " << x2 << "," << y2 << " w" << width << " at " << x << "," << y;
  }
}

// ---- Clipping ------------------------------------------------------------------------------------

TEST(Canvas, DrawingBeyondTheEdgesNeverWritesOutside) {
  // 5 x 3 pixels: each row has one byte of padding, and the buffer one spare byte; drawing
  // everywhere in white must leave them all zero (AddressSanitizer catches the rest).
  TBitmap bitmap;
  bitmap.SetSize(5, 3);
  TCanvas& c = bitmap.Canvas();
  c.Pen.Color = White;
  c.Brush.Color = White;
  const int far = INT_MAX, near = 1 << 21;
  for (int width : {1, 2, 5, 40}) {
    c.Pen.Width = width;
    const int lines[][4] = {{-10, -10, 20, 20},     {-far, 1, far, 1},        {1, -far, 1, far},
                            {-far, -far, far, far}, {far, -near, -near, far}, {-3, 2, 8, 1},
                            {2, -5, 3, 9},          {-near, 0, near, 2},      {4, 1, far, far}};
    for (const auto& l : lines) {
      c.MoveTo(l[0], l[1]);
      c.LineTo(l[2], l[3]);
    }
    const int boxes[][4] = {{-4, -4, 9, 7}, {-far, -far, far, far}, {3, -2, 40, 30}, {-30, 1, 2, 2}};
    for (const auto& b : boxes) {
      c.Ellipse(b[0], b[1], b[2], b[3]);
      c.Pie(b[0], b[1], b[2], b[3], 0, 0, 5, 3);
      c.Chord(b[0], b[1], b[2], b[3], 5, 0, far, -far);
    }
  }
  c.FillRect(-far, -far, far, far);
  c.SetPixel(-1, 0, White);
  c.SetPixel(5, 0, White);
  c.SetPixel(0, 3, White);
  EXPECT_EQ(c.Pixel(-1, 0), 0u);
  EXPECT_EQ(c.Pixel(5, 2), 0u);
  EXPECT_EQ(c.Pixel(4, 2), White);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(bitmap.Scanline(y)[15], 0) << "padding of row " << y;
  EXPECT_EQ(bitmap.Bits()[3 * bitmap.Stride()], 0) << "spare byte";
}

// Thousands of random primitives of every kind, on bitmaps from 1 x 1 up, in and far beyond the
// edges, with one-colour and two-colour pens of many widths: the pixels they leave, row padding
// and spare byte included, fold into one FNV-1a digest. A rework of the rasteriser must keep it;
// a change of what is drawn changes it, and then the new value is recorded here with the reason.
TEST(Canvas, RandomPrimitivesLeaveTheRecordedPixels) {
  std::mt19937 random(2026);
  auto pick = [&](int ALo, int AHi) { return std::uniform_int_distribution<int>(ALo, AHi)(random); };
  uint64_t digest = 1469598103934665603u;
  const int sizes[][2] = {{1, 1}, {5, 3}, {17, 9}, {64, 48}, {203, 101}};
  for (auto [width, height] : sizes) {
    const int span = std::max(width, height) * 2;
    auto coordinate = [&] {
      const int kind = pick(0, 19);
      return kind == 0 ? pick(-INT_MAX, INT_MAX) : kind == 1 ? pick(-(1 << 22), 1 << 22) : pick(-span, span);
    };
    for (int round = 0; round < 400; ++round) {
      TBitmap bitmap, source;
      bitmap.SetSize(width, height);
      source.SetSize(pick(1, 40), pick(1, 30));
      for (int i = 0; i < source.Stride() * source.Height(); ++i) source.Bits()[i] = static_cast<uint8_t>(random());
      TCanvas& c = bitmap.Canvas();
      for (int k = 0; k < 12; ++k) {
        c.Pen.Width = pick(0, 1) ? pick(0, 3) : pick(1, 25);
        c.Pen.Color = static_cast<TColor>(random()) & 0xFFFFFF;
        c.Brush.Color = pick(0, 2) ? static_cast<TColor>(random()) & 0xFFFFFF : c.Pen.Color;
        // Arguments are drawn one statement at a time: their order of evaluation is fixed.
        int v[8];
        switch (pick(0, 8)) {
          case 0:
          case 7: {
            const bool straight = pick(0, 1) == 1;
            for (int& x : v) x = coordinate();
            if (straight) (pick(0, 1) ? v[2] : v[3]) = pick(0, 1) ? v[0] : v[1];
            c.MoveTo(v[0], v[1]);
            c.LineTo(v[2], v[3]);
            break;
          }
          case 1:
            for (int& x : v) x = coordinate();
            c.FillRect(v[0], v[1], v[2], v[3]);
            break;
          case 2:
            for (int& x : v) x = coordinate();
            c.Ellipse(v[0], v[1], v[2], v[3]);
            break;
          case 3:
            for (int& x : v) x = coordinate();
            c.Pie(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
          case 4:
            for (int& x : v) x = coordinate();
            c.Chord(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
          case 5:
            for (int& x : v) x = coordinate();
            c.StretchDraw(v[0], v[1], v[2], v[3], source);
            break;
          case 6:
            for (int& x : v) x = coordinate();
            c.SetPixel(v[0] / 2, v[1] / 2, static_cast<TColor>(v[2]));
            break;
          default: {
            for (int& x : v) x = coordinate();
            const int r = pick(0, 12);  // a small disc with a mouth, as the game draws them
            c.Pie(v[0] - r, v[1] - r, v[0] + r, v[1] + r, v[2], v[3], v[4], v[5]);
            break;
          }
        }
      }
      for (int i = 0; i < bitmap.Stride() * bitmap.Height() + 1; ++i) {
        digest ^= bitmap.Bits()[i];
        digest *= 1099511628211u;
      }
    }
  }
  // Last changed when Pie and Chord came to hold the outline as GDI's four quadrant walks one after
  // another, which moved the arc's ends in boxes with a side of 1 or 2 and in flat boxes.
  EXPECT_EQ(digest, 3246852667051101881u);
}

// The canvas keeps the outlines of the last few round figures by the box's size: a figure drawn
// from one kept elsewhere, whole or cut by the edges, leaves what a canvas that never drew leaves.
TEST(Canvas, RoundFiguresOfASizeDrawnBeforeMatchFreshOnes) {
  std::mt19937 random(3);
  auto pick = [&](int ALo, int AHi) { return std::uniform_int_distribution<int>(ALo, AHi)(random); };
  const int sides[] = {1, 2, 3, 4, 7, 12, 13, 20, 21, 33, 64, 65};
  TBitmap warm;
  warm.SetSize(48, 40);
  for (int round = 0; round < 3000; ++round) {
    const int w = sides[pick(0, std::size(sides) - 1)], h = pick(0, 3) ? w : sides[pick(0, std::size(sides) - 1)];
    const int kind = pick(0, 2), pen = pick(1, 5);
    const TColor brush = pick(0, 2) ? Blue : Red;
    const int rays[4] = {pick(-70, 70), pick(-70, 70), pick(-70, 70), pick(-70, 70)};
    auto draw = [&](TCanvas& c, int AL, int AT) {
      c.Pen.Width = pen;
      c.Pen.Color = Red;
      c.Brush.Color = brush;
      const int cx = AL + w / 2, cy = AT + h / 2;
      if (kind == 0) c.Ellipse(AL, AT, AL + w, AT + h);
      if (kind == 1) c.Pie(AL, AT, AL + w, AT + h, cx + rays[0], cy + rays[1], cx + rays[2], cy + rays[3]);
      if (kind == 2) c.Chord(AL, AT, AL + w, AT + h, cx + rays[0], cy + rays[1], cx + rays[2], cy + rays[3]);
    };
    warm.Canvas().Brush.Color = 0;
    draw(warm.Canvas(), pick(-w - 8, 56), pick(-h - 8, 48));  // keeps the outline of this size (or finds it kept)
    warm.Canvas().Brush.Color = 0;
    warm.Canvas().FillRect(0, 0, warm.Width(), warm.Height());
    const int l = pick(-w - 4, 52), t = pick(-h - 4, 44);
    draw(warm.Canvas(), l, t);
    TBitmap fresh;
    fresh.SetSize(warm.Width(), warm.Height());
    draw(fresh.Canvas(), l, t);
    ASSERT_TRUE(std::equal(warm.Bits(), warm.Bits() + warm.Stride() * warm.Height(), fresh.Bits()))
        << "kind " << kind << " box " << w << " x " << h << " at " << l << ", " << t << " pen " << pen;
  }
}

TEST(Canvas, ClippingNeverMovesThePixelsThatRemain) {
  // Each figure is drawn across the edges of a 16 x 16 bitmap and, shifted by 16, wholly inside
  // a 48 x 48 one: the 16 x 16 window of the large picture must match the small one exactly.
  using TDraw = void (*)(TCanvas&, int);
  const TDraw draws[] = {
      [](TCanvas& c, int o) { c.Pen.Width = 1, c.MoveTo(o - 9, o - 4), c.LineTo(o + 23, o + 11); },
      [](TCanvas& c, int o) { c.Pen.Width = 1, c.MoveTo(o + 5, o - 12), c.LineTo(o + 12, o + 27); },
      [](TCanvas& c, int o) { c.Pen.Width = 1, c.MoveTo(o + 20, o + 3), c.LineTo(o - 6, o + 14); },
      [](TCanvas& c, int o) { c.Pen.Width = 2, c.MoveTo(o - 7, o + 2), c.LineTo(o + 21, o + 13); },
      [](TCanvas& c, int o) { c.Pen.Width = 5, c.MoveTo(o + 3, o - 8), c.LineTo(o + 14, o + 20); },
      [](TCanvas& c, int o) { c.Pen.Width = 5, c.MoveTo(o - 3, o + 1), c.LineTo(o + 12, o + 1); },
      [](TCanvas& c, int o) { c.Pen.Width = 3, c.Ellipse(o - 6, o + 4, o + 9, o + 21); },
      [](TCanvas& c, int o) { c.Pen.Width = 2, c.Pie(o + 6, o - 7, o + 23, o + 9, o + 30, o, o + 30, o + 3); },
      [](TCanvas& c, int o) { c.Pen.Width = 1, c.Chord(o - 8, o - 8, o + 12, o + 12, o + 12, o, o - 8, o + 9); },
      [](TCanvas& c, int o) { c.FillRect(o - 3, o + 10, o + 7, o + 30); },
  };
  int index = 0;
  for (TDraw draw : draws) {
    SCOPED_TRACE(index++);
    TFixture small, large(48, 48);
    draw(small.Canvas, 0);
    draw(large.Canvas, 16);
    std::vector<std::string> window;
    for (const std::string& row : Picture(large.Bitmap)) window.push_back(row.substr(16, 16));
    window.erase(window.begin(), window.begin() + 16);
    window.resize(16);
    EXPECT_EQ(Picture(small.Bitmap), window) << "small" << Show(Picture(small.Bitmap)) << "large" << Show(window);
  }
}

TEST(Canvas, EmptyBitmapTakesAnyDrawing) {
  TBitmap bitmap;
  TCanvas& c = bitmap.Canvas();
  c.Pen.Width = 5;
  c.MoveTo(0, 0);
  c.LineTo(10, 10);
  c.FillRect(0, 0, 10, 10);
  c.Ellipse(0, 0, 10, 10);
  c.Pie(0, 0, 10, 10, 0, 0, 10, 10);
  c.SetPixel(0, 0, White);
  EXPECT_EQ(c.Pixel(0, 0), 0u);
  TBitmap source;
  source.SetSize(4, 4);
  c.StretchDraw(0, 0, 10, 10, source);
  source.Canvas().StretchDraw(0, 0, 4, 4, bitmap);
}

// ---- StretchDraw ---------------------------------------------------------------------------------

// A source whose every pixel has its own colour: blue = 1 + x, green = 1 + y.
void MakeNumbered(TBitmap& ABitmap, int AWidth, int AHeight) {
  ABitmap.SetSize(AWidth, AHeight);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x)
      ABitmap.Canvas().SetPixel(x, y, static_cast<TColor>((1 + x) << 16 | (1 + y) << 8 | 0x80));
}

// Which source column and row each destination pixel shows ("" for untouched).
std::string Source(TCanvas& ACanvas, int AX, int AY) {
  const TColor c = ACanvas.Pixel(AX, AY);
  if (c == 0) return "";
  return std::to_string(static_cast<int>(c >> 16) - 1) + "," + std::to_string(static_cast<int>(c >> 8 & 0xFF) - 1);
}

// The source pixel GDI's COLORONCOLOR stretch gives destination pixel AAt of ADest: the tables
// below pin it down by hand; the long-row and random tests check the fast paths against it.
int64_t StretchSource(int64_t AAt, int64_t ASource, int64_t ADest, bool AColumn) {
  if (ADest >= ASource) return static_cast<int64_t>(std::ceil((AAt + 0.5) * ASource / ADest)) - 1;
  if (!AColumn) return static_cast<int64_t>(std::floor(static_cast<double>(AAt) * ASource / ADest + 0.5));
  if (ADest == 1) return ASource - 2;
  return static_cast<int64_t>(std::floor(static_cast<double>(AAt + 1) * ASource / ADest - 0.5));
}

TEST(Canvas, StretchDrawMapsEachDestinationPixelAsGdiDoes) {
  struct TCase {
    const char* Name;
    int SourceW, SourceH, L, T, R, B;
    std::vector<int> Columns, Rows;  // source column per destination column from L, row per row from T
  };
  const TCase cases[] = {
      {"twice up", 3, 2, 0, 0, 6, 4, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1}},
      // Shrinking keeps the last column and the first row of each group.
      {"half down", 8, 6, 0, 0, 4, 3, {1, 3, 5, 7}, {0, 2, 4}},
      {"3 into 5", 3, 3, 0, 0, 5, 5, {0, 0, 1, 2, 2}, {0, 0, 1, 2, 2}},
      {"7 into 3", 7, 2, 0, 0, 3, 2, {1, 4, 6}, {0, 1}},
      {"7 into 1", 7, 7, 0, 0, 1, 1, {5}, {0}},
      {"offset, same size", 3, 2, 4, 1, 7, 3, {0, 1, 2}, {0, 1}},
      // The middle pixel's centre falls on the boundary between the source pixels: the one before.
      {"offset, 2 into 5", 2, 2, 2, 3, 7, 8, {0, 0, 0, 1, 1}, {0, 0, 0, 1, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap source, target;
    MakeNumbered(source, c.SourceW, c.SourceH);
    target.SetSize(10, 9);
    target.Canvas().StretchDraw(c.L, c.T, c.R, c.B, source);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= c.L && x < c.R && y >= c.T && y < c.B;
        const std::string want =
            inside ? std::to_string(c.Columns[x - c.L]) + "," + std::to_string(c.Rows[y - c.T]) : "";
        EXPECT_EQ(Source(target.Canvas(), x, y), want) << x << "," << y;
      }
  }
}

TEST(Canvas, StretchDrawFollowsTheRuleAlongWideRows) {
  // Long rows take the scaler's block copies; every pixel must still show the source pixel
  // StretchSource's, and the pixels either side of the rectangle stay untouched.
  struct TCase {
    int SourceW, L, R;
  };
  const TCase cases[] = {{200, 3, 290}, {250, 1, 131}, {101, 0, 300}, {64, 7, 71}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SourceW << " into " << c.R - c.L);
    TBitmap source, target;
    MakeNumbered(source, c.SourceW, 3);
    target.SetSize(300, 4);
    target.Canvas().StretchDraw(c.L, 0, c.R, 3, source);
    for (int x = 0; x < 300; ++x) {
      const bool inside = x >= c.L && x < c.R;
      const int64_t col = inside ? StretchSource(x - c.L, c.SourceW, c.R - c.L, true) : 0;
      EXPECT_EQ(Source(target.Canvas(), x, 1), inside ? std::to_string(col) + ",1" : "") << x;
    }
  }
}

TEST(Canvas, StretchDrawClipsAPartlyVisibleDestination) {
  TBitmap source, target;
  MakeNumbered(source, 4, 4);
  target.SetSize(5, 5);
  target.Canvas().StretchDraw(-2, -4, 6, 4, source);  // twice up, cut at the left, top and right
  EXPECT_EQ(Source(target.Canvas(), 0, 0), "1,2");
  EXPECT_EQ(Source(target.Canvas(), 1, 1), "1,2");
  EXPECT_EQ(Source(target.Canvas(), 2, 3), "2,3");
  EXPECT_EQ(Source(target.Canvas(), 4, 3), "3,3");
  EXPECT_EQ(Source(target.Canvas(), 4, 4), "");
  // Drawn again after a change of mapping, the columns follow the new one.
  target.Canvas().StretchDraw(0, 0, 2, 2, source);
  EXPECT_EQ(Source(target.Canvas(), 0, 0), "1,0");
  EXPECT_EQ(Source(target.Canvas(), 1, 0), "3,0");
  EXPECT_EQ(Source(target.Canvas(), 1, 1), "3,2");
}

TEST(Canvas, StretchDrawFollowsTheRuleForAnyMappingAndWritesNothingElse) {
  // Seeded mappings up, down and level, clipped on any side, into a padded bitmap full of noise:
  // every byte must be the rule's pixel inside the clipped rectangle and untouched everywhere
  // else, row padding and the spare byte included. One canvas draws them all, so each change of
  // mapping must replace the last one's plan.
  std::mt19937 random(5);
  auto pick = [&](int ALo, int AHi) { return std::uniform_int_distribution<int>(ALo, AHi)(random); };
  TBitmap target;
  for (int i = 0; i < 400; ++i) {
    TBitmap source;
    MakeNumbered(source, pick(1, 60), pick(1, 6));
    target.SetSize(pick(1, 70), pick(1, 6));
    const size_t bytes = static_cast<size_t>(target.Stride()) * target.Height() + 1;
    for (size_t k = 0; k < bytes; ++k) target.Bits()[k] = static_cast<uint8_t>(random());
    const std::vector<uint8_t> before(target.Bits(), target.Bits() + bytes);
    const int l = pick(-20, target.Width()), r = l + pick(1, 90), t = pick(-2, 2), b = t + pick(1, 8);
    target.Canvas().StretchDraw(l, t, r, b, source);
    for (size_t k = 0; k < bytes; ++k) {
      const int y = static_cast<int>(k / target.Stride()), x = static_cast<int>(k % target.Stride()) / 3;
      uint8_t want = before[k];
      if (y < target.Height() && x < target.Width() && x >= l && x < r && y >= t && y < b) {
        const int64_t sx = StretchSource(x - l, source.Width(), r - l, true);
        const int64_t sy = StretchSource(y - t, source.Height(), b - t, false);
        want = source.Scanline(static_cast<int>(sy))[3 * sx + k % target.Stride() % 3];
      }
      ASSERT_EQ(target.Bits()[k], want) << source.Width() << "x" << source.Height() << " into " << l << "," << t << ","
                                        << r << "," << b << " on " << target.Width() << "x" << target.Height()
                                        << ": byte " << k;
    }
  }
}

// ---- Recorder ------------------------------------------------------------------------------------

TEST(Canvas, RecorderCapturesCoordinatesAndPenAndBrush) {
  TFixture f;
  std::vector<TCanvasOp> ops;
  f.Canvas.SetRecorder(&ops);
  f.Canvas.Pen.Color = 0x00112233;
  f.Canvas.Pen.Width = 5;
  f.Canvas.MoveTo(1, 2);
  f.Canvas.LineTo(30, 4);
  f.Canvas.Brush.Color = 0x00445566;
  f.Canvas.Pie(0, 1, 10, 11, 20, 5, 20, 7);
  f.Canvas.SetPixel(3, 4, 0x00778899);
  f.Canvas.SetRecorder(nullptr);
  f.Canvas.FillRect(0, 0, 2, 2);
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].Kind, TCanvasOp::okMoveTo);
  EXPECT_EQ(ops[1].Kind, TCanvasOp::okLineTo);
  EXPECT_EQ((std::vector<int>{ops[1].X1, ops[1].Y1, ops[1].X2, ops[1].Y2}), (std::vector<int>{1, 2, 30, 4}));
  EXPECT_EQ(ops[1].PenColor, 0x00112233u);
  EXPECT_EQ(ops[1].PenWidth, 5);
  EXPECT_EQ(ops[2].Kind, TCanvasOp::okPie);
  EXPECT_EQ((std::vector<int>{ops[2].X1, ops[2].Y1, ops[2].X2, ops[2].Y2, ops[2].X3, ops[2].Y3, ops[2].X4, ops[2].Y4}),
            (std::vector<int>{0, 1, 10, 11, 20, 5, 20, 7}));
  EXPECT_EQ(ops[2].BrushColor, 0x00445566u);
  EXPECT_EQ(ops[3].Kind, TCanvasOp::okPixel);
  EXPECT_EQ(ops[3].BrushColor, 0x00778899u);
  // Recording does not replace drawing.
  EXPECT_EQ(f.Canvas.Pixel(3, 4), 0x00778899u);
}

}  // namespace
