// present_stage_hook.cpp -- for the page's tests only: a hook linked into the browser build that
// presents the stage at a chosen game time, so a test can compare the page's picture with the
// headless one of the same moment.
#include "game/access.h"

// Composes the stage at game time ASeconds, with the game as it stands, and presents it; the
// game's own clock is left as it was. 0 while no game window is open.
extern "C" int GobRunPresentStageAt(double ASeconds) {
  auto* form = dynamic_cast<TForm1*>(Application.MainForm());
  if (!form) return 0;
  TForm1State& s = TForm1Access::State(*form);
  const double clock = s.FGameTime;
  s.FGameTime = ASeconds;
  form->RenderFrame();
  form->PresentFrame();
  s.FGameTime = clock;
  return 1;
}
