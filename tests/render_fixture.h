// render_fixture.h -- a real TForm1 on the headless back end whose stage canvas records every call.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "game/access.h"
#include "platform/headless/headless.h"

// Runs a form on the headless back end and logs the calls on its back buffer's canvas, so tests
// can compare drawings as lists of operations. SetUp resets the back end before it builds the
// form, then points the canvas at Ops. Recorded lends the canvas another list for one callback and
// then restores Ops. Equality covers pen and brush as well as coordinates, and the stream operator
// prints operations when a comparison fails.
inline bool operator==(const TCanvasOp& A, const TCanvasOp& B) {
  return A.Kind == B.Kind && A.X1 == B.X1 && A.Y1 == B.Y1 && A.X2 == B.X2 && A.Y2 == B.Y2 && A.X3 == B.X3 &&
         A.Y3 == B.Y3 && A.X4 == B.X4 && A.Y4 == B.Y4 && A.PenColor == B.PenColor && A.PenWidth == B.PenWidth &&
         A.BrushColor == B.BrushColor;
}

inline std::ostream& operator<<(std::ostream& AOut, const TCanvasOp& A) {
  // Indexed by Kind, so the names must keep the order of the TKind enumerators.
  static const char* const kinds[] = {"MoveTo", "LineTo", "FillRect", "Ellipse", "Pie",
                                      "Chord",  "Pixel",  "Stretch",  "Draw"};
  AOut << kinds[A.Kind] << "(" << A.X1 << "," << A.Y1 << " " << A.X2 << "," << A.Y2;
  if (A.Kind == TCanvasOp::okPie || A.Kind == TCanvasOp::okChord)
    AOut << " rays " << A.X3 << "," << A.Y3 << " " << A.X4 << "," << A.Y4;
  return AOut << std::hex << " pen 0x" << A.PenColor << std::dec << "/" << A.PenWidth << std::hex << " brush 0x"
              << A.BrushColor << std::dec << ")";
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    FForm = std::make_unique<TForm1>();
    Canvas().SetRecorder(&Ops);
  }
  // Detached while Ops still exists, so the canvas keeps no pointer to it.
  void TearDown() override { Canvas().SetRecorder(nullptr); }

  TForm1& Form() { return *FForm; }
  TForm1State& State() { return TForm1Access::State(*FForm); }
  TCanvas& Canvas() { return State().FBackBuffer->Canvas(); }

  // The operations one drawing call records, on its own.
  template <typename F>
  std::vector<TCanvasOp> Recorded(F ADraw) {
    std::vector<TCanvasOp> ops;
    Canvas().SetRecorder(&ops);
    // Same canvas, so pen and brush left by earlier drawing carry in, and changes made here carry
    // out.
    ADraw(Canvas());
    Canvas().SetRecorder(&Ops);
    return ops;
  }

  std::vector<TCanvasOp> OfKind(TCanvasOp::TKind AKind) const {
    std::vector<TCanvasOp> r;
    for (const TCanvasOp& op : Ops)
      if (op.Kind == AKind) r.push_back(op);
    return r;
  }

  std::vector<TCanvasOp> Ops;

 private:
  std::unique_ptr<TForm1> FForm;
};
