// bench_frame_loop.cpp -- the frame loop's floor: one title frame's passes back to back (the clock,
// the keyboard, the simulation, RenderFrame, PresentFrame at 1024 x 768 and the conversion into a
// 32-bit window picture, as a window back end does it), and the same with the loop's 1 ms sleep
// between frames. Both report the processor time of a frame as their CPU time; the sleep is not
// in it. With the sleep, other work on the machine can push the frame's pictures out of the caches,
// as it does to the live game: compare with the processor time per frame tools/cost measures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "game/access.h"
#include "platform/headless/headless.h"
#include "platform/neutral/pixel_formats.h"

namespace {

void FrameLoop(benchmark::State& AState, bool ASleep) {
  headless::Reset();
  auto form = std::make_unique<TForm1>();
  headless::SetClientSize(StageWidth, StageHeight);
  headless::SetCaptureBlits(false);
  TForm1State& s = TForm1Access::State(*form);
  s.FGameTime = 5.2;  // past the intro: the title screen
  // At the stage's size the window takes the stage itself.
  const TBitmap& presented = *s.FBackBuffer;
  std::vector<uint8_t> surface(static_cast<size_t>(StageWidth) * StageHeight * 4);
  bool done = false;
  for (auto _ : AState) {
    headless::AdvanceSeconds(1.0 / 60);
    form->AppIdle(done);
    ConvertBgr24To32(presented.Bits(), presented.Stride(), surface.data(), StageWidth * 4, StageWidth, StageHeight,
                     plBgrx);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
    if (ASleep) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  headless::SetCaptureBlits(true);
}

void BM_FrameLoop(benchmark::State& AState) { FrameLoop(AState, false); }
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

void BM_FrameLoopSleep(benchmark::State& AState) { FrameLoop(AState, true); }
BENCHMARK(BM_FrameLoopSleep)->Unit(benchmark::kMicrosecond);

}  // namespace
