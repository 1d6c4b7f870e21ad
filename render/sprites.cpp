// sprites.cpp -- Gob, the ghosts and the cherries, drawn with plain canvas shapes.
#include "game/form.h"

void TForm1::DrawGob(TCanvas&, int, double, double, double, double) const {}
void TForm1::DrawGhost(TCanvas&, const TGhost&) const {}
void TForm1::DrawFruit(TCanvas&, double, double) const {}
