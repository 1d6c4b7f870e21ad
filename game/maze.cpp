// maze.cpp -- the maze template and the walkability questions every actor asks.
#include "game/form.h"
#include "platform/neutral/rtl.h"

namespace {

// One row per string, top to bottom; character c of row r is cell (c, r). The layout mirrors about
// the vertical centre line. Row 14 is the tunnel: open at both ends, it runs off the grid.
constexpr const char16_t* MazeTemplate[MazeRows] = {
    u"############################",  //  0
    u"#..........................#",  //  1
    u"#.####.####.####.####.####.#",  //  2
    u"#o####.####.####.####.####o#",  //  3
    u"#.####.####.####.####.####.#",  //  4
    u"#..........................#",  //  5
    u"#.####.##.########.##.####.#",  //  6
    u"#.####.##.########.##.####.#",  //  7
    u"#......##..........##......#",  //  8
    u"######.##### ## #####.######",  //  9
    u"     #.##### ## #####.#     ",  // 10
    u"     #.##          ##.#     ",  // 11
    u"     #.## ###--### ##.#     ",  // 12
    u"######.## #      # ##.######",  // 13
    u"      .   #      #   .      ",  // 14
    u"######.## #      # ##.######",  // 15
    u"     #.## ######## ##.#     ",  // 16
    u"     #.##          ##.#     ",  // 17
    u"     #.## ######## ##.#     ",  // 18
    u"######.## ######## ##.######",  // 19
    u"#.........########.........#",  // 20
    u"#.####.##############.####.#",  // 21
    u"#.####.##############.####.#",  // 22
    u"#o...........  ...........o#",  // 23
    u"###.#####.########.#####.###",  // 24
    u"###.#####.########.#####.###",  // 25
    u"#..........................#",  // 26
    u"#.##########.##.##########.#",  // 27
    u"#.##########.##.##########.#",  // 28
    u"#..........................#",  // 29
    u"############################",  // 30
};

}  // namespace

void TForm1::LoadMazeGrid() {
  int dots = 0;
  FFruitSpawned1 = false;
  FFruitSpawned2 = false;
  for (int r = 0; r < MazeRows; ++r) {
    for (int c = 0; c < MazeCols; ++c) {
      const char16_t cell = MazeTemplate[r][c];
      FGrid[CellIndex(c, r)] = cell;
      if (cell == u'.' || cell == u'o') ++dots;
    }
  }
  // The audio thread reads both counts: each is written once, with its final value.
  FDotsTotal = dots;
  FDotsRemaining = dots;
}

bool TForm1::IsWalkable(int ACol, int ARow, bool AAllowDoor) const {
  // The tunnel mouths stay open at any distance from the grid, so a wrapping actor never stalls.
  if (ARow == TunnelRow && (ACol < 0 || ACol >= MazeCols)) return true;
  if (ACol < 0 || ACol >= MazeCols || ARow < 0 || ARow >= MazeRows) return false;
  const char16_t cell = FGrid[CellIndex(ACol, ARow)];
  if (cell == u'#') return false;
  if (cell == u'-') return AAllowDoor;
  return true;
}

bool TForm1::CanMove(int ADir, bool AAllowDoor, double AX, double AY) const {
  // Only the neighbour of the tile the position rounds to counts; the callers test the distance to
  // the centre themselves.
  return IsWalkable(rtl::Round(AX) + DirDX[ADir], rtl::Round(AY) + DirDY[ADir], AAllowDoor);
}
