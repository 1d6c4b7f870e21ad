// png_stb.cpp -- the PNG coder on Debian's stb_image and stb_image_write: the browser's, and a
// second coder for the native tests and the fuzzer.
#include <cstdlib>
#include <cstring>

#include "platform/png/png.h"
#include "platform/png/png_coder.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

void AppendBytes(void* AContext, void* AData, int ASize) {
  auto& out = *static_cast<std::vector<uint8_t>*>(AContext);
  const auto* bytes = static_cast<const uint8_t*>(AData);
  out.insert(out.end(), bytes, bytes + ASize);
}

// Frees stb's picture however the decode ends.
struct TStbPicture {
  stbi_uc* Pixels = nullptr;
  ~TStbPicture() { stbi_image_free(Pixels); }
};

}  // namespace

bool DecodeWithStb(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink) {
  if (APng.size() > 0x7FFFFFFFu) return false;
  // stb decodes the whole picture into a block of its own, 4 bytes a pixel; the sink takes it row
  // by row.
  int width = 0, height = 0, channels = 0;
  TStbPicture picture;
  picture.Pixels = stbi_load_from_memory(APng.data(), static_cast<int>(APng.size()), &width, &height, &channels, 4);
  if (!picture.Pixels || width != AHeader.Width || height != AHeader.Height || !ASink.Begin(width, height))
    return false;
  for (int y = 0; y < height; ++y) ASink.Put(0, y, 1, width, picture.Pixels + static_cast<size_t>(y) * width * 4, 0);
  return true;
}

std::vector<uint8_t> EncodeWithStb(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
  std::vector<uint8_t> out;
  if (AWidth <= 0 || AHeight <= 0 || AWidth > PngMaxSide || AHeight > PngMaxSide ||
      (AChannels != 3 && AChannels != 4) || APixels.size() < static_cast<size_t>(AWidth) * AHeight * AChannels)
    return out;
  if (!stbi_write_png_to_func(AppendBytes, &out, AWidth, AHeight, AChannels, APixels.data(), AWidth * AChannels))
    out.clear();
  return out;
}

#ifndef GOBRUN_PNG_SECOND_CODER
bool DecodeWithCoder(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink) {
  return DecodeWithStb(APng, AHeader, ASink);
}

std::vector<uint8_t> EncodePng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
  return EncodeWithStb(AWidth, AHeight, AChannels, APixels);
}
#endif
