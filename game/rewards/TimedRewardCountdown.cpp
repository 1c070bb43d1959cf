/*
 * Keeps the panel in step with the timed reward by comparing the current wait with the last one
 * drawn on each update, and redrawing only when they differ.
 */
#include "game/rewards/TimedRewardCountdown.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/ui.h"
#include "sdk/daily_rewards.h"
#include "sdk/services.h"

namespace {
// Gives 0 when claimable and -1 when no wait is known, so moving between these states also
// triggers a redraw.
long wait_seconds(const sdk::DailyRewards& rewards) {
  if (rewards.timed_claimable()) return 0;
  const auto wait = rewards.time_until_timed();
  return wait ? static_cast<long>(wait->count()) : -1;
}
}  // namespace

void TimedRewardCountdown::OnEnable() { Refresh(); }

void TimedRewardCountdown::Claim() {
  sdk::services(engine()).daily_rewards.claim_timed();
  Refresh();
}

void TimedRewardCountdown::Update() {
  if (wait_seconds(sdk::services(engine()).daily_rewards) != shown_seconds_) Refresh();
}

void TimedRewardCountdown::Refresh() {
  const sdk::DailyRewards& rewards = sdk::services(engine()).daily_rewards;
  const bool ready = rewards.timed_claimable();
  shown_seconds_ = wait_seconds(rewards);
  char line[64];
  if (engine::Button* b = claimButton.get()) b->interactable = ready;
  if (engine::Text* t = status.get()) {
    if (ready) {
      t->set_text("Check in now!");
    } else {
      // An unknown wait (-1) is drawn as zero; 3725 gives 01:02:05.
      const long s = shown_seconds_ < 0 ? 0 : shown_seconds_;
      std::snprintf(line, sizeof line, "Next check-in in %02ld:%02ld:%02ld", s / 3600, s / 60 % 60,
                    s % 60);
      t->set_text(line);
    }
  }
}
