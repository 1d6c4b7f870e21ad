// snapshot.cpp -- renders the real game in a named situation on the headless back end and writes the stage as a PNG.
//
//   gobrun_snapshot SITUATION OUT.png
//
// The game is driven by its own calls (new game, frames of play, keys); fields are set directly only
// to bring about a moment that play would take long to reach (a fruit and a popup on screen at once).
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/rtl.h"
#include "tests/driver/scenario.h"

namespace {

// Past the intro, then Enter: a new game begins in gsReady.
void StartGame(TScenario& AGame) {
  AGame.Run(1.6);
  AGame.StartGame();
}
bool StartPlaying(TScenario& AGame) {
  StartGame(AGame);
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

bool Situate(TScenario& d, std::string_view AName) {
  if (AName == "intro") return true;  // the clock at 0: the credit line at its start
  if (AName == "title") {
    d.Run(3.0);
    return true;
  }
  if (AName == "ready") {
    StartGame(d);
    d.Run(0.5);
    return d.S().FState == gsReady;
  }
  if (AName == "playing") {
    if (!StartPlaying(d)) return false;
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
    if (!StartPlaying(d) || !WaitState(d, gsDying, 120)) return false;
    d.Run(0.4);
    return d.S().FState == gsDying;
  }
  if (AName == "stageclear") {
    if (!StartPlaying(d)) return false;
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
    if (!StartPlaying(d)) return false;
    d.S().FLives = 1;
    if (!WaitState(d, gsGameOver, 120)) return false;
    return d.RunUntil([&] { return rtl::Frac(1.6 * d.S().FGameTime) > 0.3; }, 1);
  }
  return false;
}

bool WritePng(const char* APath, const TBitmap& AStage) {
  FILE* file = std::fopen(APath, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, AStage.Width(), AStage.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);  // the stage is blue-green-red
    for (int y = 0; y < AStage.Height(); ++y) png_write_row(png, AStage.Scanline(y));
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s SITUATION OUT.png\n"
                 "situations: intro title ready playing dying stageclear gameover\n",
                 argv[0]);
    return 2;
  }
  TScenario director(7);
  if (!Situate(director, argv[1])) {
    std::fprintf(stderr, "%s: could not reach situation '%s'\n", argv[0], argv[1]);
    return 1;
  }
  director.Form().RenderFrame();
  if (!WritePng(argv[2], *director.S().FBackBuffer)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
