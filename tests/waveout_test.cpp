// waveout_test.cpp -- the ring of four buffers on the headless wave-out device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/access.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/neutral/waveout_queue.h"

namespace {

class WaveOut : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless_audio::Reset();
  }
  void TearDown() override { headless_audio::Reset(); }
  static TForm1State& S(TForm1& AForm) { return TForm1Access::State(AForm); }
  // Voices that keep changing from buffer to buffer, so a stale or short refill shows.
  static void Sound(TForm1& AForm) {
    TForm1State& s = S(AForm);
    s.FState = gsPlaying;
    s.FGameTime = 3.0;
    s.FDotsRemaining = 150;
    s.FDotsTotal = 244;
    s.FDeathEnv = 1.0;
    s.FDeathFreq = 680.0;
  }
};

TEST_F(WaveOut, OpensMonoPcmAndQueuesFourPrimedBuffers) {
  TForm1 form;
  const os::WaveFormat f = headless_audio::LastFormat();
  EXPECT_EQ(f.FormatTag, 1);
  EXPECT_EQ(f.Channels, 1);
  EXPECT_EQ(f.SamplesPerSec, 22050u);
  EXPECT_EQ(f.BitsPerSample, 16);
  EXPECT_EQ(f.BlockAlign, 2);
  EXPECT_EQ(f.AvgBytesPerSec, 44100u);
  EXPECT_EQ(f.ExtraSize, 0);
  EXPECT_EQ(S(form).FWaveOut, headless_audio::Handle());
  EXPECT_NE(S(form).FWaveOut, 0);
  const headless_audio::TCounts c = headless_audio::Counts();
  EXPECT_EQ(c.Prepares, 4);
  EXPECT_EQ(c.Writes, 4);
  EXPECT_EQ(headless_audio::QueuedCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(S(form).FWaveHeaders[i].Data, S(form).FWaveBuffers[i]);
    EXPECT_EQ(S(form).FWaveHeaders[i].BufferLength, 1024u);
  }
  // Primed in gsAttract: a silent but complete start.
  EXPECT_EQ(headless_audio::PlayBlocks(4), 4);
  const std::vector<int16_t>& played = headless_audio::Played();
  ASSERT_EQ(played.size(), 4u * 512);
  EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](int16_t v) { return v == 0; }));
}

// The played stream must be the synthesiser's own stream, buffer after buffer: each returned buffer
// refilled with the next 512 samples and queued behind the others.
TEST_F(WaveOut, EveryReturnedBufferIsRefilledAndQueuedAgain) {
  TForm1 form;
  TForm1 reference;  // the one device is taken: this form is mute and only synthesises
  ASSERT_EQ(S(reference).FWaveOut, 0);
  Sound(form);
  Sound(reference);

  for (int i = 1; i <= 12; ++i) {
    ASSERT_EQ(headless_audio::PlayBlocks(1), 1);
    EXPECT_EQ(headless_audio::QueuedCount(), 4);
    EXPECT_EQ(headless_audio::Counts().Writes, 4 + i);
  }
  std::vector<int16_t> expected(4 * 512, 0);  // the primed buffers
  std::vector<int16_t> block(512);
  for (int i = 0; i < 8; ++i) {
    reference.FillAudioBuffer(block.data(), 512);
    expected.insert(expected.end(), block.begin(), block.end());
  }
  EXPECT_TRUE(headless_audio::Played() == expected);
}

TEST_F(WaveOut, DoneAudioStopsAtOnceAndDropsTheReturnedBuffers) {
  TForm1 form;
  Sound(form);
  headless_audio::PlayBlocks(2);
  const double level = S(form).FDeathEnv;
  form.DoneAudio();
  const headless_audio::TCounts c = headless_audio::Counts();
  EXPECT_EQ(S(form).FWaveOut, 0);
  EXPECT_EQ(c.Writes, 6);  // the four handed back by the reset were not queued again
  EXPECT_EQ(c.Resets, 1);
  EXPECT_EQ(c.Unprepares, 4);
  EXPECT_EQ(c.Closes, 1);
  EXPECT_FALSE(headless_audio::IsOpen());
  EXPECT_EQ(S(form).FDeathEnv, level);  // nor refilled
  EXPECT_EQ(headless_audio::PlayBlocks(1), 0);

  form.DoneAudio();  // a second time: nothing
  const headless_audio::TCounts again = headless_audio::Counts();
  EXPECT_EQ(again.Resets, 1);
  EXPECT_EQ(again.Closes, 1);
}

TEST_F(WaveOut, WithoutADeviceTheGameRunsMute) {
  headless_audio::SetOpenFails(true);
  TForm1 form;
  EXPECT_NE(form.Handle(), nullptr);
  EXPECT_EQ(S(form).FWaveOut, 0);
  EXPECT_EQ(headless_audio::Counts().Prepares, 0);
  EXPECT_EQ(headless_audio::Counts().Writes, 0);
  form.DoneAudio();
  form.DoneAudio();
  const headless_audio::TCounts c = headless_audio::Counts();
  EXPECT_EQ(c.Resets + c.Unprepares + c.Closes, 0);
}

// Only a finished buffer of a live stream for a real form is refilled.
TEST_F(WaveOut, CallbackActsOnlyOnDoneBuffersOfALiveStream) {
  TForm1 form;
  Sound(form);
  const os::WaveOutHandle device = S(form).FWaveOut;
  int16_t samples[512] = {};
  os::WaveHeader header{};
  header.Data = samples;
  header.BufferLength = sizeof samples;
  struct Case {
    const char* Name;
    uint32_t Message;
    void* Instance;
  };
  const Case cases[] = {{"open notice", os::WOM_OPEN, &form},
                        {"close notice", os::WOM_CLOSE, &form},
                        {"no instance", os::WOM_DONE, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WaveOutProc(device, c.Message, c.Instance, &header, 0);
    EXPECT_EQ(headless_audio::Counts().Writes, 4);
    EXPECT_TRUE(std::all_of(std::begin(samples), std::end(samples), [](int16_t v) { return v == 0; }));
  }
  form.DoneAudio();
  WaveOutProc(device, os::WOM_DONE, &form, &S(form).FWaveHeaders[0], 0);  // a late one after closing
  EXPECT_EQ(headless_audio::Counts().Writes, 4);
}

// The streaming devices (SDL, browser) cut their blocks across the written buffers with TPlayhead.
TEST(Playhead, StreamsBuffersAcrossBlocksThenSilenceAndPlaysARequeuedOneAgain) {
  uint8_t first[6] = {1, 2, 3, 4, 5, 6}, second[4] = {7, 8, 9, 10};
  os::WaveHeader a{first, sizeof first, 0, 0, nullptr}, b{second, sizeof second, 0, 0, nullptr};
  waveout::TWaveQueue queue;
  for (os::WaveHeader* h : {&a, &b}) {
    waveout::Prepare(h);
    ASSERT_EQ(queue.Write(h), waveout::MMSYSERR_NOERROR);
  }
  waveout::TPlayhead playhead;
  std::vector<os::WaveHeader*> finished;
  bool requeued = false;
  auto onFinished = [&](os::WaveHeader* AHeader) {
    finished.push_back(AHeader);
    AHeader->Flags &= ~waveout::WHDR_INQUEUE;
    if (AHeader == &a && !requeued) requeued = queue.Write(&a) == waveout::MMSYSERR_NOERROR;  // as a refill does
  };
  std::vector<uint8_t> block(4, 0xEE);
  EXPECT_EQ(playhead.Fill(queue, block.data(), 4, onFinished), 4u);
  EXPECT_EQ(block, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(finished.empty());  // a buffer is finished only once its last byte is out
  EXPECT_EQ(playhead.Fill(queue, block.data(), 4, onFinished), 4u);
  EXPECT_EQ(block, (std::vector<uint8_t>{5, 6, 7, 8}));
  EXPECT_EQ(finished, (std::vector<os::WaveHeader*>{&a}));
  std::vector<uint8_t> tail(10, 0xEE);
  EXPECT_EQ(playhead.Fill(queue, tail.data(), 10, onFinished), 8u);
  EXPECT_EQ(tail, (std::vector<uint8_t>{9, 10, 1, 2, 3, 4, 5, 6, 0, 0}));  // then silence, not stale bytes
  EXPECT_EQ(finished, (std::vector<os::WaveHeader*>{&a, &b, &a}));
  EXPECT_EQ(playhead.Current, nullptr);
}

}  // namespace
