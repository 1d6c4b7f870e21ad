// png_image.cpp -- the PNG reader's front: the picture and the bitmap filled by the build's coder
// from a checked PNG, and what the writer shares between the coders.
#include <algorithm>
#include <new>

#include "platform/neutral/canvas.h"
#include "platform/png/png.h"
#include "platform/png/png_coder.h"

namespace {

// ACount pixels of 8-bit RGBA (ARedAt 0) or BGRA (ARedAt 2) to blue-green-red laid over black,
// written ADestStep bytes apart.
void RgbaToBgrOverBlack(const uint8_t* ASource, int ACount, int ARedAt, uint8_t* ADest, int ADestStep) {
  // The two layouts differ only in which end holds red, so blue is at the other end: red at 0 puts
  // blue at 2, red at 2 puts blue at 0. Green stays at 1.
  const int blueAt = 2 - ARedAt;
  for (int x = 0; x < ACount; ++x, ASource += 4, ADest += ADestStep) {
    const unsigned a = ASource[3];
    // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255
    // returns the sample unchanged and alpha 0 gives 0.
    ADest[0] = static_cast<uint8_t>((ASource[blueAt] * a + 127) / 255);
    ADest[1] = static_cast<uint8_t>((ASource[1] * a + 127) / 255);
    ADest[2] = static_cast<uint8_t>((ASource[ARedAt] * a + 127) / 255);
  }
}

class TRgbaSink final : public TPngSink {
 public:
  bool Begin(int AWidth, int AHeight) override {
    FWidth = AWidth;
    // The cast comes first so that the whole product is computed in size_t. A failed allocation
    // throws, and DecodeInto turns that into false.
    Rgba.assign(static_cast<size_t>(AWidth) * AHeight * 4, 0);
    return true;
  }
  void Put(int AX, int AY, int AXStep, int ACount, const uint8_t* APixels, int ARedAt) override {
    uint8_t* dst = Rgba.data() + (static_cast<size_t>(AY) * FWidth + AX) * 4;
    // The step leaves room for pixels of other interlace passes: with AXStep 8, neighbours land 32
    // bytes apart.
    for (int i = 0; i < ACount; ++i, APixels += 4, dst += 4 * AXStep) {
      dst[0] = APixels[ARedAt];
      dst[1] = APixels[1];
      dst[2] = APixels[2 - ARedAt];
      dst[3] = APixels[3];
    }
  }
  std::vector<uint8_t> Rgba;

 private:
  int FWidth = 0;
};

// Blends each run as it arrives, so the bitmap is the only whole copy of the picture.
class TBitmapSink final : public TPngSink {
 public:
  explicit TBitmapSink(TBitmap& ABitmap) : FBitmap(ABitmap) {}
  bool Begin(int AWidth, int AHeight) override {
    FBitmap.SetSize(AWidth, AHeight);
    return true;
  }
  void Put(int AX, int AY, int AXStep, int ACount, const uint8_t* APixels, int ARedAt) override {
    RgbaToBgrOverBlack(APixels, ACount, ARedAt, FBitmap.Scanline(AY) + AX * 3, 3 * AXStep);
  }

 private:
  TBitmap& FBitmap;
};

// The coder into ASink; running out of memory anywhere on the way is a picture that does not load.
bool DecodeInto(const TCheckedPng& APng, TPngSink& ASink) {
  try {
    return DecodeCheckedPng(APng, DecodeWithCoder, ASink);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Both kinds of failure end in the same reset. It is needed after a failed decode, because the
// sink may already have written some rows.
bool LoadBitmap(bool AChecked, const TCheckedPng& APng, TBitmap& ABitmap) {
  TBitmapSink sink(ABitmap);
  if (AChecked && DecodeInto(APng, sink)) return true;
  ABitmap.SetSize(0, 0);
  return false;
}

}  // namespace

void TPngImage::Clear() {
  FWidth = FHeight = 0;
  FRgba.clear();
  // clear() alone keeps the capacity, so this asks for the memory back too.
  FRgba.shrink_to_fit();
}

bool TPngImage::Decode(const TCheckedPng& APng) {
  TRgbaSink sink;
  // Decoding goes to a local sink, and the members change only after success. A failure therefore
  // leaves the picture as empty as the loader's Clear made it.
  if (!DecodeInto(APng, sink)) return false;
  FWidth = APng.Header.Width;
  FHeight = APng.Header.Height;
  FRgba = std::move(sink.Rgba);
  return true;
}

bool TPngImage::LoadFromMemory(std::span<const uint8_t> AData) {
  Clear();
  TCheckedPng png;
  return ReadCheckedPng(AData, png) && Decode(png);
}

bool TPngImage::LoadFromFile(const std::string& APath) {
  Clear();
  TCheckedPng png;
  return ReadCheckedPngFile(APath, png) && Decode(png);
}

void TPngImage::AssignTo(TBitmap& ABitmap) const {
  ABitmap.SetSize(FWidth, FHeight);
  for (int y = 0; y < FHeight; ++y)
    RgbaToBgrOverBlack(FRgba.data() + static_cast<size_t>(y) * FWidth * 4, FWidth, 0, ABitmap.Scanline(y), 3);
}

bool LoadPngBitmap(std::span<const uint8_t> AData, TBitmap& ABitmap) {
  ABitmap.SetSize(0, 0);
  TCheckedPng png;
  const bool checked = ReadCheckedPng(AData, png);
  return LoadBitmap(checked, png, ABitmap);
}

bool LoadPngBitmapFromFile(const std::string& APath, TBitmap& ABitmap) {
  ABitmap.SetSize(0, 0);
  TCheckedPng png;
  const bool checked = ReadCheckedPngFile(APath, png);
  return LoadBitmap(checked, png, ABitmap);
}

std::vector<uint8_t> EncodePng(const TBitmap& ABitmap) {
  const int w = ABitmap.Width(), h = ABitmap.Height();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = ABitmap.Scanline(y);
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * w * 3;
    // Swaps the outer bytes of each pixel, as the encoder expects red first.
    for (int x = 0; x < w; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return EncodePng(w, h, 3, rgb);
}

bool WriteWholeFile(const std::string& APath, std::span<const uint8_t> AData) {
  std::FILE* file = CreateFileForWriting(APath);
  if (!file) return false;
  // An empty span may have a null data pointer, so fwrite is skipped and the file stays empty.
  const bool written = AData.empty() || std::fwrite(AData.data(), 1, AData.size(), file) == AData.size();
  // fclose stands first so that it runs even after a short write. It also flushes buffered bytes,
  // so a full disk may show up only here.
  return std::fclose(file) == 0 && written;
}
