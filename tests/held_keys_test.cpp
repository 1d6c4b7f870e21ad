// held_keys_test.cpp -- what pads and fingers hold: the d-pad, the stick's dead zone and dominant
// direction, XInput's and the browser's layouts, swipes and taps.
#include "platform/neutral/held_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/os.h"

namespace {

using namespace input;

// Turns pad readings into held-key bits through PadKeys, compares them with the expected bits,
// then drives TTouchSteer with finger events. The conversion runs while a table row is built, so
// Keys already holds the result and the Holds test just compares two bytes. gtest builds these
// tables when it registers the tests, so a breakpoint in the test body comes too late to step into
// PadKeys. The touch tests keep one object through Down, Move and Up instead, because its answer
// depends on earlier events.
struct TKeysCase {
  const char* What;
  uint8_t Keys;
  uint8_t Expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TKeysCase;
// without it a failure prints the struct's raw bytes.
void PrintTo(const TKeysCase& ACase, std::ostream* AOut) { *AOut << ACase.What; }

class HeldKeysTest : public ::testing::TestWithParam<TKeysCase> {};

TEST_P(HeldKeysTest, Holds) { EXPECT_EQ(GetParam().Keys, GetParam().Expected); }

// Here y grows downwards: Stick(0, -0.34f) is expected to hold up.
TPadState Stick(float AX, float AY) {
  TPadState pad;
  pad.StickX = AX;
  pad.StickY = AY;
  return pad;
}

TPadState Dpad(bool AUp, bool ARight, bool ADown, bool ALeft) {
  TPadState pad;
  pad.Up = AUp;
  pad.Right = ARight;
  pad.Down = ADown;
  pad.Left = ALeft;
  return pad;
}

TPadState Buttons(bool AA, bool AStart) {
  TPadState pad;
  pad.A = AA;
  pad.Start = AStart;
  return pad;
}

// The cases bracket the dead zone between 0.32 and 0.34, measured as distance from rest: (-0.3,
// -0.29) is 0.417 away although neither axis alone gets past. Beyond it the larger axis decides,
// so (0.6, -0.4) gives right without up.
INSTANTIATE_TEST_SUITE_P(
    Pad, HeldKeysTest,
    ::testing::Values(TKeysCase{"d-pad up", PadKeys(Dpad(true, false, false, false)), hkUp},
                      TKeysCase{"d-pad down and left", PadKeys(Dpad(false, false, true, true)), hkDown | hkLeft},
                      TKeysCase{"A", PadKeys(Buttons(true, false)), hkReturn},
                      TKeysCase{"Start", PadKeys(Buttons(false, true)), hkReturn},
                      TKeysCase{"stick at rest", PadKeys(Stick(0, 0)), 0},
                      TKeysCase{"stick inside the dead zone", PadKeys(Stick(0.32f, 0)), 0},
                      TKeysCase{"stick just past it", PadKeys(Stick(0, -0.34f)), hkUp},
                      TKeysCase{"stick leaning right of up", PadKeys(Stick(0.6f, -0.4f)), hkRight},
                      TKeysCase{"stick leaning down of left", PadKeys(Stick(-0.3f, 0.5f)), hkDown},
                      // Each axis alone inside the zone, together past it.
                      TKeysCase{"stick diagonal past the zone", PadKeys(Stick(-0.3f, -0.29f)), hkLeft},
                      TKeysCase{"d-pad and stick at once", PadKeys([] {
                                  // The one-direction rule binds the stick alone: the d-pad's
                                  // direction is added to the stick's, so two bits come back.
                                  TPadState pad = Stick(1, 0);
                                  pad.Up = true;
                                  return pad;
                                }()),
                                hkUp | hkRight}));

// Thumb values are 16-bit: 10800 of 32767 is 0.3296 and 11000 of 32768 is 0.3357, one on either
// side of the dead zone. Fully down is -32768, whose negation does not fit 16 bits; flipped in
// that width it would stay -32768 and read as up.
INSTANTIATE_TEST_SUITE_P(
    XInput, HeldKeysTest,
    ::testing::Values(TKeysCase{"DPAD_UP", PadKeys(PadFromXInput(0x0001, 0, 0)), hkUp},
                      TKeysCase{"DPAD_DOWN", PadKeys(PadFromXInput(0x0002, 0, 0)), hkDown},
                      TKeysCase{"DPAD_LEFT", PadKeys(PadFromXInput(0x0004, 0, 0)), hkLeft},
                      TKeysCase{"DPAD_RIGHT", PadKeys(PadFromXInput(0x0008, 0, 0)), hkRight},
                      TKeysCase{"START", PadKeys(PadFromXInput(0x0010, 0, 0)), hkReturn},
                      TKeysCase{"A", PadKeys(PadFromXInput(0x1000, 0, 0)), hkReturn},
                      TKeysCase{"B, X, Y, BACK and the shoulders do nothing",
                                PadKeys(PadFromXInput(0x2000 | 0x4000 | 0x8000 | 0x0020 | 0x0100 | 0x0200, 0, 0)), 0},
                      TKeysCase{"thumb right", PadKeys(PadFromXInput(0, 32767, 0)), hkRight},
                      // XInput's y grows upwards.
                      TKeysCase{"thumb up", PadKeys(PadFromXInput(0, 0, 32767)), hkUp},
                      TKeysCase{"thumb fully down", PadKeys(PadFromXInput(0, 0, -32768)), hkDown},
                      TKeysCase{"thumb fully left", PadKeys(PadFromXInput(0, -32768, 0)), hkLeft},
                      TKeysCase{"thumb inside the dead zone", PadKeys(PadFromXInput(0, 10800, 0)), 0},
                      TKeysCase{"thumb past it", PadKeys(PadFromXInput(0, 0, -11000)), hkDown}));

constexpr std::array<double, 2> AtRest{0, 0};

// A negative APressed means no button; otherwise it must be below 17, since the array's operator[]
// does not check.
uint8_t Gamepad(bool AStandard, int APressed, std::array<double, 2> AAxes = AtRest) {
  std::array<bool, 17> buttons{};
  if (APressed >= 0) buttons[static_cast<size_t>(APressed)] = true;
  return PadKeys(PadFromGamepad(AStandard, buttons, AAxes));
}

// Without the standard mapping button 12 holds nothing, while the axes still steer. Here y grows
// downwards, unlike XInput's, so 0.5 is down. A NaN axis must not spoil the other one: with y at 1
// the answer is still down.
INSTANTIATE_TEST_SUITE_P(Gamepad, HeldKeysTest,
                         ::testing::Values(TKeysCase{"button 0", Gamepad(true, 0), hkReturn},
                                           TKeysCase{"button 9", Gamepad(true, 9), hkReturn},
                                           TKeysCase{"button 1 does nothing", Gamepad(true, 1), 0},
                                           TKeysCase{"button 12", Gamepad(true, 12), hkUp},
                                           TKeysCase{"button 13", Gamepad(true, 13), hkDown},
                                           TKeysCase{"button 14", Gamepad(true, 14), hkLeft},
                                           TKeysCase{"button 15", Gamepad(true, 15), hkRight},
                                           TKeysCase{"no d-pad without the standard mapping", Gamepad(false, 12), 0},
                                           TKeysCase{"the stick without it", Gamepad(false, -1, {-0.9, 0.1}), hkLeft},
                                           TKeysCase{"stick down", Gamepad(true, -1, {0, 0.5}), hkDown},
                                           TKeysCase{"a stick that reads no number",
                                                     Gamepad(true, -1, {std::nan(""), 1}), hkDown},
                                           TKeysCase{"no axes at all", PadKeys(PadFromGamepad(true, {}, {})), 0}));

TEST(HeldKeys, NameTheKeysTheGameReads) {
  const uint8_t all = hkLeft | hkUp | hkRight | hkDown | hkReturn;
  const struct {
    int VirtualKey;
    uint8_t Key;
  } keys[] = {{os::VK_LEFT, hkLeft},
              {os::VK_UP, hkUp},
              {os::VK_RIGHT, hkRight},
              {os::VK_DOWN, hkDown},
              {os::VK_RETURN, hkReturn}};
  // Each key is asked for twice: its own bit alone must be enough, and the other four together
  // must not be, which catches two keys sharing a bit.
  for (const auto& key : keys) {
    EXPECT_TRUE(Holds(key.Key, key.VirtualKey)) << key.VirtualKey;
    EXPECT_FALSE(Holds(all & ~key.Key, key.VirtualKey)) << key.VirtualKey;
  }
  EXPECT_FALSE(Holds(all, os::VK_ESCAPE));  // no button quits
  EXPECT_FALSE(Holds(all, os::VK_SPACE));
}

// ---- Touch, on a 390 x 844 page: the threshold is 15.6 pixels.
constexpr double Side = 390;

TEST(TouchSteer, SwipesHoldTheirDirectionUntilTheFingerLifts) {
  const struct {
    double Dx, Dy;
    uint8_t Keys;
  } swipes[] = {{16, 0, hkRight}, {-16, 3, hkLeft}, {2, -16, hkUp}, {-5, 40, hkDown}};
  for (const auto& swipe : swipes) {
    TTouchSteer touch;
    // The threshold follows from the side passed here: 15.6 is 4% of 390, so 16 pixels along one
    // axis is just enough.
    touch.Down(7, 100, 200, 0, Side);
    touch.Move(7, 100 + swipe.Dx, 200 + swipe.Dy);
    EXPECT_EQ(touch.Keys(), swipe.Keys) << swipe.Dx << ", " << swipe.Dy;
    EXPECT_FALSE(touch.Up(7, 100)) << "a swipe is no tap";
    EXPECT_EQ(touch.Keys(), 0);
  }
}

TEST(TouchSteer, RejudgesFromWhereTheFingerWentDown) {
  TTouchSteer touch;
  touch.Down(1, 100, 100, 0, Side);
  touch.Move(1, 130, 110);
  EXPECT_EQ(touch.Keys(), hkRight);
  touch.Move(1, 130, 60);  // now further up than right of the start
  EXPECT_EQ(touch.Keys(), hkUp);
  // From the start this is 5 right and 5 up, about 7.1 pixels. Measured from the previous point,
  // (130, 60), it would be 25 left and 35 down and still hold a key.
  touch.Move(1, 105, 95);  // back inside the threshold: nothing held, and still no tap
  EXPECT_EQ(touch.Keys(), 0);
  EXPECT_FALSE(touch.Up(1, 200));
}

TEST(TouchSteer, ATouchThatHardlyMovesIsATapWhenShort) {
  TTouchSteer touch;
  touch.Down(1, 100, 100, 1000, Side);
  touch.Move(1, 111, 111);  // 15.56 pixels away: inside
  EXPECT_EQ(touch.Keys(), 0);
  // The limit is inclusive: a touch lasting exactly TapMs counts, one unit longer does not.
  EXPECT_TRUE(touch.Up(1, 1000 + TTouchSteer::TapMs));

  touch.Down(2, 100, 100, 1000, Side);
  EXPECT_FALSE(touch.Up(2, 1001 + TTouchSteer::TapMs)) << "a long press is no tap";
}

TEST(TouchSteer, ASecondFingerIsIgnored) {
  TTouchSteer touch;
  touch.Down(1, 100, 100, 0, Side);
  // Finger 2 then travels 200 pixels up, which would hold hkUp if it were followed. Its lifting
  // must not end the first touch either, so finger 1 can still steer left.
  touch.Down(2, 300, 300, 10, Side);
  touch.Move(2, 300, 100);
  EXPECT_EQ(touch.Keys(), 0);
  EXPECT_FALSE(touch.Up(2, 20));
  EXPECT_TRUE(touch.Active());
  touch.Move(1, 60, 100);
  EXPECT_EQ(touch.Keys(), hkLeft);
  // Ends the touch without an Up: the direction must go with the finger, or it would stay held
  // with nothing left to release it.
  touch.Cancel();
  EXPECT_EQ(touch.Keys(), 0);
  EXPECT_FALSE(touch.Active());
}

}  // namespace
