// pixel_formats_test.cpp -- the BGR-to-RGBA conversion on a bitmap whose rows carry padding.
#include "platform/pixel_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/canvas.h"

namespace {

// Seven pixels a row: a group of four, converted a word at a time, and three single ones.
TEST(PixelFormats, Bgr24ToRgbaSwapsRedAndBlueSkipsRowPaddingAndIsOpaque) {
  constexpr int W = 7, H = 2;
  TBitmap bitmap;
  bitmap.SetSize(W, H);  // 21 bytes a row, padded to a stride of 24
  ASSERT_GT(bitmap.Stride(), W * 3);
  const TColor colors[H][W] = {{0x00010203, 0x00FF0000, 0x000000FF, 0x0000FF00, 0x00804020, 0x00102030, 0x00FFFFFF},
                               {0x0000FF00, 0x00FFFFFF, 0x00000000, 0x00A1B2C3, 0x00000001, 0x00010000, 0x00C0FFEE}};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) bitmap.Canvas().SetPixel(x, y, colors[y][x]);
  // The row padding holds something, so a conversion that reads it shows.
  for (int y = 0; y < H; ++y) std::memset(bitmap.Scanline(y) + W * 3, 0x77, bitmap.Stride() - W * 3);

  std::vector<uint8_t> rgba(W * H * 4 + 4, 0xAA);  // one guard pixel past the end
  ConvertBgr24ToRgba(bitmap.Bits(), bitmap.Stride(), W, H, rgba.data());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* p = &rgba[(y * W + x) * 4];
      const TColor c = colors[y][x];
      EXPECT_EQ(p[0], c & 0xFF) << x << "," << y;
      EXPECT_EQ(p[1], (c >> 8) & 0xFF) << x << "," << y;
      EXPECT_EQ(p[2], (c >> 16) & 0xFF) << x << "," << y;
      EXPECT_EQ(p[3], 255) << x << "," << y;
    }
  for (size_t i = W * H * 4; i < rgba.size(); ++i) EXPECT_EQ(rgba[i], 0xAA) << "wrote past the picture at " << i;
}

}  // namespace
