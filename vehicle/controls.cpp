// Process-wide driving state of the package: the control scheme, the external input and the
// on-screen buttons.
#include <utility>

#include "engine/process_state.h"
#include "engine/ui.h"
#include "vehicle/vehicle.h"

namespace vehicle {
namespace {

ControlScheme g_scheme = ControlScheme::TouchButtons;
DriverInput g_external;
engine::ResetOnRelaunch reset_scheme{"vehicle control scheme", g_scheme};
engine::ResetOnRelaunch reset_external{"vehicle external input", g_external};

}  // namespace

ControlScheme control_scheme() { return g_scheme; }
void set_control_scheme(ControlScheme s) { g_scheme = s; }

DriverInput& external_input() { return g_external; }

engine::Handle<MobileButtonsManager> MobileButtonsManager::Instance;
static engine::ResetOnRelaunch reset_buttons_instance{"MobileButtonsManager::Instance",
                                                      MobileButtonsManager::Instance};

void ButtonControl::Awake() {
  auto* button = game_object().get_component<engine::Button>();
  if (!button) return;
  // The button may outlive this control (or the reverse): reach it through a handle.
  engine::Handle<ButtonControl> self(this);
  button->on_pointer_down.push_back([self] {
    if (ButtonControl* c = self.get()) c->set_pointer_down(true);
  });
  button->on_pointer_up.push_back([self] {
    if (ButtonControl* c = self.get()) c->set_pointer_down(false);
  });
}

void ButtonControl::OnDisable() { pointer_down_ = false; }

}  // namespace vehicle
