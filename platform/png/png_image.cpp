// png_image.cpp -- the codec-free half of the PNG reader: holding, clearing and handing on pictures.
#include <cstring>

#include "platform/neutral/canvas.h"
#include "platform/png/png.h"

void TPngImage::Clear() {
  FWidth = FHeight = 0;
  FRgba.clear();
  FRgba.shrink_to_fit();
}

bool TPngImage::Adopt(int AWidth, int AHeight, std::vector<uint8_t>&& ARgba) {
  FWidth = AWidth;
  FHeight = AHeight;
  FRgba = std::move(ARgba);
  return true;
}

void TPngImage::AssignTo(TBitmap& ABitmap) const {
  ABitmap.SetSize(FWidth, FHeight);
  for (int y = 0; y < FHeight; ++y)
    RgbaToBgrOverBlack(FRgba.data() + static_cast<size_t>(y) * FWidth * 4, FWidth, 0, ABitmap.Scanline(y), 3);
}

void RgbaToBgrOverBlack(const uint8_t* ASource, int ACount, int ARedAt, uint8_t* ADest, int ADestStep) {
  const int blueAt = 2 - ARedAt;
  for (int x = 0; x < ACount; ++x, ASource += 4, ADest += ADestStep) {
    const unsigned a = ASource[3];
    ADest[0] = static_cast<uint8_t>((ASource[blueAt] * a + 127) / 255);
    ADest[1] = static_cast<uint8_t>((ASource[1] * a + 127) / 255);
    ADest[2] = static_cast<uint8_t>((ASource[ARedAt] * a + 127) / 255);
  }
}

bool PngDataCanFit(uint32_t AWidth, uint32_t AHeight, int ADepth, int AColourType, bool AInterlaced,
                   uint64_t AInputBytes) {
  int channels = 0;
  switch (AColourType) {
    case 0: channels = 1; break;  // grey
    case 2: channels = 3; break;  // RGB
    case 3: channels = 1; break;  // palette
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;  // RGBA
    default: return false;
  }
  const uint64_t bits = static_cast<uint64_t>(channels) * static_cast<uint64_t>(ADepth);
  // Each row of each pass is stored behind one filter byte.
  auto passBytes = [bits](uint64_t ACols, uint64_t ARows) {
    return ACols && ARows ? ARows * (1 + (ACols * bits + 7) / 8) : 0;
  };
  uint64_t stored = 0;
  if (!AInterlaced) {
    stored = passBytes(AWidth, AHeight);
  } else {
    static const int xStart[7] = {0, 4, 0, 2, 0, 1, 0}, xStep[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int yStart[7] = {0, 0, 4, 0, 2, 0, 1}, yStep[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < 7; ++p) {
      const uint64_t cols = AWidth > uint32_t(xStart[p]) ? (AWidth - xStart[p] + xStep[p] - 1) / xStep[p] : 0;
      const uint64_t rows = AHeight > uint32_t(yStart[p]) ? (AHeight - yStart[p] + yStep[p] - 1) / yStep[p] : 0;
      stored += passBytes(cols, rows);
    }
  }
  constexpr uint64_t MaxRatio = 1032;
  return stored <= MaxRatio * AInputBytes;
}

std::vector<uint8_t> EncodePng(const TBitmap& ABitmap) {
  const int w = ABitmap.Width(), h = ABitmap.Height();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = ABitmap.Scanline(y);
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return EncodePng(w, h, 3, rgb);
}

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

}  // namespace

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

bool ReadPngFileAndClose(std::FILE* AFile, std::vector<uint8_t>& AData) {
  if (!AFile) return false;
  // A whole PNG of the largest picture we take stays far below this; anything longer is refused
  // before it is read.
  constexpr long MaxFileBytes = 512L << 20;
  bool ok = std::fseek(AFile, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(AFile) : -1;
  ok = ok && size > 0 && size <= MaxFileBytes && std::fseek(AFile, 0, SEEK_SET) == 0;
  if (ok) {
    AData.resize(static_cast<size_t>(size));
    ok = std::fread(AData.data(), 1, AData.size(), AFile) == AData.size();
  }
  std::fclose(AFile);
  return ok;
}

bool WritePngFileAndClose(std::FILE* AFile, std::span<const uint8_t> AData) {
  if (!AFile) return false;
  const bool written = AData.empty() || std::fwrite(AData.data(), 1, AData.size(), AFile) == AData.size();
  return std::fclose(AFile) == 0 && written;
}
