// win32_png.cpp -- TPngImage, EncodePng and WriteWholeFile on the Windows Imaging Component.
//
// The system's decoder is lenient: it shows a picture cut short after its pixels, or one with a
// damaged checksum. We take only whole, valid PNGs, so the chunk layout and every checksum are
// checked here first, and the picture's size before anything is allocated for it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/canvas.h"

// clang-format off
#include "platform/win32/win32_system.h"
#include <wincodec.h>
// clang-format on

namespace {

// COM for the calling thread while a picture is coded; a thread already in COM stays as it was.
class TComScope {
 public:
  TComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~TComScope() {
    if (SUCCEEDED(FResult)) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  HRESULT FResult;
};

// Releases a COM interface when it goes out of scope.
template <class T>
class TComRef {
 public:
  TComRef() = default;
  ~TComRef() {
    if (FPtr) FPtr->Release();
  }
  TComRef(const TComRef&) = delete;
  TComRef& operator=(const TComRef&) = delete;
  T** Out() { return &FPtr; }
  T* operator->() const { return FPtr; }
  T* Get() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  T* FPtr = nullptr;
};

bool CreateFactory(TComRef<IWICImagingFactory>& AFactory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(AFactory.Out())));
}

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

// The picture's frame behind a converter to blue-green-red-alpha, straight alpha: every system
// since Vista converts any PNG to it. Only whole, valid PNGs within our bounds get this far.
class TWicPicture {
 public:
  bool Open(std::span<const uint8_t> AData) {
    if (!IsWholePng(AData) || AData.size() > 0xFFFFFFFFu || !CreateFactory(FFactory)) return false;
    if (FAILED(FFactory->CreateStream(FStream.Out())) ||
        FAILED(FStream->InitializeFromMemory(const_cast<BYTE*>(AData.data()), static_cast<DWORD>(AData.size()))))
      return false;
    // The PNG decoder by name: nothing but a PNG is taken, whatever else the system could read.
    if (FAILED(FFactory->CreateDecoder(GUID_ContainerFormatPng, nullptr, FDecoder.Out())) ||
        FAILED(FDecoder->Initialize(FStream.Get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(FDecoder->GetFrame(0, FFrame.Out())))
      return false;
    if (FAILED(FFrame->GetSize(&FWidth, &FHeight)) || FWidth == 0 || FHeight == 0 || FWidth > PngMaxSide ||
        FHeight > PngMaxSide || static_cast<int64_t>(FWidth) * FHeight > PngMaxPixels)
      return false;
    return SUCCEEDED(FFactory->CreateFormatConverter(FConverter.Out())) &&
           SUCCEEDED(FConverter->Initialize(FFrame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                            nullptr, 0.0, WICBitmapPaletteTypeCustom));
  }
  UINT Width() const { return FWidth; }
  UINT Height() const { return FHeight; }
  // ARows rows from AFirst, 4 bytes a pixel.
  bool CopyRows(UINT AFirst, UINT ARows, uint8_t* AOut, size_t ASize) {
    const WICRect rect{0, static_cast<INT>(AFirst), static_cast<INT>(FWidth), static_cast<INT>(ARows)};
    return SUCCEEDED(FConverter->CopyPixels(&rect, FWidth * 4, static_cast<UINT>(ASize), AOut));
  }

 private:
  TComScope FCom;
  TComRef<IWICImagingFactory> FFactory;
  TComRef<IWICStream> FStream;
  TComRef<IWICBitmapDecoder> FDecoder;
  TComRef<IWICBitmapFrameDecode> FFrame;
  TComRef<IWICFormatConverter> FConverter;
  UINT FWidth = 0, FHeight = 0;
};

// Reads a whole regular file on a disk; a pipe or a device could keep the read waiting forever.
bool ReadRegularFile(const std::string& APath, std::vector<uint8_t>& AData) {
  const std::wstring path = win32::Utf8ToWide(APath);
  HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                       !(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
  CloseHandle(handle);
  if (!regular) return false;
  std::FILE* file = _wfopen(path.c_str(), L"rb");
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
  TWicPicture picture;
  if (!picture.Open(AData)) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(picture.Width()) * picture.Height() * 4);
  if (!picture.CopyRows(0, picture.Height(), pixels.data(), pixels.size())) return false;
  for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return Adopt(static_cast<int>(picture.Width()), static_cast<int>(picture.Height()), std::move(pixels));
}

bool TPngImage::LoadFromFile(const std::string& APath) {
  Clear();
  std::vector<uint8_t> data;
  return ReadRegularFile(APath, data) && LoadFromMemory(data);
}

bool LoadPngBitmap(std::span<const uint8_t> AData, TBitmap& ABitmap) {
  ABitmap.SetSize(0, 0);
  TWicPicture picture;
  if (!picture.Open(AData)) return false;
  // Straight into the bitmap a band of rows at a time: the alpha has to be laid over black, which
  // the converter's own 24-bit output would simply drop.
  const int width = static_cast<int>(picture.Width()), height = static_cast<int>(picture.Height());
  ABitmap.SetSize(width, height);
  const UINT bandRows = 16;
  std::vector<uint8_t> band(static_cast<size_t>(width) * 4 * bandRows);
  for (UINT first = 0; first < picture.Height(); first += bandRows) {
    const UINT rows = std::min(bandRows, picture.Height() - first);
    if (!picture.CopyRows(first, rows, band.data(), band.size())) {
      ABitmap.SetSize(0, 0);
      return false;
    }
    for (UINT r = 0; r < rows; ++r)
      RgbaToBgrOverBlack(band.data() + static_cast<size_t>(r) * width * 4, width, 2,
                         ABitmap.Scanline(static_cast<int>(first + r)), 3);
  }
  return true;
}

bool LoadPngBitmapFromFile(const std::string& APath, TBitmap& ABitmap) {
  ABitmap.SetSize(0, 0);
  std::vector<uint8_t> data;
  return ReadRegularFile(APath, data) && LoadPngBitmap(data, ABitmap);
}

std::vector<uint8_t> EncodePng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
  std::vector<uint8_t> out;
  if (AWidth <= 0 || AHeight <= 0 || AWidth > PngMaxSide || AHeight > PngMaxSide ||
      (AChannels != 3 && AChannels != 4) || APixels.size() < static_cast<size_t>(AWidth) * AHeight * AChannels)
    return out;
  // The encoder takes blue-green-red (and alpha) rows.
  const size_t rowBytes = static_cast<size_t>(AWidth) * AChannels;
  std::vector<uint8_t> bgr(APixels.begin(), APixels.begin() + rowBytes * AHeight);
  for (size_t i = 0; i < bgr.size(); i += AChannels) std::swap(bgr[i], bgr[i + 2]);

  TComScope com;
  TComRef<IWICImagingFactory> factory;
  TComRef<IStream> memory;
  TComRef<IWICBitmapEncoder> encoder;
  TComRef<IWICBitmapFrameEncode> frame;
  TComRef<IPropertyBag2> options;
  if (!CreateFactory(factory) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Out())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) || FAILED(frame->Initialize(options.Get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(AWidth), static_cast<UINT>(AHeight))))
    return out;
  const WICPixelFormatGUID wanted = AChannels == 4 ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  WICPixelFormatGUID format = wanted;
  if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, wanted) ||
      FAILED(frame->WritePixels(static_cast<UINT>(AHeight), static_cast<UINT>(rowBytes), static_cast<UINT>(bgr.size()),
                                bgr.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return out;
  HGLOBAL global = nullptr;
  STATSTG stat;
  if (FAILED(GetHGlobalFromStream(memory.Get(), &global)) || FAILED(memory->Stat(&stat, STATFLAG_NONAME))) return out;
  const void* bytes = GlobalLock(global);
  if (!bytes) return out;
  const auto* begin = static_cast<const uint8_t*>(bytes);
  out.assign(begin, begin + stat.cbSize.QuadPart);
  GlobalUnlock(global);
  return out;
}

bool WriteWholeFile(const std::string& APath, std::span<const uint8_t> AData) {
  std::FILE* file = _wfopen(win32::Utf8ToWide(APath).c_str(), L"wb");
  if (!file) return false;
  const bool written = AData.empty() || std::fwrite(AData.data(), 1, AData.size(), file) == AData.size();
  return std::fclose(file) == 0 && written;
}
