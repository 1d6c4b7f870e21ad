// pixel_formats_test.cpp -- the BGR-to-RGBA conversion on a bitmap whose rows carry padding.
#include "platform/pixel_formats.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/canvas.h"

namespace {

TEST(PixelFormats, Bgr24ToRgbaSwapsRedAndBlueSkipsRowPaddingAndIsOpaque) {
  TBitmap bitmap;
  bitmap.SetSize(3, 2);  // 9 bytes a row, padded to a stride of 12
  ASSERT_GT(bitmap.Stride(), 9);
  const TColor colors[2][3] = {{0x00010203, 0x00FF0000, 0x000000FF}, {0x0000FF00, 0x00FFFFFF, 0x00000000}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) bitmap.Canvas().SetPixel(x, y, colors[y][x]);

  std::vector<uint8_t> rgba(3 * 2 * 4 + 4, 0xAA);  // one guard pixel past the end
  ConvertBgr24ToRgba(bitmap.Bits(), bitmap.Stride(), 3, 2, rgba.data());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint8_t* p = &rgba[(y * 3 + x) * 4];
      const TColor c = colors[y][x];
      EXPECT_EQ(p[0], c & 0xFF) << x << "," << y;
      EXPECT_EQ(p[1], (c >> 8) & 0xFF) << x << "," << y;
      EXPECT_EQ(p[2], (c >> 16) & 0xFF) << x << "," << y;
      EXPECT_EQ(p[3], 255) << x << "," << y;
    }
  for (size_t i = 24; i < rgba.size(); ++i) EXPECT_EQ(rgba[i], 0xAA) << "wrote past the picture at " << i;
}

}  // namespace
