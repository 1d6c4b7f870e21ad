// input.cpp -- keyboard polling: key flags, steering, the start latch and Escape.
#include "game/form.h"

bool IsKeyDown(int AKey) { return (os::GetAsyncKeyState(AKey) & 0x8000) != 0; }

namespace {

constexpr int KeyA = 0x41;
constexpr int KeyD = 0x44;
constexpr int KeyS = 0x53;
constexpr int KeyW = 0x57;

// The second key is asked only while the first is up.
bool EitherKeyDown(int AFirst, int ASecond) { return IsKeyDown(AFirst) || IsKeyDown(ASecond); }

}  // namespace

void TForm1::PollInput() {
  // Without the focus every key reads as released; the latch and the wanted direction stay.
  if (!Focused()) {
    FKeyLeft = FKeyRight = FKeyUp = FKeyDown = FKeyStart = false;
    return;
  }

  // An Escape still held from dismissing the splash must not close the game as it opens: the key
  // counts only once it has been seen up.
  if (IsKeyDown(os::VK_ESCAPE)) {
    if (FEscapeArmed) {
      Close();
      return;
    }
  } else {
    FEscapeArmed = true;
  }

  FKeyLeft = EitherKeyDown(os::VK_LEFT, KeyA);
  FKeyRight = EitherKeyDown(os::VK_RIGHT, KeyD);
  FKeyUp = EitherKeyDown(os::VK_UP, KeyW);
  FKeyDown = EitherKeyDown(os::VK_DOWN, KeyS);
  FKeyStart = EitherKeyDown(os::VK_RETURN, os::VK_SPACE);

  // Up wins over right, right over down, down over left; with none held the last wish stays.
  if (FKeyUp)
    FGobNextDir = DirUp;
  else if (FKeyRight)
    FGobNextDir = DirRight;
  else if (FKeyDown)
    FGobNextDir = DirDown;
  else if (FKeyLeft)
    FGobNextDir = DirLeft;

  // One game per press: the latch frees only once every start key is up.
  const TGobState state = FState.load(std::memory_order_relaxed);
  if ((state == gsAttract || state == gsGameOver) && FKeyStart) {
    if (!FStartLock) {
      FStartLock = true;
      StartNewGame();
    }
  } else if (!FKeyStart) {
    FStartLock = false;
  }
}
