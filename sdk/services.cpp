#include "sdk/services.h"

#include <memory>

#include "engine/engine.h"
#include "sdk/sandbox_mediation.h"

namespace sdk {

namespace {

struct Holder {
  engine::Engine* engine = nullptr;  // the engine the sandboxes were installed into
  std::unique_ptr<SandboxMediation> mediation;
  std::unique_ptr<SandboxRemoteConfig> remote_config;
  Services services;
};

Holder& holder() {
  static Holder h;
  return h;
}

// Delivers the sandboxes' due events once per frame. Lives on a surviving object.
class SandboxTicker final : public engine::Component {
 public:
  void Update() override {
    Holder& h = holder();
    if (h.engine != &engine()) return;  // left over from an earlier install
    if (h.mediation) h.mediation->tick();
    if (h.remote_config) h.remote_config->tick();
  }
};

void create_ticker(engine::Engine& engine) {
  if (holder().engine != &engine) return;
  if (!engine.active_scene()) {
    // Nothing to hang the object on yet: try again next frame.
    engine.main_thread().post([&engine] { create_ticker(engine); });
    return;
  }
  engine::GameObject& obj = engine.create_object("SdkSandbox");
  obj.add_component<SandboxTicker>();
  engine.dont_destroy_on_load(obj);
}

SandboxHost host_for(engine::Engine& engine) {
  SandboxHost host;
  // The holder outlives no engine: reset_process_state() runs before the next one exists.
  host.now = [&engine] { return engine.time().unscaled_time(); };
  host.wall = [&engine] { return engine.clock().now_utc(); };
  host.log = [&engine](std::string_view line) { engine.log().info(line); };
  return host;
}

}  // namespace

void install_sandboxes(engine::Engine& engine) {
  Holder& h = holder();
  h.engine = &engine;
  h.mediation = std::make_unique<SandboxMediation>(host_for(engine));
  h.remote_config = std::make_unique<SandboxRemoteConfig>(host_for(engine));
  h.services = Services{h.mediation.get(), h.remote_config.get()};
  engine.provide<Services>(&h.services);
  engine.main_thread().post([&engine] { create_ticker(engine); });
}

void reset_process_state() {
  Holder& h = holder();
  h.services = Services{};
  h.mediation.reset();
  h.remote_config.reset();
  h.engine = nullptr;
}

SandboxMediation* sandbox_mediation() { return holder().mediation.get(); }
SandboxRemoteConfig* sandbox_remote_config() { return holder().remote_config.get(); }

}  // namespace sdk
