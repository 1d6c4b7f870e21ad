// bench_update.cpp -- the cost of one playing frame of the simulation, and how fast the headless
// harness runs the game against the clock.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/driver/scenario.h"

// Every allocation in the process is counted, so a benchmark can report any made in its loop.
namespace {
std::atomic<long> gAllocations{0};
}

// GCC takes the replaced pair below for a mismatch of new and free; it is the pair itself.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t ASize) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(ASize ? ASize : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* APointer) noexcept { std::free(APointer); }
void operator delete(void* APointer, std::size_t) noexcept { std::free(APointer); }
#pragma GCC diagnostic pop

namespace {

constexpr double FrameStep = 1.0 / 60;

// The parts of the game a playing frame changes, so a run can go back to a representative moment.
struct TPlaySnapshot {
  char16_t Grid[MazeCols * MazeRows];
  int DotsRemaining;
  TGobState State;
  double StateTimer;
  int Score, HighScore, NextExtraLife, Lives, Level;
  double GobX, GobY, GobMouthAnim;
  int GobDir, GobNextDir;
  TGhost Ghosts[4];
  TGhostMode GlobalMode;
  double ModeTimer;
  int ModePhaseIdx;
  double FrightTimer;
  int GhostEatCombo;
  bool FruitActive, FruitSpawned1, FruitSpawned2;
  double FruitTimer;
  TScorePopup Popup;

  void Save(const TForm1State& s) {
    for (int i = 0; i < MazeCols * MazeRows; ++i) Grid[i] = s.FGrid[i];
    DotsRemaining = s.FDotsRemaining;
    State = s.FState;
    StateTimer = s.FStateTimer;
    Score = s.FScore;
    HighScore = s.FHighScore;
    NextExtraLife = s.FNextExtraLife;
    Lives = s.FLives;
    Level = s.FLevel;
    GobX = s.FGobX;
    GobY = s.FGobY;
    GobMouthAnim = s.FGobMouthAnim;
    GobDir = s.FGobDir;
    GobNextDir = s.FGobNextDir;
    for (int i = 0; i < 4; ++i) Ghosts[i] = s.FGhosts[i];
    GlobalMode = s.FGlobalMode;
    ModeTimer = s.FModeTimer;
    ModePhaseIdx = s.FModePhaseIdx;
    FrightTimer = s.FFrightTimer;
    GhostEatCombo = s.FGhostEatCombo;
    FruitActive = s.FFruitActive;
    FruitSpawned1 = s.FFruitSpawned1;
    FruitSpawned2 = s.FFruitSpawned2;
    FruitTimer = s.FFruitTimer;
    Popup = s.FPopup;
  }

  void Restore(TForm1State& s) const {
    for (int i = 0; i < MazeCols * MazeRows; ++i) s.FGrid[i] = Grid[i];
    s.FDotsRemaining = DotsRemaining;
    s.FState = State;
    s.FStateTimer = StateTimer;
    s.FScore = Score;
    s.FHighScore = HighScore;
    s.FNextExtraLife = NextExtraLife;
    s.FLives = Lives;
    s.FLevel = Level;
    s.FGobX = GobX;
    s.FGobY = GobY;
    s.FGobMouthAnim = GobMouthAnim;
    s.FGobDir = GobDir;
    s.FGobNextDir = GobNextDir;
    for (int i = 0; i < 4; ++i) s.FGhosts[i] = Ghosts[i];
    s.FGlobalMode = GlobalMode;
    s.FModeTimer = ModeTimer;
    s.FModePhaseIdx = ModePhaseIdx;
    s.FFrightTimer = FrightTimer;
    s.FGhostEatCombo = GhostEatCombo;
    s.FFruitActive = FruitActive;
    s.FFruitSpawned1 = FruitSpawned1;
    s.FFruitSpawned2 = FruitSpawned2;
    s.FFruitTimer = FruitTimer;
    s.FPopup = Popup;
  }
};

bool AllGhostsOut(const TForm1State& s) {
  for (const TGhost& g : s.FGhosts)
    if (g.InHouse) return false;
  return true;
}

// Gob's wish changes now and then, as a player's would; cheap enough not to count.
int Steer(long AFrame) { return static_cast<int>((AFrame / 23 * 7 + AFrame / 61) % 4); }

void BM_UpdateGame_Playing(benchmark::State& AState) {
  TScenario game;
  headless::SetCaptureBlits(false);
  TForm1State& s = game.S();
  game.StartPlaying();
  // Play on until the last ghost has left the house; a lost life starts the wait again.
  for (long frame = 0; !(s.FState == gsPlaying && AllGhostsOut(s)); ++frame) {
    s.FGobNextDir = Steer(frame);
    game.Frame();
    if (s.FState == gsGameOver) game.StartPlaying();
  }
  TPlaySnapshot start;
  start.Save(s);

  TForm1& form = game.Form();
  long frame = 0;
  long restores = 0;
  const long allocationsBefore = gAllocations.load();
  for (auto _ : AState) {
    s.FGobNextDir = Steer(frame++);
    form.UpdateGame(FrameStep);
    if (s.FState != gsPlaying || !AllGhostsOut(s)) {
      // A lost life, a cleared stage or a ghost home again: back to four ghosts roaming.
      start.Restore(s);
      ++restores;
    }
  }
  AState.counters["allocs"] = static_cast<double>(gAllocations.load() - allocationsBefore);
  AState.counters["restores"] = static_cast<double>(restores);
}
BENCHMARK(BM_UpdateGame_Playing);

// Whole games played through the harness: keys, the poll, the update, and with Arg 1 the drawing and
// the present too, as the frame loop runs them. Reports game seconds simulated per wall-clock second.
void BM_HeadlessGameSeconds(benchmark::State& AState) {
  const bool draw = AState.range(0) != 0;
  TScenario game(7, FrameStep);
  headless::SetCaptureBlits(false);
  TForm1State& s = game.S();
  TForm1& form = game.Form();
  constexpr int Keys[4] = {os::VK_UP, os::VK_RIGHT, os::VK_DOWN, os::VK_LEFT};
  long frame = 0;
  int held = -1;
  for (auto _ : AState) {
    const TGobState state = s.FState;
    game.Key(os::VK_RETURN, (state == gsAttract || state == gsGameOver) && frame % 2 == 0);
    const int key = Keys[Steer(frame)];
    if (key != held) {
      if (held >= 0) game.Key(held, false);
      game.Key(key, true);
      held = key;
    }
    if (draw) {
      headless::AdvanceSeconds(FrameStep);
      bool done = false;
      form.AppIdle(done);
    } else {
      game.Frame();
    }
    ++frame;
  }
  AState.counters["game_s_per_s"] =
      benchmark::Counter(static_cast<double>(frame) * FrameStep, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessGameSeconds)->Arg(0)->Arg(1)->ArgName("draw")->UseRealTime();

}  // namespace
