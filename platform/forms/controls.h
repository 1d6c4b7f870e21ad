// controls.h -- a picture and a text label, drawn by the form that holds them onto its own bitmap.
#pragma once

#include <string>

#include "platform/neutral/canvas.h"

struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// Where a picture of APictureWidth x APictureHeight lands in a box of ABoxWidth x ABoxHeight when
// stretched proportionally and not centred: the largest size with the ratio kept, each side cut to
// whole pixels, at the box's top left. A landscape picture first takes the box's width and a
// portrait one its height; the other side is tried only when the cut size does not fit, so a
// picture within a pixel of the box's ratio fills it exactly.
TBounds FitProportional(int APictureWidth, int APictureHeight, int ABoxWidth, int ABoxHeight);

// A picture filling its bounds, stretched proportionally from the top left. The scaled copy is
// made once, when the picture or the bounds change, by averaging the source pixels each
// destination pixel covers (smooth when shrinking, blocky with soft seams when enlarging).
class TImage {
 public:
  TBounds Bounds;
  bool Stretch = true;
  bool Proportional = true;

  // Takes a copy of APicture (an empty bitmap: no picture).
  void SetPicture(const TBitmap& APicture);
  // The picture's own bitmap, emptied, to be filled in place: a large picture is never copied.
  TBitmap& NewPicture();
  bool HasPicture() const { return FPicture.Width() > 0 && FPicture.Height() > 0; }
  // The picture's rectangle inside the bounds, relative to them.
  TBounds PictureRect() const;
  // Draws the scaled picture at its place in ATarget; the rest of the bounds is left as it is.
  void Paint(TBitmap& ATarget);

 private:
  void Rescale();

  TBitmap FPicture;
  TBitmap FScaled;
  TBounds FScaledFor;  // the rectangle FScaled was made for
};

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// A font size in points as pixels at 96 pixels per inch, whatever the screen: every bitmap is in
// device pixels. Halves round up.
int PointsToPixels(int APoints);

struct TFont {
  std::string Name = "Segoe UI";
  int Size = 9;  // points, at 96 pixels per inch
  bool Bold = false;
  TColor Color = 0;
};

// One line of text in a fixed box (it never sizes itself to the text), starting at the box's top,
// clipped to it.
class TLabel {
 public:
  TBounds Bounds;
  bool Transparent = true;  // only the letters are drawn; whatever lies below shows around them
  TColor Color = 0;         // the box's background when not transparent
  TAlignment Alignment = taLeftJustify;
  TFont Font;
  std::string Caption;  // UTF-8

  // Draws the caption into ATarget: the system's letters in the font's colour, over what lies below.
  void Paint(TBitmap& ATarget) const;
};
