// bench_present.cpp -- PresentFrame of a real game window: the black bars and the stretch of the
// stage into screen buffers of common client sizes. Compare with BM_FillScreenBuffer/1920/1080
// (bench_canvas.cpp), a plain memset of the same bytes.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/access.h"
#include "platform/headless/headless.h"

namespace {

void BM_PresentFrame(benchmark::State& AState) {
  headless::Reset();
  auto form = std::make_unique<TForm1>();
  headless::SetClientSize(static_cast<int>(AState.range(0)), static_cast<int>(AState.range(1)));
  // The headless window would copy every picture out; a real one hands it to the system.
  headless::SetCaptureBlits(false);
  form->RenderFrame();  // a stage with something on it
  TForm1State& s = TForm1Access::State(*form);
  for (auto _ : AState) {
    form->PresentFrame();
    benchmark::DoNotOptimize(s.FScreenBuffer->Bits());
    benchmark::ClobberMemory();
  }
  headless::SetCaptureBlits(true);
}
BENCHMARK(BM_PresentFrame)->Args({1024, 768})->Args({1280, 720})->Args({1920, 1080});

}  // namespace
