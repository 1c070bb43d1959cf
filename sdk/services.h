// How the game reaches the outside services: one Services record provided to the engine
// (engine.service<sdk::Services>()), pointing at the SDKs in force for this run.
#pragma once

#include "sdk/mediation.h"
#include "sdk/remote_config.h"

namespace engine {
class Engine;
}

namespace sdk {

class SandboxMediation;
class SandboxRemoteConfig;

/// The SDKs of this run. Null members mean the service is missing; callers skip it.
struct Services {
  MediationSdk* mediation = nullptr;
  RemoteConfig* remote_config = nullptr;
};

/// Creates the sandbox SDKs (kept by a process-wide holder until reset_process_state()),
/// provides Services to the engine and ticks the sandboxes once per frame from a small
/// component on an object that survives scene loads ("SdkSandbox"). Replaces sandboxes left
/// over from an earlier engine.
void install_sandboxes(engine::Engine& engine);

/// Drops the sandboxes (a relaunch). Call with no engine alive. The SandboxLedger is kept.
void reset_process_state();

/// The installed sandboxes (desktop overlay, steering, tests); nullptr before install.
SandboxMediation* sandbox_mediation();
SandboxRemoteConfig* sandbox_remote_config();

}  // namespace sdk
