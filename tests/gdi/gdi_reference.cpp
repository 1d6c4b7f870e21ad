// gdi_reference.cpp -- the GDI side of the reference test: DIB section, pens, brushes, calls.
#include "tests/gdi/gdi_reference.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A 24-bit DIB, top-down like TBitmap, rows padded to 4 bytes.
BITMAPINFO TopDown24(int AWidth, int AHeight) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = AWidth;
  // A negative height makes the DIB top-down, so row 0 comes first in memory; a positive one would
  // store the picture upside down.
  info.bmiHeader.biHeight = -AHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

// The stride rounds the row's bytes up to a multiple of 4: a width of 5 needs 15 bytes and gets
// (15 + 3) & ~3 = 16. If either handle cannot be made, the other is released and FDC is left
// unassigned; that is the field the destructor tests.
TGdiSurface::TGdiSurface(int AWidth, int AHeight) : FWidth(AWidth), FHeight(AHeight), FStride((AWidth * 3 + 3) & ~3) {
  const BITMAPINFO info = TopDown24(AWidth, AHeight);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bitmap) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return;
  }
  FDC = dc;
  FBitmap = bitmap;
  // The DC's former bitmap is kept because it must be selected back before ours can be deleted.
  // FBits points into memory owned by the DIB section, so it is valid only as long as FBitmap.
  FOldBitmap = SelectObject(dc, bitmap);
  FBits = static_cast<unsigned char*>(bits);
}

// The order matters: GDI does not delete a bitmap properly while it is selected into a DC, so the
// old one goes back first.
TGdiSurface::~TGdiSurface() {
  if (!FDC) return;
  SelectObject(static_cast<HDC>(FDC), static_cast<HGDIOBJ>(FOldBitmap));
  DeleteObject(static_cast<HGDIOBJ>(FBitmap));
  DeleteDC(static_cast<HDC>(FDC));
}

void TGdiSurface::Clear(TColor AColor) {
  // GDI may batch its calls; without the flush, earlier drawing could land on top of the bytes
  // written directly here.
  GdiFlush();
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      unsigned char* p = Scanline(y) + 3 * x;
      // A TColor keeps red in its low byte while the DIB stores blue first: 0x112233 is written as
      // 0x11, 0x22, 0x33, blue to red.
      p[0] = static_cast<unsigned char>(AColor >> 16);
      p[1] = static_cast<unsigned char>(AColor >> 8);
      p[2] = static_cast<unsigned char>(AColor);
    }
}

// Performs one operation with its own pen and brush, which are deselected and deleted at the end,
// so no drawing tool carries over to the next call.
void TGdiSurface::Draw(const TCanvasOp& AOp, const TBitmap* ASource) {
  HDC dc = static_cast<HDC>(FDC);
  HPEN pen = CreatePen(PS_SOLID, AOp.PenWidth, AOp.PenColor);
  HBRUSH brush = CreateSolidBrush(AOp.BrushColor);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  switch (AOp.Kind) {
    case TCanvasOp::okMoveTo: MoveToEx(dc, AOp.X1, AOp.Y1, nullptr); break;
    case TCanvasOp::okLineTo:
      // Moving first makes the line independent of where an earlier operation left the current
      // position.
      MoveToEx(dc, AOp.X1, AOp.Y1, nullptr);
      LineTo(dc, AOp.X2, AOp.Y2);
      break;
    case TCanvasOp::okFillRect: {
      // FillRect leaves out the right and bottom edges and takes the brush as an argument; the
      // selected pen plays no part.
      const RECT r{AOp.X1, AOp.Y1, AOp.X2, AOp.Y2};
      FillRect(dc, &r, brush);
      break;
    }
    case TCanvasOp::okEllipse: Ellipse(dc, AOp.X1, AOp.Y1, AOp.X2, AOp.Y2); break;
    case TCanvasOp::okPie: Pie(dc, AOp.X1, AOp.Y1, AOp.X2, AOp.Y2, AOp.X3, AOp.Y3, AOp.X4, AOp.Y4); break;
    case TCanvasOp::okChord: Chord(dc, AOp.X1, AOp.Y1, AOp.X2, AOp.Y2, AOp.X3, AOp.Y3, AOp.X4, AOp.Y4); break;
    case TCanvasOp::okPixel: SetPixel(dc, AOp.X1, AOp.Y1, AOp.BrushColor); break;
    case TCanvasOp::okStretchDraw:
    case TCanvasOp::okDraw:
      // GDI copies only from another DC, so the source is first copied into a temporary DIB
      // section. A null or empty source draws nothing.
      if (ASource && ASource->Width() > 0 && ASource->Height() > 0) {
        const BITMAPINFO info = TopDown24(ASource->Width(), ASource->Height());
        void* bits = nullptr;
        HDC src = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateDIBSection(src, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(src, bitmap);
        // One copy moves the whole picture, which relies on the source having the DIB's layout:
        // top-down 24-bit rows padded to 4 bytes, without gaps between them.
        std::memcpy(bits, ASource->Bits(), static_cast<size_t>(ASource->Stride()) * ASource->Height());
        if (AOp.Kind == TCanvasOp::okDraw) {
          BitBlt(dc, AOp.X1, AOp.Y1, ASource->Width(), ASource->Height(), src, 0, 0, SRCCOPY);
        } else {
          // COLORONCOLOR drops surplus rows and columns when shrinking; a DC's default mode would
          // combine them with a bitwise AND and change the colours.
          SetStretchBltMode(dc, COLORONCOLOR);
          StretchBlt(dc, AOp.X1, AOp.Y1, AOp.X2 - AOp.X1, AOp.Y2 - AOp.Y1, src, 0, 0, ASource->Width(),
                     ASource->Height(), SRCCOPY);
        }
        SelectObject(src, old);
        DeleteObject(bitmap);
        DeleteDC(src);
      }
      break;
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  // Ensures the pixels are in memory before a caller reads them through Scanline.
  GdiFlush();
}

// The canvas counterpart of TGdiSurface::Draw: the same operation takes the same coordinates, with
// pen and brush set anew each time, so the two pictures can be compared pixel by pixel.
void DrawOnCanvas(TCanvas& ACanvas, const TCanvasOp& AOp, const TBitmap* ASource) {
  ACanvas.Pen.Color = AOp.PenColor;
  ACanvas.Pen.Width = AOp.PenWidth;
  ACanvas.Brush.Color = AOp.BrushColor;
  switch (AOp.Kind) {
    case TCanvasOp::okMoveTo: ACanvas.MoveTo(AOp.X1, AOp.Y1); break;
    case TCanvasOp::okLineTo:
      ACanvas.MoveTo(AOp.X1, AOp.Y1);
      ACanvas.LineTo(AOp.X2, AOp.Y2);
      break;
    case TCanvasOp::okFillRect: ACanvas.FillRect(AOp.X1, AOp.Y1, AOp.X2, AOp.Y2); break;
    case TCanvasOp::okEllipse: ACanvas.Ellipse(AOp.X1, AOp.Y1, AOp.X2, AOp.Y2); break;
    case TCanvasOp::okPie: ACanvas.Pie(AOp.X1, AOp.Y1, AOp.X2, AOp.Y2, AOp.X3, AOp.Y3, AOp.X4, AOp.Y4); break;
    case TCanvasOp::okChord: ACanvas.Chord(AOp.X1, AOp.Y1, AOp.X2, AOp.Y2, AOp.X3, AOp.Y3, AOp.X4, AOp.Y4); break;
    case TCanvasOp::okPixel: ACanvas.SetPixel(AOp.X1, AOp.Y1, AOp.BrushColor); break;
    case TCanvasOp::okStretchDraw:
      if (ASource) ACanvas.StretchDraw(AOp.X1, AOp.Y1, AOp.X2, AOp.Y2, *ASource);
      break;
    case TCanvasOp::okDraw:
      if (ASource) ACanvas.Draw(AOp.X1, AOp.Y1, *ASource);
      break;
  }
}

// Names the GDI call to repeat when a comparison fails, with the pen width where the pen draws.
// The longest text, a Chord with eight numbers of 11 characters, takes 126 characters and fits the
// buffer.
std::string Describe(const TCanvasOp& AOp) {
  char s[200];
  switch (AOp.Kind) {
    case TCanvasOp::okMoveTo: std::snprintf(s, sizeof s, "MoveToEx(%d, %d)", AOp.X1, AOp.Y1); break;
    case TCanvasOp::okLineTo:
      std::snprintf(s, sizeof s, "pen %d: MoveToEx(%d, %d) LineTo(%d, %d)", AOp.PenWidth, AOp.X1, AOp.Y1, AOp.X2,
                    AOp.Y2);
      break;
    case TCanvasOp::okFillRect:
      std::snprintf(s, sizeof s, "FillRect(%d, %d, %d, %d)", AOp.X1, AOp.Y1, AOp.X2, AOp.Y2);
      break;
    case TCanvasOp::okEllipse:
      std::snprintf(s, sizeof s, "pen %d: Ellipse(%d, %d, %d, %d)", AOp.PenWidth, AOp.X1, AOp.Y1, AOp.X2, AOp.Y2);
      break;
    case TCanvasOp::okPie:
    case TCanvasOp::okChord:
      std::snprintf(s, sizeof s, "pen %d: %s(%d, %d, %d, %d, %d, %d, %d, %d)", AOp.PenWidth,
                    AOp.Kind == TCanvasOp::okPie ? "Pie" : "Chord", AOp.X1, AOp.Y1, AOp.X2, AOp.Y2, AOp.X3, AOp.Y3,
                    AOp.X4, AOp.Y4);
      break;
    case TCanvasOp::okPixel: std::snprintf(s, sizeof s, "SetPixel(%d, %d)", AOp.X1, AOp.Y1); break;
    case TCanvasOp::okStretchDraw:
      // Prints a size where the operation holds corners, as StretchBlt itself takes one: X1 = 10
      // and X2 = 42 show as 32.
      std::snprintf(s, sizeof s, "StretchBlt(%d, %d, %d x %d)", AOp.X1, AOp.Y1, AOp.X2 - AOp.X1, AOp.Y2 - AOp.Y1);
      break;
    case TCanvasOp::okDraw: std::snprintf(s, sizeof s, "BitBlt(%d, %d)", AOp.X1, AOp.Y1); break;
  }
  return s;
}

namespace {
// The inverse of the byte order in Clear: 0x11, 0x22, 0x33 in memory becomes 0x112233.
TColor ColorAt(const unsigned char* AP) { return TColor{AP[2]} | TColor{AP[1]} << 8 | TColor{AP[0]} << 16; }
}  // namespace

// Lists the differing pixels row by row. The loops take their bounds from the canvas, so the GDI
// surface must be at least as large.
std::vector<TPixelDifference> Differences(const TBitmap& ACanvas, const TGdiSurface& AGdi) {
  std::vector<TPixelDifference> diffs;
  for (int y = 0; y < ACanvas.Height(); ++y) {
    const unsigned char *c = ACanvas.Scanline(y), *g = AGdi.Scanline(y);
    // Equal rows are skipped in one comparison, which covers width * 3 bytes and so ignores the
    // padding at the row's end.
    if (std::memcmp(c, g, static_cast<size_t>(ACanvas.Width()) * 3) == 0) continue;
    for (int x = 0; x < ACanvas.Width(); ++x)
      if (std::memcmp(c + 3 * x, g + 3 * x, 3) != 0) diffs.push_back({x, y, ColorAt(c + 3 * x), ColorAt(g + 3 * x)});
  }
  return diffs;
}

// The count covers the whole list, while at most AMax pixels are spelled out: three differences
// with AMax = 2 give "3 pixels differ:", two entries parted by a semicolon, then "; ...". Colours
// print as TColor values, so pure red reads 0x0000FF.
std::string Report(const std::vector<TPixelDifference>& ADiffs, size_t AMax) {
  std::string s = std::to_string(ADiffs.size()) + " pixels differ";
  for (size_t i = 0; i < ADiffs.size() && i < AMax; ++i) {
    char one[96];
    std::snprintf(one, sizeof one, "%s (%d, %d): canvas 0x%06X, GDI 0x%06X", i == 0 ? ":" : ";", ADiffs[i].X,
                  ADiffs[i].Y, static_cast<unsigned>(ADiffs[i].Canvas), static_cast<unsigned>(ADiffs[i].Gdi));
    s += one;
  }
  if (ADiffs.size() > AMax) s += "; ...";
  return s;
}

std::string Picture(const TBitmap& ACanvas, const TGdiSurface& AGdi, TColor ABackground) {
  // The box starts inside out, so the first pixel that is not background on either side sets all
  // four edges. If x1 is still -1 after the loops, nothing was drawn and the result is empty.
  int x0 = ACanvas.Width(), y0 = ACanvas.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < ACanvas.Height(); ++y)
    for (int x = 0; x < ACanvas.Width(); ++x)
      if (ColorAt(ACanvas.Scanline(y) + 3 * x) != ABackground || ColorAt(AGdi.Scanline(y) + 3 * x) != ABackground) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  std::string s;
  if (x1 < 0) return s;
  // One pixel of margin, clamped to the bitmap, shows the background around the shape.
  x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
  x1 = std::min(x1 + 1, ACanvas.Width() - 1), y1 = std::min(y1 + 1, ACanvas.Height() - 1);
  // Both ends are inclusive, so at most 101 columns and 61 rows are printed, counted from the top
  // left corner of the box.
  if (x1 - x0 > 100) x1 = x0 + 100;
  if (y1 - y0 > 60) y1 = y0 + 60;
  char head[64];
  std::snprintf(head, sizeof head, "from (%d, %d):\n", x0, y0);
  s += head;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const TColor c = ColorAt(ACanvas.Scanline(y) + 3 * x), g = ColorAt(AGdi.Scanline(y) + 3 * x);
      // '.' is background in both and '#' the same drawn colour; 'g' was drawn by GDI alone, 'c'
      // by the canvas alone, and 'x' by both in different colours.
      s += c == g ? (c == ABackground ? '.' : '#') : c == ABackground ? 'g' : g == ABackground ? 'c' : 'x';
    }
    s += '\n';
  }
  return s;
}
