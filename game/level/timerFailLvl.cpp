/*
 * Steps the shared GamePlay::timeRemaining by delta time and clamps it at 0, so the last counted
 * frame still writes 00:00.
 */
#include "game/level/timerFailLvl.h"

#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/ui.h"
#include "game/level/GamePlay.h"

void timerFailLvl::Update() {
  float t = GamePlay::timeRemaining;
  if (!(t > 0.f)) return;  // stopped at 0, or idle at -100: the text keeps its last value
  t -= engine().time().delta_time();
  if (t < 0.f) t = 0.f;
  GamePlay::timeRemaining = t;
  if (engine::Text* text = TimerText.get()) {
    char buf[32];
    // Both parts drop the fraction: 125.7 s gives 2 and 5, shown as 02:05.
    const int minutes = static_cast<int>(std::floor(t / 60.f));
    const int seconds = static_cast<int>(std::floor(std::fmod(t, 60.f)));
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    text->set_text(buf);
  }
}
