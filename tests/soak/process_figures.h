// What the soak watches of its own process, read from /proc and the allocator.
#pragma once

#include <cstddef>

namespace soak {

struct ProcessFigures {
  std::size_t rss_bytes = 0;   ///< resident set (/proc/self/statm)
  std::size_t heap_bytes = 0;  ///< allocated and not freed (the C library's allocator)
  int open_fds = 0;            ///< entries of /proc/self/fd
  int threads = 0;             ///< entries of /proc/self/task
};

ProcessFigures read_process_figures();

/// Built with AddressSanitizer: its quarantine keeps freed memory resident, and it allocates
/// beside the C library, so resident and heap figures say nothing about the game.
constexpr bool kMemoryFiguresMeaningful =
#if defined(__SANITIZE_ADDRESS__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

}  // namespace soak
