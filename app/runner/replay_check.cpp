/*
 * Loads a replay, has it driven again with the game's binding installed, and turns the outcome
 * into one line of text and an exit code.
 */
#include "app/runner/replay_check.h"

#include <cstdio>

#include "app/runner/game_binding.h"
#include "engine/engine.h"
#include "engine/process_state.h"
#include "game/replay/replay_store.h"
#include "game/replay/replay_verify.h"

namespace runner {

int verify_replay_file(const std::string& path, bool verbose, std::ostream& out,
                       std::ostream& err) {
  replay::Replay r;
  std::string error;
  if (!replay::load_replay_file(path, r, error)) {
    err << "stuntcar: " << path << ": refused: " << error << "\n";
    return 1;
  }
  const GameBinding binding = game_binding();
  auto install = [&](engine::Engine& e) {
    if (verbose)
      e.log().set_listener([](const engine::Log::Line& line) {
        std::fprintf(stderr, "log: %s\n", line.text.c_str());
      });
    binding.install(e);
  };
  // Reset before the run so that it does not start from earlier process state, and again
  // afterwards, before either outcome is reported.
  engine::reset_process_state();
  const replay::Verification v = replay::verify(r, install);
  engine::reset_process_state();
  if (!v.ok) {
    err << "stuntcar: " << path << ": does not verify: " << v.error << "\n";
    return 1;
  }
  char buf[48];
  // The cast makes this a floating-point division, so part of a second is kept for the three
  // decimals.
  std::snprintf(buf, sizeof buf, "finish %.3f",
                static_cast<double>(v.finish_steps) / replay::kStepsPerSecond);
  out << buf << "\n";
  return 0;
}

}  // namespace runner
