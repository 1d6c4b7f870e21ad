// strokefont_test.cpp -- the stroke font: widths, glyph strokes, rounding, folding and pen state.
#include <cstdint>
#include <string>
#include <utility>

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
  // The products are not exact in binary, so the comparison allows a few units in the last place.
  for (const TWidthCase& c : cases) EXPECT_DOUBLE_EQ(Form().TextWidth(c.Text, c.Size), c.Width);
}

// "READY!" at 12 is 99 wide, so a start at 462.5 centres it on x = 512. Both 462.5 and 474.5 lie
// on a half, where rounding half up would give 463 and 475.
TEST_F(StrokeFontTest, CentredReadyStartsAtItsUnroundedCentreRoundedHalfToEven) {
  Form().DrawStrokeTextCentered(Canvas(), u"READY!", 434, 12, 0x0046F0FF);
  // Ends the test here if too little was drawn, since the checks below index the first two
  // operations.
  ASSERT_GE(Ops.size(), 2u);
  // x = 462.5 rounds to 462, and the top bar's end 474.5 to 474.
  EXPECT_EQ(Ops[0], (TCanvasOp{TCanvasOp::okMoveTo, 462, 434, 462, 434, 0, 0, 0, 0, 0x0046F0FF, 2, Ops[0].BrushColor}));
  EXPECT_EQ(Ops[1].Kind, TCanvasOp::okLineTo);
  EXPECT_EQ(Ops[1].X2, 474);
  EXPECT_EQ(Ops[1].Y2, 434);
}

TEST_F(StrokeFontTest, CentredXIsHandedOnUnroundedToEveryCopy) {
  // "1" at size 13 is 13 wide, so it starts at x = 505.5 and its strokes stand at u = 1: round(518.5) is 518.
  // Rounding the start first would put them at 519; the glow copies start at 504.5 and 506.5.
  Form().DrawStrokeTextCentered(Canvas(), u"1", 0, 13, 0x10);
  Form().DrawStrokeTextGlowCentered(Canvas(), u"1", 0, 13, 0x20, 0x30);
  // One entry per copy, in drawing order: the plain text, the glow's two side copies, then its
  // main copy. The side strokes fall at 517.5 and 519.5, which round to the even 518 and 520, so
  // they are not evenly spaced around the main one.
  const std::pair<TColor, int> copies[] = {{0x10, 518}, {0x20, 518}, {0x20, 520}, {0x30, 518}};
  // "1" is two strokes, each a MoveTo and a LineTo, so every copy takes four operations and i / 4
  // below finds the copy.
  ASSERT_EQ(Ops.size(), 4 * std::size(copies));
  for (size_t i = 0; i < Ops.size(); ++i) {
    const auto [colour, x] = copies[i / 4];
    EXPECT_EQ(Ops[i].PenColor, colour) << i;
    // A MoveTo is checked by its own point and a LineTo by its end; the strokes are vertical, so
    // both have the same x.
    EXPECT_EQ(Ops[i].Kind == TCanvasOp::okMoveTo ? Ops[i].X1 : Ops[i].X2, x) << i;
  }
}

TEST_F(StrokeFontTest, PointsAreRoundedFromTheUnroundedPen) {
  // Half to even takes 0.5 to 0, so rounding the pen first would give 1, while the sum 1.5 goes to
  // 2.
  Form().DrawStrokeText(Canvas(), u"1", 0.5, 0, 1, 0);
  ASSERT_FALSE(Ops.empty());
  EXPECT_EQ(Ops[0].X1, 2);  // round(0.5 + 1.0), not round(0.5) + 1
}

// Direction counts: a stroke from the second point to the first is a different stroke in these
// tests.
struct TStroke {
  int X1, Y1, X2, Y2;
};

struct TGlyphCase {
  char16_t Char;
  std::vector<TStroke> Strokes;  // at (0, 0), size 10, in drawing order
};

// A cell is as wide as the size and twice as tall, so at size 10 the corners are (0, 0) and (10,
// 20).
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
    // A lone character has no terminator, so its length is passed with the pointer.
    const auto ops = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, {&c.Char, 1}, 0, 0, 10, 0); });
    // Each stroke has its own MoveTo, even where it starts at the point the last one ended, as in
    // the right side of "N". Operation 2i is therefore the move and 2i + 1 the line.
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

// Bit i of Mask stands for entry i of the segment table, and every character in Chars shares that
// mask.
struct TMaskCase {
  std::u16string Chars;
  uint16_t Mask;
};

TEST_F(StrokeFontTest, EveryGlyphDrawsTheSegmentsOfItsMask) {
  // The 13 segments at size 10, each from its start to its end.
  const TStroke segments[13] = {{0, 0, 10, 0},   {10, 0, 10, 10}, {10, 10, 10, 20}, {0, 20, 10, 20}, {0, 10, 0, 20},
                                {0, 0, 0, 10},   {0, 10, 10, 10}, {5, 0, 5, 20},    {0, 0, 10, 20},  {10, 0, 0, 20},
                                {5, 10, 10, 20}, {0, 10, 10, 0},  {0, 10, 10, 20}};
  // For example, "K" is 0x1830, bits 4, 5, 11 and 12: the two left halves, then the two diagonals
  // from the middle.
  const TMaskCase cases[] = {
      {u"0DO", 0x003F}, {u"1", 0x0006}, {u"2", 0x005B},  {u"3", 0x004F},  {u"4", 0x0066}, {u"5S", 0x006D},
      {u"6G", 0x007D},  {u"7", 0x0007}, {u"8B", 0x007F}, {u"9", 0x006F},  {u"A", 0x0077}, {u"C", 0x0039},
      {u"E", 0x0079},   {u"F", 0x0071}, {u"H", 0x0076},  {u"I!", 0x0080}, {u"K", 0x1830}, {u"L", 0x0038},
      {u"M", 0x00B7},   {u"N", 0x0136}, {u"P", 0x0073},  {u"R", 0x0473},  {u"T", 0x0081}, {u"U", 0x003E},
      {u"V", 0x0222},   {u"W", 0x00BE}, {u"Y", 0x006E},  {u"Z", 0x0209},  {u"-", 0x0040},
  };
  for (const TMaskCase& c : cases)
    for (char16_t ch : c.Chars) {
      SCOPED_TRACE(static_cast<char>(ch));
      const auto ops = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, {&ch, 1}, 0, 0, 10, 0); });
      std::vector<int> drawn, wanted;
      for (const TCanvasOp& op : ops) {
        if (op.Kind != TCanvasOp::okLineTo) continue;
        int index = -1;  // a stroke that is no segment, or one drawn backwards
        for (int i = 0; i < 13; ++i) {
          const TStroke& s = segments[i];
          if (op.X1 == s.X1 && op.Y1 == s.Y1 && op.X2 == s.X2 && op.Y2 == s.Y2) index = i;
        }
        // A -1 can never match, because the wanted list holds only 0 to 12.
        drawn.push_back(index);
      }
      // Built in ascending bit order, so the comparison also fails when the right segments are
      // drawn in the wrong order or twice.
      for (int i = 0; i < 13; ++i)
        if (c.Mask & (1 << i)) wanted.push_back(i);
      EXPECT_EQ(drawn, wanted);
    }
}

TEST_F(StrokeFontTest, CopyrightIsAClosedOctagonWithACInsideAndAWiderAdvance) {
  // The dash is there to show where the pen stands after the wider sign.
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
  // Only lines are compared, since a connected outline has one MoveTo for many lines and the
  // pairing used for other glyphs does not hold.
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
  // 14.5 is one normal advance at size 10, where the "1" must land after any blank cell.
  const auto alone = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"1", 14.5, 0, 10, 0); });
  for (char16_t blank : {u'J', u'Q', u'X', u' ', u'?', u'{', u'\u00E9', u'\u2014'}) {
    const char16_t text[] = {blank, u'1'};
    const auto ops = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, {text, 2}, 0, 0, 10, 0); });
    EXPECT_EQ(ops, alone) << "char " << static_cast<int>(blank);
  }
}

// The fractional position and size make the rounding part of the comparison.
TEST_F(StrokeFontTest, LowerCaseDrawsLikeUpperCase) {
  const auto upper =
      Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"GOB-RUN ROCKS", 3.3, 7.7, 9.1, 0x123456); });
  const auto lower =
      Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"gob-run rocks", 3.3, 7.7, 9.1, 0x123456); });
  // Two empty recordings would be equal too, so this keeps the next check from passing on nothing.
  EXPECT_FALSE(upper.empty());
  EXPECT_EQ(lower, upper);
}

TEST_F(StrokeFontTest, PenIsSetOnceToTheColourAndWidthTwoEvenForEmptyText) {
  // Start from a width and colour the call must replace, so a pen left alone is noticed.
  Canvas().Pen.Width = 7;
  Canvas().Pen.Color = 0x111111;
  Form().DrawStrokeText(Canvas(), u"", 10, 10, 28, 0x00ABCDEF);
  EXPECT_TRUE(Ops.empty());
  EXPECT_EQ(Canvas().Pen.Width, 2);
  EXPECT_EQ(Canvas().Pen.Color, 0x00ABCDEFu);

  // Two sizes show that the line width does not grow with the text.
  for (double size : {8.0, 28.0}) {
    Canvas().Pen.Width = 7;
    const auto ops = Recorded([&](TCanvas& ACanvas) { Form().DrawStrokeText(ACanvas, u"W8", 0, 0, size, 0x42); });
    for (const TCanvasOp& op : ops) {
      EXPECT_EQ(op.PenWidth, 2) << "size " << size;
      EXPECT_EQ(op.PenColor, 0x42u);
    }
  }
}

// The glow colour comes before the main colour in the arguments. The side copies stand one pixel
// either way of the unrounded x, and the main copy is drawn last so that it lies on top.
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
