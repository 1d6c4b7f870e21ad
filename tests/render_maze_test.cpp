// render_maze_test.cpp -- the maze drawing on recorded calls: edge geometry, side order, door, dots, blinking.
#include <algorithm>

#include "tests/render_fixture.h"

namespace {

constexpr TColor WallGlow = 0x00A52D0F, WallCore = 0x00FF8741;
constexpr TColor FlashGlow = 0x008C7878, FlashCore = 0x00FFFFFF;
constexpr TColor DoorGlow = 0x0078288C, DoorCore = 0x00EBAFFF;

struct TLine {
  int X1, Y1, X2, Y2;
  TColor Color;
  int Width;
  bool operator==(const TLine&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TLine& A) {
  return AOut << "(" << A.X1 << "," << A.Y1 << ")-(" << A.X2 << "," << A.Y2 << ") 0x" << std::hex << A.Color << std::dec
              << "/" << A.Width;
}

// A glow line is a wide stroke under a thin one, both over the same points.
std::vector<TLine> GlowLine(int AX1, int AY1, int AX2, int AY2, TColor AGlow, TColor ACore) {
  return {{AX1, AY1, AX2, AY2, AGlow, 5}, {AX1, AY1, AX2, AY2, ACore, 2}};
}

class MazeDrawTest : public RenderTest {
 protected:
  void Fill(char16_t ACode) { std::fill(std::begin(State().FGrid), std::end(State().FGrid), ACode); }
  void Set(int AC, int AR, char16_t ACode) { State().FGrid[CellIndex(AC, AR)] = ACode; }
  void Draw() {
    Ops.clear();
    Form().DrawMaze(Canvas());
  }
  std::vector<TLine> Lines() const {
    std::vector<TLine> r;
    for (const TCanvasOp& op : Ops) {
      if (op.Kind == TCanvasOp::okLineTo) r.push_back({op.X1, op.Y1, op.X2, op.Y2, op.PenColor, op.PenWidth});
    }
    return r;
  }
  // Each LineTo must start from its own MoveTo, or a stroke would join the previous edge.
  void ExpectEveryLineMovedToFirst() const {
    for (size_t i = 0; i < Ops.size(); ++i)
      if (Ops[i].Kind == TCanvasOp::okLineTo) {
        ASSERT_GT(i, 0u);
        EXPECT_EQ(Ops[i - 1].Kind, TCanvasOp::okMoveTo);
      }
  }
};

std::vector<TLine> Concat(std::initializer_list<std::vector<TLine>> AParts) {
  std::vector<TLine> r;
  for (const auto& p : AParts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

TEST_F(MazeDrawTest, LoneWallGetsFourEdgesTwoPixelsInsideItsCellTopBottomLeftRight) {
  Fill(u' ');
  Set(5, 5, u'#');  // centre (325, 189)
  Draw();
  EXPECT_EQ(
      Lines(),
      Concat({GlowLine(314, 180, 336, 180, WallGlow, WallCore), GlowLine(314, 198, 336, 198, WallGlow, WallCore),
              GlowLine(316, 178, 316, 200, WallGlow, WallCore), GlowLine(334, 178, 334, 200, WallGlow, WallCore)}));
  ExpectEveryLineMovedToFirst();
  EXPECT_EQ(Canvas().Pen.Width, 2);
}

TEST_F(MazeDrawTest, SidesFacingTheBorderOrOtherWallsGetNoEdge) {
  Fill(u'#');
  Draw();
  EXPECT_TRUE(Ops.empty());

  // The corner wall in an open field: its top and left face the border.
  Fill(u' ');
  Set(0, 0, u'#');
  Set(27, 30, u'#');
  Draw();
  EXPECT_EQ(Lines(), Concat({GlowLine(204, 88, 226, 88, WallGlow, WallCore),       // (0, 0) bottom
                             GlowLine(224, 68, 224, 90, WallGlow, WallCore),       // (0, 0) right
                             GlowLine(798, 730, 820, 730, WallGlow, WallCore),     // (27, 30) top
                             GlowLine(800, 728, 800, 750, WallGlow, WallCore)}));  // (27, 30) left
}

TEST_F(MazeDrawTest, DoorIsABarThroughItsCellAndTheWallsAroundItFaceIt) {
  Fill(u'#');
  Set(6, 5, u'-');  // centre (347, 189)
  Draw();
  // Cell by cell, row by row: the wall above, then the row of the door, then the wall below.
  EXPECT_EQ(Lines(), Concat({GlowLine(336, 176, 358, 176, WallGlow, WallCore),     // (6, 4) bottom
                             GlowLine(334, 178, 334, 200, WallGlow, WallCore),     // (5, 5) right
                             GlowLine(336, 189, 358, 189, DoorGlow, DoorCore),     // the door
                             GlowLine(360, 178, 360, 200, WallGlow, WallCore),     // (7, 5) left
                             GlowLine(336, 202, 358, 202, WallGlow, WallCore)}));  // (6, 6) top
}

TEST_F(MazeDrawTest, DotIsAFourPixelSquareAndAnEatenOneDrawsNothing) {
  Fill(u' ');
  Draw();
  EXPECT_TRUE(Ops.empty());
  Set(5, 5, u'.');
  Canvas().Pen.Width = 9;
  Draw();
  ASSERT_EQ(Ops.size(), 1u);
  EXPECT_EQ(Ops[0].Kind, TCanvasOp::okFillRect);
  EXPECT_EQ((std::array{Ops[0].X1, Ops[0].Y1, Ops[0].X2, Ops[0].Y2}), (std::array{323, 187, 327, 191}));
  EXPECT_EQ(Ops[0].BrushColor, 0x00A5D2FFu);
}

struct TBlinkCase {
  double Time;
  bool Shown;
};

TEST_F(MazeDrawTest, PelletsShowOnlyWhileFracOfFourTimesTheClockIsAboveAQuarter) {
  Fill(u' ');
  Set(5, 5, u'o');
  for (TBlinkCase c : {TBlinkCase{1.0, false}, {0.1, true}, {0.0625, false}, {0.3, false}, {0.45, true}}) {
    State().FGameTime = c.Time;
    Canvas().Pen.Width = 9;  // the width is whatever the drawing before left
    Draw();
    ASSERT_EQ(Ops.size(), c.Shown ? 1u : 0u) << "t " << c.Time;
    if (!c.Shown) continue;
    const TCanvasOp& op = Ops[0];
    EXPECT_EQ(op.Kind, TCanvasOp::okEllipse);
    EXPECT_EQ((std::array{op.X1, op.Y1, op.X2, op.Y2}), (std::array{319, 183, 331, 195}));
    EXPECT_EQ(op.BrushColor, 0x008CEBFFu);
    EXPECT_EQ(op.PenColor, 0x008CEBFFu);
    EXPECT_EQ(op.PenWidth, 9);
  }
}

struct TFlashCase {
  TGobState State;
  double Time;
  bool Flash;
};

TEST_F(MazeDrawTest, WallsFlashOnlyInStageClearInTheSecondHalfOfEachSixthOfASecond) {
  Fill(u'#');
  Set(6, 5, u'-');
  for (TFlashCase c : {TFlashCase{gsStageClear, 2.0, false},
                       {gsStageClear, 2.1, true},
                       {gsStageClear, 0.25, false},  // frac(1.5) = 0.5 exactly
                       {gsPlaying, 2.1, false},
                       {gsGameOver, 2.1, false}}) {
    State().FState = c.State;
    State().FGameTime = c.Time;
    Draw();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 10u);
    SCOPED_TRACE(c.Time);
    EXPECT_EQ(lines[0].Color, c.Flash ? FlashGlow : WallGlow);
    EXPECT_EQ(lines[1].Color, c.Flash ? FlashCore : WallCore);
    EXPECT_EQ(lines[4].Color, DoorGlow);  // the door never flashes
    EXPECT_EQ(lines[5].Color, DoorCore);
  }
}

}  // namespace
