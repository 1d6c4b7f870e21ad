// win32_text.cpp -- os::RenderTextLine on GDI: the line drawn white on black into a DIB section,
// whose grey levels are the line's coverage.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win32/win32_system.h"

namespace os {

// Measures the line first, then draws it into a bitmap of just that size and copies the grey
// levels to AMask. AMask is emptied at the start and filled only after drawing, so a false return
// leaves it empty. True can also come with an empty mask, for empty text or a zero extent.
bool RenderTextLine(const std::string& AText, const char* AFontName, int APixels, bool ABold, TextMask& AMask) {
  AMask = TextMask{};
  if (AText.empty()) return true;
  const std::wstring face = win32::Utf8ToWide(AFontName ? AFontName : "");
  // Greyscale smoothing, not ClearType: one coverage value per pixel, whatever lies below.
  HFONT font =
      CreateFontW(-APixels, 0, 0, 0, ABold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
  if (!font) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(font);
    return false;
  }
  HGDIOBJ oldFont = SelectObject(dc, font);
  const std::wstring text = win32::Utf8ToWide(AText);
  SIZE size{0, 0};
  bool drawn = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) != 0;
  HBITMAP surface = nullptr;
  void* bits = nullptr;
  if (drawn && size.cx > 0 && size.cy > 0) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;  // top-down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so the pixels can be walked as one run. At 24 bits a row
    // of 5 pixels would take 15 bytes padded to 16.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    drawn = surface && bits;
  }
  if (surface && bits) {
    const size_t count = static_cast<size_t>(size.cx) * size.cy;
    std::memset(bits, 0, count * 4);
    HGDIOBJ oldBitmap = SelectObject(dc, surface);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    // GDI may batch drawing calls, so they must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    AMask.Width = size.cx;
    AMask.Height = size.cy;
    AMask.Coverage.resize(count);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < count; ++i, src += 4) AMask.Coverage[i] = std::max({src[0], src[1], src[2]});
    SelectObject(dc, oldBitmap);
  }
  if (surface) DeleteObject(surface);
  // A font or bitmap must be deselected before it is deleted, hence the old ones go back first.
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  DeleteObject(font);
  return drawn;
}

}  // namespace os
