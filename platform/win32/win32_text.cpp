// win32_text.cpp -- os::DrawTextLine on GDI: the line drawn white on black into a DIB section,
// whose grey levels then lay the text's colour over our bitmap (the background shows through).
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win32/win32_system.h"

namespace os {

bool DrawTextLine(TBitmap& ABitmap, const std::string& AText, const TextBox& ABox) {
  if (AText.empty() || ABox.Width <= 0 || ABox.Height <= 0) return true;
  // Points at 96 pixels per inch, whatever the monitor: the bitmap is in device pixels.
  const int pixels = MulDiv(ABox.PointSize, 96, 72);
  const std::wstring face = win32::Utf8ToWide(ABox.FontName ? ABox.FontName : "");
  // Greyscale smoothing, not ClearType: one coverage value per pixel, whatever lies below.
  HFONT font =
      CreateFontW(-pixels, 0, 0, 0, ABox.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                  OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
  if (!font) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(font);
    return false;
  }
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = ABox.Width;
  info.bmiHeader.biHeight = -ABox.Height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool drawn = false;
  if (surface && bits) {
    std::memset(bits, 0, static_cast<size_t>(ABox.Width) * ABox.Height * 4);
    HGDIOBJ oldBitmap = SelectObject(dc, surface);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT box{0, 0, ABox.Width, ABox.Height};
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
    format |= ABox.Align == 1 ? DT_RIGHT : ABox.Align == 2 ? DT_CENTER : DT_LEFT;
    const std::wstring text = win32::Utf8ToWide(AText);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
    GdiFlush();

    const int x0 = std::max(0, ABox.Left), x1 = std::min(ABitmap.Width(), ABox.Left + ABox.Width);
    const int y0 = std::max(0, ABox.Top), y1 = std::min(ABitmap.Height(), ABox.Top + ABox.Height);
    const unsigned cr = ABox.Color & 0xFF, cg = (ABox.Color >> 8) & 0xFF, cb = (ABox.Color >> 16) & 0xFF;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* src =
          static_cast<const uint8_t*>(bits) + (static_cast<size_t>(y - ABox.Top) * ABox.Width + (x0 - ABox.Left)) * 4;
      uint8_t* dst = ABitmap.Scanline(y) + static_cast<size_t>(x0) * 3;
      for (int x = x0; x < x1; ++x, src += 4, dst += 3) {
        const unsigned a = std::max({src[0], src[1], src[2]});
        if (a == 0) continue;
        dst[0] = static_cast<uint8_t>((cb * a + dst[0] * (255u - a) + 127) / 255);
        dst[1] = static_cast<uint8_t>((cg * a + dst[1] * (255u - a) + 127) / 255);
        dst[2] = static_cast<uint8_t>((cr * a + dst[2] * (255u - a) + 127) / 255);
      }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    drawn = true;
  }
  if (surface) DeleteObject(surface);
  DeleteDC(dc);
  DeleteObject(font);
  return drawn;
}

}  // namespace os
