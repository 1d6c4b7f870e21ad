// situations.h -- the named moments of play that the snapshot tool writes and the golden pictures hold.
#pragma once

#include <climits>
#include <string_view>

#include "tests/driver/scenario.h"

class TPngImage;

// Every situation, in the order of play, and the random seed they are played with.
inline constexpr std::string_view SituationNames[] = {"intro", "title",      "ready",   "playing",
                                                      "dying", "stageclear", "gameover"};
inline constexpr uint64_t SituationSeed = 7;

// Plays AGame (new, made with SituationSeed) to the situation AName; false for an unknown name or
// when the game did not get there.
bool Situate(TScenario& AGame, std::string_view AName);
// Situate, then the frame drawn into the stage.
bool RenderSituation(TScenario& AGame, std::string_view AName);

// Where a stage and a picture of it differ.
struct TPictureDiff {
  bool SameSize = false;
  int Count = 0;  // pixels that differ
  int FirstX = 0, FirstY = 0;
  int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;  // the box around them
};
// With ADiffPicture, also a picture of where: the stage dimmed, the pixels that differ in magenta.
TPictureDiff ComparePicture(const TBitmap& AStage, const TPngImage& APicture, TBitmap* ADiffPicture = nullptr);
