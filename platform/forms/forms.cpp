// forms.cpp -- the application's message loop, forms and timers, over os.h.
#include "platform/forms/forms.h"

#include <algorithm>
#include <climits>

// Drives forms and timers by polling: a pass handles system messages, fires due timers, then
// sleeps until about the next due time. The main loop also runs the idle handler, which can refuse
// the sleep; the modal loop has none. Close only sets flags, which the loops test between steps.
TApplication Application;

void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  while (RunOnce()) {
  }
}

bool TApplication::RunOnce() {
  if (FTerminated) return false;
  os::ProcessMessages();
  const uint32_t nextTimer = TTimer::CheckTimers();
  // A message or timer handler may have terminated the application, so the idle handler must not
  // run after it.
  if (FTerminated) return false;
  bool done = true;
  if (FOnIdle) FOnIdle(FIdleContext, done);
  if (FTerminated) return false;
  if (done) os::WaitMessage(std::min<uint32_t>(nextTimer, 100));
  return true;
}

TForm::~TForm() {
  if (FWindow) os::DestroyWindow(FWindow);
}

os::Window* TForm::Handle() {
  // The window is made on first need and stays hidden until Show. Caption, border and style are
  // read only here, so they must be set before anything calls Handle, the client size setters
  // included.
  if (!FWindow && !FClosed && !FCreateFailed) {
    os::WindowParams params;
    params.Caption = Caption.c_str();
    params.ClientWidth = FClientWidth;
    params.ClientHeight = FClientHeight;
    params.Frameless = BorderStyle == bsNone;
    params.TopMost = FormStyle == fsStayOnTop;
    params.Hidden = true;
    params.Splash = SplashScreen;
    params.MinClientWidth = MinClientWidth;
    params.MinClientHeight = MinClientHeight;
    FWindow = os::CreateWindow(params, this);
    FCreateFailed = FWindow == nullptr;
  }
  return FWindow;
}

void TForm::SetClientWidth(int AWidth) {
  FClientWidth = AWidth;
  if (os::Window* w = Handle()) os::SetClientSize(w, FClientWidth, FClientHeight);
}

void TForm::SetClientHeight(int AHeight) {
  FClientHeight = AHeight;
  if (os::Window* w = Handle()) os::SetClientSize(w, FClientWidth, FClientHeight);
}

int TForm::ClientWidth() const {
  // The size comes from the system, not from the width last asked for.
  if (!FWindow) return 0;
  int w = 0, h = 0;
  os::GetClientSize(FWindow, w, h);
  return w;
}

int TForm::ClientHeight() const {
  if (!FWindow) return 0;
  int w = 0, h = 0;
  os::GetClientSize(FWindow, w, h);
  return h;
}

void TForm::Show() {
  if (os::Window* w = Handle()) {
    os::ShowWindow(w);
    FVisible = true;
  }
}

int TForm::ShowModal() {
  StartModal();
  while (ModalPass()) {
  }
  return ModalResult;
}

void TForm::StartModal() {
  ModalResult = mrNone;
  Show();
}

bool TForm::ModalPass() {
  if (!FWindow) return false;
  const auto showing = [this] { return ModalResult == mrNone && !FClosed; };
  if (showing()) {
    const bool handled = os::ProcessMessages();
    const uint32_t nextTimer = TTimer::CheckTimers();
    if (!handled && showing()) os::WaitMessage(std::min<uint32_t>(nextTimer, 10));
    // If a handler ended the display during this pass, control falls through and the window is
    // destroyed at once.
    if (showing()) return true;
  }
  os::DestroyWindow(FWindow);
  FWindow = nullptr;
  FVisible = false;
  FClosed = true;  // a closed form stays without a window: Handle() must not make a new one
  return false;
}

void TForm::Close() {
  if (FClosed) return;
  FClosed = true;
  // A result already chosen, such as mrOk, survives the close.
  if (ModalResult == mrNone) ModalResult = mrCancel;
  if (Application.MainForm() == this) Application.Terminate();
}

bool TForm::Focused() const { return FWindow && os::HasKeyboardFocus(FWindow); }

void TForm::OnResize() { DoResize(); }

void TForm::OnKeyDown(int AVirtualKey) {
  uint16_t key = static_cast<uint16_t>(AVirtualKey);
  DoKeyDown(key);
}

// ---- TTimer: an intrusive list of every timer, checked from the message loops.

platform::THandleList<TTimer, &TTimer::FNext> TTimer::FTimers;

TTimer::TTimer() { FTimers.Add(this); }

TTimer::~TTimer() { FTimers.Remove(this); }

void TTimer::SetEnabled(bool AEnabled) {
  FEnabled = AEnabled;
  // Counted from now, so enabling a running timer again restarts its interval.
  if (AEnabled)
    FDueTick = os::QueryPerformanceCounter() + static_cast<int64_t>(Interval) * os::QueryPerformanceFrequency() / 1000;
}

uint32_t TTimer::CheckTimers() {
  const int64_t freq = os::QueryPerformanceFrequency();
  // A handler may disable or free timers, so rescan from the head after each one fires.
  for (bool fired = true; fired;) {
    fired = false;
    const int64_t now = os::QueryPerformanceCounter();
    if (TTimer* t = FTimers.FindIf([now](const TTimer& ATimer) { return ATimer.FEnabled && now >= ATimer.FDueTick; })) {
      // Set before the handler runs, since the handler may free the timer. Counting from now drops
      // missed periods: a 20 ms timer checked 70 ms late fires once.
      t->FDueTick = now + static_cast<int64_t>(t->Interval) * freq / 1000;
      if (t->FOnTimer) t->FOnTimer(t->FContext);
      fired = true;
    }
  }
  const int64_t now = os::QueryPerformanceCounter();
  int64_t next = INT64_MAX;
  FTimers.ForEach([&](const TTimer& ATimer) {
    if (ATimer.FEnabled) next = std::min(next, ATimer.FDueTick - now);
  });
  if (next == INT64_MAX) return UINT32_MAX;
  if (next <= 0) return 0;
  // Adding one keeps the wait from ending early: 25,000 ticks at 10,000,000 a second are 2.5 ms
  // and give 3. The cap keeps a real wait distinct from UINT32_MAX.
  return static_cast<uint32_t>(std::min<int64_t>(next * 1000 / freq + 1, UINT32_MAX - 1));
}
