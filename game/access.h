// access.h -- tests, tools, benchmarks and the page's test hook (tests/web) reach TForm1's private
// state here; the game's own code never includes it.
#pragma once

#include "game/form.h"

struct TForm1Access {
  static TForm1State& State(TForm1& AForm) { return AForm; }
  static const TForm1State& State(const TForm1& AForm) { return AForm; }
  static void StepGob(TForm1& AForm, double ADeltaTime) { AForm.StepGob(ADeltaTime); }
  static bool StepGhosts(TForm1& AForm, double ADeltaTime) { return AForm.StepGhosts(ADeltaTime); }
  static void StartChomp(TForm1& AForm) { AForm.StartChomp(); }
  static void StartEatGhostSound(TForm1& AForm) { AForm.StartEatGhostSound(); }
  static void StartDeathSound(TForm1& AForm) { AForm.StartDeathSound(); }
  static void StartJingle(TForm1& AForm) { AForm.StartJingle(); }
};
