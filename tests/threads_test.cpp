// threads_test.cpp -- placeholder so the ThreadSanitizer run has a test until the audio ring lands.
#include <gtest/gtest.h>

#include <thread>

#include "game/access.h"
#include "platform/headless/headless.h"

TEST(Threads, FormCanBeBuiltAndTornDownBesideAnotherThread) {
  headless::Reset();
  TForm1 form;
  std::thread t([] {});
  t.join();
  SUCCEED();
}
