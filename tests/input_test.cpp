// input_test.cpp -- keyboard polling: steering priority, the start latch, focus loss and Escape.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/driver/scenario.h"

namespace {

// Sets keys on a simulated keyboard, lets a frame or a bare PollInput read them, and checks the
// form's state. A press or release counts once a poll has seen it, so the tests put a Frame
// between changes that must be told apart. A score of 1234 is planted because a new game sets
// FScore to 0, which gives a restart away. The virtual-key codes of letters are their ASCII
// capitals, 0x41 being A.
constexpr int KeyA = 0x41, KeyD = 0x44, KeyS = 0x53, KeyW = 0x57;

struct TSteerCase {
  std::vector<int> Keys;
  int Expected;
};

void PrintTo(const TSteerCase& k, std::ostream* os) {
  *os << "keys";
  for (int key : k.Keys) *os << " " << key;
}

class SteeringTest : public ::testing::TestWithParam<TSteerCase> {};

// On the title screen, where nothing moves, so the poll's choice is all there is to see.
TEST_P(SteeringTest, PicksOneDirection) {
  TScenario game;
  // A wish set beforehand shows, in the case without keys, that the poll leaves it alone.
  game.S().FGobNextDir = DirDown;
  for (int key : GetParam().Keys) game.Key(key, true);
  game.Form().PollInput();
  EXPECT_EQ(game.S().FGobNextDir, GetParam().Expected);
}

// Up beats right, right beats down, down beats left. The order of pressing does not matter: up
// wins both as the last key down and as the first of four. Letters and arrows count alike, so A
// with the right arrow gives right.
INSTANTIATE_TEST_SUITE_P(Keys, SteeringTest,
                         ::testing::Values(TSteerCase{{os::VK_LEFT, os::VK_UP}, DirUp},
                                           TSteerCase{{os::VK_LEFT, os::VK_DOWN}, DirDown},
                                           TSteerCase{{os::VK_LEFT, os::VK_RIGHT}, DirRight},
                                           TSteerCase{{os::VK_LEFT, os::VK_RIGHT, os::VK_DOWN}, DirRight},
                                           TSteerCase{{os::VK_UP, os::VK_RIGHT, os::VK_DOWN, os::VK_LEFT}, DirUp},
                                           TSteerCase{{KeyA}, DirLeft}, TSteerCase{{KeyD}, DirRight},
                                           TSteerCase{{KeyW}, DirUp}, TSteerCase{{KeyS, KeyA}, DirDown},
                                           TSteerCase{{KeyA, os::VK_RIGHT}, DirRight},
                                           TSteerCase{{}, DirDown}));  // nothing held: the last wish stays

TEST(Input, AKeyTappedDuringTheCountdownStaysWantedUntilPlayBegins) {
  TScenario game;
  TForm1State& s = game.S();
  game.StartGame();
  game.ParkGhosts();
  game.Run(1);
  // The key is up again before play starts, so the wish has to survive in FGobNextDir until the
  // first playing frame takes it.
  game.Tap(os::VK_RIGHT);
  ASSERT_TRUE(game.RunUntil([&] { return s.FState == gsPlaying; }, 2));
  EXPECT_EQ(s.FGobX, 13.5);
  game.Frame();
  EXPECT_EQ(s.FGobDir, DirRight);
  EXPECT_GT(s.FGobX, 13.5);
}

TEST(Input, HoldingStartGivesOneGameAndAFreshPressTheNext) {
  TScenario game;
  TForm1State& s = game.S();
  game.Key(os::VK_SPACE, true);
  game.Frame();
  ASSERT_EQ(s.FState, gsReady);
  game.ParkGhosts();

  // The game ends while the key is still held: no second game.
  s.FState = gsDying;
  // One step left on the timer and one life: the next frame ends the game by its own path, without
  // waiting out the death.
  s.FStateTimer = game.Step();
  s.FLives = 1;
  game.Frame();
  ASSERT_EQ(s.FState, gsGameOver);
  s.FScore = 1234;
  game.Run(1);
  EXPECT_EQ(s.FState, gsGameOver);
  EXPECT_EQ(s.FScore, 1234);

  game.Key(os::VK_SPACE, false);
  game.Frame();
  EXPECT_EQ(s.FState, gsGameOver);
  // Not the key that was held before: Space and Return share one latch, which the frame above
  // freed.
  game.Key(os::VK_RETURN, true);
  game.Frame();
  EXPECT_EQ(s.FState, gsReady);
  EXPECT_EQ(s.FScore, 0);
  // Still the full value: the frame that starts the game takes nothing off the countdown.
  EXPECT_EQ(s.FIntroTimer, 2.2);
}

TEST(Input, StartHeldAgainWhenTheGameEndsStartsTheNextAtOnce) {
  TScenario game;
  TForm1State& s = game.S();
  game.StartGame();  // pressed and released
  // This frame's poll sees the key up and frees the latch; without it the press below would look
  // like the same hold.
  game.Frame();
  game.ParkGhosts();
  game.Key(os::VK_RETURN, true);  // held again during play: ignored, the latch stays free
  game.Run(0.5);
  EXPECT_EQ(s.FState, gsReady);

  s.FState = gsDying;
  s.FStateTimer = game.Step();
  s.FLives = 1;
  s.FScore = 1234;
  game.Frame();
  ASSERT_EQ(s.FState, gsGameOver);
  game.Frame();
  EXPECT_EQ(s.FState, gsReady);
  EXPECT_EQ(s.FScore, 0);
}

class StartIgnoredTest : public ::testing::TestWithParam<TGobState> {};

TEST_P(StartIgnoredTest, OutsideTheTitleAndGameOverScreens) {
  TScenario game;
  TForm1State& s = game.S();
  game.StartGame();
  game.Frame();
  game.ParkGhosts();
  game.PlaceGob(13, 11, DirDown);  // against the door: nothing to eat
  s.FState = GetParam();
  // Long enough that the timed states do not run out during the two taps.
  s.FStateTimer = 10;
  s.FScore = 500;
  s.FLives = 2;
  s.FIntroTimer = 0;
  game.Tap(os::VK_RETURN);
  game.Tap(os::VK_SPACE);
  EXPECT_EQ(s.FState, GetParam());
  EXPECT_EQ(s.FScore, 500);
  EXPECT_EQ(s.FLives, 2);
  EXPECT_EQ(s.FIntroTimer, 0);
}

INSTANTIATE_TEST_SUITE_P(States, StartIgnoredTest, ::testing::Values(gsReady, gsPlaying, gsDying, gsStageClear));

TEST(Input, WithoutFocusEveryKeyReadsReleasedAndTheGameGoesOn) {
  TScenario game;
  TForm1State& s = game.S();
  game.StartPlaying();
  game.ParkGhosts();
  game.Key(os::VK_DOWN, true);
  game.Frame();
  ASSERT_TRUE(s.FKeyDown);
  ASSERT_EQ(s.FGobNextDir, DirDown);

  headless::SetFocus(false);
  // One key for each thing a poll can do: steer, start, close. Down is still held as well, yet its
  // flag must drop.
  for (int key : {os::VK_UP, os::VK_RETURN, os::VK_ESCAPE}) game.Key(key, true);
  s.FState = gsGameOver;  // a start key would start a game here, were it read
  game.Frame();
  EXPECT_FALSE(s.FKeyLeft || s.FKeyRight || s.FKeyUp || s.FKeyDown || s.FKeyStart);
  EXPECT_EQ(s.FGobNextDir, DirDown);
  EXPECT_EQ(s.FState, gsGameOver);
  EXPECT_EQ(game.Form().ModalResult, mrNone);

  s.FState = gsPlaying;
  const double x = s.FGobX;
  game.Run(0.1);
  EXPECT_NE(s.FGobX, x);  // no pause
}

TEST(Input, APollWithoutFocusLeavesTheStartLatchSet) {
  TScenario game;
  TForm1State& s = game.S();
  game.Key(os::VK_RETURN, true);
  game.Frame();
  ASSERT_TRUE(s.FStartLock);
  headless::SetFocus(false);
  // Without focus the key reads released whether it is or not, so that reading is no proof of a
  // real release and must not open the latch.
  game.Key(os::VK_RETURN, false);
  game.Frame();
  EXPECT_TRUE(s.FStartLock);

  game.Key(os::VK_RETURN, true);
  headless::SetFocus(true);
  s.FState = gsGameOver;
  s.FScore = 1234;
  game.Frame();
  EXPECT_EQ(s.FState, gsGameOver);  // the key was never seen up
  EXPECT_EQ(s.FScore, 1234);
}

TEST(Input, EscapeClosesAndWinsOverEveryOtherKey) {
  TScenario game;
  TForm1State& s = game.S();
  game.StartPlaying();
  game.ParkGhosts();
  const double x = s.FGobX;
  for (int key : {os::VK_ESCAPE, os::VK_RIGHT, os::VK_RETURN}) game.Key(key, true);
  game.Frame();
  EXPECT_NE(game.Form().ModalResult, mrNone);
  // Escape is judged ahead of the other keys, so the held right arrow neither sets its flag nor
  // changes the wish.
  EXPECT_FALSE(s.FKeyRight);
  EXPECT_EQ(s.FGobNextDir, DirLeft);
  EXPECT_LT(s.FGobX, x);  // the frame still runs to its end
}

TEST(Input, EscapeHeldSinceTheWindowOpenedClosesOnlyAfterARelease) {
  TScenario game;
  game.Key(os::VK_ESCAPE, true);  // still down from closing the splash
  game.Frame();
  // The second frame shows that the hold is refused for as long as it lasts, not just on the first
  // poll.
  game.Frame();
  EXPECT_EQ(game.Form().ModalResult, mrNone);
  game.Key(os::VK_ESCAPE, false);
  game.Frame();
  game.Key(os::VK_ESCAPE, true);
  game.Frame();
  EXPECT_NE(game.Form().ModalResult, mrNone);
}

}  // namespace
