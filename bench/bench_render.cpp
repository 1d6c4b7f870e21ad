// bench_render.cpp -- the cost of composing one frame: the title screen, and a full game screen.
//
// Compare with BM_ClearStage (bench_canvas.cpp), the cost of clearing the stage alone: a full
// game-screen frame should stay within 8 times that, and aims for 4.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/access.h"
#include "platform/headless/headless.h"

namespace {

std::unique_ptr<TForm1> MakeForm() {
  headless::Reset();
  return std::make_unique<TForm1>();
}

void BM_RenderFrame_Title(benchmark::State& AState) {
  auto form = MakeForm();
  TForm1State& s = TForm1Access::State(*form);
  s.FGameTime = 5.2;  // the title screen with its blinking prompt shown
  for (auto _ : AState) {
    form->RenderFrame();
    benchmark::DoNotOptimize(s.FBackBuffer->Bits());
  }
}
BENCHMARK(BM_RenderFrame_Title);

void BM_RenderFrame_Playing(benchmark::State& AState) {
  auto form = MakeForm();
  form->StartNewGame();  // a full maze, three lives
  TForm1State& s = TForm1Access::State(*form);
  s.FState = gsPlaying;
  s.FGameTime = 20.1;  // pellets shown
  s.FScore = 12340;
  s.FGobX = 6;
  s.FGobY = 23;
  s.FGobMouthAnim = 1.0;
  // All four ghosts out in the corridors, in every look a ghost can have.
  const double spots[4][2] = {{13.5, 11}, {6, 14}, {21, 14}, {12, 23}};
  const TGhostMode modes[4] = {gmChase, gmScatter, gmFrightened, gmEaten};
  for (int i = 0; i < 4; ++i) {
    s.FGhosts[i].X = spots[i][0];
    s.FGhosts[i].Y = spots[i][1];
    s.FGhosts[i].InHouse = false;
    s.FGhosts[i].Mode = modes[i];
  }
  s.FFrightTimer = 3.0;
  s.FFruitActive = true;
  s.FPopup = {true, 13.5, 17, 800, 1.0};
  for (auto _ : AState) {
    form->RenderFrame();
    benchmark::DoNotOptimize(s.FBackBuffer->Bits());
  }
}
BENCHMARK(BM_RenderFrame_Playing);

}  // namespace
