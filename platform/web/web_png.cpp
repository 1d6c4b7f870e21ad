// web_png.cpp -- TPngImage, EncodePng and WriteWholeFile for the browser, on Debian's stb_image.
//
// stb_image is lenient: it shows a picture cut short after its pixels and never looks at a
// checksum. We take only whole, valid PNGs, so the chunk layout and every checksum are checked
// here first, and the picture's size before anything is allocated for it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/canvas.h"
#include "platform/png.h"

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

uint32_t ReadBigEndian32(const uint8_t* AData) {
  return (uint32_t{AData[0]} << 24) | (uint32_t{AData[1]} << 16) | (uint32_t{AData[2]} << 8) | AData[3];
}

uint32_t Crc32(const uint8_t* AData, size_t ASize) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < ASize; ++i) crc = table[(crc ^ AData[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// The signature, IHDR first with a size within our bounds, at least one IDAT, every chunk whole
// with a right checksum, and IEND as the last chunk.
bool IsWholePng(std::span<const uint8_t> AData) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (AData.size() < 8 || std::memcmp(AData.data(), signature, 8) != 0) return false;
  size_t pos = 8;
  bool first = true, seenData = false;
  while (AData.size() - pos >= 12) {
    const uint8_t* chunk = AData.data() + pos;
    const uint32_t length = ReadBigEndian32(chunk);
    if (length > 0x7FFFFFFFu || length > AData.size() - pos - 12) return false;
    const uint8_t* type = chunk + 4;
    if (Crc32(type, size_t{length} + 4) != ReadBigEndian32(type + 4 + length)) return false;
    if (first) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      const uint32_t width = ReadBigEndian32(type + 4), height = ReadBigEndian32(type + 8);
      if (width == 0 || height == 0 || width > PngMaxSide || height > PngMaxSide ||
          static_cast<int64_t>(width) * height > PngMaxPixels ||
          !PngDataCanFit(width, height, type[12], type[13], type[16] != 0, AData.size()))
        return false;
      first = false;
    }
    if (std::memcmp(type, "IDAT", 4) == 0) seenData = true;
    pos += size_t{length} + 12;
    if (std::memcmp(type, "IEND", 4) == 0) return seenData && pos == AData.size();
  }
  return false;
}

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
  std::FILE* file = std::fopen(APath.c_str(), "rb");
  if (!file) return false;
  // A whole PNG of the largest picture we take stays far below this; anything longer is refused
  // before it is read.
  constexpr long MaxFileBytes = 512L << 20;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  ok = ok && size > 0 && size <= MaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    AData.resize(static_cast<size_t>(size));
    ok = std::fread(AData.data(), 1, AData.size(), file) == AData.size();
  }
  std::fclose(file);
  return ok;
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
  std::FILE* file = std::fopen(APath.c_str(), "wb");
  if (!file) return false;
  const bool written = AData.empty() || std::fwrite(AData.data(), 1, AData.size(), file) == AData.size();
  return std::fclose(file) == 0 && written;
}
