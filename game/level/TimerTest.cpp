/*
 * Start takes its seconds from the label text, after any table entry has been written there, and
 * arms the clock only if the whole text parses. Update redraws the label each frame and, while
 * armed, ends the level the first time the rounded value is 0.
 */
#include "game/level/TimerTest.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/ui.h"
#include "game/level/GamePlay.h"
#include "game/menu/MainMenu.h"

const char* TimerTest::start_text(int level_no) {
  static constexpr const char* kTable[] = {"150", "100", "115", "100", "120", "100",
                                           "120", "120", "130", "100", "100", "100"};
  if (level_no < 1 || level_no > 12) return nullptr;
  // Level 1 reads entry 0, "150"; level 3 reads entry 2, "115".
  return kTable[level_no - 1];
}

void TimerTest::Start() {
  engine::Text* text = levelTime.get();
  if (const char* s = start_text(MainMenu::levelNo); s && text) text->set_text(s);
  str = text ? text->text() : std::string();
  int seconds = 0;
  const char* first = str.data();
  const char* last = first + str.size();
  auto [ptr, ec] = std::from_chars(first, last, seconds);
  if (ec != std::errc() || ptr != last || str.empty()) return;  // not a whole number: never armed
  timer = static_cast<float>(seconds);
  isTimer = true;
}

void TimerTest::Update() {
  if (GamePlay* gp = GamePlay::Instance.get(); gp && gp->finishStarted) return;
  timer -= engine().time().delta_time();
  // Whole seconds, rounded half away from zero, at least two digits ("00", "-03").
  const long shown = std::lround(timer);
  char buf[24];
  if (shown < 0)
    std::snprintf(buf, sizeof buf, "-%02ld", -shown);
  else
    std::snprintf(buf, sizeof buf, "%02ld", shown);
  if (engine::Text* text = levelTime.get()) text->set_text(buf);
  // Rounding makes 0.49 s count as 0 while 0.5 s still shows 01. Disarming below keeps later
  // frames that also round to 0 from failing the level again.
  if (isTimer && shown == 0) {
    engine().log().info("Level is failed beacause time is finished.");
    isTimer = false;
    engine().time().set_time_scale(0.f);
    if (GamePlay* gp = GamePlay::Instance.get()) gp->LevelFail();
  }
}
