// player.cpp -- Gob's step: turning, moving, the tunnel, eating, the bonus fruit.
#include "game/form.h"

void TForm1::StepGob(double) {}
