// frame.cpp -- composes each frame: HUD, attract screen, game screen and messages.
//
// The drawing order matters beyond layering: shapes inherit the pen width the drawing before them
// left (text and walls leave 2, the cherries 1), so the steps below must not be reordered.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "game/form.h"
#include "platform/neutral/rtl.h"

namespace {

// The credit line; every character of it has a glyph in the stroke font.
constexpr std::u16string_view CreditLine = u"\u00A9 2026 THE GOBRUN TEAM";

constexpr double IntroSeconds = 1.4;

// A formatted number as 16-bit text on the stack: the frame allocates nothing.
class TNumberText {
 public:
  TNumberText(const char* AFormat, int AValue) {
    char narrow[sizeof(FText) / sizeof(FText[0])];
    int n = std::snprintf(narrow, sizeof(narrow), AFormat, AValue);
    n = std::clamp(n, 0, static_cast<int>(sizeof(narrow)) - 1);
    for (int i = 0; i < n; ++i) FText[i] = static_cast<unsigned char>(narrow[i]);
    FLength = static_cast<size_t>(n);
  }
  std::u16string_view View() const { return {FText, FLength}; }

 private:
  char16_t FText[32] = {};
  size_t FLength = 0;
};

bool PromptShown(double AGameTime) { return rtl::Frac(1.6 * AGameTime) > 0.3; }

}  // namespace

void TForm1::RenderFrame() {
  if (!FBackBuffer) return;
  TCanvas& canvas = FBackBuffer->Canvas();
  const double t = FGameTime;
  const TGobState state = FState;

  canvas.Brush.Color = 0x00000000;
  canvas.FillRect(0, 0, StageWidth, StageHeight);

  DrawStrokeTextGlow(canvas, TNumberText("%.2d", FScore).View(), 36, 16, 15, 0x000A788C, 0x0041EBFF);
  DrawStrokeTextCentered(canvas, TNumberText("HIGH %.2d", FHighScore).View(), 16, 12, 0x00FAC896);
  DrawStrokeText(canvas, TNumberText("STAGE %d", FLevel).View(), 849, 16, 12, 0x00FFE66E);

  if (state == gsAttract) {
    if (t < IntroSeconds) {
      // The credit line falls from the middle to the bottom, ever faster, while it shrinks.
      const double p = 1 - t / IntroSeconds;
      DrawStrokeTextGlowCentered(canvas, CreditLine, 370 + 320 * (1 - p) * (1 - p), 11.5 + 12 * p, 0x000A788C,
                                 0x0050F0FF);
      return;
    }
    DrawStrokeTextGlowCentered(canvas, u"GOB-RUN", 165, 28, 0x000A82A0, 0x003CF0FF);
    // The roster is drawn from the ghost records themselves, so it is written into them first;
    // the next game start puts the start records back.
    for (int i = 0; i < 4; ++i) {
      TGhost& ghost = FGhosts[i];
      ghost.X = 8.0;
      ghost.Y = 9.2 + 2.2 * i;
      ghost.Dir = DirRight;
      ghost.Mode = gmChase;
      DrawGhost(canvas, ghost);
      DrawStrokeText(canvas, ghost.Name, 435, TileToStage(ghost.X, ghost.Y).Y - 8, 10, ghost.ColorCore);
    }
    if (PromptShown(t)) DrawStrokeTextCentered(canvas, u"PRESS ENTER OR SPACE", 530, 14, 0x00FFFFFF);
    DrawStrokeTextCentered(canvas, u"ARROWS OR WASD TO NAVIGATE", 645, 11, 0x00F0C896);
    const double s = 0.75 + 0.25 * std::sin(3 * t);
    const TColor pulse = (static_cast<TColor>(rtl::Round(190 * s)) & 0xFF) |
                         (static_cast<TColor>(rtl::Round(230 * s)) & 0xFF) << 8 |
                         (static_cast<TColor>(rtl::Round(255 * s)) & 0xFF) << 16;
    DrawStrokeTextGlowCentered(canvas, CreditLine, 712, 11.5, 0x00734B19, pulse);
    return;
  }

  DrawMaze(canvas);
  if (FFruitActive) DrawFruit(canvas, 512, 453);
  for (int i = 0; i <= FLives - 2; ++i) DrawGob(canvas, DirRight, 65 + 32 * i, 723, 11, 0.45);
  DrawFruit(canvas, 959, 723);

  double mouth;
  if (state == gsDying)
    mouth = std::min(std::numbers::pi * FDeathAnim, std::numbers::pi);
  else if (state == gsReady)
    mouth = 0.15;
  else
    mouth = 0.65 * std::fabs(std::sin(FGobMouthAnim));
  const TStagePoint gob = TileToStage(FGobX + 0.5, FGobY + 0.5);
  DrawGob(canvas, FGobDir, gob.X, gob.Y, 10, mouth);

  if (state != gsDying)
    for (const TGhost& ghost : FGhosts) DrawGhost(canvas, ghost);

  if (state == gsReady) DrawStrokeTextGlowCentered(canvas, u"READY!", 434, 12, 0x000A7896, 0x0046F0FF);
  if (FPopup.Active) {
    const TStagePoint popup = TileToStage(FPopup.X, FPopup.Y);
    DrawStrokeText(canvas, TNumberText("%d", FPopup.Value).View(), popup.X - 10, popup.Y - 8, 8, 0x00FFF56E);
  }
  if (state == gsGameOver) {
    DrawStrokeTextGlowCentered(canvas, u"GAME OVER", 432, 13, 0x00141496, 0x005050FF);
    if (PromptShown(t)) DrawStrokeTextCentered(canvas, u"PRESS ENTER TO PLAY AGAIN", 732, 11, 0x00FFFFFF);
  }
}
