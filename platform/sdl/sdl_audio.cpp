// sdl_audio.cpp -- the Linux wave-out device on SDL2 audio: SDL's thread pulls blocks from the
// queue of written buffers and hands each finished buffer back through the callback.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "platform/neutral/handle_list.h"
#include "platform/neutral/waveout_queue.h"
#include "platform/os.h"

namespace {

// SDL's callback size: one game buffer. SDL's PulseAudio back end asks the server to hold one
// such block and fills the next one while that plays, so the block is also the server's margin
// against a late wake-up of SDL's thread on a busy machine.
constexpr int BlockSamples = 512;

// A buffer is done when it has been played, not when SDL has taken it. SDL calls for the next block
// as soon as the server has taken one, and the server plays out a block meanwhile, so the block with
// a buffer's last sample has been heard by the second call after it. Reported at the first, the
// buffer's refill would queue behind the server's block as well as behind the ring.
constexpr int DoneAfterCalls = 2;

// libasound reports a missing sound card on stderr, eight lines for one failed open. SDL loads the
// library itself; holding it open here as well lets us quiet it before SDL's ALSA back end tries
// the default device, without linking it.
extern "C" {
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);
static void AlsaQuiet(const char*, int, const char*, int, const char*, ...) {}
}

class TQuietAlsa {
 public:
  TQuietAlsa() {
    FLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (FLibrary) FSetHandler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(FLibrary, "snd_lib_error_set_handler"));
    if (FSetHandler) FSetHandler(&AlsaQuiet);
  }
  ~TQuietAlsa() {
    if (FSetHandler) FSetHandler(nullptr);  // the library's own printer again
    if (FLibrary) dlclose(FLibrary);
  }
  TQuietAlsa(const TQuietAlsa&) = delete;
  TQuietAlsa& operator=(const TQuietAlsa&) = delete;

 private:
  void* FLibrary = nullptr;
  AlsaSetErrorHandler FSetHandler = nullptr;
};

struct TSdlWaveOut {
  SDL_AudioDeviceID Id = 0;
  os::WaveOutCallback Callback = nullptr;
  void* Instance = nullptr;
  waveout::TWaveQueue Queue;
  waveout::TPlayhead Playhead;  // SDL's callback and the holders of the device lock
  // Buffers whose last sample has gone out but may not have been heard yet, by the callback that
  // sent it (modulo DoneAfterCalls), oldest first and linked through Next.
  struct TChain {
    os::WaveHeader* Head = nullptr;
    os::WaveHeader* Tail = nullptr;
  };
  std::array<TChain, DoneAfterCalls> Sent;
  unsigned Slot = 0;  // the chain of the latest callback
  TSdlWaveOut* Next = nullptr;
  TQuietAlsa Quiet;  // for as long as SDL's audio is up
};

// The open devices, so a stale or foreign handle is refused rather than followed.
std::mutex gDevicesLock;
platform::THandleList<TSdlWaveOut> gDevices;

os::WaveOutHandle HandleOf(TSdlWaveOut* ADevice) { return reinterpret_cast<os::WaveOutHandle>(ADevice); }

TSdlWaveOut* Find(os::WaveOutHandle AHandle) {
  std::lock_guard<std::mutex> lock(gDevicesLock);
  return gDevices.Find(AHandle);
}

void ReportChain(TSdlWaveOut& ADevice, TSdlWaveOut::TChain& AChain) {
  while (os::WaveHeader* header = AChain.Head) {
    AChain.Head = header->Next;
    waveout::ReportDone(header, ADevice.Callback, HandleOf(&ADevice), ADevice.Instance);
  }
  AChain.Tail = nullptr;
}

// Hands back every sent buffer, oldest first: for a reset, when nothing more will be played.
void ReportAllSent(TSdlWaveOut& ADevice) {
  for (unsigned i = 1; i <= DoneAfterCalls; ++i)
    ReportChain(ADevice, ADevice.Sent[(ADevice.Slot + i) % DoneAfterCalls]);
}

bool AnySent(const TSdlWaveOut& ADevice) {
  return std::any_of(ADevice.Sent.begin(), ADevice.Sent.end(), [](const auto& AChain) { return AChain.Head; });
}

// Runs on SDL's audio thread with the device lock held, which is what WaveOutReset waits on.
// SDL sends the block to the sound server only once this returns, and calls again only after
// that; the buffers finished DoneAfterCalls calls ago have been played by now.
void SDLCALL FillStream(void* AUserData, Uint8* AStream, int ALength) {
  TSdlWaveOut& d = *static_cast<TSdlWaveOut*>(AUserData);
  d.Slot = (d.Slot + 1) % DoneAfterCalls;
  TSdlWaveOut::TChain& sent = d.Sent[d.Slot];
  ReportChain(d, sent);  // may queue them again at once
  d.Playhead.Fill(d.Queue, AStream, static_cast<uint32_t>(ALength), [&sent](os::WaveHeader* AHeader) {
    AHeader->Next = nullptr;
    if (sent.Tail)
      sent.Tail->Next = AHeader;
    else
      sent.Head = AHeader;
    sent.Tail = AHeader;
  });
}

bool StartSdlAudio() {
  // Names for the sound server's mixer, and the role that lets it route a game's stream.
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "GobRun");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "GobRun");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void NoDevice() { os::ReportLine("gobrun: no sound device; playing mute"); }

}  // namespace

namespace os {

uint32_t WaveOutOpen(WaveOutHandle* ADevice, const WaveFormat& AFormat, WaveOutCallback ACallback, void* AInstance) {
  if (!ADevice) return waveout::MMSYSERR_INVALPARAM;
  if (!waveout::IsSupportedFormat(AFormat)) return waveout::WAVERR_BADFORMAT;
  TSdlWaveOut* device = new TSdlWaveOut;
  if (!StartSdlAudio()) {
    delete device;
    NoDevice();
    return waveout::MMSYSERR_BADDEVICEID;
  }
  device->Callback = ACallback;
  device->Instance = AInstance;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = static_cast<int>(AFormat.SamplesPerSec);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = BlockSamples;
  want.callback = FillStream;
  want.userdata = device;
  SDL_AudioSpec have;
  // Our blocks keep their format: a device that cannot play it gets SDL's converter. Only the
  // block size may change, since a converter kept for a size alone would be one more queue.
  device->Id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device->Id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete device;
    NoDevice();
    return waveout::MMSYSERR_BADDEVICEID;
  }
  {
    std::lock_guard<std::mutex> lock(gDevicesLock);
    gDevices.Add(device);
  }
  *ADevice = HandleOf(device);
  if (ACallback) ACallback(*ADevice, WOM_OPEN, AInstance, nullptr, 0);
  // Plays silence until the first buffer is written.
  SDL_PauseAudioDevice(device->Id, 0);
  return waveout::MMSYSERR_NOERROR;
}

uint32_t WaveOutPrepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  if (!Find(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
  return waveout::Prepare(AHeader);
}

uint32_t WaveOutWrite(WaveOutHandle ADevice, WaveHeader* AHeader) {
  TSdlWaveOut* device = Find(ADevice);
  if (!device) return waveout::MMSYSERR_INVALHANDLE;
  return device->Queue.Write(AHeader);
}

uint32_t WaveOutReset(WaveOutHandle ADevice) {
  TSdlWaveOut* device = Find(ADevice);
  if (!device) return waveout::MMSYSERR_INVALHANDLE;
  // With the device locked SDL's callback is not running and cannot start, so every buffer is
  // either in the queue or the one being played, and none is touched while we hand them back.
  SDL_LockAudioDevice(device->Id);
  ReportAllSent(*device);
  waveout::HandBackAll(std::exchange(device->Playhead.Current, nullptr), device->Queue, device->Callback, ADevice,
                       device->Instance);
  SDL_UnlockAudioDevice(device->Id);
  return waveout::MMSYSERR_NOERROR;
}

uint32_t WaveOutUnprepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  if (!Find(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
  return waveout::Unprepare(AHeader);
}

uint32_t WaveOutClose(WaveOutHandle ADevice) {
  TSdlWaveOut* device = Find(ADevice);
  if (!device) return waveout::MMSYSERR_INVALHANDLE;
  SDL_LockAudioDevice(device->Id);
  const bool busy = AnySent(*device) || device->Playhead.Current || device->Queue.Count() > 0;
  SDL_UnlockAudioDevice(device->Id);
  if (busy) return waveout::WAVERR_STILLPLAYING;  // as the system refuses it: reset first
  {
    std::lock_guard<std::mutex> lock(gDevicesLock);
    gDevices.Remove(device);
  }
  // Waits for SDL's audio thread to end; with nothing queued it reports nothing meanwhile.
  SDL_CloseAudioDevice(device->Id);
  if (device->Callback) device->Callback(ADevice, WOM_CLOSE, device->Instance, nullptr, 0);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete device;
  return waveout::MMSYSERR_NOERROR;
}

}  // namespace os
