// bench_canvas.cpp -- the canvas primitives on the 1024 x 768 stage, next to the floors they are
// judged by: clearing the stage, and a plain memset of a 1920 x 1080 screen buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/neutral/canvas.h"

namespace {

constexpr int StageW = 1024, StageH = 768;

struct TStage {
  TBitmap Bitmap;
  TCanvas& Canvas;
  TStage() : Canvas(Bitmap.Canvas()) {
    Bitmap.SetSize(StageW, StageH);
    Canvas.Pen.Color = 0x00FF4020;
    Canvas.Brush.Color = 0x0020C0FF;
  }
};

// Positions spread over the maze area, so the primitives do not all hit one warm cache line.
struct TSpots {
  int Index = 0;
  void Next(int& AX, int& AY) {
    Index = (Index + 1) % 1000;
    AX = 220 + (Index * 37) % 580;
    AY = 80 + (Index * 53) % 650;
  }
};

void BM_ClearStage(benchmark::State& AState) {
  TStage s;
  s.Canvas.Brush.Color = 0;
  for (auto _ : AState) {
    s.Canvas.FillRect(0, 0, StageW, StageH);
    benchmark::DoNotOptimize(s.Bitmap.Bits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearStage);

// The floor for presenting: writing every byte of the screen buffer once.
void BM_FillScreenBuffer(benchmark::State& AState) {
  const size_t bytes = static_cast<size_t>(AState.range(0)) * AState.range(1) * 3;
  std::vector<uint8_t> buffer(bytes + 1);
  for (auto _ : AState) {
    std::memset(buffer.data(), 0, bytes);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillScreenBuffer)->Args({1024, 768})->Args({1920, 1080});

// A glowing wall edge: 22 pixels along an axis, pen width as the argument (5 and 2 for the
// cores, 8 and 5 for their glows).
void BM_WideLineAxis(benchmark::State& AState) {
  TStage s;
  TSpots spots;
  s.Canvas.Pen.Width = static_cast<int>(AState.range(0));
  bool across = false;
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.MoveTo(x, y);
    across = !across;
    s.Canvas.LineTo(across ? x + 22 : x, across ? y : y + 22);
  }
}
BENCHMARK(BM_WideLineAxis)->Arg(2)->Arg(5)->Arg(8);

// The same edges one direction at a time: a vertical stroke is many short rows, a horizontal one
// a few long ones, and each has its own fast path.
void WideLineAlong(benchmark::State& AState, bool AAcross) {
  TStage s;
  TSpots spots;
  s.Canvas.Pen.Width = static_cast<int>(AState.range(0));
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.MoveTo(x, y);
    s.Canvas.LineTo(AAcross ? x + 22 : x, AAcross ? y : y + 22);
  }
}
void BM_WideLineHorizontal(benchmark::State& AState) { WideLineAlong(AState, true); }
void BM_WideLineVertical(benchmark::State& AState) { WideLineAlong(AState, false); }
BENCHMARK(BM_WideLineHorizontal)->Arg(2)->Arg(5);
BENCHMARK(BM_WideLineVertical)->Arg(2)->Arg(5);

// A stroke of the font: width 2 at an angle, about 12 pixels long.
void BM_WideLineDiagonal(benchmark::State& AState) {
  TStage s;
  TSpots spots;
  s.Canvas.Pen.Width = static_cast<int>(AState.range(0));
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.MoveTo(x, y);
    s.Canvas.LineTo(x + 7, y + 10);
  }
}
BENCHMARK(BM_WideLineDiagonal)->Arg(2)->Arg(5);

void BM_ThinLine(benchmark::State& AState) {
  TStage s;
  TSpots spots;
  s.Canvas.Pen.Width = 1;
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.MoveTo(x, y);
    s.Canvas.LineTo(x + 12, y - 5);
  }
}
BENCHMARK(BM_ThinLine);

// A power pellet: a 12-pixel disc with a 2-pixel outline.
void BM_SmallEllipse(benchmark::State& AState) {
  TStage s;
  TSpots spots;
  s.Canvas.Pen.Width = 2;
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.Ellipse(x - 6, y - 6, x + 6, y + 6);
  }
}
BENCHMARK(BM_SmallEllipse);

// Gob: a 20-pixel disc with its mouth open.
void BM_Pie(benchmark::State& AState) {
  TStage s;
  TSpots spots;
  s.Canvas.Pen.Width = 1;
  const int dx = static_cast<int>(std::lround(50 * std::cos(0.6))),
            dy = static_cast<int>(std::lround(50 * std::sin(0.6)));
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.Pie(x - 10, y - 10, x + 10, y + 10, x + dx, y - dy, x + dx, y + dy);
  }
}
BENCHMARK(BM_Pie);

// Gob as the game draws it: pen and brush in one colour.
void BM_PieOneColour(benchmark::State& AState) {
  TStage s;
  TSpots spots;
  s.Canvas.Pen.Width = 1;
  s.Canvas.Brush.Color = s.Canvas.Pen.Color;
  const int dx = static_cast<int>(std::lround(50 * std::cos(0.6))),
            dy = static_cast<int>(std::lround(50 * std::sin(0.6)));
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.Pie(x - 10, y - 10, x + 10, y + 10, x + dx, y - dy, x + dx, y + dy);
  }
}
BENCHMARK(BM_PieOneColour);

// A ghost's head: the upper half of a 20-pixel disc.
void BM_Chord(benchmark::State& AState) {
  TStage s;
  TSpots spots;
  s.Canvas.Pen.Width = 1;
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.Chord(x - 10, y - 10, x + 10, y + 10, x + 10, y, x - 10, y);
  }
}
BENCHMARK(BM_Chord);

// A dot of the maze.
void BM_FillRect4x4(benchmark::State& AState) {
  TStage s;
  TSpots spots;
  for (auto _ : AState) {
    int x, y;
    spots.Next(x, y);
    s.Canvas.FillRect(x - 2, y - 2, x + 2, y + 2);
  }
}
BENCHMARK(BM_FillRect4x4);

}  // namespace
