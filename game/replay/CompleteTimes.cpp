/*
 * Fills the complete panel from the recorder's last result and the stored best time each time the
 * panel is enabled.
 */
#include "game/replay/CompleteTimes.h"

#include "engine/engine.h"
#include "game/menu/MainMenu.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/replay_store.h"

namespace {
void set_text(const engine::Handle<engine::Text>& h, const std::string& s) {
  if (engine::Text* t = h.get()) t->set_text(s);
}
}  // namespace

void CompleteTimes::OnEnable() {
  const int mode = static_cast<int>(MainMenu::myMode);
  const int level = MainMenu::levelNo;
  const std::optional<RunResult>& result = ReplayRecorder::last_result();
  // A result left from another mode or level must not show here, nor enable the replay button.
  const bool ours = result && result->mode == mode && result->level == level;
  set_text(runTime, ours ? "Time " + replay::format_time(result->ms) : "");
  const std::optional<int> best = replay::best_ms(engine().prefs(), mode, level);
  set_text(bestTime, best ? "Best " + replay::format_time(*best) : "");
  // The stored best may already be this run, so the earlier one comes from the result: 41510 -
  // 42350 gives -840 ms.
  set_text(difference, ours && result->previous_best_ms
                           ? replay::format_difference(result->ms - *result->previous_best_ms)
                           : "");
  if (engine::GameObject* mark = newBest.get()) mark->set_active(ours && result->new_best);
  if (engine::Button* b = replay.get()) b->interactable = ours;
}
