// state.h -- every field of the running game, grouped by concern, in declaration order.
//
// TForm1 inherits these privately; tests and tools reach them through TForm1Access (game/access.h).
// All fields start at zero; FormCreate sets the start values.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "game/types.h"
#include "platform/neutral/canvas.h"
#include "platform/os.h"

// The sound: 16-bit mono at 22,050 samples a second, in a ring of four buffers of 512 samples.
inline constexpr int AudioSampleRate = 22050;
inline constexpr int AudioBufferCount = 4;
inline constexpr int AudioBufferSamples = 512;
inline constexpr double JingleLength = 2.2;  // seconds: the ready pause of a new game

struct TForm1State {
  // Frame loop and timing.
  TBitmap* FBackBuffer = nullptr;    // the 1024 x 768 stage
  TBitmap* FScreenBuffer = nullptr;  // the letterboxed client-area picture
  int64_t FLastTick = 0;
  int64_t FFreq = 0;
  std::atomic<double> FGameTime{0};  // read by the audio thread without the lock

  // Maze grid: cell (c, r) is element CellIndex(c, r).
  char16_t FGrid[MazeCols * MazeRows] = {};
  std::atomic<int> FDotsRemaining{0};  // read by the audio thread
  std::atomic<int> FDotsTotal{0};      // read by the audio thread

  // Game flow and scoring.
  std::atomic<TGobState> FState{gsAttract};  // read by the audio thread
  double FStateTimer = 0;
  int FScore = 0;
  int FHighScore = 0;
  int FNextExtraLife = 0;
  int FLives = 0;
  int FLevel = 0;

  // Player.
  double FGobX = 0;
  double FGobY = 0;
  int FGobDir = 0;
  int FGobNextDir = 0;
  double FGobMouthAnim = 0;
  double FDeathAnim = 0;

  // Ghosts: 0 GRUMP, 1 SWOOP, 2 FLANK, 3 MOPEY.
  TGhost FGhosts[4];

  // Ghost mode schedule.
  TGhostMode FGlobalMode = gmScatter;
  double FModeTimer = 0;
  int FModePhaseIdx = 0;

  // Fright.
  std::atomic<double> FFrightTimer{0};  // read by the audio thread
  int FGhostEatCombo = 0;

  // Bonus fruit and score popup.
  bool FFruitActive = false;
  double FFruitTimer = 0;
  bool FFruitSpawned1 = false;
  bool FFruitSpawned2 = false;
  TScorePopup FPopup;

  // Input.
  bool FKeyLeft = false;
  bool FKeyRight = false;
  bool FKeyUp = false;
  bool FKeyDown = false;
  bool FKeyStart = false;
  bool FStartLock = false;
  bool FEscapeArmed = false;  // Escape has been seen up since the window opened

  // Audio device.
  std::atomic<os::WaveOutHandle> FWaveOut{0};  // the callback's sign that the stream is live
  os::WaveHeader FWaveHeaders[AudioBufferCount] = {};
  int16_t FWaveBuffers[AudioBufferCount][AudioBufferSamples] = {};
  std::mutex FAudioLock;  // guards the voice fields below

  // Synthesiser voices (under FAudioLock).
  double FChompEnv = 0;
  double FChompFreq = 0;
  double FChompPhase = 0;
  bool FChompToggle = false;
  double FEatGhostEnv = 0;
  double FEatGhostFreq = 0;
  double FEatGhostPhase = 0;
  double FDeathEnv = 0;
  double FDeathFreq = 0;
  double FDeathPhase = 0;
  double FIntroTimer = 0;
  double FIntroPhase = 0;
  double FSirenPhase = 0;
};
