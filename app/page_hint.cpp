// page_hint.cpp -- for the browser's page: whether the title screen is up, so that the line telling
// a touch player how to play shows only there. Linked into the browser build alone.
#include "game/form.h"

// 1 while the game window shows the title screen, else 0.
extern "C" int GobRunShowsTitle() {
  const auto* form = dynamic_cast<const TForm1*>(Application.MainForm());
  return form && form->GameState() == gsAttract ? 1 : 0;
}
