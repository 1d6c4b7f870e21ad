// form_test.cpp -- the game window: letterboxed presentation and the frame loop's time step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/access.h"
#include "platform/headless/headless.h"

namespace {

struct TRect {
  int Left, Top, Right, Bottom;
  bool operator==(const TRect&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TRect& ARect) {
  return AOut << "(" << ARect.Left << ", " << ARect.Top << ")-(" << ARect.Right << ", " << ARect.Bottom << ")";
}

// The smallest rectangle holding every non-black pixel of what was last presented.
TRect LitArea() {
  const headless::TPresented& p = headless::Presented();
  TRect r{p.Width, p.Height, 0, 0};
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      const uint8_t* px = &p.Pixels[(static_cast<size_t>(y) * p.Width + x) * 3];
      if (px[0] | px[1] | px[2]) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
    }
  return r;
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

struct TPresentCase {
  int Width, Height;
  TRect Expected;
};

class PresentFrameTest : public FormTest, public ::testing::WithParamInterface<TPresentCase> {};

TEST_P(PresentFrameTest, ScalesTheStageIntoItsRectangleWithBlackBars) {
  const TPresentCase c = GetParam();
  TForm1 form;
  TBitmap& stage = *TForm1Access::State(form).FBackBuffer;
  for (int y = 0; y < stage.Height(); ++y) std::memset(stage.Scanline(y), 0xC8, stage.Width() * 3);
  headless::SetClientSize(c.Width, c.Height);  // the resize presents the last stage at once
  ASSERT_EQ(headless::Presented().Width, c.Width);
  ASSERT_EQ(headless::Presented().Height, c.Height);
  EXPECT_EQ(LitArea(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    ClientSizes, PresentFrameTest,
    ::testing::Values(TPresentCase{1024, 768, {0, 0, 1024, 768}}, TPresentCase{1280, 720, {160, 0, 1120, 720}},
                      TPresentCase{800, 800, {0, 100, 800, 700}}, TPresentCase{1001, 700, {34, 0, 967, 700}},
                      TPresentCase{1025, 768, {0, 0, 1024, 768}},  // 0.5 rounds to 0
                      TPresentCase{1027, 768, {2, 0, 1026, 768}},  // 1.5 to 2, 1025.5 to 1026
                      TPresentCase{640, 768, {0, 144, 640, 624}}, TPresentCase{1, 1, {0, 0, 1, 1}}));

TEST_F(FormTest, StageIsCopiedPixelForPixelAtItsOwnSize) {
  TForm1 form;
  TBitmap& stage = *TForm1Access::State(form).FBackBuffer;
  for (int y = 0; y < stage.Height(); ++y)
    for (int x = 0; x < stage.Width(); ++x) {
      uint8_t* px = stage.Scanline(y) + x * 3;
      px[0] = static_cast<uint8_t>(x);
      px[1] = static_cast<uint8_t>(y);
      px[2] = static_cast<uint8_t>(x ^ y);
    }
  form.PresentFrame();
  const headless::TPresented& p = headless::Presented();
  ASSERT_EQ(p.Width, 1024);
  for (int y = 0; y < 768; y += 37)
    ASSERT_EQ(std::memcmp(&p.Pixels[static_cast<size_t>(y) * 1024 * 3], stage.Scanline(y), 1024 * 3), 0) << y;
}

TEST_F(FormTest, MinimisedWindowPresentsNothingAndRestorePresentsAgain) {
  TForm1 form;
  form.PresentFrame();
  const int before = headless::Presented().Count;
  headless::SetClientSize(0, 0);
  form.PresentFrame();
  bool done = true;
  headless::AdvanceSeconds(0.02);
  form.AppIdle(done);  // the game goes on while nothing is shown
  EXPECT_EQ(headless::Presented().Count, before);
  EXPECT_GT(TForm1Access::State(form).FGameTime, 0.0);
  headless::SetClientSize(1280, 720);
  EXPECT_EQ(headless::Presented().Count, before + 1);
  EXPECT_EQ(headless::Presented().Width, 1280);
}

TEST_F(FormTest, ResizeShowsTheLastStageWithoutComposingANewOne) {
  TForm1 form;
  TBitmap& stage = *TForm1Access::State(form).FBackBuffer;
  std::memset(stage.Scanline(10) + 30 * 3, 0xFF, 3);  // a marker RenderFrame would have cleared
  headless::SetClientSize(2048, 1536);
  const headless::TPresented& p = headless::Presented();
  EXPECT_EQ(p.Pixels[(static_cast<size_t>(20) * 2048 + 60) * 3], 0xFF);
  EXPECT_EQ(TForm1Access::State(form).FGameTime, 0.0);
}

// The time step of one frame, from a counter that moved by ACounts at a frequency of AFreq.
double StepOf(int64_t ACounts, int64_t AFreq) {
  headless::Reset();
  TForm1 form;
  TForm1State& s = TForm1Access::State(form);
  s.FFreq = AFreq;
  headless::SetCounter(s.FLastTick + ACounts);
  bool done = true;
  form.AppIdle(done);
  EXPECT_FALSE(done);  // asks to be called again at once
  return s.FGameTime;
}

TEST(FrameLoop, TimeStepIsLimitedFromAboveOnly) {
  EXPECT_DOUBLE_EQ(StepOf(0, 1000000), 0.0);
  EXPECT_DOUBLE_EQ(StepOf(16667, 1000000), 0.016667);
  EXPECT_DOUBLE_EQ(StepOf(50000, 1000000), 0.05);
  EXPECT_DOUBLE_EQ(StepOf(2000000, 1000000), 0.05);  // a two-second stall advances one limited step
  EXPECT_DOUBLE_EQ(StepOf(0, 0), 0.05);              // 0 / 0 is not a number
  EXPECT_DOUBLE_EQ(StepOf(5, 0), 0.05);              // an infinite step
}

TEST_F(FormTest, EachFrameSleepsOnceAndPresents) {
  TForm1 form;
  const int presented = headless::Presented().Count;
  bool done = true;
  for (int i = 0; i < 3; ++i) {
    headless::AdvanceSeconds(0.01);
    form.AppIdle(done);
  }
  EXPECT_EQ(headless::SleepCalls(), 3);
  EXPECT_EQ(headless::Presented().Count, presented + 3);
  EXPECT_NEAR(TForm1Access::State(form).FGameTime, 0.03, 1e-12);
}

// The program's own loop: the main window shown, one frame each time the queue is empty, and the
// window's close ending the loop.
TEST_F(FormTest, MessageLoopRunsFramesUntilTheMainWindowCloses) {
  TForm1 form;
  int passes = 0;
  headless::SetMessageHook([&] {
    headless::AdvanceSeconds(0.01);
    if (++passes == 6) headless::RequestClose();  // as the close button would, before the sixth frame
    if (passes > 100) Application.Terminate();    // a close that failed to end the loop fails, not hangs
  });
  Application.SetMainForm(&form);
  Application.Run();
  Application.SetMainForm(nullptr);
  headless::SetMessageHook(nullptr);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(headless::SleepCalls(), 5);
  EXPECT_NEAR(TForm1Access::State(form).FGameTime, 0.05, 1e-12);
}

TEST_F(FormTest, WithoutADisplayTheFormIsBuiltAndTornDownQuietly) {
  headless::SetWindowsFail(true);
  TForm1 form;
  EXPECT_EQ(form.Handle(), nullptr);
  form.PresentFrame();
  EXPECT_EQ(headless::Presented().Count, 0);
}

}  // namespace
