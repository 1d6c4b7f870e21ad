// render_sprites_test.cpp -- Gob, the ghosts and the cherries on recorded calls.
#include <algorithm>
#include <array>
#include <numbers>

#include "tests/render_fixture.h"

namespace {

using TBox = std::array<int, 4>;
// For pies, chords, ellipses and filled rectangles these four numbers are the bounding box. For a
// line they are its start and end points, so a box may run backwards, as the stalks do with y from
// 455 up to 445.
TBox Box(const TCanvasOp& AOp) { return {AOp.X1, AOp.Y1, AOp.X2, AOp.Y2}; }
// The end points of the two radial lines that cut a pie or chord, first ray first. Their order
// matters, because swapping them would select the other part of the ellipse.
TBox Rays(const TCanvasOp& AOp) { return {AOp.X3, AOp.Y3, AOp.X4, AOp.Y4}; }

// A TColor keeps red in its lowest byte, so 0x0028EBFF is red FF, green EB, blue 28: a yellow.
constexpr TColor GobColor = 0x0028EBFF;
constexpr TColor FrightBlue = 0x00FF4B2D;

using SpritesTest = RenderTest;

// Kind is not compared when Ops is 0, so the okPie in those rows is just a filler.
struct TMouthCase {
  double Mouth;
  int Ops;  // 0 nothing, else the one shape's kind
  TCanvasOp::TKind Kind;
};

// The rows sit close to both limits: 0.02 still gives the full disc and 0.021 the first pie, while
// at pi - 0.05 the mouth has swallowed the whole shape and nothing is drawn.
TEST_F(SpritesTest, GobIsAFullDiscUpToTinyMouthsAndVanishesNearPi) {
  const TMouthCase cases[] = {{0, 1, TCanvasOp::okEllipse},
                              {0.02, 1, TCanvasOp::okEllipse},
                              {0.021, 1, TCanvasOp::okPie},
                              {3.0, 1, TCanvasOp::okPie},
                              {std::numbers::pi - 0.05, 0, TCanvasOp::okPie},
                              {std::numbers::pi, 0, TCanvasOp::okPie}};
  for (const TMouthCase& c : cases) {
    // Calls pile up in Ops, so each case must empty it first or the count and Ops[0] would belong
    // to an earlier one.
    Ops.clear();
    Canvas().Pen.Width = 1;
    Form().DrawGob(Canvas(), 1, 100, 100, 10, c.Mouth);
    // Has to be an ASSERT: with too few calls recorded, reading Ops[0] below would run past the
    // end.
    ASSERT_EQ(static_cast<int>(Ops.size()), c.Ops) << "mouth " << c.Mouth;
    if (!c.Ops) continue;
    EXPECT_EQ(Ops[0].Kind, c.Kind) << "mouth " << c.Mouth;
    EXPECT_EQ(Box(Ops[0]), (TBox{90, 90, 110, 110}));
    EXPECT_EQ(Ops[0].BrushColor, GobColor);
    EXPECT_EQ(Ops[0].PenColor, GobColor);
    EXPECT_EQ(Ops[0].PenWidth, 1);  // inherited, never set here
  }
}

// Screen y grows downwards, so the sine is subtracted. Facing right, the first ray ends at (100 +
// 43.88, 100 - 23.97), rounded to (144, 76), and the second mirrors it at (144, 124).
TEST_F(SpritesTest, GobMouthRaysRunFromFacingPlusMouthToFacingMinusMouthFiftyPixelsOut) {
  // 50 x (cos 0.5, sin 0.5) = (43.88, 23.97).
  const std::pair<int, TBox> cases[] = {
      {1, {144, 76, 144, 124}},  // right: upper edge first
      {0, {76, 56, 124, 56}},    // up: towards smaller y
      {3, {56, 124, 56, 76}},    // left
      {2, {124, 144, 76, 144}},  // down
      {9, {124, 144, 76, 144}},  // any other direction faces down
  };
  for (const auto& [dir, rays] : cases) {
    Ops.clear();
    Form().DrawGob(Canvas(), dir, 100, 100, 4, 0.5);  // the rays do not depend on the radius
    ASSERT_EQ(Ops.size(), 1u);
    EXPECT_EQ(Ops[0].Kind, TCanvasOp::okPie);
    EXPECT_EQ(Rays(Ops[0]), rays) << "dir " << dir;
  }
}

// AX and AY are in tiles, 22 px each, with tile 0 centred at (215, 79): X 8.0 gives 215 + 176 =
// 391 and Y 9.2 gives 79 + 202.4 = 281.4.
TGhost GhostAt(double AX, double AY, int ADir, TGhostMode AMode, TColor ACore = 0x004141FF) {
  TGhost g;
  g.X = AX;
  g.Y = AY;
  g.Dir = ADir;
  g.Mode = AMode;
  g.ColorCore = ACore;
  g.ColorGlow = 0x00010101;  // takes no part in drawing
  return g;
}

// Later tests index into this same call order: 0 to 4 are the body, 5 and 6 the whites, 7 and 8
// the pupils. A change to the drawing order must be carried through to them.
TEST_F(SpritesTest, GhostIsHeadTrunkTeethWhitesAndPupilsEachPointRoundedOnItsOwn) {
  State().FGameTime = 0;  // level skirt
  Canvas().Pen.Width = 2;
  Form().DrawGhost(Canvas(), GhostAt(8.0, 9.2, 1, gmChase));  // centre (391, 281.4)
  using K = TCanvasOp;
  const std::pair<TCanvasOp::TKind, TBox> expected[] = {
      {K::okChord, {381, 271, 401, 291}},     // head
      {K::okFillRect, {381, 281, 401, 289}},  // trunk
      {K::okFillRect, {381, 288, 386, 291}},  // teeth
      {K::okFillRect, {389, 288, 394, 291}}, {K::okFillRect, {396, 288, 401, 291}},
      {K::okEllipse, {384, 275, 390, 282}},                                         // whites
      {K::okEllipse, {392, 275, 398, 282}},  {K::okEllipse, {388, 277, 391, 280}},  // pupils, 2 px to the right
      {K::okEllipse, {396, 277, 399, 280}},
  };
  ASSERT_EQ(Ops.size(), std::size(expected));
  for (size_t i = 0; i < Ops.size(); ++i) {
    EXPECT_EQ(Ops[i].Kind, expected[i].first) << i;
    EXPECT_EQ(Box(Ops[i]), expected[i].second) << i;
    // The width set before the call must come through every shape unchanged.
    EXPECT_EQ(Ops[i].PenWidth, 2) << i;
  }
  EXPECT_EQ(Rays(Ops[0]), (TBox{401, 281, 381, 281}));  // right to left over the top: the upper half
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Ops[i].BrushColor, 0x004141FFu) << i;
  EXPECT_EQ(Ops[0].PenColor, 0x004141FFu);
  EXPECT_EQ(Ops[5].BrushColor, 0x00FFFFFFu);
  EXPECT_EQ(Ops[5].PenColor, 0x00FFFFFFu);
  EXPECT_EQ(Ops[7].BrushColor, 0x00DC3C14u);
  EXPECT_EQ(Ops[7].PenColor, 0x00DC3C14u);
}

TEST_F(SpritesTest, GhostAndGobPointsAreRoundedOneByOneFromTheUnroundedCentre) {
  // Centre (220.5, 84.5): an odd offset lands on a half, which goes to the even side, so
  // rounding the centre first would move every such edge by a pixel.
  Form().DrawGhost(Canvas(), GhostAt(0.25, 0.25, 1, gmChase));
  // The left white shows the difference: 220.5 - 7 = 213.5 goes to 214, while a centre rounded to
  // 220 first would give 213.
  const TBox ghost[] = {
      {210, 74, 230, 94},                                          // head
      {210, 84, 230, 92},                                          // trunk
      {210, 92, 216, 94}, {218, 92, 224, 94}, {226, 92, 230, 94},  // teeth from round(91.5)
      {214, 78, 220, 86}, {222, 78, 228, 86},                      // whites
      {218, 80, 220, 84}, {226, 80, 228, 84},                      // pupils
  };
  ASSERT_EQ(Ops.size(), std::size(ghost));
  for (size_t i = 0; i < Ops.size(); ++i) EXPECT_EQ(Box(Ops[i]), ghost[i]) << i;

  Ops.clear();
  Form().DrawGob(Canvas(), 1, 220.5, 84.5, 11, 0);
  ASSERT_EQ(Ops.size(), 1u);
  // Starting from a rounded centre of (220, 84) would give 209, 73, 231, 95 instead.
  EXPECT_EQ(Box(Ops[0]), (TBox{210, 74, 232, 96}));  // 209.5, 73.5, 231.5, 95.5
}

// Looking straight ahead, the left pupil spans x 386 to 389 and y 277 to 280. Each valid direction
// shifts that box by 2 px along one axis, and a direction outside 0 to 3 must not shift it at all.
TEST_F(SpritesTest, PupilsLookTheWayTheGhostHeads) {
  const std::pair<int, TBox> cases[] = {{3, {384, 277, 387, 280}},
                                        {0, {386, 275, 389, 278}},
                                        {2, {386, 279, 389, 282}},
                                        {-1, {386, 277, 389, 280}},  // a stray direction looks straight ahead
                                        {4, {386, 277, 389, 280}}};
  for (const auto& [dir, pupil] : cases) {
    Ops.clear();
    Form().DrawGhost(Canvas(), GhostAt(8.0, 9.2, dir, gmScatter));
    ASSERT_EQ(Ops.size(), 9u);
    EXPECT_EQ(Box(Ops[7]), pupil) << "dir " << dir;
  }
}

struct TBodyCase {
  TGhostMode Mode;
  double FrightLeft, Time;
  TColor Body;
};

// White shows while frac(6 t) is above one half. The 2.2 row uses t 0.1, which would be white if
// flashing had begun, so it proves that 2.2 s left is still too early. The scatter row shows that
// a running fright timer alone does not recolour a ghost.
TEST_F(SpritesTest, BodyColourFollowsTheModeAndFlashesInTheLastStretchOfFright) {
  const TBodyCase cases[] = {
      {gmChase, 0, 0.1, 0x004141FF},           {gmScatter, 5, 0.1, 0x004141FF},    {gmFrightened, 3, 0.1, FrightBlue},
      {gmFrightened, 2.2, 0.1, FrightBlue},    {gmFrightened, 1, 0.1, 0x00FFFFFF},  // frac(0.6)
      {gmFrightened, 1, 1.0 / 15, FrightBlue},                                      // frac(0.4)
      {gmFrightened, 1, 0.25, FrightBlue},                                          // frac exactly 0.5
  };
  for (const TBodyCase& c : cases) {
    Ops.clear();
    State().FFrightTimer = c.FrightLeft;
    State().FGameTime = c.Time;
    Form().DrawGhost(Canvas(), GhostAt(8.0, 9.2, 1, c.Mode));
    ASSERT_FALSE(Ops.empty());
    EXPECT_EQ(Ops[0].Kind, TCanvasOp::okChord);
    EXPECT_EQ(Ops[0].BrushColor, c.Body) << "mode " << int(c.Mode) << " fright " << c.FrightLeft << " t " << c.Time;
    if (c.Mode != gmFrightened) continue;
    // The mouth's wide stroke takes the body colour of the moment, white ones included.
    const auto mouth =
        std::find_if(Ops.begin(), Ops.end(), [](const TCanvasOp& A) { return A.Kind == TCanvasOp::okLineTo; });
    // Stops here if no line was drawn, since the next check dereferences the iterator.
    ASSERT_NE(mouth, Ops.end());
    EXPECT_EQ(mouth->PenColor, c.Body) << "fright " << c.FrightLeft << " t " << c.Time;
  }
}

TEST_F(SpritesTest, FrightenedFaceIsTwoPaleDotsAndAMouthLineWithoutPupils) {
  State().FFrightTimer = 5;
  Form().DrawGhost(Canvas(), GhostAt(8.0, 9.2, 3, gmFrightened));
  // Five body shapes, two eye dots, then four calls for the mouth's two strokes.
  ASSERT_EQ(Ops.size(), 5u + 2 + 4);
  // The pen colour and width are copied from the recorded call itself, so they match by
  // construction. What is tested is the kind, the place and the brush colour.
  EXPECT_EQ(Ops[5], (TCanvasOp{TCanvasOp::okPixel, 387, 278, 387, 278, 0, 0, 0, 0, Ops[5].PenColor, Ops[5].PenWidth,
                               0x00AABEFF}));
  // The dots lie 4 px either side of the centre: 391 - 4 = 387 and 391 + 4 = 395.
  EXPECT_EQ(Ops[6].X1, 395);
  EXPECT_EQ(Ops[6].BrushColor, 0x00AABEFFu);
  // The mouth: a 4 px stroke in the body colour under a 1 px pale one.
  EXPECT_EQ(Ops[8].Kind, TCanvasOp::okLineTo);
  EXPECT_EQ(Box(Ops[8]), (TBox{385, 285, 397, 285}));
  EXPECT_EQ(Ops[8].PenColor, FrightBlue);
  EXPECT_EQ(Ops[8].PenWidth, 4);
  EXPECT_EQ(Ops[10].PenColor, 0x00AABEFFu);
  EXPECT_EQ(Ops[10].PenWidth, 1);
}

TEST_F(SpritesTest, EatenGhostIsEyesAlone) {
  Form().DrawGhost(Canvas(), GhostAt(8.0, 9.2, 1, gmEaten));
  // Without a body the whites move up to index 0, followed by the two pupils.
  ASSERT_EQ(Ops.size(), 4u);
  for (const TCanvasOp& op : Ops) EXPECT_EQ(op.Kind, TCanvasOp::okEllipse);
  EXPECT_EQ(Ops[0].BrushColor, 0x00FFFFFFu);
}

TEST_F(SpritesTest, SkirtTeethSwingInOppositePhase) {
  // A quarter period: the outer teeth reach 2 px lower, the middle one 2 px higher.
  State().FGameTime = std::numbers::pi / 32;
  Form().DrawGhost(Canvas(), GhostAt(8.0, 9.2, 1, gmChase));
  ASSERT_EQ(Ops.size(), 9u);
  // At rest each tooth ends 10 px below the centre, at round(291.4) = 291, so the swing is 2 px
  // each way.
  EXPECT_EQ(Ops[2].Y2, 293);  // round(281.4 + 12)
  EXPECT_EQ(Ops[3].Y2, 289);  // round(281.4 + 8)
  EXPECT_EQ(Ops[4].Y2, 293);
}

// Each stalk is a wide dark stroke with a thin bright one over it, and both stalks meet at (515,
// 445). The cherries come last, at indices 8 and 9, so they cover the lower stalk ends.
TEST_F(SpritesTest, CherriesHangOnGlowingStalksAndAreOutlinedOnePixelWide) {
  Form().DrawFruit(Canvas(), 512, 453);
  ASSERT_EQ(Ops.size(), 10u);
  EXPECT_EQ(Box(Ops[1]), (TBox{508, 455, 515, 445}));
  EXPECT_EQ(Ops[1].PenColor, 0x001E6E14u);
  EXPECT_EQ(Ops[1].PenWidth, 4);
  EXPECT_EQ(Ops[3].PenColor, 0x006EFF50u);
  EXPECT_EQ(Ops[3].PenWidth, 1);
  EXPECT_EQ(Box(Ops[5]), (TBox{517, 457, 515, 445}));
  EXPECT_EQ(Ops[8].Kind, TCanvasOp::okEllipse);
  EXPECT_EQ(Box(Ops[8]), (TBox{503, 451, 512, 460}));
  EXPECT_EQ(Box(Ops[9]), (TBox{513, 453, 522, 462}));
  for (int i : {8, 9}) {
    EXPECT_EQ(Ops[i].BrushColor, 0x00372DFFu);
    EXPECT_EQ(Ops[i].PenColor, 0x00372DFFu);
    EXPECT_EQ(Ops[i].PenWidth, 1);
  }
}

}  // namespace
