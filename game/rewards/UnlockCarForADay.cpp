#include "game/rewards/UnlockCarForADay.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/menu/MainMenu.h"
#include "game/rewards/local_time_text.h"
#include "game/track/level_util.h"

using level_util::set_shown;

void UnlockCarForADay::OnEnable() {
  engine::SaveStore& prefs = engine().prefs();
  if (prefs.get_int(carID) == 1) {  // bought: nothing to lend any more
    set_shown(watchAdButton, false);
    return;
  }
  set_shown(watchAdButton, true);
  if (prefs.get_int(flag_key()) != 1) return;
  const auto granted = local_time_text::parse(prefs.get_string(time_key()));
  // Unreadable: not unlocked this time; the flag stays so the next showing tries again.
  if (!granted) return;
  // A clock set back before the grant gives a negative span, which still counts as running.
  const auto elapsed = local_time_text::now(engine().clock()) - *granted;
  if (elapsed < kUnlockSpan)
    UnlockCar();
  else
    prefs.set_int(flag_key(), 0);  // lapsed; the time text stays
}

void UnlockCarForADay::OnDisable() { set_shown(watchAdButton, false); }

void UnlockCarForADay::UnlockCar() {
  set_shown(watchAdButton, false);
  set_shown(purchaseButton, false);
  if (MainMenu* menu = MainMenu::Instance.get()) menu->UnlockCarFor24h(carID);
}

void UnlockCarForADay::UnlockForADay() {
  UnlockCar();
  // The flag without its time would read as not granted: both are written in one commit.
  engine().prefs().transaction([this](engine::SaveStore& prefs) {
    prefs.set_int(flag_key(), 1);
    prefs.set_string(time_key(), local_time_text::format(local_time_text::now(engine().clock())));
  });
}
