// smoke_test.cpp -- the game window comes up on the headless back end with its start values.
#include <gtest/gtest.h>

#include "game/access.h"
#include "platform/headless/headless.h"

TEST(Form, StartsInAttractWithItsStartValues) {
  headless::Reset();
  TForm1 form;
  const TForm1State& s = TForm1Access::State(form);
  EXPECT_EQ(s.FState, gsAttract);
  EXPECT_EQ(s.FHighScore, 10000);
  EXPECT_EQ(s.FLevel, 1);
  EXPECT_EQ(s.FGameTime, 0.0);
  ASSERT_NE(s.FBackBuffer, nullptr);
  EXPECT_EQ(s.FBackBuffer->Width(), 1024);
  EXPECT_EQ(form.ClientWidth(), 1024);
  EXPECT_EQ(form.ClientHeight(), 768);
}
