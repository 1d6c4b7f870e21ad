// player.cpp -- Gob's step: turning, moving, the tunnel, eating, the bonus fruit.
#include <algorithm>
#include <cmath>

#include "game/form.h"
#include "platform/neutral/rtl.h"

namespace {

constexpr double TurnWindow = 0.22;  // how close to a tile centre a side turn may be taken
constexpr double MouthRate = 16.0;

constexpr int DotPoints = 10;
constexpr int PelletPoints = 50;

constexpr int FirstFruitEaten = 70;
constexpr int SecondFruitEaten = 170;
constexpr double FruitTime = 9.5;
constexpr double FruitX = 13.5;
constexpr double FruitY = 17.0;
constexpr double FruitReach = 0.75;
constexpr int FruitPointsPerStage = 100;
constexpr int FruitLaterStageBonus = 200;
constexpr int MaxFruitPoints = 5000;
constexpr double FruitPopupTime = 1.4;

}  // namespace

void TForm1::StepGob(double ADeltaTime) {
  const double dt = ADeltaTime;
  const double speed = StageSpeed(GobBaseSpeed, FLevel);
  const int cx = rtl::Round(FGobX);
  const int cy = rtl::Round(FGobY);

  if (FGobNextDir != FGobDir) {
    if (FGobNextDir == ReverseDir(FGobDir)) {
      // Gob may reverse anywhere, even between tile centres.
      FGobDir = FGobNextDir;
    } else if (std::abs(FGobX - cx) < TurnWindow && std::abs(FGobY - cy) < TurnWindow &&
               CanMove(FGobNextDir, false, cx, cy)) {
      FGobX = cx;
      FGobY = cy;
      FGobDir = FGobNextDir;
    }
  }

  bool moves = CanMove(FGobDir, false, cx, cy);
  if (!moves) {
    // Blocked ahead: Gob still runs on until it reaches its tile's centre.
    switch (FGobDir) {
      case DirUp: moves = FGobY > cy; break;
      case DirRight: moves = FGobX < cx; break;
      case DirDown: moves = FGobY < cy; break;
      default: moves = FGobX > cx; break;
    }
  }
  if (moves) {
    FGobX += DirDX[FGobDir] * speed * dt;
    FGobY += DirDY[FGobDir] * speed * dt;
    FGobMouthAnim += MouthRate * dt;
    // Held on the centre line of the corridor it runs along.
    if (DirDX[FGobDir] != 0)
      FGobY = cy;
    else
      FGobX = cx;
  } else {
    FGobX = cx;
    FGobY = cy;
  }

  FGobX = WrapTunnel(FGobX);

  // Eating happens on the tile Gob's position rounds to, half a tile before its centre.
  const int ex = rtl::Round(FGobX);
  const int ey = rtl::Round(FGobY);
  if (ex >= 0 && ex < MazeCols && ey >= 0 && ey < MazeRows) {
    char16_t& cell = FGrid[CellIndex(ex, ey)];
    if (cell == u'.') {
      cell = u' ';
      FDotsRemaining = FDotsRemaining - 1;
      AddScore(DotPoints);
      StartChomp();
    } else if (cell == u'o') {
      cell = u' ';
      FDotsRemaining = FDotsRemaining - 1;
      AddScore(PelletPoints);
      StartFright();
    }
  }

  // At most one fruit per frame, two per stage: the flags clear only when the maze reloads.
  const int eaten = FDotsTotal - FDotsRemaining;
  if (!FFruitSpawned1 && eaten >= FirstFruitEaten) {
    FFruitSpawned1 = true;
    FFruitActive = true;
    FFruitTimer = FruitTime;
  } else if (!FFruitSpawned2 && eaten >= SecondFruitEaten) {
    FFruitSpawned2 = true;
    FFruitActive = true;
    FFruitTimer = FruitTime;
  }

  if (FFruitActive) {
    FFruitTimer -= dt;
    if (FFruitTimer <= 0) {
      FFruitActive = false;
    } else if (std::hypot(FGobX - FruitX, FGobY - FruitY) < FruitReach) {
      FFruitActive = false;
      const int points =
          std::min(FruitPointsPerStage * FLevel + (FLevel > 1 ? FruitLaterStageBonus : 0), MaxFruitPoints);
      AddScore(points);
      ShowScorePopup(FruitX, FruitY, points, FruitPopupTime);
    }
  }
}
