// web_audio.cpp -- the browser's wave-out device: a Web Audio context whose worklet (wave-out.js)
// plays the written buffers in order and gives each one back once rendered; the device hands it to
// the callback as done once it has been heard.
//
// The page's thread writes and gets buffers back between frames, never inside one; the worklet
// runs on the browser's audio thread and sees only copies. The browser keeps a new context
// suspended until the user first clicks or presses a key; until then nothing plays and the game is
// mute. A hidden page is suspended too, so a tab in the background never sounds.
#include <emscripten/emscripten.h>

#include "platform/neutral/waveout_queue.h"
#include "platform/os.h"

namespace {

struct TWebWaveOut {
  os::WaveOutCallback Callback = nullptr;
  void* Instance = nullptr;
  waveout::TWaveQueue Queue;  // the written buffers, oldest first, as the worklet holds them
};

TWebWaveOut* gDevice = nullptr;  // the page plays one stream
double gSamplesPlayed = 0;       // samples of the buffers played to the end, for the page's tests

os::WaveOutHandle HandleOf(TWebWaveOut* ADevice) { return reinterpret_cast<os::WaveOutHandle>(ADevice); }

TWebWaveOut* Find(os::WaveOutHandle AHandle) { return gDevice && HandleOf(gDevice) == AHandle ? gDevice : nullptr; }

// clang-format off
// The context at the stream's rate, or at the browser's own when it refuses that one (the worklet
// then resamples); 0 when the page has no Web Audio worklets. The worklet's module loads in the
// background; buffers written meanwhile wait for it.
EM_JS(int, OpenContext, (int ARate), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context || !window.AudioWorkletNode) return 0;
  var context;
  try {
    context = new Context({sampleRate: ARate});
  } catch (e) {
    try { context = new Context(); } catch (e2) { return 0; }
  }
  if (!context.audioWorklet) { context.close(); return 0; }
  var RingMarginMs = 20;  // how late the page's thread may be, in a long frame, before the sound gaps
  var audio = {context: context, node: null, waiting: [], spare: [], epoch: 0, heldHidden: false, loudFrame: -1};
  // A resume the browser refuses is tried again at the next gesture; a hidden page waits until shown.
  audio.resume = function() {
    if (context.state === "suspended" && !document.hidden) context.resume().catch(function() {});
  };
  audio.visibility = function() {
    if (document.hidden) {
      if (context.state !== "running") return;
      audio.heldHidden = true;
      context.suspend().catch(function() {});  // what the worklet holds waits, unplayed
    } else if (audio.heldHidden) {
      audio.heldHidden = false;
      audio.resume();
    }
  };
  audio.send = function(samples) {
    audio.node.port.postMessage({epoch: audio.epoch, samples: samples}, [samples.buffer]);
  };
  // A buffer is done once its last sample has been heard, not when the worklet has rendered it:
  // reported at rendering, its refill would queue behind the browser's output latency as well as
  // behind the ring. It waits no longer than the ring can spare, so the worklet never runs dry.
  audio.receive = function(e) {
    var m = e.data;
    if (m.samples || m.returned) audio.spare.push(m.samples || m.returned);
    if (m.loud !== undefined) audio.loudFrame = m.loud;
    if (!m.samples || m.done !== audio.epoch) return;
    var at = context.getOutputTimestamp ? context.getOutputTimestamp() : {performanceTime: 0};
    var heard = at.performanceTime > 0
      ? at.performanceTime + (m.end / context.sampleRate - at.contextTime) * 1000
      : performance.now() + (m.end / context.sampleRate - context.currentTime + context.baseLatency + (context.outputLatency || 0)) * 1000;
    var spare = m.ahead / ARate * 1000 - RingMarginMs;
    var wait = Math.max(0, Math.min(heard - performance.now(), spare));
    var epoch = audio.epoch;
    setTimeout(function() { if (Module.gobrunAudio === audio && audio.epoch === epoch) _GobRunBufferPlayed(); }, wait);
  };
  context.onstatechange = audio.visibility;  // a context that starts by itself in a hidden page
  audio.visibility();
  audio.gestures = ["keydown", "mousedown", "pointerdown", "touchend"];
  audio.gestures.forEach(function(type) { window.addEventListener(type, audio.resume, true); });
  document.addEventListener("visibilitychange", audio.visibility);
  Module.gobrunAudio = audio;
  context.audioWorklet.addModule(locateFile("wave-out.js")).then(function() {
    if (Module.gobrunAudio !== audio) return;  // closed meanwhile
    audio.node = new AudioWorkletNode(context, "gobrun-wave-out",
                                      {numberOfInputs: 0, outputChannelCount: [1], processorOptions: {rate: ARate}});
    audio.node.port.onmessage = audio.receive;
    audio.node.connect(context.destination);
    audio.waiting.forEach(audio.send);
    audio.waiting = [];
  }).catch(function() {});  // no worklet: nothing is played back, and the game runs mute
  return 1;
});

// Hands a copy of the buffer's ACount samples to the worklet, in one of the buffers it gave back.
EM_JS(void, SendBuffer, (const int16_t* AData, int ACount), {
  var audio = Module.gobrunAudio;
  var samples = audio.spare.pop();
  if (!samples || samples.length !== ACount) samples = new Int16Array(ACount);
  samples.set(HEAP16.subarray(AData >> 1, (AData >> 1) + ACount));
  if (audio.node) audio.send(samples); else audio.waiting.push(samples);
});

// Drops every buffer the worklet holds; reports of buffers played before this are ignored.
EM_JS(void, DropBuffers, (), {
  var audio = Module.gobrunAudio;
  ++audio.epoch;
  audio.waiting.forEach(function(samples) { audio.spare.push(samples); });
  audio.waiting = [];
  if (audio.node) audio.node.port.postMessage({reset: true});
});

EM_JS(void, CloseContext, (), {
  var audio = Module.gobrunAudio;
  if (!audio) return;
  audio.gestures.forEach(function(type) { window.removeEventListener(type, audio.resume, true); });
  document.removeEventListener("visibilitychange", audio.visibility);
  audio.context.onstatechange = null;
  if (audio.node) {
    audio.node.port.onmessage = null;
    audio.node.disconnect();
  }
  audio.context.close().catch(function() {});
  Module.gobrunAudio = null;
});
// clang-format on

}  // namespace

// The worklet has played the oldest written buffer to its end.
extern "C" EMSCRIPTEN_KEEPALIVE void GobRunBufferPlayed() {
  TWebWaveOut* d = gDevice;
  if (!d) return;
  os::WaveHeader* header = d->Queue.Pop();
  if (!header) return;
  gSamplesPlayed += header->BufferLength / 2;
  waveout::ReportDone(header, d->Callback, HandleOf(d), d->Instance);  // may queue it again at once
}

extern "C" EMSCRIPTEN_KEEPALIVE double GobRunSamplesPlayed() { return gSamplesPlayed; }

namespace os {

uint32_t WaveOutOpen(WaveOutHandle* ADevice, const WaveFormat& AFormat, WaveOutCallback ACallback, void* AInstance) {
  if (!ADevice) return waveout::MMSYSERR_INVALPARAM;
  if (!waveout::IsSupportedFormat(AFormat)) return waveout::WAVERR_BADFORMAT;
  if (gDevice) return waveout::MMSYSERR_ALLOCATED;
  if (!OpenContext(static_cast<int>(AFormat.SamplesPerSec))) return waveout::MMSYSERR_BADDEVICEID;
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
  const uint32_t result = device->Queue.Write(AHeader);
  if (result == waveout::MMSYSERR_NOERROR)
    SendBuffer(static_cast<const int16_t*>(AHeader->Data), static_cast<int>(AHeader->BufferLength / 2));
  return result;
}

uint32_t WaveOutReset(WaveOutHandle ADevice) {
  TWebWaveOut* device = Find(ADevice);
  if (!device) return waveout::MMSYSERR_INVALHANDLE;
  DropBuffers();
  waveout::HandBackAll(nullptr, device->Queue, device->Callback, ADevice, device->Instance);
  return waveout::MMSYSERR_NOERROR;
}

uint32_t WaveOutUnprepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  if (!Find(ADevice)) return waveout::MMSYSERR_INVALHANDLE;
  return waveout::Unprepare(AHeader);
}

uint32_t WaveOutClose(WaveOutHandle ADevice) {
  TWebWaveOut* device = Find(ADevice);
  if (!device) return waveout::MMSYSERR_INVALHANDLE;
  if (device->Queue.Count() > 0) return waveout::WAVERR_STILLPLAYING;  // reset first
  CloseContext();
  gDevice = nullptr;
  if (device->Callback) device->Callback(ADevice, WOM_CLOSE, device->Instance, nullptr, 0);
  delete device;
  return waveout::MMSYSERR_NOERROR;
}

}  // namespace os
