// render_frame_test.cpp -- the composed frame on recorded calls: HUD, intro, title, game screen, messages.
//
// Where the parts of a frame lie and how they overlap is shown by the golden pictures
// (golden_test.cpp); these check what each state and clock decide, and the numbers it must hit.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/neutral/rtl.h"
#include "tests/render_fixture.h"

namespace {

// Renders whole frames under a chosen state and clock and checks the operations they leave in Ops.
// A test sets fields through State(), calls Frame(), which empties Ops and draws once, then picks
// out parts of the picture by pen colour, shape kind or exact box. Where the expected strokes are
// not plain numbers, Recorded draws them through the form's own routines on the same canvas. Pen
// and brush carry over from one drawing to the next, so several checks depend on what was drawn
// just before.
constexpr TColor CherryColor = 0x00372DFF;

// Starts inside out, so the first stroke replaces all four bounds. While Count is 0 the bounds
// mean nothing, which is why tests check Count before trusting a box.
struct TExtent {
  int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
  int Count = 0;
};

class FrameTest : public RenderTest {
 protected:
  void Frame() {
    Ops.clear();
    Form().RenderFrame();
  }
  // Where the strokes of one pen colour reach.
  TExtent LinesOf(TColor AColor) const {
    TExtent e;
    for (const TCanvasOp& op : Ops) {
      // MoveTo is left out because it draws nothing. Pen width is not added either: the box is
      // that of the stroke points.
      if (op.Kind != TCanvasOp::okLineTo || op.PenColor != AColor) continue;
      e.Left = std::min({e.Left, op.X1, op.X2});
      e.Right = std::max({e.Right, op.X1, op.X2});
      e.Top = std::min({e.Top, op.Y1, op.Y2});
      e.Bottom = std::max({e.Bottom, op.Y1, op.Y2});
      ++e.Count;
    }
    return e;
  }
  // Keeps the MoveTo calls and the drawing order, so the result can be compared with a Recorded
  // text and its first entry gives the starting point.
  std::vector<TCanvasOp> WithPen(TColor AColor) const {
    std::vector<TCanvasOp> r;
    for (const TCanvasOp& op : Ops)
      if ((op.Kind == TCanvasOp::okMoveTo || op.Kind == TCanvasOp::okLineTo) && op.PenColor == AColor) r.push_back(op);
    return r;
  }
  // Filled shapes with exactly this box.
  std::vector<TCanvasOp> ShapesIn(std::array<int, 4> ABox) const {
    std::vector<TCanvasOp> r;
    for (const TCanvasOp& op : Ops)
      if ((op.Kind == TCanvasOp::okEllipse || op.Kind == TCanvasOp::okPie || op.Kind == TCanvasOp::okChord) &&
          std::array{op.X1, op.Y1, op.X2, op.Y2} == ABox)
        r.push_back(op);
    return r;
  }
  void GameScreen(TGobState AState) {
    State().FState = AState;
    // At 20 the blinking parts are at the start of a period: 4 x 20 = 80 for pellets, 6 x 20 = 120
    // for the wall flash and 1.6 x 20 = 32 for the prompt, each with a fraction of 0. So pellets
    // and prompt are hidden and the walls keep their normal colours.
    State().FGameTime = 20;
  }
};

struct THudCase {
  int Score, High, Level;
  TGobState State;
  std::u16string Score16, High16, Level16;
};

TEST_F(FrameTest, ClearsTheStageThenWritesTheHudInEveryScreen) {
  // The score is padded to two digits, so 0 reads 00 and 7 reads 07, while the high score and
  // stage are not padded.
  const THudCase cases[] = {
      {0, 10000, 1, gsAttract, u"00", u"HIGH 10000", u"STAGE 1"},
      {7, 10000, 3, gsPlaying, u"07", u"HIGH 10000", u"STAGE 3"},
      {12345, 12345, 12, gsGameOver, u"12345", u"HIGH 12345", u"STAGE 12"},
  };
  for (const THudCase& c : cases) {
    State().FScore = c.Score;
    State().FHighScore = c.High;
    State().FLevel = c.Level;
    State().FState = c.State;
    Frame();
    ASSERT_FALSE(Ops.empty());
    EXPECT_EQ(Ops[0].Kind, TCanvasOp::okFillRect);
    EXPECT_EQ((std::array{Ops[0].X1, Ops[0].Y1, Ops[0].X2, Ops[0].Y2}), (std::array{0, 0, 1024, 768}));
    EXPECT_EQ(Ops[0].BrushColor, 0u);
    const auto hud = Recorded([&](TCanvas& ACanvas) {
      ACanvas.Brush.Color = 0;  // as the clear left it
      Form().DrawStrokeTextGlow(ACanvas, c.Score16, 36, 16, 15, 0x000A788C, 0x0041EBFF);
      Form().DrawStrokeTextCentered(ACanvas, c.High16, 16, 12, 0x00FAC896);
      Form().DrawStrokeText(ACanvas, c.Level16, 849, 16, 12, 0x00FFE66E);
    });
    // The HUD is compared from the second operation on, after the clear. One operation more than
    // the HUD has must exist, or std::equal would read past the end of Ops.
    ASSERT_GT(Ops.size(), hud.size());
    EXPECT_TRUE(std::equal(hud.begin(), hud.end(), Ops.begin() + 1)) << "score " << c.Score;
  }
}

TEST_F(FrameTest, IntroCreditLineFallsFromTheMiddleWhileShrinkingAndIsAllThereIs) {
  const struct {
    double Time;
    // The middle of the line goes from 370 + 47 / 2 = 393.5 to 450 + 35 / 2 = 467.5 as the height
    // drops from 47 to 35.
    int Top, Height;
  } cases[] = {{0, 370, 47}, {0.7, 450, 35}};
  for (const auto& c : cases) {
    State().FGameTime = c.Time;
    Frame();
    const TExtent e = LinesOf(0x0050F0FF);
    ASSERT_GT(e.Count, 0);
    EXPECT_EQ(e.Top, c.Top) << "t " << c.Time;
    EXPECT_EQ(e.Bottom - e.Top, c.Height) << "t " << c.Time;
    EXPECT_NEAR((e.Left + e.Right) / 2.0, 512, 2);
    EXPECT_EQ(LinesOf(0x003CF0FF).Count, 0);  // no title yet
    // Ghost bodies are the chords of a frame, so none may appear during the intro.
    for (const TCanvasOp& op : Ops) EXPECT_NE(op.Kind, TCanvasOp::okChord);
  }
}

TEST_F(FrameTest, TitleScreenWritesTheRosterIntoTheGhostRecordsEveryFrame) {
  const char16_t* names[] = {u"GRUMP", u"SWOOP", u"FLANK", u"MOPEY"};
  for (int i = 0; i < 4; ++i) {
    TGhost& g = State().FGhosts[i];
    g.Name = names[i];
    // A colour of its own for each ghost, 0x00100077, 0x00200077 and so on, lets LinesOf find that
    // ghost's name. Mode and X get values that the title screen must overwrite.
    g.ColorCore = 0x00100000u * (i + 1) + 0x77;
    g.Mode = gmFrightened;
    g.X = 1;
  }
  State().FGhosts[2].InHouse = true;
  State().FGhosts[2].ReleaseTimer = 4.5;
  State().FGameTime = 1.4;
  Frame();
  Frame();  // and again: the second frame finds the records already written

  EXPECT_EQ(LinesOf(0x003CF0FF).Top, 165);  // "GOB-RUN", size 28
  EXPECT_EQ(LinesOf(0x003CF0FF).Bottom, 165 + 56);
  EXPECT_EQ(LinesOf(0x0050F0FF).Count, 0);  // the intro is over

  std::vector<TCanvasOp> chords;
  for (const TCanvasOp& op : Ops)
    if (op.Kind == TCanvasOp::okChord) chords.push_back(op);
  // One chord per ghost in drawing order, so chords[i] belongs to ghost i. The assertion also
  // guards the indexing below.
  ASSERT_EQ(chords.size(), 4u);
  // The step of 48.4 is 2.2 tiles of 22 pixels, matching the step in Y below. For i = 1, 271.4 +
  // 48.4 = 319.8 gives 320.
  const int headTops[] = {271, 320, 368, 417};  // round(271.4 + 48.4 i)
  const int nameTops[] = {262, 311, 359, 408};  // round(262.4 + 48.4 i)
  for (int i = 0; i < 4; ++i) {
    const TGhost& g = State().FGhosts[i];
    EXPECT_EQ(g.X, 8.0);
    EXPECT_DOUBLE_EQ(g.Y, 9.2 + 2.2 * i);
    EXPECT_EQ(g.Dir, 1);
    EXPECT_EQ(g.Mode, gmChase);
    EXPECT_EQ(chords[i].X1, 381);
    EXPECT_EQ(chords[i].Y1, headTops[i]) << i;
    EXPECT_EQ(chords[i].BrushColor, g.ColorCore);
    EXPECT_EQ(chords[i].PenWidth, 2);  // after text
    const TExtent name = LinesOf(g.ColorCore);
    EXPECT_EQ(name.Left, 435) << i;
    EXPECT_EQ(name.Top, nameTops[i]) << i;
    EXPECT_EQ(name.Bottom - name.Top, 20) << i;
  }
  // The roster leaves these two fields as they were set before the frames.
  EXPECT_TRUE(State().FGhosts[2].InHouse);
  EXPECT_EQ(State().FGhosts[2].ReleaseTimer, 4.5);
}

TEST_F(FrameTest, TitleCreditLinePulsesBetweenItsDimAndBrightColours) {
  // 0.5 x (190, 230, 255) is (95, 115, 127.5); the half goes to the even 128.
  const std::pair<double, TColor> cases[] = {{std::numbers::pi / 2, 0x0080735F},
                                             {std::numbers::pi / 6 + 2 * std::numbers::pi / 3, 0x00FFE6BE}};
  for (const auto& [t, colour] : cases) {
    State().FGameTime = t;
    Frame();
    const TExtent e = LinesOf(colour);
    ASSERT_GT(e.Count, 0) << "t " << t;
    EXPECT_EQ(e.Top, 712);
    // The glow under the text keeps its colour at both ends of the pulse.
    EXPECT_EQ(LinesOf(0x00734B19).Top, 712);
  }
}

struct TPromptCase {
  TGobState State;
  double Time;
  bool Shown;
};

TEST_F(FrameTest, PromptsBlinkWithTheClock) {
  // The prompt shows while the fraction of 1.6 t is above 0.3: t = 10 gives 16.0, hidden, and t =
  // 10.2 gives 16.32, shown.
  const TPromptCase cases[] = {{gsAttract, 10.0, false},
                               {gsAttract, 10.2, true},
                               {gsGameOver, 10.0, false},
                               {gsGameOver, 10.2, true},
                               // 1.6 t lands on exactly 0.3 here, and just above it a step later: hidden, then shown.
                               {gsGameOver, 0.18749999999999997, false},
                               {gsGameOver, 0.1875, true}};
  for (const TPromptCase& c : cases) {
    State().FState = c.State;
    State().FGameTime = c.Time;
    Frame();
    const TExtent white = LinesOf(0x00FFFFFF);
    EXPECT_EQ(white.Count > 0, c.Shown) << "state " << int(c.State) << " t " << c.Time;
    if (c.Shown) {
      EXPECT_EQ(white.Top, c.State == gsAttract ? 530 : 732);
    }
  }
  // Ops still holds the frame of the last case, so that case has to be a gsGameOver one.
  EXPECT_EQ(LinesOf(0x005050FF).Top, 432);  // "GAME OVER" stays while its prompt blinks
  EXPECT_EQ(LinesOf(0x005050FF).Bottom, 432 + 26);
}

struct TLivesCase {
  int Lives;
  bool FruitInMaze;
  std::vector<int> IconCentres;
  int PenWidth;
};

TEST_F(FrameTest, ReserveLivesAreOneIconFewerThanTheLivesAndInheritThePen) {
  // Icons stand 32 pixels apart from 65 on. The pen width is 2 without a maze fruit and 1 after
  // one is drawn. The rows without icons have no width to compare, so their 0 is a filler.
  const TLivesCase cases[] = {{3, false, {65, 97}, 2},
                              {3, true, {65, 97}, 1},
                              {4, false, {65, 97, 129}, 2},
                              {1, false, {}, 0},
                              {0, false, {}, 0}};
  for (const TLivesCase& c : cases) {
    GameScreen(gsPlaying);
    State().FLives = c.Lives;
    State().FFruitActive = c.FruitInMaze;
    Frame();
    std::vector<int> centres;
    for (const TCanvasOp& op : Ops)
      if (op.Kind == TCanvasOp::okPie && op.Y1 == 712 && op.Y2 == 734) {
        centres.push_back((op.X1 + op.X2) / 2);
        EXPECT_EQ(op.PenWidth, c.PenWidth) << "lives " << c.Lives;
        // The ray point lies 50 pixels from the centre line at 723: 723 - 50 x 0.435 = 701.25, so
        // 701.
        EXPECT_EQ(op.Y3, rtl::Round(723 - 50 * std::sin(0.45)));  // facing right, mouth 0.45
      }
    EXPECT_EQ(centres, c.IconCentres) << "lives " << c.Lives;
  }
}

TEST_F(FrameTest, FruitIconIsInEveryGameScreenAndTheMazeFruitOnlyWhileActive) {
  for (TGobState s : {gsReady, gsPlaying, gsDying, gsStageClear, gsGameOver})
    for (bool active : {false, true}) {
      GameScreen(s);
      State().FFruitActive = active;
      Frame();
      // Both fruits have a shape of 9 by 9 pixels, so the exact position tells them apart: the HUD
      // one is at 950, 721 and the maze one at 503, 451.
      EXPECT_EQ(ShapesIn({950, 721, 959, 730}).size(), 1u) << "state " << int(s);
      EXPECT_EQ(ShapesIn({503, 451, 512, 460}).size(), active ? 1u : 0u) << "state " << int(s);
    }
}

struct TMouthCase {
  TGobState State;
  double MouthAnim, DeathAnim;
  double Mouth;  // < 0: Gob is not drawn
};

TEST_F(FrameTest, GobIsDrawnWithTheMouthOfItsStateAndAOnePixelOutline) {
  const double pi = std::numbers::pi;
  // Ready has a fixed mouth whatever MouthAnim says. The other living states use 0.65
  // |sin(MouthAnim)|, so -2 opens it to about 0.59. Dying uses DeathAnim x pi and ignores
  // MouthAnim; Gob is still drawn at 0.98 and gone at 0.99.
  const TMouthCase cases[] = {
      {gsReady, 1.0, 0, 0.15},
      {gsPlaying, 1.0, 0, 0.65 * std::sin(1.0)},
      {gsStageClear, -2.0, 0, 0.65 * std::fabs(std::sin(-2.0))},
      {gsGameOver, 0.0, 0, 0.0},
      {gsDying, 1.0, 0.5, pi / 2},
      {gsDying, 1.0, 0.98, 0.98 * pi},
      {gsDying, 1.0, 0.99, -1},
      {gsDying, 1.0, 3.0, -1},
  };
  for (const TMouthCase& c : cases) {
    GameScreen(c.State);
    State().FGobX = 13.5;  // centre (512, 585)
    State().FGobY = 23;
    State().FGobDir = 3;
    State().FGobMouthAnim = c.MouthAnim;
    State().FDeathAnim = c.DeathAnim;
    Frame();
    // The centre is 215 + 22 x 13.5 = 512 and 79 + 22 x 23 = 585, and radius 10 gives this box.
    // ShapesIn accepts ellipse, pie and chord, so a closed mouth may use another kind than an open
    // one.
    const auto gob = ShapesIn({502, 575, 522, 595});
    std::vector<TCanvasOp> expected;
    // A negative mouth leaves the expected list empty, which then demands that nothing is drawn in
    // Gob's box.
    if (c.Mouth >= 0)
      expected = Recorded([&](TCanvas& ACanvas) {
        // Recorded inherits the pen left by the frame, so the outline width is set here to make
        // the comparison independent of it.
        ACanvas.Pen.Width = 1;
        Form().DrawGob(ACanvas, 3, 512, 585, 10, c.Mouth);
      });
    EXPECT_EQ(gob, expected) << "state " << int(c.State) << " mouth " << c.Mouth;
  }
}

TEST_F(FrameTest, GhostsAreDrawnInOrderExceptWhileGobIsDying) {
  // Distinct body colours, 0x00010000 to 0x00040000, make the drawing order visible in the list
  // below.
  for (int i = 0; i < 4; ++i) State().FGhosts[i].ColorCore = 0x00010000u * (i + 1);
  for (TGobState s : {gsReady, gsPlaying, gsDying, gsStageClear, gsGameOver}) {
    GameScreen(s);
    Frame();
    std::vector<TColor> bodies;
    for (const TCanvasOp& op : Ops)
      if (op.Kind == TCanvasOp::okChord) {
        bodies.push_back(op.BrushColor);
        EXPECT_EQ(op.PenWidth, 1);  // after the HUD fruit icon
      }
    const std::vector<TColor> all = {0x00010000, 0x00020000, 0x00030000, 0x00040000};
    EXPECT_EQ(bodies, s == gsDying ? std::vector<TColor>{} : all) << "state " << int(s);
  }
}

TEST_F(FrameTest, ReadyIsCentredUnderTheHouseOnlyInTheReadyState) {
  GameScreen(gsReady);
  Frame();
  const auto ready = WithPen(0x0046F0FF);
  ASSERT_FALSE(ready.empty());
  EXPECT_EQ(ready[0].Kind, TCanvasOp::okMoveTo);
  EXPECT_EQ(ready[0].X1, 462);  // 462.5, half to even
  EXPECT_EQ(ready[0].Y1, 434);
  // The glow is the same text drawn twice, so it has two strokes for each stroke of the core.
  EXPECT_EQ(LinesOf(0x000A7896).Count, 2 * LinesOf(0x0046F0FF).Count);  // two glow copies

  GameScreen(gsPlaying);
  Frame();
  EXPECT_TRUE(WithPen(0x0046F0FF).empty());
}

TEST_F(FrameTest, PopupValueStandsAboveAndLeftOfItsTile) {
  GameScreen(gsPlaying);
  State().FPopup.Active = true;
  State().FPopup.X = 13.5;
  State().FPopup.Y = 17;
  State().FPopup.Value = 1600;
  Frame();
  // The tile centre is 215 + 22 x 13.5 = 512 and 79 + 22 x 17 = 453, so the text starts 21 pixels
  // left of it and 19 above.
  const auto expected =
      Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"1600", 491, 434, 8, 0x00FFF56E); });
  EXPECT_EQ(WithPen(0x00FFF56E), expected);

  // Position and value stay set, so Active alone must hide the popup.
  State().FPopup.Active = false;
  Frame();
  EXPECT_TRUE(WithPen(0x00FFF56E).empty());
}

}  // namespace
