// sprites.cpp -- Gob, the ghosts and the cherries, drawn with plain canvas shapes.
//
// None of these sets the pen width: outlines take whatever width the drawing before them left.
#include <cmath>
#include <numbers>

#include "game/form.h"
#include "platform/neutral/rtl.h"

namespace {

constexpr TColor GobColor = 0x0028EBFF;
constexpr TColor FrightBlue = 0x00FF4B2D;
constexpr TColor FrightWhite = 0x00FFFFFF;
constexpr TColor FrightFace = 0x00AABEFF;
constexpr TColor EyeWhite = 0x00FFFFFF;
constexpr TColor PupilColor = 0x00DC3C14;
constexpr TColor StalkGlow = 0x001E6E14;
constexpr TColor StalkCore = 0x006EFF50;
constexpr TColor CherryColor = 0x00372DFF;

constexpr double FullDiscMouth = 0.02;
constexpr double VanishedMouth = std::numbers::pi - 0.05;
constexpr double FrightFlashTime = 2.2;  // seconds of fright left when the ghosts start flashing

void SetFill(TCanvas& ACanvas, TColor AColor) {
  ACanvas.Brush.Color = AColor;
  ACanvas.Pen.Color = AColor;
}

void EllipseBox(TCanvas& ACanvas, double ALeft, double ATop, double ARight, double ABottom) {
  ACanvas.Ellipse(rtl::Round(ALeft), rtl::Round(ATop), rtl::Round(ARight), rtl::Round(ABottom));
}

void FillBox(TCanvas& ACanvas, double ALeft, double ATop, double ARight, double ABottom) {
  ACanvas.FillRect(rtl::Round(ALeft), rtl::Round(ATop), rtl::Round(ARight), rtl::Round(ABottom));
}

}  // namespace

void TForm1::DrawGob(TCanvas& ACanvas, int ADir, double ACX, double ACY, double ARadius, double AMouth) const {
  double facing;
  switch (ADir) {
    case DirUp: facing = std::numbers::pi / 2; break;
    case DirRight: facing = 0; break;
    case DirLeft: facing = std::numbers::pi; break;
    default: facing = 3 * std::numbers::pi / 2; break;
  }
  const int left = rtl::Round(ACX - ARadius), top = rtl::Round(ACY - ARadius);
  const int right = rtl::Round(ACX + ARadius), bottom = rtl::Round(ACY + ARadius);
  if (AMouth <= FullDiscMouth) {
    SetFill(ACanvas, GobColor);
    ACanvas.Ellipse(left, top, right, bottom);
    return;
  }
  if (AMouth >= VanishedMouth) return;
  // The ray points sit 50 px out whatever the radius: only their direction counts.
  const double a1 = facing + AMouth;
  const double a2 = facing - AMouth;
  SetFill(ACanvas, GobColor);
  ACanvas.Pie(left, top, right, bottom, rtl::Round(ACX + 50 * std::cos(a1)), rtl::Round(ACY - 50 * std::sin(a1)),
              rtl::Round(ACX + 50 * std::cos(a2)), rtl::Round(ACY - 50 * std::sin(a2)));
}

void TForm1::DrawGhost(TCanvas& ACanvas, const TGhost& AGhost) const {
  const auto [cx, cy] = TileToStage(AGhost.X + 0.5, AGhost.Y + 0.5);
  const double t = FGameTime;

  TColor body = AGhost.ColorCore;
  if (AGhost.Mode == gmFrightened)
    body = FFrightTimer < FrightFlashTime && rtl::Frac(6 * t) > 0.5 ? FrightWhite : FrightBlue;

  if (AGhost.Mode != gmEaten) {
    SetFill(ACanvas, body);
    // Head: the upper half of a 20 px disc, closed by its diameter.
    ACanvas.Chord(rtl::Round(cx - 10), rtl::Round(cy - 10), rtl::Round(cx + 10), rtl::Round(cy + 10),
                  rtl::Round(cx + 10), rtl::Round(cy), rtl::Round(cx - 10), rtl::Round(cy));
    FillBox(ACanvas, cx - 10, cy, cx + 10, cy + 8);
    // The outer teeth and the middle one swing in opposite phase.
    const double w = 2 * std::sin(16 * t);
    FillBox(ACanvas, cx - 10, cy + 7, cx - 5, cy + 10 + w);
    FillBox(ACanvas, cx - 2, cy + 7, cx + 3, cy + 10 - w);
    FillBox(ACanvas, cx + 5, cy + 7, cx + 10, cy + 10 + w);
  }

  if (AGhost.Mode == gmFrightened) {
    // A frightened face does not follow the direction: two pale pixels and a wavering mouth.
    ACanvas.SetPixel(rtl::Round(cx - 4), rtl::Round(cy - 3), FrightFace);
    ACanvas.SetPixel(rtl::Round(cx + 4), rtl::Round(cy - 3), FrightFace);
    DrawGlowLine(ACanvas, body, cx - 6, cy + 4, cx + 6, cy + 4, FrightFace, 1);
    return;
  }
  // A stray direction must not read past the tables: such a ghost looks straight ahead.
  const bool known = AGhost.Dir >= 0 && AGhost.Dir < 4;
  const double dx = known ? 2 * DirDX[AGhost.Dir] : 0;
  const double dy = known ? 2 * DirDY[AGhost.Dir] : 0;
  SetFill(ACanvas, EyeWhite);
  EllipseBox(ACanvas, cx - 7, cy - 6, cx - 1, cy + 1);
  EllipseBox(ACanvas, cx + 1, cy - 6, cx + 7, cy + 1);
  SetFill(ACanvas, PupilColor);
  EllipseBox(ACanvas, cx - 5 + dx, cy - 4 + dy, cx - 2 + dx, cy - 1 + dy);
  EllipseBox(ACanvas, cx + 3 + dx, cy - 4 + dy, cx + 6 + dx, cy - 1 + dy);
}

void TForm1::DrawFruit(TCanvas& ACanvas, double AX, double AY) const {
  DrawGlowLine(ACanvas, StalkGlow, AX - 4, AY + 2, AX + 3, AY - 8, StalkCore, 1);
  DrawGlowLine(ACanvas, StalkGlow, AX + 5, AY + 4, AX + 3, AY - 8, StalkCore, 1);
  // The cherries' outlines are 1 px wide, as the stalks leave the pen.
  SetFill(ACanvas, CherryColor);
  EllipseBox(ACanvas, AX - 9, AY - 2, AX, AY + 7);
  EllipseBox(ACanvas, AX + 1, AY, AX + 10, AY + 9);
}
