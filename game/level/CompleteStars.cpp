/*
 * Sets up the level-complete panel. Start launches the star coroutine, then fills in the balance
 * and adjusts the buttons without waiting for the stars to finish.
 */
#include "game/level/CompleteStars.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "game/menu/MainMenu.h"
#include "game/track/level_util.h"

using level_util::set_shown;

void CompleteStars::Start() {
  start_coroutine(starSequence());
  // The count test protects child(1), the second child.
  if (engine::GameObject* block = Coins.get(); block && block->child_count() > 1)
    if (engine::Text* t = block->child(1)->get_component_in_children<engine::Text>(true))
      t->set_int(engine().prefs().get_int("coins"));
  // Modes other than these two leave both buttons as the scene set them.
  if (MainMenu::myMode == MainMenu::bonus) {
    if (restart) restart->interactable = false;
    if (next) next->interactable = false;
  } else if (MainMenu::myMode == MainMenu::TimerMode) {
    if (restart) restart->interactable = true;
    if (next) next->interactable = false;
  }
  if (MainMenu::levelNo == 2) set_shown(ratePanel, true);
}

engine::Task CompleteStars::starSequence() {
  co_await engine::wait_for_seconds(0.2f);
  set_shown(star1, true);
  co_await engine::wait_for_seconds(0.2f);
  set_shown(star2, true);
  co_await engine::wait_for_seconds(0.2f);
  set_shown(star3, true);
  // The coin block follows 1.0 second after the start: three waits of 0.2 and this 0.4.
  co_await engine::wait_for_seconds(0.4f);
  set_shown(Coins, true);
  co_await engine::wait_for_seconds(0.2f);
}
