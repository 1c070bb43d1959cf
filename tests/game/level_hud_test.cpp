// The level interface as the game builds it, against what it tells the player: the time-out
// clock only where the level has one, the tutorial's words against the buttons on screen, and
// the continue buttons' labels against what pressing them costs and where the car goes back to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/ui.h"
#include "game/game.h"
#include "game/level/CheckpointController.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace {

using engine::GameObject;

class LevelHudTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    prefs_.set_int("uiTutorialShown", 1);
  }
  // From the menu into a level, as the player gets there.
  void play(const std::vector<const char*>& words) {
    launch();
    frames(2);
    for (const char* w : words) ASSERT_TRUE(game::menu_selection(eng(), w)) << w;
    until_level_started();
  }
  void until_level_started() {
    for (int i = 0; i < 60 * 8 && (eng().active_scene_index() != 1 || eng().scene_load_pending());
         ++i)
      frames(1);
    ASSERT_EQ(eng().active_scene_index(), 1);
    frames(2);
  }
  std::string text_of(std::string_view path) {
    GameObject* go = find(path);
    auto* t = go ? go->get_component<engine::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  static bool contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
  }
};

TEST_F(LevelHudTest, TimeOutClockComesBackAfterThePauseOnlyWhereTheLevelHasOne) {
  struct Case {
    std::vector<const char*> words;
    bool clock;
  };
  const Case cases[] = {{{"play", "select", "checkpoint", "level5"}, false},
                        {{"play", "select", "challenging", "level3"}, true},
                        {{"play", "select", "timermode"}, true},
                        {{"play", "select", "bonus"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    play(c.words);
    EXPECT_EQ(shown("LevelCanvas/LevelTime"), c.clock);
    GamePlay::Instance->Pause();
    run_for(2.5f);  // 0.2 s of game time at a tenth of the speed, then the panel
    ASSERT_TRUE(shown("LevelCanvas/pausePanel"));
    EXPECT_FALSE(shown("LevelCanvas/LevelTime"));
    GamePlay::Instance->Resume();
    frames(1);
    EXPECT_EQ(shown("LevelCanvas/LevelTime"), c.clock);
  }
}

TEST_F(LevelHudTest, TutorialDoesNotSendThePlayerToButtonsThatAreHidden) {
  prefs_.set_int("uiTutorialShown", 0);
  play({"play", "select", "checkpoint", "level1"});
  ASSERT_TRUE(shown("LevelCanvas/uiTurorialPanel"));
  const std::string words = text_of("LevelCanvas/uiTurorialPanel/Text");
  // The buttons it names are hidden while it shows, so it must say they are still to come,
  // before it tells what they do.
  EXPECT_FALSE(shown("LevelCanvas/GamePlayButtons"));
  const std::size_t later = words.find("appear when this closes");
  ASSERT_NE(later, std::string::npos) << words;
  EXPECT_LT(later, words.find("GO"));
  EXPECT_LT(later, words.find("BRAKE"));
  run_for(5.1f);
  EXPECT_FALSE(shown("LevelCanvas/uiTurorialPanel"));
  EXPECT_TRUE(shown("LevelCanvas/GamePlayButtons/SteerBtn/nos1"));
  EXPECT_TRUE(shown("LevelCanvas/GamePlayButtons/brake"));
}

// Each continue's label, read as the fail panel opens, against what pressing it does: the price
// it names is what leaves the balance, and it names the place the car is put back on.
TEST_F(LevelHudTest, ContinueLabelsSayWhatTheyCostAndWhereTheCarGoesBack) {
  enum class Setup { Fresh, Checkpoint, AfterContinue, RestartedAfterCheckpoint };
  enum class Place { Stays, Start, Checkpoint };
  struct Case {
    const char* name;
    Setup setup;
    int coins;
    bool video;
    int coins_after;
    Place place;
    std::vector<const char*> label_says;
  };
  const Case cases[] = {
      {"fresh, paid", Setup::Fresh, 100, false, 100, Place::Stays, {"none passed"}},
      {"fresh, video", Setup::Fresh, 100, true, 100, Place::Start, {"from the start", "no coins"}},
      {"checkpoint, paid",
       Setup::Checkpoint,
       100,
       false,
       80,
       Place::Checkpoint,
       {"from the checkpoint", "20 coins"}},
      {"checkpoint, video",
       Setup::Checkpoint,
       100,
       true,
       80,
       Place::Checkpoint,
       {"from the checkpoint", "video + 20 coins"}},
      {"checkpoint, paid, too few coins",
       Setup::Checkpoint,
       19,
       false,
       19,
       Place::Stays,
       {"20 coins"}},
      {"checkpoint, video, too few coins",
       Setup::Checkpoint,
       19,
       true,
       19,
       Place::Start,
       {"Restart from the start", "no coins"}},
      {"failed again after a continue (the car is put back inside the gate, which counts it "
       "again), video",
       Setup::AfterContinue,
       100,
       true,
       80,
       Place::Checkpoint,
       {"from the checkpoint", "video + 20 coins"}},
      {"restarted after a checkpoint, paid",
       Setup::RestartedAfterCheckpoint,
       100,
       false,
       80,
       Place::Start,
       {"from the start", "20 coins"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play({"play", "select", "checkpoint", "level4"});
    GameObject* level = LevelSeletion::Instance->selected_level_object();
    ASSERT_NE(level, nullptr);
    const glm::vec3 start = level->find_child("StartPoint")->transform().position();
    const glm::vec3 gate = level->find_child("Checkpoint1")->transform().position();
    auto pass_checkpoint = [&] {
      auto* car = eng().find_object_of_type<vehicle::CarController>();
      auto* cp = find("Levels/Level4/Checkpoint1")->get_component<engine::Collider>();
      car->game_object().get_component<CheckpointController>()->OnTriggerEnter(*cp);
    };
    if (c.setup != Setup::Fresh) pass_checkpoint();
    if (c.setup == Setup::AfterContinue) {
      prefs_.set_int("coins", 20);
      GamePlay::Instance->LevelFail();
      run_for(0.3f);
      GamePlay::Instance->SetPositionsOfPlayer();
      until_level_started();
    } else if (c.setup == Setup::RestartedAfterCheckpoint) {
      GamePlay::Instance->Restart();
      until_level_started();
    }
    prefs_.set_int("coins", c.coins);
    GamePlay::Instance->LevelFail();
    run_for(0.3f);
    ASSERT_TRUE(shown("LevelCanvas/levelFailPanel"));

    const std::string label =
        text_of(c.video ? "LevelCanvas/levelFailPanel/reward_CHECKPOINT/Label"
                        : "LevelCanvas/levelFailPanel/btn_SetPositionsOfPlayer/Label");
    for (const char* part : c.label_says) EXPECT_TRUE(contains(label, part)) << label;
    // The label names the price exactly when it is taken.
    if (c.coins_after == c.coins && c.place != Place::Stays) {
      EXPECT_FALSE(contains(label, "20 coins")) << label;
    }

    if (c.video)
      GamePlay::Instance->SetPositionsOfPlayer__2();  // the video's reward
    else
      find("LevelCanvas/levelFailPanel/btn_SetPositionsOfPlayer")
          ->get_component<engine::Button>()
          ->click();
    EXPECT_EQ(prefs_.get_int("coins"), c.coins_after);
    if (c.place == Place::Stays) {
      EXPECT_FALSE(eng().scene_load_pending());
      EXPECT_TRUE(shown("LevelCanvas/levelFailPanel"));
      continue;
    }
    until_level_started();
    const glm::vec3 car =
        eng().find_object_of_type<vehicle::CarController>()->transform().position();
    const glm::vec3 expected = c.place == Place::Start ? start : gate;
    EXPECT_LT(glm::distance(car, expected), 2.f);
  }
}

}  // namespace
