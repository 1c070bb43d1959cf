// The sandbox SDKs of one launch of the game, owned by whoever owns the engine.
//
// A relaunch makes new sandboxes (a fresh device process); the SandboxLedger, which stands for
// the ad networks and the config server, is the owner's and outlives them. Construction hands
// the sandboxes' Services to the engine and adds a surviving object "SdkSandbox" whose component
// delivers their due answers once per frame. The engine's save store must be set first (the
// daily rewards keep their progress there). Destroy the engine first, then the sandboxes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/remote_config.h"
#include "sdk/sandbox_app_ads.h"
#include "sdk/sandbox_consent.h"
#include "sdk/sandbox_daily_rewards.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandbox_mediation.h"
#include "sdk/services.h"

namespace engine {
class Engine;
}

namespace sdk {

class Sandboxes {
 public:
  Sandboxes(engine::Engine& engine, SandboxLedger& ledger);
  ~Sandboxes();
  Sandboxes(const Sandboxes&) = delete;
  Sandboxes& operator=(const Sandboxes&) = delete;

  SandboxMediation& mediation() { return mediation_; }
  SandboxRemoteConfig& remote_config() { return remote_config_; }
  SandboxAppAds& app_ads() { return app_ads_; }
  SandboxConsent& consent() { return consent_; }
  SandboxDailyRewards& daily_rewards() { return daily_rewards_; }
  Services& services() { return services_; }
  SandboxLedger& ledger() { return ledger_; }

  /// Delivers every sandbox's due answers (the SdkSandbox component calls it once per frame).
  void tick();

 private:
  SandboxLedger& ledger_;
  SandboxMediation mediation_;
  SandboxRemoteConfig remote_config_;
  SandboxAppAds app_ads_;
  SandboxConsent consent_;
  SandboxDailyRewards daily_rewards_;
  Services services_;
  engine::Engine& engine_;
  /// What the SdkSandbox component holds: it reads empty once these sandboxes are gone.
  std::shared_ptr<Sandboxes*> self_;
};

}  // namespace sdk
