// main.cpp -- the program's entry: the splash, then the game window and its message loop.
#include <string>

#include "app/splash.h"
#include "game/form.h"

namespace {

// Everything that uses a window or the sound device, all of it gone when this returns.
int RunGame() {
  Application.Initialize();
  Application.MainFormOnTaskBar = true;
  ShowSplash(SplashGameTitle, SplashVersion, SplashDurationMs);
  // Asked to quit while the splash showed (its close, a signal): no game window. The status is 0
  // however the request came, as for the game window's own close.
  if (Application.Terminated()) return 0;
  TForm1 form;
  if (!form.Handle()) {
    const std::string line = std::string("gobrun: cannot open the game window: ") + os::LastError();
    os::ReportLine(line.c_str());
    return 1;
  }
  os::SetWindowIcon(form.Handle(), os::FindResource("MAINICON"));  // the game's icon, as the splash has
  Application.SetMainForm(&form);
  Application.Run();
  return 0;
}

}  // namespace

int main() {
  const int status = RunGame();
  os::Shutdown();
  return status;
}
