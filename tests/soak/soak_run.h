// The soak: the real game, headless, launched the way the scenario session does it, played by a
// seeded random player for a number of frames. It taps interactable buttons, says menu words,
// drives (by hand and on the autopilot), steers the sandbox SDKs, pauses and resumes, moves the
// device clock, switches the network and relaunches. Every frame it checks what must always
// hold; every few frames it checks that memory, open files and threads stay flat.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace soak {

struct SoakOptions {
  long frames = 20000;
  std::uint64_t seed = 1;
  long check_every = 1000;     ///< frames between memory, file and thread samples
  long warmup = -1;            ///< frames whose highest sample is the baseline; -1: a tenth,
                               ///< at least 5000
  double rss_bound_mb = 8.0;   ///< allowed resident growth over the baseline
  double heap_bound_mb = 4.0;  ///< allowed growth of the heap in use over the baseline
  int fd_bound = 0;            ///< allowed extra open files over the baseline
  long relaunch_mean = 50000;  ///< mean frames between random relaunches; 0: never
  std::string save_dir;        ///< the save store's folder; empty: a temporary one
  bool memory_store = false;   ///< an in-memory store instead of SQLite on disk
  bool verbose = false;        ///< every engine log line to stderr
  long progress_every = 0;     ///< frames between progress lines; 0: none
};

/// Runs the soak; writes the figures to `out`. 0 when every check held, 1 otherwise.
int run_soak(const SoakOptions& options, std::ostream& out);

}  // namespace soak
