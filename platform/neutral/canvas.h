// canvas.h -- a 24-bit bitmap and the aliased canvas the game draws with.
//
// Pixel rules (pixel (x, y) covers the square [x, x+1) x [y, y+1); its centre is (x + 0.5, y + 0.5)):
//  * FillRect(l, t, r, b) fills the pixels l <= x < r, t <= y < b with the brush: left and top
//    edges included, right and bottom excluded. Where r < l it fills r < x <= l (and so for t, b),
//    as GDI does; an empty rectangle fills nothing.
//  * Lines (MoveTo, LineTo) use the pen and are drawn as GDI draws them. Width <= 1: a Bresenham
//    line from the start point up to, not including, the end point (a line of no length draws
//    nothing); at each step along the longer axis the other coordinate is the exact one rounded to
//    the nearest pixel, an exact half going to the smaller coordinate whichever way the line runs.
//    Width w >= 2 (at most 1024): a round cap at each end point p, the width-1 Ellipse of the
//    w x w box with top-left corner p - (w/2, w/2) (w/2 rounded down), and between them a band:
//    horizontal and vertical lines the w rows (or columns) of the caps' box; any other line a
//    parallelogram along the segment whose sides are off it by n = w/2 (dy, -dx) / |(dx, dy)|
//    taken pointing right (x > 0), that side's offset rounded strictly outwards (to the next whole
//    number beyond, even from a whole number) and the other side's -n rounded half away from zero,
//    filled as GDI fills polygons (a pixel is in when its own coordinates are, left and top edges
//    included). So a horizontal line is exactly w rows thick at every width. LineTo moves the pen
//    position to its end point. An end point farther out than 2^20 is first moved along the line
//    to near the bitmap (rounded).
//  * Ellipse, Pie and Chord take a bounding box (l, t, r, b) like FillRect (an inverted box is
//    turned round; coordinates are limited to +-2^20).
//    An Ellipse is drawn as GDI draws it. With a pen of width 1 or less: about the box's centre,
//    in half pixels (a w x h box gives A = w - 1, B = h - 1, pixel offsets X = A, A - 2, ... and
//    F(X, Y) = B^2 X^2 + A^2 Y^2 - A^2 B^2), one quadrant's outline is walked from the middle
//    row's outermost pixel towards the top, each step to whichever of the pixel above, the one
//    diagonally inwards and the one inwards has the smallest |F| (a tie going diagonally, then
//    up), never past the top row, ending on the middle column; with two middle columns it goes on
//    up them while their centres lie inside the ellipse. Each row of the figure reaches to the
//    walk's outermost pixel in it, mirrored into all four quadrants (so a tall thin box's top and
//    bottom rows may stay empty). The figure's pixels with a 4-neighbour outside it take the pen,
//    the rest the brush. A box at most 2 wide or 2 high is filled with the pen; a 1 x 1 box draws
//    nothing; a box over 32768 wide or high is not walked: each row and column reaches the
//    pixel nearest where the ellipse crosses it (a tie inwards). With a pen of width w >= 2 the
//    same width-1 figure takes the brush, and the walk, mirrored into the four quadrants and
//    closed, is stroked by the wide pen as a polyline of wide lines (a cap at every pixel, a
//    parallelogram across every diagonal step); a 1 x 1 box is one cap. (In the rows a tall thin
//    box leaves empty GDI also paints brush spans that depend on what it drew before, up to whole
//    bitmap rows: not copied.)
//  * Pie and Chord are polygons, drawn as GDI draws them, through an arc of that width-1 outline
//    (and C = ((l + r) / 2, (t + b) / 2), rounded down, for a Pie). The outline is held as GDI
//    holds it: the four quadrants' walks one after another, counter-clockwise as seen on the
//    screen from the right (the walk up the right, mirrored across the top, down the left and
//    back along the bottom), so a pixel on an axis is held once by each quadrant beside it. A box
//    at most 2 wide is walked along its middle row or rows alone (though its Ellipse fills it).
//    Each held pixel is at the angle of its offset from its quadrant's innermost pixel (the
//    centre pixel where the side is odd), not from the centre; that innermost pixel itself (only
//    where a side is 1 or 2) is at the end of an upper quadrant and the start of a lower one. A
//    ray's angle is that of its point's offset from C. A ray picks the first held pixel at or past
//    its angle (strictly past for rays below the x axis), or none. The arc runs from the first
//    ray's pick up to, not including, the second's, going round the order with one empty place
//    after its last pixel: both picks alike give the whole ring (so a Chord that cuts nothing
//    away is the Ellipse where both sides are over 2), none for the first starts the arc at the
//    order's first pixel, and none for the first with the second on that first pixel leaves it
//    empty.
//    Pie: the arc's pixels, then lines of the pen from its last pixel to C and from C to its first
//    (drawn as LineTo draws them); Chord: one line from its last pixel to its first. The brush
//    fills the polygon, as GDI fills polygons (a pixel is in when its own coordinates are, left
//    and top edges included), the pen drawn over it. A wide pen strokes the arc as the Ellipse's
//    outline is stroked, and the lines as wide lines. An empty arc draws nothing; so do corners
//    that are all one pixel, except, where there are at least two, a wide pen's dot.
//  * Pixels[x][y] reads or writes one pixel; outside the bitmap a write does nothing and a read
//    gives 0.
//  * StretchDraw(l, t, r, b, src) scales src into the rectangle with no smoothing, picking pixels as
//    GDI's StretchBlt does in COLORONCOLOR mode, so rows and columns are dropped or repeated. Along
//    an axis of n destination and m source pixels, destination pixel i (counted from l or t) takes
//    source pixel ceil((i + 0.5) m / n) - 1 when n >= m (the one under its centre, the one before on
//    a boundary); when n < m, rows take floor(i m / n + 0.5) and columns floor((i + 1) m / n - 0.5),
//    a one-pixel-wide destination column m - 2. An empty or inverted rectangle, an empty source, or
//    the bitmap itself as source draws nothing.
//  * Everything is clipped to the bitmap, row padding and the spare byte are never written, and
//    nothing allocates while drawing (StretchDraw's row plan only when the mapping grows).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using TColor = uint32_t;  // 0x00BBGGRR

class TBitmap;

// One recorded canvas operation, for tests that check what was drawn rather than the pixels.
struct TCanvasOp {
  enum TKind : uint8_t { okMoveTo, okLineTo, okFillRect, okEllipse, okPie, okChord, okPixel, okStretchDraw, okDraw };
  TKind Kind;
  int X1, Y1, X2, Y2;  // MoveTo/LineTo/Pixel: the point in X1, Y1 (LineTo: from X1, Y1 to X2, Y2); others: the box
  int X3, Y3, X4, Y4;  // Pie/Chord: the two ray points
  TColor PenColor;
  int PenWidth;
  TColor BrushColor;  // for okPixel: the pixel's colour
};

// A scaled row in 16-byte chunks: chunk i is one 16-byte load from the source row at byte
// Sources[i], its bytes picked by Picks[i] and stored at byte 16 i of the destination row, the last
// chunk at the row's end instead (overlapping the one before). Empty where some chunk's bytes
// come from 16 or more bytes apart in the source, as when shrinking.
struct TStretchChunks {
  std::vector<std::array<uint8_t, 16>> Picks;
  std::vector<int32_t> Sources;
};

// The outlines of the last few Pie and Chord boxes and wide-pen Ellipses drawn, by size
// (canvas_round.cpp): made with the canvas, used from its thread only.
struct TRoundShapes;

class TCanvas {
 public:
  explicit TCanvas(TBitmap& ABitmap);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  struct TPen {
    TColor Color = 0;
    int Width = 1;
  } Pen;
  struct TBrush {
    TColor Color = 0x00FFFFFF;
  } Brush;

  // Inline: the walls take a MoveTo before every LineTo.
  void MoveTo(int AX, int AY) {
    Record(TCanvasOp::okMoveTo, Brush.Color, AX, AY, AX, AY);
    FPenX = AX;
    FPenY = AY;
  }
  void LineTo(int AX, int AY);
  void FillRect(int ALeft, int ATop, int ARight, int ABottom);
  void Ellipse(int ALeft, int ATop, int ARight, int ABottom);
  void Pie(int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1, int AX2, int AY2);
  void Chord(int ALeft, int ATop, int ARight, int ABottom, int AX1, int AY1, int AX2, int AY2);
  void StretchDraw(int ALeft, int ATop, int ARight, int ABottom, const TBitmap& ASource);
  // Copies ASource unscaled with its top-left corner at (AX, AY).
  void Draw(int AX, int AY, const TBitmap& ASource);

  TColor Pixel(int AX, int AY) const;
  void SetPixel(int AX, int AY, TColor AColor);

  int PenX() const { return FPenX; }
  int PenY() const { return FPenY; }

  // While set, every operation is also appended here (tests only: appending allocates).
  void SetRecorder(std::vector<TCanvasOp>* ARecorder) { FRecorder = ARecorder; }

 private:
  // AFill: the brush colour, or a pixel's own colour. Drawing without a recorder pays one test.
  void Record(TCanvasOp::TKind AKind, TColor AFill, int AX1, int AY1, int AX2, int AY2, int AX3 = 0, int AY3 = 0,
              int AX4 = 0, int AY4 = 0) {
    if (FRecorder) Append(TCanvasOp{AKind, AX1, AY1, AX2, AY2, AX3, AY3, AX4, AY4, Pen.Color, Pen.Width, AFill});
  }
  void Append(const TCanvasOp& AOp);

  TBitmap& FBitmap;
  int FPenX = 0;
  int FPenY = 0;
  std::vector<TCanvasOp>* FRecorder = nullptr;
  // StretchDraw's row plan and the mapping it was built for: pieces of a row that copy straight
  // from the source, as pairs of byte offsets (source, destination), closed by the row's end; the
  // first FStretchFast of them may be moved in whole 16-byte blocks.
  struct TStretchKey {
    int64_t Left = 0, Right = 0, First = 0, Last = 0, SourceWidth = -1;
    bool operator==(const TStretchKey&) const = default;
  } FStretchKey;
  std::vector<int> FStretchPieces;
  int64_t FStretchCount = 0;
  int64_t FStretchFast = 0;
  TStretchChunks FStretchChunks;  // the same plan in chunks
  std::unique_ptr<TRoundShapes> FRoundShapes;
};

// A top-down 24-bit picture, blue-green-red, rows padded to 4 bytes like a device-independent bitmap.
class TBitmap {
 public:
  TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Resizes; the contents become black. Sizes below 0 count as 0.
  void SetSize(int AWidth, int AHeight);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Stride() const { return FStride; }
  uint8_t* Scanline(int AY) { return FPixels.data() + static_cast<size_t>(AY) * FStride; }
  const uint8_t* Scanline(int AY) const { return FPixels.data() + static_cast<size_t>(AY) * FStride; }
  uint8_t* Bits() { return FPixels.data(); }
  const uint8_t* Bits() const { return FPixels.data(); }

  TCanvas& Canvas() { return FCanvas; }

 private:
  int FWidth = 0;
  int FHeight = 0;
  int FStride = 0;
  std::vector<uint8_t> FPixels;  // one spare byte past the end lets the scalers store 4 bytes at a time
  TCanvas FCanvas;
};
