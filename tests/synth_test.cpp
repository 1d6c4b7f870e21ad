// synth_test.cpp -- the synthesiser sample by sample, against values worked out from the voice rules.
//
// Each expected sample was computed by hand (in double precision) from the rules: advance the phase by
// f / 22,050, wrap only past 1, mix at the level before decay, clip at +-0.95, scale by 28,000, round
// halves to even.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/access.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"

namespace {

constexpr double Delta = 1.0 / 22050.0;

class Synth : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless_audio::Reset();
    FForm = std::make_unique<TForm1>();
  }
  TForm1& Form() { return *FForm; }
  TForm1State& S() { return TForm1Access::State(*FForm); }
  std::vector<int16_t> Fill(int ACount) {
    std::vector<int16_t> out(ACount > 0 ? ACount : 0);
    Form().FillAudioBuffer(out.data(), ACount);
    return out;
  }
  void StartChomp(bool AUp) {
    S().FChompEnv = 0.85;
    S().FChompToggle = AUp;
    S().FChompFreq = AUp ? 260.0 : 440.0;
  }
  std::unique_ptr<TForm1> FForm;
};

bool AllZero(const std::vector<int16_t>& ASamples) {
  for (int16_t v : ASamples)
    if (v != 0) return false;
  return true;
}

TEST_F(Synth, AttractIsSilentAndTheStartingBuffersLeaveEveryVoiceAtZero) {
  EXPECT_TRUE(AllZero(Fill(512)));
  // The four priming fills ran in gsAttract: nothing moved.
  EXPECT_EQ(S().FSirenPhase, 0.0);
  EXPECT_EQ(S().FIntroPhase, 0.0);
  EXPECT_EQ(S().FChompPhase, 0.0);
}

// The jingle belongs to gsReady and the siren to gsPlaying; in every other state both stay still,
// and a jingle left over keeps its timer for the next gsReady.
TEST_F(Synth, JingleOnlyInReadyAndSirenOnlyInPlaying) {
  struct Case {
    TGobState State;
    bool Jingle, Siren;
  };
  const Case cases[] = {{gsAttract, false, false}, {gsReady, true, false},       {gsPlaying, false, true},
                        {gsDying, false, false},   {gsStageClear, false, false}, {gsGameOver, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.State));
    S().FState = c.State;
    S().FIntroTimer = 1.0;
    S().FIntroPhase = 0.0;
    S().FSirenPhase = 0.0;
    S().FGameTime = 1.0;
    S().FDotsRemaining = 200;
    S().FDotsTotal = 244;
    const std::vector<int16_t> out = Fill(512);
    EXPECT_EQ(S().FIntroTimer != 1.0, c.Jingle);
    EXPECT_EQ(S().FIntroPhase != 0.0, c.Jingle);
    EXPECT_EQ(S().FSirenPhase != 0.0, c.Siren);
    EXPECT_EQ(AllZero(out), !c.Jingle && !c.Siren);
  }
}

TEST_F(Synth, FirstChompSamplesAndSweep) {
  StartChomp(true);
  const std::vector<int16_t> out = Fill(512);
  // phase 260/22050 = 0.0117914; 0.24 * 0.85 * tri = -0.194378 -> -5442.58
  EXPECT_EQ(out[0], -5443);
  EXPECT_EQ(out[1], -5162);
  EXPECT_EQ(out[2], -4882);
  for (int16_t v : out) EXPECT_LE(std::abs(v), 5712);
  EXPECT_NEAR(S().FChompFreq, 260.0 + 512 * 1800.0 * Delta, 1e-9);
  EXPECT_NEAR(S().FChompEnv, 0.85 * std::pow(0.9978, 512), 1e-12);
}

TEST_F(Synth, ChompRestartedMidBlipContinuesFromItsPhase) {
  StartChomp(true);
  Fill(100);
  EXPECT_NEAR(S().FChompPhase, 0.1974640196, 1e-9);
  StartChomp(false);  // the next dot: full level, 440 Hz, falling
  const std::vector<int16_t> out = Fill(3);
  // From phase 0.19746 rather than 0 (which would give -5256 first).
  EXPECT_EQ(out[0], -744);
  EXPECT_EQ(out[1], -288);
  EXPECT_EQ(out[2], 166);
  EXPECT_NEAR(S().FChompFreq, 440.0 - 3 * 1800.0 * Delta, 1e-9);
}

// Sweeps stop at their floors; the rising ones have none.
TEST_F(Synth, SweepsAndFloors) {
  StartChomp(false);
  S().FChompFreq = 181.0;
  S().FDeathEnv = 1.0;
  S().FDeathFreq = 90.1;
  S().FEatGhostEnv = 1.0;
  S().FEatGhostFreq = 280.0;
  Fill(512);
  EXPECT_EQ(S().FChompFreq, 180.0);
  EXPECT_EQ(S().FDeathFreq, 90.0);
  EXPECT_NEAR(S().FEatGhostFreq, 280.0 + 512 * 2200.0 * Delta, 1e-9);
}

TEST_F(Synth, VoicesMixAtTheirLevelBeforeDecay) {
  S().FDeathEnv = 1.0;
  S().FDeathFreq = 680.0;
  EXPECT_EQ(Fill(1)[0], 1510);  // 0.28 * sin(2 pi * 680/22050) -> 1509.9; decayed first it would be 1509
  S().FDeathEnv = 1.0;
  S().FDeathFreq = 680.0;
  S().FDeathPhase = 0.0;
  S().FEatGhostEnv = 1.0;
  S().FEatGhostFreq = 280.0;
  EXPECT_EQ(Fill(1)[0], 8790);  // +0.26 square on top
}

// 5,512.5 Hz steps exactly a quarter cycle, so from 0.75 the phase lands on 1.0 itself: it stays there
// for that sample (the square's low half), and only the next step wraps it.
TEST_F(Synth, PhaseOfExactlyOneWrapsOnlyOnTheNextStep) {
  S().FEatGhostEnv = 1.0;
  S().FEatGhostFreq = 5512.5;
  S().FEatGhostPhase = 0.75;
  const std::vector<int16_t> out = Fill(2);
  EXPECT_EQ(out[0], -7280);
  EXPECT_EQ(out[1], 7271);  // phase 0.25 + a little, level 0.9988
}

TEST_F(Synth, SilentVoiceIsSkippedAndKeepsItsState) {
  S().FChompEnv = 0.001;  // at the threshold: silent
  S().FChompFreq = 300.0;
  S().FChompPhase = 0.4;
  EXPECT_TRUE(AllZero(Fill(64)));
  EXPECT_EQ(S().FChompEnv, 0.001);
  EXPECT_EQ(S().FChompFreq, 300.0);
  EXPECT_EQ(S().FChompPhase, 0.4);
}

TEST_F(Synth, JingleStartsWithNoteZeroAndPeaksAtTheTriangleTop) {
  S().FState = gsReady;
  S().FIntroTimer = 2.2;
  const std::vector<int16_t> out = Fill(21);
  EXPECT_EQ(out[0], -6048);  // note 0 steps 1/40 cycle: 0.24 * tri(0.025) = -0.216
  EXPECT_EQ(out[9], 0);
  EXPECT_EQ(out[19], 6720);  // phase 0.5: 0.24 * 28,000
  EXPECT_NEAR(S().FIntroTimer, 2.2 - 21 * Delta, 1e-12);
}

// Entries 7 and 15 are rests: nothing is added and the phase waits.
TEST_F(Synth, JingleRestsLeaveThePhase) {
  for (double note : {7.5, 15.5}) {
    SCOPED_TRACE(note);
    S().FState = gsReady;
    S().FIntroTimer = 2.2 - note / 7.2;
    S().FIntroPhase = 0.3;
    EXPECT_TRUE(AllZero(Fill(200)));
    EXPECT_EQ(S().FIntroPhase, 0.3);
    EXPECT_NEAR(S().FIntroTimer, 2.2 - note / 7.2 - 200 * Delta, 1e-12);
  }
}

TEST_F(Synth, JingleEndsWhenItsTimerRunsOut) {
  S().FState = gsReady;
  S().FIntroTimer = 2.5 * Delta;
  Fill(512);
  const double left = S().FIntroTimer;
  EXPECT_LE(left, 0.0);
  EXPECT_GT(left, -Delta);  // stopped after three samples
}

TEST_F(Synth, FullMixClipsAt26600) {
  // Every voice at its crest in the same sample: 0.24 + 0.204 + 0.26 + 0.28 = 0.984.
  for (int sign : {1, -1}) {
    SCOPED_TRACE(sign);
    S().FState = gsReady;
    S().FIntroTimer = 2.2;
    S().FIntroPhase = (sign > 0 ? 0.5 : 1.0) - 22050.0 / 40 * Delta;
    StartChomp(true);
    S().FChompPhase = (sign > 0 ? 0.5 : 1.0) - 260.0 * Delta;
    S().FEatGhostEnv = 1.0;
    S().FEatGhostFreq = 280.0;
    S().FEatGhostPhase = sign > 0 ? 0.0 : 0.6;
    S().FDeathEnv = 1.0;
    S().FDeathFreq = 680.0;
    S().FDeathPhase = (sign > 0 ? 0.25 : 0.75) - 680.0 * Delta;
    EXPECT_EQ(Fill(1)[0], sign * 26600);
  }
}

// A square sample of level x is exactly x * 0.26 * 28,000; these levels land on halves.
TEST_F(Synth, HalvesRoundToEven) {
  struct Case {
    double Level, Phase;
    int Expected;
  };
  const Case cases[] = {{0.8242445054945055, 0.0, 6000},    // 6000.5
                        {0.8243818681318681, 0.0, 6002},    // 6001.5
                        {0.1374313186813187, 0.0, 1000},    // 1000.5
                        {0.8242445054945055, 0.6, -6000},   // -6000.5
                        {0.1375686813186813, 0.6, -1002}};  // -1001.5
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    S().FEatGhostEnv = c.Level;
    S().FEatGhostFreq = 280.0;
    S().FEatGhostPhase = c.Phase;
    EXPECT_EQ(Fill(1)[0], c.Expected);
  }
}

// With the clock held, a whole buffer runs at one siren frequency, so the phase after it pins the flavour.
TEST_F(Synth, SirenFlavours) {
  struct Case {
    const char* Name;
    double Fright;
    int Remaining, Total;
    double Phase;      // after 512 samples at game time 1 s
    int16_t First[3];  // the first three samples
  };
  const Case cases[] = {
      {"frightened: 310 + 90 sin 28t", 3.0, 100, 244, 0.7643237517109505, {213, 424, 632}},
      {"half eaten: 157.5 + 28 sin 8t", 0.0, 122, 244, 0.3003827584395827, {118, 236, 353}},
      {"fresh stage: 115 + 28 sin 5.5t", 0.0, 244, 244, 0.21158158243188874, {61, 122, 182}},
      {"no dots counted: total taken as 1", 0.0, 0, 0, 0.07204905147602479, {112, 224, 335}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    S().FState = gsPlaying;
    S().FGameTime = 1.0;
    S().FFrightTimer = c.Fright;
    S().FDotsRemaining = c.Remaining;
    S().FDotsTotal = c.Total;
    S().FSirenPhase = 0.0;
    const std::vector<int16_t> out = Fill(512);
    EXPECT_NEAR(S().FSirenPhase, c.Phase, 1e-9);
    EXPECT_EQ(out[0], c.First[0]);
    EXPECT_EQ(out[1], c.First[1]);
    EXPECT_EQ(out[2], c.First[2]);
  }
}

TEST_F(Synth, NonPositiveCountWritesNothing) {
  StartChomp(true);
  int16_t buffer[4] = {7, 7, 7, 7};
  Form().FillAudioBuffer(buffer, 0);
  Form().FillAudioBuffer(buffer, -3);
  for (int16_t v : buffer) EXPECT_EQ(v, 7);
  EXPECT_EQ(S().FChompEnv, 0.85);
}

}  // namespace
