// render_alloc_test.cpp -- RenderFrame allocates nothing, in any screen.
#include <gtest/gtest.h>

#include "game/access.h"
#include "platform/headless/headless.h"
#include "tests/alloc_count.h"

namespace {

struct TScreen {
  TGobState State;
  double Time;
};

TEST(RenderAllocation, RenderFrameAllocatesNothingInAnyScreen) {
  headless::Reset();
  TForm1 form;
  TForm1State& s = TForm1Access::State(form);
  // Everything the game screen can show at once: fruit, popup, frightened and eaten ghosts.
  s.FScore = 123456;
  s.FLives = 5;
  s.FFruitActive = true;
  s.FPopup = {true, 13.5, 17, 1600, 1.0};
  s.FFrightTimer = 1.0;
  s.FGhosts[1].Mode = gmFrightened;
  s.FGhosts[2].Mode = gmEaten;
  const TScreen screens[] = {{gsAttract, 0.3}, {gsAttract, 5.2},    {gsReady, 6},      {gsPlaying, 7.1},
                             {gsDying, 8},     {gsStageClear, 9.1}, {gsGameOver, 10.2}};
  for (const TScreen& screen : screens) {
    s.FState = screen.State;
    s.FGameTime = screen.Time;
    alloc_count::Start();
    form.RenderFrame();
    alloc_count::Stop();
    EXPECT_EQ(alloc_count::Allocations(), 0) << "state " << int(screen.State) << " t " << screen.Time;
  }
}

}  // namespace
