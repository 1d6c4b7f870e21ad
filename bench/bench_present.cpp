// bench_present.cpp -- PresentFrame of a real game window: the black bars and the stretch of the
// stage into screen buffers of common client sizes. Compare with BM_FillScreenBuffer/1920/1080
// (bench_canvas.cpp), a plain memset of the same bytes. BM_BlitToWindow is the window back end's
// part of a present: the screen buffer converted into a 32-bit window surface.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/access.h"
#include "platform/headless/headless.h"
#include "platform/neutral/canvas.h"
#include "platform/neutral/pixel_formats.h"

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

void BM_BlitToWindow(benchmark::State& AState) {
  const int w = static_cast<int>(AState.range(0)), h = static_cast<int>(AState.range(1));
  TBitmap screen;
  screen.SetSize(w, h);
  std::vector<uint8_t> surface(static_cast<size_t>(w) * h * 4);
  for (auto _ : AState) {
    ConvertBgr24To32(screen.Bits(), screen.Stride(), surface.data(), w * 4, w, h, plBgrx);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitToWindow)->Args({1024, 768})->Args({1920, 1080});

}  // namespace
