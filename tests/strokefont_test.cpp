// strokefont_test.cpp -- the stroke font: widths, glyph strokes, rounding, folding and pen state.
#include <string>

#include "tests/render_fixture.h"

namespace {

using StrokeFontTest = RenderTest;

struct TWidthCase {
  std::u16string Text;
  double Size, Width;
};

TEST_F(StrokeFontTest, TextWidthIsTheAdvancesLessOneGap) {
  const TWidthCase cases[] = {
      {u"", 12, 0},        {u"A", 10, 10},      {u"\u00A9", 10, 11},
      {u"READY!", 12, 99}, {u"ready!", 12, 99}, {u"\u00A9A", 10, 25.5},
  };
  for (const TWidthCase& c : cases) EXPECT_DOUBLE_EQ(Form().TextWidth(c.Text, c.Size), c.Width);
}

TEST_F(StrokeFontTest, CentredReadyStartsAtItsUnroundedCentreRoundedHalfToEven) {
  Form().DrawStrokeTextCentered(Canvas(), u"READY!", 434, 12, 0x0046F0FF);
  ASSERT_GE(Ops.size(), 2u);
  // x = 462.5 rounds to 462, and the top bar's end 474.5 to 474.
  EXPECT_EQ(Ops[0], (TCanvasOp{TCanvasOp::okMoveTo, 462, 434, 462, 434, 0, 0, 0, 0, 0x0046F0FF, 2, Ops[0].BrushColor}));
  EXPECT_EQ(Ops[1].Kind, TCanvasOp::okLineTo);
  EXPECT_EQ(Ops[1].X2, 474);
  EXPECT_EQ(Ops[1].Y2, 434);
}

TEST_F(StrokeFontTest, PointsAreRoundedFromTheUnroundedPen) {
  Form().DrawStrokeText(Canvas(), u"1", 0.5, 0, 1, 0);
  ASSERT_FALSE(Ops.empty());
  EXPECT_EQ(Ops[0].X1, 2);  // round(0.5 + 1.0), not round(0.5) + 1
}

struct TStroke {
  int X1, Y1, X2, Y2;
};

struct TGlyphCase {
  char16_t Char;
  std::vector<TStroke> Strokes;  // at (0, 0), size 10, in drawing order
};

TEST_F(StrokeFontTest, GlyphsDrawTheirSegmentsInBitOrderFromStartToEnd) {
  const TGlyphCase cases[] = {
      {u'K', {{0, 10, 0, 20}, {0, 0, 0, 10}, {0, 10, 10, 0}, {0, 10, 10, 20}}},
      {u'R', {{0, 0, 10, 0}, {10, 0, 10, 10}, {0, 10, 0, 20}, {0, 0, 0, 10}, {0, 10, 10, 10}, {5, 10, 10, 20}}},
      {u'N', {{10, 0, 10, 10}, {10, 10, 10, 20}, {0, 10, 0, 20}, {0, 0, 0, 10}, {0, 0, 10, 20}}},
      {u'Z', {{0, 0, 10, 0}, {0, 20, 10, 20}, {10, 0, 0, 20}}},
      {u'M', {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 10, 20}, {0, 10, 0, 20}, {0, 0, 0, 10}, {5, 0, 5, 20}}},
      {u'!', {{5, 0, 5, 20}}},
      {u'-', {{0, 10, 10, 10}}},
      {u'.', {{4, 18, 6, 18}}},
  };
  for (const TGlyphCase& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.Char));
    const auto ops = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, {&c.Char, 1}, 0, 0, 10, 0); });
    ASSERT_EQ(ops.size(), 2 * c.Strokes.size());
    for (size_t i = 0; i < c.Strokes.size(); ++i) {
      EXPECT_EQ(ops[2 * i].Kind, TCanvasOp::okMoveTo);
      EXPECT_EQ(ops[2 * i + 1].Kind, TCanvasOp::okLineTo);
      EXPECT_EQ(ops[2 * i + 1].X1, c.Strokes[i].X1) << "stroke " << i;
      EXPECT_EQ(ops[2 * i + 1].Y1, c.Strokes[i].Y1) << "stroke " << i;
      EXPECT_EQ(ops[2 * i + 1].X2, c.Strokes[i].X2) << "stroke " << i;
      EXPECT_EQ(ops[2 * i + 1].Y2, c.Strokes[i].Y2) << "stroke " << i;
    }
  }
}

TEST_F(StrokeFontTest, CopyrightIsAClosedOctagonWithACInsideAndAWiderAdvance) {
  Form().DrawStrokeText(Canvas(), u"\u00A9-", 0, 0, 20, 0);
  const TStroke expected[] = {// the octagon, one connected line back to its start
                              {4, 0, 16, 0},
                              {16, 0, 22, 10},
                              {22, 10, 22, 30},
                              {22, 30, 16, 40},
                              {16, 40, 4, 40},
                              {4, 40, -2, 30},
                              {-2, 30, -2, 10},
                              {-2, 10, 4, 0},
                              // the C
                              {15, 11, 6, 11},
                              {6, 11, 6, 29},
                              {6, 29, 15, 29},
                              // "-" one advance of 1.55 x 20 further on
                              {31, 20, 51, 20}};
  std::vector<TCanvasOp> lines;
  for (const TCanvasOp& op : Ops)
    if (op.Kind == TCanvasOp::okLineTo) lines.push_back(op);
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].X1, expected[i].X1) << i;
    EXPECT_EQ(lines[i].Y1, expected[i].Y1) << i;
    EXPECT_EQ(lines[i].X2, expected[i].X2) << i;
    EXPECT_EQ(lines[i].Y2, expected[i].Y2) << i;
  }
  // Exactly two connected lines, then the dash's own MoveTo.
  int moves = 0;
  for (const TCanvasOp& op : Ops) moves += op.Kind == TCanvasOp::okMoveTo;
  EXPECT_EQ(moves, 3);
}

TEST_F(StrokeFontTest, CharactersWithoutAGlyphLeaveABlankCellOfTheNormalAdvance) {
  const auto alone = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"1", 14.5, 0, 10, 0); });
  for (char16_t blank : {u'J', u'Q', u'X', u' ', u'?', u'{', u'\u00E9', u'\u2014'}) {
    const char16_t text[] = {blank, u'1'};
    const auto ops = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, {text, 2}, 0, 0, 10, 0); });
    EXPECT_EQ(ops, alone) << "char " << static_cast<int>(blank);
  }
}

TEST_F(StrokeFontTest, LowerCaseDrawsLikeUpperCase) {
  const auto upper =
      Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"GOB-RUN ROCKS", 3.3, 7.7, 9.1, 0x123456); });
  const auto lower =
      Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"gob-run rocks", 3.3, 7.7, 9.1, 0x123456); });
  EXPECT_FALSE(upper.empty());
  EXPECT_EQ(lower, upper);
}

TEST_F(StrokeFontTest, PenIsSetOnceToTheColourAndWidthTwoEvenForEmptyText) {
  Canvas().Pen.Width = 7;
  Canvas().Pen.Color = 0x111111;
  Form().DrawStrokeText(Canvas(), u"", 10, 10, 28, 0x00ABCDEF);
  EXPECT_TRUE(Ops.empty());
  EXPECT_EQ(Canvas().Pen.Width, 2);
  EXPECT_EQ(Canvas().Pen.Color, 0x00ABCDEFu);

  for (double size : {8.0, 28.0}) {
    Canvas().Pen.Width = 7;
    const auto ops = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"W8", 0, 0, size, 0x42); });
    for (const TCanvasOp& op : ops) {
      EXPECT_EQ(op.PenWidth, 2) << "size " << size;
      EXPECT_EQ(op.PenColor, 0x42u);
    }
  }
}

TEST_F(StrokeFontTest, GlowIsTwoSideCopiesUnderTheMainOne) {
  const auto glow = Recorded(
      [&](TCanvas& ACanvas) { Form().DrawStrokeTextGlow(ACanvas, u"A7", 10.5, 3.25, 10, 0x000A788C, 0x0041EBFF); });
  std::vector<TCanvasOp> expected;
  for (auto [x, colour] : {std::pair{9.5, 0x000A788Cu}, {11.5, 0x000A788Cu}, {10.5, 0x0041EBFFu}}) {
    const auto part = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"A7", x, 3.25, 10, colour); });
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(glow, expected);
}

}  // namespace
