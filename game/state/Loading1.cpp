/*
 * Sets the time scale to 1 before starting the timed load, since a scale of 0 would stall its
 * game-time wait.
 */
#include "game/state/Loading1.h"

#include "engine/engine.h"
#include "game/state/scene_index.h"

void Loading1::Start() {
  engine().time().set_time_scale(1.f);
  start_coroutine(load());
  engine().platform().set_cursor_visible(true);
  engine().platform().set_cursor_locked(false);
}

engine::Task Loading1::load() {
  co_await engine::wait_for_seconds(3.f);
  engine().load_scene(game::kLevelSceneIndex);
}
