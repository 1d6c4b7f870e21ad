// measures.h -- the game's fixed measures: grid and stage sizes, directions, the tunnel, speeds.
#pragma once

#include <algorithm>

inline constexpr int MazeCols = 28;
inline constexpr int MazeRows = 31;

// The grid is stored column by column.
inline constexpr int CellIndex(int ACol, int ARow) { return ACol * MazeRows + ARow; }

// Direction codes: 0 up, 1 right, 2 down, 3 left; the reverse of d is (d + 2) mod 4.
inline constexpr int DirUp = 0;
inline constexpr int DirRight = 1;
inline constexpr int DirDown = 2;
inline constexpr int DirLeft = 3;
inline constexpr int DirDX[4] = {0, 1, 0, -1};
inline constexpr int DirDY[4] = {-1, 0, 1, 0};
inline constexpr int ReverseDir(int ADir) { return (ADir + 2) % 4; }

// Row 14 runs off both sides of the grid. An actor that passes half a tile beyond one mouth comes
// back half a tile beyond the other.
inline constexpr int TunnelRow = 14;
inline constexpr double WrapLow = -0.5;
inline constexpr double WrapHigh = 27.5;
inline double WrapTunnel(double AX) { return AX < WrapLow ? WrapHigh : AX > WrapHigh ? WrapLow : AX; }

// The stage, and where the maze sits on it: tile (0, 0)'s top-left corner at (204, 68).
inline constexpr int StageWidth = 1024;
inline constexpr int StageHeight = 768;
inline constexpr double TileSize = 22;
inline constexpr double MazeLeft = 204;
inline constexpr double MazeTop = 68;

struct TStagePoint {
  double X, Y;
};
// The stage pixel of a point in tile units; a tile's centre is TileToStage(c + 0.5, r + 0.5).
inline constexpr TStagePoint TileToStage(double AX, double AY) {
  return {AX * TileSize + MazeLeft, AY * TileSize + MazeTop};
}

// Speeds in tiles per second. Gob and the ghosts in their usual modes gain 0.25 a stage, up to 2.
inline constexpr double GobBaseSpeed = 7.2;
inline constexpr double GhostBaseSpeed = 6.7;
inline constexpr double GhostFrightenedSpeed = 4.4;
inline constexpr double GhostEatenSpeed = 14.0;
inline constexpr double GhostTunnelSpeed = 4.0;
inline constexpr double StageSpeed(double ABaseSpeed, int ALevel) {
  return ABaseSpeed + std::min(0.25 * (ALevel - 1), 2.0);
}
