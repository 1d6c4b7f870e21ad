// headless_audio.cpp -- the headless wave-out device: a queue of written buffers that tests play by hand.
#include "platform/headless/headless_audio.h"

#include <atomic>
#include <mutex>

#include "platform/neutral/waveout_queue.h"

namespace {

struct THeadlessWaveOut {
  // Held while a buffer plays and is reported, and by WaveOutReset and WaveOutClose: once those
  // hold it, no callback is running and none can start.
  std::mutex CallbackLock;
  bool Open = false;  // under CallbackLock
  // A new number per opening, so a stale handle is refused; 0 while closed. Atomic because
  // WaveOutWrite runs inside the callback, where PlayBlocks already holds CallbackLock.
  std::atomic<os::WaveOutHandle> Handle{0};
  os::WaveOutHandle LastHandle = 0;  // under CallbackLock
  os::WaveOutCallback Callback = nullptr;
  void* Instance = nullptr;
  os::WaveFormat Format{};
  waveout::TWaveQueue Queue;
  std::vector<int16_t> Played;  // under CallbackLock

  std::atomic<bool> OpenFails{false};
  // Atomic because they are raised outside CallbackLock, WaveOutWrite's even from inside a done
  // callback.
  std::atomic<int> Opens{0}, Prepares{0}, Writes{0}, Resets{0}, Unprepares{0}, Closes{0};
};

THeadlessWaveOut& D() {
  static THeadlessWaveOut gDevice;
  return gDevice;
}

// Whether ADevice names the open device; the caller holds CallbackLock.
bool IsLive(os::WaveOutHandle ADevice) { return D().Open && ADevice != 0 && ADevice == D().Handle.load(); }

}  // namespace

namespace headless_audio {

int PlayBlocks(int ACount) {
  THeadlessWaveOut& d = D();
  int played = 0;
  for (; played < ACount; ++played) {
    // Taken afresh for each buffer, so a reset or close on another thread can get in between two
    // of them; Open is therefore tested again every time round.
    std::lock_guard<std::mutex> lock(d.CallbackLock);
    if (!d.Open) break;
    os::WaveHeader* header = d.Queue.Pop();
    if (!header) break;
    const int16_t* samples = static_cast<const int16_t*>(header->Data);
    // BufferLength is in bytes and samples are 16-bit, so 8 bytes add 4 samples. They are copied
    // before the report, since the callback may refill the same buffer.
    d.Played.insert(d.Played.end(), samples, samples + header->BufferLength / 2);
    // The callback runs with the non-recursive CallbackLock held: it may call WaveOutWrite, but a
    // call that takes the lock, such as WaveOutReset, would deadlock. A buffer it queues can still
    // be played by this same PlayBlocks call.
    waveout::ReportDone(header, d.Callback, d.Handle.load(), d.Instance);
  }
  return played;
}

void SetOpenFails(bool AFail) { D().OpenFails = AFail; }

bool IsOpen() {
  std::lock_guard<std::mutex> lock(D().CallbackLock);
  return D().Open;
}

os::WaveOutHandle Handle() {
  std::lock_guard<std::mutex> lock(D().CallbackLock);
  return D().Handle.load();
}

int QueuedCount() { return D().Queue.Count(); }

os::WaveFormat LastFormat() {
  std::lock_guard<std::mutex> lock(D().CallbackLock);
  return D().Format;
}

// Reads the counters one by one without the lock, so the set is a consistent snapshot only while
// no other thread uses the device.
TCounts Counts() {
  const THeadlessWaveOut& d = D();
  return TCounts{d.Opens, d.Prepares, d.Writes, d.Resets, d.Unprepares, d.Closes};
}

const std::vector<int16_t>& Played() { return D().Played; }

void Reset() {
  THeadlessWaveOut& d = D();
  std::lock_guard<std::mutex> lock(d.CallbackLock);
  // Headers still queued are left alone, so a later PlayBlocks adds their samples to the emptied
  // list.
  d.Played.clear();
  d.OpenFails = false;
  d.Opens = d.Prepares = d.Writes = d.Resets = d.Unprepares = d.Closes = 0;
}

}  // namespace headless_audio

namespace os {

uint32_t WaveOutOpen(WaveOutHandle* ADevice, const WaveFormat& AFormat, WaveOutCallback ACallback, void* AInstance) {
  THeadlessWaveOut& d = D();
  if (!ADevice) return waveout::MMSYSERR_INVALPARAM;
  if (d.OpenFails) return waveout::MMSYSERR_BADDEVICEID;
  if (!waveout::IsSupportedFormat(AFormat)) return waveout::WAVERR_BADFORMAT;
  WaveOutHandle handle = 0;
  {
    std::lock_guard<std::mutex> lock(d.CallbackLock);
    if (d.Open) return waveout::MMSYSERR_ALLOCATED;  // one device, one stream
    d.Open = true;
    // LastHandle survives both close and Reset: the first opening gets 1 and the next 2, so a
    // leftover 1 no longer matches.
    handle = ++d.LastHandle;
    d.Handle = handle;
    d.Callback = ACallback;
    d.Instance = AInstance;
    d.Format = AFormat;
  }
  ++d.Opens;
  *ADevice = handle;
  // Called after the lock is released and *ADevice is filled in, so the callback can already use
  // the device.
  if (ACallback) ACallback(handle, WOM_OPEN, AInstance, nullptr, 0);
  return waveout::MMSYSERR_NOERROR;
}

uint32_t WaveOutPrepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  {
    std::lock_guard<std::mutex> lock(D().CallbackLock);
    if (!IsLive(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
  }
  const uint32_t result = waveout::Prepare(AHeader);
  if (result == waveout::MMSYSERR_NOERROR) ++D().Prepares;
  return result;
}

uint32_t WaveOutWrite(WaveOutHandle ADevice, WaveHeader* AHeader) {
  THeadlessWaveOut& d = D();
  // Handle is 0 while closed, so without the zero test a device of 0 would match and be accepted.
  if (ADevice == 0 || ADevice != d.Handle.load()) return waveout::MMSYSERR_INVALHANDLE;
  const uint32_t result = d.Queue.Write(AHeader);
  if (result == waveout::MMSYSERR_NOERROR) ++d.Writes;
  return result;
}

uint32_t WaveOutReset(WaveOutHandle ADevice) {
  THeadlessWaveOut& d = D();
  std::lock_guard<std::mutex> lock(d.CallbackLock);
  if (!IsLive(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
  // Queued headers go back through the callback under the lock, as in PlayBlocks, but their
  // samples are not added to Played.
  waveout::HandBackAll(nullptr, d.Queue, d.Callback, d.Handle.load(), d.Instance);
  ++d.Resets;
  return waveout::MMSYSERR_NOERROR;
}

uint32_t WaveOutUnprepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  {
    std::lock_guard<std::mutex> lock(D().CallbackLock);
    if (!IsLive(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
  }
  const uint32_t result = waveout::Unprepare(AHeader);
  if (result == waveout::MMSYSERR_NOERROR) ++D().Unprepares;
  return result;
}

uint32_t WaveOutClose(WaveOutHandle ADevice) {
  THeadlessWaveOut& d = D();
  WaveOutCallback callback = nullptr;
  void* instance = nullptr;
  {
    std::lock_guard<std::mutex> lock(d.CallbackLock);
    if (!IsLive(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
    // A refused close changes nothing: the device stays open until the queue has been played or
    // reset.
    if (d.Queue.Count() > 0) return waveout::WAVERR_STILLPLAYING;  // as the system refuses it
    d.Open = false;
    d.Handle = 0;
    // Copied out before the fields are cleared, because the callback is called only after the lock
    // is released.
    callback = d.Callback;
    instance = d.Instance;
    d.Callback = nullptr;
    d.Instance = nullptr;
  }
  ++d.Closes;
  if (callback) callback(ADevice, WOM_CLOSE, instance, nullptr, 0);
  return waveout::MMSYSERR_NOERROR;
}

}  // namespace os
