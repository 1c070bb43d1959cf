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
class AppAdsSdk;
class ConsentSdk;
class DailyRewards;

/// The SDKs of this run.
struct Services final : engine::ExternalServices {
  /// Services with the given SDKs; the ones not given are null (tests that fake one SDK).
  explicit Services(MediationSdk& mediation_sdk);
  Services(MediationSdk& mediation_sdk, RemoteConfig& remote_config_service);
  Services(MediationSdk& mediation_sdk, RemoteConfig& remote_config_service, AppAdsSdk& app_ads_sdk,
           ConsentSdk& consent_sdk, DailyRewards& daily_rewards_package)
      : mediation(mediation_sdk),
        remote_config(remote_config_service),
        app_ads(app_ads_sdk),
        consent(consent_sdk),
        daily_rewards(daily_rewards_package) {}
  MediationSdk& mediation;      ///< banners, interstitials, rewarded videos
  RemoteConfig& remote_config;  ///< remote configuration and its crash-reporter option
  AppAdsSdk& app_ads;           ///< the second ad SDK: app-open and native ads
  ConsentSdk& consent;          ///< the consent form
  DailyRewards& daily_rewards;  ///< our daily prize calendar and timed reward
};

/// The services given to `engine`, or the null services when it was given none.
Services& services(engine::Engine& engine);

/// Services that answer "nothing available" and record nothing (stateless, shared).
Services& null_services();

/// Hands `services` to `engine` (they must outlive it, or be taken back with nullptr first).
void provide(engine::Engine& engine, Services* services);

}  // namespace sdk
