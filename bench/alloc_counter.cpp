#include "bench/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace bench {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

}  // namespace bench

void* operator new(std::size_t n) {
  if (bench::g_counting.load(std::memory_order_relaxed)) bench::g_allocations.fetch_add(1);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// g++ 12 cannot see that these pair with the operator new above and warns on free().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
