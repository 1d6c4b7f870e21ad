// golden_test.cpp -- the whole stage in each named situation against its stored picture, byte for byte.
//
// After an intended change of the picture: build/gobrun_snapshot --golden tests/golden
// rewrites the pictures that changed and says which pixels did.
#include <gtest/gtest.h>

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
  const TPictureDiff diff = ComparePicture(*game.S().FBackBuffer, picture);
  ASSERT_TRUE(diff.SameSize) << picture.Width() << " x " << picture.Height();
  EXPECT_EQ(diff.Count, 0) << "pixels differ within (" << diff.Left << ", " << diff.Top << ")-(" << diff.Right << ", "
                           << diff.Bottom << "), the first at (" << diff.FirstX << ", " << diff.FirstY
                           << "); if intended: build/gobrun_snapshot --golden tests/golden";
}

INSTANTIATE_TEST_SUITE_P(Situations, Golden, ::testing::ValuesIn(SituationNames),
                         [](const testing::TestParamInfo<std::string_view>& AInfo) {
                           return std::string(AInfo.param);
                         });

}  // namespace
