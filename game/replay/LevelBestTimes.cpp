/*
 * Writes the stored best times into a level list.
 */
#include "game/replay/LevelBestTimes.h"

#include "engine/engine.h"
#include "game/replay/replay_store.h"

void LevelBestTimes::OnEnable() {
  const engine::SaveStore& prefs = engine().prefs();
  for (std::size_t i = 0; i < times.size(); ++i) {
    engine::Text* t = times[i].get();
    if (!t) continue;
    const engine::Button* b = i < buttons.size() ? buttons[i].get() : nullptr;
    // Entry 0 is level 1, hence i + 1. A missing or non-interactable button leaves its text empty.
    const std::optional<int> best =
        b && b->interactable ? replay::best_ms(prefs, mode, static_cast<int>(i) + 1) : std::nullopt;
    t->set_text(best ? replay::format_time(*best) : "");
  }
}
