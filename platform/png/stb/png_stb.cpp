// png_stb.cpp -- TPngImage, EncodePng and WriteWholeFile for the browser, on Debian's stb_image.
//
// stb_image is lenient: it shows a picture cut short after its pixels and never looks at a
// checksum. We take only whole, valid PNGs, so the chunk layout and every checksum are checked
// here first, and the picture's size before anything is allocated for it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/neutral/canvas.h"
#include "platform/png/png.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

void AppendBytes(void* AContext, void* AData, int ASize) {
  auto& out = *static_cast<std::vector<uint8_t>*>(AContext);
  const auto* bytes = static_cast<const uint8_t*>(AData);
  out.insert(out.end(), bytes, bytes + ASize);
}

// stb decodes a whole picture into a block of its own: it is the only full copy besides the
// caller's. Returns it with 4 bytes a pixel, or null.
stbi_uc* DecodeWhole(std::span<const uint8_t> AData, int& AWidth, int& AHeight) {
  if (!IsWholePng(AData) || AData.size() > 0x7FFFFFFFu) return nullptr;
  int channels = 0;
  return stbi_load_from_memory(AData.data(), static_cast<int>(AData.size()), &AWidth, &AHeight, &channels, 4);
}

bool ReadWholeFile(const std::string& APath, std::vector<uint8_t>& AData) {
  return ReadPngFileAndClose(std::fopen(APath.c_str(), "rb"), AData);
}

}  // namespace

bool TPngImage::LoadFromMemory(std::span<const uint8_t> AData) {
  Clear();
  int width = 0, height = 0;
  stbi_uc* pixels = DecodeWhole(AData, width, height);
  if (!pixels) return false;
  Adopt(width, height, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(width) * height * 4));
  stbi_image_free(pixels);
  return true;
}

bool TPngImage::LoadFromFile(const std::string& APath) {
  Clear();
  std::vector<uint8_t> data;
  return ReadWholeFile(APath, data) && LoadFromMemory(data);
}

bool LoadPngBitmap(std::span<const uint8_t> AData, TBitmap& ABitmap) {
  ABitmap.SetSize(0, 0);
  int width = 0, height = 0;
  stbi_uc* pixels = DecodeWhole(AData, width, height);
  if (!pixels) return false;
  ABitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    RgbaToBgrOverBlack(pixels + static_cast<size_t>(y) * width * 4, width, 0, ABitmap.Scanline(y), 3);
  stbi_image_free(pixels);
  return true;
}

bool LoadPngBitmapFromFile(const std::string& APath, TBitmap& ABitmap) {
  ABitmap.SetSize(0, 0);
  std::vector<uint8_t> data;
  return ReadWholeFile(APath, data) && LoadPngBitmap(data, ABitmap);
}

std::vector<uint8_t> EncodePng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
  std::vector<uint8_t> out;
  if (AWidth <= 0 || AHeight <= 0 || AWidth > PngMaxSide || AHeight > PngMaxSide ||
      (AChannels != 3 && AChannels != 4) || APixels.size() < static_cast<size_t>(AWidth) * AHeight * AChannels)
    return out;
  if (!stbi_write_png_to_func(AppendBytes, &out, AWidth, AHeight, AChannels, APixels.data(), AWidth * AChannels))
    out.clear();
  return out;
}

bool WriteWholeFile(const std::string& APath, std::span<const uint8_t> AData) {
  return WritePngFileAndClose(std::fopen(APath.c_str(), "wb"), AData);
}
