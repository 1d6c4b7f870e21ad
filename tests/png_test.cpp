// png_test.cpp -- the PNG reader: every colour type converted, broken and oversized input refused.
#include "platform/png/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/neutral/canvas.h"
#include "tests/alloc_count.h"

namespace {

// What a test picture is made of: the IHDR fields, optional palette and tRNS, and the raw rows
// exactly as the PNG stores them.
struct TPngRecipe {
  int Width = 1, Height = 1;
  int Depth = 8;
  int ColourType = PNG_COLOR_TYPE_RGB;
  int Interlace = PNG_INTERLACE_NONE;
  std::vector<png_color> Palette;
  std::vector<uint8_t> PaletteAlpha;  // tRNS for a palette
  bool GreyKey = false;               // tRNS for grey: this value is transparent
  int GreyKeyValue = 0;
  // Without filter bytes, which libpng adds itself. MakePng divides the size by Height to get a
  // row's length, so the rows must be equally long.
  std::vector<uint8_t> Rows;  // Height rows of rowBytes each
};

// libpng's write callback: the io pointer is the vector that MakePng handed to png_set_write_fn,
// so the file grows in memory piece by piece.
void AppendBytes(png_structp APng, png_bytep AData, size_t ACount) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(APng));
  out->insert(out->end(), AData, AData + ACount);
}

// A failed libpng call jumps back into this function by longjmp, which skips destructors. So
// nothing here may need one: it takes plain pointers, and the vectors live in MakePng.
bool WriteInto(png_structp APng, png_infop AInfo, const TPngRecipe* ARecipe, png_bytep* ARows) {
  // Returns 0 when set up and nonzero after a jump, so it has to stand before the first call that
  // can fail.
  if (setjmp(png_jmpbuf(APng))) return false;
  png_set_IHDR(APng, AInfo, ARecipe->Width, ARecipe->Height, ARecipe->Depth, ARecipe->ColourType, ARecipe->Interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!ARecipe->Palette.empty())
    png_set_PLTE(APng, AInfo, ARecipe->Palette.data(), static_cast<int>(ARecipe->Palette.size()));
  if (!ARecipe->PaletteAlpha.empty())
    png_set_tRNS(APng, AInfo, ARecipe->PaletteAlpha.data(), static_cast<int>(ARecipe->PaletteAlpha.size()), nullptr);
  if (ARecipe->GreyKey) {
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(ARecipe->GreyKeyValue);
    png_set_tRNS(APng, AInfo, nullptr, 0, &key);
  }
  png_write_info(APng, AInfo);
  // PNG stores them high byte first. The swap has to be set after the info is written and before
  // the rows are.
  if (ARecipe->Depth == 16) png_set_swap(APng);  // our rows hold 16-bit samples little-endian
  png_write_image(APng, ARows);
  png_write_end(APng, nullptr);
  return true;
}

// Height must be at least 1, as it divides the size of Rows. When writing fails, the test is
// marked failed and whatever was written so far is still returned.
std::vector<uint8_t> MakePng(const TPngRecipe& ARecipe) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  const size_t rowBytes = ARecipe.Rows.size() / ARecipe.Height;
  std::vector<png_bytep> rows(ARecipe.Height);
  for (int y = 0; y < ARecipe.Height; ++y) rows[y] = const_cast<png_bytep>(ARecipe.Rows.data()) + rowBytes * y;
  const bool ok = WriteInto(png, info, &ARecipe, rows.data());
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(ok);
  return out;
}

// A 2 x 2 RGB picture: red, green / blue, white.
std::vector<uint8_t> SmallRgb() {
  TPngRecipe recipe;
  recipe.Width = recipe.Height = 2;
  recipe.Rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  return MakePng(recipe);
}

TEST(Png, DecodesRgbIntoRgbaAndBitmap) {
  TPngImage image;
  ASSERT_TRUE(image.LoadFromMemory(SmallRgb()));
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 2);
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(image.Rgba(), rgba);

  TBitmap bitmap;
  image.AssignTo(bitmap);
  ASSERT_EQ(bitmap.Width(), 2);
  ASSERT_EQ(bitmap.Height(), 2);
  const uint8_t top[6] = {0, 0, 255, 0, 255, 0};  // blue-green-red
  const uint8_t bottom[6] = {255, 0, 0, 255, 255, 255};
  EXPECT_EQ(std::memcmp(bitmap.Scanline(0), top, 6), 0);
  EXPECT_EQ(std::memcmp(bitmap.Scanline(1), bottom, 6), 0);
}

struct TColourCase {
  const char* Name;
  TPngRecipe Recipe;
  std::vector<uint8_t> Rgba;  // what the reader must give
};

std::vector<TColourCase> ColourCases() {
  std::vector<TColourCase> cases;
  {
    TColourCase c{"palette with transparency", {}, {}};
    c.Recipe.Width = 3;
    c.Recipe.ColourType = PNG_COLOR_TYPE_PALETTE;
    c.Recipe.Palette = {{10, 20, 30}, {200, 100, 50}, {0, 0, 0}};
    c.Recipe.PaletteAlpha = {255, 128};  // entry 2 has none listed: opaque
    c.Recipe.Rows = {1, 0, 2};
    c.Rgba = {200, 100, 50, 128, 10, 20, 30, 255, 0, 0, 0, 255};
    cases.push_back(c);
  }
  {
    TColourCase c{"4-bit palette", {}, {}};
    c.Recipe.Width = 2;
    c.Recipe.Depth = 4;
    c.Recipe.ColourType = PNG_COLOR_TYPE_PALETTE;
    c.Recipe.Palette = {{1, 2, 3}, {4, 5, 6}};
    c.Recipe.Rows = {0x10};
    c.Rgba = {4, 5, 6, 255, 1, 2, 3, 255};
    cases.push_back(c);
  }
  {
    TColourCase c{"8-bit grey", {}, {}};
    c.Recipe.Width = 2;
    c.Recipe.ColourType = PNG_COLOR_TYPE_GRAY;
    c.Recipe.Rows = {0, 77};
    c.Rgba = {0, 0, 0, 255, 77, 77, 77, 255};
    cases.push_back(c);
  }
  {
    TColourCase c{"1-bit grey with a transparent key", {}, {}};
    c.Recipe.Width = 3;
    c.Recipe.Depth = 1;
    c.Recipe.ColourType = PNG_COLOR_TYPE_GRAY;
    c.Recipe.GreyKey = true;
    c.Recipe.GreyKeyValue = 0;
    c.Recipe.Rows = {0xA0};  // 1, 0, 1
    // The three pixels are the top bits of 0xA0. A 1 is stretched to 255, and the key value 0
    // keeps its black colour with alpha 0.
    c.Rgba = {255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255};
    cases.push_back(c);
  }
  {
    TColourCase c{"grey with alpha", {}, {}};
    c.Recipe.ColourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    c.Recipe.Rows = {90, 40};
    c.Rgba = {90, 90, 90, 40};
    cases.push_back(c);
  }
  {
    TColourCase c{"RGBA", {}, {}};
    c.Recipe.ColourType = PNG_COLOR_TYPE_RGB_ALPHA;
    c.Recipe.Rows = {1, 2, 3, 4};
    // Colour comes back as stored, not multiplied by alpha: otherwise 1, 2, 3 at alpha 4 would
    // turn to 0.
    c.Rgba = {1, 2, 3, 4};
    cases.push_back(c);
  }
  {
    TColourCase c{"16-bit RGB", {}, {}};
    c.Recipe.Width = 2;
    c.Recipe.Depth = 16;
    // little-endian samples: 0xFFFF, 0x0000, 0x8080 / 0x1234, 0x00FF, 0xFF00; each keeps its high
    // byte, as every coder's own conversion does
    c.Recipe.Rows = {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x34, 0x12, 0xFF, 0x00, 0x00, 0xFF};
    // 0x1234 gives 0x12, or 18, and 0x00FF gives 0. Rounding to the nearest would give 1 for
    // 0x00FF and 254 for 0xFF00, so these two samples pin the high-byte rule.
    c.Rgba = {255, 0, 128, 255, 18, 0, 255, 255};
    cases.push_back(c);
  }
  {
    TColourCase c{"16-bit grey with alpha", {}, {}};
    c.Recipe.Depth = 16;
    c.Recipe.ColourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    c.Recipe.Rows = {0x00, 0x80, 0xFF, 0xFF};
    c.Rgba = {128, 128, 128, 255};
    cases.push_back(c);
  }
  {
    // Wide and tall enough for all seven passes, with every alpha a different weight.
    TColourCase c{"interlaced RGBA", {}, {}};
    c.Recipe.Width = 11;
    c.Recipe.Height = 10;
    c.Recipe.ColourType = PNG_COLOR_TYPE_RGB_ALPHA;
    c.Recipe.Interlace = PNG_INTERLACE_ADAM7;
    // 110 is 11 * 10 pixels. Values wrap at 256, so red at i = 37 is 259 - 256 = 3; alpha runs
    // from 20 to 238 and never repeats. A pixel put in the wrong place therefore shows.
    for (int i = 0; i < 110; ++i)
      c.Recipe.Rows.insert(c.Recipe.Rows.end(), {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i), uint8_t(i * 2 + 20)});
    c.Rgba = c.Recipe.Rows;
    cases.push_back(c);
  }
  {
    TColourCase c{"interlaced RGB", {}, {}};
    // At 3 x 3 the second and third passes, which start at column 4 and row 4, have no pixels; the
    // reader must step over them.
    c.Recipe.Width = 3;
    c.Recipe.Height = 3;
    c.Recipe.Interlace = PNG_INTERLACE_ADAM7;
    for (int i = 0; i < 9; ++i)
      c.Recipe.Rows.insert(c.Recipe.Rows.end(), {uint8_t(i * 20), uint8_t(i), uint8_t(200 - i)});
    for (int i = 0; i < 9; ++i) c.Rgba.insert(c.Rgba.end(), {uint8_t(i * 20), uint8_t(i), uint8_t(200 - i), 255});
    cases.push_back(c);
  }
  return cases;
}

// Each picture is read by two routes, as RGBA and then to a bitmap, and straight to a bitmap, so
// the two conversions are held to the same bytes.
TEST(Png, ConvertsEveryOtherColourTypeToRgba) {
  for (const TColourCase& c : ColourCases()) {
    SCOPED_TRACE(c.Name);
    TPngImage image;
    ASSERT_TRUE(image.LoadFromMemory(MakePng(c.Recipe)));
    EXPECT_EQ(image.Width(), c.Recipe.Width);
    EXPECT_EQ(image.Height(), c.Recipe.Height);
    EXPECT_EQ(image.Rgba(), c.Rgba);
    // Straight into a bitmap, the same pixels as through the RGBA picture.
    TBitmap viaRgba, direct;
    image.AssignTo(viaRgba);
    ASSERT_TRUE(LoadPngBitmap(MakePng(c.Recipe), direct));
    ASSERT_EQ(direct.Width(), viaRgba.Width());
    ASSERT_EQ(direct.Height(), viaRgba.Height());
    for (int y = 0; y < direct.Height(); ++y)
      EXPECT_EQ(std::memcmp(direct.Scanline(y), viaRgba.Scanline(y), direct.Width() * 3), 0) << "row " << y;
  }
}

// Each colour is scaled by alpha / 255: 200 * 128 / 255 is 100.4, 100 gives 50.2 and 50 gives
// 25.1, so the row holds 25, 50, 100, blue first. At alpha 0 even white becomes black.
TEST(Png, LaysTransparentPixelsOverBlack) {
  TPngRecipe recipe;
  recipe.Width = 2;
  recipe.ColourType = PNG_COLOR_TYPE_RGB_ALPHA;
  recipe.Rows = {200, 100, 50, 128, 255, 255, 255, 0};
  TPngImage image;
  ASSERT_TRUE(image.LoadFromMemory(MakePng(recipe)));
  TBitmap bitmap;
  image.AssignTo(bitmap);
  const uint8_t expected[6] = {25, 50, 100, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bitmap.Scanline(0), expected, 6), 0);
}

// The bitmap is filled by a good load first, so its size of 0 afterwards shows that a failed load
// clears it. The 20 bytes cut are the end chunk (12), the IDAT checksum (4) and the last 4 of the
// zlib stream, its Adler-32, so the packed pixels themselves are still whole.
TEST(Png, BrokenInputLeavesNoBitmap) {
  const std::vector<uint8_t> good = SmallRgb();
  TBitmap bitmap;
  ASSERT_TRUE(LoadPngBitmap(good, bitmap));
  EXPECT_FALSE(LoadPngBitmap(std::span(good).first(good.size() - 20), bitmap));
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
}

TEST(Png, RefusesBrokenInput) {
  const std::vector<uint8_t> good = SmallRgb();
  const std::vector<uint8_t> signature(good.begin(), good.begin() + 8);
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
  };
  // The first 20 bytes end right after the width. Taking 12 from the end removes just the IEND
  // chunk, so all the pixels are there and the file is refused nonetheless.
  std::vector<TCase> cases = {
      {"empty", {}},
      {"garbage", std::vector<uint8_t>(200, 0x5A)},
      {"signature only", signature},
      {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"cut inside the pixels", std::vector<uint8_t>(good.begin(), good.end() - 20)},
      {"cut before the end chunk", std::vector<uint8_t>(good.begin(), good.end() - 12)},
  };
  std::vector<uint8_t> badCrc = good;
  // Offset 29 is 8 for the signature, 4 for the length, 4 for the type and 13 for the data.
  badCrc[29] ^= 0xFF;  // the header chunk's checksum
  cases.push_back({"bad header checksum", badCrc});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPngImage image;
    ASSERT_TRUE(image.LoadFromMemory(good));  // a failed load must not keep the last picture
    EXPECT_FALSE(image.LoadFromMemory(c.Data));
    EXPECT_TRUE(image.Empty());
    EXPECT_TRUE(image.Rgba().empty());
    TBitmap bitmap;
    image.AssignTo(bitmap);
    EXPECT_EQ(bitmap.Width(), 0);
  }
}

// A PNG that is only a header: signature and IHDR with a valid checksum, no pixels.
std::vector<uint8_t> HeaderOnly(uint32_t AWidth, uint32_t AHeight) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  auto put32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  put32(AWidth);
  put32(AHeight);
  out.insert(out.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
  // Starts at 12, past the signature and the length, and covers 4 bytes of type and 13 of data.
  // With the checksum the header is 33 bytes long.
  put32(static_cast<uint32_t>(crc32(0, out.data() + 12, 17)));
  return out;
}

// Complete, valid 1-bit grey pictures: cheap to make, yet a reader without its limits would
// decode them into hundreds of megabytes.
std::vector<uint8_t> BlankGrey(int AWidth, int AHeight) {
  TPngRecipe recipe;
  recipe.Width = AWidth;
  recipe.Height = AHeight;
  recipe.Depth = 1;
  recipe.ColourType = PNG_COLOR_TYPE_GRAY;
  // Rows are padded to whole bytes, so 9 pixels take (9 + 7) / 8 = 2. The cast makes the product
  // with the height size_t, not int.
  recipe.Rows.assign(static_cast<size_t>((AWidth + 7) / 8) * AHeight, 0);
  return MakePng(recipe);
}

// The square of 0x7FFFFFFF, the largest side PNG allows, does not fit in 32 bits. The first two
// files have no pixel data, but the blank grey ones are complete, so only their size can have them
// refused.
TEST(Png, RefusesAbsurdSizes) {
  TPngImage image;
  EXPECT_FALSE(image.LoadFromMemory(HeaderOnly(0x7FFFFFFF, 0x7FFFFFFF)));
  EXPECT_FALSE(image.LoadFromMemory(HeaderOnly(20000, 20000)));
  EXPECT_FALSE(image.LoadFromMemory(BlankGrey(PngMaxSide + 1, 1)));
  EXPECT_FALSE(image.LoadFromMemory(BlankGrey(1, PngMaxSide + 1)));
  // Within the side limit but past the pixel bound.
  EXPECT_FALSE(image.LoadFromMemory(BlankGrey(PngMaxSide, static_cast<int>(PngMaxPixels / PngMaxSide) + 1)));
  EXPECT_TRUE(image.Empty());
  // The longest side allowed still decodes.
  ASSERT_TRUE(image.LoadFromMemory(BlankGrey(PngMaxSide, 1)));
  EXPECT_EQ(image.Width(), PngMaxSide);
}

// A header declaring AWidth x AHeight 8-bit RGB, then one pixel data chunk holding only the first
// rows (zeros, which deflate packs tightly): a file of a few kilobytes, cut short.
std::vector<uint8_t> TruncatedLarge(uint32_t AWidth, uint32_t AHeight, bool AInterlaced) {
  std::vector<uint8_t> out = HeaderOnly(AWidth, AHeight);
  if (AInterlaced) {
    // The last byte of the header's data, at 8 + 8 + 12, is the interlace method. The checksum
    // covers it, so it is worked out again and written over the old one.
    out[28] = 1;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, out.data() + 12, 17));
    for (int i = 0; i < 4; ++i) out[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  }
  // 200 rows of one filter byte and three bytes a pixel, which at a width of 8192 is 4,915,400
  // bytes before packing. The zlib stream is complete in itself but ends long before the picture
  // does, and no IEND follows.
  std::vector<uint8_t> raw(static_cast<size_t>(200) * (1 + AWidth * 3), 0);
  // Room for the worst case; compress2 then sets packedSize to the real size. The 8 bytes in front
  // are for length and type, filled in once that size is known.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> chunk(8 + packedSize);
  EXPECT_EQ(compress2(chunk.data() + 8, &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  chunk.resize(8 + packedSize);
  for (int i = 0; i < 4; ++i) chunk[i] = static_cast<uint8_t>(packedSize >> (24 - 8 * i));
  std::memcpy(chunk.data() + 4, "IDAT", 4);
  const uint32_t crc = static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(packedSize + 4)));
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
  out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

// Gives each test a folder of its own for the file loaders, with a random number in its name so
// that runs side by side do not share it.
class PngMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = std::filesystem::path(::testing::TempDir()) / ("gobrun_png_mem_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  // The peak of live bytes while each of the four loaders reads AData, and whether each loaded.
  struct TLoad {
    const char* Loader;
    bool Loaded;
    size_t PeakBytes;
  };
  // Each loader gets a fresh object in its own block, so an earlier picture is gone before the
  // next is measured. The file is written before the first measurement starts.
  std::vector<TLoad> LoadEveryWay(const std::vector<uint8_t>& AData) {
    const std::string path = (FDir / "picture.png").string();
    EXPECT_TRUE(WriteWholeFile(path, AData));
    std::vector<TLoad> loads;
    auto measure = [&](const char* ALoader, auto ALoad) {
      // Only the load runs between Start and Stop; the result is stored afterwards, so growing the
      // list is not counted.
      alloc_count::Start();
      const bool loaded = ALoad();
      alloc_count::Stop();
      loads.push_back({ALoader, loaded, alloc_count::PeakBytes()});
    };
    {
      TPngImage image;
      measure("TPngImage from memory", [&] { return image.LoadFromMemory(AData); });
    }
    {
      TPngImage image;
      measure("TPngImage from a file", [&] { return image.LoadFromFile(path); });
    }
    {
      TBitmap bitmap;
      measure("bitmap from memory", [&] { return LoadPngBitmap(AData, bitmap); });
    }
    {
      TBitmap bitmap;
      measure("bitmap from a file", [&] { return LoadPngBitmapFromFile(path, bitmap); });
    }
    return loads;
  }

  std::filesystem::path FDir;
};

TEST_F(PngMemoryTest, ATruncatedPictureWithALargeHeaderFailsWithoutReservingItsSize) {
  for (const bool interlaced : {false, true}) {
    // 8192 x 4096 would take 96 MiB as a bitmap and 128 MiB as RGBA, against a bound of 1 MiB, so
    // a loader that sets the whole picture aside before the data runs out fails here.
    const std::vector<uint8_t> data = TruncatedLarge(8192, 4096, interlaced);
    ASSERT_LT(data.size(), 16u << 10);
    for (const TLoad& load : LoadEveryWay(data)) {
      SCOPED_TRACE(std::string(load.Loader) + (interlaced ? ", interlaced" : ""));
      EXPECT_FALSE(load.Loaded);
      EXPECT_LT(load.PeakBytes, size_t{1} << 20);
    }
  }
}

TEST_F(PngMemoryTest, TheLargestPictureIntoABitmapCostsLittleMoreThanTheBitmap) {
  // The most rows the pixel bound allows at full width; the division rounds down, so one row more
  // would pass the bound.
  const int width = PngMaxSide, height = static_cast<int>(PngMaxPixels / PngMaxSide);
  const size_t bitmapBytes = static_cast<size_t>(width) * 3 * height;
  for (const TLoad& load : LoadEveryWay(BlankGrey(width, height))) {
    SCOPED_TRACE(load.Loader);
    EXPECT_TRUE(load.Loaded);
    // The RGBA picture is 4 bytes a pixel by its contract; the bitmap only its own 3.
    const double allowed = std::string(load.Loader).starts_with("bitmap") ? 1.3 : 1.3 * 4 / 3;
    // For RGBA the factor 1.3 * 4 / 3 is about 1.73 times the bitmap, which is 1.3 times the
    // 4-byte picture.
    EXPECT_LE(static_cast<double>(load.PeakBytes), allowed * static_cast<double>(bitmapBytes));
  }
}

// Text, profiles and private chunks play no part in the picture: they are read in small pieces for
// their checksums and dropped, so no coder ever gets them and none costs memory, however large.
TEST_F(PngMemoryTest, ChunksThePictureDoesNotNeedCostNoMemory) {
  const std::vector<uint8_t> small = SmallRgb();
  // 16 MiB of data plus 12 bytes for length, type and checksum. The bound below is 1 MiB, so
  // holding the chunk in memory even once would exceed it.
  std::vector<uint8_t> chunk(12 + (size_t{16} << 20), 'x');
  const uint32_t length = static_cast<uint32_t>(chunk.size() - 12);
  for (int i = 0; i < 4; ++i) chunk[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  std::memcpy(chunk.data() + 4, "zTXt", 4);
  const uint32_t crc = static_cast<uint32_t>(crc32(0, chunk.data() + 4, length + 4));
  for (int i = 0; i < 4; ++i) chunk[chunk.size() - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  // 33 is 8 for the signature and 25 for the header chunk. The new chunk goes between header and
  // pixels, so readers have to get past it to reach the picture.
  std::vector<uint8_t> data(small.begin(), small.begin() + 33);  // the signature and the header
  data.insert(data.end(), chunk.begin(), chunk.end());
  data.insert(data.end(), small.begin() + 33, small.end());
  for (const TLoad& load : LoadEveryWay(data)) {
    SCOPED_TRACE(load.Loader);
    EXPECT_TRUE(load.Loaded);
    EXPECT_LT(load.PeakBytes, size_t{1} << 20);
  }
}

TEST(Png, LoadsFromFileAndRoundTripsTheEncoder) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("gobrun_png_test_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "picture.png").string();

  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = bitmap.Scanline(y) + x * 3;
      // Blue and red change with the column in opposite directions and green with the row, so
      // swapped channels, columns or rows would show.
      p[0] = static_cast<uint8_t>(10 * x);
      p[1] = static_cast<uint8_t>(100 + y);
      p[2] = static_cast<uint8_t>(250 - x);
    }
  ASSERT_TRUE(WriteWholeFile(path, EncodePng(bitmap)));
  TPngImage image;
  ASSERT_TRUE(image.LoadFromFile(path));
  TBitmap back;
  image.AssignTo(back);
  ASSERT_EQ(back.Width(), 3);
  ASSERT_EQ(back.Height(), 2);
  for (int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(back.Scanline(y), bitmap.Scanline(y), 9), 0);

  const std::vector<uint8_t> whole = EncodePng(bitmap);
  // Half the file replaces the whole one at the same path, while image still holds the picture
  // loaded from it.
  ASSERT_TRUE(WriteWholeFile(path, std::span(whole).first(whole.size() / 2)));
  EXPECT_FALSE(image.LoadFromFile(path));
  EXPECT_FALSE(image.LoadFromFile((dir / "missing.png").string()));
  EXPECT_FALSE(image.LoadFromFile(dir.string()));  // a folder
  std::filesystem::remove_all(dir);
}

}  // namespace
