// held_keys.h -- game pads and fingers read as the keyboard keys the game already polls.
//
// The back ends only read their devices; what a pad or a finger holds is decided here, the same
// on every system, so the game's input code sees nothing but arrows and Enter.
#pragma once

#include <cstdint>
#include <span>

namespace input {

// The keys a pad or a finger can hold, one bit each.
enum THeldKey : uint8_t { hkLeft = 1, hkUp = 2, hkRight = 4, hkDown = 8, hkReturn = 16 };

// Whether AKeys holds the key with virtual-key code AVirtualKey.
bool Holds(uint8_t AKeys, int AVirtualKey);

// ---- Game pads ---------------------------------------------------------------------------------
// The controls of a pad that mean anything to the game. The stick runs from -1 to 1 on each axis,
// y growing downwards.
struct TPadState {
  bool Up = false, Down = false, Left = false, Right = false;  // the d-pad
  bool A = false, Start = false;
  float StickX = 0, StickY = 0;  // the left stick
};

// A resting stick is never quite centred, and a worn one drifts further.
constexpr float StickDeadZone = 1.0f / 3.0f;

// The d-pad holds its arrows as keys do, diagonals included; the stick, once past the dead zone,
// holds the one arrow it leans towards most, since the game would take a diagonal as up or down
// and steer away from where the player pushes. A and Start are Enter.
uint8_t PadKeys(const TPadState& APad);

// XInput's XINPUT_GAMEPAD: its button bits and the left thumb stick, y growing upwards.
TPadState PadFromXInput(uint16_t AButtons, int16_t AThumbLX, int16_t AThumbLY);

// The browser's Gamepad API. With the standard mapping, button 0 is the bottom face button, 9 is
// Start and 12 to 15 are the d-pad up, down, left and right; axes 0 and 1 are the left stick. A pad
// of any other mapping has no known d-pad: only its first two axes and buttons 0 and 9 are read.
TPadState PadFromGamepad(bool AStandard, std::span<const bool> AButtons, std::span<const double> AAxes);

// ---- Touch -------------------------------------------------------------------------------------
// One finger steers: once it has moved from where it went down by more than the threshold, it holds
// the arrow of the dominant direction of that movement, judged afresh as it moves, until it lifts.
// A touch that never moved that far and lifts within TapMs is a tap, which the caller turns into a
// press of Enter. A second finger is ignored while the first is down.
class TTouchSteer {
 public:
  static constexpr double ThresholdShare = 0.04;  // of the page's shorter side
  static constexpr double TapMs = 500;

  void Down(int AId, double AX, double AY, double ATimeMs, double AShorterSide);
  void Move(int AId, double AX, double AY);
  // True when the finger's touch was a tap.
  bool Up(int AId, double ATimeMs);
  // The finger is gone without a lift (the system took the touch, or the page lost the focus).
  void Cancel();
  uint8_t Keys() const { return FKeys; }
  bool Active() const { return FActive; }

 private:
  bool FActive = false;
  bool FMoved = false;  // has gone past the threshold at some time
  int FId = 0;
  double FX0 = 0, FY0 = 0, FStartMs = 0, FThreshold = 0;
  uint8_t FKeys = 0;
};

}  // namespace input
