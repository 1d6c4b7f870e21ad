// waveout.cpp -- the ring of four 512-sample buffers circulating on the wave-out device.
#include <cstring>

#include "game/form.h"

void TForm1::InitAudio() {
  os::WaveFormat format;
  std::memset(&format, 0, sizeof format);
  format.FormatTag = 1;  // WAVE_FORMAT_PCM
  format.Channels = 1;
  format.SamplesPerSec = AudioSampleRate;
  format.BitsPerSample = 16;
  format.BlockAlign = 2;
  format.AvgBytesPerSec = AudioSampleRate * 2;
  format.ExtraSize = 0;

  os::WaveOutHandle device = 0;
  if (os::WaveOutOpen(&device, format, &WaveOutProc, this) != 0) {
    FWaveOut = 0;  // no sound device: the game runs mute
    return;
  }
  // Live before the first buffer is queued: a buffer played back at once must find the stream
  // open, or it would drop out of the ring.
  FWaveOut = device;

  for (int i = 0; i < AudioBufferCount; ++i) {
    os::WaveHeader& header = FWaveHeaders[i];
    header = os::WaveHeader{};
    header.Data = FWaveBuffers[i];
    header.BufferLength = sizeof FWaveBuffers[i];
    os::WaveOutPrepareHeader(device, &header);
    FillAudioBuffer(FWaveBuffers[i], AudioBufferSamples);
    os::WaveOutWrite(device, &header);
  }
}

// Shutting down cannot race a callback: the device runs its callbacks under its own lock, and
// WaveOutReset takes that lock. A callback that saw the stream live before FWaveOut was cleared
// therefore finishes its refill and re-queue before the reset goes on, and the reset then hands
// that buffer back with the rest; every later callback finds FWaveOut at 0 and drops its buffer.
// When the reset returns nothing is queued, so nothing is left to report, no callback runs, and
// the buffers and FAudioLock are free once the device is closed.
void TForm1::DoneAudio() {
  const os::WaveOutHandle device = FWaveOut.exchange(0);
  if (device == 0) return;
  os::WaveOutReset(device);
  for (os::WaveHeader& header : FWaveHeaders) os::WaveOutUnprepareHeader(device, &header);
  os::WaveOutClose(device);
}

void WaveOutProc(os::WaveOutHandle ADevice, uint32_t AMessage, void* AInstance, os::WaveHeader* AHeader, uintptr_t) {
  if (AMessage != os::WOM_DONE || !AInstance || !AHeader) return;
  TForm1& form = *static_cast<TForm1*>(AInstance);
  if (form.FWaveOut == 0) return;  // shutting down: the buffer stays out of the ring
  form.FillAudioBuffer(static_cast<int16_t*>(AHeader->Data), AudioBufferSamples);
  os::WaveOutWrite(ADevice, AHeader);
}
