// maze.cpp -- the maze template and the walkability questions every actor asks.
#include "game/form.h"

void TForm1::LoadMazeGrid() {}
bool TForm1::IsWalkable(int, int, bool) const { return false; }
bool TForm1::CanMove(int, bool, double, double) const { return false; }
