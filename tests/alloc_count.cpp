// alloc_count.cpp -- the test binary's global operator new, counting on request (see alloc_count.h).
#include "tests/alloc_count.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {
// Replaces the binary's global operator new and delete with malloc and free, keeping figures while
// the calling thread's flag is set. The flag and the size limit are per thread, but the figures
// are shared by all threads.
thread_local bool gCounting = false;
thread_local size_t gRefuseAbove = 0;
long gAllocations = 0;
long long gLive = 0;  // may dip below 0 when blocks from before Start are freed
long long gPeak = 0;

// Asks the heap for the block's real size, which may exceed the request, because plain delete gets
// only a pointer; new and delete must measure alike to cancel out.
size_t BlockSize(void* APtr) {
#ifdef _WIN32
  return _msize(APtr);
#else
  return malloc_usable_size(APtr);
#endif
}
}  // namespace

namespace alloc_count {
void Start() {
  gAllocations = 0;
  gLive = gPeak = 0;
  gCounting = true;
}
void Stop() { gCounting = false; }
long Allocations() { return gAllocations; }
// Never negative: the peak starts at 0 and only rises.
size_t PeakBytes() { return static_cast<size_t>(gPeak); }
void RefuseAbove(size_t ABytes) { gRefuseAbove = ABytes; }
}  // namespace alloc_count

void* operator new(std::size_t ASize) {
  // Applies even when not counting; a request of exactly the limit passes.
  if (gRefuseAbove && ASize > gRefuseAbove) throw std::bad_alloc();
  // malloc(0) may return null, which would look like exhaustion here.
  void* p = std::malloc(ASize ? ASize : 1);
  if (!p) throw std::bad_alloc();
  if (gCounting) {
    ++gAllocations;
    gLive += static_cast<long long>(BlockSize(p));
    if (gLive > gPeak) gPeak = gLive;
  }
  return p;
}
void* operator new[](std::size_t ASize) { return ::operator new(ASize); }
void operator delete(void* APtr) noexcept {
  // The size must be read before free releases the block.
  if (APtr && gCounting) gLive -= static_cast<long long>(BlockSize(APtr));
  std::free(APtr);
}
void operator delete[](void* APtr) noexcept { ::operator delete(APtr); }
void operator delete(void* APtr, std::size_t) noexcept { ::operator delete(APtr); }
void operator delete[](void* APtr, std::size_t) noexcept { ::operator delete(APtr); }
