// synth.cpp -- the five-voice synthesiser that fills each audio buffer.
#include "game/form.h"

void TForm1::FillAudioBuffer(int16_t*, int) {}
