// png_cases_test.cpp -- one answer from every PNG coder: each file of tests/png-cases and each
// made-up case below is refused by the shared reader, or decoded to the same pixels by libpng and
// by stb_image. The coders' own answers to the raw file are printed beside it, for the record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png/png.h"
#include "platform/png/png_coder.h"

namespace {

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

using TDecode = bool (*)(std::span<const uint8_t>, const TPngHeader&, TPngSink&);

TAnswer Decode(TDecode ADecode, std::span<const uint8_t> APng, const TPngHeader& AHeader) {
  TCollect sink;
  sink.Answer.Decoded = ADecode(APng, AHeader, sink);
  if (!sink.Answer.Decoded) sink.Answer = {};
  return sink.Answer;
}

std::string Describe(const TAnswer& AAnswer) {
  if (!AAnswer.Decoded) return "refused";
  uint32_t hash = 2166136261u;
  for (uint8_t b : AAnswer.Rgba) hash = (hash ^ b) * 16777619u;
  char text[64];
  std::snprintf(text, sizeof text, "%dx%d #%08x", AAnswer.Width, AAnswer.Height, hash);
  return text;
}

// ---- Made-up cases, chunk by chunk --------------------------------------------------------------

uint32_t Crc(const uint8_t* AData, size_t ASize) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < ASize; ++i) {
    crc ^= AData[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

void Put32(std::vector<uint8_t>& AOut, uint32_t AValue) {
  for (int s = 24; s >= 0; s -= 8) AOut.push_back(static_cast<uint8_t>(AValue >> s));
}

void Chunk(std::vector<uint8_t>& AOut, const std::string& AType, const std::vector<uint8_t>& AData) {
  Put32(AOut, static_cast<uint32_t>(AData.size()));
  const size_t at = AOut.size();
  AOut.insert(AOut.end(), AType.begin(), AType.end());
  AOut.insert(AOut.end(), AData.begin(), AData.end());
  Put32(AOut, Crc(AOut.data() + at, AData.size() + 4));
}

// ARaw (filtered rows) as a zlib stream of one stored block; AAdlerFix is added to the checksum.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& ARaw, uint32_t AAdlerFix = 0, bool ADictionary = false) {
  std::vector<uint8_t> out = {0x78, static_cast<uint8_t>(ADictionary ? 0xBB : 0x01)};
  const uint16_t n = static_cast<uint16_t>(ARaw.size());
  out.insert(out.end(), {1, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(~n),
                         static_cast<uint8_t>(~n >> 8)});
  out.insert(out.end(), ARaw.begin(), ARaw.end());
  uint32_t a = 1, b = 0;
  for (uint8_t v : ARaw) a = (a + v) % 65521, b = (b + a) % 65521;
  Put32(out, (b << 16 | a) + AAdlerFix);
  return out;
}

struct TRecipe {
  int Width = 2, Height = 1, Depth = 8, Type = 3;
  std::vector<uint8_t> Raw;  // filtered rows
  std::vector<uint8_t> Palette, Transparency;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Extra;  // chunks before the data
  std::vector<uint8_t> Data;                                        // the zlib stream; Zlib(Raw) when empty
  bool EmptyFirstData = false;
  std::vector<uint8_t> EndData;
};

std::vector<uint8_t> Make(const TRecipe& ARecipe) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, ARecipe.Width);
  Put32(header, ARecipe.Height);
  header.insert(header.end(), {static_cast<uint8_t>(ARecipe.Depth), static_cast<uint8_t>(ARecipe.Type), 0, 0, 0});
  Chunk(out, "IHDR", header);
  for (const auto& [type, data] : ARecipe.Extra) Chunk(out, type, data);
  if (!ARecipe.Palette.empty()) Chunk(out, "PLTE", ARecipe.Palette);
  if (!ARecipe.Transparency.empty()) Chunk(out, "tRNS", ARecipe.Transparency);
  if (ARecipe.EmptyFirstData) Chunk(out, "IDAT", {});
  Chunk(out, "IDAT", ARecipe.Data.empty() ? Zlib(ARecipe.Raw) : ARecipe.Data);
  Chunk(out, "IEND", ARecipe.EndData);
  return out;
}

struct TCase {
  std::string Name;
  std::vector<uint8_t> Data;
  bool Valid;
};

std::vector<TCase> MadeUpCases() {
  std::vector<TCase> cases;
  TRecipe palette;
  palette.Palette = {10, 20, 30, 200, 100, 50};
  palette.Raw = {0, 1, 7};  // index 7 is past the palette's two entries
  cases.push_back({"palette index past the palette", Make(palette), true});
  TRecipe paletteAlpha = palette;
  paletteAlpha.Transparency = {128};
  cases.push_back({"palette index past palette and transparency", Make(paletteAlpha), true});
  TRecipe fourBit = palette;
  fourBit.Depth = 4;
  fourBit.Raw = {0, 0x1F};
  cases.push_back({"4-bit index past the palette", Make(fourBit), true});
  TRecipe badAdler = palette;
  badAdler.Data = Zlib(palette.Raw, 1);
  cases.push_back({"wrong Adler-32", Make(badAdler), false});
  TRecipe dictionary = palette;
  dictionary.Data = Zlib(palette.Raw, 0, true);
  cases.push_back({"preset dictionary", Make(dictionary), false});
  TRecipe trailing = palette;
  trailing.Data = Zlib(palette.Raw);
  trailing.Data.push_back(0);
  cases.push_back({"bytes after the zlib stream", Make(trailing), false});
  TRecipe shortRows = palette;
  shortRows.Raw = {0, 1};
  cases.push_back({"rows cut short", Make(shortRows), false});
  TRecipe longRows = palette;
  longRows.Raw = {0, 1, 0, 0};
  cases.push_back({"rows too long", Make(longRows), false});
  TRecipe badFilter = palette;
  badFilter.Raw = {5, 1, 0};
  cases.push_back({"filter type 5", Make(badFilter), false});
  TRecipe name = palette;
  name.Extra = {{"ab1c", {1, 2}}};
  cases.push_back({"chunk name with a digit", Make(name), false});
  TRecipe text = palette;
  text.Extra = {{"tEXt", {'a', 0, 'b'}}, {"prIv", {9}}};
  cases.push_back({"text and private chunks", Make(text), true});
  TRecipe unknownCritical = palette;
  unknownCritical.Extra = {{"ABCD", {}}};
  cases.push_back({"unknown critical chunk", Make(unknownCritical), false});
  TRecipe endData = palette;
  endData.EndData = {0};
  cases.push_back({"IEND with data", Make(endData), false});
  TRecipe emptyData = palette;
  emptyData.EmptyFirstData = true;
  cases.push_back({"empty first IDAT", Make(emptyData), true});
  TRecipe noPalette = palette;
  noPalette.Palette.clear();
  cases.push_back({"palette picture without a palette", Make(noPalette), false});
  TRecipe grey16;
  grey16.Type = 0;
  grey16.Depth = 16;
  grey16.Raw = {0, 0xFF, 0x00, 0x80, 0xFF};
  cases.push_back({"16-bit grey", Make(grey16), true});
  TRecipe greyKey16 = grey16;
  greyKey16.Transparency = {0x80, 0xFF};
  cases.push_back({"16-bit grey with a key", Make(greyKey16), true});
  TRecipe greyKey;
  greyKey.Type = 0;
  greyKey.Raw = {0, 7, 44};
  greyKey.Transparency = {0, 44};
  cases.push_back({"8-bit grey with a key", Make(greyKey), true});
  TRecipe wideKey = greyKey;
  wideKey.Transparency = {1, 44};  // 300: past what 8 bits hold
  cases.push_back({"grey key past the depth", Make(wideKey), false});
  TRecipe greyPalette = greyKey;
  greyPalette.Transparency.clear();
  greyPalette.Palette = {1, 2, 3};
  cases.push_back({"palette in a grey picture", Make(greyPalette), false});
  TRecipe rgb;
  rgb.Type = 2;
  rgb.Width = 1;
  rgb.Raw = {0, 1, 2, 3};
  rgb.Palette = {1, 2, 3};
  cases.push_back({"suggested palette in an RGB picture", Make(rgb), true});
  return cases;
}

void ExpectOneAnswer(const std::string& AName, const std::vector<uint8_t>& AData, int AValid) {
  SCOPED_TRACE(AName);
  // Before: each coder given the file as it is.
  TPngHeader raw;
  std::vector<uint8_t> checked;
  const bool valid = ReadCheckedPng(AData, checked, raw);
  if (!valid) {
    // The raw header is still needed by the coders for their size check.
    raw.Width = AData.size() >= 24 ? (AData[16] << 24 | AData[17] << 16 | AData[18] << 8 | AData[19]) : 0;
    raw.Height = AData.size() >= 24 ? (AData[20] << 24 | AData[21] << 16 | AData[22] << 8 | AData[23]) : 0;
  }
  const TAnswer libpngRaw = Decode(DecodeWithLibpng, AData, raw), stbRaw = Decode(DecodeWithStb, AData, raw);
  // After: what the reader lets through, through each coder.
  const TAnswer libpng = valid ? Decode(DecodeWithLibpng, checked, raw) : TAnswer{};
  const TAnswer stb = valid ? Decode(DecodeWithStb, checked, raw) : TAnswer{};
  std::cout << "  " << AName << ": raw libpng " << Describe(libpngRaw) << ", raw stb " << Describe(stbRaw)
            << " | checked libpng " << Describe(libpng) << ", checked stb " << Describe(stb) << "\n";
  if (AValid >= 0) {
    EXPECT_EQ(valid, AValid == 1);
  }
  EXPECT_EQ(libpng.Decoded, valid);
  EXPECT_TRUE(libpng == stb) << "libpng " << Describe(libpng) << ", stb " << Describe(stb);
  // And the program's own path gives the same.
  TPngImage image;
  EXPECT_EQ(image.LoadFromMemory(AData), valid);
  if (valid) {
    EXPECT_EQ(image.Rgba(), libpng.Rgba);
  }
}

TEST(PngCases, TheProjectsCasesGetOneAnswerFromEveryCoder) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GOBRUN_PNG_CASES_DIR)) {
    if (entry.path().extension() != ".png") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    ExpectOneAnswer(entry.path().filename().string(), data, -1);
    ++files;
  }
  EXPECT_GE(files, 6);
}

TEST(PngCases, MadeUpCasesGetOneAnswerFromEveryCoder) {
  for (const TCase& c : MadeUpCases()) ExpectOneAnswer(c.Name, c.Data, c.Valid ? 1 : 0);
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
