// held_keys.cpp -- game pads and fingers read as arrows and Enter.
#include "platform/neutral/held_keys.h"

#include <cmath>

#include "platform/os.h"

namespace input {

bool Holds(uint8_t AKeys, int AVirtualKey) {
  switch (AVirtualKey) {
    case os::VK_LEFT: return (AKeys & hkLeft) != 0;
    case os::VK_UP: return (AKeys & hkUp) != 0;
    case os::VK_RIGHT: return (AKeys & hkRight) != 0;
    case os::VK_DOWN: return (AKeys & hkDown) != 0;
    case os::VK_RETURN: return (AKeys & hkReturn) != 0;
    default: return false;
  }
}

namespace {

// The arrow of the dominant direction of a movement (x right, y down); an exact diagonal counts as
// horizontal.
uint8_t DominantArrow(double ADx, double ADy) {
  if (std::fabs(ADx) >= std::fabs(ADy)) return ADx < 0 ? hkLeft : hkRight;
  return ADy < 0 ? hkUp : hkDown;
}

}  // namespace

uint8_t PadKeys(const TPadState& APad) {
  uint8_t keys = 0;
  if (APad.Left) keys |= hkLeft;
  if (APad.Up) keys |= hkUp;
  if (APad.Right) keys |= hkRight;
  if (APad.Down) keys |= hkDown;
  if (APad.A || APad.Start) keys |= hkReturn;
  const double x = APad.StickX, y = APad.StickY;
  if (x * x + y * y > static_cast<double>(StickDeadZone) * StickDeadZone) keys |= DominantArrow(x, y);
  return keys;
}

TPadState PadFromXInput(uint16_t AButtons, int16_t AThumbLX, int16_t AThumbLY) {
  // The documented values of XINPUT_GAMEPAD's wButtons.
  constexpr uint16_t DpadUp = 0x0001, DpadDown = 0x0002, DpadLeft = 0x0004, DpadRight = 0x0008;
  constexpr uint16_t Start = 0x0010, A = 0x1000;
  TPadState pad;
  pad.Up = (AButtons & DpadUp) != 0;
  pad.Down = (AButtons & DpadDown) != 0;
  pad.Left = (AButtons & DpadLeft) != 0;
  pad.Right = (AButtons & DpadRight) != 0;
  pad.Start = (AButtons & Start) != 0;
  pad.A = (AButtons & A) != 0;
  // -32768 reaches a hair past -1, which the dead zone test does not mind.
  pad.StickX = static_cast<float>(AThumbLX) / 32767.0f;
  pad.StickY = -static_cast<float>(AThumbLY) / 32767.0f;
  return pad;
}

TPadState PadFromGamepad(bool AStandard, std::span<const bool> AButtons, std::span<const double> AAxes) {
  const auto button = [&](size_t AIndex) { return AIndex < AButtons.size() && AButtons[AIndex]; };
  const auto axis = [&](size_t AIndex) {
    const double v = AIndex < AAxes.size() ? AAxes[AIndex] : 0;
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
  };
  TPadState pad;
  pad.A = button(0);
  pad.Start = button(9);
  if (AStandard) {
    pad.Up = button(12);
    pad.Down = button(13);
    pad.Left = button(14);
    pad.Right = button(15);
  }
  pad.StickX = axis(0);
  pad.StickY = axis(1);
  return pad;
}

void TTouchSteer::Down(int AId, double AX, double AY, double ATimeMs, double AShorterSide) {
  if (FActive) return;
  FActive = true;
  FMoved = false;
  FId = AId;
  FX0 = AX;
  FY0 = AY;
  FStartMs = ATimeMs;
  FThreshold = AShorterSide * ThresholdShare;
  FKeys = 0;
}

void TTouchSteer::Move(int AId, double AX, double AY) {
  if (!FActive || AId != FId) return;
  const double dx = AX - FX0, dy = AY - FY0;
  if (dx * dx + dy * dy > FThreshold * FThreshold) {
    FMoved = true;
    FKeys = DominantArrow(dx, dy);
  } else {
    // Back near where it went down: nothing held, and the game keeps the last wish.
    FKeys = 0;
  }
}

bool TTouchSteer::Up(int AId, double ATimeMs) {
  if (!FActive || AId != FId) return false;
  FActive = false;
  FKeys = 0;
  return !FMoved && ATimeMs - FStartMs <= TapMs;
}

void TTouchSteer::Cancel() {
  FActive = false;
  FKeys = 0;
}

}  // namespace input
