// situations.cpp -- the named moments of play: how the game is driven to each, and pictures compared.
//
// The game is driven by its own calls (new game, frames of play, keys); fields are set directly only
// to bring about a moment that play would take long to reach (a fruit and a popup on screen at once).
#include "tests/driver/situations.h"

#include <algorithm>

#include "platform/neutral/rtl.h"
#include "platform/png/png.h"

namespace {

// Past the intro, then Enter: a new game begins in gsReady.
void StartGameAfterIntro(TScenario& AGame) {
  AGame.Run(1.6);
  AGame.StartGame();
}
bool StartPlayingAfterIntro(TScenario& AGame) {
  StartGameAfterIntro(AGame);
  return AGame.RunUntil([&] { return AGame.S().FState == gsPlaying; }, 10);
}
// A short tour from the start tile: left to the corner, then up, eating as it goes.
void Tour(TScenario& AGame) {
  AGame.Hold(os::VK_LEFT, 1.2);
  AGame.Hold(os::VK_UP, 0.7);
}
bool WaitState(TScenario& AGame, TGobState AState, double AMaxSeconds) {
  return AGame.RunUntil([&] { return AGame.S().FState == AState; }, AMaxSeconds);
}

}  // namespace

bool Situate(TScenario& d, std::string_view AName) {
  if (AName == "intro") return true;  // the clock at 0: the credit line at its start
  if (AName == "title") {
    d.Run(3.0);
    return true;
  }
  if (AName == "ready") {
    StartGameAfterIntro(d);
    d.Run(0.5);
    return d.S().FState == gsReady;
  }
  if (AName == "playing") {
    if (!StartPlayingAfterIntro(d)) return false;
    Tour(d);
    d.Form().StartFright();
    d.Run(0.8);
    // A moment of a busy frame: the fruit out, and one ghost just eaten, its points over its eyes.
    TForm1State& s = d.S();
    s.FFruitActive = true;
    s.FFruitTimer = 9;
    TGhost& eaten = s.FGhosts[1];
    if (!eaten.InHouse) eaten.Mode = gmEaten;
    s.FPopup = {true, eaten.X, eaten.Y, 200, 1.0};
    return d.RunUntil([&] { return rtl::Frac(4 * s.FGameTime) > 0.25; }, 1) && s.FState == gsPlaying;
  }
  if (AName == "dying") {
    if (!StartPlayingAfterIntro(d) || !WaitState(d, gsDying, 120)) return false;
    d.Run(0.4);
    return d.S().FState == gsDying;
  }
  if (AName == "stageclear") {
    if (!StartPlayingAfterIntro(d)) return false;
    Tour(d);
    // Every dot but the one in front of Gob is taken away, so its next bite clears the stage.
    TForm1State& s = d.S();
    for (char16_t& cell : s.FGrid)
      if (cell == u'.' || cell == u'o') cell = u' ';
    const int c = rtl::Round(s.FGobX) + DirDX[s.FGobDir], r = rtl::Round(s.FGobY) + DirDY[s.FGobDir];
    s.FGrid[CellIndex(c, r)] = u'.';
    s.FDotsRemaining = 1;
    if (!WaitState(d, gsStageClear, 5)) return false;
    // On into a flashing phase of the walls.
    return d.RunUntil([&] { return rtl::Frac(6 * s.FGameTime) > 0.5; }, 1) && s.FState == gsStageClear;
  }
  if (AName == "gameover") {
    if (!StartPlayingAfterIntro(d)) return false;
    d.S().FLives = 1;
    if (!WaitState(d, gsGameOver, 120)) return false;
    return d.RunUntil([&] { return rtl::Frac(1.6 * d.S().FGameTime) > 0.3; }, 1);
  }
  return false;
}

bool RenderSituation(TScenario& AGame, std::string_view AName) {
  if (!Situate(AGame, AName)) return false;
  AGame.Form().RenderFrame();
  return true;
}

TPictureDiff ComparePicture(const TBitmap& AStage, const TPngImage& APicture, TBitmap* ADiffPicture) {
  TPictureDiff diff;
  diff.SameSize = AStage.Width() == APicture.Width() && AStage.Height() == APicture.Height();
  if (!diff.SameSize) return diff;
  if (ADiffPicture) ADiffPicture->SetSize(AStage.Width(), AStage.Height());
  const uint8_t* rgba = APicture.Rgba().data();
  for (int y = 0; y < AStage.Height(); ++y) {
    const uint8_t* row = AStage.Scanline(y);
    uint8_t* out = ADiffPicture ? ADiffPicture->Scanline(y) : nullptr;
    for (int x = 0; x < AStage.Width(); ++x, rgba += 4) {
      const uint8_t* bgr = row + 3 * x;
      const bool same = bgr[0] == rgba[2] && bgr[1] == rgba[1] && bgr[2] == rgba[0];
      if (out) {  // the stage at a quarter of its light, and the pixels that differ in full magenta
        for (int i = 0; i < 3; ++i) out[3 * x + i] = same ? bgr[i] / 4 : i == 1 ? 0 : 255;
      }
      if (same) continue;
      if (diff.Count == 0) diff.FirstX = x, diff.FirstY = y;
      ++diff.Count;
      diff.Left = std::min(diff.Left, x);
      diff.Top = std::min(diff.Top, y);
      diff.Right = std::max(diff.Right, x);
      diff.Bottom = std::max(diff.Bottom, y);
    }
  }
  return diff;
}
