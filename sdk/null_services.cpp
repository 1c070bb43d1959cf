// The null services: every SDK present, nothing ever available, nothing recorded.
#include "engine/engine.h"
#include "engine/external_services.h"
#include "sdk/app_ads.h"
#include "sdk/consent.h"
#include "sdk/daily_rewards.h"
#include "sdk/mediation.h"
#include "sdk/remote_config.h"
#include "sdk/services.h"

namespace sdk {

namespace {

// Listeners are dropped, not stored, and no call here raises an event, so code that waits for one
// waits for good.
class NullMediation final : public MediationSdk {
 public:
  void init(const std::string&, const std::vector<std::string>&) override {}
  void add_listener(std::shared_ptr<MediationEvents>) override {}
  void remove_listener(const std::shared_ptr<MediationEvents>&) override {}
  void load_banner(BannerSize, BannerPosition) override {}
  void display_banner() override {}
  void hide_banner() override {}
  void destroy_banner() override {}
  bool is_interstitial_ready() const override { return false; }
  void load_interstitial() override {}
  void show_interstitial() override {}
  bool is_rewarded_available() const override { return false; }
  void load_rewarded() override {}
  void show_rewarded(const std::string&) override {}
  void on_application_pause(bool) override {}
};

// Stateless, so one shared set serves every engine without carrying anything across relaunches.
struct NullSdks {
  NullMediation mediation;
  NullRemoteConfig remote_config;
  NullAppAds app_ads;
  NullConsent consent;
  NullDailyRewards daily_rewards;
};

// Built on the first call, so a Services constructed during another file's static initialisation
// still gets live objects.
NullSdks& null_sdks() {
  static NullSdks sdks;
  return sdks;
}

}  // namespace

// Each shorter constructor delegates to a longer one, filling the services it was not given from
// the shared null set.
Services::Services(MediationSdk& mediation_sdk)
    : Services(mediation_sdk, null_sdks().remote_config) {}

Services::Services(MediationSdk& mediation_sdk, RemoteConfig& remote_config_service)
    : Services(mediation_sdk, remote_config_service, null_sdks().app_ads, null_sdks().consent,
               null_sdks().daily_rewards) {}

// null_sdks() runs before the static below is built, so the null SDKs are destroyed after the
// Services that was given them.
Services& null_services() {
  NullSdks& n = null_sdks();
  static Services services{n.mediation, n.remote_config, n.app_ads, n.consent, n.daily_rewards};
  return services;
}

// The cast is unchecked: an engine's external services must be a sdk::Services, as provide()
// ensures by its parameter type. An engine with none set gets the null services.
Services& services(engine::Engine& engine) {
  engine::ExternalServices* s = engine.external_services();
  return s ? static_cast<Services&>(*s) : null_services();
}

void provide(engine::Engine& engine, Services* services) { engine.set_external_services(services); }

}  // namespace sdk
