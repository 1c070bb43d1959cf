#include "game/rewards/reward_owner.h"

#include "engine/process_state.h"

namespace {
// Weak: a starter destroyed while its video plays (scene unloaded) simply never claims.
engine::Handle<engine::Component> starter;
engine::ResetOnRelaunch reset_starter{"reward_owner::starter", starter};
}  // namespace

namespace reward_owner {

void started_by(engine::Component& c) { starter = c; }

bool claim(const engine::Component& self) {
  if (starter.get() != &self) return false;
  starter.reset();
  return true;
}

void release(const engine::Component& self) {
  if (starter.get() == &self) starter.reset();
}

}  // namespace reward_owner
