// canvas_rect.cpp -- the bitmap, FillRect and single pixels.
#include "platform/neutral/canvas_internal.h"

using namespace canvas_internal;

TBitmap::TBitmap() : FCanvas(*this) {}

void TBitmap::SetSize(int AWidth, int AHeight) {
  FWidth = AWidth < 0 ? 0 : AWidth;
  FHeight = AHeight < 0 ? 0 : AHeight;
  FStride = (FWidth * 3 + 3) & ~3;
  FPixels.assign(static_cast<size_t>(FStride) * FHeight + 1, 0);
}

void TCanvas::Append(const TCanvasOp& AOp) { FRecorder->push_back(AOp); }

void TCanvas::FillRect(int ALeft, int ATop, int ARight, int ABottom) {
  Record(TCanvasOp::okFillRect, Brush.Color, ALeft, ATop, ARight, ABottom);
  const TTarget target = TargetOf(FBitmap);
  // As GDI fills it: the left and top edges included and the right and bottom ones left out, even
  // where the right lies left of the left.
  TPixelBox box{ALeft, ATop, int64_t{ARight} - 1, int64_t{ABottom} - 1};
  if (ALeft > ARight) box.X0 = int64_t{ARight} + 1, box.X1 = ALeft;
  if (ATop > ABottom) box.Y0 = int64_t{ABottom} + 1, box.Y1 = ATop;
  if (!target.Clip(box)) return;
  const TSpanColor color = MakeSpanColor(Brush.Color);
  if (color.Flat && box.X0 == 0 && box.X1 == target.Width - 1 && target.Stride == target.Width * 3) {
    // Whole unpadded rows, as when the stage is cleared: one block.
    std::memset(target.At(0, box.Y0), color.Bytes()[0], static_cast<size_t>(target.Stride * (box.Y1 - box.Y0 + 1)));
    return;
  }
  for (int64_t y = box.Y0; y <= box.Y1; ++y) FillSpan(target.At(box.X0, y), box.X1 - box.X0 + 1, color);
}

TColor TCanvas::Pixel(int AX, int AY) const {
  if (AX < 0 || AY < 0 || AX >= FBitmap.Width() || AY >= FBitmap.Height()) return 0;
  const uint8_t* p = FBitmap.Scanline(AY) + AX * 3;
  return TColor{p[2]} | TColor{p[1]} << 8 | TColor{p[0]} << 16;
}

void TCanvas::SetPixel(int AX, int AY, TColor AColor) {
  Record(TCanvasOp::okPixel, AColor, AX, AY, AX, AY);
  const TTarget target = TargetOf(FBitmap);
  TPixelBox box{AX, AY, AX, AY};
  if (!target.Clip(box)) return;
  uint8_t* p = target.At(AX, AY);
  p[0] = static_cast<uint8_t>(AColor >> 16);
  p[1] = static_cast<uint8_t>(AColor >> 8);
  p[2] = static_cast<uint8_t>(AColor);
}
