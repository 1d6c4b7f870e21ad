// web_audio.cpp -- the browser's wave-out device: a Web Audio context at the stream's own rate whose
// script node pulls 512 samples at a time from the queue of written buffers and hands each
// finished buffer back through the callback.
//
// The page has one thread: the node's pulls run between frames, never inside one, so neither the
// queue nor a buffer can be touched by two at once. The browser keeps a new context suspended
// until the user first clicks or presses a key; until then nothing is pulled and the game is mute.
#include <emscripten/emscripten.h>

#include <utility>

#include "platform/neutral/waveout_queue.h"
#include "platform/os.h"

namespace {

constexpr int BlockSamples = 512;  // one game buffer per pull

struct TWebWaveOut {
  os::WaveOutCallback Callback = nullptr;
  void* Instance = nullptr;
  waveout::TWaveQueue Queue;
  waveout::TPlayhead Playhead;
  int16_t Block[BlockSamples] = {};
};

TWebWaveOut* gDevice = nullptr;  // the page plays one stream
double gSamplesPlayed = 0;       // samples taken from written buffers, for the page's tests

os::WaveOutHandle HandleOf(TWebWaveOut* ADevice) { return reinterpret_cast<os::WaveOutHandle>(ADevice); }

TWebWaveOut* Find(os::WaveOutHandle AHandle) { return gDevice && HandleOf(gDevice) == AHandle ? gDevice : nullptr; }

// clang-format off
// The context and its node; 0 when the page has no Web Audio or refuses the rate.
EM_JS(int, OpenContext, (int ARate, int ABlock), {
  try {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context = new Context({sampleRate: ARate});
    var node = context.createScriptProcessor(ABlock, 0, 1);
    node.onaudioprocess = function(e) {
      var out = e.outputBuffer.getChannelData(0);
      var at = _GobRunPullAudio() >> 1;
      for (var i = 0; i < out.length; ++i) out[i] = HEAP16[at + i] / 32768;
    };
    node.connect(context.destination);
    var resume = function() { if (context.state === "suspended") context.resume(); };
    ["keydown", "mousedown", "pointerdown", "touchend"].forEach(function(type) {
      window.addEventListener(type, resume, true);
    });
    Module.gobrunAudio = {context: context, node: node, resume: resume};
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, CloseContext, (), {
  var audio = Module.gobrunAudio;
  if (!audio) return;
  ["keydown", "mousedown", "pointerdown", "touchend"].forEach(function(type) {
    window.removeEventListener(type, audio.resume, true);
  });
  audio.node.onaudioprocess = null;
  audio.node.disconnect();
  audio.context.close();
  Module.gobrunAudio = null;
});
// clang-format on

}  // namespace

// The node's pull: the next 512 samples of the written buffers, silence where the ring ran dry.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* GobRunPullAudio() {
  static int16_t silence[BlockSamples];
  TWebWaveOut* d = gDevice;
  if (!d) return silence;
  const uint32_t taken =
      d->Playhead.Fill(d->Queue, reinterpret_cast<uint8_t*>(d->Block), sizeof d->Block, [d](os::WaveHeader* AHeader) {
        waveout::ReportDone(AHeader, d->Callback, HandleOf(d), d->Instance);  // may queue it again at once
      });
  gSamplesPlayed += taken / 2;
  return d->Block;
}

extern "C" EMSCRIPTEN_KEEPALIVE double GobRunSamplesPlayed() { return gSamplesPlayed; }

namespace os {

uint32_t WaveOutOpen(WaveOutHandle* ADevice, const WaveFormat& AFormat, WaveOutCallback ACallback, void* AInstance) {
  if (!ADevice) return waveout::MMSYSERR_INVALPARAM;
  if (!waveout::IsSupportedFormat(AFormat)) return waveout::WAVERR_BADFORMAT;
  if (gDevice) return waveout::MMSYSERR_ALLOCATED;
  if (!OpenContext(static_cast<int>(AFormat.SamplesPerSec), BlockSamples)) return waveout::MMSYSERR_BADDEVICEID;
  gDevice = new TWebWaveOut;
  gDevice->Callback = ACallback;
  gDevice->Instance = AInstance;
  *ADevice = HandleOf(gDevice);
  if (ACallback) ACallback(*ADevice, WOM_OPEN, AInstance, nullptr, 0);
  return waveout::MMSYSERR_NOERROR;
}

uint32_t WaveOutPrepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  if (!Find(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
  return waveout::Prepare(AHeader);
}

uint32_t WaveOutWrite(WaveOutHandle ADevice, WaveHeader* AHeader) {
  TWebWaveOut* device = Find(ADevice);
  if (!device) return waveout::MMSYSERR_INVALHANDLE;
  return device->Queue.Write(AHeader);
}

uint32_t WaveOutReset(WaveOutHandle ADevice) {
  TWebWaveOut* device = Find(ADevice);
  if (!device) return waveout::MMSYSERR_INVALHANDLE;
  waveout::HandBackAll(std::exchange(device->Playhead.Current, nullptr), device->Queue, device->Callback, ADevice,
                       device->Instance);
  return waveout::MMSYSERR_NOERROR;
}

uint32_t WaveOutUnprepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  if (!Find(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
  return waveout::Unprepare(AHeader);
}

uint32_t WaveOutClose(WaveOutHandle ADevice) {
  TWebWaveOut* device = Find(ADevice);
  if (!device) return waveout::MMSYSERR_INVALHANDLE;
  if (device->Playhead.Current || device->Queue.Count() > 0) return waveout::WAVERR_STILLPLAYING;  // reset first
  CloseContext();
  gDevice = nullptr;
  if (device->Callback) device->Callback(ADevice, WOM_CLOSE, device->Instance, nullptr, 0);
  delete device;
  return waveout::MMSYSERR_NOERROR;
}

}  // namespace os
