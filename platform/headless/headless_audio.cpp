// headless_audio.cpp -- the headless wave-out device (placeholder: opening fails, the game is mute).
#include "platform/os.h"

namespace os {
uint32_t WaveOutOpen(WaveOutHandle*, const WaveFormat&, WaveOutProc, void*) { return 2; }
uint32_t WaveOutPrepareHeader(WaveOutHandle, WaveHeader*) { return 0; }
uint32_t WaveOutWrite(WaveOutHandle, WaveHeader*) { return 0; }
uint32_t WaveOutReset(WaveOutHandle) { return 0; }
uint32_t WaveOutUnprepareHeader(WaveOutHandle, WaveHeader*) { return 0; }
uint32_t WaveOutClose(WaveOutHandle) { return 0; }
}  // namespace os
