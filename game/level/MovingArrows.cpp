#include "game/level/MovingArrows.h"

#include "game/level/level_util.h"

using level_util::set_shown;

void MovingArrows::Start() { start_coroutine(load()); }

engine::Task MovingArrows::load() {
  set_shown(one, true);
  set_shown(two, false);
  set_shown(three, false);
  co_await engine::wait_for_seconds(speed);
  set_shown(one, false);
  set_shown(two, true);
  set_shown(three, false);
  co_await engine::wait_for_seconds(speed);
  set_shown(one, false);
  set_shown(two, false);
  set_shown(three, true);
  co_await engine::wait_for_seconds(speed);
  start_coroutine(load());  // the next cycle follows without a gap
}
