// gdi_reference.h -- one canvas call drawn twice, by the canvas and by real GDI on a 24-bit DIB
// section in a memory DC, and the pixels where the two pictures differ.
#pragma once

#include <string>
#include <vector>

#include "platform/neutral/canvas.h"

// A top-down 24-bit DIB section selected into a memory DC: the same rows, padding and byte order
// as a TBitmap, so the two compare byte for byte.
class TGdiSurface {
 public:
  TGdiSurface(int AWidth, int AHeight);
  ~TGdiSurface();
  TGdiSurface(const TGdiSurface&) = delete;
  TGdiSurface& operator=(const TGdiSurface&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Ok() const { return FBits != nullptr; }
  const unsigned char* Scanline(int AY) const { return FBits + static_cast<size_t>(AY) * FStride; }
  unsigned char* Scanline(int AY) { return FBits + static_cast<size_t>(AY) * FStride; }
  void Clear(TColor AColor);
  // The op as GDI calls: a PS_SOLID pen of the op's width and colour, a solid brush, the DC's
  // defaults otherwise. A stretch takes ASource (the op's source bitmap) in COLORONCOLOR mode.
  void Draw(const TCanvasOp& AOp, const TBitmap* ASource = nullptr);

 private:
  void* FDC = nullptr;
  void* FBitmap = nullptr;
  void* FOldBitmap = nullptr;
  unsigned char* FBits = nullptr;
  int FWidth, FHeight, FStride;
};

// The op on the canvas, as the game would call it.
void DrawOnCanvas(TCanvas& ACanvas, const TCanvasOp& AOp, const TBitmap* ASource = nullptr);

std::string Describe(const TCanvasOp& AOp);

struct TPixelDifference {
  int X, Y;
  TColor Canvas, Gdi;
};
// Every pixel where the two differ (sizes must match).
std::vector<TPixelDifference> Differences(const TBitmap& ACanvas, const TGdiSurface& AGdi);
// "N pixels differ, first (x, y): canvas 0x.. GDI 0x.., ..." listing up to AMax of them.
std::string Report(const std::vector<TPixelDifference>& ADiffs, size_t AMax = 8);
// A picture of the differences around them, for the eye: '.' alike, 'c' only the canvas drew
// a colour other than the background, 'g' only GDI did, 'x' both drew but differ.
std::string Picture(const TBitmap& ACanvas, const TGdiSurface& AGdi, TColor ABackground);
