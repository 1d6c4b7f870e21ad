// splash_art.cpp -- draws the splash picture with the game's own renderer and writes it as an
// 8-bit RGB PNG of 1672 x 941 (the build embeds resources/splash.png):
//
//   gobrun_splash_art resources/splash.png
//
// Left, the title in the stroke font over a chase; right, the maze in play; the band at the
// bottom stays dark for the splash's title line.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "game/access.h"
#include "platform/forms/controls.h"
#include "platform/headless/headless.h"
#include "platform/neutral/rtl.h"
#include "platform/png/png.h"

namespace {

constexpr int ArtWidth = 1672;
constexpr int ArtHeight = 941;

// The stage's x for a ghost drawn at pixel centre APixelX: DrawGhost places ghosts by tile.
double TileX(double APixelX) { return (APixelX - 204) / 22 - 0.5; }
double TileY(double APixelY) { return (APixelY - 68) / 22 - 0.5; }

// A moment of play: Gob running left along the lower corridor, the dots behind it eaten, the
// ghosts out hunting.
void StageScene(TForm1& AForm) {
  TForm1State& s = TForm1Access::State(AForm);
  s.FState = gsPlaying;
  s.FGameTime = 0.3;
  s.FScore = 1230;
  s.FLives = 3;
  s.FGobX = 6;
  s.FGobY = 23;
  s.FGobDir = 3;
  s.FGobMouthAnim = std::numbers::pi / 2;
  for (int c = 7; c <= 12; ++c) s.FGrid[CellIndex(c, 23)] = u' ';
  for (int r = 20; r <= 22; ++r) s.FGrid[CellIndex(6, r)] = u' ';
  struct TPlace {
    double X, Y;
    int Dir;
  };
  const TPlace places[4] = {{12, 8, 3}, {21, 11, 2}, {6, 16, 0}, {18, 20, 1}};
  for (int i = 0; i < 4; ++i) {
    TGhost& g = s.FGhosts[i];
    g.X = places[i].X;
    g.Y = places[i].Y;
    g.Dir = places[i].Dir;
    g.Mode = gmChase;
    g.InHouse = false;
  }
  AForm.RenderFrame();
}

// The left panel at half size: the title, the four ghosts on Gob's heels, the dots ahead of it.
void PanelScene(TForm1& AForm, TBitmap& APanel) {
  TForm1State& s = TForm1Access::State(AForm);
  TCanvas& canvas = APanel.Canvas();
  canvas.Brush.Color = 0;
  canvas.FillRect(0, 0, APanel.Width(), APanel.Height());

  const double size = 330 / AForm.TextWidth(u"GOB RUN", 1);
  AForm.DrawStrokeTextGlow(canvas, u"GOB RUN", (APanel.Width() - AForm.TextWidth(u"GOB RUN", size)) / 2, 70, size,
                           0x000A82A0, 0x003CF0FF);

  const double row = 250;
  for (int i = 0; i < 4; ++i) {
    TGhost g = s.FGhosts[i];
    g.X = TileX(55 + 36 * i);
    g.Y = TileY(row);
    g.Dir = 1;
    g.Mode = gmChase;
    AForm.DrawGhost(canvas, g);
  }
  AForm.DrawGob(canvas, 1, 240, row, 11, 0.65);
  canvas.Brush.Color = canvas.Pen.Color = 0x00B4C8FF;
  for (int x = 275; x <= 335; x += 20) canvas.FillRect(x - 2, rtl::Round(row) - 2, x + 2, rtl::Round(row) + 2);
  canvas.Ellipse(355, rtl::Round(row) - 6, 367, rtl::Round(row) + 6);

  const std::u16string_view line = u"EAT EVERY DOT";
  AForm.DrawStrokeText(canvas, line, (APanel.Width() - AForm.TextWidth(line, 9)) / 2, 330, 9, 0x00FAC896);
}

// Copies the rectangle (ALeft, ATop, AWidth, AHeight) of ASource into ADest.
void Crop(const TBitmap& ASource, int ALeft, int ATop, int AWidth, int AHeight, TBitmap& ADest) {
  ADest.SetSize(AWidth, AHeight);
  for (int y = 0; y < AHeight; ++y)
    std::memcpy(ADest.Scanline(y), ASource.Scanline(ATop + y) + static_cast<size_t>(ALeft) * 3,
                static_cast<size_t>(AWidth) * 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  headless::Reset();
  rtl::SetRandSeed(1);
  TForm1 form;
  TBitmap art;
  art.SetSize(ArtWidth, ArtHeight);

  // The maze with a margin, enlarged by 1.2, at the right.
  StageScene(form);
  TBitmap maze;
  Crop(*TForm1Access::State(form).FBackBuffer, 198, 62, 628, 694, maze);
  TImage mazeImage;
  mazeImage.Bounds = TBounds{ArtWidth - 754 - 48, 12, 754, 833};
  mazeImage.SetPicture(maze);
  mazeImage.Paint(art);

  // The panel, drawn at half size and doubled: the stroke font's 2-pixel pen becomes a bold 4.
  TBitmap panel;
  panel.SetSize(420, 420);
  PanelScene(form, panel);
  TImage panelImage;
  panelImage.Bounds = TBounds{20, 0, 840, 840};
  panelImage.SetPicture(panel);
  panelImage.Paint(art);

  // A glowing rule above the band that the splash writes its title into.
  form.DrawGlowLine(art.Canvas(), 0x00A03C14, 60, 846, ArtWidth - 60, 846, 0x00FF9650, 2);

  if (!WriteWholeFile(argv[1], EncodePng(art))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
