// mazedraw.cpp -- the glowing line and the maze: walls, door, dots, pellets.
#include "game/form.h"
#include "platform/neutral/rtl.h"

namespace {

constexpr TColor WallGlow = 0x00A52D0F;
constexpr TColor WallCore = 0x00FF8741;
constexpr TColor WallFlashGlow = 0x008C7878;
constexpr TColor WallFlashCore = 0x00FFFFFF;
constexpr TColor DoorGlow = 0x0078288C;
constexpr TColor DoorCore = 0x00EBAFFF;
constexpr TColor DotColor = 0x00A5D2FF;
constexpr TColor PelletColor = 0x008CEBFF;
constexpr int WallWidth = 2;

}  // namespace

void TForm1::DrawGlowLine(TCanvas& ACanvas, TColor AGlowColor, double AX1, double AY1, double AX2, double AY2,
                          TColor ACoreColor, int AWidth) const {
  const int x1 = rtl::Round(AX1), y1 = rtl::Round(AY1);
  const int x2 = rtl::Round(AX2), y2 = rtl::Round(AY2);
  ACanvas.Pen.Color = AGlowColor;
  ACanvas.Pen.Width = AWidth + 3;
  ACanvas.MoveTo(x1, y1);
  ACanvas.LineTo(x2, y2);
  ACanvas.Pen.Color = ACoreColor;
  ACanvas.Pen.Width = AWidth;
  ACanvas.MoveTo(x1, y1);
  ACanvas.LineTo(x2, y2);
}

void TForm1::DrawMaze(TCanvas& ACanvas) const {
  const double t = FGameTime;
  const bool flash = FState == gsStageClear && rtl::Frac(6 * t) > 0.5;
  const TColor glow = flash ? WallFlashGlow : WallGlow;
  const TColor core = flash ? WallFlashCore : WallCore;
  const bool pelletsShown = rtl::Frac(4 * t) > 0.25;

  auto cell = [this](int AC, int AR) { return FGrid[CellIndex(AC, AR)]; };

  // Row by row, so a later cell's lines lie over an earlier cell's.
  for (int r = 0; r < MazeRows; ++r) {
    for (int c = 0; c < MazeCols; ++c) {
      const auto [x, y] = TileToStage(c + 0.5, r + 0.5);
      switch (cell(c, r)) {
        case u'#':
          // An edge only where the neighbour is open; a side facing the grid's border never gets one.
          if (r > 0 && cell(c, r - 1) != u'#')
            DrawGlowLine(ACanvas, glow, x - 11, y - 9, x + 11, y - 9, core, WallWidth);
          if (r < MazeRows - 1 && cell(c, r + 1) != u'#')
            DrawGlowLine(ACanvas, glow, x - 11, y + 9, x + 11, y + 9, core, WallWidth);
          if (c > 0 && cell(c - 1, r) != u'#')
            DrawGlowLine(ACanvas, glow, x - 9, y - 11, x - 9, y + 11, core, WallWidth);
          if (c < MazeCols - 1 && cell(c + 1, r) != u'#')
            DrawGlowLine(ACanvas, glow, x + 9, y - 11, x + 9, y + 11, core, WallWidth);
          break;
        case u'-': DrawGlowLine(ACanvas, DoorGlow, x - 11, y, x + 11, y, DoorCore, WallWidth); break;
        case u'.':
          ACanvas.Brush.Color = DotColor;
          ACanvas.FillRect(rtl::Round(x - 2), rtl::Round(y - 2), rtl::Round(x + 2), rtl::Round(y + 2));
          break;
        case u'o':
          // The pen width is left as the walls and text before set it.
          if (!pelletsShown) break;
          ACanvas.Brush.Color = PelletColor;
          ACanvas.Pen.Color = PelletColor;
          ACanvas.Ellipse(rtl::Round(x - 6), rtl::Round(y - 6), rtl::Round(x + 6), rtl::Round(y + 6));
          break;
        default: break;
      }
    }
  }
}
