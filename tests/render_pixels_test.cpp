// render_pixels_test.cpp -- where the picture is the point: blinking pellets, flashing walls, the skirt, eaten dots.
#include <algorithm>
#include <numbers>

#include "tests/render_fixture.h"

namespace {

constexpr TColor Black = 0;

class PixelsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Canvas().SetRecorder(nullptr);
    std::fill(std::begin(State().FGrid), std::end(State().FGrid), u' ');
  }
  void Set(int AC, int AR, char16_t ACode) { State().FGrid[CellIndex(AC, AR)] = ACode; }
  void Clear() {
    Canvas().Brush.Color = Black;
    Canvas().FillRect(0, 0, StageWidth, StageHeight);
    Canvas().Pen.Width = 2;  // as the HUD text leaves it
  }
  void DrawMaze() {
    Clear();
    Form().DrawMaze(Canvas());
  }
  TColor At(int AX, int AY) {
    const uint8_t* p = State().FBackBuffer->Scanline(AY) + AX * 3;
    return p[2] | p[1] << 8 | p[0] << 16;
  }
  bool AllBlack(int ALeft, int ATop, int ARight, int ABottom) {
    for (int y = ATop; y < ABottom; ++y)
      for (int x = ALeft; x < ARight; ++x)
        if (At(x, y) != Black) return false;
    return true;
  }
};

TEST_F(PixelsTest, PelletIsHiddenAtAQuarterAndShownBeyond) {
  Set(5, 5, u'o');             // centre (325, 189)
  State().FGameTime = 0.0625;  // frac(4 t) = 0.25 exactly
  DrawMaze();
  EXPECT_TRUE(AllBlack(314, 178, 336, 200));
  State().FGameTime = 0.1;  // frac(4 t) = 0.4
  DrawMaze();
  EXPECT_EQ(At(325, 189), 0x008CEBFFu);
  EXPECT_EQ(At(320, 189), 0x008CEBFFu);
  EXPECT_EQ(At(317, 189), Black);  // 12 px across, no more
}

TEST_F(PixelsTest, WallsFlashWhiteOverGreyInStageClear) {
  Set(5, 5, u'#');  // its top edge runs along y 180, the glow two rows either side
  State().FState = gsStageClear;
  State().FGameTime = 2.0;
  DrawMaze();
  EXPECT_EQ(At(325, 180), 0x00FF8741u);
  EXPECT_EQ(At(325, 178), 0x00A52D0Fu);
  State().FGameTime = 2.1;
  DrawMaze();
  EXPECT_EQ(At(325, 180), 0x00FFFFFFu);
  EXPECT_EQ(At(325, 178), 0x008C7878u);
}

TEST_F(PixelsTest, EatenDotLeavesItsCellBlack) {
  Set(5, 5, u'.');
  DrawMaze();
  EXPECT_EQ(At(324, 188), 0x00A5D2FFu);
  EXPECT_FALSE(AllBlack(314, 178, 336, 200));
  Set(5, 5, u' ');
  DrawMaze();
  EXPECT_TRUE(AllBlack(314, 178, 336, 200));
}

TEST_F(PixelsTest, SkirtTeethSwingAQuarterPeriodOn) {
  TGhost g;
  g.X = 5;  // centre (325, 189): the teeth hang from row 196
  g.Y = 5;
  g.Dir = 1;
  g.Mode = gmChase;
  g.ColorCore = 0x004141FF;
  const struct {
    double Time;
    TColor OuterLow, MiddleLow;  // just below a level skirt: row 199 outer, row 197 middle
  } cases[] = {{0, Black, g.ColorCore}, {std::numbers::pi / 32, g.ColorCore, Black}};
  for (const auto& c : cases) {
    State().FGameTime = c.Time;
    Clear();
    Form().DrawGhost(Canvas(), g);
    SCOPED_TRACE(c.Time);
    EXPECT_EQ(At(317, 199), c.OuterLow);
    EXPECT_EQ(At(332, 199), c.OuterLow);
    EXPECT_EQ(At(325, 197), c.MiddleLow);
    EXPECT_EQ(At(321, 197), Black);        // the gap between the teeth
    EXPECT_EQ(At(325, 195), g.ColorCore);  // the trunk
  }
}

}  // namespace
