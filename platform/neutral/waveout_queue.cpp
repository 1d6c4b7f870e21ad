// waveout_queue.cpp -- header bookkeeping and the queue of written headers shared by the wave-out devices.
#include "platform/neutral/waveout_queue.h"

namespace waveout {

// Tracks caller-owned headers by flag bits as they are prepared, written, popped for playing and
// reported done. The in-queue bit is set by Write and stays set through Pop and TakeAll until
// ReportDone clears it. A header still playing can therefore be neither written again nor
// unprepared.
bool IsSupportedFormat(const os::WaveFormat& AFormat) {
  return AFormat.FormatTag == 1 && AFormat.Channels == 1 && AFormat.BitsPerSample == 16 && AFormat.BlockAlign == 2 &&
         AFormat.SamplesPerSec > 0;
}

uint32_t Prepare(os::WaveHeader* AHeader) {
  if (!AHeader) return MMSYSERR_INVALPARAM;
  AHeader->Flags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

uint32_t Unprepare(os::WaveHeader* AHeader) {
  if (!AHeader) return MMSYSERR_INVALPARAM;
  if (AHeader->Flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  AHeader->Flags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

uint32_t TWaveQueue::Write(os::WaveHeader* AHeader) {
  // Two bytes are one 16-bit mono sample, the least a buffer may hold.
  if (!AHeader || !AHeader->Data || AHeader->BufferLength < 2) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(FLock);
  if (!(AHeader->Flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  // Queuing a header twice would tie the list into a loop.
  if (AHeader->Flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  // Clearing the done bit lets a finished header be written again without a new Prepare.
  AHeader->Flags = (AHeader->Flags & ~WHDR_DONE) | WHDR_INQUEUE;
  AHeader->Next = nullptr;
  if (FTail)
    FTail->Next = AHeader;
  else
    FHead = AHeader;
  FTail = AHeader;
  ++FCount;
  return MMSYSERR_NOERROR;
}

os::WaveHeader* TWaveQueue::Pop() {
  std::lock_guard<std::mutex> lock(FLock);
  os::WaveHeader* header = FHead;
  if (!header) return nullptr;
  FHead = header->Next;
  // A stale tail would make the next Write link behind a popped header and leave FHead null.
  if (!FHead) FTail = nullptr;
  header->Next = nullptr;
  --FCount;
  return header;
}

os::WaveHeader* TWaveQueue::TakeAll() {
  std::lock_guard<std::mutex> lock(FLock);
  os::WaveHeader* all = FHead;
  FHead = FTail = nullptr;
  FCount = 0;
  return all;
}

int TWaveQueue::Count() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FCount;
}

void ReportDone(os::WaveHeader* AHeader, os::WaveOutCallback ACallback, os::WaveOutHandle ADevice, void* AInstance) {
  AHeader->Next = nullptr;
  // The flags change before the callback runs, so it may write this same header again at once.
  AHeader->Flags = (AHeader->Flags & ~WHDR_INQUEUE) | WHDR_DONE;
  if (ACallback) ACallback(ADevice, os::WOM_DONE, AInstance, AHeader, 0);
}

void HandBackAll(os::WaveHeader* APlaying, TWaveQueue& AQueue, os::WaveOutCallback ACallback, os::WaveOutHandle ADevice,
                 void* AInstance) {
  if (APlaying) ReportDone(APlaying, ACallback, ADevice, AInstance);
  for (os::WaveHeader* header = AQueue.TakeAll(); header;) {
    // Read first, since ReportDone clears Next and the callback may queue the header anew.
    os::WaveHeader* next = header->Next;
    ReportDone(header, ACallback, ADevice, AInstance);
    header = next;
  }
}

}  // namespace waveout
