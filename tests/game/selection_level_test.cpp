// LevelSeletion on a small level scene built in code: 30 level objects, the timed and bonus
// levels, the timer display and four skies.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/render.h"
#include "game/game.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "tests/game/built_scene_fixture.h"

namespace {

// Checks what LevelSeletion sets up when a level scene starts: the level object for the chosen
// mode and number, the timed or bonus level, the clock, the coin tally and the sky. Tests first
// set the static values in MainMenu and GamePlay, then call load_level_scene, which builds the
// scene again through build. The statics outlive the scene, so a test sets those it depends on
// before loading. Results are read through the fixture's handles, which build refills each time.
class LevelSelectionTest : public game_test::BuiltSceneFixture {
 protected:
  void build(engine::Scene& s) override {
    engine::Engine& e = s.engine();
    // The vector outlives the scene. Without this, a second load would add 30 handles behind the
    // 30 old ones and the indices would no longer match the levels.
    levels_.clear();
    auto& root = e.create_object("Levels");
    for (int i = 0; i < 30; ++i) {
      // Authored active: selectLevel must switch every entry off itself.
      auto& level = e.create_object(std::string("L").append(std::to_string(i)), &root);
      levels_.push_back(level);
    }
    timer_ = e.create_object("TimerLevel");
    // This object, the bonus level and the timer text start off, so finding one on later is the
    // selector's doing.
    timer_->set_active(false);
    bonus_ = e.create_object("BonusLevel");
    bonus_->set_active(false);
    text_ = e.create_object("TimerLvlTxt");
    text_->set_active(false);
    auto& sel = e.create_object("LevelSeletion").add_component<LevelSeletion>();
    sel.levels = levels_;
    sel.TimerLevel = timer_;
    sel._bonusLevel = bonus_;
    sel.TimerLvlTxt = text_;
    sel.timerValue = {90.f, 30.f};
    // The four materials have the same name and are told apart by address alone.
    for (int i = 0; i < 4; ++i) skies_[i] = std::make_shared<engine::Material>("Skybox");
    sel.sky1 = skies_[0];
    sel.sky2 = skies_[1];
    sel.sky3 = skies_[2];
    sel.sky4 = skies_[3];
  }

  void load_level_scene() {
    engine_->load_scene(1);
    frames(1);
  }

  // Indices of the active level entries.
  std::vector<int> active_entries() const {
    // The handle is tested before use, so an entry whose object is gone counts as inactive.
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(levels_.size()); ++i)
      if (levels_[i] && levels_[i]->active_self()) out.push_back(i);
    return out;
  }

  std::vector<engine::Handle<engine::GameObject>> levels_;
  engine::Handle<engine::GameObject> timer_, bonus_, text_;
  std::shared_ptr<engine::Material> skies_[4];
};

TEST_F(LevelSelectionTest, ActivatesExactlyTheEntryOfModeAndLevel) {
  struct Case {
    MainMenu::mode mode;
    int level;
    std::vector<int> entries;
  };
  // Checkpoint level n is entry n - 1 and challenging level n is entry 20 + n - 1, so level 7
  // gives 6 or 26. The edges matter because the two ranges touch: checkpoint 21 would fall on
  // entry 20, the first challenging level, and challenging 0 on entry 19, the last checkpoint one.
  // Both must activate nothing.
  const Case cases[] = {
      {MainMenu::checkpoint, 7, {6}},   {MainMenu::challenging, 7, {26}},
      {MainMenu::checkpoint, 1, {0}},   {MainMenu::checkpoint, 20, {19}},
      {MainMenu::challenging, 1, {20}}, {MainMenu::challenging, 10, {29}},
      {MainMenu::checkpoint, 0, {}},    {MainMenu::checkpoint, 21, {}},
      {MainMenu::challenging, 0, {}},   {MainMenu::challenging, 11, {}},
      {MainMenu::checkpoint, -3, {}},   {MainMenu::free, 3, {}},
      {MainMenu::bonus, 5, {}},         {MainMenu::TimerMode, 5, {}},
  };
  for (const Case& c : cases) {
    MainMenu::myMode = c.mode;
    MainMenu::levelNo = c.level;
    load_level_scene();
    // Comparing the whole list also catches a second entry left on.
    EXPECT_EQ(active_entries(), c.entries) << "mode " << c.mode << " level " << c.level;
    EXPECT_EQ(bonus_->active_self(), c.mode == MainMenu::bonus) << "mode " << c.mode;
    EXPECT_EQ(timer_->active_self(), c.mode == MainMenu::TimerMode) << "mode " << c.mode;
    EXPECT_EQ(text_->active_self(), c.mode == MainMenu::TimerMode) << "mode " << c.mode;
  }
}

TEST_F(LevelSelectionTest, TheTimedRunIsSeededOnlyFromTheExactSentinel) {
  struct Case {
    MainMenu::mode mode;
    float before;
    float after;
  };
  const Case cases[] = {
      {MainMenu::TimerMode, -100.f, 90.f},      // fresh run: first allowance
      {MainMenu::TimerMode, 42.5f, 42.5f},      // reload with the clock running keeps it
      {MainMenu::TimerMode, -99.99f, -99.99f},  // only exactly -100 means "no run"
      {MainMenu::TimerMode, 0.f, 0.f},
      {MainMenu::checkpoint, -100.f, -100.f},  // other modes never seed it
      {MainMenu::bonus, -100.f, -100.f},
  };
  for (const Case& c : cases) {
    MainMenu::myMode = c.mode;
    MainMenu::levelNo = 5;
    // Written again for each row, because this static keeps its value from one load to the next.
    GamePlay::timeRemaining = c.before;
    load_level_scene();
    // An exact float comparison is right here: the value is either left untouched or copied from
    // timerValue, with no arithmetic in between.
    EXPECT_EQ(GamePlay::timeRemaining, c.after) << "mode " << c.mode << " from " << c.before;
  }
}

TEST_F(LevelSelectionTest, PublishesItselfAndStartsTheCoinTallyAtZero) {
  MainMenu::myMode = MainMenu::checkpoint;
  MainMenu::levelNo = 2;
  load_level_scene();
  ASSERT_TRUE(LevelSeletion::Instance);
  EXPECT_EQ(LevelSeletion::Instance->LevelCoins, 0);
  // A non-zero tally, so that the 0 after the restart cannot simply be the old value.
  LevelSeletion::Instance->LevelCoins = 25;
  const engine::Handle<LevelSeletion> first = LevelSeletion::Instance;
  load_level_scene();  // a restart: a new selector, a new tally
  ASSERT_TRUE(LevelSeletion::Instance);
  // The old handle turns false because its component went away with the old scene.
  EXPECT_FALSE(first);
  EXPECT_EQ(LevelSeletion::Instance->LevelCoins, 0);
}

TEST_F(LevelSelectionTest, EveryLoadDrawsOneOfTheFourSkies) {
  MainMenu::myMode = MainMenu::free;
  // A fixed seed makes the draws repeatable from run to run.
  engine_->random().seed(7);
  std::set<int> seen;
  for (int i = 0; i < 24; ++i) {
    load_level_scene();
    const engine::Material* sky = engine_->render_settings().skybox.get();
    int which = -1;
    for (int k = 0; k < 4; ++k)
      if (sky == skies_[k].get()) which = k;
    // -1 means the skybox is none of this load's four materials; stopping here keeps it out of the
    // set, where it would count as another sky.
    ASSERT_NE(which, -1) << "load " << i;
    seen.insert(which);
  }
  // 24 uniform draws from four all landing on one sky would take odds of 4^-23.
  EXPECT_GT(seen.size(), 1u);
}

}  // namespace
