// ghosts_test.cpp -- the ghosts' step and choice of direction on the real form: release, speeds, the
// tunnel, targets and ties, the door, meeting Gob, the eating combo and the way home.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "tests/driver/scenario.h"

namespace {

// Puts ghosts at chosen spots in a running game and checks what one movement step or one choice of
// direction does to them. Every test starts from a fresh fixture with the game in play, the ghosts
// parked and Gob out of reach. It then places a ghost, usually with Roam, redraws the maze where
// the case needs it, and calls Step or ChooseGhostDir. Roam and Ghost hand out references into the
// game's own state, so the same variable shows the result after the step. Only the homecoming test
// at the end runs whole frames.
class GhostsTest : public ::testing::Test {
 protected:
  GhostsTest() {
    S().FState = gsPlaying;
    Game.ParkGhosts();
    // Gob waits out of everyone's way, on an empty cell no ghost reaches.
    S().FGobX = 0;
    S().FGobY = 11;
  }

  TForm1State& S() { return Game.S(); }
  TGhost& Ghost(int AIndex) { return S().FGhosts[AIndex]; }

  // Puts a ghost outside the house, ready to move. The scatter corner and release timer keep their
  // old values, so a case that steers by a corner has to set ScatterX and ScatterY itself.
  TGhost& Roam(int AIndex, double AX, double AY, int ADir, TGhostMode AMode = gmScatter) {
    TGhost& g = Ghost(AIndex);
    g.InHouse = false;
    g.X = AX;
    g.Y = AY;
    g.Dir = ADir;
    g.Mode = AMode;
    return g;
  }

  // True means a ghost caught Gob during this step; eating a frightened ghost returns false.
  bool Step(double ADeltaTime) { return TForm1Access::StepGhosts(Game.Form(), ADeltaTime); }

  // Replaces the maze with solid wall except the given cells, so a case shows only the ways it needs.
  void WallsExcept(std::initializer_list<std::pair<int, int>> AOpen, char16_t ACell = u' ') {
    // The whole grid is overwritten and nothing puts the real maze back, so the walls last until
    // the test ends.
    for (char16_t& cell : S().FGrid) cell = u'#';
    for (auto [c, r] : AOpen) S().FGrid[CellIndex(c, r)] = ACell;
  }
  void SetCell(int ACol, int ARow, char16_t ACell) { S().FGrid[CellIndex(ACol, ARow)] = ACell; }
  // A crossing at (10, 10) with one tile open in each direction.
  void Crossing() { WallsExcept({{10, 10}, {10, 9}, {11, 10}, {10, 11}, {9, 10}}); }

  TScenario Game;
};

TEST_F(GhostsTest, WaitingGhostBobsAndIsReleasedAtExactlyZeroWithoutMoving) {
  struct Case {
    TGhostMode Mode;
    double Speed;  // once out
  };
  for (const Case& c : {Case{gmScatter, 6.7}, Case{gmFrightened, 4.4}}) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    // The bob is a function of the game time, which Step leaves alone, so the height expected
    // below can be worked out from this 2.0.
    S().FGameTime = 2.0;
    TGhost& g = Ghost(1);
    g.X = 11.5;
    g.Y = 14;
    g.Dir = DirUp;
    g.Mode = c.Mode;
    g.ReleaseTimer = 0.1;

    EXPECT_FALSE(Step(0.05));
    EXPECT_TRUE(g.InHouse);
    EXPECT_EQ(g.X, 11.5);
    EXPECT_DOUBLE_EQ(g.Y, 14.0 + 0.35 * std::sin(7 * 2.0 + 1));

    Step(0.05);  // 0.1 - 0.05 - 0.05 is exactly 0
    EXPECT_FALSE(g.InHouse);
    EXPECT_EQ(g.X, 13.5);
    EXPECT_EQ(g.Y, 11.0);
    EXPECT_EQ(g.Dir, DirLeft);
    EXPECT_EQ(g.Mode, c.Mode);

    // The first real move comes one step after the release: 13.5 - 6.7 * 0.05 = 13.165 when
    // scattering, 13.28 when frightened.
    Step(0.05);
    EXPECT_NEAR(g.X, 13.5 - c.Speed * 0.05, 1e-12);
    EXPECT_EQ(g.Y, 11.0);
    // The next pass sets position, mode and timer but not InHouse, so it needs the ghost back in
    // the house from here.
    Game.ParkGhosts();
  }
}

TEST_F(GhostsTest, SpeedFollowsTheFirstRuleThatApplies) {
  struct Case {
    const char* What;
    int Index;
    TGhostMode Mode;
    double X, Y;
    int Dir, Level, Dots;
    double Speed;
  };
  // The rows pin the order of the rules: eaten (14.0) and frightened (4.4) come before the tunnel
  // (4.0), and the tunnel before the stage speed. That speed is 6.7 plus 0.25 for each stage after
  // the first, up to stage 9: 6.7 + 8 * 0.25 = 8.7. Ghost 0 gets 0.65 more at 25 dots or fewer,
  // added after the cap, hence 9.35.
  const Case cases[] = {
      {"tunnel just inside the bound", 1, gmScatter, 4.99, 14, DirLeft, 1, 244, 4.0},
      {"left bound is not tunnel", 1, gmScatter, 5.0, 14, DirLeft, 1, 244, 6.7},
      {"right bound is not tunnel", 1, gmScatter, 22.0, 14, DirRight, 1, 244, 6.7},
      {"tunnel past the right bound", 1, gmScatter, 22.01, 14, DirRight, 1, 244, 4.0},
      {"tunnel off the centre line", 1, gmScatter, 4.0, 13.6, DirLeft, 1, 244, 4.0},
      {"frightened in the tunnel", 1, gmFrightened, 3.0, 14, DirLeft, 1, 244, 4.4},
      {"eaten in the tunnel", 1, gmEaten, 3.0, 14, DirLeft, 1, 244, 14.0},
      {"stage 2", 1, gmChase, 12.0, 11, DirLeft, 2, 244, 6.95},
      {"stage 9", 1, gmChase, 12.0, 11, DirLeft, 9, 244, 8.7},
      {"capped after stage 9", 1, gmChase, 12.0, 11, DirLeft, 30, 244, 8.7},
      {"ghost 0 with 25 dots", 0, gmScatter, 12.0, 11, DirLeft, 1, 25, 7.35},
      {"ghost 0 with 26 dots", 0, gmScatter, 12.0, 11, DirLeft, 1, 26, 6.7},
      {"ghost 0 capped plus bonus", 0, gmChase, 12.0, 11, DirLeft, 9, 1, 9.35},
      {"no bonus for ghost 1", 1, gmScatter, 12.0, 11, DirLeft, 1, 25, 6.7},
      {"no bonus for ghost 3", 3, gmScatter, 12.0, 11, DirLeft, 1, 25, 6.7},
      {"no bonus in the tunnel", 0, gmScatter, 3.0, 14, DirLeft, 1, 25, 4.0},
      {"no bonus in fright", 0, gmFrightened, 12.0, 11, DirLeft, 1, 25, 4.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Game.ParkGhosts();
    S().FLevel = c.Level;
    S().FDotsRemaining = c.Dots;
    TGhost& g = Roam(c.Index, c.X, c.Y, c.Dir, c.Mode);
    Step(0.01);
    // The speed is read back from the distance covered, so the step must be short enough that no
    // wrap or turn falls inside it.
    EXPECT_NEAR(std::abs(g.X - c.X) / 0.01, c.Speed, 1e-9);
    EXPECT_EQ(g.Y, c.Y);
  }
}

TEST_F(GhostsTest, TunnelWrapsBothWaysAndTheGhostGoesOn) {
  struct Case {
    double X;
    int Dir;
    double Wrapped, Next;
  };
  for (const Case& c : {Case{-0.4, DirLeft, 27.5, 27.3}, Case{27.4, DirRight, -0.5, -0.3}}) {
    SCOPED_TRACE(c.X);
    TGhost& g = Roam(1, c.X, 14, c.Dir);
    Step(0.05);  // 4.0 tiles per second in the tunnel
    // The overshoot is dropped, not carried over: -0.4 - 0.2 = -0.6 lies past -0.5, and the ghost
    // lands on 27.5 exactly.
    EXPECT_EQ(g.X, c.Wrapped);
    EXPECT_EQ(g.Dir, c.Dir);
    Step(0.05);
    EXPECT_NEAR(g.X, c.Next, 1e-12);
    EXPECT_EQ(g.Dir, c.Dir);
  }
  // Landing exactly on an end is not yet leaving the grid.
  for (const auto& [x, dir, end] : {std::tuple{-0.25, DirLeft, -0.5}, {27.25, DirRight, 27.5}}) {
    TGhost& g = Roam(1, x, 14, dir);
    // Start, speed and step are all exact in binary, so the ghost lands on the end itself and
    // shows that the wrap needs a position strictly beyond it.
    Step(1.0 / 16);  // a quarter tile in the tunnel
    EXPECT_EQ(g.X, end);
  }
}

TEST_F(GhostsTest, ChoiceTakesTheNearestWayFirstInOrderAndNeverTurnsBack) {
  Crossing();
  struct Case {
    const char* What;
    int X, Dir, TargetX, TargetY, Expected;
  };
  // Distances run from the neighbouring tile to the target. Heading left with the target at (9,
  // 9), both (10, 9) and (9, 10) are 1 away, and up wins by coming first. In the dead end the only
  // open neighbour of (9, 10) is the crossing, so turning back is allowed there.
  const Case cases[] = {
      {"up and left tie: up", 10, DirLeft, 9, 9, DirUp},
      {"right and down tie: right", 10, DirRight, 11, 11, DirRight},
      {"a later way wins when strictly nearer", 10, DirUp, 9, 11, DirLeft},
      {"target straight behind: not back", 10, DirLeft, 12, 10, DirUp},
      {"dead end: back", 9, DirLeft, 0, 10, DirRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TGhost& g = Roam(1, c.X, 10, c.Dir);
    // A scattering ghost heads for its corner, so moving the corner sets the target directly.
    g.ScatterX = c.TargetX;
    g.ScatterY = c.TargetY;
    EXPECT_EQ(Game.Form().ChooseGhostDir(g), c.Expected);
  }
}

TEST_F(GhostsTest, FrightenedGhostPicksAnyOpenWayButBack) {
  Crossing();
  const TGhost& g = Roam(1, 10, 10, DirLeft, gmFrightened);
  int seen[4] = {};
  for (int i = 0; i < 300; ++i) ++seen[Game.Form().ChooseGhostDir(g)];
  EXPECT_EQ(seen[DirRight], 0);
  // Three ways share 300 draws, about 100 each with a spread near 8, so a fair choice practically
  // never falls to 60.
  for (int d : {DirUp, DirDown, DirLeft}) EXPECT_GT(seen[d], 60) << d;
}

TEST_F(GhostsTest, ChaseTargetsFollowEachGhostsRule) {
  Crossing();
  struct Case {
    const char* What;
    int Index;
    double GobX, GobY;
    int GobDir;
    double LeaderX, LeaderY;
    int Expected;  // from (10, 10) heading down
  };
  // Each target is picked so that another rule would give a different way. SWOOP aims at (14 - 4,
  // 11) = (10, 11), straight down, while Gob's own tile would pull it right. In the first FLANK
  // row the pivot is (10, 12), and ghost 0 mirrored across it lies near (7, 12), so left is
  // nearest. In the second the pivot (9, 10) gives about (11, 12), so down is.
  const Case cases[] = {
      {"GRUMP: Gob's tile", 0, 14.0, 11.0, DirLeft, 0, 0, DirRight},
      {"SWOOP: four ahead of Gob", 1, 14.0, 11.0, DirLeft, 0, 0, DirDown},
      {"FLANK: opposite ghost 0 across two ahead", 2, 10.0, 14.0, DirUp, 13.4, 12.2, DirLeft},
      {"FLANK: pivot in Gob's direction", 2, 11.0, 10.0, DirLeft, 7.4, 8.3, DirDown},
      {"MOPEY at exactly 8.0: its corner", 3, 18.0, 10.0, DirLeft, 0, 0, DirDown},
      {"MOPEY at 8.01: Gob's tile", 3, 18.01, 10.0, DirLeft, 0, 0, DirRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    S().FGobX = c.GobX;
    S().FGobY = c.GobY;
    S().FGobDir = c.GobDir;
    if (c.Index != 0) {
      Ghost(0).X = c.LeaderX;
      Ghost(0).Y = c.LeaderY;
    }
    TGhost& g = Roam(c.Index, 10, 10, DirDown, gmChase);
    EXPECT_EQ(Game.Form().ChooseGhostDir(g), c.Expected);
  }
}

TEST_F(GhostsTest, OnlyAnEatenGhostPassesTheDoor) {
  // The choice: below a door, heading up, with side ways open.
  WallsExcept({{13, 13}, {12, 13}, {14, 13}, {13, 11}});
  SetCell(13, 12, u'-');
  // Gob and the corner both lie straight above the door, so scatter and chase would each choose up
  // if the door were open to them.
  S().FGobX = 13;
  S().FGobY = 5;
  for (TGhostMode mode : {gmScatter, gmChase, gmFrightened}) {
    TGhost& g = Roam(0, 13, 13, DirUp, mode);
    g.ScatterX = 13;
    g.ScatterY = 0;
    // The frightened choice is random, so one try proves little; were up allowed among three ways,
    // 20 tries would all miss it about 3 times in 10,000.
    for (int i = 0; i < 20; ++i) EXPECT_NE(Game.Form().ChooseGhostDir(g), DirUp) << static_cast<int>(mode);
  }
  EXPECT_EQ(Game.Form().ChooseGhostDir(Roam(0, 13, 13, DirUp, gmEaten)), DirUp);

  // The step: heading down a corridor into a door, off its centre line as after a turn.
  WallsExcept({{5, 3}, {5, 4}, {5, 6}, {5, 7}});
  SetCell(5, 5, u'-');
  TGhost& blocked = Roam(0, 4.7, 4.0, DirDown, gmScatter);
  Step(0.01);
  EXPECT_EQ(blocked.X, 5.0);  // back on the centre of its tile
  EXPECT_EQ(blocked.Y, 4.0);
  EXPECT_EQ(blocked.Dir, DirUp);
  // This is the same ghost 0 that blocked refers to, so the checks on blocked have to come before
  // this line.
  TGhost& eaten = Roam(0, 4.7, 4.0, DirDown, gmEaten);
  Step(0.01);
  EXPECT_EQ(eaten.X, 4.7);  // moving on is no reason to centre
  EXPECT_NEAR(eaten.Y, 4.14, 1e-12);
  EXPECT_EQ(eaten.Dir, DirDown);
}

TEST_F(GhostsTest, MeetingGobDependsOnDistanceAndMode) {
  struct Case {
    const char* What;
    TGhostMode Mode;
    double X, Y, GobX, GobY;
    bool Caught, Eaten;
  };
  // The ghost stands at 0.0 in the boundary rows so that the distance is exactly the number
  // written, with no rounding from a subtraction. In the last row it is about 0.71 from (13.5,
  // 11.5), near enough to be home; it takes the global mode, chase, and then catches Gob 0.3 away
  // in the same step.
  const Case cases[] = {
      {"exactly 0.72 apart: no meeting", gmScatter, 0.0, 14, 0.72, 14, false, false},
      {"0.71 apart, scattering: caught", gmScatter, 0.0, 14, 0.71, 14, true, false},
      {"chasing: caught", gmChase, 0.0, 14, 0.0, 14.5, true, false},
      {"frightened: eaten", gmFrightened, 0.0, 14, 0.5, 14, false, true},
      {"already eaten: nothing", gmEaten, 0.0, 14, 0.0, 14, false, false},
      {"eaten but home within reach: caught", gmEaten, 13.0, 11.0, 13.3, 11.0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    S().FState = gsPlaying;
    S().FGlobalMode = gmChase;
    S().FStateTimer = 0;
    // The values set here differ from what a catch writes, so the checks below can tell a reset
    // from a field left alone; the phase must survive at 0.25.
    S().FDeathAnim = 0.5;
    S().FDeathEnv = 0;
    S().FDeathPhase = 0.25;
    S().FScore = 0;
    S().FGhostEatCombo = 0;
    S().FGobX = c.GobX;
    S().FGobY = c.GobY;
    TGhost& g = Roam(1, c.X, c.Y, DirLeft, c.Mode);

    EXPECT_EQ(Step(0), c.Caught);  // no time passes: the positions stay exact
    EXPECT_EQ(S().FState, c.Caught ? gsDying : gsPlaying);
    // The ghost should be travelling as eyes if it was just eaten, or was eaten before and has not
    // got home in this step.
    EXPECT_EQ(g.Mode == gmEaten && !g.InHouse, c.Eaten || (c.Mode == gmEaten && !c.Caught));
    EXPECT_EQ(S().FScore, c.Eaten ? 200 : 0);
    if (c.Caught) {
      EXPECT_EQ(S().FStateTimer, 1.6);
      EXPECT_EQ(S().FDeathAnim, 0.0);
      EXPECT_EQ(S().FDeathEnv, 1.0);
      EXPECT_EQ(S().FDeathFreq, 680.0);
      EXPECT_EQ(S().FDeathPhase, 0.25);
    } else {
      EXPECT_EQ(S().FDeathEnv, 0.0);
    }
  }
}

TEST_F(GhostsTest, EatingFourGhostsScoresTheComboWithAPopupAtEach) {
  // All four ghosts, from 12.0 to 12.3, stand within 0.72 of this spot. Those already eaten stay
  // there but no longer count, so each step scores just the new one.
  S().FGobX = 12.3;
  S().FGobY = 11;
  S().FScore = 0;
  S().FEatGhostPhase = 0.5;
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    S().FEatGhostEnv = 0;
    const double x = 12.0 + 0.1 * i;
    TGhost& g = Roam(i, x, 11, DirLeft, gmFrightened);
    EXPECT_FALSE(Step(0));
    total += 200 << i;
    EXPECT_EQ(g.Mode, gmEaten);
    EXPECT_EQ(S().FGhostEatCombo, i + 1);
    EXPECT_EQ(S().FScore, total);
    EXPECT_TRUE(S().FPopup.Active);
    EXPECT_EQ(S().FPopup.Value, 200 << i);
    EXPECT_EQ(S().FPopup.X, x);
    EXPECT_EQ(S().FPopup.Y, 11.0);
    EXPECT_EQ(S().FPopup.Timer, 1.1);
    EXPECT_EQ(S().FEatGhostEnv, 1.0);
    EXPECT_EQ(S().FEatGhostFreq, 280.0);
    EXPECT_EQ(S().FEatGhostPhase, 0.5);
  }
  EXPECT_EQ(total, 200 + 400 + 800 + 1600);
}

TEST_F(GhostsTest, ACatchStopsTheLaterGhostsAndAnEatDoesNot) {
  for (TGhostMode mode : {gmChase, gmFrightened}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // The catch in the first pass leaves the state at dying, so play has to be restored for the
    // second.
    S().FState = gsPlaying;
    Game.ParkGhosts();
    S().FGobX = 12.1;
    S().FGobY = 11;
    Roam(1, 12.0, 11, DirLeft, mode);
    const TGhost& g2 = Roam(2, 5.0, 14, DirLeft);
    const TGhost& g3 = Roam(3, 22.0, 14, DirRight);
    const bool caught = mode == gmChase;
    EXPECT_EQ(Step(0.01), caught);
    // Ghosts step in index order and a catch ends the step at once, so ghosts 2 and 3 stay exactly
    // where they were put.
    EXPECT_EQ(g2.X != 5.0, !caught);
    EXPECT_EQ(g3.X != 22.0, !caught);
  }
}

TEST_F(GhostsTest, EatenGhostFindsItsWayHomeWaitsAndLeavesAgain) {
  // From each corner of the real maze, as eyes at full speed, in whole frames of play; the schedule
  // holds still in chase.
  S().FGlobalMode = gmChase;
  // A mode switch during the run would change the mode the ghost takes on at home, which is
  // checked as chase below.
  S().FModeTimer = 1e9;
  for (auto [c, r, dir] : {std::tuple{1, 3, DirDown}, {26, 3, DirDown}, {1, 23, DirUp}, {26, 23, DirUp}}) {
    SCOPED_TRACE(testing::Message() << c << "," << r);
    TGhost& g = Roam(1, c, r, dir, gmEaten);
    ASSERT_TRUE(Game.RunUntil([&] { return g.InHouse; }, 10)) << "still at " << g.X << "," << g.Y;
    EXPECT_LT(std::hypot(g.X - 13.5, g.Y - 11.5), 0.8);
    EXPECT_EQ(g.Mode, gmChase);
    EXPECT_EQ(g.ReleaseTimer, 1.0);

    const double arrivedX = g.X;
    // Stops one frame short of the full second, so that the release can be pinned to the very next
    // frame. While waiting, the ghost keeps the column it arrived in and bobs around row 14; only
    // the release moves it to 13.5.
    for (int i = 0; i < Game.FramesFor(1.0) - 1; ++i) {
      Game.Frame();
      ASSERT_TRUE(g.InHouse) << i;
      EXPECT_EQ(g.X, arrivedX);
      EXPECT_LE(std::abs(g.Y - 14.0), 0.35);
    }
    Game.Frame();  // 1.0 s of waiting, exactly
    EXPECT_FALSE(g.InHouse);
    EXPECT_EQ(g.X, 13.5);
    EXPECT_EQ(g.Y, 11.0);
    EXPECT_EQ(g.Dir, DirLeft);
    EXPECT_EQ(g.Mode, gmChase);
  }
}

}  // namespace
