// How the game reaches the outside services: one Services record per run, owned by whoever owns
// the engine (the scenario session, the desktop app, a test fixture) and handed to the engine.
// Every member is a real object: a service that is missing is its null implementation, which
// answers "nothing available" and records nothing, so game code never checks for one.
#pragma once

#include "engine/external_services.h"

namespace engine {
class Engine;
}

namespace sdk {

class MediationSdk;
class RemoteConfig;

/// The SDKs of this run.
struct Services final : engine::ExternalServices {
  Services(MediationSdk& mediation_sdk, RemoteConfig& remote_config_service)
      : mediation(mediation_sdk), remote_config(remote_config_service) {}
  MediationSdk& mediation;
  RemoteConfig& remote_config;
};

/// The services given to `engine`, or the null services when it was given none.
Services& services(engine::Engine& engine);

/// Services that answer "nothing available" and record nothing (stateless, shared).
Services& null_services();

/// Hands `services` to `engine` (they must outlive it, or be taken back with nullptr first).
void provide(engine::Engine& engine, Services* services);

}  // namespace sdk
