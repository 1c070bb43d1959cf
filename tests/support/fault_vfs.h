// A SQLite VFS for tests that wraps the default one and injects faults: a write that fails (disk
// full, I/O error) or a crash (from the chosen write on, nothing reaches the file any more, as
// when the process dies there), and trouble at open (cannot open, read-only, read errors, no
// room for the shared-memory index).
//
// A write point is one xWrite, xTruncate or xSync on any file SQLite opens (the database, its
// WAL or journal); the shared-memory index is mapped memory and has none. Installed as the
// default VFS, so code under test needs no change to use it.
#pragma once

#include <sqlite3.h>

#include <climits>

namespace fault_vfs {

struct Plan {
  enum class Write { Normal, Fail, Crash };
  Write write = Write::Normal;
  long at = 0;              ///< the 1-based write point where the fault begins
  long count = 1;           ///< Fail: how many write points fail from `at` on
  int error = SQLITE_FULL;  ///< what a failing write point returns
  int open_error = 0;       ///< opening the main database file fails with this code
  int read_error = 0;       ///< reading the main database file fails with this code
  int shm_error = 0;        ///< mapping the shared-memory index fails with this code
  bool read_only = false;   ///< files open read-only, as without write permission
  int delay_us = 0;         ///< every write point takes this long first (a slow disk)
};

inline constexpr long kForever = LONG_MAX / 2;

/// Registers the wrapper as SQLite's default VFS (once per process; later calls do nothing).
void install();
/// The plan from now on; the write point count starts again at 0.
void set_plan(const Plan& plan);
/// Back to no faults (the count starts again too).
inline void clear() { set_plan(Plan{}); }
/// Write points seen since the last set_plan.
long write_points();
/// The crash of the plan has happened.
bool crashed();

}  // namespace fault_vfs
