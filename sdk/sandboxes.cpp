#include "sdk/sandboxes.h"

#include "engine/engine.h"

namespace sdk {

namespace {

// Delivers the sandboxes' due answers once per frame. Lives on a surviving object; the
// sandboxes may go before the engine does, so it holds them weakly.
class SandboxTicker final : public engine::Component {
 public:
  std::weak_ptr<Sandboxes*> sandboxes;
  void Update() override {
    if (auto s = sandboxes.lock()) (*s)->tick();
  }
};

void create_ticker(engine::Engine& engine, std::weak_ptr<Sandboxes*> sandboxes) {
  if (sandboxes.expired()) return;
  if (!engine.active_scene()) {
    // Nothing to hang the object on yet: try again next frame.
    engine.main_thread().post([&engine, sandboxes] { create_ticker(engine, sandboxes); });
    return;
  }
  engine::GameObject& obj = engine.create_object("SdkSandbox");
  obj.add_component<SandboxTicker>().sandboxes = std::move(sandboxes);
  engine.dont_destroy_on_load(obj);
}

SandboxHost host_for(engine::Engine& engine) {
  SandboxHost host;
  // The sandboxes never outlive their engine's use of them (see the header).
  host.now = [&engine] { return engine.time().unscaled_time(); };
  host.wall = [&engine] { return engine.clock().now_utc(); };
  host.log = [&engine](std::string_view line) { engine.log().info(line); };
  return host;
}

}  // namespace

Sandboxes::Sandboxes(engine::Engine& engine, SandboxLedger& ledger)
    : ledger_(ledger),
      mediation_(host_for(engine), ledger),
      remote_config_(host_for(engine), ledger.remote_config),
      app_ads_(host_for(engine), ledger.app_ads),
      consent_(host_for(engine), ledger.consent),
      daily_rewards_(
          host_for(engine), [&engine] { return engine.clock().utc_offset_seconds(); },
          engine.prefs(), ledger.daily_rewards),
      services_(mediation_, remote_config_, app_ads_, consent_, daily_rewards_),
      engine_(engine),
      self_(std::make_shared<Sandboxes*>(this)) {
  provide(engine, &services_);
  std::weak_ptr<Sandboxes*> weak = self_;
  engine.main_thread().post([&engine, weak] { create_ticker(engine, weak); });
}

Sandboxes::~Sandboxes() = default;

void Sandboxes::tick() {
  mediation_.tick();
  remote_config_.tick();
  consent_.tick();
  app_ads_.tick();  // its answers run on its own thread; this returns once they have
}

}  // namespace sdk
