// png.h -- our PNG reader and writer: any colour type in, 8-bit RGBA held, 24-bit bitmap out, the
// same pixels on every system's coder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

class TBitmap;
struct TCheckedPng;

// Pictures larger than this on a side, or holding more pixels than PngMaxPixels, are refused
// before anything is allocated for them.
inline constexpr int PngMaxSide = 16384;
inline constexpr int64_t PngMaxPixels = int64_t{1} << 25;  // 32 Mi pixels: 128 MiB held as RGBA

// A decoded picture. Palette, grey, 16-bit, interlaced and transparent PNGs are all converted to
// 8-bit RGBA (16-bit samples keep their high byte, indices past the palette are opaque black);
// anything that is not a whole, valid PNG, or a picture there is no memory for, leaves it empty.
class TPngImage {
 public:
  bool LoadFromMemory(std::span<const uint8_t> AData);
  bool LoadFromFile(const std::string& APath);
  void Clear();

  bool Empty() const { return FWidth == 0; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Rows top-down, 4 bytes per pixel: red, green, blue, alpha (255 opaque); no padding.
  const std::vector<uint8_t>& Rgba() const { return FRgba; }

  // Copies the picture into ABitmap, resizing it; transparent pixels are laid over black.
  // An empty picture gives a 0 x 0 bitmap.
  void AssignTo(TBitmap& ABitmap) const;

 private:
  bool Decode(const TCheckedPng& APng);

  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint8_t> FRgba;
};

// Decodes a whole, valid PNG straight into ABitmap, 24-bit with transparent pixels laid over black
// (what TPngImage::AssignTo gives), holding no other copy of the picture. Anything else, and a
// picture there is no memory for, leaves a 0 x 0 bitmap and returns false. The files are regular
// files only, read in pieces: a pipe or a device is not waited on.
bool LoadPngBitmap(std::span<const uint8_t> AData, TBitmap& ABitmap);
bool LoadPngBitmapFromFile(const std::string& APath, TBitmap& ABitmap);

// Encodes AWidth x AHeight pixels, rows top-down without padding, AChannels 3 (RGB) or 4 (RGBA),
// 8 bits each. Empty on failure.
std::vector<uint8_t> EncodePng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels);
// EncodePng of a 24-bit bitmap (its blue-green-red turned into RGB).
std::vector<uint8_t> EncodePng(const TBitmap& ABitmap);
// Writes AData to APath, replacing it; false when the file cannot be written whole.
bool WriteWholeFile(const std::string& APath, std::span<const uint8_t> AData);
