// Rewarded-video reward buttons and the coin-counter button over the recording SDK fake: what
// each kind grants and logs, the button following availability, and that one video pays only
// the button that started it.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "game/rewards/CoinCounterDisplayerRewardedVideo.h"
#include "game/rewards/RewardedVideoComponent.h"
#include "sdk/sandboxes.h"
#include "tests/game/ads_fixture.h"
#include "tests/game/level_fixture.h"

namespace {

using engine::GameObject;

class RewardsTest : public level_test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    sdk::provide(*engine_, &services_);
  }

  /// A button object carrying a reward component, started (one frame).
  template <class T>
  T& button(const char* name) {
    GameObject& o = engine_->create_object(name);
    o.add_component<engine::Button>();
    T& c = o.add_component<T>();
    frames(1);
    return c;
  }
  RewardedVideoComponent& reward(const char* name, RewardType type) {
    GameObject& o = engine_->create_object(name);
    o.add_component<engine::Button>();
    RewardedVideoComponent& c = o.add_component<RewardedVideoComponent>();
    c.rewardType = type;
    frames(1);
    return c;
  }
  static bool interactable(const engine::Component& c) {
    return c.game_object().get_component<engine::Button>()->interactable;
  }
  int coins() { return prefs_.get_int("coins"); }
  void rewarded(const std::string& placement, int amount) {
    fake_.fire(&sdk::MediationEvents::rewarded_rewarded,
               std::optional<sdk::Placement>(sdk::Placement{placement, "coins", amount}));
  }
  void availability(bool available) {
    fake_.fire(&sdk::MediationEvents::rewarded_availability_changed, available);
  }
  /// The reward components' lines logged since `from`.
  std::vector<std::string> reward_lines(std::size_t from) {
    std::vector<std::string> out;
    const auto& lines = engine_->log().lines();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].text.starts_with("RewardedType") || lines[i].text.starts_with("RewardedVideo"))
        out.push_back(lines[i].text);
    return out;
  }
  std::size_t log_size() { return engine_->log().lines().size(); }

  ads_test::FakeMediation fake_;
  sdk::Services services_{fake_, sdk::null_services().remote_config};
};

TEST_F(RewardsTest, EachKindGrantsAndLogsInItsOrder) {
  struct Case {
    RewardType type;
    int added;
    std::vector<std::string> kind_lines;  ///< after "RewardedType1" + name
    bool interactable_at_reward;          ///< seen by the onReward listener
    bool interactable_after;
    int car_after;
  };
  const Case cases[] = {
      {RewardType::MENU, 7, {}, true, true, 1},
      {RewardType::CHECKPOINT, 0, {}, true, true, 1},
      {RewardType::EXTRA_REWARD, 30, {"RewardedType2EXTRA_REWARD"}, true, false, 1},
      {RewardType::UNLOCK_GAMEMODE, 0, {"RewardedType UNLOCK_GAMEMODE50"}, true, true, 1},
      {RewardType::UNLOCK_CAR_AD, 0, {"RewardedType UNLOCK_CAR_AD50"}, true, true, 1},
      {RewardType::DOUBLE_REWARD, 15, {"RewardedType3DOUBLE_REWARD"}, false, false, 1},
      {RewardType::FREE_COINS, 50, {"RewardedType450"}, true, true, 1},
      {RewardType::TRY_FREE_CAR, 0, {}, true, true, 2},
      {static_cast<RewardType>(42), 7, {}, true, true, 1},  // unknown values act as MENU
  };
  fake_.rewarded_available = true;
  start(1);
  for (const Case& c : cases) {
    const std::string kind = reward_type_name(c.type);
    SCOPED_TRACE(kind);
    prefs_.set_int("coins", 100);
    LevelSeletion::Instance->LevelCoins = 15;
    MainMenu::carNumber = 1;
    GamePlay::PreviousCar = -1;
    RewardedVideoComponent& r = reward("reward", c.type);
    ASSERT_TRUE(interactable(r));
    int raised = 0;
    int coins_at_reward = -1;
    bool interactable_at_reward = false;
    r.onReward.push_back([&] {
      ++raised;
      coins_at_reward = coins();
      interactable_at_reward = interactable(r);
    });

    r.ShowAd("Level_Reward");
    EXPECT_EQ(fake_.take().back(), "show_rewarded 'Level_Reward'");
    const std::size_t from = log_size();
    rewarded("Level_Reward", 7);

    std::vector<std::string> expected = {
        "RewardedVideo - Name: Level_Reward Reward: coins Amount: 7", "RewardedType1" + kind};
    expected.insert(expected.end(), c.kind_lines.begin(), c.kind_lines.end());
    EXPECT_EQ(reward_lines(from), expected);
    EXPECT_EQ(coins(), 100 + c.added);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(coins_at_reward, 100 + c.added);  // the grant comes before the event
    EXPECT_EQ(interactable_at_reward, c.interactable_at_reward);
    EXPECT_EQ(interactable(r), c.interactable_after);
    EXPECT_EQ(MainMenu::carNumber, c.car_after);
    EXPECT_EQ(fake_.take(), std::vector<std::string>{"load_rewarded"});  // the next video
    engine_->destroy(r.game_object());
    frames(1);
  }
}

TEST_F(RewardsTest, LevelKindsWithoutALevelGrantNothingButStillRaiseTheirEvent) {
  engine_->load_scene_now(0);  // the empty menu stand-in: no level controller, no level coins
  frames(1);
  ASSERT_FALSE(GamePlay::Instance);
  ASSERT_FALSE(LevelSeletion::Instance);
  prefs_.set_int("coins", 40);
  const int car_before = MainMenu::carNumber;
  for (RewardType type : {RewardType::DOUBLE_REWARD, RewardType::TRY_FREE_CAR}) {
    SCOPED_TRACE(reward_type_name(type));
    fake_.rewarded_available = true;
    RewardedVideoComponent& r = reward("reward", type);
    int raised = 0;
    r.onReward.push_back([&] { ++raised; });
    r.ShowAd("p");
    rewarded("p", 5);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(coins(), 40);
    EXPECT_EQ(MainMenu::carNumber, car_before);
    EXPECT_EQ(GamePlay::PreviousCar, -1);
    EXPECT_EQ(interactable(r), type != RewardType::DOUBLE_REWARD);
    engine_->destroy(r.game_object());
    frames(1);
  }
}

TEST_F(RewardsTest, ButtonFollowsAvailability) {
  start(1);
  // An event before Start finds no button yet and changes nothing.
  GameObject& o = engine_->create_object("reward_EXTRA_REWARD");
  auto& b = o.add_component<engine::Button>();
  b.interactable = false;
  std::size_t from = log_size();
  auto& r = o.add_component<RewardedVideoComponent>();
  r.rewardType = RewardType::EXTRA_REWARD;
  EXPECT_EQ(reward_lines(from),
            std::vector<std::string>{"RewardedVideo: object reward_EXTRA_REWARD ONenable"});
  availability(true);
  EXPECT_FALSE(b.interactable);
  fake_.take();

  from = log_size();
  frames(1);  // Start: no video yet
  EXPECT_EQ(reward_lines(from),
            (std::vector<std::string>{"RewardedVideo: object reward_EXTRA_REWARD ON Start",
                                      "RewardedVideo: available videoReward False ON Start"}));
  EXPECT_FALSE(b.interactable);
  EXPECT_EQ(fake_.take(), std::vector<std::string>{"load_rewarded"});

  struct Step {
    bool available;
    const char* line;
    std::size_t loads;
  };
  const Step steps[] = {
      {true, "RewardedVideo - Changed Ad availability to True object name reward_EXTRA_REWARD", 0},
      {false, "RewardedVideo - Changed Ad availability to False object name reward_EXTRA_REWARD",
       1},
      {true, "RewardedVideo - Changed Ad availability to True object name reward_EXTRA_REWARD", 0},
  };
  for (const Step& s : steps) {
    from = log_size();
    availability(s.available);
    EXPECT_EQ(reward_lines(from), std::vector<std::string>{s.line});
    EXPECT_EQ(b.interactable, s.available);
    EXPECT_EQ(fake_.take().size(), s.loads);
  }

  // A grant turns the button off; the next true turns it on and a second video pays again.
  prefs_.set_int("coins", 0);
  for (int round = 1; round <= 2; ++round) {
    r.ShowAd("extra");
    rewarded("extra", 1);
    EXPECT_FALSE(b.interactable);
    EXPECT_EQ(coins(), 30 * round);
    availability(true);
    EXPECT_TRUE(b.interactable);
  }

  // Disabled: unsubscribed, logged, and a video it started pays nothing.
  r.ShowAd("extra");
  from = log_size();
  o.set_active(false);
  EXPECT_EQ(reward_lines(from),
            std::vector<std::string>{"RewardedVideo: object reward_EXTRA_REWARD ON Disable"});
  EXPECT_TRUE(fake_.listeners.empty());
  rewarded("extra", 1);
  EXPECT_EQ(coins(), 60);
}

TEST_F(RewardsTest, StartsWithTheSdksAvailability) {
  fake_.rewarded_available = true;
  start(1);
  const std::size_t from = log_size();
  RewardedVideoComponent& r = reward("reward_FREE_COINS", RewardType::FREE_COINS);
  EXPECT_TRUE(interactable(r));
  EXPECT_EQ(reward_lines(from),
            (std::vector<std::string>{"RewardedVideo: object reward_FREE_COINS ONenable",
                                      "RewardedVideo: object reward_FREE_COINS ON Start",
                                      "RewardedVideo: available videoReward True ON Start"}));
}

TEST_F(RewardsTest, OnlyTheButtonThatStartedTheVideoIsPaid) {
  fake_.rewarded_available = true;
  start(1);
  LevelSeletion::Instance->LevelCoins = 25;
  prefs_.set_int("coins", 0);
  RewardedVideoComponent& extra = reward("reward_EXTRA_REWARD", RewardType::EXTRA_REWARD);
  RewardedVideoComponent& twice = reward("reward_DOUBLE_REWARD", RewardType::DOUBLE_REWARD);
  int extra_raised = 0, double_raised = 0;
  extra.onReward.push_back([&] { ++extra_raised; });
  twice.onReward.push_back([&] { ++double_raised; });
  fake_.take();

  extra.ShowAd("extra");
  std::size_t from = log_size();
  rewarded("extra", 1);
  EXPECT_EQ(coins(), 30);
  EXPECT_EQ(extra_raised, 1);
  EXPECT_EQ(double_raised, 0);
  EXPECT_FALSE(interactable(extra));
  EXPECT_TRUE(interactable(twice));
  EXPECT_EQ(reward_lines(from).size(), 3u);  // the starter's lines only
  EXPECT_EQ(fake_.count("load_rewarded"), 1u);

  rewarded("extra", 1);  // a repeated event for the same show pays nobody
  EXPECT_EQ(coins(), 30);

  // Closed before the end: no rewarded event, nothing paid; the next video pays its starter.
  twice.ShowAd("double");
  fake_.fire(&sdk::MediationEvents::rewarded_closed);
  EXPECT_EQ(coins(), 30);
  twice.ShowAd("double");
  rewarded("double", 1);
  EXPECT_EQ(coins(), 55);
  EXPECT_EQ(extra_raised, 1);
  EXPECT_EQ(double_raised, 1);

  // The coin counter beside a free-coins button: each pays only for its own press.
  auto& counter = button<CoinCounterDisplayerRewardedVideo>("coinCounterVideo");
  RewardedVideoComponent& free = reward("reward_FREE_COINS", RewardType::FREE_COINS);
  counter.ShowAd("coins");
  rewarded("coins", 1);
  EXPECT_EQ(coins(), 155);
  free.ShowAd("free");
  rewarded("free", 1);
  EXPECT_EQ(coins(), 205);

  // A show that fails leaves nothing behind for a later event to claim.
  free.ShowAd("free");
  fake_.fire(&sdk::MediationEvents::rewarded_show_failed,
             std::optional<sdk::AdError>(sdk::AdError{509, "No ads to show"}));
  rewarded("free", 1);
  EXPECT_EQ(coins(), 205);
}

TEST_F(RewardsTest, CoinCounterPaysAHundredAndWaitsForAvailability) {
  fake_.rewarded_available = true;  // already there: the button still starts off
  start(1);
  fake_.take();
  prefs_.set_int("coins", 10);
  const std::size_t from = log_size();
  auto& counter = button<CoinCounterDisplayerRewardedVideo>("coinCounterVideo");
  EXPECT_FALSE(interactable(counter));
  EXPECT_EQ(fake_.take(), std::vector<std::string>{"load_rewarded"});

  availability(true);
  EXPECT_TRUE(interactable(counter));
  availability(false);
  EXPECT_FALSE(interactable(counter));
  EXPECT_TRUE(fake_.take().empty());  // no load of its own when the video goes
  availability(true);

  int coins_at_reward = -1;
  counter.onReward.push_back([&] { coins_at_reward = coins(); });
  counter.ShowAd("CoinCounter");
  fake_.take();
  rewarded("CoinCounter", 30);  // the placement's amount does not count
  EXPECT_EQ(coins(), 110);
  EXPECT_EQ(coins_at_reward, 110);
  EXPECT_TRUE(interactable(counter));  // unchanged by the reward
  EXPECT_TRUE(fake_.take().empty());   // and no new load
  EXPECT_EQ(reward_lines(from),
            std::vector<std::string>{"RewardedVideo - Name: CoinCounter Reward: coins Amount: 30"});

  // The balance saturates instead of wrapping to a negative number.
  prefs_.set_int("coins", INT_MAX - 5);
  counter.ShowAd("CoinCounter");
  rewarded("CoinCounter", 30);
  EXPECT_EQ(coins(), INT_MAX);
}

// The same over the sandbox SDK, which opens, counts down and closes videos as a real one does.
class RewardsSandboxTest : public RewardsTest {
 protected:
  void SetUp() override {
    RewardsTest::SetUp();
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
  }
  void TearDown() override {
    engine_.reset();  // the engine goes before its sandboxes
    sandboxes_.reset();
    RewardsTest::TearDown();
  }
  sdk::SandboxMediation& sandbox() { return sandboxes_->mediation(); }

  sdk::SandboxLedger ledger_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
};

TEST_F(RewardsSandboxTest, WatchedVideoPaysItsStarterAndAnEarlyCloseNothing) {
  start(1);
  LevelSeletion::Instance->LevelCoins = 20;
  prefs_.set_int("coins", 0);
  RewardedVideoComponent& extra = reward("reward_EXTRA_REWARD", RewardType::EXTRA_REWARD);
  RewardedVideoComponent& twice = reward("reward_DOUBLE_REWARD", RewardType::DOUBLE_REWARD);
  EXPECT_FALSE(interactable(extra));
  run_for(2.f);  // the first load comes in
  ASSERT_TRUE(interactable(extra));
  ASSERT_TRUE(interactable(twice));

  extra.ShowAd("Extra");
  frames(2);
  ASSERT_TRUE(sandbox().rewarded_showing());
  EXPECT_FALSE(interactable(twice));  // the shown video is used up
  run_for(4.f);                       // watched to the end, and the next one loaded
  ASSERT_FALSE(sandbox().rewarded_showing());
  EXPECT_EQ(coins(), 30);
  EXPECT_FALSE(interactable(extra));
  EXPECT_TRUE(interactable(twice));

  std::string error;
  twice.ShowAd("Double");
  frames(2);
  ASSERT_TRUE(sandbox().finish_rewarded(false, error)) << error;  // closed early
  run_for(2.f);
  EXPECT_EQ(coins(), 30);
  EXPECT_TRUE(interactable(twice));

  twice.ShowAd("Double");
  frames(2);
  ASSERT_TRUE(sandbox().finish_rewarded(true, error)) << error;
  frames(2);
  EXPECT_EQ(coins(), 50);
  EXPECT_FALSE(interactable(twice));
}

}  // namespace
