// The null services: every SDK present, nothing ever available, nothing recorded.
#include "engine/engine.h"
#include "engine/external_services.h"
#include "sdk/mediation.h"
#include "sdk/remote_config.h"
#include "sdk/services.h"

namespace sdk {

namespace {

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

// No server and no defaults: every key reads as absent (false, 0, ""). Continuations are never
// run; nothing in the game waits on them to go on.
class NullRemoteConfig final : public RemoteConfig {
 public:
  void check_dependencies(std::function<void(DependencyStatus)>) override {}
  void set_report_uncaught_exceptions_as_fatal(bool) override {}
  void set_defaults(const std::vector<std::pair<std::string, ConfigValue>>&,
                    std::function<void()>) override {}
  void fetch(std::chrono::seconds, std::function<void(TaskOutcome)>) override {}
  void activate(std::function<void(bool)>) override {}
  void fetch_and_activate(std::function<void(TaskOutcome, bool)>) override {}
  FetchInfo info() const override { return {}; }
  std::optional<std::string> raw_value(std::string_view) const override { return std::nullopt; }
};

}  // namespace

Services& null_services() {
  static NullMediation mediation;
  static NullRemoteConfig remote_config;
  static Services services{mediation, remote_config};
  return services;
}

Services& services(engine::Engine& engine) {
  engine::ExternalServices* s = engine.external_services();
  return s ? static_cast<Services&>(*s) : null_services();
}

void provide(engine::Engine& engine, Services* services) { engine.set_external_services(services); }

}  // namespace sdk
