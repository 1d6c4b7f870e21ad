// mazedraw.cpp -- the glowing line and the maze: walls, door, dots, pellets.
#include "game/form.h"

void TForm1::DrawGlowLine(TCanvas&, TColor, double, double, double, double, TColor, int) const {}
void TForm1::DrawMaze(TCanvas&) const {}
