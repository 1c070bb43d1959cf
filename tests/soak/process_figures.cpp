/*
 * Takes one snapshot of the process's memory, descriptors and threads from /proc and the C
 * library's allocator.
 */
#include "tests/soak/process_figures.h"

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace soak {

namespace {

// Entries of a /proc folder, without "." and ".." (and without the descriptor reading it).
int count_entries(const char* path, bool own_fd) {
  DIR* dir = opendir(path);
  if (dir == nullptr) return -1;
  int n = 0;
  while (const dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++n;
  closedir(dir);
  // Listing the folder opens a descriptor of its own: with 0, 1 and 2 open, four entries are seen
  // and 3 is returned.
  return own_fd ? n - 1 : n;
}

}  // namespace

ProcessFigures read_process_figures() {
  ProcessFigures f;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    unsigned long size = 0, resident = 0;
    // The second field counts resident pages, hence the page size. If reading fails, rss_bytes
    // stays 0.
    if (std::fscanf(statm, "%lu %lu", &size, &resident) == 2)
      f.rss_bytes = resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::fclose(statm);
  }
  const struct mallinfo2 mi = mallinfo2();
  f.heap_bytes = mi.uordblks + mi.hblkhd;
  f.open_fds = count_entries("/proc/self/fd", true);
  f.threads = count_entries("/proc/self/task", false);
  return f;
}

}  // namespace soak
