// form.h -- TForm1, the game window: all game, drawing and audio state and every method on it.
//
// One class by design; its methods live in the file of their concern:
//   game/form.cpp      window, frame loop, presentation     game/input.cpp    keyboard polling
//   game/maze.cpp      maze template, walkability           game/flow.cpp     states, scoring, resets
//   game/player.cpp    Gob's step and the fruit             game/ghosts.cpp   the ghosts' step
//   render/strokefont.cpp, render/frame.cpp, render/mazedraw.cpp, render/sprites.cpp
//   audio/waveout.cpp  the buffer ring                      audio/synth.cpp   the five voices
#pragma once

#include <cstdint>
#include <string_view>

#include "game/state.h"
#include "platform/forms/forms.h"

// Whether the key with virtual-key code AKey is down at this moment.
bool IsKeyDown(int AKey);

class TForm1 : public TForm, private TForm1State {
 public:
  // Creating the form runs FormCreate; destroying it runs FormDestroy.
  TForm1();
  ~TForm1() override;

  // ---- Window and frame loop (game/form.cpp)
  void FormCreate();
  void FormDestroy();
  void FormResize();
  void FormPaint();
  void AppIdle(bool& ADone);
  // AppIdle's game half, which tests run without drawing: the clock, the keyboard, the simulation.
  void AdvanceGame();
  void PresentFrame();

  // ---- Keyboard (game/input.cpp)
  void PollInput();

  // ---- Maze grid (game/maze.cpp)
  bool IsWalkable(int ACol, int ARow, bool AAllowDoor) const;
  bool CanMove(int ADir, bool AAllowDoor, double AX, double AY) const;

  // ---- Flow and scoring (game/flow.cpp)
  void AddScore(int APoints);
  void ResetLevel(bool AReloadGrid);
  void ResetActors();
  void StartNewGame();
  void StartFright();
  void UpdateGame(double ADeltaTime);
  // What the game shows now; the browser's page shows its touch hint only on the title screen.
  TGobState GameState() const { return FState.load(std::memory_order_relaxed); }

  // ---- Ghosts (game/ghosts.cpp)
  int ChooseGhostDir(const TGhost& AGhost) const;

  // ---- Stroke font (render/strokefont.cpp)
  double TextWidth(std::u16string_view AText, double ASize) const;
  void DrawStrokeText(TCanvas& ACanvas, std::u16string_view AText, double AX, double AY, double ASize,
                      TColor AColor) const;
  void DrawStrokeTextGlow(TCanvas& ACanvas, std::u16string_view AText, double AX, double AY, double ASize,
                          TColor AGlowColor, TColor AColor) const;
  void DrawStrokeTextCentered(TCanvas& ACanvas, std::u16string_view AText, double AY, double ASize,
                              TColor AColor) const;
  void DrawStrokeTextGlowCentered(TCanvas& ACanvas, std::u16string_view AText, double AY, double ASize,
                                  TColor AGlowColor, TColor AColor) const;

  // ---- Frame, maze and figures (render/)
  void RenderFrame();
  void DrawGlowLine(TCanvas& ACanvas, TColor AGlowColor, double AX1, double AY1, double AX2, double AY2,
                    TColor ACoreColor, int AWidth) const;
  void DrawMaze(TCanvas& ACanvas) const;
  void DrawGob(TCanvas& ACanvas, int ADir, double ACX, double ACY, double ARadius, double AMouth) const;
  void DrawGhost(TCanvas& ACanvas, const TGhost& AGhost) const;
  void DrawFruit(TCanvas& ACanvas, double AX, double AY) const;

  // ---- Audio (audio/waveout.cpp, audio/synth.cpp)
  void InitAudio();
  void DoneAudio();
  void FillAudioBuffer(int16_t* ABuffer, int ACount);

 protected:
  void DoPaint() override { FormPaint(); }
  void DoResize() override { FormResize(); }

 private:
  friend struct TForm1Access;
  friend void WaveOutProc(os::WaveOutHandle ADevice, uint32_t AMessage, void* AInstance, os::WaveHeader* AHeader,
                          uintptr_t AParam2);

  static void IdleHandler(void* AForm, bool& ADone);

  // The points of an eaten ghost or fruit, shown at (AX, AY) for ASeconds; a new one replaces the last.
  void ShowScorePopup(double AX, double AY, int APoints, double ASeconds);

  // The loading step of ResetLevel: the template into the grid, dots counted, fruit flags cleared.
  void LoadMazeGrid();

  // A playing frame moves Gob, then the ghosts (true when a ghost caught Gob).
  void StepGob(double ADeltaTime);
  bool StepGhosts(double ADeltaTime);

  // The synthesiser's voices, started by the game (audio/synth.cpp).
  void StartChomp();
  void StartEatGhostSound();
  void StartDeathSound();
  void StartJingle();
};

// The device's completion callback: refills and re-queues each buffer the device hands back.
void WaveOutProc(os::WaveOutHandle ADevice, uint32_t AMessage, void* AInstance, os::WaveHeader* AHeader,
                 uintptr_t AParam2);
