// flow.cpp -- the referee: game states, scoring and lives, resets, the schedule and the fright.
#include <algorithm>

#include "game/form.h"

namespace {

constexpr int ExtraLifeStep = 10000;
constexpr int StartLives = 3;

constexpr double ReadyTimeNewGame = JingleLength;  // the jingle plays through it
constexpr double ReadyTimeAfterDeath = 1.6;
constexpr double ReadyTimeAfterStage = 1.8;
constexpr double StageClearTime = 2.0;
constexpr double DeathAnimRate = 1.1;  // per second

constexpr double FirstScatterTime = 7.0;
constexpr double ChaseTime = 20.0;
constexpr double MinScatterTime = 4.0;

constexpr double FrightTimeStage1 = 7.5;
constexpr double FrightTimeStep = 0.7;  // shorter each stage
constexpr double MinFrightTime = 2.5;

constexpr double GobStartX = 13.5;
constexpr double GobStartY = 23.0;

struct TGhostStart {
  std::u16string_view Name;
  double X, Y;
  int Dir;
  bool InHouse;
  double ReleaseTimer;
  int ScatterX, ScatterY;
  TColor ColorGlow, ColorCore;
};

// GRUMP waits above the door; the others sit in the house until their timers run out.
constexpr TGhostStart GhostStarts[4] = {
    {u"GRUMP", 13.5, 11.0, DirLeft, false, 0.0, 25, 0, 0x001414A0, 0x004141FF},
    {u"SWOOP", 13.5, 14.0, DirUp, true, 1.2, 2, 0, 0x00822D96, 0x00EBA5FF},
    {u"FLANK", 11.5, 14.0, DirUp, true, 3.5, 27, 30, 0x009B7D0F, 0x00FFF550},
    {u"MOPEY", 15.5, 14.0, DirUp, true, 6.0, 0, 30, 0x000F55A0, 0x003CB4FF},
};

}  // namespace

void TForm1::ShowScorePopup(double AX, double AY, int APoints, double ASeconds) {
  FPopup = TScorePopup{true, AX, AY, APoints, ASeconds};
}

void TForm1::AddScore(int APoints) {
  FScore += APoints;
  if (FScore > FHighScore) FHighScore = FScore;
  // No single award reaches the step, so one life per call is enough.
  if (FScore >= FNextExtraLife) {
    ++FLives;
    FNextExtraLife += ExtraLifeStep;
  }
}

void TForm1::ResetLevel(bool AReloadGrid) {
  if (AReloadGrid) LoadMazeGrid();
  FFruitActive = false;
  FPopup.Active = false;
  ResetActors();
}

void TForm1::ResetActors() {
  FGobX = GobStartX;
  FGobY = GobStartY;
  FGobDir = DirLeft;
  FGobNextDir = DirLeft;
  FGobMouthAnim = 0;

  for (int i = 0; i < 4; ++i) {
    const TGhostStart& s = GhostStarts[i];
    TGhost& g = FGhosts[i];
    g.Name = s.Name;
    g.X = s.X;
    g.Y = s.Y;
    g.Dir = s.Dir;
    g.Mode = gmScatter;
    g.InHouse = s.InHouse;
    g.ReleaseTimer = s.ReleaseTimer;
    g.ScatterX = s.ScatterX;
    g.ScatterY = s.ScatterY;
    g.ColorGlow = s.ColorGlow;
    g.ColorCore = s.ColorCore;
  }

  FGlobalMode = gmScatter;
  FModeTimer = FirstScatterTime;
  FModePhaseIdx = 0;
  FFrightTimer = 0;
  FGhostEatCombo = 0;
}

void TForm1::StartNewGame() {
  FScore = 0;
  FNextExtraLife = ExtraLifeStep;
  FLives = StartLives;
  FLevel = 1;
  ResetLevel(true);
  FState = gsReady;
  FStateTimer = ReadyTimeNewGame;
  StartJingle();
}

void TForm1::StartFright() {
  FFrightTimer = std::max(FrightTimeStage1 - FrightTimeStep * (FLevel - 1), MinFrightTime);
  FGhostEatCombo = 0;
  for (TGhost& g : FGhosts) {
    if (g.Mode == gmEaten) continue;
    g.Mode = gmFrightened;
    // A ghost in the house has no way to turn; it only changes colour.
    if (!g.InHouse) g.Dir = ReverseDir(g.Dir);
  }
}

void TForm1::UpdateGame(double ADeltaTime) {
  const double dt = ADeltaTime;

  if (FPopup.Active) {
    FPopup.Timer -= dt;
    if (FPopup.Timer <= 0) FPopup.Active = false;
  }

  switch (FState.load(std::memory_order_relaxed)) {
    case gsReady:
      // Play begins with the next frame: nothing moves in the one that ends the countdown.
      FStateTimer -= dt;
      if (FStateTimer <= 0) FState = gsPlaying;
      break;

    case gsPlaying: {
      const double fright = FFrightTimer.load(std::memory_order_relaxed);
      if (fright > 0) {
        // The schedule stands still while the ghosts are frightened.
        const double left = std::max(fright - dt, 0.0);
        FFrightTimer = left;
        if (left == 0) {
          for (TGhost& g : FGhosts)
            if (g.Mode == gmFrightened) g.Mode = FGlobalMode;
        }
      } else {
        FModeTimer -= dt;
        if (FModeTimer <= 0) {
          ++FModePhaseIdx;
          if (FModePhaseIdx % 2 == 1) {
            FGlobalMode = gmChase;
            FModeTimer = ChaseTime;
          } else {
            FGlobalMode = gmScatter;
            FModeTimer = std::max(FirstScatterTime - FLevel, MinScatterTime);
          }
          for (TGhost& g : FGhosts) {
            if (g.Mode != gmScatter && g.Mode != gmChase) continue;
            g.Mode = FGlobalMode;
            if (!g.InHouse) g.Dir = ReverseDir(g.Dir);
          }
        }
      }

      StepGob(dt);

      // The frame that eats the last dot moves no ghost.
      if (FDotsRemaining.load(std::memory_order_relaxed) <= 0) {
        FState = gsStageClear;
        FStateTimer = StageClearTime;
        break;
      }

      StepGhosts(dt);  // a catch has set gsDying; nothing else runs in this frame either way
      break;
    }

    case gsDying:
      FDeathAnim += DeathAnimRate * dt;
      FStateTimer -= dt;
      if (FStateTimer <= 0) {
        // The life is taken at the end of the animation, not when Gob is caught.
        --FLives;
        if (FLives > 0) {
          ResetActors();
          FState = gsReady;
          FStateTimer = ReadyTimeAfterDeath;
        } else {
          FState = gsGameOver;
        }
      }
      break;

    case gsStageClear:
      FStateTimer -= dt;
      if (FStateTimer <= 0) {
        ++FLevel;
        ResetLevel(true);
        FState = gsReady;
        FStateTimer = ReadyTimeAfterStage;
      }
      break;

    case gsAttract:
    case gsGameOver: break;
  }
}
