/*
 * Keeps the autopilot hook and front-end factory in function-local statics, built on first use, so
 * registration does not depend on initialisation order; setting either replaces the earlier one.
 */
#include "app/runner/hooks.h"

namespace runner {

namespace {

AutopilotHook& autopilot_slot() {
  static AutopilotHook hook;
  return hook;
}

FrontendFactory& frontend_slot() {
  static FrontendFactory factory;
  return factory;
}

}  // namespace

void set_autopilot_hook(AutopilotHook hook) { autopilot_slot() = std::move(hook); }
const AutopilotHook& autopilot_hook() { return autopilot_slot(); }

void set_frontend_factory(FrontendFactory factory) { frontend_slot() = std::move(factory); }
bool has_frontend() { return static_cast<bool>(frontend_slot()); }
// Tests the slot first because calling an empty std::function throws.
std::unique_ptr<Frontend> make_frontend() { return frontend_slot() ? frontend_slot()() : nullptr; }

}  // namespace runner
