// flow.cpp -- the referee: game states, scoring and lives, resets, the schedule and the fright.
#include "game/form.h"

void TForm1::AddScore(int) {}
void TForm1::ResetLevel(bool AReloadGrid) {
  if (AReloadGrid) LoadMazeGrid();
}
void TForm1::ResetActors() {}
void TForm1::StartNewGame() {}
void TForm1::StartFright() {}
void TForm1::UpdateGame(double) {}
