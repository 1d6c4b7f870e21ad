// png_libpng.cpp -- the PNG coder on libpng, with its errors caught by setjmp.
//
// libpng reports an error by longjmp back to our setjmp. A jump may not skip a C++ destructor, and
// locals changed after setjmp are indeterminate after the jump, so each setjmp sits in a function
// of its own that owns no C++ object: everything it fills lives in its caller.
#include "platform/png/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/png/png_coder.h"

namespace {

struct TSource {
  std::span<const uint8_t> Data;
  size_t Pos = 0;
};

void ReadFromSource(png_structp APng, png_bytep AOut, size_t ACount) {
  TSource* s = static_cast<TSource*>(png_get_io_ptr(APng));
  if (ACount > s->Data.size() - s->Pos) png_error(APng, "truncated");
  std::memcpy(AOut, s->Data.data() + s->Pos, ACount);
  s->Pos += ACount;
}

// Quiet: a picture that cannot be read is simply not shown.
[[noreturn]] void OnError(png_structp APng, png_const_charp) { png_longjmp(APng, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Destroys the read structures however the decode ends, an exception from the sink included.
struct TReadStruct {
  png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  ~TReadStruct() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

bool DecodeInto(png_structp APng, png_infop AInfo, const TPngHeader* AHeader, TPngSink* ASink,
                std::vector<uint8_t>* ARow) {
  if (setjmp(png_jmpbuf(APng))) return false;
  png_set_user_limits(APng, PngMaxSide, PngMaxSide);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  png_set_option(APng, PNG_IGNORE_ADLER32, PNG_OPTION_ON);  // the shared half ignores it too
#endif
  png_read_info(APng, AInfo);
  png_set_expand(APng);  // palette to RGB, grey below 8 bits to 8, a tRNS colour key to alpha
  png_set_strip_16(APng);
  png_set_gray_to_rgb(APng);
  png_set_add_alpha(APng, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(APng, AInfo);
  const int width = AHeader->Width, height = AHeader->Height;
  if (png_get_rowbytes(APng, AInfo) != static_cast<size_t>(width) * 4) return false;
  if (!ASink->Begin(width, height)) return false;
  ARow->resize(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    png_read_row(APng, ARow->data(), nullptr);
    ASink->Put(0, y, 1, width, ARow->data(), 0);
  }
  png_read_end(APng, nullptr);
  return true;
}

void WriteToVector(png_structp APng, png_bytep AData, size_t ACount) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(APng));
  out->insert(out->end(), AData, AData + ACount);
}
void FlushNothing(png_structp) {}

bool EncodeInto(png_structp APng, png_infop AInfo, int AWidth, int AHeight, int AChannels, png_bytep* ARows) {
  if (setjmp(png_jmpbuf(APng))) return false;
  png_set_IHDR(APng, AInfo, static_cast<png_uint_32>(AWidth), static_cast<png_uint_32>(AHeight), 8,
               AChannels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(APng, 9);
  png_write_info(APng, AInfo);
  png_write_image(APng, ARows);
  png_write_end(APng, nullptr);
  return true;
}

}  // namespace

bool DecodeWithLibpng(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink) {
  TReadStruct read;
  if (!read.Info) return false;
  TSource source{APng};
  std::vector<uint8_t> row;
  png_set_read_fn(read.Png, &source, ReadFromSource);
  return DecodeInto(read.Png, read.Info, &AHeader, &ASink, &row);
}

std::vector<uint8_t> EncodeWithLibpng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
  std::vector<uint8_t> out;
  if (AWidth <= 0 || AHeight <= 0 || (AChannels != 3 && AChannels != 4) ||
      APixels.size() < static_cast<size_t>(AWidth) * AHeight * AChannels)
    return out;
  std::vector<png_bytep> rows(static_cast<size_t>(AHeight));
  for (int y = 0; y < AHeight; ++y)
    rows[y] = const_cast<png_bytep>(APixels.data()) + static_cast<size_t>(y) * AWidth * AChannels;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (info) {
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    ok = EncodeInto(png, info, AWidth, AHeight, AChannels, rows.data());
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) out.clear();
  return out;
}

#ifndef GOBRUN_PNG_SECOND_CODER
bool DecodeWithCoder(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink) {
  return DecodeWithLibpng(APng, AHeader, ASink);
}

std::vector<uint8_t> EncodePng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
  return EncodeWithLibpng(AWidth, AHeight, AChannels, APixels);
}
#endif
