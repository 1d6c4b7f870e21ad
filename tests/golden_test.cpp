// golden_test.cpp -- the whole stage in each named situation against its stored picture, byte for byte.
//
// A stage that differs is written as NAME_actual.png, with NAME_diff.png showing where, into the
// build's golden-failed/ folder. After an intended change of the picture:
// build/gobrun_snapshot --golden tests/golden rewrites the pictures that changed and says which pixels did.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/png/png.h"
#include "tests/driver/situations.h"

namespace {

class Golden : public ::testing::TestWithParam<std::string_view> {};

TEST_P(Golden, StageMatchesItsPicture) {
  const std::string name(GetParam());
  TScenario game(SituationSeed);
  ASSERT_TRUE(RenderSituation(game, name));
  TPngImage picture;
  ASSERT_TRUE(picture.LoadFromFile(GOBRUN_GOLDEN_DIR "/" + name + ".png")) << name;
  const TBitmap& stage = *game.S().FBackBuffer;
  TBitmap where;
  const TPictureDiff diff = ComparePicture(stage, picture, &where);
  if (diff.SameSize && diff.Count == 0) return;

  const std::string actual = GOBRUN_GOLDEN_FAILED_DIR "/" + name + "_actual.png";
  const std::string diffPath = GOBRUN_GOLDEN_FAILED_DIR "/" + name + "_diff.png";
  std::filesystem::create_directories(GOBRUN_GOLDEN_FAILED_DIR);
  EXPECT_TRUE(WriteWholeFile(actual, EncodePng(stage))) << "cannot write " << actual;
  ASSERT_TRUE(diff.SameSize) << "the stage is " << stage.Width() << " x " << stage.Height() << ", the picture "
                             << picture.Width() << " x " << picture.Height() << "; the stage is in " << actual;
  EXPECT_TRUE(WriteWholeFile(diffPath, EncodePng(where))) << "cannot write " << diffPath;
  ADD_FAILURE() << diff.Count << " pixels differ within (" << diff.Left << ", " << diff.Top << ")-(" << diff.Right
                << ", " << diff.Bottom << "), the first at (" << diff.FirstX << ", " << diff.FirstY << ")\n"
                << "  the stage: " << actual << "\n  where (in magenta): " << diffPath
                << "\n  if intended: build/gobrun_snapshot --golden tests/golden";
}

INSTANTIATE_TEST_SUITE_P(Situations, Golden, ::testing::ValuesIn(SituationNames),
                         [](const testing::TestParamInfo<std::string_view>& AInfo) {
                           return std::string(AInfo.param);
                         });

}  // namespace
