// The `stuntcar` command line.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace runner {

struct CommandLine {
  bool headless = false;
  bool demo = false;
  bool help = false;
  bool fresh = false;
  bool verbose = false;
  std::string script;
  std::string save_dir;  ///< empty = engine::default_save_dir()
  std::optional<std::uint64_t> seed;
  std::string verify_replay;  ///< a replay file to drive again and check
  /// Windowed: show one frame, print "first frame MS NS" (milliseconds since the program
  /// started, the system clock in nanoseconds) and exit; the start-up measurement.
  bool exit_after_first_frame = false;
  float render_scale = 1.f;  ///< the window's 3D view at this fraction of its size
};

/// Parses argv; false with `error` set for an unknown or incomplete option.
bool parse_command_line(int argc, const char* const* argv, CommandLine& out, std::string& error);

/// The --help text: every option.
void print_usage(std::ostream& out);

/// Runs the program as the command line asks and returns the process exit code (0 ok, 1 a
/// scenario failed or the game could not start, 2 a bad command line).
int run_command_line(int argc, const char* const* argv);

}  // namespace runner
