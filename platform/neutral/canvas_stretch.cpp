// canvas_stretch.cpp -- StretchDraw and Draw: bitmaps copied scaled or unscaled.
#include "platform/neutral/canvas_internal.h"

using namespace canvas_internal;

namespace {

// Copies a row. Fixed 64-byte blocks keep clear of the library's string-move path, which is
// several times slower than plain vector moves on some processors for row-sized copies.
inline void CopyRow(uint8_t* ADst, const uint8_t* ASrc, size_t ABytes) {
  while (ABytes >= 64) {
    std::memcpy(ADst, ASrc, 64);
    ADst += 64;
    ASrc += 64;
    ABytes -= 64;
  }
  std::memcpy(ADst, ASrc, ABytes);
}

// The source pixel that destination pixel AAt (counted from the rectangle's edge) takes when ASource
// pixels are spread over ADest, as GDI's COLORONCOLOR stretch picks them. Enlarging, it is the one
// under the pixel's centre, the one before when the centre falls on a boundary. Shrinking, GDI keeps
// the source pixel nearest the group's far edge for columns and nearest its near edge for rows
// (both as rounded, halves going up), and a one-pixel-wide destination the last but one column.
inline int64_t StretchSource(int64_t AAt, int64_t ASource, int64_t ADest, bool AColumn) {
  if (ADest >= ASource) return ((2 * AAt + 1) * ASource - 1) / (2 * ADest);
  if (!AColumn) return (2 * AAt * ASource + ADest) / (2 * ADest);
  if (ADest == 1) return ASource - 2;
  return (2 * (AAt + 1) * ASource - ADest) / (2 * ADest);
}

}  // namespace

void TCanvas::StretchDraw(int ALeft, int ATop, int ARight, int ABottom, const TBitmap& ASource) {
  Record(TCanvasOp::okStretchDraw, Brush.Color, ALeft, ATop, ARight, ABottom);
  const int64_t sw = ASource.Width(), sh = ASource.Height();
  const int64_t dw = int64_t{ARight} - ALeft, dh = int64_t{ABottom} - ATop;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || &ASource == &FBitmap) return;
  const TTarget target = TargetOf(FBitmap);
  TPixelBox box{ALeft, ATop, int64_t{ARight} - 1, int64_t{ABottom} - 1};
  if (!target.Clip(box)) return;
  const int64_t x0 = box.X0, x1 = box.X1 + 1, y0 = box.Y0, y1 = box.Y1 + 1;
  const int64_t n = x1 - x0;
  const size_t rowBytes = static_cast<size_t>(n) * 3;

  // Destination column x takes source column StretchSource(x - left). Wherever
  // neighbouring destination pixels take neighbouring source pixels the row is a plain copy, so the
  // row is cut into pieces of at most 5 such pixels, each moved with one 16-byte copy that runs
  // into the next piece, which rewrites it. The table holds each piece's source and destination
  // byte offsets and is rebuilt only when the mapping changes. The last pieces, whose 16 bytes
  // would pass the end of either row, are copied exactly.
  const TStretchKey key{ALeft, ARight, x0, x1, sw};
  if (!(key == FStretchKey)) {
    FStretchPieces.resize(static_cast<size_t>(2 * n + 2));
    int* piece = FStretchPieces.data();
    int64_t next = -1;  // the source column that would continue the current piece
    int64_t pieceStart = 0;
    for (int64_t j = 0; j < n; ++j) {
      const int64_t col = StretchSource(x0 + j - ALeft, sw, dw, true);
      if (col != next || j - pieceStart == 5) {
        *piece++ = static_cast<int>(3 * col);
        *piece++ = static_cast<int>(3 * j);
        pieceStart = j;
      }
      next = col + 1;
    }
    // A closing entry: where the last piece ends.
    *piece++ = static_cast<int>(3 * next);
    *piece++ = static_cast<int>(3 * n);
    FStretchCount = (piece - FStretchPieces.data()) / 2 - 1;
    FStretchFast = 0;
    while (FStretchFast < FStretchCount && FStretchPieces[2 * FStretchFast] + 16 <= 3 * sw &&
           FStretchPieces[2 * FStretchFast + 1] + 16 <= static_cast<int64_t>(rowBytes))
      ++FStretchFast;
    FStretchKey = key;
  }
  const int* pieces = FStretchPieces.data();
  const int64_t fast = FStretchFast, count = FStretchCount;
  const bool sameWidth = dw == sw;

  int64_t lastSource = -1;
  const uint8_t* lastRow = nullptr;
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t sy = StretchSource(y - ATop, sh, dh, false);
    uint8_t* dst = target.At(x0, y);
    if (sy == lastSource) {
      // A repeated source row: copy the row just scaled.
      CopyRow(dst, lastRow, rowBytes);
      continue;
    }
    const uint8_t* src = ASource.Scanline(static_cast<int>(sy));
    if (sameWidth) {
      CopyRow(dst, src + pieces[0], rowBytes);
    } else {
      int64_t i = 0;
      for (; i < fast; ++i) {
        uint64_t pair;  // the source offset in the low half, the destination's in the high one
        std::memcpy(&pair, pieces + 2 * i, 8);
        if constexpr (std::endian::native == std::endian::big) pair = pair << 32 | pair >> 32;
        std::memcpy(dst + (pair >> 32), src + static_cast<uint32_t>(pair), 16);
      }
      for (; i < count; ++i)
        std::memcpy(dst + pieces[2 * i + 1], src + pieces[2 * i],
                    static_cast<size_t>(pieces[2 * i + 3] - pieces[2 * i + 1]));
    }
    lastSource = sy;
    lastRow = dst;
  }
}

void TCanvas::Draw(int AX, int AY, const TBitmap& ASource) {
  Record(TCanvasOp::okDraw, Brush.Color, AX, AY, AX + ASource.Width(), AY + ASource.Height());
  if (&ASource == &FBitmap) return;
  const TTarget target = TargetOf(FBitmap);
  TPixelBox box{AX, AY, int64_t{AX} + ASource.Width() - 1, int64_t{AY} + ASource.Height() - 1};
  if (!target.Clip(box)) return;
  const size_t bytes = static_cast<size_t>(box.X1 - box.X0 + 1) * 3;
  for (int64_t y = box.Y0; y <= box.Y1; ++y)
    std::memcpy(target.At(box.X0, y), ASource.Scanline(static_cast<int>(y - AY)) + (box.X0 - AX) * 3, bytes);
}
