// bench_audio.cpp -- the cost of one 512-sample buffer fill with every voice that can sound at once.
//
// A buffer holds 23.2 ms of sound; a fill should take under 2 % of that (about 464 us). The jingle
// (gsReady) and the siren (gsPlaying) never sound together, so the fill is measured in both states
// with the chomp, eat-ghost and death voices on top; gsPlaying is the dearer, with all three sines.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/access.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"

namespace {

void BM_FillAudioBuffer(benchmark::State& AState) {
  headless::Reset();
  headless_audio::Reset();
  headless_audio::SetOpenFails(true);  // the fill alone, no device
  auto form = std::make_unique<TForm1>();
  headless_audio::Reset();
  TForm1State& s = TForm1Access::State(*form);
  s.FState = static_cast<TGobState>(AState.range(0));
  s.FGameTime = 12.5;
  s.FDotsRemaining = 120;
  s.FDotsTotal = 244;
  s.FFrightTimer = 0.0;
  int16_t buffer[AudioBufferSamples];
  for (auto _ : AState) {
    // Restarted every buffer so that none decays to silence; a few stores against 512 samples.
    s.FChompEnv = 0.85;
    s.FChompToggle = !s.FChompToggle;
    s.FChompFreq = s.FChompToggle ? 260.0 : 440.0;
    s.FEatGhostEnv = 1.0;
    s.FEatGhostFreq = 280.0;
    s.FDeathEnv = 1.0;
    s.FDeathFreq = 680.0;
    s.FIntroTimer = 2.2;
    form->FillAudioBuffer(buffer, AudioBufferSamples);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  AState.SetLabel(AState.range(0) == gsPlaying ? "siren+chomp+eat+death" : "jingle+chomp+eat+death");
}
BENCHMARK(BM_FillAudioBuffer)->Arg(gsPlaying)->Arg(gsReady);

}  // namespace
