// `stuntcar --verify-replay FILE`: drives a replay file again and reports its finish.
#pragma once

#include <ostream>
#include <string>

namespace runner {

/// Prints "finish SECONDS" to `out` and returns 0 when the replay reaches the finish at its
/// recorded step; otherwise one line on `err` and 1 (a damaged file, another build's file, or
/// a run that does not play out as recorded).
int verify_replay_file(const std::string& path, bool verbose, std::ostream& out, std::ostream& err);

}  // namespace runner
