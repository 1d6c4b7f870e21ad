// web_main.cpp -- the program's entry in the browser: the splash, then the game window, one pass
// of the message loop per animation frame.
//
// The page's thread must return to the browser between frames, so the blocking loops of
// app/main.cpp (the splash's modal display, the application's run) become passes of one loop the
// browser drives; each does what one turn of those loops does, in the same order.
#include <emscripten/emscripten.h>

#include "app/splash.h"
#include "game/access.h"
#include "game/form.h"
#include "platform/web/web.h"

namespace {

TSplashForm* gSplash = nullptr;
TForm1* gForm = nullptr;

void OpenGameWindow() {
  gForm = new TForm1;
  os::SetWindowIcon(gForm->Handle(), os::FindResource("MAINICON"));  // the game's icon, as the splash has
  Application.SetMainForm(gForm);
  gForm->Show();
}

// Escape or the system closed the main form: the game, its sound and the page's listeners stop.
void EndProgram() {
  emscripten_cancel_main_loop();
  Application.SetMainForm(nullptr);
  delete gForm;
  gForm = nullptr;
  web::DetachPage();
  os::Shutdown();
  web::ShowEnded();
}

void Frame() {
  const bool running = Application.RunOnce();
  if (gSplash) {
    if (gSplash->ModalResult == mrNone) return;
    delete gSplash;  // as the modal display ends: the window goes with it
    gSplash = nullptr;
    OpenGameWindow();
    return;
  }
  if (!running) EndProgram();
}

}  // namespace

// For the page's tests: composes the stage at game time ASeconds, with the game as it stands, and
// presents it; the game's own clock is left as it was.
extern "C" EMSCRIPTEN_KEEPALIVE int GobRunPresentStageAt(double ASeconds) {
  if (!gForm) return 0;
  TForm1State& s = TForm1Access::State(*gForm);
  const double clock = s.FGameTime;
  s.FGameTime = ASeconds;
  gForm->RenderFrame();
  gForm->PresentFrame();
  s.FGameTime = clock;
  return 1;
}

// For the page's touch hint, which shows only on the title screen.
extern "C" EMSCRIPTEN_KEEPALIVE int GobRunShowsTitle() {
  return gForm && TForm1Access::State(*gForm).FState.load(std::memory_order_relaxed) == gsAttract ? 1 : 0;
}

int main() {
  Application.Initialize();
  Application.MainFormOnTaskBar = true;
  gSplash = new TSplashForm(SplashGameTitle, SplashVersion, SplashDurationMs);
  gSplash->Show();
  // The loop outlives main: the runtime stays up, and the forms live on the heap.
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
