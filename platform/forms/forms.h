// forms.h -- a small forms layer over os.h: the application object, forms, a timer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/neutral/canvas.h"
#include "platform/neutral/handle_list.h"
#include "platform/os.h"

class TForm;

// The application object: owns the message loop and the idle event.
class TApplication {
 public:
  using TIdleEvent = void (*)(void* AContext, bool& ADone);

  void Initialize() {}
  bool MainFormOnTaskBar = false;

  // Makes AForm the main form; the loop ends when it closes.
  void SetMainForm(TForm* AForm) { FMainForm = AForm; }
  TForm* MainForm() const { return FMainForm; }

  // The idle handler runs whenever the message queue is empty; ADone = false asks for another
  // call at once, true waits for the next message first.
  void SetOnIdle(TIdleEvent AHandler, void* AContext) {
    FOnIdle = AHandler;
    FIdleContext = AContext;
  }

  // Shows the main form and runs the message loop until the main form has closed.
  void Run();
  // One pass of that loop, for os::RunMainLoop: pending messages, due timers, the idle handler
  // once, and the wait for the next message when idle asked for none. False once the application
  // has been terminated.
  bool RunOnce();
  // Ends Run after the current pass (the main form's Close does this, and any window the user or
  // the system asks to close); once set, Run returns at once.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }

 private:
  TForm* FMainForm = nullptr;
  TIdleEvent FOnIdle = nullptr;
  void* FIdleContext = nullptr;
  bool FTerminated = false;
};

extern TApplication Application;

enum TFormBorderStyle : uint8_t { bsSizeable, bsNone };
enum TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum TPosition : uint8_t { poDesigned, poScreenCenter };

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// A top-level window. Properties are set before Show/ShowModal, except the client size, which
// may change at any time and raises Resize at once while the window exists.
class TForm : protected os::WindowEvents {
 public:
  TForm() = default;
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::string Caption;
  TColor Color = 0;
  bool DoubleBuffered = false;
  TFormBorderStyle BorderStyle = bsSizeable;
  TFormStyle FormStyle = fsNormal;
  TPosition Position = poScreenCenter;
  bool KeyPreview = false;
  int ModalResult = mrNone;
  // A start-up picture rather than a window to work in: no taskbar entry of its own.
  bool SplashScreen = false;
  // The smallest client area the user can size a sizeable form to (0: no limit).
  int MinClientWidth = 0;
  int MinClientHeight = 0;

  void SetClientWidth(int AWidth);
  void SetClientHeight(int AHeight);
  int ClientWidth() const;
  int ClientHeight() const;

  void Show();
  // Shows the form and handles messages until ModalResult is set or the form is closed; the
  // window is then destroyed and the form stays closed, without a window.
  int ShowModal();
  // ShowModal in passes, for os::RunMainLoop: StartModal shows the form; each ModalPass is one
  // turn of its loop and returns false once the modal display has ended, as ShowModal returns.
  void StartModal();
  bool ModalPass();
  // Closes the form; for the main form this ends the application's message loop.
  void Close();
  bool Visible() const { return FVisible; }
  // The form's window exists and is the system's keyboard focus window.
  bool Focused() const;

  // The system window, created on first need.
  os::Window* Handle();

 protected:
  // The events a form answers; the defaults do nothing.
  virtual void DoPaint() {}
  virtual void DoResize() {}
  virtual void DoClick() {}
  virtual void DoKeyDown(uint16_t& /*AKey*/) {}

 private:
  void OnPaint() override { DoPaint(); }
  void OnResize() override;
  // The close button, Alt+F4, a signal, the session ending: the user wants the program gone, so
  // even a modal form's close ends the application and no window follows it.
  void OnClose() override {
    Close();
    Application.Terminate();
  }
  void OnClick() override { DoClick(); }
  void OnKeyDown(int AVirtualKey) override;

  os::Window* FWindow = nullptr;
  int FClientWidth = 0;
  int FClientHeight = 0;
  bool FVisible = false;
  bool FClosed = false;
  bool FCreateFailed = false;  // no second attempt (and no second error) once the system said no
};

// Fires OnTimer every Interval milliseconds while Enabled, from the message loop of
// TApplication::Run or TForm::ShowModal.
class TTimer {
 public:
  using TNotifyEvent = void (*)(void* AContext);

  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  uint32_t Interval = 1000;
  void SetOnTimer(TNotifyEvent AHandler, void* AContext) {
    FOnTimer = AHandler;
    FContext = AContext;
  }
  void SetEnabled(bool AEnabled);
  bool Enabled() const { return FEnabled; }

  // Fires every due timer; returns the milliseconds until the next one is due (UINT32_MAX: none).
  static uint32_t CheckTimers();

 private:
  TNotifyEvent FOnTimer = nullptr;
  void* FContext = nullptr;
  bool FEnabled = false;
  int64_t FDueTick = 0;
  TTimer* FNext = nullptr;
  static platform::THandleList<TTimer, &TTimer::FNext> FTimers;  // every timer there is
};
