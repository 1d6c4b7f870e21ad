// canvas.cpp -- the rasteriser behind TCanvas (placeholder until the rasteriser lands).
#include "platform/canvas.h"

#include <cstring>

// Gives a bitmap zeroed pixel storage and turns drawing calls into TCanvasOp entries for an
// attached recorder. Lines and shapes go through Record, which adds the current pen and brush, so
// these must be set before the call. The canvas keeps the pen position, which links a MoveTo to
// the LineTo calls after it.
TBitmap::TBitmap() : FCanvas(*this) {}

void TBitmap::SetSize(int AWidth, int AHeight) {
  FWidth = AWidth < 0 ? 0 : AWidth;
  FHeight = AHeight < 0 ? 0 : AHeight;
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
  FStride = (FWidth * 3 + 3) & ~3;
  // The extra byte keeps the buffer non-empty even at size zero. Resizing clears the old picture.
  FPixels.assign(static_cast<size_t>(FStride) * FHeight + 1, 0);
}

void TCanvas::Record(TCanvasOp::TKind AKind, int AX1, int AY1, int AX2, int AY2, int AX3, int AY3, int AX4,
                     int AY4) {
  if (!FRecorder) return;
  FRecorder->push_back(TCanvasOp{AKind, AX1, AY1, AX2, AY2, AX3, AY3, AX4, AY4, Pen.Color, Pen.Width, Brush.Color});
}

void TCanvas::MoveTo(int AX, int AY) {
  Record(TCanvasOp::okMoveTo, AX, AY, AX, AY);
  FPenX = AX;
  FPenY = AY;
}
void TCanvas::LineTo(int AX, int AY) {
  Record(TCanvasOp::okLineTo, FPenX, FPenY, AX, AY);
  FPenX = AX;
  FPenY = AY;
}
void TCanvas::FillRect(int ALeft, int ATop, int ARight, int ABottom) {
  Record(TCanvasOp::okFillRect, ALeft, ATop, ARight, ABottom);
}
void TCanvas::Ellipse(int ALeft, int ATop, int ARight, int ABottom) {
  Record(TCanvasOp::okEllipse, ALeft, ATop, ARight, ABottom);
}
void TCanvas::Pie(int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1, int AX2, int AY2) {
  Record(TCanvasOp::okPie, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2);
}
void TCanvas::Chord(int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1, int AX2, int AY2) {
  Record(TCanvasOp::okChord, ALeft, ATop, ARight, ABottom, AX1, AY1, AX2, AY2);
}
void TCanvas::StretchDraw(int ALeft, int ATop, int ARight, int ABottom, const TBitmap&) {
  Record(TCanvasOp::okStretchDraw, ALeft, ATop, ARight, ABottom);
}
TColor TCanvas::Pixel(int, int) const { return 0; }
void TCanvas::SetPixel(int AX, int AY, TColor AColor) {
  // AColor takes the slot that holds Brush.Color in the other operations.
  if (FRecorder) FRecorder->push_back(TCanvasOp{TCanvasOp::okPixel, AX, AY, AX, AY, 0, 0, 0, 0, Pen.Color, Pen.Width, AColor});
}
