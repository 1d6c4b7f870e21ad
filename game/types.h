// types.h -- the game's own types: states, ghost modes, the ghost and popup records, directions.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/measures.h"
#include "platform/neutral/canvas.h"

enum TGobState : uint8_t { gsAttract, gsReady, gsPlaying, gsDying, gsStageClear, gsGameOver };

// The schedule's own mode is only ever gmScatter or gmChase; a ghost may also be frightened or eaten.
enum TGhostMode : uint8_t { gmScatter, gmChase, gmFrightened, gmEaten };

struct TGhost {
  std::u16string_view Name;  // selects the chase rule; always one of the four literals
  double X = 0, Y = 0;       // tile units
  int Dir = 0;               // direction code (game/measures.h)
  TGhostMode Mode = gmScatter;
  bool InHouse = false;
  double ReleaseTimer = 0;  // seconds until it leaves the house
  int ScatterX = 0, ScatterY = 0;
  TColor ColorGlow = 0, ColorCore = 0;
};

struct TScorePopup {
  bool Active = false;
  double X = 0, Y = 0;  // tile units
  int Value = 0;
  double Timer = 0;  // seconds left
};
