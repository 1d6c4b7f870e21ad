// threads_test.cpp -- the game thread and the audio thread sharing the form, for ThreadSanitizer.
//
// A second thread pumps the headless device, so the refills run there exactly as they would on a
// sound card's thread, while this thread starts voices and moves the game on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "tests/driver/scenario.h"

namespace {

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless_audio::Reset();
  }
  void TearDown() override {
    StopPump();
    headless_audio::Reset();
  }
  // Plays buffers until told to stop.
  void StartPump() {
    pump_ = std::thread([this] {
      while (!stop_.load()) {
        if (headless_audio::PlayBlocks(1) > 0)
          played_.fetch_add(1);
        else
          std::this_thread::yield();
      }
    });
  }
  // Waits until the pump has played ACount buffers in all; false if it stalls (a broken ring),
  // so a fault fails the test instead of hanging it.
  bool WaitForPlayed(int ACount) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (played_.load() < ACount) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }
  void StopPump() {
    stop_ = true;
    if (pump_.joinable()) pump_.join();
  }
  std::thread pump_;
  std::atomic<bool> stop_{false};
  std::atomic<int> played_{0};
};

TEST_F(Threads, VoiceStartsAndGameFieldsRaceNoFill) {
  TForm1 form;
  TForm1State& s = TForm1Access::State(form);
  StartPump();
  for (int i = 0; i < 3000 || played_.load() < 50; ++i) {
    // The fields the synthesiser reads sample by sample, written without the lock.
    s.FState = static_cast<TGobState>(i % 3);  // attract, ready, playing
    s.FGameTime = s.FGameTime + 0.016;
    s.FFrightTimer = (i / 100) % 2 ? 2.0 : 0.0;
    s.FDotsRemaining = 244 - i % 244;
    s.FDotsTotal = 244;
    // The game's own voice starts.
    switch (i % 4) {
      case 0: TForm1Access::StartChomp(form); break;
      case 1: TForm1Access::StartEatGhostSound(form); break;
      case 2: TForm1Access::StartDeathSound(form); break;
      default: TForm1Access::StartJingle(form); break;
    }
  }
  StopPump();
  EXPECT_GE(played_.load(), 50);
  EXPECT_EQ(headless_audio::QueuedCount(), 4);  // the ring came through whole
}

// The real game moving on (a start, then Gob running left through the dots) beside the audio thread.
TEST_F(Threads, FramesOfPlayBesideTheAudioThread) {
  TScenario game(1, 1.0 / 60);
  TForm1State& s = game.S();
  StartPump();
  // The pump may already be far ahead; count the buffers from here, or a starved pump could let
  // every frame through without playing a single one of them.
  const int before = played_.load();
  game.Key(os::VK_RETURN, true);
  for (int frame = 0; frame < 600; ++frame) {
    if (frame == 5) {
      game.Key(os::VK_RETURN, false);
      game.Key(os::VK_LEFT, true);
    }
    game.Frame();
    // About one buffer per frame, as in real time, so the starts land all through the stream.
    ASSERT_TRUE(WaitForPlayed(before + frame + 1));
  }
  StopPump();
  EXPECT_GT(played_.load(), 0);
  // The run really started voices: a game began and Gob ate on its way left.
  EXPECT_GT(s.FScore, 0);
  const std::vector<int16_t>& played = headless_audio::Played();
  EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](int16_t v) { return v != 0; }));
}

// Closing while the other thread is in the middle of refills: once DoneAudio returns nothing is
// queued, the device is closed and no later buffer is written.
TEST_F(Threads, DoneAudioWhileBuffersAreBeingRefilled) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    headless_audio::Reset();
    stop_ = false;
    auto form = std::make_unique<TForm1>();
    TForm1Access::State(*form).FDeathEnv = 1.0;
    TForm1Access::State(*form).FDeathFreq = 680.0;
    StartPump();
    ASSERT_TRUE(WaitForPlayed(4 * (round + 1)));
    form->DoneAudio();
    const int writes = headless_audio::Counts().Writes;
    EXPECT_EQ(headless_audio::QueuedCount(), 0);
    EXPECT_FALSE(headless_audio::IsOpen());
    std::this_thread::yield();
    EXPECT_EQ(headless_audio::Counts().Writes, writes);
    StopPump();
    form.reset();
  }
}

}  // namespace
