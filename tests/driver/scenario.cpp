// scenario.cpp -- the frame driver's steps: the game half of the frame loop, keys, and set-ups.
#include "tests/driver/scenario.h"

#include <cmath>

#include "platform/neutral/rtl.h"

// Scripts the game in fixed steps: running, holding and tapping all come down to Frame, which
// moves the headless clock and then the game. Keys are held in the headless system, not in the
// object, so the constructor resets that system before building the form and the destructor
// releases them.
TScenario::TScenario(uint64_t ASeed, double AStep) : FStep(AStep) {
  headless::Reset();
  FForm = std::make_unique<TForm1>();
  FForm->Handle();
  rtl::SetRandSeed(ASeed);  // after FormCreate, which seeds from the clock
}

TScenario::~TScenario() { headless::ReleaseAllKeys(); }

void TScenario::Frame() {
  headless::AdvanceSeconds(FStep);
  FForm->AdvanceGame();
}

void TScenario::Frames(int ACount) {
  for (int i = 0; i < ACount; ++i) Frame();
}

void TScenario::Run(double ASeconds) { Frames(static_cast<int>(std::lround(ASeconds / FStep))); }

// Rounds up: at 1/64 s, 0.51 s is 32.64 steps, so 33. The 1e-9 stops division noise just above a
// whole number from adding a frame.
int TScenario::FramesFor(double ASeconds) const { return static_cast<int>(std::ceil(ASeconds / FStep - 1e-9)); }

bool TScenario::RunUntil(const std::function<bool()>& APredicate, double AMaxSeconds) {
  for (long i = std::lround(AMaxSeconds / FStep); i > 0; --i) {
    if (APredicate()) return true;
    Frame();
  }
  // Catches a predicate that only the last frame made true.
  return APredicate();
}

void TScenario::Key(int AKey, bool ADown) { headless::SetKeyDown(AKey, ADown); }

void TScenario::Hold(int AKey, double ASeconds) {
  Key(AKey, true);
  Run(ASeconds);
  Key(AKey, false);
}

void TScenario::Tap(int AKey) {
  Key(AKey, true);
  Frame();
  Key(AKey, false);
}

void TScenario::StartGame() { Tap(os::VK_RETURN); }

bool TScenario::StartPlaying() {
  StartGame();
  return RunUntil([this] { return S().FState == gsPlaying; }, 5);
}

void TScenario::ParkGhosts() {
  for (TGhost& g : S().FGhosts) {
    g.InHouse = true;
    g.ReleaseTimer = 1e9;
    g.X = 13.5;
    g.Y = 14;
  }
}

void TScenario::PlaceGob(double AX, double AY, int ADir) {
  S().FGobX = AX;
  S().FGobY = AY;
  S().FGobDir = ADir;
  S().FGobNextDir = ADir;
}
