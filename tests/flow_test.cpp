// flow_test.cpp -- the referee: states and their timers, scoring and lives, the schedule and the fright.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <vector>

#include "tests/driver/scenario.h"

namespace {

// A game in play with the ghosts shut away; Gob stands against the door, where there is nothing to eat.
class FlowTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so this runs on a fresh TScenario and a test
  // may overwrite the state freely.
  void SetUp() override {
    Game.StartPlaying();
    Game.ParkGhosts();
  }
  void ParkGob() { Game.PlaceGob(13, 11, DirDown); }

  TScenario Game;
};

TEST(Flow, NewGameGoesThroughReadyToPlayWithTheJingle) {
  TScenario game;
  TForm1State& s = game.S();
  // Set before the start, so the check below shows that a new game keeps the high score while
  // score, lives and stage begin again.
  s.FHighScore = 12345;
  game.StartGame();
  EXPECT_EQ(s.FState, gsReady);
  EXPECT_EQ(s.FScore, 0);
  EXPECT_EQ(s.FLives, 3);
  EXPECT_EQ(s.FLevel, 1);
  EXPECT_EQ(s.FNextExtraLife, 10000);
  EXPECT_EQ(s.FHighScore, 12345);
  EXPECT_EQ(s.FIntroTimer, 2.2);
  EXPECT_EQ(s.FDotsRemaining, 244);

  // 2.2 s is 140.8 frames, the first of them the one that took the start key: the 141st ends the
  // countdown and moves nothing; Gob runs from the next.
  game.Frames(139);
  EXPECT_EQ(s.FState, gsReady);
  game.Frame();
  ASSERT_EQ(s.FState, gsPlaying);
  EXPECT_EQ(s.FGobX, 13.5);
  EXPECT_EQ(s.FGhosts[0].X, 13.5);
  game.Frame();
  EXPECT_LT(s.FGobX, 13.5);
  EXPECT_FALSE(s.FGhosts[0].InHouse);  // GRUMP starts beside the way home but is no eaten ghost
  EXPECT_LT(s.FGhosts[0].X, 13.5);
}

// The title screen draws its roster with the ghost records; a new game must bring back every field.
TEST(Flow, NewGameRestoresTheStartRecordsOverwrittenMeanwhile) {
  TScenario game;
  TForm1State& s = game.S();
  // Copies taken before the overwrite: they are the expected values for the fields that have no
  // literal below.
  TGhost start[4];
  std::copy(std::begin(s.FGhosts), std::end(s.FGhosts), start);
  // InHouse is false here and is also GRUMP's start value, so only the other three ghosts show
  // that this field is restored.
  for (TGhost& g : s.FGhosts) g = TGhost{u"X", 1, 2, 2, gmEaten, false, 9, 3, 4, 5, 6};
  s.FGobX = s.FGobMouthAnim = 4;
  s.FGobDir = s.FGobNextDir = DirRight;
  s.FFrightTimer = 2;
  s.FGlobalMode = gmChase;

  // No frame runs after this call, so positions and timers can be compared exactly.
  game.Form().StartNewGame();
  const char16_t* names[4] = {u"GRUMP", u"SWOOP", u"FLANK", u"MOPEY"};
  for (int i = 0; i < 4; ++i) {
    const TGhost& g = s.FGhosts[i];
    const TGhost& e = start[i];
    EXPECT_EQ(g.Name, names[i]);
    EXPECT_EQ(g.Name, e.Name);
    EXPECT_EQ(g.X, e.X);
    EXPECT_EQ(g.Y, e.Y);
    EXPECT_EQ(g.Dir, e.Dir);
    EXPECT_EQ(g.Mode, gmScatter);
    EXPECT_EQ(g.InHouse, i != 0);
    EXPECT_EQ(g.ReleaseTimer, e.ReleaseTimer);
    EXPECT_EQ(g.ScatterX, e.ScatterX);
    EXPECT_EQ(g.ScatterY, e.ScatterY);
    EXPECT_EQ(g.ColorGlow, e.ColorGlow);
    EXPECT_EQ(g.ColorCore, e.ColorCore);
  }
  EXPECT_EQ(s.FGobX, 13.5);
  EXPECT_EQ(s.FGobY, 23);
  EXPECT_EQ(s.FGobDir, DirLeft);
  EXPECT_EQ(s.FGobNextDir, DirLeft);
  EXPECT_EQ(s.FGobMouthAnim, 0);
  EXPECT_EQ(s.FFrightTimer, 0);
  EXPECT_EQ(s.FGlobalMode, gmScatter);
}

// 0.5 and 1/64 are exact in binary, so 32 subtractions leave exactly 0 with no rounding residue.
// The state must change on reaching zero, not just on passing below it; after 31 frames 1/64 s is
// left and the state holds.
TEST_F(FlowTest, ATimerThatReachesExactlyZeroFires) {
  TForm1State& s = Game.S();
  s.FState = gsReady;
  s.FStateTimer = 0.5;  // 32 frames of 1/64 s
  Game.Frames(31);
  EXPECT_EQ(s.FState, gsReady);
  Game.Frame();
  EXPECT_EQ(s.FState, gsPlaying);
}

// Lives held when the animation starts, and the state that must follow it.
struct TDeathCase {
  int Lives;
  TGobState After;
};

// gtest finds this overload by argument-dependent lookup and prints "2 lives" for a parameter
// instead of its raw bytes.
void PrintTo(const TDeathCase& k, std::ostream* os) { *os << k.Lives << " lives"; }

class DeathTest : public FlowTest, public ::testing::WithParamInterface<TDeathCase> {};

TEST_P(DeathTest, TakesTheLifeAtTheEndOfTheAnimation) {
  TForm1State& s = Game.S();
  Game.Run(1);
  // These values differ from those of a new life (5 against 13.5 and 23, timer 2 against 7, phase
  // 3 against 0, combo 2 against 0), so the checks at the end fail unless the reset writes the
  // fields.
  s.FGobX = 5;
  s.FGobY = 5;
  s.FModeTimer = 2;
  s.FModePhaseIdx = 3;
  s.FGhostEatCombo = 2;
  // Grid and counter change together: 244 dots less the one at (1, 1) make 243.
  s.FGrid[CellIndex(1, 1)] = u' ';
  s.FDotsRemaining = 243;
  s.FState = gsDying;
  s.FStateTimer = 1.6;
  s.FLives = GetParam().Lives;

  // At 1/64 s a frame, 1.6 s is 102.4 frames. After 102 of them 0.00625 s is left and Gob is still
  // dying; the 103rd takes the timer below zero and ends the state.
  const int frames = Game.FramesFor(1.6);
  Game.Frames(frames - 1);
  EXPECT_EQ(s.FState, gsDying);
  EXPECT_EQ(s.FLives, GetParam().Lives);  // the life being lost still counts
  // The animation advances by 1.1 a second, about 1.753 after 102 frames. Steps of 1.1/64 are not
  // exact in binary, hence the tolerance.
  EXPECT_NEAR(s.FDeathAnim, 1.1 * (frames - 1) * Game.Step(), 1e-9);
  Game.Frame();
  EXPECT_EQ(s.FState, GetParam().After);
  EXPECT_EQ(s.FLives, GetParam().Lives - 1);
  EXPECT_EQ(s.FDotsRemaining, 243);  // eaten dots stay eaten
  EXPECT_EQ(Game.Cell(1, 1), u' ');
  if (GetParam().After == gsReady) {
    // Exactly 1.6, although the old timer ended slightly below zero: the excess is not carried
    // over, and the new countdown has not yet begun.
    EXPECT_EQ(s.FStateTimer, 1.6);
    EXPECT_EQ(s.FGobX, 13.5);
    EXPECT_EQ(s.FGobY, 23);
    EXPECT_EQ(s.FGhosts[2].ReleaseTimer, 3.5);
    EXPECT_EQ(s.FModePhaseIdx, 0);
    EXPECT_EQ(s.FModeTimer, 7.0);
    EXPECT_EQ(s.FGhostEatCombo, 0);
  } else {
    EXPECT_EQ(s.FGobX, 5);  // game over keeps the last picture
    Game.Run(1);
    EXPECT_EQ(s.FState, gsGameOver);
  }
}

// One life is the last one, two is the fewest that lets play go on, and four is more than a new
// game gives.
INSTANTIATE_TEST_SUITE_P(Lives, DeathTest,
                         ::testing::Values(TDeathCase{1, gsGameOver}, TDeathCase{2, gsReady}, TDeathCase{4, gsReady}));

TEST_F(FlowTest, CaughtByAGhostTheGameDiesAndTheLaterGhostsStandStill) {
  TForm1State& s = Game.S();
  // Gob and GRUMP face each other on row 1, 0.6 apart, near enough for the next frame to bring the
  // catch. MOPEY is outside the house and free to move, so its unchanged X shows that a catch by
  // ghost 0 keeps ghost 3 from moving in that frame.
  Game.PlaceGob(3, 1, DirRight);
  TGhost& grump = s.FGhosts[0];
  grump.InHouse = false;
  grump.X = 3.6;
  grump.Y = 1;
  grump.Dir = DirLeft;
  TGhost& mopey = s.FGhosts[3];
  mopey.InHouse = false;
  mopey.X = 3;
  mopey.Y = 5;
  mopey.Dir = DirRight;
  Game.Frame();
  EXPECT_EQ(s.FState, gsDying);
  EXPECT_EQ(s.FStateTimer, 1.6);
  EXPECT_EQ(s.FDeathAnim, 0);
  EXPECT_EQ(mopey.X, 3);
}

TEST_F(FlowTest, ClearingTheStageStopsTheGhostsAndLoadsTheNextStage) {
  TForm1State& s = Game.S();
  // Only the dot at (12, 23) is left, just ahead of Gob at the start of a life.
  for (char16_t& cell : s.FGrid)
    if (cell == u'.' || cell == u'o') cell = u' ';
  s.FGrid[CellIndex(12, 23)] = u'.';
  s.FDotsRemaining = 1;
  // Both raised so that the check on stage 2 proves that loading lowers them.
  s.FFruitSpawned1 = s.FFruitSpawned2 = true;
  TGhost& grump = s.FGhosts[0];
  grump.InHouse = false;
  grump.X = 3;
  grump.Y = 1;
  grump.Dir = DirRight;
  // With the timer at 0, a jingle started by the next stage would show in the last check.
  s.FIntroTimer = 0;

  // GRUMP roams along row 1 until the frame that eats the last dot, which moves no ghost.
  double grumpX = grump.X;
  // The predicate notes GRUMP's X while play goes on, but returns before noting it once the state
  // has changed. So grumpX holds the position from before the last dot was eaten, and its equality
  // with grump.X shows that the final frame did not move the ghost.
  ASSERT_TRUE(Game.RunUntil(
      [&] {
        if (s.FState != gsPlaying) return true;
        grumpX = grump.X;
        return false;
      },
      1));
  EXPECT_EQ(s.FState, gsStageClear);
  EXPECT_EQ(s.FStateTimer, 2.0);
  EXPECT_EQ(s.FDotsRemaining, 0);
  EXPECT_GT(grumpX, 3);
  EXPECT_EQ(grump.X, grumpX);
  const double gobX = s.FGobX;
  // 2.0 s is exactly 128 frames. This runs 127 of them, so the single frame below is the one that
  // loads stage 2.
  Game.Run(2.0 - Game.Step());
  EXPECT_EQ(grump.X, grumpX);
  EXPECT_EQ(s.FGobX, gobX);
  EXPECT_EQ(s.FLevel, 1);

  Game.Frame();
  EXPECT_EQ(s.FState, gsReady);
  EXPECT_EQ(s.FStateTimer, 1.8);
  EXPECT_EQ(s.FLevel, 2);
  EXPECT_EQ(s.FDotsRemaining, 244);
  EXPECT_EQ(s.FDotsTotal, 244);
  // The loop above wiped this pellet, so its return shows that the grid was reloaded along with
  // the counters.
  EXPECT_EQ(Game.Cell(1, 3), u'o');
  EXPECT_FALSE(s.FFruitSpawned1 || s.FFruitSpawned2);
  EXPECT_EQ(s.FGobX, 13.5);
  EXPECT_EQ(s.FIntroTimer, 0);  // no jingle after a stage
}

TEST_F(FlowTest, FruitAndItsTimeOutliveALostLife) {
  TForm1State& s = Game.S();
  s.FFruitActive = true;
  s.FFruitTimer = 5;
  s.FState = gsDying;
  s.FStateTimer = 1.6;
  // One stretch for dying and one for the 1.6 s of ready after it. The last frame only switches to
  // playing, so the fruit must still have its whole 5 s.
  Game.Frames(2 * Game.FramesFor(1.6));
  EXPECT_EQ(s.FState, gsPlaying);
  EXPECT_TRUE(s.FFruitActive);
  EXPECT_EQ(s.FFruitTimer, 5);
  // The lost life put Gob and the ghosts back at their starting places, so both are parked again
  // before the timed second.
  Game.ParkGhosts();
  ParkGob();
  Game.Run(1);
  EXPECT_DOUBLE_EQ(s.FFruitTimer, 4);
}

TEST_F(FlowTest, PopupCountsDownInEveryState) {
  TForm1State& s = Game.S();
  s.FState = gsGameOver;
  s.FPopup = {true, 13.5, 17, 100, 0.5};
  Game.Frames(31);
  EXPECT_TRUE(s.FPopup.Active);
  Game.Frame();
  EXPECT_FALSE(s.FPopup.Active);
}

TEST_F(FlowTest, ExtraLifeAtEveryTenThousandAndTheHighScoreFollowsTheScore) {
  TForm1State& s = Game.S();
  // From 0 the calls bring the score to 9990, 10000, 10010, 19999 and 20000, so the second extra
  // life is checked one point short as well as on the mark. The high score already stands at 10000
  // before the first call.
  Game.Form().AddScore(9990);
  EXPECT_EQ(s.FLives, 3);
  EXPECT_EQ(s.FHighScore, 10000);
  Game.Form().AddScore(10);
  EXPECT_EQ(s.FLives, 4);
  EXPECT_EQ(s.FNextExtraLife, 20000);
  EXPECT_EQ(s.FHighScore, 10000);  // equal is not better
  Game.Form().AddScore(10);
  EXPECT_EQ(s.FHighScore, 10010);
  Game.Form().AddScore(9989);
  EXPECT_EQ(s.FLives, 4);
  Game.Form().AddScore(1);
  EXPECT_EQ(s.FLives, 5);
  EXPECT_EQ(s.FNextExtraLife, 30000);
  EXPECT_EQ(s.FHighScore, 20000);

  Game.Form().StartNewGame();
  EXPECT_EQ(s.FScore, 0);
  EXPECT_EQ(s.FLives, 3);
  EXPECT_EQ(s.FHighScore, 20000);
}

struct TScheduleCase {
  int Level;
  // Seconds of each scatter phase after the first, which lasts 7 s on the tested stages.
  double LaterScatter;
};

void PrintTo(const TScheduleCase& k, std::ostream* os) { *os << "stage " << k.Level; }

class ScheduleTest : public FlowTest, public ::testing::WithParamInterface<TScheduleCase> {};

TEST_P(ScheduleTest, AlternatesScatterAndChaseWithoutEnd) {
  TForm1State& s = Game.S();
  s.FLevel = GetParam().Level;
  // Gob must not reach a pellet: a fright pauses the schedule and would lengthen the measured
  // phases.
  ParkGob();
  const double scatter = GetParam().LaterScatter;
  const std::vector<double> expected = {7, 20, scatter, 20, scatter, 20, scatter};
  std::vector<double> lengths;
  int frames = 0;
  int phase = s.FModePhaseIdx;
  while (lengths.size() < expected.size()) {
    Game.Frame();
    ++frames;
    if (s.FModePhaseIdx != phase) {
      phase = s.FModePhaseIdx;
      // A frame count times 1/64 is exact, 7 s being 448 frames, so the lengths can be compared
      // without a tolerance.
      lengths.push_back(frames * Game.Step());
      frames = 0;
      EXPECT_EQ(s.FGlobalMode, phase % 2 ? gmChase : gmScatter) << "phase " << phase;
      EXPECT_EQ(s.FGhosts[1].Mode, s.FGlobalMode);
    }
    // The longest phase is 20 s, or 1280 frames; a schedule that got stuck fails at 1920 instead
    // of looping for ever.
    ASSERT_LT(frames, 64 * 30);
  }
  EXPECT_EQ(lengths, expected);
}

// Later scatters shorten from 6 to 5 to 4 s over the first three stages; stage 12 checks that they
// stay at 4.
INSTANTIATE_TEST_SUITE_P(Stages, ScheduleTest,
                         ::testing::Values(TScheduleCase{1, 6}, TScheduleCase{2, 5}, TScheduleCase{3, 4},
                                           TScheduleCase{12, 4}));

TEST_F(FlowTest, ScheduleSwitchReversesRoamingGhostsOnly) {
  TForm1State& s = Game.S();
  ParkGob();
  TGhost& grump = s.FGhosts[0];  // roaming along row 1
  grump.InHouse = false;
  grump.X = 3;
  grump.Y = 1;
  grump.Dir = DirRight;
  TGhost& mopey = s.FGhosts[3];  // eaten, on its way home along row 5
  mopey.InHouse = false;
  mopey.Mode = gmEaten;
  mopey.X = 3;
  mopey.Y = 5;
  mopey.Dir = DirRight;
  // One step is left, so the next frame brings the timer to exactly zero and makes the switch.
  s.FModeTimer = Game.Step();

  Game.Frame();
  EXPECT_EQ(s.FGlobalMode, gmChase);
  EXPECT_EQ(grump.Mode, gmChase);
  EXPECT_EQ(grump.Dir, DirLeft);
  // The turn comes before the move within the same frame: GRUMP stood at 3 heading right and is
  // already left of it.
  EXPECT_LT(grump.X, 3);
  EXPECT_EQ(s.FGhosts[1].Mode, gmChase);  // in the house: new mode, same direction
  EXPECT_EQ(s.FGhosts[1].Dir, 0);
  EXPECT_EQ(mopey.Mode, gmEaten);
  EXPECT_EQ(mopey.Dir, DirRight);
}

TEST_F(FlowTest, FrightPausesTheScheduleAndEndsWithoutReversing) {
  TForm1State& s = Game.S();
  Game.Run(3);
  ParkGob();
  const double modeTimer = s.FModeTimer;
  Game.Form().StartFright();
  EXPECT_EQ(s.FFrightTimer, 7.5);
  TGhost& grump = s.FGhosts[0];
  grump.InHouse = false;
  grump.X = 3;
  grump.Y = 1;
  grump.Dir = DirRight;

  // 7.5 s is 480 frames, of which 479 run here. The next frame ends the fright but still leaves
  // the schedule alone; the one after it is the first to take a step off FModeTimer.
  Game.Run(7.5 - Game.Step());
  EXPECT_EQ(s.FModeTimer, modeTimer);
  EXPECT_EQ(s.FGhosts[2].Mode, gmFrightened);
  grump.X = 3;  // back on a tile centre heading right, so only the fright's end can turn it
  grump.Dir = DirRight;
  TGhost& mopey = s.FGhosts[3];  // eaten, still far from home
  mopey.InHouse = false;
  mopey.Mode = gmEaten;
  mopey.X = 3;
  mopey.Y = 5;
  mopey.Dir = DirRight;
  Game.Frame();
  EXPECT_EQ(s.FFrightTimer, 0);
  EXPECT_EQ(s.FModeTimer, modeTimer);
  EXPECT_EQ(grump.Mode, gmScatter);
  EXPECT_EQ(grump.Dir, DirRight);
  EXPECT_EQ(s.FGhosts[2].Mode, gmScatter);
  EXPECT_EQ(mopey.Mode, gmEaten);  // eyes keep going home
  Game.Frame();
  EXPECT_DOUBLE_EQ(s.FModeTimer, modeTimer - Game.Step());
}

TEST_F(FlowTest, SecondPelletRestartsTheFrightAndTheCombo) {
  TForm1State& s = Game.S();
  ParkGob();
  Game.Form().StartFright();
  EXPECT_EQ(s.FGhosts[1].Dir, 0);  // in the house: frightened, not turned
  Game.Run(3);
  s.FGhostEatCombo = 2;
  // GRUMP is placed outside after the first fright, so its turn to the left comes from the second,
  // although it may already be frightened. The timer goes back to 7.5 and does not add up with
  // what was left.
  TGhost& grump = s.FGhosts[0];
  grump.InHouse = false;
  grump.X = 3;
  grump.Y = 1;
  grump.Dir = DirRight;
  s.FGhosts[3].Mode = gmEaten;
  s.FGhosts[3].InHouse = false;

  Game.Form().StartFright();
  EXPECT_EQ(s.FFrightTimer, 7.5);
  EXPECT_EQ(s.FGhostEatCombo, 0);
  EXPECT_EQ(grump.Mode, gmFrightened);
  EXPECT_EQ(grump.Dir, DirLeft);
  EXPECT_EQ(s.FGhosts[1].Dir, 0);
  EXPECT_EQ(s.FGhosts[1].Mode, gmFrightened);
  EXPECT_EQ(s.FGhosts[3].Mode, gmEaten);
}

TEST_F(FlowTest, FrightShortensWithEachStage) {
  TForm1State& s = Game.S();
  // The lengths fit 7.5 s less 0.7 for each stage after the first, held at 2.5 or more: stage 8
  // gives 7.5 - 4.9 = 2.6, while stage 9 would give 1.9 and gets 2.5. Naming std::pair in the
  // first element lets the list's type be deduced for the plain braces after it.
  for (const auto& [level, seconds] : {std::pair{1, 7.5}, {2, 6.8}, {7, 3.3}, {8, 2.6}, {9, 2.5}, {40, 2.5}}) {
    s.FLevel = level;
    Game.Form().StartFright();
    EXPECT_NEAR(s.FFrightTimer, seconds, 1e-9) << "stage " << level;
  }
}

}  // namespace
