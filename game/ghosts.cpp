// ghosts.cpp -- the ghosts' step and their choice of direction.
#include <algorithm>
#include <cmath>

#include "game/form.h"
#include "platform/neutral/rtl.h"

namespace {

constexpr double BobCentreY = 14.0;
constexpr double BobAmplitude = 0.35;
constexpr double BobRate = 7.0;  // radians per second of game time
constexpr double ReleaseX = 13.5;
constexpr double ReleaseY = 11.0;
constexpr int ReleaseDir = DirLeft;

constexpr double TunnelLeftEdge = 5.0;
constexpr double TunnelRightEdge = 22.0;
constexpr double LeaderBonus = 0.65;  // ghost 0 hurries once few dots are left
constexpr int LeaderBonusDots = 25;

constexpr int HomeTargetX = 13;  // the tile just above the left door cell
constexpr int HomeTargetY = 11;
constexpr double HomeX = 13.5;
constexpr double HomeY = 11.5;
constexpr double HomeRadius = 0.8;
constexpr double HomeWait = 1.0;

constexpr double MeetDistance = 0.72;
constexpr int GhostPoints = 200;
constexpr double PopupTime = 1.1;
constexpr double DyingTime = 1.6;

constexpr int SwoopLookAhead = 4;
constexpr int FlankLookAhead = 2;
constexpr double MopeyShyness = 8.0;

}  // namespace

bool TForm1::StepGhosts(double ADeltaTime) {
  const double gameTime = FGameTime.load(std::memory_order_relaxed);
  for (int i = 0; i < 4; ++i) {
    TGhost& g = FGhosts[i];

    if (g.InHouse) {
      g.ReleaseTimer -= ADeltaTime;
      g.Y = BobCentreY + BobAmplitude * std::sin(BobRate * gameTime + i);
      if (g.ReleaseTimer > 0) continue;
      // Placed outside the door; it first moves in the next step, with its mode kept.
      g.InHouse = false;
      g.X = ReleaseX;
      g.Y = ReleaseY;
      g.Dir = ReleaseDir;
      continue;
    }

    double speed;
    if (g.Mode == gmEaten) {
      speed = GhostEatenSpeed;
    } else if (g.Mode == gmFrightened) {
      speed = GhostFrightenedSpeed;
    } else if (rtl::Round(g.Y) == TunnelRow && (g.X < TunnelLeftEdge || g.X > TunnelRightEdge)) {
      speed = GhostTunnelSpeed;
    } else {
      speed = StageSpeed(GhostBaseSpeed, FLevel);
      if (i == 0 && FDotsRemaining.load(std::memory_order_relaxed) <= LeaderBonusDots) speed += LeaderBonus;
    }

    const int c0 = rtl::Round(g.X);
    const int r0 = rtl::Round(g.Y);
    g.X += DirDX[g.Dir] * speed * ADeltaTime;
    g.Y += DirDY[g.Dir] * speed * ADeltaTime;
    g.X = WrapTunnel(g.X);

    const bool allowDoor = g.Mode == gmEaten;
    const bool blocked = !CanMove(g.Dir, allowDoor, c0, r0);
    if (blocked || rtl::Round(g.X) != c0 || rtl::Round(g.Y) != r0) {
      // A ghost turns where it enters a tile, so it may run off the centre line; only a wall
      // ahead puts it back on the centre of the tile it was on.
      if (blocked) {
        g.X = c0;
        g.Y = r0;
      }
      g.Dir = ChooseGhostDir(g);
    }

    if (g.Mode == gmEaten && std::hypot(g.X - HomeX, g.Y - HomeY) < HomeRadius) {
      // Home again: it waits on row 14 from the column where it arrived.
      g.Mode = FGlobalMode;
      g.InHouse = true;
      g.ReleaseTimer = HomeWait;
    }

    // After coming home a ghost already counts as scatter or chase, so it can catch Gob here.
    if (std::hypot(g.X - FGobX, g.Y - FGobY) < MeetDistance) {
      if (g.Mode == gmFrightened) {
        g.Mode = gmEaten;
        const int points = GhostPoints << FGhostEatCombo;
        ++FGhostEatCombo;
        AddScore(points);
        ShowScorePopup(g.X, g.Y, points, PopupTime);
        StartEatGhostSound();
      } else if (g.Mode != gmEaten) {
        FState = gsDying;
        FStateTimer = DyingTime;
        FDeathAnim = 0.0;
        StartDeathSound();
        return true;  // the ghosts after this one stay where they are this frame
      }
    }
  }
  return false;
}

int TForm1::ChooseGhostDir(const TGhost& AGhost) const {
  const int gc = rtl::Round(AGhost.X);
  const int gr = rtl::Round(AGhost.Y);
  const int rev = ReverseDir(AGhost.Dir);

  int tx = 0;
  int ty = 0;
  if (AGhost.Mode == gmEaten) {
    tx = HomeTargetX;
    ty = HomeTargetY;
  } else if (AGhost.Mode == gmScatter) {
    tx = AGhost.ScatterX;
    ty = AGhost.ScatterY;
  } else {
    // Chase rules; a frightened ghost picks at random below and never uses its target.
    const int gobC = rtl::Round(FGobX);
    const int gobR = rtl::Round(FGobY);
    if (AGhost.Name == u"GRUMP") {
      tx = gobC;
      ty = gobR;
    } else if (AGhost.Name == u"SWOOP") {
      tx = gobC + SwoopLookAhead * DirDX[FGobDir];
      ty = gobR + SwoopLookAhead * DirDY[FGobDir];
    } else if (AGhost.Name == u"FLANK") {
      // Opposite ghost 0 across a point two tiles ahead of Gob, at twice ghost 0's whole-tile
      // offset from that point, measured from ghost 0's exact position.
      const int px = gobC + FlankLookAhead * DirDX[FGobDir];
      const int py = gobR + FlankLookAhead * DirDY[FGobDir];
      const double gx = FGhosts[0].X;
      const double gy = FGhosts[0].Y;
      tx = rtl::Round(2 * (px - rtl::Round(gx)) + gx);
      ty = rtl::Round(2 * (py - rtl::Round(gy)) + gy);
    } else if (std::hypot(AGhost.X - FGobX, AGhost.Y - FGobY) > MopeyShyness) {
      tx = gobC;
      ty = gobR;
    } else {
      tx = AGhost.ScatterX;
      ty = AGhost.ScatterY;
    }
  }

  const bool allowDoor = AGhost.Mode == gmEaten;
  int candidates[4];
  int count = 0;
  for (int d = 0; d < 4; ++d) {
    if (d == rev) continue;
    if (IsWalkable(gc + DirDX[d], gr + DirDY[d], allowDoor)) candidates[count++] = d;
  }
  if (count == 0) return rev;  // a dead end: back the way it came
  if (AGhost.Mode == gmFrightened) return candidates[rtl::Random(count)];

  // Whole tiles, so equal distances tie exactly; the first in the order up, right, down, left wins.
  int best = candidates[0];
  int bestDist = 0;
  for (int k = 0; k < count; ++k) {
    const int d = candidates[k];
    const int dx = gc + DirDX[d] - tx;
    const int dy = gr + DirDY[d] - ty;
    const int dist = dx * dx + dy * dy;
    if (k == 0 || dist < bestDist) {
      best = d;
      bestDist = dist;
    }
  }
  return best;
}
