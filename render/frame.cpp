// frame.cpp -- composes each frame: HUD, attract screen, game screen and messages.
#include "game/form.h"

void TForm1::RenderFrame() {}
