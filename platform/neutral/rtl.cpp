// rtl.cpp -- the process-wide random generator.
#include "platform/neutral/rtl.h"

#include <atomic>
#include <chrono>

namespace rtl {
namespace {

// splitmix64: small, fast and uniform enough for a frightened ghost's choice.
std::atomic<uint64_t> gState{0x9E3779B97F4A7C15ull};

uint64_t Next() {
  uint64_t z = gState.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Randomize() {
  SetRandSeed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void SetRandSeed(uint64_t ASeed) { gState.store(ASeed, std::memory_order_relaxed); }

int Random(int ARange) {
  if (ARange <= 0) return 0;
  // Multiply-shift keeps the result uniform without a divide.
  return static_cast<int>(((Next() >> 32) * static_cast<uint64_t>(ARange)) >> 32);
}

}  // namespace rtl
