// render_alloc_test.cpp -- RenderFrame allocates nothing, in any screen.
//
// The replaced global operator new only counts while this thread has asked it to, so the other
// tests in the binary, and the audio thread, are not disturbed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "game/access.h"
#include "platform/headless/headless.h"

namespace {
thread_local bool gCounting = false;
long gAllocations = 0;
}  // namespace

void* operator new(std::size_t ASize) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(ASize ? ASize : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t ASize) { return ::operator new(ASize); }
void operator delete(void* APtr) noexcept { std::free(APtr); }
void operator delete[](void* APtr) noexcept { std::free(APtr); }
void operator delete(void* APtr, std::size_t) noexcept { std::free(APtr); }
void operator delete[](void* APtr, std::size_t) noexcept { std::free(APtr); }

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
    gAllocations = 0;
    gCounting = true;
    form.RenderFrame();
    gCounting = false;
    EXPECT_EQ(gAllocations, 0) << "state " << int(screen.State) << " t " << screen.Time;
  }
}

}  // namespace
