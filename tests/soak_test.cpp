// soak_test.cpp -- a seeded bot plays whole games through the real keyboard poll and frame update
// while every frame is checked against the rules no play may break.
//
// GOBRUN_SOAK_GAMES=N plays N games per time step instead of the suite's few.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <random>
#include <sstream>
#include <string>

#include "platform/neutral/rtl.h"
#include "tests/driver/scenario.h"

namespace {

constexpr int DirKeys[4] = {os::VK_UP, os::VK_RIGHT, os::VK_DOWN, os::VK_LEFT};
constexpr int TunnelRow = 14;

bool InHouse(int ACol, int ARow) { return ACol >= 11 && ACol <= 16 && ARow >= 13 && ARow <= 15; }

// Steers Gob towards the nearest dot, away from ghosts that can catch it and after those it can eat,
// with some noise so that no two games run alike.
class TBot {
 public:
  explicit TBot(uint64_t ASeed) : FRandom(ASeed) {}

  // The direction key to hold in this frame.
  int Choose(TScenario& AGame) {
    const TForm1State& s = AGame.S();
    const int c = rtl::Round(s.FGobX);
    const int r = rtl::Round(s.FGobY);
    if (c == FLastCol && r == FLastRow && --FHoldFrames > 0) return FDir;
    FLastCol = c;
    FLastRow = r;
    FHoldFrames = 12;                                     // also rethink now and then when stuck against a wall
    if (c < 0 || c >= MazeCols) return FDir = s.FGobDir;  // in the tunnel mouth: keep going

    DotDistances(AGame);
    double bestScore = 1e18;
    for (int d = 0; d < 4; ++d) {
      const int nc = (c + DirDX[d] + MazeCols) % MazeCols;
      const int nr = r + DirDY[d];
      if (nr < 0 || nr >= MazeRows || !AGame.Form().IsWalkable(nc, nr, false)) continue;
      double score = FDistance[CellIndex(nc, nr)];
      for (const TGhost& g : s.FGhosts) {
        if (g.InHouse || g.Mode == gmEaten) continue;
        const double near = std::hypot(g.X - nc, g.Y - nr);
        if (g.Mode == gmFrightened && near < 6) score -= 12;
        if (g.Mode != gmFrightened && near < 3.5) score += 40 * (3.5 - near);
      }
      if (d == (s.FGobDir + 2) % 4) score += 1.5;
      score += std::uniform_real_distribution<double>(0, 4)(FRandom);
      if (score < bestScore) {
        bestScore = score;
        FDir = d;
      }
    }
    return FDir;
  }

 private:
  // Steps from every cell Gob can stand on to the nearest dot or pellet left.
  void DotDistances(TScenario& AGame) {
    const TForm1State& s = AGame.S();
    std::deque<int>& queue = FQueue;
    queue.clear();
    for (int i = 0; i < MazeCols * MazeRows; ++i) {
      const bool food = s.FGrid[i] == u'.' || s.FGrid[i] == u'o';
      FDistance[i] = food ? 0 : 1000;
      if (food) queue.push_back(i);
    }
    while (!queue.empty()) {
      const int i = queue.front();
      queue.pop_front();
      const int c = i / MazeRows, r = i % MazeRows;
      for (int d = 0; d < 4; ++d) {
        const int nc = (c + DirDX[d] + MazeCols) % MazeCols;
        const int nr = r + DirDY[d];
        if (nr < 0 || nr >= MazeRows || !AGame.Form().IsWalkable(nc, nr, false)) continue;
        const int n = CellIndex(nc, nr);
        if (FDistance[n] > FDistance[i] + 1) {
          FDistance[n] = FDistance[i] + 1;
          queue.push_back(n);
        }
      }
    }
  }

  std::mt19937_64 FRandom;
  int FDistance[MazeCols * MazeRows] = {};
  std::deque<int> FQueue;
  int FDir = DirLeft;
  int FLastCol = -100, FLastRow = -100;
  int FHoldFrames = 0;
};

// What a frame may do, judged against the frame before it; empty when all is well.
class TReferee {
 public:
  std::string Check(TScenario& AGame) {
    const TForm1State& s = AGame.S();
    std::ostringstream fault;
    const TGobState state = s.FState;

    if (state != FState && !Allowed(FState, state)) fault << "state " << +FState << " -> " << +state << "; ";
    if (FState == gsPlaying && state == gsDying && !CaughtByAGhost(s)) fault << "caught with no ghost near; ";
    if (FState == gsPlaying && state == gsStageClear && s.FDotsRemaining != 0) fault << "cleared with dots left; ";
    if (FState == gsDying && state == gsGameOver && s.FLives != 0) fault << "game over with lives left; ";
    if (FState == gsDying && state == gsReady && s.FLives != FLives - 1) fault << "a death took no life; ";
    if (state == gsReady && FState != gsReady && FState != gsDying && FState != gsStageClear) {
      if (s.FScore != 0 || s.FLevel != 1) fault << "a new game kept score or stage; ";
    } else if (s.FScore < FScore) {
      fault << "score went down; ";
    }

    if (s.FDotsTotal != 244) fault << "dots total " << s.FDotsTotal << "; ";
    if (s.FDotsRemaining < 0 || s.FDotsRemaining > s.FDotsTotal) fault << "dots left " << s.FDotsRemaining << "; ";
    if (s.FLives < 0) fault << "lives " << s.FLives << "; ";
    if (s.FLevel < 1) fault << "stage " << s.FLevel << "; ";
    if (s.FHighScore < s.FScore) fault << "high score below score; ";
    if (s.FGhostEatCombo < 0 || s.FGhostEatCombo > 4) fault << "combo " << s.FGhostEatCombo << "; ";
    if (s.FGlobalMode != gmScatter && s.FGlobalMode != gmChase) fault << "schedule mode " << +s.FGlobalMode << "; ";
    if (!(s.FFrightTimer >= 0)) fault << "fright timer " << s.FFrightTimer << "; ";

    // The title screen borrows the actor records to draw its roster.
    if (state != gsAttract) {
      CheckGob(AGame, fault);
      for (int i = 0; i < 4; ++i) CheckGhost(AGame, i, fault);
    }
    // After a frame in which every ghost took its step, each one out heads for an open tile: one that
    // met a wall has turned on the spot.
    if (FState == gsPlaying && state == gsPlaying) {
      for (int i = 0; i < 4; ++i) {
        const TGhost& g = s.FGhosts[i];
        if (!g.InHouse && !AGame.Form().CanMove(g.Dir, g.Mode == gmEaten, g.X, g.Y))
          fault << "ghost " << i << " heading " << g.Dir << " into a wall at " << g.X << "," << g.Y << "; ";
      }
    }

    FState = state;
    FLives = s.FLives;
    FScore = s.FScore;
    return fault.str();
  }

 private:
  static bool Allowed(TGobState AFrom, TGobState ATo) {
    switch (AFrom) {
      case gsAttract:
      case gsGameOver: return ATo == gsReady;
      case gsReady: return ATo == gsPlaying;
      case gsPlaying: return ATo == gsDying || ATo == gsStageClear;
      case gsDying: return ATo == gsReady || ATo == gsGameOver;
      case gsStageClear: return ATo == gsReady;
    }
    return false;
  }

  // Eyes that came home beside Gob count as a ghost that catches it, in the same step.
  static bool CaughtByAGhost(const TForm1State& s) {
    for (const TGhost& g : s.FGhosts)
      if ((g.Mode == gmScatter || g.Mode == gmChase) && std::hypot(g.X - s.FGobX, g.Y - s.FGobY) < 0.72) return true;
    return false;
  }

  static char16_t Cell(const TForm1State& s, int c, int r) { return s.FGrid[CellIndex(c, r)]; }

  static void CheckGob(TScenario& AGame, std::ostringstream& AFault) {
    const TForm1State& s = AGame.S();
    if (!std::isfinite(s.FGobX) || !std::isfinite(s.FGobY)) {
      AFault << "Gob at " << s.FGobX << "," << s.FGobY << "; ";
      return;
    }
    const int c = rtl::Round(s.FGobX), r = rtl::Round(s.FGobY);
    // Gob keeps to the centre line of its corridor.
    if (s.FGobX != c && s.FGobY != r) AFault << "Gob off the centre line at " << s.FGobX << "," << s.FGobY << "; ";
    const bool onGrid = c >= 0 && c < MazeCols && r >= 0 && r < MazeRows;
    const bool inTunnel = r == TunnelRow && s.FGobX >= -0.5 && s.FGobX <= 27.5;
    if (!onGrid && !inTunnel) AFault << "Gob off the grid at " << s.FGobX << "," << s.FGobY << "; ";
    if (onGrid && (Cell(s, c, r) == u'#' || Cell(s, c, r) == u'-' || InHouse(c, r)))
      AFault << "Gob in a wall, the door or the house at " << s.FGobX << "," << s.FGobY << "; ";
  }

  static void CheckGhost(TScenario& AGame, int AIndex, std::ostringstream& AFault) {
    const TForm1State& s = AGame.S();
    const TGhost& g = s.FGhosts[AIndex];
    AFault.precision(17);
    if (!std::isfinite(g.X) || !std::isfinite(g.Y) || !std::isfinite(g.ReleaseTimer)) {
      AFault << "ghost " << AIndex << " at " << g.X << "," << g.Y << "; ";
      return;
    }
    if (g.Mode == gmFrightened && !(s.FFrightTimer > 0)) AFault << "ghost " << AIndex << " frightened after fright; ";
    if (g.Dir < 0 || g.Dir > 3) AFault << "ghost " << AIndex << " direction " << g.Dir << "; ";
    if (g.InHouse) {
      // Waiting ghosts bob on row 14 at the column where they sat or arrived; one that has just come
      // home still stands by the door until the next step.
      const bool bobbing = std::abs(g.Y - 14) <= 0.35 + 1e-12;
      const bool arriving = std::hypot(g.X - 13.5, g.Y - 11.5) < 0.8;
      if (g.X < 11 || g.X > 16 || !(bobbing || arriving))
        AFault << "ghost " << AIndex << " waiting at " << g.X << "," << g.Y << "; ";
      return;
    }
    const int c = rtl::Round(g.X), r = rtl::Round(g.Y);
    const bool onGrid = c >= 0 && c < MazeCols && r >= 0 && r < MazeRows;
    const bool inTunnel = r == TunnelRow && g.X >= -0.5 && g.X <= 27.5;
    if (!onGrid && !inTunnel) AFault << "ghost " << AIndex << " off the grid at " << g.X << "," << g.Y << "; ";
    if (!onGrid) return;
    if (Cell(s, c, r) == u'#') AFault << "ghost " << AIndex << " in a wall at " << g.X << "," << g.Y << "; ";
    // Only eyes on their way home may use the door; none roams inside the house.
    if (g.Mode != gmEaten && (Cell(s, c, r) == u'-' || InHouse(c, r)))
      AFault << "ghost " << AIndex << " through the door at " << g.X << "," << g.Y << "; ";
  }

  TGobState FState = gsAttract;
  int FLives = 0;
  int FScore = 0;
};

struct TTally {
  int Games = 0, Deaths = 0, StagesCleared = 0, GhostsEaten = 0, TopStage = 1;
  long Frames = 0;
};

// Plays AGames whole games at a fixed step, each from stage AFirstStage; false with the fault and its
// frame on the first broken rule.
::testing::AssertionResult Soak(uint64_t ASeed, double AStep, int AFirstStage, int AGames, TTally& ATotal) {
  TTally tally;
  TScenario game(ASeed, AStep);
  TBot bot(ASeed * 7919 + 1);
  TReferee referee;
  const long maxFrames = std::lround(AGames * 1200.0 / AStep);  // no game runs 20 minutes
  int heldKey = -1;
  TGhostMode modes[4] = {};
  for (long frame = 0; frame < maxFrames && tally.Games < AGames; ++frame) {
    const TGobState state = game.S().FState;
    // Enter for a single frame starts the next game; the poll sees the release in the next one.
    game.Key(os::VK_RETURN, (state == gsAttract || state == gsGameOver) && frame % 2 == 0);
    const int key = state == gsPlaying ? DirKeys[bot.Choose(game)] : -1;
    if (key != heldKey) {
      if (heldKey >= 0) game.Key(heldKey, false);
      if (key >= 0) game.Key(key, true);
      heldKey = key;
    }

    game.Frame();
    ++tally.Frames;
    // Drawing every frame would dominate the run; a frame now and then covers every state.
    if (frame % 97 == 0) game.Form().RenderFrame();

    const std::string fault = referee.Check(game);
    if (!fault.empty())
      return ::testing::AssertionFailure()
             << "seed " << ASeed << ", step " << AStep << ", frame " << frame << ": " << fault;
    TForm1State& s = game.S();
    // The bot seldom gets far; later stages, with their top speeds and short frights, are reached by
    // skipping ahead while a new game counts down.
    if (s.FState == gsReady && (state == gsAttract || state == gsGameOver)) s.FLevel = AFirstStage;
    for (int i = 0; i < 4; ++i) {
      if (s.FGhosts[i].Mode == gmEaten && modes[i] != gmEaten) ++tally.GhostsEaten;
      modes[i] = s.FGhosts[i].Mode;
    }
    if (s.FState != state) {
      if (s.FState == gsDying) ++tally.Deaths;
      if (s.FState == gsStageClear) ++tally.StagesCleared;
      if (s.FLevel > tally.TopStage) tally.TopStage = s.FLevel;
      if (s.FState == gsGameOver) ++tally.Games;
    }
  }
  ATotal.Games += tally.Games;
  ATotal.Frames += tally.Frames;
  ATotal.Deaths += tally.Deaths;
  ATotal.StagesCleared += tally.StagesCleared;
  ATotal.GhostsEaten += tally.GhostsEaten;
  if (tally.TopStage > ATotal.TopStage) ATotal.TopStage = tally.TopStage;
  if (tally.Games < AGames) return ::testing::AssertionFailure() << "seed " << ASeed << ": games never ended";
  return ::testing::AssertionSuccess();
}

int GamesPerStep() {
  const char* games = std::getenv("GOBRUN_SOAK_GAMES");
  return games && std::atoi(games) > 0 ? std::atoi(games) : 5;
}

TEST(Soak, WholeGamesKeepEveryRuleAtAnyStep) {
  TTally tally;
  struct Run {
    double Step;
    int FirstStage;
  };
  // 0.05 is the frame loop's limit; the others do not divide the game's timers evenly.
  const Run runs[] = {{0.05, 1}, {1.0 / 64, 1}, {0.0173, 1}, {0.0331, 1}, {0.05, 9}};
  uint64_t seed = 1;
  for (const Run& run : runs) {
    SCOPED_TRACE(testing::Message() << "step " << run.Step << ", from stage " << run.FirstStage);
    ASSERT_TRUE(Soak(seed++, run.Step, run.FirstStage, GamesPerStep(), tally));
  }
  // A soak that never clears a stage or eats a ghost leaves those paths unchecked.
  EXPECT_GT(tally.StagesCleared, 0);
  EXPECT_GT(tally.GhostsEaten, 0);
  EXPECT_GE(tally.Deaths, tally.Games * 3);
  std::printf("soak: %d games, %ld frames checked, %d deaths, %d stages cleared (up to stage %d), %d ghosts eaten\n",
              tally.Games, tally.Frames, tally.Deaths, tally.StagesCleared, tally.TopStage, tally.GhostsEaten);
}

}  // namespace
