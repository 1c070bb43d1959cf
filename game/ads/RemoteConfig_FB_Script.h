// Starts the remote-configuration service: checks its dependencies, registers the defaults of
// the game's two keys, fetches the server's values and activates them. Its object survives
// scene loads; every copy runs the flow once.
#pragma once

#include "engine/behaviour.h"
#include "sdk/remote_config.h"

class RemoteConfig_FB_Script final : public engine::Behaviour {
 public:
  /// Result of the dependency check; the catch-all failure until the check answers.
  sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;

  void Start() override;

 private:
  void dependencies_checked(sdk::DependencyStatus status);
  void configure();
  void fetch_ended(sdk::TaskOutcome outcome);
};
