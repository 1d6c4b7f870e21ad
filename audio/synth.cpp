// synth.cpp -- the five-voice synthesiser that fills each audio buffer, one sample at a time.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "game/form.h"
#include "platform/neutral/rtl.h"

namespace {

constexpr double SampleRate = AudioSampleRate;
constexpr double Delta = 1.0 / SampleRate;  // seconds per sample
constexpr double TwoPi = 6.283185307179586476925286766559;

// Every note is a whole number of samples per cycle, like a tone counter dividing the output
// rate; the intervals are then pure ratios of those counts. Entries 7 and 15 are rests.
constexpr double JingleNotes[16] = {
    SampleRate / 40, SampleRate / 32, SampleRate / 27, SampleRate / 32,
    SampleRate / 24, SampleRate / 27, SampleRate / 30, 0.0,
    SampleRate / 36, SampleRate / 30, SampleRate / 24, SampleRate / 30,
    SampleRate / 27, SampleRate / 32, SampleRate / 40, 0.0,
};
constexpr double JingleTempo = 7.2;  // table entries per second

constexpr double SilenceLevel = 0.001;
constexpr double MixLimit = 0.95;
constexpr double OutputScale = 28000.0;

// -1 at 0, +1 at 0.5, -1 again at 1.
inline double Tri(double APhase) { return 1.0 - 4.0 * std::fabs(APhase - 0.5); }

// A phase of exactly 1 stays for that sample; it wraps only once it is past 1.
inline void Advance(double& APhase, double AFreq) {
  APhase += AFreq * Delta;
  if (APhase > 1.0) APhase -= 1.0;
}

constexpr double ChompEnvStart = 0.85;
constexpr double ChompFreqHigh = 440.0;
constexpr double ChompFreqLow = 260.0;
constexpr double EatGhostEnvStart = 1.0;
constexpr double EatGhostFreqStart = 280.0;
constexpr double DeathEnvStart = 1.0;
constexpr double DeathFreqStart = 680.0;

}  // namespace

// The game thread starts the voices; each start takes the lock the buffer fill holds.
void TForm1::StartChomp() {
  std::lock_guard lock(FAudioLock);
  FChompEnv = ChompEnvStart;
  // Dots alternate a rising chirp from the low note with a falling one from the high note.
  FChompToggle = !FChompToggle;
  FChompFreq = FChompToggle ? ChompFreqLow : ChompFreqHigh;
}

void TForm1::StartEatGhostSound() {
  std::lock_guard lock(FAudioLock);
  FEatGhostEnv = EatGhostEnvStart;
  FEatGhostFreq = EatGhostFreqStart;
}

void TForm1::StartDeathSound() {
  std::lock_guard lock(FAudioLock);
  FDeathEnv = DeathEnvStart;
  FDeathFreq = DeathFreqStart;
}

void TForm1::StartJingle() {
  std::lock_guard lock(FAudioLock);
  FIntroTimer = JingleLength;
}

void TForm1::FillAudioBuffer(int16_t* ABuffer, int ACount) {
  if (ACount <= 0) return;
  std::lock_guard<std::mutex> lock(FAudioLock);
  constexpr auto relaxed = std::memory_order_relaxed;
  for (int i = 0; i < ACount; ++i) {
    // The game thread may change these between two samples; either neighbouring frame will do.
    const TGobState state = FState.load(relaxed);
    double s = 0.0;

    if (state == gsReady && FIntroTimer > 0) {
      FIntroTimer -= Delta;
      const int k = std::clamp(rtl::Trunc((JingleLength - FIntroTimer) * JingleTempo), 0, 15);
      const double f = JingleNotes[k];
      if (f > 0) {  // a rest leaves the phase where it was
        Advance(FIntroPhase, f);
        s += 0.24 * Tri(FIntroPhase);
      }
    }

    if (state == gsPlaying) {
      const double t = FGameTime.load(relaxed);
      const double fright = FFrightTimer.load(relaxed);
      double f;
      if (fright > 0) {
        f = 310.0 + 90.0 * std::sin(28.0 * t);
      } else {
        const int total = std::max(FDotsTotal.load(relaxed), 1);
        const double p = 1.0 - static_cast<double>(FDotsRemaining.load(relaxed)) / total;
        // The wobble's rate multiplies the whole clock: no phase of its own is kept.
        f = 115.0 + 85.0 * p + 28.0 * std::sin((5.5 + 5.0 * p) * t);
      }
      Advance(FSirenPhase, f);
      s += 0.08 * std::sin(TwoPi * FSirenPhase);
    }

    // Each level is used for this sample before it decays.
    if (FChompEnv > SilenceLevel) {
      Advance(FChompPhase, FChompFreq);
      s += 0.24 * FChompEnv * Tri(FChompPhase);
      if (FChompToggle)
        FChompFreq += 1800.0 * Delta;
      else
        FChompFreq = std::max(FChompFreq - 1800.0 * Delta, 180.0);
      FChompEnv *= 0.9978;
    }

    if (FEatGhostEnv > SilenceLevel) {
      Advance(FEatGhostPhase, FEatGhostFreq);
      s += FEatGhostEnv * (FEatGhostPhase < 0.5 ? 0.26 : -0.26);
      FEatGhostFreq += 2200.0 * Delta;
      FEatGhostEnv *= 0.9988;
    }

    if (FDeathEnv > SilenceLevel) {
      Advance(FDeathPhase, FDeathFreq);
      s += 0.28 * FDeathEnv * std::sin(TwoPi * FDeathPhase);
      FDeathFreq = std::max(FDeathFreq - 420.0 * Delta, 90.0);
      FDeathEnv *= 0.9994;
    }

    s = std::clamp(s, -MixLimit, MixLimit);
    ABuffer[i] = static_cast<int16_t>(rtl::Round(s * OutputScale));
  }
}
