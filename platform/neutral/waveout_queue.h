// waveout_queue.h -- what the SDL, browser and headless wave-out devices share: header flags, the
// queue of written headers, streaming them out and handing them back.
//
// Those devices differ only in who pulls blocks and when; the bookkeeping of prepared and queued
// headers, and its error codes, is the same for all and lives here. The Windows device keeps a slot
// of its own for each system header instead (win32_audio.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/os.h"

namespace waveout {

// Header flags, as the system API has them.
constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;

// Result codes, as the system API has them.
constexpr uint32_t MMSYSERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_ERROR = 1;
constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t MMSYSERR_ALLOCATED = 4;
constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;
constexpr uint32_t WAVERR_BADFORMAT = 32;
constexpr uint32_t WAVERR_STILLPLAYING = 33;
constexpr uint32_t WAVERR_UNPREPARED = 34;

// Only 16-bit mono PCM is played; anything else is refused at opening.
bool IsSupportedFormat(const os::WaveFormat& AFormat);

uint32_t Prepare(os::WaveHeader* AHeader);
uint32_t Unprepare(os::WaveHeader* AHeader);  // refused while the header is queued

// FIFO of written headers, linked through WaveHeader::Next, so queuing never allocates.
// Its own lock is held only inside these calls: a device may push from inside its callback.
class TWaveQueue {
 public:
  // Checks and queues: unprepared, already queued or empty headers are refused.
  uint32_t Write(os::WaveHeader* AHeader);
  // The oldest header, still marked queued (it is playing); nullptr when none.
  os::WaveHeader* Pop();
  // Takes every queued header at once, oldest first, linked through Next.
  os::WaveHeader* TakeAll();
  int Count() const;

 private:
  mutable std::mutex FLock;
  os::WaveHeader* FHead = nullptr;
  os::WaveHeader* FTail = nullptr;
  int FCount = 0;
};

// Where a device that streams blocks stands in the written buffers: the one being played and how
// many of its bytes are out. Only the device's pulls, and whoever stops them, touch it.
struct TPlayhead {
  os::WaveHeader* Current = nullptr;
  uint32_t Offset = 0;

  // Copies the next ALength bytes of the written buffers to ADest, oldest first, and silence once
  // the queue has run dry (never stale data). Each buffer whose last byte is out goes to
  // AFinished, which may queue it again at once. Returns the bytes that came from buffers.
  template <typename TFinished>
  uint32_t Fill(TWaveQueue& AQueue, uint8_t* ADest, uint32_t ALength, TFinished&& AFinished) {
    uint32_t left = ALength;
    while (left > 0) {
      if (!Current) {
        Current = AQueue.Pop();
        Offset = 0;
        if (!Current) {
          std::memset(ADest, 0, left);
          break;
        }
      }
      const uint32_t n = std::min(left, Current->BufferLength - Offset);
      std::memcpy(ADest, static_cast<const uint8_t*>(Current->Data) + Offset, n);
      ADest += n;
      left -= n;
      Offset += n;
      if (Offset >= Current->BufferLength) AFinished(std::exchange(Current, nullptr));
    }
    return ALength - left;
  }
};

// Marks a played header done and reports it to the device's callback.
void ReportDone(os::WaveHeader* AHeader, os::WaveOutCallback ACallback, os::WaveOutHandle ADevice, void* AInstance);
// A reset, once the device has stopped pulling: reports done the buffer it was playing (APlaying,
// may be null), then every queued one, oldest first.
void HandBackAll(os::WaveHeader* APlaying, TWaveQueue& AQueue, os::WaveOutCallback ACallback, os::WaveOutHandle ADevice,
                 void* AInstance);

}  // namespace waveout
