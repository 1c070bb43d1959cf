#include "game/rewards/DailyRewardCalendar.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/ui.h"
#include "sdk/daily_rewards.h"
#include "sdk/services.h"

namespace {

constexpr glm::vec4 kToday{0.2f, 0.62f, 0.32f, 1.f};
constexpr glm::vec4 kPast{0.25f, 0.27f, 0.32f, 1.f};
constexpr glm::vec4 kComing{0.12f, 0.16f, 0.28f, 1.f};

// "HH:MM:SS" of a wait, into a fixed buffer (no allocation while the panel counts down).
void format_wait(char* out, std::size_t size, const char* prefix, long seconds) {
  if (seconds < 0) seconds = 0;
  std::snprintf(out, size, "%s%02ld:%02ld:%02ld", prefix, seconds / 3600, seconds / 60 % 60,
                seconds % 60);
}

}  // namespace

void DailyRewardCalendar::OnEnable() {
  shown_today_ = -1;
  Refresh();
}

void DailyRewardCalendar::Claim() {
  sdk::services(engine()).daily_rewards.claim_daily();
  Refresh();
}

void DailyRewardCalendar::Update() {
  // The day turns at local midnight and the wait counts down: redraw when either shows.
  const sdk::DailyRewards& rewards = sdk::services(engine()).daily_rewards;
  const auto wait = rewards.time_until_daily();
  const long seconds = wait ? static_cast<long>(wait->count()) : -1;
  if (seconds != shown_seconds_ || rewards.claimable_prize() != shown_today_) Refresh();
}

void DailyRewardCalendar::Refresh() {
  const sdk::DailyRewards& rewards = sdk::services(engine()).daily_rewards;
  const auto& calendar = rewards.calendar();
  const int claimable = rewards.claimable_prize();
  const int count = static_cast<int>(calendar.size());
  // Today's prize is the one to claim, or after a claim the one that comes next.
  const int today =
      claimable > 0 ? claimable : (count > 0 ? rewards.last_claimed_prize() % count + 1 : 0);
  shown_today_ = claimable;
  const auto wait = rewards.time_until_daily();
  shown_seconds_ = wait ? static_cast<long>(wait->count()) : -1;

  for (int i = 0; i < kDays; ++i) {
    engine::GameObject* cell = days[static_cast<std::size_t>(i)].get();
    if (!cell) continue;
    const int number = i + 1;
    cell->set_active(number <= count);
    if (number > count) continue;
    const bool is_today = number == today;
    // Days before today in this round of the calendar are done.
    const bool done = number < today;
    if (auto* image = cell->get_component<engine::Image>())
      image->color = is_today ? kToday : done ? kPast : kComing;
    if (engine::GameObject* amount = cell->find_child("Amount"))
      if (auto* text = amount->get_component<engine::Text>())
        text->set_int(calendar[static_cast<std::size_t>(i)].amount);
    if (engine::GameObject* marker = cell->find_child("Today")) {
      marker->set_active(is_today);
      // After today's claim the marked prize is tomorrow's.
      if (auto* label = marker->get_component<engine::Text>())
        label->set_text(claimable > 0 ? "TODAY" : "NEXT");
    }
  }
  if (engine::Button* b = claimButton.get()) b->interactable = claimable > 0;
  if (engine::Text* t = status.get()) {
    char line[64];
    if (claimable > 0)
      std::snprintf(line, sizeof line, "Day %d: claim %d %s!", claimable,
                    calendar[static_cast<std::size_t>(claimable - 1)].amount,
                    calendar[static_cast<std::size_t>(claimable - 1)].unit.c_str());
    else
      format_wait(line, sizeof line, "Next prize in ", shown_seconds_);
    t->set_text(line);
  }
}
