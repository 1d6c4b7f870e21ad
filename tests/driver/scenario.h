// scenario.h -- the one frame driver of tests, tools and benchmarks: the real game on the headless
// back end, with scripted keys, fixed frames, and the state read back through TForm1Access.
//
//   TScenario s;
//   s.StartGame();          // Enter for one frame
//   s.Run(2.2);             // the ready countdown
//   s.Hold(os::VK_UP, 0.5); // then steer
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "game/access.h"
#include "platform/headless/headless.h"

class TScenario {
 public:
  // 1/64 s is exact in binary, so frame counts and timers add up without drift.
  static constexpr double DefaultStep = 1.0 / 64;

  // A fresh headless system and a new form whose window exists, so it can hold the keyboard focus;
  // the random numbers start from ASeed.
  explicit TScenario(uint64_t ASeed = 1, double AStep = DefaultStep);
  ~TScenario();
  TScenario(const TScenario&) = delete;
  TScenario& operator=(const TScenario&) = delete;

  TForm1& Form() { return *FForm; }
  TForm1State& S() { return TForm1Access::State(*FForm); }
  double Step() const { return FStep; }

  // One pass of the frame loop's game half (TForm1::AdvanceGame), the clock moved on by the step.
  void Frame();
  void Frames(int ACount);
  // As many whole frames as fit in ASeconds, rounded to the nearest frame.
  void Run(double ASeconds);

  // The frame, counted from the next, in which a timer of ASeconds set now runs out.
  int FramesFor(double ASeconds) const;

  // Frames until APredicate holds (checked before each frame); false if AMaxSeconds pass first.
  bool RunUntil(const std::function<bool()>& APredicate, double AMaxSeconds = 60);

  void Key(int AKey, bool ADown);
  void Hold(int AKey, double ASeconds);
  // Down for one frame, then up (the release is seen by the next poll).
  void Tap(int AKey);

  // Enter for one frame: from the title or game-over screen a game starts and gsReady begins.
  void StartGame();
  // A new game, its ready countdown run out: the next frame is the first of play. False when play
  // has not begun within 5 s.
  bool StartPlaying();

  // Shuts every ghost in the house for good, so flow and Gob can be tested without being caught.
  void ParkGhosts();

  // Puts Gob on a tile centre heading ADir, with nothing else pending.
  void PlaceGob(double AX, double AY, int ADir);

  char16_t Cell(int ACol, int ARow) { return S().FGrid[CellIndex(ACol, ARow)]; }

 private:
  double FStep;
  std::unique_ptr<TForm1> FForm;
};
