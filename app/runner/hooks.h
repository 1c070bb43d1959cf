// Registration points that other parts of the program fill in: the level's route driver for
// `autopilot on|off`, and the window front-end.
#pragma once

#include <functional>
#include <memory>

#include "app/runner/frontend.h"

namespace engine {
class Engine;
}

namespace runner {

/// Drives the active car along the active level's route (on) or hands it back (off).
using AutopilotHook = std::function<void(engine::Engine&, bool on)>;
/// Registered by the level code; an empty function unregisters it.
void set_autopilot_hook(AutopilotHook hook);
/// The registered hook, or an empty function.
const AutopilotHook& autopilot_hook();

using FrontendFactory = std::function<std::unique_ptr<Frontend>()>;
/// Registered by the desktop front-end before the command line is handled.
void set_frontend_factory(FrontendFactory factory);
/// True when a front-end has been registered.
bool has_frontend();
/// A new front-end, or nullptr when none is registered.
std::unique_ptr<Frontend> make_frontend();

}  // namespace runner
