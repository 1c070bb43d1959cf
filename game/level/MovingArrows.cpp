#include "game/level/MovingArrows.h"

#include "game/track/level_util.h"

using level_util::set_shown;

void MovingArrows::Start() { start_coroutine(load()); }

engine::Task MovingArrows::load() {
  // One endless sequence instead of a new one per cycle: the same steps without a gap, and no
  // sequence to allocate every cycle.
  for (;;) {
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
  }
}
