// bench_pixel_formats.cpp -- turning a presented picture into the browser's RGBA: the conversion as
// the build runs it (byte shuffles where the processor has them, as WebAssembly SIMD has too) and
// the plain loop of the processors without, beside a memset of the RGBA bytes it writes (the floor
// for any conversion).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/neutral/canvas.h"
#include "platform/neutral/pixel_formats.h"

namespace {

template <auto Convert>
void BM_Convert(benchmark::State& AState) {
  const int w = static_cast<int>(AState.range(0)), h = static_cast<int>(AState.range(1));
  TBitmap source;
  source.SetSize(w, h);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (auto _ : AState) {
    Convert(source.Bits(), source.Stride(), rgba.data(), static_cast<ptrdiff_t>(w) * 4, w, h, plRgbx);
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Convert<ConvertBgr24To32>)->Name("BM_ConvertBgr24ToRgba")->Args({1024, 768})->Args({1920, 1080});
BENCHMARK(BM_Convert<ConvertBgr24To32Plain>)->Name("BM_ConvertBgr24ToRgbaPlain")->Args({1024, 768})->Args({1920, 1080});

void BM_FillRgba(benchmark::State& AState) {
  const size_t bytes = static_cast<size_t>(AState.range(0)) * AState.range(1) * 4;
  std::vector<uint8_t> rgba(bytes);
  for (auto _ : AState) {
    std::memset(rgba.data(), 0, bytes);
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillRgba)->Args({1024, 768})->Args({1920, 1080});

}  // namespace
