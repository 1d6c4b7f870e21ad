// form.cpp -- the game window: set-up and tear-down, the frame loop and the letterboxed present.
#include "game/form.h"

#include <cmath>

#include "platform/neutral/rtl.h"

namespace {
constexpr double MaxTimeStep = 0.05;  // a stall never advances the game by more than this
// Below this the stage is a smudge between its bars, and the window hard to grab again.
constexpr int SmallestClientWidth = 320;
constexpr int SmallestClientHeight = 240;
}  // namespace

TForm1::TForm1() { FormCreate(); }

TForm1::~TForm1() { FormDestroy(); }

void TForm1::FormCreate() {
  rtl::Randomize();
  // FAudioLock is ready from construction, before InitAudio opens the device.
  Caption = "GobRun";
  MinClientWidth = SmallestClientWidth;
  MinClientHeight = SmallestClientHeight;
  SetClientWidth(StageWidth);  // may already raise a resize: PresentFrame finds no bitmaps yet
  SetClientHeight(StageHeight);
  Color = 0x00000000;
  DoubleBuffered = false;
  Position = poScreenCenter;
  FBackBuffer = new TBitmap;
  FBackBuffer->SetSize(StageWidth, StageHeight);
  FScreenBuffer = new TBitmap;
  FFreq = os::QueryPerformanceFrequency();
  FLastTick = os::QueryPerformanceCounter();
  FHighScore = 10000;
  FLevel = 1;
  FState = gsAttract;
  ResetLevel(true);
  // Without a window the program reports it and ends at once; a sound device opened for it would
  // only add its own noise to that message.
  if (Handle()) InitAudio();
  Application.SetOnIdle(&TForm1::IdleHandler, this);
}

void TForm1::FormDestroy() {
  Application.SetOnIdle(nullptr, nullptr);
  DoneAudio();
  // Each field is cleared before its bitmap goes, so a present reached meanwhile does nothing.
  TBitmap* screen = FScreenBuffer;
  FScreenBuffer = nullptr;
  delete screen;
  TBitmap* back = FBackBuffer;
  FBackBuffer = nullptr;
  delete back;
}

void TForm1::FormResize() { PresentFrame(); }

void TForm1::FormPaint() { PresentFrame(); }

void TForm1::IdleHandler(void* AForm, bool& ADone) { static_cast<TForm1*>(AForm)->AppIdle(ADone); }

void TForm1::AppIdle(bool& ADone) {
  AdvanceGame();
  RenderFrame();
  PresentFrame();
  os::Sleep(1);
  ADone = false;
}

void TForm1::AdvanceGame() {
  const int64_t counter = os::QueryPerformanceCounter();
  double step = static_cast<double>(counter - FLastTick) / static_cast<double>(FFreq);
  FLastTick = counter;
  if (step > MaxTimeStep || std::isnan(step)) step = MaxTimeStep;
  FGameTime = FGameTime + step;
  PollInput();
  UpdateGame(step);
}

void TForm1::PresentFrame() {
  if (!FScreenBuffer || !FBackBuffer) return;
  const int cw = ClientWidth();
  const int ch = ClientHeight();
  if (cw <= 0 || ch <= 0) return;
  // At the stage's own size the letterboxed picture is the stage itself, pixel for pixel: the
  // window takes it as it is, and the screen buffer is neither resized nor written.
  if (cw == StageWidth && ch == StageHeight) {
    if (os::Window* window = Handle()) os::BlitToWindow(window, *FBackBuffer, cw, ch);
    return;
  }
  const bool resized = FScreenBuffer->Width() != cw || FScreenBuffer->Height() != ch;
  if (resized) FScreenBuffer->SetSize(cw, ch);

  const double sh = ch / static_cast<double>(StageHeight);
  const double sw = cw / static_cast<double>(StageWidth);
  const double s = sh <= sw ? sh : sw;
  const double w = StageWidth * s;
  const double h = StageHeight * s;
  const double x0 = (cw - w) / 2;
  const double y0 = (ch - h) / 2;
  const int left = rtl::Round(x0);
  const int top = rtl::Round(y0);
  const int right = rtl::Round(x0 + w);
  const int bottom = rtl::Round(y0 + h);

  // Black bars: only the parts the stretch leaves uncovered need painting, which gives the same
  // picture as clearing the whole buffer first at a fraction of the cost; and only once a size, as
  // the stretch never reaches them.
  TCanvas& canvas = FScreenBuffer->Canvas();
  if (resized) {
    canvas.Brush.Color = 0x00000000;
    canvas.FillRect(0, 0, cw, top);
    canvas.FillRect(0, bottom, cw, ch);
    canvas.FillRect(0, top, left, bottom);
    canvas.FillRect(right, top, cw, bottom);
  }
  canvas.StretchDraw(left, top, right, bottom, *FBackBuffer);

  if (os::Window* window = Handle()) os::BlitToWindow(window, *FScreenBuffer, cw, ch);
}
