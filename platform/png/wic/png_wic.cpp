// png_wic.cpp -- the PNG coder on the Windows Imaging Component, and the PNG files on Windows.
//
// The system's decoder is lenient and reads chunks we have no use for; it only ever gets the PNG
// the shared half has checked and rebuilt.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/png/png_coder.h"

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

// The picture's frame behind a converter to blue-green-red-alpha, straight alpha: every system
// since Vista converts any PNG to it.
class TWicPicture {
 public:
  bool Open(std::span<const uint8_t> AData) {
    if (AData.size() > 0xFFFFFFFFu || !CreateFactory(FFactory)) return false;
    if (FAILED(FFactory->CreateStream(FStream.Out())) ||
        FAILED(FStream->InitializeFromMemory(const_cast<BYTE*>(AData.data()), static_cast<DWORD>(AData.size()))))
      return false;
    // The PNG decoder by name: nothing but a PNG is taken, whatever else the system could read.
    if (FAILED(FFactory->CreateDecoder(GUID_ContainerFormatPng, nullptr, FDecoder.Out())) ||
        FAILED(FDecoder->Initialize(FStream.Get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(FDecoder->GetFrame(0, FFrame.Out())))
      return false;
    if (FAILED(FFrame->GetSize(&FWidth, &FHeight))) return false;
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

}  // namespace

std::FILE* OpenRegularFile(const std::string& APath) {
  // Only a file on a disk: a pipe or a device could keep the read waiting forever.
  const std::wstring path = win32::Utf8ToWide(APath);
  HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                       !(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
  CloseHandle(handle);
  return regular ? _wfopen(path.c_str(), L"rb") : nullptr;
}

std::FILE* CreateFileForWriting(const std::string& APath) { return _wfopen(win32::Utf8ToWide(APath).c_str(), L"wb"); }

bool DecodeWithWic(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink) {
  TWicPicture picture;
  if (!picture.Open(APng) || picture.Width() != static_cast<UINT>(AHeader.Width) ||
      picture.Height() != static_cast<UINT>(AHeader.Height) || !ASink.Begin(AHeader.Width, AHeader.Height))
    return false;
  // A band of rows at a time into the sink, which lays the alpha over black itself where it
  // should: the converter's own 24-bit output would simply drop it.
  const UINT bandRows = 16;
  std::vector<uint8_t> band(static_cast<size_t>(picture.Width()) * 4 * bandRows);
  for (UINT first = 0; first < picture.Height(); first += bandRows) {
    const UINT rows = std::min(bandRows, picture.Height() - first);
    if (!picture.CopyRows(first, rows, band.data(), band.size())) return false;
    for (UINT r = 0; r < rows; ++r)
      ASink.Put(0, static_cast<int>(first + r), 1, AHeader.Width,
                band.data() + static_cast<size_t>(r) * picture.Width() * 4, 2);
  }
  return true;
}

std::vector<uint8_t> EncodeWithWic(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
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

#ifndef GOBRUN_PNG_SECOND_CODER
bool DecodeWithCoder(std::span<const uint8_t> APng, const TPngHeader& AHeader, TPngSink& ASink) {
  return DecodeWithWic(APng, AHeader, ASink);
}

std::vector<uint8_t> EncodePng(int AWidth, int AHeight, int AChannels, std::span<const uint8_t> APixels) {
  return EncodeWithWic(AWidth, AHeight, AChannels, APixels);
}
#endif
