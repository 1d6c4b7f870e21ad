// png_cases.h -- PNG files that decoders are known to read differently: made up chunk by chunk,
// and the answer every coder must give to them and to tests/png-cases, as kept in answers.txt.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace png_cases {

// ---- Made-up cases, chunk by chunk --------------------------------------------------------------

inline uint32_t Crc(const uint8_t* AData, size_t ASize) {
  // PNG's chunk checksum, the reflected CRC-32, worked out a bit at a time. The register starts as
  // all ones and is inverted at the end.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < ASize; ++i) {
    crc ^= AData[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

inline void Put32(std::vector<uint8_t>& AOut, uint32_t AValue) {
  for (int s = 24; s >= 0; s -= 8) AOut.push_back(static_cast<uint8_t>(AValue >> s));
}

// Appends length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data but not the length.
inline void Chunk(std::vector<uint8_t>& AOut, const std::string& AType, const std::vector<uint8_t>& AData) {
  Put32(AOut, static_cast<uint32_t>(AData.size()));
  const size_t at = AOut.size();
  AOut.insert(AOut.end(), AType.begin(), AType.end());
  AOut.insert(AOut.end(), AData.begin(), AData.end());
  // The 4 stands for the type, so AType must be exactly four characters long.
  Put32(AOut, Crc(AOut.data() + at, AData.size() + 4));
}

// ARaw (filtered rows) as a zlib stream of one stored block; AAdlerFix is added to the checksum.
inline std::vector<uint8_t> Zlib(const std::vector<uint8_t>& ARaw, uint32_t AAdlerFix = 0, bool ADictionary = false) {
  // A stored block gives its length in 16 bits, so ARaw may hold at most 65535 bytes.
  const uint16_t n = static_cast<uint16_t>(ARaw.size());
  // The first two bytes, read as one big-endian number, must be a multiple of 31: 0x7801 is 31 *
  // 991 and 0x78BB is 31 * 997, so the header check passes with the dictionary bit (0x20) set too.
  // The next 1 marks a final stored block, followed by its length and the length's complement.
  std::vector<uint8_t> out = {0x78,
                              static_cast<uint8_t>(ADictionary ? 0xBB : 0x01),
                              1,
                              static_cast<uint8_t>(n),
                              static_cast<uint8_t>(n >> 8),
                              static_cast<uint8_t>(~n),
                              static_cast<uint8_t>(~n >> 8)};
  for (uint8_t v : ARaw) out.push_back(v);  // not insert: gcc 12 at -O2 sees a false overflow there
  // Adler-32 over the uncompressed rows; b adds the a just updated, so the order matters. Rows {0,
  // 1, 7} take a through 1, 2, 9 and b through 1, 3, 12, giving 0x000C0009.
  uint32_t a = 1, b = 0;
  for (uint8_t v : ARaw) a = (a + v) % 65521, b = (b + a) % 65521;
  Put32(out, (b << 16 | a) + AAdlerFix);
  return out;
}

// By default a 2 x 1 palette picture of 8 bits, so a row is one filter byte and two indices.
struct TRecipe {
  int Width = 2, Height = 1, Depth = 8, Type = 3;
  std::vector<uint8_t> Raw;  // filtered rows
  std::vector<uint8_t> Palette, Transparency;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Extra;  // chunks before the data
  std::vector<uint8_t> Data;                                        // the zlib stream; Zlib(Raw) when empty
  bool EmptyFirstData = false;
  std::vector<uint8_t> EndData;
};

// Builds the file in the order PNG wants: header first, palette before transparency, both before
// the data, IEND last. Each chunk gets a correct length and checksum whatever it holds, so a
// refusal has to come from what the recipe changed.
inline std::vector<uint8_t> Make(const TRecipe& ARecipe) {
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

// Name is also the key of the case in answers.txt, so it has to be unique and free of tabs and
// line breaks. Valid is what the shared reader must say.
struct TCase {
  std::string Name;
  std::vector<uint8_t> Data;
  bool Valid;
};

inline std::vector<TCase> MadeUpCases() {
  std::vector<TCase> cases;
  TRecipe palette;
  palette.Palette = {10, 20, 30, 200, 100, 50};
  palette.Raw = {0, 1, 7};  // index 7 is past the palette's two entries
  cases.push_back({"palette index past the palette", Make(palette), true});
  TRecipe paletteAlpha = palette;
  paletteAlpha.Transparency = {128};
  paletteAlpha.Raw = {0, 0, 7};
  cases.push_back({"palette index past palette and transparency", Make(paletteAlpha), true});
  TRecipe fourBit = palette;
  fourBit.Depth = 4;
  // One byte holds both pixels, high half first: index 1, then 15.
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
  // The chunk's length and checksum count this byte too, so it shows up only past the end of the
  // zlib stream.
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
  // A chunk name must be four letters. The small first letter marks a chunk that may be ignored,
  // yet the digit still has the file refused.
  name.Extra = {{"ab1c", {1, 2}}};
  cases.push_back({"chunk name with a digit", Make(name), false});
  TRecipe text = palette;
  text.Extra = {{"tEXt", {'a', 0, 'b'}}, {"prIv", {9}}};
  cases.push_back({"text and private chunks", Make(text), true});
  TRecipe unknownCritical = palette;
  // A capital first letter says the picture cannot be read without this chunk, so a reader that
  // does not know it must refuse.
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
  // Samples are big-endian: 0xFF00 and 0x80FF. The first tells the conversions apart: its high
  // byte is 255, but rounding 65280 / 257 gives 254.
  grey16.Raw = {0, 0xFF, 0x00, 0x80, 0xFF};
  cases.push_back({"16-bit grey", Make(grey16), true});
  TRecipe greyKey16 = grey16;
  greyKey16.Transparency = {0x80, 0xFF};
  cases.push_back({"16-bit grey with a key", Make(greyKey16), true});
  TRecipe greyKey;
  greyKey.Type = 0;
  greyKey.Raw = {0, 7, 44};
  // A grey key takes two bytes at every depth; 44 matches the second pixel.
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

// The answer to a case: "refused", or the size and the RGBA pixels in hexadecimal.
inline std::string Answer(bool ADecoded, int AWidth, int AHeight, const std::vector<uint8_t>& ARgba) {
  if (!ADecoded) return "refused";
  std::string text = std::to_string(AWidth) + "x" + std::to_string(AHeight) + " ";
  char hex[3];
  for (uint8_t b : ARgba) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    text += hex;
  }
  return text;
}

// An answer short enough for a log line: a long one's pixels as a hash.
inline std::string Short(const std::string& AAnswer) {
  const size_t space = AAnswer.find(' ');
  if (AAnswer.size() <= 40 || space == std::string::npos) return AAnswer;
  // 32-bit FNV-1a over the hexadecimal text, not the pixel bytes. The size stays readable in front
  // of it.
  uint32_t hash = 2166136261u;
  for (char c : AAnswer.substr(space + 1)) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  char text[16];
  std::snprintf(text, sizeof text, " #%08x", hash);
  return AAnswer.substr(0, space) + text;
}

// answers.txt: a case's name, a tab, its answer, one to a line.
inline std::map<std::string, std::string> ReadAnswers(const std::string& APath) {
  // A file that cannot be opened gives an empty map, lines without a tab are skipped, and of two
  // lines with one name the later wins.
  std::map<std::string, std::string> answers;
  std::ifstream in(APath);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) answers[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return answers;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadFile(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  return {text.begin(), text.end()};
}

// The project's sample files, by name.
inline const char* const Files[] = {"bad_adler_stb_only.png",         "bad_chunk_name_stb_wic_only.png",
                                    "empty_first_idat.png",           "grey16_rounding.png",
                                    "iend_with_data_libpng_only.png", "palette_index_past_plte.png"};

}  // namespace png_cases
