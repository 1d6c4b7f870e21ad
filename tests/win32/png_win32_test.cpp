// png_win32_test.cpp -- the PNG reader and writer on the Windows Imaging Component: exact round
// trips, and nothing but a whole, valid PNG of a sane size makes a picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/neutral/canvas.h"
#include "platform/png/png.h"
#include "tests/png_cases.h"

namespace {

// Every pixel different, so a swapped channel, a lost row or a shifted column shows.
std::vector<uint8_t> Pattern(int AWidth, int AHeight, int AChannels) {
  std::vector<uint8_t> p(static_cast<size_t>(AWidth) * AHeight * AChannels);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 37 + i / 7);
  if (AChannels == 4)
    for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;  // straight alpha is kept only where opaque
  return p;
}

uint32_t Crc(const uint8_t* AData, size_t ASize) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < ASize; ++i) {
    crc ^= AData[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

void PutBigEndian(uint8_t* AAt, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) AAt[i] = static_cast<uint8_t>(AValue >> (24 - 8 * i));
}

TEST(Win32Png, RoundTripsRgbAndRgbaExactly) {
  for (const int channels : {3, 4}) {
    SCOPED_TRACE(channels);
    const std::vector<uint8_t> pixels = Pattern(7, 5, channels);
    const std::vector<uint8_t> png = EncodePng(7, 5, channels, pixels);
    ASSERT_FALSE(png.empty());
    TPngImage image;
    ASSERT_TRUE(image.LoadFromMemory(png));
    ASSERT_EQ(image.Width(), 7);
    ASSERT_EQ(image.Height(), 5);
    for (size_t i = 0, j = 0; i < pixels.size(); i += channels, j += 4) {
      ASSERT_EQ(image.Rgba()[j], pixels[i]) << i;
      ASSERT_EQ(image.Rgba()[j + 1], pixels[i + 1]) << i;
      ASSERT_EQ(image.Rgba()[j + 2], pixels[i + 2]) << i;
      ASSERT_EQ(image.Rgba()[j + 3], 255) << i;
    }
    TBitmap bitmap;
    image.AssignTo(bitmap);
    EXPECT_EQ(bitmap.Scanline(4)[6 * 3 + 2], pixels[(4 * 7 + 6) * channels]);  // red of the last pixel
  }
}

TEST(Win32Png, RefusesAnythingButAWholeValidPng) {
  const std::vector<uint8_t> good = EncodePng(9, 4, 3, Pattern(9, 4, 3));
  ASSERT_FALSE(good.empty());
  TPngImage image;
  ASSERT_TRUE(image.LoadFromMemory(good));

  struct TCase {
    const char* What;
    std::vector<uint8_t> Data;
  };
  std::vector<TCase> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
  cases.push_back({"cut before IEND", std::vector<uint8_t>(good.begin(), good.end() - 12)});
  cases.push_back({"cut inside IEND", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  std::vector<uint8_t> flipped = good;
  flipped.at(flipped.size() - 20) ^= 0x01;  // inside the pixel data: its checksum no longer fits
  cases.push_back({"damaged data", flipped});
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  cases.push_back({"bytes after IEND", trailing});
  std::vector<uint8_t> bmp = good;
  bmp[0] = 'B';
  bmp[1] = 'M';
  cases.push_back({"another signature", bmp});
  // IHDR claims sides far beyond what we take, its checksum made to fit.
  for (const uint32_t side : {uint32_t{PngMaxSide} + 1, uint32_t{0}}) {
    std::vector<uint8_t> huge = good;
    PutBigEndian(&huge[16], side);
    PutBigEndian(&huge[29], Crc(&huge[12], 17));
    cases.push_back({side ? "side too large" : "zero width", huge});
  }
  for (const TCase& c : cases) {
    EXPECT_FALSE(image.LoadFromMemory(c.Data)) << c.What;
    EXPECT_TRUE(image.Empty()) << c.What;
  }
}

TEST(Win32Png, FilesWithUnicodeNamesAreWrittenAndRead) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gobrun_win32_png";
  std::filesystem::create_directories(dir);
  // Our paths are UTF-8 ("é€" here); the system's narrow calls would take them as ANSI.
  const std::string path = dir.string() + "\\splash-\xC3\xA9\xE2\x82\xAC.png";
  const std::vector<uint8_t> png = EncodePng(3, 2, 3, Pattern(3, 2, 3));
  ASSERT_TRUE(WriteWholeFile(path, png));
  TPngImage image;
  EXPECT_TRUE(image.LoadFromFile(path));
  EXPECT_EQ(image.Width(), 3);
  EXPECT_FALSE(image.LoadFromFile(dir.string() + "\\missing.png"));
  std::filesystem::remove_all(dir);
}

// One answer from every coder: the Windows Imaging Component gives, for every case, the answer the
// other coders give (kept in answers.txt).
void ExpectTheAnswer(const std::map<std::string, std::string>& AAnswers, const std::string& AName,
                     const std::vector<uint8_t>& AData) {
  SCOPED_TRACE(AName);
  TPngImage image;
  const bool loaded = image.LoadFromMemory(AData);
  const std::string answer = png_cases::Answer(loaded, image.Width(), image.Height(), image.Rgba());
  const auto kept = AAnswers.find(AName);
  ASSERT_NE(kept, AAnswers.end()) << "no answer kept";
  EXPECT_EQ(answer, kept->second);
}

TEST(Win32Png, EveryCaseGetsTheAnswerOfTheOtherCoders) {
  const std::map<std::string, std::string> answers = png_cases::ReadAnswers(GOBRUN_PNG_CASES_DIR "/answers.txt");
  ASSERT_FALSE(answers.empty()) << "no answers in " GOBRUN_PNG_CASES_DIR;
  for (const char* file : png_cases::Files)
    ExpectTheAnswer(answers, file, png_cases::ReadFile(std::string(GOBRUN_PNG_CASES_DIR "/") + file));
  for (const png_cases::TCase& c : png_cases::MadeUpCases()) ExpectTheAnswer(answers, c.Name, c.Data);
}

}  // namespace
