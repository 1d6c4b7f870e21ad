// waveout.cpp -- the ring of four 512-sample buffers on the wave-out device.
#include "game/form.h"

void TForm1::InitAudio() {}
void TForm1::DoneAudio() {}
void WaveOutProc(os::WaveOutHandle, uint32_t, void*, os::WaveHeader*, uintptr_t) {}
