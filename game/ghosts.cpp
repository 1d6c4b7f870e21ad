// ghosts.cpp -- the ghosts' step and their choice of direction.
#include "game/form.h"

bool TForm1::StepGhosts(double) { return false; }
int TForm1::ChooseGhostDir(const TGhost& AGhost) const { return AGhost.Dir; }
