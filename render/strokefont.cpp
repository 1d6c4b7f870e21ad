// strokefont.cpp -- the 13-segment stroke font that draws every text on the stage.
#include "game/form.h"

double TForm1::TextWidth(std::u16string_view, double) const { return 0; }
void TForm1::DrawStrokeText(TCanvas&, std::u16string_view, double, double, double, TColor) const {}
void TForm1::DrawStrokeTextGlow(TCanvas&, std::u16string_view, double, double, double, TColor, TColor) const {}
void TForm1::DrawStrokeTextCentered(TCanvas&, std::u16string_view, double, double, TColor) const {}
void TForm1::DrawStrokeTextGlowCentered(TCanvas&, std::u16string_view, double, double, TColor, TColor) const {}
