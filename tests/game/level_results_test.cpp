// The complete panel's staging and the coin displays.
#include "engine/ui.h"
#include "game/level/CoinCounterDisplayer.h"
#include "game/level/CoinsPrinting.h"
#include "game/level/CompleteStars.h"
#include "tests/game/level_fixture.h"

namespace level_test {
namespace {

// Adds stars, a coin block and buttons to the fixture's complete panel, opens the panel and checks
// what it shows as time passes. CompleteStars sits on the panel and starts in the first frame
// after the panel is switched on, so coins, mode and button states have to be set before that
// frame. The last test leaves the panel alone and compares a coin display that follows the balance
// from frame to frame with one that waits to be asked.
class ResultsTest : public LevelFixture {
 protected:
  // The base build has to run first, because it creates the panel and the rate panel that are
  // looked up here.
  void build(engine::Scene& scene) override {
    LevelFixture::build(scene);
    engine::Engine& eng = scene.engine();
    GameObject& panel = *find("levelCompletePanel");
    auto& stars = panel.add_component<CompleteStars>();
    // Each pair holds the address of a component field and an object name, so one loop can create
    // the star and fill the field.
    for (auto [field, name] : {std::pair{&stars.star1, "star1"}, std::pair{&stars.star2, "star2"},
                               std::pair{&stars.star3, "star3"}}) {
      GameObject& s = eng.create_object(name, &panel);
      // Stars begin hidden, so a star seen later was switched on by the component.
      s.set_active(false);
      *field = s;
    }
    GameObject& coins = eng.create_object("Coins", &panel);
    coins.set_active(false);
    eng.create_object("Icon", &coins);
    eng.create_object("Text", &coins).add_component<engine::Text>();
    stars.Coins = coins;
    stars.restart = eng.create_object("btn_Restart", &panel).add_component<engine::Button>();
    stars.next = eng.create_object("btn_Next", &panel).add_component<engine::Button>();
    stars.ratePanel = find("ratePanel");
  }
  engine::Button& button(const char* name) {
    return *find(std::string("levelCompletePanel/") + name)->get_component<engine::Button>();
  }
};

TEST_F(ResultsTest, StarsAndCoinBlockAppearOnSchedule) {
  start(4);
  prefs_.set_int("coins", 135);
  find("levelCompletePanel")->set_active(true);
  frames(1);  // the panel's first frame: CompleteStars starts
  struct Step {
    float at;
    bool s1, s2, s3, coins;
  };
  // The samples sit just before and after the expected moments: the first star comes between 0.18
  // and 0.22 s, the coin block between 0.98 and 1.02 s.
  const Step steps[] = {{0.18f, false, false, false, false}, {0.22f, true, false, false, false},
                        {0.42f, true, true, false, false},   {0.62f, true, true, true, false},
                        {0.98f, true, true, true, false},    {1.02f, true, true, true, true}};
  // The frame that started the component has already passed, so the schedule is counted from one
  // 60 Hz frame earlier.
  const double t0 = engine_->time().time() - 1.f / 60.f;
  // The steps share one running clock, so their times must rise from row to row.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    while (engine_->time().time() - t0 < s.at) frames(1);
    EXPECT_EQ(shown("levelCompletePanel/star1"), s.s1);
    EXPECT_EQ(shown("levelCompletePanel/star2"), s.s2);
    EXPECT_EQ(shown("levelCompletePanel/star3"), s.s3);
    EXPECT_EQ(shown("levelCompletePanel/Coins"), s.coins);
  }
  EXPECT_EQ(find("levelCompletePanel/Coins/Text")->get_component<engine::Text>()->text(), "135");
  prefs_.set_int("coins", 200);
  frames(5);  // written once, when the panel opened
  EXPECT_EQ(find("levelCompletePanel/Coins/Text")->get_component<engine::Text>()->text(), "135");
}

TEST_F(ResultsTest, ButtonsFollowTheModeAndLevelTwoAsksForARating) {
  struct Case {
    MainMenu::mode mode;
    int level;
    bool restart, next, rate;
  };
  // Bonus mode turns both buttons off and timer mode only the next button. The rating is asked for
  // on level 2 alone among these rows.
  const Case cases[] = {{MainMenu::checkpoint, 1, true, true, false},
                        {MainMenu::checkpoint, 2, true, true, true},
                        {MainMenu::challenging, 3, true, true, false},
                        {MainMenu::bonus, 5, false, false, false},
                        {MainMenu::TimerMode, 5, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.level);
    start(c.level, c.mode);
    // Switched off beforehand, so finding it on afterwards proves that the panel enabled it.
    if (c.mode == MainMenu::TimerMode) button("btn_Restart").interactable = false;
    find("levelCompletePanel")->set_active(true);
    frames(1);
    EXPECT_EQ(button("btn_Restart").interactable, c.restart);
    EXPECT_EQ(button("btn_Next").interactable, c.next);
    EXPECT_EQ(shown("ratePanel"), c.rate);
  }
}

TEST_F(ResultsTest, CoinDisplaysShowTheStoredBalance) {
  start(4);
  GameObject& a = engine_->create_object("Printing");
  auto& printing = a.add_component<CoinsPrinting>();
  printing.coins = a.add_component<engine::Text>();
  GameObject& b = engine_->create_object("Counter");
  auto& counter = b.add_component<CoinCounterDisplayer>();
  counter.text = b.add_component<engine::Text>();
  // Stored before the first frame, so both displays read 45 when they start.
  prefs_.set_int("coins", 45);
  frames(1);
  EXPECT_EQ(a.get_component<engine::Text>()->text(), "45");
  EXPECT_EQ(b.get_component<engine::Text>()->text(), "45");
  prefs_.set_int("coins", 145);
  frames(1);
  EXPECT_EQ(a.get_component<engine::Text>()->text(), "145");
  EXPECT_EQ(b.get_component<engine::Text>()->text(), "45");  // until asked
  // The text changes within this call; no frame has to run in between.
  counter.DisplayCoinCount();
  EXPECT_EQ(b.get_component<engine::Text>()->text(), "145");
}

}  // namespace
}  // namespace level_test
