// The daily calendar and the check-in as the menu shows them: today's prize marked and open to
// claim once a local day, the next one marked after a claim, and the check-in's wait.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"
#include "tests/game/scene_fixture.h"

namespace {

// Plays the menu's daily prize and check-in panels as a player would: a test clicks buttons by
// scene path, moves a pinned clock and reads back labels, button state and the stored coins. The
// clock starts at noon with a zero offset, so the waits come out as exact strings. The panels
// follow clicks and clock changes over frames, so the helpers that click or move time also run
// some before returning. A test opens its panel first, then claims and shifts the clock.
class CalendarTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Noon UTC in the local zone UTC: the day turns twelve hours later.
    launch();
    eng().clock().set_utc_offset_seconds(0);
    eng().clock().set_fixed_utc(
        std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000 + 12)));
    frames(2);
  }
  engine::Button* button(std::string_view path) {
    engine::GameObject* go = find(path);
    return go ? go->get_component<engine::Button>() : nullptr;
  }
  // A missing object or component reads as "?", so a wrong path cannot pass for an empty label.
  std::string text(std::string_view path) {
    engine::GameObject* go = find(path);
    auto* t = go ? go->get_component<engine::Text>() : nullptr;
    return t ? t->text() : "?";
  }
  // A failed ASSERT here leaves only this helper; the test itself carries on.
  void open(std::string_view button_path) {
    ASSERT_TRUE(button(button_path));
    ASSERT_TRUE(button(button_path)->click());
    frames(1);
  }
  // Shifts from the current pinned time, so calls add up: noon plus 11:59:59 plus one second is
  // midnight.
  void move_clock(std::chrono::seconds s) {
    const auto now = eng().clock().now_utc();
    eng().clock().set_fixed_utc(now + s);
    frames(2);
  }
  static constexpr const char* kDaily = "Canvas/MainMenu/DailyRewardPanel";
};

TEST_F(CalendarTest, TodaysPrizeIsClaimedOnceADayAndTheNextOneIsMarked) {
  open("Canvas/MainMenu/MainPanel/btn_DailyReward");
  const std::string day = std::string(kDaily) + "/Day";
  EXPECT_TRUE(shown(day + "1/Today"));
  EXPECT_EQ(text(day + "1/Today"), "TODAY");
  EXPECT_EQ(text(day + "3/Amount"), "75");
  EXPECT_EQ(text(std::string(kDaily) + "/Status"), "Day 1: claim 25 Coins!");
  // Kept across both claims, so the panel must refresh this button rather than replace it.
  engine::Button* claim = button(std::string(kDaily) + "/btn_ClaimDaily");
  ASSERT_TRUE(claim && claim->is_interactable());

  ASSERT_TRUE(claim->click());
  frames(1);
  EXPECT_EQ(eng().prefs().get_int("coins"), 25);
  EXPECT_TRUE(eng().log().contains("Coins: 25"));
  EXPECT_FALSE(claim->is_interactable());
  EXPECT_FALSE(shown(day + "1/Today"));
  EXPECT_EQ(text(day + "2/Today"), "NEXT");
  EXPECT_EQ(text(std::string(kDaily) + "/Status"), "Next prize in 12:00:00");

  // Still the same local day a second before midnight; the next day opens prize 2.
  move_clock(std::chrono::hours(12) - std::chrono::seconds(1));
  EXPECT_FALSE(claim->is_interactable());
  EXPECT_EQ(text(std::string(kDaily) + "/Status"), "Next prize in 00:00:01");
  move_clock(std::chrono::seconds(1));
  EXPECT_TRUE(claim->is_interactable());
  EXPECT_EQ(text(day + "2/Today"), "TODAY");
  ASSERT_TRUE(claim->click());
  frames(1);
  // Prize 1 gave 25 and prize 2 adds 50.
  EXPECT_EQ(eng().prefs().get_int("coins"), 75);
}

TEST_F(CalendarTest, TheCheckInPaysNoCoinsAndOpensAgainAfterFourHours) {
  open("Canvas/MainMenu/MainPanel/btn_TimedReward");
  engine::Button* claim = button("Canvas/TimedRewardPanel/btn_ClaimTimed");
  ASSERT_TRUE(claim && claim->is_interactable());
  EXPECT_EQ(text("Canvas/TimedRewardPanel/Status"), "Check in now!");
  ASSERT_TRUE(claim->click());
  frames(1);
  EXPECT_EQ(eng().prefs().get_int("coins"), 0);
  EXPECT_FALSE(claim->is_interactable());
  EXPECT_EQ(text("Canvas/TimedRewardPanel/Status"), "Next check-in in 04:00:00");
  // The wait counts from the claim at noon: 15:59:59 is still closed, 16:00:00 is open.
  move_clock(std::chrono::hours(4) - std::chrono::seconds(1));
  EXPECT_FALSE(claim->is_interactable());
  move_clock(std::chrono::seconds(1));
  EXPECT_TRUE(claim->is_interactable());
}

}  // namespace
