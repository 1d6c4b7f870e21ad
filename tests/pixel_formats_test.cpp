// pixel_formats_test.cpp -- the 24-bit to 32-bit row conversion, byte for byte, on every loop, and
// the conversion of only what changed since a previous picture.
#include "platform/neutral/pixel_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using TConvert = void (*)(const uint8_t*, ptrdiff_t, uint8_t*, ptrdiff_t, int, int, TPixelLayout);

struct TCase {
  int Width, Height;
  int SourcePad;       // bytes after each source row's pixels
  int DestPad;         // bytes after each destination row's pixels
  int DestOffset = 0;  // where the first row starts in its buffer: 16-byte aligned or not
};

// Widths around the 16-pixel step (below, at, just past, several steps and a tail), padded and
// unpadded rows, and destination rows much wider than the picture, as a window surface's can be.
const TCase Cases[] = {
    {1, 1, 0, 0},
    {1, 3, 1, 0},
    {3, 2, 3, 4},
    {15, 2, 3, 0},
    {16, 3, 0, 0},
    {17, 3, 1, 12},
    {31, 2, 3, 8},
    {32, 2, 0, 0},
    {33, 4, 1, 400},
    {47, 2, 3, 0},
    {64, 2, 0, 4},
    {101, 3, 1, 28},
    {256, 2, 0, 0},
    {1023, 2, 3, 4},
    {1024, 2, 0, 0},
    {1920, 2, 0, 512},
    // Rows that start off the 16-byte grid, by whole pixels or not even by those.
    {40, 3, 0, 4, 4},
    {40, 3, 1, 8, 8},
    {40, 3, 0, 0, 12},
    {2, 2, 0, 0, 12},
    {19, 3, 1, 1, 1},
    {64, 2, 0, 2, 3},
};

constexpr uint8_t Untouched = 0xA5;

void Check(TConvert AConvert, TPixelLayout ALayout, const TCase& ACase) {
  const int sourceStride = ACase.Width * 3 + ACase.SourcePad;
  const int destStride = ACase.Width * 4 + ACase.DestPad;
  // An exact size: a read past the source shows under the sanitizers.
  std::vector<uint8_t> source(static_cast<size_t>(sourceStride) * ACase.Height);
  uint32_t seed = 12345u + static_cast<uint32_t>(ACase.Width);
  for (uint8_t& b : source) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  // 16-byte aligned storage, so DestOffset alone decides where the rows start on that grid.
  std::vector<uint64_t> storage((static_cast<size_t>(destStride) * ACase.Height + ACase.DestOffset + 15) / 8 + 2);
  uint8_t* base = reinterpret_cast<uint8_t*>(storage.data());
  base += (16 - reinterpret_cast<uintptr_t>(base) % 16) % 16;
  uint8_t* const end = reinterpret_cast<uint8_t*>(storage.data() + storage.size());
  std::fill(base, end, Untouched);
  uint8_t* dest = base + ACase.DestOffset;
  AConvert(source.data(), sourceStride, dest, destStride, ACase.Width, ACase.Height, ALayout);
  for (int i = 0; i < ACase.DestOffset; ++i) ASSERT_EQ(base[i], Untouched) << "byte " << i << " before the first row";
  for (uint8_t* p = dest + static_cast<size_t>(destStride) * ACase.Height; p < end; ++p)
    ASSERT_EQ(*p, Untouched) << "written past the last row, width " << ACase.Width;

  for (int y = 0; y < ACase.Height; ++y) {
    for (int x = 0; x < ACase.Width; ++x) {
      const uint8_t* s = &source[static_cast<size_t>(y) * sourceStride + x * 3];
      const uint8_t* d = &dest[static_cast<size_t>(y) * destStride + x * 4];
      const uint8_t blue = s[0], green = s[1], red = s[2];
      const uint8_t want[4] = {ALayout == plBgrx ? blue : red, green, ALayout == plBgrx ? red : blue, 0xFF};
      for (int i = 0; i < 4; ++i)
        ASSERT_EQ(d[i], want[i]) << "pixel (" << x << ", " << y << ") byte " << i << " of " << ACase.Width << " x "
                                 << ACase.Height;
    }
    for (int i = ACase.Width * 4; i < destStride; ++i)
      ASSERT_EQ(dest[static_cast<size_t>(y) * destStride + i], Untouched)
          << "row " << y << " padding byte " << i << " was written, width " << ACase.Width;
  }
}

TEST(PixelFormats, EveryPixelLandsInItsLayoutWithPaddingLeftAlone) {
  const struct {
    const char* Name;
    TConvert Convert;
  } loops[] = {{"fastest", ConvertBgr24To32},
               {"plain", ConvertBgr24To32Plain},
               {"changed", [](const uint8_t* ASource, ptrdiff_t ASourceStride, uint8_t* ADest, ptrdiff_t ADestStride,
                              int AWidth, int AHeight, TPixelLayout ALayout) {
                  // A previous picture unlike this one in every byte: every pixel is converted.
                  std::vector<uint8_t> previous(static_cast<size_t>(ASourceStride) * AHeight);
                  std::transform(ASource, ASource + previous.size(), previous.begin(),
                                 [](uint8_t AByte) { return static_cast<uint8_t>(~AByte); });
                  ConvertBgr24To32Changed(ASource, ASourceStride, previous.data(), ASourceStride, ADest, ADestStride,
                                          AWidth, AHeight, ALayout);
                }}};
  for (const auto& loop : loops)
    for (TPixelLayout layout : {plBgrx, plRgbx})
      for (const TCase& c : Cases) {
        SCOPED_TRACE(std::string(loop.Name) + (layout == plBgrx ? " bgrx" : " rgbx"));
        Check(loop.Convert, layout, c);
      }
}

TEST(PixelFormats, AnEmptyRectangleWritesNothing) {
  std::vector<uint8_t> source(48, 1), dest(64, Untouched);
  for (auto size : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-16, 1}, std::pair{16, -1}}) {
    ConvertBgr24To32(source.data(), 48, dest.data(), 64, size.first, size.second, plBgrx);
    ConvertBgr24To32Plain(source.data(), 48, dest.data(), 64, size.first, size.second, plBgrx);
  }
  EXPECT_EQ(dest, std::vector<uint8_t>(64, Untouched));
}

// The changed columns decide what the browser puts on its canvas: a missed change would leave a
// stale picture there, a column too many only costs time.
TEST(PixelFormats, ChangedConvertsAndReportsOnlyWhatDiffersFromThePreviousPicture) {
  for (int width : {1, 15, 17, 40, 1024}) {
    SCOPED_TRACE(width);
    const int height = 3, sourceStride = width * 3 + 1, previousStride = width * 3 + 2, destStride = width * 4;
    std::vector<uint8_t> source(static_cast<size_t>(sourceStride) * height, 0x40);
    std::vector<uint8_t> previous(static_cast<size_t>(previousStride) * height, 0x40);
    std::vector<uint8_t> dest(static_cast<size_t>(destStride) * height, Untouched);
    const auto convert = [&] {
      return ConvertBgr24To32Changed(source.data(), sourceStride, previous.data(), previousStride, dest.data(),
                                     destStride, width, height, plRgbx);
    };
    const auto holds = [](const TColumnSpan& ASpan, int AX) { return ASpan.Left <= AX && AX < ASpan.Right; };
    const auto sourceAt = [&](int AX, int AY) { return &source[static_cast<size_t>(AY) * sourceStride + AX * 3]; };
    const auto destAt = [&](int AX, int AY) { return &dest[static_cast<size_t>(AY) * destStride + AX * 4]; };
    EXPECT_TRUE(convert().Empty());
    EXPECT_EQ(dest, std::vector<uint8_t>(dest.size(), Untouched)) << "an unchanged picture writes nothing";
    // One byte of one pixel at a time: the first, one inside a 16-pixel step, and the last of the rows.
    for (const int pixel : {0, std::min(width - 1, 20), width * height - 1}) {
      const int x = pixel % width, y = pixel / width;
      SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
      sourceAt(x, y)[2] ^= 1;
      const TColumnSpan one = convert();
      EXPECT_TRUE(holds(one, x));
      EXPECT_LE(one.Right - one.Left, 16);  // only the step of 16 pixels that holds it
      const uint8_t* s = sourceAt(x, y);
      const uint8_t want[4] = {s[2], s[1], s[0], 0xFF};
      EXPECT_TRUE(std::equal(want, want + 4, destAt(x, y)));
      EXPECT_TRUE(convert().Empty()) << "the previous picture now holds the change";
    }
    // Two at once, far apart on different rows.
    sourceAt(0, 0)[0] ^= 2;
    sourceAt(width - 1, height - 1)[1] ^= 2;
    const TColumnSpan both = convert();
    EXPECT_TRUE(holds(both, 0) && holds(both, width - 1));
    EXPECT_EQ(destAt(width - 1, height - 1)[1], sourceAt(width - 1, height - 1)[1]);
    EXPECT_TRUE(ConvertBgr24To32Changed(source.data(), sourceStride, previous.data(), previousStride, dest.data(),
                                        destStride, 0, height, plRgbx)
                    .Empty());
  }
}

}  // namespace
