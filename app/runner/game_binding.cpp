/*
 * Fills the binding's slots with thin lambdas that forward to the game, engine, SDK and vehicle
 * functions, and also sets the process-wide autopilot hook, replacing any hook set before.
 */
#include "app/runner/game_binding.h"

#include "app/runner/hooks.h"
#include "engine/process_state.h"
#include "game/game.h"
#include "game/track/autopilot.h"
#include "sdk/steering.h"

namespace runner {

GameBinding game_binding() {
  GameBinding b;
  b.install = [](engine::Engine& e) { game::install(e); };
  b.reset_process_state = [] { engine::reset_process_state(); };
  b.menu_selection = [](engine::Engine& e, std::string_view w) {
    return game::menu_selection(e, w);
  };
  b.read_var = [](engine::Engine& e, std::string_view n) { return game::read_var(e, n); };
  b.sdk_steer = [](sdk::Sandboxes& s, std::string_view name, std::string_view event,
                   const std::vector<std::string>& args,
                   std::string& err) { return sdk::steer(s, name, event, args, err); };
  b.sdk_call_count = [](const sdk::SandboxLedger& ledger, std::string_view call) {
    return sdk::call_count(ledger, call);
  };
  b.sdk_calls = [](const sdk::SandboxLedger& ledger, std::string_view name, std::string_view call) {
    return sdk::call_count(ledger, name, call);
  };
  // The reference return type must be spelled out: a lambda would otherwise deduce a plain value
  // and return a copy, which cannot bind to the slot's reference.
  b.driver_input = []() -> vehicle::DriverInput& { return vehicle::external_input(); };
  // The level code drives `autopilot on|off`.
  set_autopilot_hook([](engine::Engine& e, bool on) { game::set_autopilot(e, on); });
  return b;
}

}  // namespace runner
