// png_cases_test.cpp -- one answer from every PNG coder: each file of tests/png-cases and each
// made-up case of tests/png_cases.h is refused by the shared reader, or decoded to the same pixels
// by libpng and by stb_image, and that answer is the one in tests/png-cases/answers.txt, which the
// Windows coder is held to under Wine. GOBRUN_WRITE_PNG_ANSWERS=PATH writes the answers file anew.
#include "tests/png_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/png/png.h"
#include "platform/png/png_coder.h"

namespace {

using namespace png_cases;

// A picture as a coder gives it: RGBA, or nothing.
struct TAnswer {
  bool Decoded = false;
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;
  bool operator==(const TAnswer&) const = default;
};

class TCollect final : public TPngSink {
 public:
  bool Begin(int AWidth, int AHeight) override {
    Answer.Width = AWidth;
    Answer.Height = AHeight;
    Answer.Rgba.assign(static_cast<size_t>(AWidth) * AHeight * 4, 0);
    return true;
  }
  void Put(int AX, int AY, int AXStep, int ACount, const uint8_t* APixels, int ARedAt) override {
    for (int i = 0; i < ACount; ++i, APixels += 4) {
      uint8_t* p = Answer.Rgba.data() + (static_cast<size_t>(AY) * Answer.Width + AX + i * AXStep) * 4;
      p[0] = APixels[ARedAt], p[1] = APixels[1], p[2] = APixels[2 - ARedAt], p[3] = APixels[3];
    }
  }
  TAnswer Answer;
};

TAnswer Decode(TPngDecode ADecode, const TCheckedPng& APng) {
  TCollect sink;
  sink.Answer.Decoded = DecodeCheckedPng(APng, ADecode, sink);
  if (!sink.Answer.Decoded) sink.Answer = {};
  return sink.Answer;
}

std::string Describe(const TAnswer& AAnswer) {
  return Short(png_cases::Answer(AAnswer.Decoded, AAnswer.Width, AAnswer.Height, AAnswer.Rgba));
}

std::string Written;  // the answers, for GOBRUN_WRITE_PNG_ANSWERS

void ExpectOneAnswer(const std::string& AName, const std::vector<uint8_t>& AData, int AValid) {
  SCOPED_TRACE(AName);
  TCheckedPng checked;
  const bool valid = ReadCheckedPng(AData, checked);
  const TAnswer libpng = valid ? Decode(DecodeWithLibpng, checked) : TAnswer{};
  const TAnswer stb = valid ? Decode(DecodeWithStb, checked) : TAnswer{};
  if (AValid >= 0) {
    EXPECT_EQ(valid, AValid == 1);
  }
  EXPECT_EQ(libpng.Decoded, valid);
  EXPECT_TRUE(libpng == stb) << "libpng " << Describe(libpng) << ", stb " << Describe(stb);
  const std::string answer = Answer(libpng.Decoded, libpng.Width, libpng.Height, libpng.Rgba);
  Written += AName + "\t" + answer + "\n";
  static const std::map<std::string, std::string> answers = ReadAnswers(GOBRUN_PNG_CASES_DIR "/answers.txt");
  const auto kept = answers.find(AName);
  if (!std::getenv("GOBRUN_WRITE_PNG_ANSWERS")) {
    ASSERT_NE(kept, answers.end()) << "no answer kept";
    EXPECT_EQ(answer, kept->second);
  }
  // And the program's own path gives the same.
  TPngImage image;
  EXPECT_EQ(image.LoadFromMemory(AData), valid);
  if (valid) {
    EXPECT_EQ(image.Rgba(), libpng.Rgba);
  }
}

TEST(PngCases, EveryCaseGetsOneAnswerFromEveryCoder) {
  for (const char* file : Files) ExpectOneAnswer(file, ReadFile(std::string(GOBRUN_PNG_CASES_DIR "/") + file), -1);
  for (const TCase& c : MadeUpCases()) ExpectOneAnswer(c.Name, c.Data, c.Valid ? 1 : 0);
  if (const char* path = std::getenv("GOBRUN_WRITE_PNG_ANSWERS")) std::ofstream(path) << Written;
}

TEST(PngCases, IndicesPastThePaletteAreOpaqueBlack) {
  TRecipe palette;
  palette.Palette = {10, 20, 30, 200, 100, 50};
  palette.Transparency = {128};
  palette.Raw = {0, 1, 7};
  TPngImage image;
  ASSERT_TRUE(image.LoadFromMemory(Make(palette)));
  EXPECT_EQ(image.Rgba(), (std::vector<uint8_t>{200, 100, 50, 255, 0, 0, 0, 255}));
}

}  // namespace
