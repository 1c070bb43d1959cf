// Counts every global heap allocation while armed, for the tests that pin "a steady frame does
// not allocate". It replaces the global operator new and delete, so include it in exactly one
// source file of a test executable.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloc_count {

inline std::atomic<bool> armed{false};
inline std::atomic<long> allocations{0};

/// Out of line so that a debugger can break on the offending allocation.
[[gnu::noinline]] inline void note() {
  if (armed.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}

/// For allocators other than operator new (Bullet's aligned allocator).
inline void* counted_malloc(std::size_t n) {
  note();
  return std::malloc(n);
}
inline void counted_free(void* p) { std::free(p); }

}  // namespace alloc_count

void* operator new(std::size_t n) {
  alloc_count::note();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// g++ 12 cannot see that these pair with the operator new above and warns on free().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
