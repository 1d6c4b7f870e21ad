// png_libpng.cpp -- TPngImage and EncodePng on libpng, with its errors caught by setjmp.
//
// libpng reports an error by longjmp back to our setjmp. A jump may not skip a C++ destructor, and
// locals changed after setjmp are indeterminate after the jump, so each setjmp sits in a function
// of its own that owns no C++ object: everything it fills lives in its caller.
#include "platform/png/png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/neutral/canvas.h"

namespace {

// Ancillary chunks (text, profiles) larger than this are an error rather than an allocation.
constexpr png_alloc_size_t ChunkMallocMax = png_alloc_size_t{8} << 20;

struct TSource {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t Pos = 0;
  std::FILE* File = nullptr;  // read from here instead when set
};

void ReadFromSource(png_structp APng, png_bytep AOut, size_t ACount) {
  TSource* s = static_cast<TSource*>(png_get_io_ptr(APng));
  if (s->File) {
    if (std::fread(AOut, 1, ACount, s->File) != ACount) png_error(APng, "truncated");
    return;
  }
  if (ACount > s->Size - s->Pos) png_error(APng, "truncated");
  std::memcpy(AOut, s->Data + s->Pos, ACount);
  s->Pos += ACount;
}

// Quiet: a picture that cannot be read is simply not shown.
[[noreturn]] void OnError(png_structp APng, png_const_charp) { png_longjmp(APng, 1); }
void OnWarning(png_structp, png_const_charp) {}

// What one decode fills: the whole picture as RGBA, or, when Bitmap is set, that bitmap through a
// single row of RGBA.
struct TDecoded {
  uint64_t InputBytes = 0;
  TBitmap* Bitmap = nullptr;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;
  std::vector<uint8_t> Row;
};

bool DecodeInto(png_structp APng, png_infop AInfo, TDecoded* AOut) {
  if (setjmp(png_jmpbuf(APng))) return false;
  // png_read_info refuses larger sides itself, before any row is allocated.
  png_set_user_limits(APng, PngMaxSide, PngMaxSide);
  png_set_chunk_malloc_max(APng, ChunkMallocMax);
  // Only the header, palette, transparency and pixels matter to us. Everything else is skipped
  // unread, so no text, profile or private chunk can ask for memory: libpng only warns about an
  // oversized ancillary chunk, and would then allocate whatever length it declares.
  png_set_keep_unknown_chunks(APng, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // The fuzzer cannot compute checksums; without this it would never get past the first chunk.
  png_set_crc_action(APng, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(APng, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(APng, AInfo);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(APng, AInfo, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  const bool interlaced = interlace != PNG_INTERLACE_NONE;
  if (width == 0 || height == 0 || width > PngMaxSide || height > PngMaxSide ||
      static_cast<int64_t>(width) * height > PngMaxPixels ||
      !PngDataCanFit(width, height, depth, colourType, interlaced, AOut->InputBytes))
    return false;

  png_set_expand(APng);  // palette to RGB, grey below 8 bits to 8, a tRNS colour key to alpha
  png_set_scale_16(APng);
  png_set_gray_to_rgb(APng);
  png_set_add_alpha(APng, 0xFF, PNG_FILLER_AFTER);
  // The bitmap takes each pass's rows as they come and puts their pixels in place itself; the
  // RGBA picture lets libpng lay the passes over each other in its own rows.
  const int passes = AOut->Bitmap ? (interlaced ? 7 : 1) : png_set_interlace_handling(APng);
  png_read_update_info(APng, AInfo);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (png_get_rowbytes(APng, AInfo) != rowBytes) return false;

  if (!AOut->Bitmap) {
    AOut->Rgba.resize(rowBytes * height);
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(APng, AOut->Rgba.data() + rowBytes * y, nullptr);
  } else {
    AOut->Row.resize(rowBytes);
    AOut->Bitmap->SetSize(static_cast<int>(width), static_cast<int>(height));
    for (int pass = 0; pass < passes; ++pass) {
      const png_uint_32 cols = interlaced ? PNG_PASS_COLS(width, pass) : width;
      const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
      if (cols == 0 || rows == 0) continue;  // libpng skips empty passes too
      const int x0 = interlaced ? PNG_PASS_START_COL(pass) : 0, y0 = interlaced ? PNG_PASS_START_ROW(pass) : 0;
      const int xShift = interlaced ? PNG_PASS_COL_SHIFT(pass) : 0, yShift = interlaced ? PNG_PASS_ROW_SHIFT(pass) : 0;
      for (png_uint_32 r = 0; r < rows; ++r) {
        png_read_row(APng, AOut->Row.data(), nullptr);
        uint8_t* dst = AOut->Bitmap->Scanline(y0 + static_cast<int>(r << yShift)) + x0 * 3;
        RgbaToBgrOverBlack(AOut->Row.data(), static_cast<int>(cols), 0, dst, 3 << xShift);
      }
    }
  }
  png_read_end(APng, nullptr);  // a file cut short after its pixels is still not a whole PNG
  AOut->Width = static_cast<int>(width);
  AOut->Height = static_cast<int>(height);
  return true;
}

bool Decode(TSource& ASource, TDecoded& AOut) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (info) {
    png_set_read_fn(png, &ASource, ReadFromSource);
    ok = DecodeInto(png, info, &AOut);
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok && AOut.Bitmap) AOut.Bitmap->SetSize(0, 0);
  return ok;
}

// Decodes from AData, or else from the regular file at APath.
bool DecodeFrom(std::span<const uint8_t> AData, const std::string* APath, TDecoded& AOut) {
  TSource source;
  if (!APath) {
    source.Data = AData.data();
    source.Size = AData.size();
    AOut.InputBytes = AData.size();
    return Decode(source, AOut);
  }
  // Only a regular file is read: opening a FIFO or a device would wait for a writer, or read forever,
  // so it is opened without waiting and looked at before any byte is read.
  const int fd = open(APath->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  std::FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (!file) {
    close(fd);
    return false;
  }
  source.File = file;
  AOut.InputBytes = static_cast<uint64_t>(info.st_size);
  const bool ok = Decode(source, AOut);
  std::fclose(file);
  return ok;
}

bool LoadBitmap(std::span<const uint8_t> AData, const std::string* APath, TBitmap& ABitmap) {
  ABitmap.SetSize(0, 0);
  TDecoded decoded;
  decoded.Bitmap = &ABitmap;
  return DecodeFrom(AData, APath, decoded);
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

bool TPngImage::LoadFromMemory(std::span<const uint8_t> AData) {
  Clear();
  TDecoded decoded;
  return DecodeFrom(AData, nullptr, decoded) && Adopt(decoded.Width, decoded.Height, std::move(decoded.Rgba));
}

bool TPngImage::LoadFromFile(const std::string& APath) {
  Clear();
  TDecoded decoded;
  return DecodeFrom({}, &APath, decoded) && Adopt(decoded.Width, decoded.Height, std::move(decoded.Rgba));
}

bool LoadPngBitmap(std::span<const uint8_t> AData, TBitmap& ABitmap) { return LoadBitmap(AData, nullptr, ABitmap); }
bool LoadPngBitmapFromFile(const std::string& APath, TBitmap& ABitmap) { return LoadBitmap({}, &APath, ABitmap); }

std::vector<uint8_t> EncodePng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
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

bool WriteWholeFile(const std::string& APath, std::span<const uint8_t> AData) {
  return WritePngFileAndClose(std::fopen(APath.c_str(), "wb"), AData);
}
