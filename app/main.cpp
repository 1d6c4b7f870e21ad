// main.cpp -- the program's entry on every platform: the splash, then the game window and its
// message loop.
//
// Both are run in passes that the system layer drives (os::RunMainLoop): natively a plain loop, in
// the browser one pass per animation frame. A pass is one turn of the splash's modal loop or of
// the application's message loop, so the program does the same on every platform, in the same order.
#include <string>

#include "app/splash.h"
#include "game/form.h"

namespace {

TSplashForm* gSplash = nullptr;
TForm1* gForm = nullptr;
int gStatus = 0;

bool OpenGameWindow() {
  gForm = new TForm1;
  if (!gForm->Handle()) {
    const std::string line = std::string("gobrun: cannot open the game window: ") + os::LastError();
    os::ReportLine(line.c_str());
    gStatus = 1;
    return false;
  }
  os::SetWindowIcon(gForm->Handle(), os::FindResource("MAINICON"));  // the game's icon, as the splash has
  Application.SetMainForm(gForm);
  gForm->Show();
  return true;
}

// Every window and the sound device go before the system layer ends.
bool EndProgram() {
  Application.SetMainForm(nullptr);
  delete gForm;
  gForm = nullptr;
  os::Shutdown();
  return false;
}

bool Pass() {
  if (gSplash) {
    if (gSplash->ModalPass()) return true;
    delete gSplash;
    gSplash = nullptr;
    // Asked to quit while the splash showed (its close, a signal): no game window. The status is 0
    // however the request came, as for the game window's own close.
    if (Application.Terminated() || !OpenGameWindow()) return EndProgram();
    return true;
  }
  return Application.RunOnce() || EndProgram();
}

}  // namespace

int main() {
  Application.Initialize();
  Application.MainFormOnTaskBar = true;
  gSplash = new TSplashForm(SplashGameTitle, SplashVersion, SplashDurationMs);
  gSplash->StartModal();
  os::RunMainLoop(&Pass);
  return gStatus;
}
