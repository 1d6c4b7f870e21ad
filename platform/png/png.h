// png.h -- our PNG reader and writer on libpng: any colour type in, 8-bit RGBA held, 24-bit bitmap out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

class TBitmap;

// Pictures larger than this on a side, or holding more pixels than PngMaxPixels, are refused
// before anything is allocated for them.
inline constexpr int PngMaxSide = 16384;
inline constexpr int64_t PngMaxPixels = int64_t{1} << 25;  // 32 Mi pixels: 128 MiB held as RGBA

// A decoded picture. Palette, grey, 16-bit, interlaced and transparent PNGs are all converted to
// 8-bit RGBA; anything that is not a whole, valid PNG leaves the picture empty.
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
  // Takes over a decoded picture; always true, so a coder can end with it.
  bool Adopt(int AWidth, int AHeight, std::vector<uint8_t>&& ARgba);

  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint8_t> FRgba;
};

// Decodes a whole, valid PNG straight into ABitmap, 24-bit with transparent pixels laid over black
// (what TPngImage::AssignTo gives), holding no other copy of the picture. Anything else leaves a
// 0 x 0 bitmap and returns false. LoadPngBitmapFromFile reads only a regular file.
bool LoadPngBitmap(std::span<const uint8_t> AData, TBitmap& ABitmap);
bool LoadPngBitmapFromFile(const std::string& APath, TBitmap& ABitmap);

// Shared by the coders. Whether AInputBytes of compressed input can possibly hold the pixel data a
// header declares: deflate yields at most about 1032 bytes per byte it reads, so a header asking
// for more cannot belong to a whole PNG and is refused before anything is allocated for it.
bool PngDataCanFit(uint32_t AWidth, uint32_t AHeight, int ADepth, int AColourType, bool AInterlaced,
                   uint64_t AInputBytes);
// The signature, IHDR first with a size within our bounds, at least one IDAT, every chunk whole
// with a right checksum, and IEND as the last chunk: what a coder that is lenient about any of
// these checks before decoding.
bool IsWholePng(std::span<const uint8_t> AData);
// Reads the whole of AFile (refused beyond 512 MiB, far above the largest picture we take) into
// AData, or writes AData to it whole; both close AFile, and a null AFile (an open that failed) is false.
bool ReadPngFileAndClose(std::FILE* AFile, std::vector<uint8_t>& AData);
bool WritePngFileAndClose(std::FILE* AFile, std::span<const uint8_t> AData);
// ACount pixels of 8-bit RGBA (ARedAt 0) or BGRA (ARedAt 2) to blue-green-red laid over black,
// written ADestStep bytes apart.
void RgbaToBgrOverBlack(const uint8_t* ASource, int ACount, int ARedAt, uint8_t* ADest, int ADestStep);

// Encodes AWidth x AHeight pixels, rows top-down without padding, AChannels 3 (RGB) or 4 (RGBA),
// 8 bits each. Empty on failure.
std::vector<uint8_t> EncodePng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels);
// EncodePng of a 24-bit bitmap (its blue-green-red turned into RGB).
std::vector<uint8_t> EncodePng(const TBitmap& ABitmap);
// Writes AData to APath, replacing it; false when the file cannot be written whole.
bool WriteWholeFile(const std::string& APath, std::span<const uint8_t> AData);
