// scenario.h -- a deterministic script of the real game on the headless back end: scripted keys, fixed
// frames, and the state read back through TForm1Access.
//
//   TScenario s;
//   s.StartGame();          // Enter for one frame
//   s.Run(2.2);             // the ready countdown
//   s.Hold(os::VK_UP, 0.5); // then steer
#pragma once

#include <cmath>
#include <functional>
#include <memory>

#include "game/access.h"
#include "platform/headless/headless.h"
#include "platform/rtl.h"

class TScenario {
 public:
  // 1/64 s is exact in binary, so frame counts and timers add up without drift.
  static constexpr double DefaultStep = 1.0 / 64;

  explicit TScenario(uint64_t ASeed = 1, double AStep = DefaultStep) : FStep(AStep) {
    headless::Reset();
    FForm = std::make_unique<TForm1>();
    FForm->Handle();          // the window exists, so it can hold the keyboard focus
    rtl::SetRandSeed(ASeed);  // after FormCreate, which seeds from the clock
  }
  ~TScenario() { headless::ReleaseAllKeys(); }
  TScenario(const TScenario&) = delete;
  TScenario& operator=(const TScenario&) = delete;

  TForm1& Form() { return *FForm; }
  TForm1State& S() { return TForm1Access::State(*FForm); }
  double Step() const { return FStep; }

  // One pass of the frame loop's game half: the clock, the keyboard, the simulation.
  void Frame() {
    headless::AdvanceSeconds(FStep);
    S().FGameTime = S().FGameTime + FStep;
    FForm->PollInput();
    FForm->UpdateGame(FStep);
  }
  void Frames(int ACount) {
    for (int i = 0; i < ACount; ++i) Frame();
  }
  // As many whole frames as fit in ASeconds, rounded to the nearest frame.
  void Run(double ASeconds) { Frames(static_cast<int>(std::lround(ASeconds / FStep))); }

  // The frame, counted from the next, in which a timer of ASeconds set now runs out.
  int FramesFor(double ASeconds) const { return static_cast<int>(std::ceil(ASeconds / FStep - 1e-9)); }

  // Frames until APredicate holds (checked before each frame); false if AMaxSeconds pass first.
  bool RunUntil(const std::function<bool()>& APredicate, double AMaxSeconds = 60) {
    for (long i = std::lround(AMaxSeconds / FStep); i > 0; --i) {
      if (APredicate()) return true;
      Frame();
    }
    return APredicate();
  }

  void Key(int AKey, bool ADown) { headless::SetKeyDown(AKey, ADown); }
  void Hold(int AKey, double ASeconds) {
    Key(AKey, true);
    Run(ASeconds);
    Key(AKey, false);
  }
  // Down for one frame, then up (the release is seen by the next poll).
  void Tap(int AKey) {
    Key(AKey, true);
    Frame();
    Key(AKey, false);
  }

  // Enter for one frame: from the title or game-over screen a game starts and gsReady begins.
  void StartGame() { Tap(os::VK_RETURN); }
  // A new game, its ready countdown run out: the next frame is the first of play.
  void StartPlaying() {
    StartGame();
    RunUntil([this] { return S().FState == gsPlaying; }, 5);
  }

  // Shuts every ghost in the house for good, so flow and Gob can be tested without being caught.
  void ParkGhosts() {
    for (TGhost& g : S().FGhosts) {
      g.InHouse = true;
      g.ReleaseTimer = 1e9;
      g.X = 13.5;
      g.Y = 14;
    }
  }

  // Puts Gob on a tile centre heading ADir, with nothing else pending.
  void PlaceGob(double AX, double AY, int ADir) {
    S().FGobX = AX;
    S().FGobY = AY;
    S().FGobDir = ADir;
    S().FGobNextDir = ADir;
  }

  char16_t Cell(int ACol, int ARow) { return S().FGrid[CellIndex(ACol, ARow)]; }

 private:
  double FStep;
  std::unique_ptr<TForm1> FForm;
};
