// maze_test.cpp -- the maze layout, checked by computation on the loaded grid, and the walkability questions.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <set>
#include <utility>

#include "game/access.h"
#include "platform/headless/headless.h"

namespace {

using TCell = std::pair<int, int>;  // (column, row)

// Gives each test a new TForm1, whose construction already leaves the maze loaded, and asks about
// it in two ways. At reads the raw cell code, so its callers must stay on the grid; Open asks
// IsWalkable with the door shut, as for Gob, and also answers off the grid. Neighbours builds on
// Open and Reachable on Neighbours, so a change to IsWalkable shifts the reachability tests too.
// FForm is a member and therefore built before SetUp calls headless::Reset.
class MazeTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }

  TForm1& Form() { return FForm; }
  const TForm1& Form() const { return FForm; }
  TForm1State& S() { return TForm1Access::State(FForm); }
  const TForm1State& S() const { return TForm1Access::State(FForm); }

  char16_t At(int c, int r) const { return S().FGrid[CellIndex(c, r)]; }
  bool Open(int c, int r) const { return Form().IsWalkable(c, r, false); }

  // Gob's neighbours of a cell: the tunnel wraps on row 14.
  std::vector<TCell> Neighbours(TCell ACell) const {
    std::vector<TCell> out;
    for (int d = 0; d < 4; ++d) {
      int c = ACell.first + DirDX[d];
      const int r = ACell.second + DirDY[d];
      // One step left of column 0 gives -1, and (-1 + 28) % 28 is 27; adding MazeCols first keeps
      // the remainder from being negative. IsWalkable accepts columns off the grid on row 14, so
      // without the wrap Reachable would walk outwards without end.
      if (r == 14) c = (c + MazeCols) % MazeCols;
      if (Open(c, r)) out.emplace_back(c, r);
    }
    return out;
  }

  // Every cell Gob can reach from its start tile.
  std::set<TCell> Reachable() const {
    std::set<TCell> seen{{13, 23}};
    std::deque<TCell> queue{{13, 23}};
    while (!queue.empty()) {
      const TCell cell = queue.front();
      queue.pop_front();
      // A cell is marked when it is queued, not when it is taken out, so it enters the queue once
      // and the maze's loops cannot keep the search going.
      for (const TCell& n : Neighbours(cell))
        if (seen.insert(n).second) queue.push_back(n);
    }
    return seen;
  }

  TForm1 FForm;
};

TEST_F(MazeTest, GridHoldsOnlyCellCodesAndMirrorsAboutTheCentre) {
  for (int r = 0; r < MazeRows; ++r)
    for (int c = 0; c < MazeCols; ++c) {
      EXPECT_NE(std::u16string_view(u"#.o- ").find(At(c, r)), std::u16string_view::npos) << c << "," << r;
      // Column 0 is paired with 27 and 13 with 14. Later tests lean on this and check some
      // features in the left half alone.
      EXPECT_EQ(At(c, r), At(MazeCols - 1 - c, r)) << c << "," << r;
    }
}

TEST_F(MazeTest, BorderIsClosedExceptTheTunnel) {
  for (int c = 0; c < MazeCols; ++c) {
    EXPECT_EQ(At(c, 0), u'#');
    EXPECT_EQ(At(c, 30), u'#');
  }
  for (int r = 1; r < 30; ++r) {
    if (r == 14) continue;
    // Above and below the tunnel the outer wall steps in to column 5, leaving columns 0 to 4 blank
    // behind it.
    const bool sideBlock = (r >= 10 && r <= 12) || (r >= 16 && r <= 18);
    const int wall = sideBlock ? 5 : 0;
    EXPECT_EQ(At(wall, r), u'#') << "row " << r;
    for (int c = 0; c < wall; ++c) EXPECT_EQ(At(c, r), u' ') << c << "," << r;  // sealed, unreachable
  }
  for (int c = 0; c <= 5; ++c) EXPECT_EQ(At(c, 14), u' ') << c;
  EXPECT_EQ(At(6, 14), u'.');
  for (int c = 7; c <= 9; ++c) EXPECT_EQ(At(c, 14), u' ') << c;
}

TEST_F(MazeTest, GhostHouseIsWalledWithTheDoorAsItsOnlyOpening) {
  int doors = 0;
  for (int r = 0; r < MazeRows; ++r)
    for (int c = 0; c < MazeCols; ++c) doors += At(c, r) == u'-';
  EXPECT_EQ(doors, 2);
  EXPECT_EQ(At(13, 12), u'-');
  EXPECT_EQ(At(14, 12), u'-');
  for (int c = 10; c <= 17; ++c) {
    if (c != 13 && c != 14) {
      EXPECT_EQ(At(c, 12), u'#') << c;
    }
    EXPECT_EQ(At(c, 16), u'#') << c;
  }
  for (int r = 13; r <= 15; ++r) {
    EXPECT_EQ(At(10, r), u'#');
    EXPECT_EQ(At(17, r), u'#');
    for (int c = 11; c <= 16; ++c) EXPECT_EQ(At(c, r), u' ') << c << "," << r;
  }
}

TEST_F(MazeTest, CorridorsAroundTheHouseAndTheStartTilesAreEmpty) {
  std::vector<TCell> empty = {{12, 9}, {12, 10}, {13, 23}};
  for (int c = 9; c <= 13; ++c) {
    empty.emplace_back(c, 11);
    empty.emplace_back(c, 17);
  }
  // (9, 11) and (9, 17) are already in the list from the loop above; the duplicates just repeat a
  // check.
  for (int r = 11; r <= 19; ++r) empty.emplace_back(9, r);
  for (const auto& [c, r] : empty) {
    EXPECT_EQ(At(c, r), u' ') << c << "," << r;  // the mirror half follows from the symmetry test
  }
  EXPECT_EQ(At(12, 8), u'.');  // the short columns join the dotted row above
  EXPECT_TRUE(Open(12, 23));   // Gob starts in the middle of a corridor
  EXPECT_TRUE(Open(15, 23));
}

TEST_F(MazeTest, HoldsFourPelletsAndTwoHundredFortyDotsWhereGobCanReachThem) {
  const TForm1State& s = S();
  EXPECT_EQ(s.FDotsTotal, 244);
  EXPECT_EQ(s.FDotsRemaining, 244);
  const std::set<TCell> reach = Reachable();
  std::set<TCell> pellets;
  int dots = 0;
  for (int r = 0; r < MazeRows; ++r)
    for (int c = 0; c < MazeCols; ++c) {
      const bool reachable = reach.count({c, r}) > 0;
      if (At(c, r) == u'o') pellets.insert({c, r});
      if (At(c, r) == u'.') ++dots;
      if (At(c, r) == u'.' || At(c, r) == u'o') {
        // A dot or pellet out of Gob's reach could never be eaten, and FDotsRemaining counts them
        // all.
        EXPECT_TRUE(reachable) << c << "," << r;
      }
    }
  EXPECT_EQ(dots, 240);
  EXPECT_EQ(pellets, (std::set<TCell>{{1, 3}, {26, 3}, {1, 23}, {26, 23}}));

  // Every reachable cell left empty is one of the named empty corridors.
  for (const auto& [c, r] : reach) {
    if (At(c, r) != u' ') continue;
    const int m = c < 14 ? c : 27 - c;  // the left-half twin
    // For example, (18, 15) folds to column 9, the corridor beside the house, and (15, 9) to
    // column 12, one of the short columns. On row 14 column 6 is left out because it holds a dot.
    const bool named = r == 11 || r == 17 || m == 9 || (r == 14 && (m <= 5 || m == 7 || m == 8)) ||
                       (m == 12 && (r == 9 || r == 10)) || (r == 23 && m == 13);
    EXPECT_TRUE(named) << "stray empty cell " << c << "," << r;
  }
}

TEST_F(MazeTest, CorridorsAreOneTileWideWithoutDeadEnds) {
  const std::set<TCell> reach = Reachable();
  for (const TCell& cell : reach) {
    const auto [c, r] = cell;
    // The tunnel's end cells pass thanks to the wrap: (0, 14) has (1, 14) and (27, 14) as
    // neighbours.
    EXPECT_GE(Neighbours(cell).size(), 2u) << "dead end at " << c << "," << r;
    // The cell is taken as the upper left corner of a square, so looking right and down from each
    // cell is enough to find any 2 x 2 opening.
    EXPECT_FALSE(reach.count({c + 1, r}) && reach.count({c, r + 1}) && reach.count({c + 1, r + 1}))
        << "open 2x2 at " << c << "," << r;
    EXPECT_FALSE(r >= 12 && r <= 16 && c >= 10 && c <= 17) << "Gob reaches the house at " << c << "," << r;
  }
}

TEST_F(MazeTest, ReloadRestoresEatenCellsAndClearsFruitFlagsKeepReloadDoesNot) {
  TForm1State& s = S();
  // One dot and one pellet are eaten by hand, with the counter lowered to match: 244 - 2 = 242.
  s.FGrid[CellIndex(1, 1)] = u' ';
  s.FGrid[CellIndex(1, 3)] = u' ';
  s.FDotsRemaining = 242;
  s.FFruitSpawned1 = s.FFruitSpawned2 = true;

  Form().ResetLevel(false);
  EXPECT_EQ(At(1, 1), u' ');
  EXPECT_EQ(s.FDotsRemaining, 242);
  EXPECT_EQ(s.FDotsTotal, 244);
  EXPECT_TRUE(s.FFruitSpawned1 && s.FFruitSpawned2);

  Form().ResetLevel(true);
  EXPECT_EQ(At(1, 1), u'.');
  EXPECT_EQ(At(1, 3), u'o');
  EXPECT_EQ(s.FDotsRemaining, 244);
  // A reload must count the total anew; added to the old one it would be 488.
  EXPECT_EQ(s.FDotsTotal, 244);
  EXPECT_FALSE(s.FFruitSpawned1 || s.FFruitSpawned2);
}

struct TWalkCase {
  int Col, Row;
  bool AllowDoor, Expected;
};

void PrintTo(const TWalkCase& k, std::ostream* os) {
  *os << "(" << k.Col << ", " << k.Row << (k.AllowDoor ? ", door" : "") << ")";
}

// WithParamInterface and not TestWithParam, because the latter brings its own testing::Test base
// and MazeTest already has one.
class IsWalkableTest : public MazeTest, public ::testing::WithParamInterface<TWalkCase> {};

TEST_P(IsWalkableTest, Answers) {
  const TWalkCase& k = GetParam();
  EXPECT_EQ(Form().IsWalkable(k.Col, k.Row, k.AllowDoor), k.Expected);
}

// (0, 11) is walkable though no path leads there: the answer comes from the cell itself, not from
// whether Gob can reach it. AllowDoor changes the answer for the door cells, while walls and cells
// off the grid stay shut with it.
INSTANTIATE_TEST_SUITE_P(Cells, IsWalkableTest,
                         ::testing::Values(TWalkCase{-1, 14, false, true},   // tunnel mouths, any distance
                                           TWalkCase{28, 14, false, true},   //
                                           TWalkCase{-5, 14, false, true},   //
                                           TWalkCase{-1, 13, false, false},  // off the grid elsewhere
                                           TWalkCase{28, 13, true, false},   //
                                           TWalkCase{0, -1, true, false},    //
                                           TWalkCase{0, 31, false, false},   //
                                           TWalkCase{13, 12, false, false},  // the door
                                           TWalkCase{13, 12, true, true},    //
                                           TWalkCase{14, 12, true, true},    //
                                           TWalkCase{0, 0, true, false},     // a wall, door or not
                                           TWalkCase{0, 11, false, true},    // sealed empty block
                                           TWalkCase{1, 3, false, true}));   // a pellet

// Dir counts clockwise: 0 up, 1 right, 2 down, 3 left. X and Y are in tiles and may be fractional,
// as a mover can stand between two tiles.
struct TMoveCase {
  int Dir;
  bool AllowDoor;
  double X, Y;
  bool Expected;
};

void PrintTo(const TMoveCase& k, std::ostream* os) {
  *os << "dir " << k.Dir << " from (" << k.X << ", " << k.Y << ")" << (k.AllowDoor ? ", door" : "");
}

class CanMoveTest : public MazeTest, public ::testing::WithParamInterface<TMoveCase> {};

TEST_P(CanMoveTest, LooksAtTheNeighbourOfTheRoundedTile) {
  const TMoveCase& k = GetParam();
  EXPECT_EQ(Form().CanMove(k.Dir, k.AllowDoor, k.X, k.Y), k.Expected);
}

// Row 23 runs from column 1 to 26; (12, 22) and (13, 22) are wall, (12, 20) wall, (11, 23) a dot.
INSTANTIATE_TEST_SUITE_P(Moves, CanMoveTest,
                         ::testing::Values(TMoveCase{3, false, 13.5, 23, true},   // 13.5 -> 14: looks at (13, 23)
                                           TMoveCase{3, false, 12.5, 23, true},   // 12.5 -> 12: looks at (11, 23)
                                           TMoveCase{1, false, 27.5, 14, true},   // 27.5 -> 28: (29, 14)
                                           TMoveCase{3, false, -0.5, 14, true},   // -0.5 -> 0: (-1, 14)
                                           TMoveCase{3, false, 1.0, 23, false},   // the side wall
                                           TMoveCase{0, false, 12.5, 23, false},  // up from (12, 23) is wall
                                           TMoveCase{0, false, 12.5, 11, true},   // (12, 10) open, (13, 10) not
                                           TMoveCase{2, false, 13.0, 11, false},  // the door, shut to Gob
                                           TMoveCase{2, true, 13.0, 11, true},    // open to an eaten ghost
                                           TMoveCase{2, true, 13.0, 29, false},   // the bottom border
                                           TMoveCase{3, true, 0.0, 11, false},    // leaving the grid off row 14
                                           TMoveCase{0, true, 1.0, 0, false}));

}  // namespace
