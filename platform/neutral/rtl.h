// rtl.h -- the few run-time library routines the game relies on: rounding, frac, the shared random generator.
#pragma once

#include <cmath>
#include <cstdint>

namespace rtl {

// Nearest integer, an exact half to the even neighbour (the default FPU rounding mode).
inline int Round(double AValue) { return static_cast<int>(std::lrint(AValue)); }

// Towards zero.
inline int Trunc(double AValue) { return static_cast<int>(AValue); }

// AValue minus its integer part (towards zero), so Frac(-1.25) is -0.25.
inline double Frac(double AValue) { return AValue - std::trunc(AValue); }

// The one process-wide pseudo-random generator. Randomize seeds it from the clock;
// SetRandSeed makes a run repeatable (tests, tools).
void Randomize();
void SetRandSeed(uint64_t ASeed);
// A uniform integer k with 0 <= k < ARange (0 when ARange <= 0).
int Random(int ARange);

}  // namespace rtl
