// player_test.cpp -- Gob's step on the real maze: turning, reversing, walls, the tunnel, eating, the fruit.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/driver/scenario.h"

namespace {

// A game in play with the ghosts shut away, so nothing but Gob acts.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game.StartPlaying();
    Game.ParkGhosts();
  }
  void Step(double ADeltaTime) { TForm1Access::StepGob(Game.Form(), ADeltaTime); }

  TScenario Game;
};

TEST_F(PlayerTest, StartsMovingLeftAtOnceAndReversesOnTheSpot) {
  TForm1State& s = Game.S();
  EXPECT_EQ(s.FGobX, 13.5);
  Game.Frame();
  EXPECT_DOUBLE_EQ(s.FGobX, 13.5 - 7.2 * Game.Step());
  EXPECT_DOUBLE_EQ(s.FGobMouthAnim, 16 * Game.Step());

  // Between two tile centres: the turn-round takes no snapping.
  const double x = s.FGobX;
  Game.Key(os::VK_RIGHT, true);
  Game.Frame();
  EXPECT_EQ(s.FGobDir, DirRight);
  EXPECT_DOUBLE_EQ(s.FGobX, x + 7.2 * Game.Step());
}

// Row 23 runs from column 1 to 26; above it column 6 is open, below it column 9.
TEST_F(PlayerTest, SideTurnWaitsForTheFirstOpenTileCentreAndSnapsOntoIt) {
  struct TCase {
    int Key, Dir, Column;
  };
  for (const TCase& k : {TCase{os::VK_UP, DirUp, 6}, TCase{os::VK_DOWN, DirDown, 9}}) {
    TScenario game;
    game.StartPlaying();
    game.ParkGhosts();
    TForm1State& s = game.S();
    game.Key(k.Key, true);
    ASSERT_TRUE(game.RunUntil([&] { return s.FGobDir != DirLeft; }, 3)) << k.Column;
    EXPECT_EQ(s.FGobDir, k.Dir);
    EXPECT_EQ(s.FGobX, k.Column);  // exactly on the centre, and held there while it runs on
    EXPECT_LT(std::abs(s.FGobY - 23), 7.2 * game.Step() + 1e-9);
    game.Run(0.2);
    EXPECT_EQ(s.FGobX, k.Column);
  }
}

struct TTurnCase {
  double X, Y;
  int Dir, Wish;
  int ExpectedDir;
  double ExpectedX, ExpectedY;
};

void PrintTo(const TTurnCase& k, std::ostream* os) { *os << "at " << k.X << " dir " << k.Dir << " wish " << k.Wish; }

class TurnWindowTest : public PlayerTest, public ::testing::WithParamInterface<TTurnCase> {};

// A step of no time shows the decision alone, without the move that follows it.
TEST_P(TurnWindowTest, AtTheJunctionOfRow23AndColumn6) {
  const TTurnCase& k = GetParam();
  TForm1State& s = Game.S();
  Game.PlaceGob(k.X, k.Y, k.Dir);
  s.FGobNextDir = k.Wish;
  Step(0);
  EXPECT_EQ(s.FGobDir, k.ExpectedDir);
  EXPECT_DOUBLE_EQ(s.FGobX, k.ExpectedX);
  EXPECT_DOUBLE_EQ(s.FGobY, k.ExpectedY);
  EXPECT_EQ(s.FGobNextDir, k.Wish);  // the wish stays, taken or not
}

// Column 6 runs up from row 23 and row 23 on to the left; column 7 has a wall above row 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnWindowTest,
    ::testing::Values(TTurnCase{6.21, 23, DirLeft, DirUp, DirUp, 6.0, 23},         // inside the window
                      TTurnCase{5.79, 23, DirRight, DirUp, DirUp, 6.0, 23},        //
                      TTurnCase{6.23, 23, DirLeft, DirUp, DirLeft, 6.23, 23},      // just outside
                      TTurnCase{5.75, 23, DirRight, DirUp, DirRight, 5.75, 23},    //
                      TTurnCase{6, 22.8, DirDown, DirLeft, DirLeft, 6, 23},        // coming down the column
                      TTurnCase{6, 22.7, DirDown, DirLeft, DirDown, 6, 22.7},      //
                      TTurnCase{6, 23.21, DirUp, DirLeft, DirLeft, 6, 23},         //
                      TTurnCase{7.0, 23, DirLeft, DirUp, DirLeft, 7.0, 23},        // wall above: stays pending
                      TTurnCase{12.3, 23, DirLeft, DirRight, DirRight, 12.3, 23},  // reversal anywhere
                      TTurnCase{6, 22.6, DirDown, DirUp, DirUp, 6, 22.6}));

struct TStopCase {
  double X, Y;
  int Dir;
  double StopX, StopY;
};

void PrintTo(const TStopCase& k, std::ostream* os) { *os << "from " << k.X << "," << k.Y << " dir " << k.Dir; }

class StopTest : public PlayerTest, public ::testing::WithParamInterface<TStopCase> {};

TEST_P(StopTest, AtTheCentreOfTheLastTileWithItsMouthStill) {
  const TStopCase& k = GetParam();
  TForm1State& s = Game.S();
  Game.PlaceGob(k.X, k.Y, k.Dir);
  Game.Run(3);
  EXPECT_EQ(s.FGobX, k.StopX);
  EXPECT_EQ(s.FGobY, k.StopY);
  const double mouth = s.FGobMouthAnim;
  Game.Frame();
  EXPECT_EQ(s.FGobMouthAnim, mouth);
}

INSTANTIATE_TEST_SUITE_P(Walls, StopTest,
                         ::testing::Values(TStopCase{4.0, 23, DirLeft, 1.0, 23},     // the side wall
                                           TStopCase{1.05, 23, DirLeft, 1.0, 23},    // overshoot taken back
                                           TStopCase{12.0, 11, DirRight, 18.0, 11},  // past the openings above
                                           TStopCase{13.0, 11, DirDown, 13.0, 11},   // the door stays shut
                                           TStopCase{9.0, 12, DirDown, 9.0, 20},     // down the side corridor
                                           TStopCase{9.0, 15, DirUp, 9.0, 11}));     // and up it

// Blocked ahead, Gob still runs on to its tile's centre rather than jumping onto it.
TEST_F(PlayerTest, RunsOnToTheCentreOfATileWithAWallAhead) {
  TForm1State& s = Game.S();
  struct TCase {
    double X, Y;
    int Dir;
  };
  const double step = 7.2 * Game.Step();
  for (const TCase& k :
       {TCase{17.7, 11, DirRight}, TCase{1.3, 23, DirLeft}, TCase{9, 19.7, DirDown}, TCase{9, 11.3, DirUp}}) {
    Game.PlaceGob(k.X, k.Y, k.Dir);
    Step(Game.Step());
    EXPECT_DOUBLE_EQ(s.FGobX, k.X + DirDX[k.Dir] * step) << k.X << "," << k.Y;
    EXPECT_DOUBLE_EQ(s.FGobY, k.Y + DirDY[k.Dir] * step) << k.X << "," << k.Y;
  }
}

TEST_F(PlayerTest, TunnelWrapsBothWaysAndEatsNothingOffTheGrid) {
  TForm1State& s = Game.S();
  struct TCase {
    double StartX;
    int Dir;
    double After;
  };
  for (const TCase& k : {TCase{0.0, DirLeft, 27.5}, TCase{27.0, DirRight, -0.5}}) {
    Game.PlaceGob(k.StartX, 14, k.Dir);
    const int dots = s.FDotsRemaining;
    double before = s.FGobX;
    ASSERT_TRUE(Game.RunUntil(
        [&] {
          if (std::abs(s.FGobX - before) > 1) return true;
          before = s.FGobX;
          return false;
        },
        1));
    EXPECT_EQ(s.FGobX, k.After);
    EXPECT_EQ(s.FGobY, 14);
    EXPECT_EQ(s.FDotsRemaining, dots);
    Game.Run(0.25);  // on through the mouth, back onto the grid
    EXPECT_EQ(s.FGobDir, k.Dir);
    EXPECT_GE(s.FGobX, -0.5);
    EXPECT_LE(s.FGobX, 27.5);
  }

  // The ends themselves do not wrap.
  for (const auto& [x, dir] : {std::pair{-0.5, DirLeft}, {27.5, DirRight}}) {
    Game.PlaceGob(x, 14, dir);
    Step(0);
    EXPECT_EQ(s.FGobX, x);
  }
}

// Where Gob stands, which cell of row 23 it eats: halves go to the even neighbour.
TEST_F(PlayerTest, EatsTheCellItsPositionRoundsTo) {
  struct TCase {
    double X;
    int Eaten;
    double Dt = 0;
  };
  for (const TCase& k : {TCase{12.5, 12}, TCase{11.5, 12}, TCase{10.5, 10}, TCase{10.49, 10}, TCase{9.51, 10},
                         TCase{12.55, 12, 0.1 / 7.2}}) {  // where this frame's move ends counts
    TScenario game;
    game.StartPlaying();
    game.ParkGhosts();
    game.PlaceGob(k.X, 23, DirLeft);
    TForm1Access::StepGob(game.Form(), k.Dt);
    for (int c = 8; c <= 12; ++c) EXPECT_EQ(game.Cell(c, 23), c == k.Eaten ? u' ' : u'.') << k.X << " col " << c;
    EXPECT_EQ(game.S().FDotsRemaining, 243) << k.X;
    EXPECT_EQ(game.S().FScore, 10) << k.X;
  }
}

TEST_F(PlayerTest, DotsBlipAtAlternatePitchesAndAPelletFrightensSilently) {
  TForm1State& s = Game.S();
  const auto eatAt = [&](double AX) {
    Game.PlaceGob(AX, 23, DirLeft);
    Step(0);
  };
  eatAt(12);
  EXPECT_EQ(s.FChompEnv, 0.85);
  EXPECT_EQ(s.FChompFreq, 260.0);
  eatAt(11);
  EXPECT_EQ(s.FChompFreq, 440.0);
  eatAt(10);
  EXPECT_EQ(s.FChompFreq, 260.0);
  EXPECT_EQ(s.FScore, 30);

  s.FChompEnv = 0;
  eatAt(1);
  EXPECT_EQ(Game.Cell(1, 23), u' ');
  EXPECT_EQ(s.FScore, 80);
  EXPECT_EQ(s.FDotsRemaining, 240);
  EXPECT_EQ(s.FChompEnv, 0);
  EXPECT_EQ(s.FChompFreq, 260.0);
  EXPECT_EQ(s.FFrightTimer, 7.5);
  EXPECT_EQ(s.FGhosts[1].Mode, gmFrightened);

  // The alternation runs on into the next game.
  Game.S().FState = gsGameOver;
  Game.Key(os::VK_RETURN, false);
  Game.Frame();
  Game.StartPlaying();
  Game.ParkGhosts();
  eatAt(12);
  EXPECT_EQ(s.FChompFreq, 440.0);
}

TEST_F(PlayerTest, SpeedRisesByAQuarterTileEachStageUpToNinePointTwo) {
  TForm1State& s = Game.S();
  for (const auto& [level, speed] : {std::pair{1, 7.2}, {2, 7.45}, {9, 9.2}, {30, 9.2}}) {
    s.FLevel = level;
    Game.PlaceGob(3, 1, DirRight);
    Step(0.05);
    EXPECT_DOUBLE_EQ(s.FGobX, 3 + speed * 0.05) << "stage " << level;
    EXPECT_EQ(s.FGobY, 1);
  }
}

// Eats the cell under Gob once the grid has AEaten cells gone.
void EatOneMore(TScenario& AGame, int AEatenBefore, double AX) {
  AGame.S().FDotsRemaining = AGame.S().FDotsTotal - AEatenBefore;
  AGame.PlaceGob(AX, 23, DirLeft);
  TForm1Access::StepGob(AGame.Form(), AGame.Step());
}

TEST_F(PlayerTest, FruitComesAtThe70thAnd170thCellAndLeavesAfterNinePointFiveSeconds) {
  TForm1State& s = Game.S();
  EatOneMore(Game, 68, 12);
  EXPECT_FALSE(s.FFruitActive);
  EatOneMore(Game, 69, 11);
  ASSERT_TRUE(s.FFruitActive);
  EXPECT_DOUBLE_EQ(s.FFruitTimer, 9.5 - Game.Step());  // it counts from its first frame

  Game.PlaceGob(13, 11, DirDown);  // parked against the door, away from the fruit
  Game.Run(9.5 - 2 * Game.Step());
  EXPECT_TRUE(s.FFruitActive);
  Game.Frame();
  EXPECT_FALSE(s.FFruitActive);

  EatOneMore(Game, 169, 10);
  ASSERT_TRUE(s.FFruitActive);
  EXPECT_TRUE(s.FFruitSpawned1 && s.FFruitSpawned2);
  s.FFruitActive = false;
  EatOneMore(Game, 200, 9);
  EXPECT_FALSE(s.FFruitActive);  // never a third
}

TEST_F(PlayerTest, FruitPointsGrowWithTheStageUpToFiveThousand) {
  TForm1State& s = Game.S();
  for (const auto& [level, points] : {std::pair{1, 100}, {2, 400}, {3, 500}, {47, 4900}, {48, 5000}, {100, 5000}}) {
    s.FLevel = level;
    s.FScore = 0;
    s.FNextExtraLife = 1000000;
    s.FFruitActive = true;
    s.FFruitTimer = 5;
    Game.PlaceGob(13, 17, DirRight);
    Step(0);
    EXPECT_FALSE(s.FFruitActive) << level;
    EXPECT_EQ(s.FScore, points) << level;
    EXPECT_TRUE(s.FPopup.Active);
    EXPECT_EQ(s.FPopup.Value, points);
    EXPECT_EQ(s.FPopup.X, 13.5);
    EXPECT_EQ(s.FPopup.Y, 17.0);
    EXPECT_EQ(s.FPopup.Timer, 1.4);
  }
}

TEST_F(PlayerTest, FruitIsCollectedOnlyWithinThreeQuartersOfATile) {
  TForm1State& s = Game.S();
  for (const auto& [x, collected] : {std::pair{12.75, false}, {12.76, true}, {14.24, true}, {14.25, false}}) {
    s.FFruitActive = true;
    s.FFruitTimer = 5;
    Game.PlaceGob(x, 17, DirRight);
    Step(0);
    EXPECT_EQ(s.FFruitActive, !collected) << x;
  }
}

}  // namespace
