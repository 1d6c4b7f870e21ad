// alloc_count.h -- counting the calling thread's operator new, for tests of what code allocates.
//
// Only the thread that called Start is counted, so other tests' threads and the audio thread are
// not disturbed.
#pragma once

#include <cstddef>

namespace alloc_count {

// Resets the figures and counts this thread's allocations until Stop.
void Start();
void Stop();
long Allocations();
// The most bytes allocated since Start that were alive at once.
size_t PeakBytes();
// From now on this thread's allocations of more than ABytes throw std::bad_alloc, as when memory
// runs out; 0 lifts the limit.
void RefuseAbove(size_t ABytes);

}  // namespace alloc_count
