// waveout_win32_test.cpp -- the winmm wave-out device: finished buffers come back on a thread of
// ours, one at a time, and a reset leaves no callback running, none to come and nothing queued.
// It needs a sound device (under Wine a sound server); without one the tests are skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/neutral/waveout_queue.h"
#include "platform/os.h"

namespace {

constexpr int Buffers = 4;
constexpr int Samples = 512;

// What the game's ring does, with everything it may get wrong counted.
struct TRing {
  std::atomic<bool> Live{true};      // the game's FWaveOut: cleared before the reset
  std::atomic<bool> InReset{false};  // the reset may hand buffers back on the caller's thread
  std::atomic<bool> ResetDone{false};
  std::atomic<int> Done{0};
  std::atomic<int> Inside{0};
  std::atomic<int> MostInside{0};
  std::atomic<int> OnCallerThread{0};  // outside a reset
  std::atomic<int> AfterReset{0};
  std::atomic<int> RequeueFailures{0};
  std::thread::id Caller = std::this_thread::get_id();
  int RefillMs = 0;  // a slow refill widens the window for a reset to land in it
  os::WaveHeader Headers[Buffers] = {};
  int16_t Data[Buffers][Samples] = {};
};

void Refill(os::WaveOutHandle ADevice, uint32_t AMessage, void* AInstance, os::WaveHeader* AHeader, uintptr_t) {
  if (AMessage != os::WOM_DONE) return;
  TRing& ring = *static_cast<TRing*>(AInstance);
  if (ring.ResetDone) ++ring.AfterReset;
  const int inside = ++ring.Inside;
  for (int most = ring.MostInside; inside > most && !ring.MostInside.compare_exchange_weak(most, inside);) {
  }
  if (!ring.InReset && std::this_thread::get_id() == ring.Caller) ++ring.OnCallerThread;
  ++ring.Done;
  if (ring.Live) {
    if (ring.RefillMs) std::this_thread::sleep_for(std::chrono::milliseconds(ring.RefillMs));
    auto* samples = static_cast<int16_t*>(AHeader->Data);
    for (int i = 0; i < Samples; ++i) samples[i] = static_cast<int16_t>((i % 64) * 64 - 2048);
    if (os::WaveOutWrite(ADevice, AHeader) != 0) ++ring.RequeueFailures;
  }
  --ring.Inside;
}

os::WaveFormat Pcm16Mono() {
  os::WaveFormat f{};
  f.FormatTag = 1;
  f.Channels = 1;
  f.SamplesPerSec = 22050;
  f.AvgBytesPerSec = 44100;
  f.BlockAlign = 2;
  f.BitsPerSample = 16;
  return f;
}

bool Open(TRing& ARing, os::WaveOutHandle& ADevice) {
  if (os::WaveOutOpen(&ADevice, Pcm16Mono(), &Refill, &ARing) != 0) return false;
  for (int i = 0; i < Buffers; ++i) {
    ARing.Headers[i].Data = ARing.Data[i];
    ARing.Headers[i].BufferLength = sizeof ARing.Data[i];
    EXPECT_EQ(os::WaveOutPrepareHeader(ADevice, &ARing.Headers[i]), 0u);
    EXPECT_EQ(os::WaveOutWrite(ADevice, &ARing.Headers[i]), 0u);
  }
  return true;
}

TEST(Win32WaveOut, BuffersCirculateOnOurThreadAndAResetEndsThemAll) {
  // A quick refill, and one slow enough that the reset usually lands inside it.
  for (const int refillMs : {0, 15}) {
    SCOPED_TRACE(refillMs);
    TRing ring;
    ring.RefillMs = refillMs;
    os::WaveOutHandle device = 0;
    if (!Open(ring, device)) GTEST_SKIP() << "no sound device";

    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // about 17 buffers of sound
    EXPECT_GE(ring.Done.load(), 8);
    EXPECT_EQ(ring.OnCallerThread.load(), 0);
    EXPECT_EQ(ring.RequeueFailures.load(), 0);

    ring.Live = false;
    ring.InReset = true;
    EXPECT_EQ(os::WaveOutReset(device), 0u);
    ring.InReset = false;
    ring.ResetDone = true;
    EXPECT_EQ(ring.Inside.load(), 0) << "a callback still runs after the reset returned";
    for (const os::WaveHeader& header : ring.Headers) {
      EXPECT_EQ(header.Flags & waveout::WHDR_INQUEUE, 0u);
      EXPECT_NE(header.Flags & waveout::WHDR_DONE, 0u);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(ring.AfterReset.load(), 0) << "a buffer came back after the reset";
    EXPECT_EQ(ring.MostInside.load(), 1) << "callbacks overlapped";

    for (os::WaveHeader& header : ring.Headers) EXPECT_EQ(os::WaveOutUnprepareHeader(device, &header), 0u);
    EXPECT_EQ(os::WaveOutClose(device), 0u);
  }
}

TEST(Win32WaveOut, RefusesWhatTheSystemRefuses) {
  TRing ring;
  os::WaveOutHandle device = 0;
  if (!Open(ring, device)) GTEST_SKIP() << "no sound device";
  os::WaveHeader unprepared{};
  int16_t data[Samples] = {};
  unprepared.Data = data;
  unprepared.BufferLength = sizeof data;
  EXPECT_EQ(os::WaveOutWrite(device, &unprepared), waveout::WAVERR_UNPREPARED);
  // Four buffers circulate, so some are always queued: the system keeps the device open.
  EXPECT_EQ(os::WaveOutClose(device), waveout::WAVERR_STILLPLAYING);

  ring.Live = false;
  EXPECT_EQ(os::WaveOutReset(device), 0u);
  for (os::WaveHeader& header : ring.Headers) EXPECT_EQ(os::WaveOutUnprepareHeader(device, &header), 0u);
  EXPECT_EQ(os::WaveOutClose(device), 0u);
  EXPECT_EQ(os::WaveOutWrite(device, &ring.Headers[0]), waveout::MMSYSERR_INVALHANDLE) << "a closed device";
}

}  // namespace
