// What the runner needs from the game, as replaceable functions: the real game (game/game.h,
// sdk/steering.h, the vehicle package's driving input) or a small fixture in unit tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}  // namespace engine

namespace vehicle {
struct DriverInput;
}  // namespace vehicle

namespace engine {
class Engine;
}
namespace sdk {
class SandboxLedger;
class Sandboxes;
}  // namespace sdk

namespace runner {

struct GameBinding {
  /// Registers the scenes and services and loads build index 0 (the engine's store is set).
  std::function<void(engine::Engine&)> install;
  /// Process-wide state back to process start (a relaunch); no engine is alive.
  std::function<void()> reset_process_state;
  std::function<bool(engine::Engine&, std::string_view word)> menu_selection;
  std::function<std::optional<std::string>(engine::Engine&, std::string_view name)> read_var;
  /// `sdk NAME EVENT ARGS` on this launch's sandboxes.
  std::function<bool(sdk::Sandboxes&, std::string_view name, std::string_view event,
                     const std::vector<std::string>& args, std::string& error)>
      sdk_steer;
  /// Calls counted in the session's ledger; -1 for an unknown call.
  std::function<long(const sdk::SandboxLedger&, std::string_view call)> sdk_call_count;
  /// Calls SDK received, counted in the session's ledger; -1 for an unknown pair.
  std::function<long(const sdk::SandboxLedger&, std::string_view sdk, std::string_view call)>
      sdk_calls;
  /// The one external driving input of the car.
  std::function<vehicle::DriverInput&()> driver_input;
};

/// The game itself.
GameBinding game_binding();

}  // namespace runner
