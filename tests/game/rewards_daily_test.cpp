// The daily prize paid into "coins" and the two claim-logging hooks, over our daily-rewards
// package on the device clock.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "game/rewards/DailyRewardClaimLog.h"
#include "game/rewards/DailyRewardCoins.h"
#include "sandbox_scene_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Claims rewards directly from the sandbox's daily-rewards service and checks the stored coins and
// the log lines that follow. The scene holds one panel with the coin credit and a claim hook, and
// a second panel whose hook is set to timed claims. A daily claim leads to both a credit and hook
// lines, while a timed claim leads to hook lines alone. Where the lines of one claim are compared,
// a log mark taken just before it keeps earlier lines out.
class DailyRewardTest : public sandbox_scene_test::SandboxSceneFixture {
 protected:
  void launch(int coins) {
    // Midday, so an hour either way stays on the same calendar day.
    engine_->clock().set_fixed_utc(
        std::chrono::sys_days(std::chrono::year{2024} / std::chrono::May / 6) +
        std::chrono::hours(12));
    engine_->clock().set_utc_offset_seconds(0);
    // Stored before the scene is built, because the balance is logged at start.
    store_.set_int("coins", coins);
    scene(0, [this](engine::Scene& s) {
      engine::GameObject& daily = s.engine().create_object("DailyRewardPanel");
      daily.add_component<DailyRewardCoins>();
      daily_log_ = &daily.add_component<DailyRewardClaimLog>();
      engine::GameObject& timed = s.engine().create_object("TimedRewardPanel");
      timed.add_component<DailyRewardClaimLog>().panel = DailyRewardClaimLog::Panel::Timed;
    });
    frame();
  }
  sdk::DailyRewards& rewards() { return sandboxes_->daily_rewards(); }
  int coins() { return store_.get_int("coins"); }

  DailyRewardClaimLog* daily_log_ = nullptr;
};

TEST_F(DailyRewardTest, StartLogsTheBalance) {
  launch(140);
  EXPECT_EQ(game_lines_since(0), Lines{"Coins: 140"});
}

TEST_F(DailyRewardTest, TheFirstPrizePaysItsAmountOnceADay) {
  launch(100);
  std::size_t mark = log_mark();
  ASSERT_EQ(rewards().claimable_prize(), 1);
  EXPECT_TRUE(rewards().claim_daily());
  EXPECT_EQ(coins(), 125);
  // Order matters here: the hook's two lines, the package's own line, then the new balance.
  EXPECT_EQ(
      game_lines_since(mark),
      (Lines{"Coins", "25", "DailyRewards --> claimed daily prize 1: 25 Coins", "Coins: 125"}));

  engine_->clock().advance(std::chrono::hours(1));
  mark = log_mark();
  EXPECT_FALSE(rewards().claim_daily());
  EXPECT_EQ(coins(), 125);
  EXPECT_EQ(count("Coins: 125"), 1u);
  // Searching from position 0 makes rfind a prefix test, so a refused claim may log nothing but
  // the package's refusal.
  for (const std::string& line : game_lines_since(mark))
    EXPECT_EQ(line.rfind("DailyRewards --> no daily prize", 0), 0u) << line;

  // 13:00 plus a day is 13:00 on the next date, so prize 2 is due: 125 + 50 = 175.
  engine_->clock().advance(std::chrono::hours(24));
  EXPECT_TRUE(rewards().claim_daily());
  EXPECT_EQ(coins(), 175) << "prize 2 the next day";
}

TEST_F(DailyRewardTest, ATimedClaimIsLoggedButPaysNothing) {
  launch(100);
  const std::size_t mark = log_mark();
  EXPECT_TRUE(rewards().claim_timed());
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(game_lines_since(mark),
            (Lines{"Coins", "20", "DailyRewards --> claimed timed reward: 20 Coins"}));
}

TEST_F(DailyRewardTest, TheBalanceStopsAtTheLargestInteger) {
  // Prize 1 is 25, which would pass INT_MAX by 15, so the credit has to clamp.
  launch(INT_MAX - 10);
  EXPECT_TRUE(rewards().claim_daily());
  EXPECT_EQ(coins(), INT_MAX);
}

TEST_F(DailyRewardTest, ADisabledHookLogsNothing) {
  launch(0);
  // With the daily hook off, its "Coins" and "25" lines drop out while the balance line stays.
  daily_log_->set_enabled(false);
  const std::size_t mark = log_mark();
  EXPECT_TRUE(rewards().claim_daily());
  EXPECT_EQ(coins(), 25) << "the credit does not depend on the hook";
  EXPECT_EQ(game_lines_since(mark),
            (Lines{"DailyRewards --> claimed daily prize 1: 25 Coins", "Coins: 25"}));
  daily_log_->set_enabled(true);
  engine_->clock().advance(std::chrono::hours(24));
  EXPECT_TRUE(rewards().claim_daily());
  EXPECT_EQ(count("50"), 1u);
}

}  // namespace
