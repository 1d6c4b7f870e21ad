// strokefont.cpp -- the 13-segment stroke font that draws every text on the stage.
#include <cstdint>

#include "game/form.h"
#include "platform/neutral/rtl.h"

namespace {

// A glyph cell is 1 unit wide and 2 high, origin top-left; each segment runs from (u1, v1) to (u2, v2).
struct TSegment {
  double U1, V1, U2, V2;
};

constexpr TSegment StrokeSegments[13] = {
    {0, 0, 1, 0},      // 0 top
    {1, 0, 1, 1},      // 1 upper right
    {1, 1, 1, 2},      // 2 lower right
    {0, 2, 1, 2},      // 3 bottom
    {0, 1, 0, 2},      // 4 lower left
    {0, 0, 0, 1},      // 5 upper left
    {0, 1, 1, 1},      // 6 middle bar
    {0.5, 0, 0.5, 2},  // 7 centre stem
    {0, 0, 1, 2},      // 8 diagonal down
    {1, 0, 0, 2},      // 9 diagonal up
    {0.5, 1, 1, 2},    // 10 leg
    {0, 1, 1, 0},      // 11 upper arm
    {0, 1, 1, 2},      // 12 lower arm
};

constexpr uint16_t GlyphMask(char16_t AChar) {
  switch (AChar) {
    case u'0':
    case u'D':
    case u'O': return 0x003F;
    case u'1': return 0x0006;
    case u'2': return 0x005B;
    case u'3': return 0x004F;
    case u'4': return 0x0066;
    case u'5':
    case u'S': return 0x006D;
    case u'6':
    case u'G': return 0x007D;
    case u'7': return 0x0007;
    case u'8':
    case u'B': return 0x007F;
    case u'9': return 0x006F;
    case u'A': return 0x0077;
    case u'C': return 0x0039;
    case u'E': return 0x0079;
    case u'F': return 0x0071;
    case u'H': return 0x0076;
    case u'I':
    case u'!': return 0x0080;
    case u'K': return 0x1830;
    case u'L': return 0x0038;
    case u'M': return 0x00B7;
    case u'N': return 0x0136;
    case u'P': return 0x0073;
    case u'R': return 0x0473;
    case u'T': return 0x0081;
    case u'U': return 0x003E;
    case u'V': return 0x0222;
    case u'W': return 0x00BE;
    case u'Y': return 0x006E;
    case u'Z': return 0x0209;
    case u'-': return 0x0040;
    default: return 0;
  }
}

// The whole table, built once at compile time so a character costs one lookup.
struct TGlyphMasks {
  uint16_t Mask[128] = {};
  constexpr TGlyphMasks() {
    for (int c = 0; c < 128; ++c) Mask[c] = GlyphMask(static_cast<char16_t>(c));
  }
};
constexpr TGlyphMasks GlyphMasks;

constexpr char16_t CopyrightSign = u'\u00A9';
constexpr double Advance = 1.45;
constexpr double CopyrightAdvance = 1.55;
constexpr double Gap = 0.45;

struct TFontPoint {
  double U, V;
};
// An octagon that closes on its first point, then a "C" inside it; the ring reaches 0.1 past the cell.
constexpr TFontPoint CopyrightRing[9] = {{0.2, 0},   {0.8, 0},    {1.1, 0.5},  {1.1, 1.5}, {0.8, 2.0},
                                         {0.2, 2.0}, {-0.1, 1.5}, {-0.1, 0.5}, {0.2, 0}};
constexpr TFontPoint CopyrightC[4] = {{0.75, 0.55}, {0.3, 0.55}, {0.3, 1.45}, {0.75, 1.45}};

// Every point is rounded on its own from the unrounded pen position, never from a rounded cell.
struct TGlyphPen {
  TCanvas& Canvas;
  double CX, Y, Size;
  void MoveTo(double AU, double AV) const { Canvas.MoveTo(rtl::Round(CX + AU * Size), rtl::Round(Y + AV * Size)); }
  void LineTo(double AU, double AV) const { Canvas.LineTo(rtl::Round(CX + AU * Size), rtl::Round(Y + AV * Size)); }
  template <size_t N>
  void Polyline(const TFontPoint (&APoints)[N]) const {
    MoveTo(APoints[0].U, APoints[0].V);
    for (size_t i = 1; i < N; ++i) LineTo(APoints[i].U, APoints[i].V);
  }
};

}  // namespace

double TForm1::TextWidth(std::u16string_view AText, double ASize) const {
  if (AText.empty()) return 0;
  double width = 0;
  for (char16_t ch : AText) width += (ch == CopyrightSign ? CopyrightAdvance : Advance) * ASize;
  return width - Gap * ASize;
}

void TForm1::DrawStrokeText(TCanvas& ACanvas, std::u16string_view AText, double AX, double AY, double ASize,
                            TColor AColor) const {
  ACanvas.Pen.Color = AColor;
  ACanvas.Pen.Width = 2;
  TGlyphPen pen{ACanvas, AX, AY, ASize};
  for (char16_t ch : AText) {
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch & ~0x20);
    if (ch == CopyrightSign) {
      pen.Polyline(CopyrightRing);
      pen.Polyline(CopyrightC);
      pen.CX += CopyrightAdvance * ASize;
      continue;
    }
    if (ch == u'.') {
      pen.MoveTo(0.4, 1.8);
      pen.LineTo(0.6, 1.8);
    } else {
      const unsigned mask = ch < 128 ? GlyphMasks.Mask[ch] : 0;
      for (int i = 0; i < 13; ++i) {
        if (!(mask & (1u << i))) continue;
        const TSegment& s = StrokeSegments[i];
        pen.MoveTo(s.U1, s.V1);
        pen.LineTo(s.U2, s.V2);
      }
    }
    pen.CX += Advance * ASize;
  }
}

void TForm1::DrawStrokeTextGlow(TCanvas& ACanvas, std::u16string_view AText, double AX, double AY, double ASize,
                                TColor AGlowColor, TColor AColor) const {
  DrawStrokeText(ACanvas, AText, AX - 1, AY, ASize, AGlowColor);
  DrawStrokeText(ACanvas, AText, AX + 1, AY, ASize, AGlowColor);
  DrawStrokeText(ACanvas, AText, AX, AY, ASize, AColor);
}

void TForm1::DrawStrokeTextCentered(TCanvas& ACanvas, std::u16string_view AText, double AY, double ASize,
                                    TColor AColor) const {
  DrawStrokeText(ACanvas, AText, (StageWidth - TextWidth(AText, ASize)) / 2, AY, ASize, AColor);
}

void TForm1::DrawStrokeTextGlowCentered(TCanvas& ACanvas, std::u16string_view AText, double AY, double ASize,
                                        TColor AGlowColor, TColor AColor) const {
  DrawStrokeTextGlow(ACanvas, AText, (StageWidth - TextWidth(AText, ASize)) / 2, AY, ASize, AGlowColor, AColor);
}
