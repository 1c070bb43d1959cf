// Heap allocations counted by the bench executable's one replacement operator new
// (bench/alloc_counter.cpp), while a measurement window has counting switched on.
#pragma once

#include <atomic>

namespace bench {

extern std::atomic<bool> g_counting;
extern std::atomic<long> g_allocations;

}  // namespace bench
