// png_coder.h -- between the PNG reader's shared half and the coders under platform/png/CODER.
//
// The shared half reads the file, checks every rule of the format itself and hands a coder only a
// PNG it has rebuilt from the chunks a picture needs, so every coder decodes the same pixels or
// is never asked. A coder decodes that PNG and encodes; everything else is written once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// The header of a checked PNG.
struct TPngHeader {
  int Width = 0;
  int Height = 0;
  int Depth = 0;
  int ColourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  bool Interlaced = false;
};

// Where a coder puts the picture it decodes: Begin once, then the pixels in any order, each pixel
// exactly once.
class TPngSink {
 public:
  // False when there is no room for the picture; the coder then stops.
  virtual bool Begin(int AWidth, int AHeight) = 0;
  // ACount pixels of 8-bit RGBA (ARedAt 0) or BGRA (ARedAt 2), straight alpha, for row AY from
  // column AX on, AXStep columns apart.
  virtual void Put(int AX, int AY, int AXStep, int ACount, const uint8_t* APixels, int ARedAt) = 0;

 protected:
  ~TPngSink() = default;
};

// What every coder gives, by the rules the shared half has made sure of: palette indices past the
// file's palette are opaque black (the palette is filled out with it), 16-bit samples keep their
// high byte, no gamma, profile or background is applied, transparency keys become alpha 0.
//
// A coder decodes one strip of the picture's rows at a time, each a PNG of its own: signature,
// IHDR (never interlaced), PLTE (palette pictures only), tRNS (when the file had one), one IDAT
// holding the rows unfiltered in stored blocks, and IEND. False when the coder itself fails (out
// of memory, the system's decoder missing).
bool DecodeWithLibpng(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink);
bool DecodeWithStb(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink);
bool DecodeWithWic(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink);
// Each coder's encoder: AWidth x AHeight pixels, rows top-down without padding, AChannels 3 (RGB)
// or 4 (RGBA), 8 bits each. Empty on failure. EncodePng is the build's own.
std::vector<uint8_t> EncodeWithLibpng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels);
std::vector<uint8_t> EncodeWithStb(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels);
std::vector<uint8_t> EncodeWithWic(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels);
// The build's own coder: the one folder the build compiles without GOBRUN_PNG_SECOND_CODER.
bool DecodeWithCoder(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink);

// A PNG the shared half has checked whole and valid: what a picture needs of it.
struct TCheckedPng {
  TPngHeader Header;
  std::vector<uint8_t> Palette;       // palette pictures: filled out to every index the depth names
  std::vector<uint8_t> Transparency;  // the tRNS chunk's data, when the file had one
  std::vector<uint8_t> Data;          // the zlib stream of every IDAT, checked
};

// The shared half. Reads AData, or the regular file at APath in pieces of a bounded size, and
// checks it. False for anything but a whole, valid PNG within our bounds (out of memory too),
// before anything is allocated for its pixels.
bool ReadCheckedPng(std::span<const uint8_t> AData, TCheckedPng& APng);
bool ReadCheckedPngFile(const std::string& APath, TCheckedPng& APng);

using TPngDecode = bool (*)(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink);
// Decodes APng through ADecode a strip at a time, into ASink, which alone holds the whole picture.
// False when the coder fails; ASink may then hold part of the picture.
bool DecodeCheckedPng(const TCheckedPng& APng, TPngDecode ADecode, TPngSink& ASink);

// The system's half of the files: the regular file at APath opened for reading without waiting on
// a pipe or a device (null for anything else), and APath created or emptied for writing.
std::FILE* OpenRegularFile(const std::string& APath);
std::FILE* CreateFileForWriting(const std::string& APath);
