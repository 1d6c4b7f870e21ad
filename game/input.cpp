// input.cpp -- keyboard polling: key flags, steering, the start latch and Escape.
#include "game/form.h"

bool IsKeyDown(int AKey) { return (os::GetAsyncKeyState(AKey) & 0x8000) != 0; }
void TForm1::PollInput() {}
