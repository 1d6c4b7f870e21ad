// web_timing.cpp -- the page's passes timed one by one, for tools/web_speed: compiled only into the
// speed tool's build of the page (-DGOBRUN_WEB_TIMING=ON), never into the shipped one.
//
// GobRunStartTiming puts a timed copy of TForm1::AppIdle in its place: the same passes in the same
// order, with the clock read between them. The last RingSize frames are kept; the page reads them
// with GobRunTimedFrames and GobRunPassTime.
#include "platform/web/web_timing.h"

#include <emscripten/emscripten.h>

#include "game/form.h"

namespace {

constexpr int RingSize = 4096;

// Milliseconds of each pass of one frame, in the order of TPass.
enum TPass { tpSimulation, tpRender, tpStretch, tpConversion, tpPut, tpPassCount };

struct TTiming {
  double Marks[tpPassCount + 1] = {};  // the clock at the start of each pass and at the end
  double Frames[RingSize][tpPassCount] = {};
  int Count = 0;
} gTiming;

double Now() { return emscripten_get_now(); }

void TimedIdle(void* AForm, bool& ADone) {
  TForm1& form = *static_cast<TForm1*>(AForm);
  double* marks = gTiming.Marks;
  marks[tpSimulation] = Now();
  form.AdvanceGame();
  marks[tpRender] = Now();
  form.RenderFrame();
  // The back end marks the conversion's start and end within the present.
  marks[tpStretch] = marks[tpConversion] = marks[tpPut] = Now();
  form.PresentFrame();
  marks[tpPassCount] = Now();
  os::Sleep(1);
  ADone = false;
  double* frame = gTiming.Frames[gTiming.Count % RingSize];
  for (int p = 0; p < tpPassCount; ++p) frame[p] = marks[p + 1] - marks[p];
  ++gTiming.Count;
}

}  // namespace

namespace web {

void MarkConversion(bool AEnd) { gTiming.Marks[AEnd ? tpPut : tpConversion] = Now(); }

}  // namespace web

// Times the game window's frames from now on; 0 while there is none yet.
extern "C" EMSCRIPTEN_KEEPALIVE int GobRunStartTiming() {
  TForm1* form = dynamic_cast<TForm1*>(Application.MainForm());
  if (!form) return 0;
  Application.SetOnIdle(&TimedIdle, form);
  return 1;
}

// Frames timed so far; frame AFrame is kept while it is one of the last RingSize.
extern "C" EMSCRIPTEN_KEEPALIVE int GobRunTimedFrames() { return gTiming.Count; }

// Milliseconds that pass APass (simulation, RenderFrame, stretch, conversion, putImageData) took
// in frame AFrame.
extern "C" EMSCRIPTEN_KEEPALIVE double GobRunPassTime(int AFrame, int APass) {
  if (AFrame < 0 || AFrame >= gTiming.Count || gTiming.Count - AFrame > RingSize || APass < 0 || APass >= tpPassCount)
    return 0;
  return gTiming.Frames[AFrame % RingSize][APass];
}
