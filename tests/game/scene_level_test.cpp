// The level scene as built by the game: its level objects and cars, the wiring of the
// selectors, and where the chosen car starts in every mode, also against a checkpoint restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/game.h"
#include "game/level/CameraChange.h"
#include "game/level/CarSelection.h"
#include "game/level/CheckpointController.h"
#include "game/level/EndPointsController.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/level_tracks.h"
#include "game/scenes/menu_scene.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace {

using engine::GameObject;
using game_test::GameFixture;

// Builds the level scene through the installed game and checks its objects, the references between
// them and the starting poses. The tests put a mode, level and car into MainMenu's statics, load
// the scene, step one frame and then look objects up by path. The selection must be set before the
// load, because it decides which level and car become active. GamePlay::timeRemaining,
// GamePlay::isCheck and CheckpointController's pose are static too and outlive a scene load, so a
// test can set them before loading and read what the new scene made of them.
class LevelSceneTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    launch();
    frames(1);
  }
  // Loads the level scene for a selection, as the menu leaves it, and lets it start.
  void start_level(MainMenu::mode mode, int level, int car) {
    MainMenu::myMode = mode;
    MainMenu::levelNo = level;
    MainMenu::carNumber = car;
    eng().load_scene(game::kLevelSceneIndex);
    // The scene is loaded and its components started within this one frame; checks made before it
    // would still see the old scene.
    frames(1);
  }
  // Tags of the direct children of an object.
  static std::vector<std::string> child_tags(const GameObject& go) {
    std::vector<std::string> tags;
    for (const auto& c : go.children()) tags.push_back(c->tag());
    // Grandchildren are included as well, after all the direct children, so a marker may sit one
    // level down inside a group. Anything deeper is not seen.
    for (const auto& c : go.children())
      for (const auto& cc : c->children()) tags.push_back(cc->tag());
    return tags;
  }
  // Depth-first search that tests the object itself before its children, so the first hit in child
  // order wins. Returns nullptr when nothing in the subtree carries the tag.
  static const GameObject* first_tagged(const GameObject& go, const char* tag) {
    if (go.tag() == tag) return &go;
    for (const auto& c : go.children())
      if (const GameObject* hit = first_tagged(*c, tag)) return hit;
    return nullptr;
  }
  static bool has(const std::vector<std::string>& v, const char* s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
};

TEST_F(LevelSceneTest, EveryLevelObjectHoldsATrackWithItsMarkers) {
  // Free mode with level 0 plays no level object, which is why every level below can be expected
  // to be inactive.
  start_level(MainMenu::free, 0, 1);
  std::vector<std::string> names;
  for (int n = 1; n <= 20; ++n) names.push_back("Level" + std::to_string(n));
  for (int n = 1; n <= 10; ++n) names.push_back("ChallengeLevel" + std::to_string(n));
  names.push_back("TimerLevel");
  names.push_back("BonusLevel");
  GameObject* fail = find("FailZone");
  ASSERT_TRUE(fail);
  EXPECT_EQ(fail->tag(), "fail");
  for (const std::string& name : names) {
    GameObject* level = find("Levels/" + name);
    ASSERT_TRUE(level) << name;
    EXPECT_FALSE(level->active_self()) << name;
    GameObject* start = level->find_child(game::kStartPointName);
    GameObject* end = level->find_child(game::kEndPointName);
    ASSERT_TRUE(start && end) << name;
    // The start must lie more than 20 units above the fail zone, so that a car placed there is
    // well clear of it.
    EXPECT_GT(start->transform().position().y, fail->transform().position().y + 20.f) << name;
    const auto tags = child_tags(*level);
    for (const char* tag : {"coin", "checkpoint", "half", "complete"})
      EXPECT_TRUE(has(tags, tag)) << name << " has no " << tag;
  }
}

TEST_F(LevelSceneTest, SelectorsAndRegistryAreWiredToTheSceneObjects) {
  start_level(MainMenu::checkpoint, 1, 1);
  ASSERT_TRUE(LevelSeletion::Instance);
  LevelSeletion& sel = *LevelSeletion::Instance;
  // Both modes share one list: indices 0 to 19 are the normal levels and 20 to 29 the challenge
  // levels, so challenge level n is at 19 + n.
  ASSERT_EQ(sel.levels.size(), 30u);
  EXPECT_EQ(sel.levels[0]->name(), "Level1");
  EXPECT_EQ(sel.levels[19]->name(), "Level20");
  EXPECT_EQ(sel.levels[20]->name(), "ChallengeLevel1");
  EXPECT_EQ(sel.levels[29]->name(), "ChallengeLevel10");
  EXPECT_EQ(sel.TimerLevel->name(), "TimerLevel");
  EXPECT_EQ(sel._bonusLevel->name(), "BonusLevel");
  EXPECT_TRUE(sel.TimerLvlTxt->get_component<engine::Text>());
  ASSERT_EQ(sel.timerValue.size(), 1u);
  EXPECT_EQ(sel.timerValue[0], 150.f);
  const engine::Material* sky = eng().render_settings().skybox.get();
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->shader(), "Skybox");
  // Which of the four skies is used is left open; the check compares pointers, so the active
  // material must be one of the selector's own and not a copy.
  EXPECT_TRUE(sky == sel.sky1.get() || sky == sel.sky2.get() || sky == sel.sky3.get() ||
              sky == sel.sky4.get());

  GameObject* cs_go = find("CarSelection");
  ASSERT_TRUE(cs_go);
  CarSelection& cs = *cs_go->get_component<CarSelection>();
  // The selector has separate numbered members instead of arrays; these tables of pointers let one
  // loop check car i together with its cameras.
  const engine::Handle<GameObject>* cars[8] = {&cs.car1, &cs.car2, &cs.car3, &cs.car4,
                                               &cs.car5, &cs.car6, &cs.car7, &cs.car8};
  const engine::Handle<CameraChange>* cams[8] = {&cs.Cams_1, &cs.Cams_2, &cs.Cams_3, &cs.Cams_4,
                                                 &cs.Cams_5, &cs.Cams_6, &cs.Cams_7, &cs.Cams_8};
  GameObject* main_camera = find("MainCamera");
  ASSERT_TRUE(main_camera);
  EXPECT_EQ(cs.myCam.get(), main_camera->get_component<vehicle::ChaseCamera>());
  for (int i = 0; i < 8; ++i) {
    const std::string name = "Car" + std::to_string(i + 1);
    ASSERT_TRUE(*cars[i]) << name;
    EXPECT_EQ((*cars[i])->name(), name);
    EXPECT_TRUE((*cars[i])->get_component<vehicle::CarController>()) << name;
    ASSERT_TRUE(*cams[i]) << name;
    const CameraChange& cc = **cams[i];
    // The camera switcher sits on the car object itself and cam1 is a direct child of that car, so
    // a switcher wired to another car fails here. The main camera is the same object for all
    // eight.
    EXPECT_EQ(&cc.game_object(), cars[i]->get()) << name;
    EXPECT_EQ(cc.cam1->parent(), cars[i]->get()) << name;
    EXPECT_TRUE(cc.cam3->get_component<engine::Camera>()) << name;
    EXPECT_EQ(cc.mainCam.get(), main_camera) << name;
  }
  GameObject* gp = find("GamePlay");
  ASSERT_TRUE(gp && GamePlay::Instance);
  EXPECT_EQ(GamePlay::Instance->carSelection.get(), &cs);

  ASSERT_TRUE(EndPointsController::Instance);
  const EndPointsController& ep = *EndPointsController::Instance;
  ASSERT_EQ(ep.firstModeLevels.size(), 20u);
  ASSERT_EQ(ep.secondModeLevels.size(), 10u);
  // Index 6 is Level7 in the first mode. In the second it is ChallengeLevel7, found in the shared
  // list at 20 + 6 = 26.
  EXPECT_EQ(ep.firstModeLevels[6]->parent(), sel.levels[6].get());
  EXPECT_EQ(ep.secondModeLevels[6]->parent(), sel.levels[26].get());
  EXPECT_EQ(ep.TimerLevel->parent(), sel.TimerLevel.get());
  EXPECT_EQ(ep.bonusLevel->parent(), sel._bonusLevel.get());
}

TEST_F(LevelSceneTest, TheChosenCarStartsOnThePlayedLevelsStartPoint) {
  struct Case {
    MainMenu::mode mode;
    int level;
    const char* level_object;  ///< nullptr: no level object is played
    const char* start;
  };
  // Level numbers count from 1. Timer and bonus modes have a single level object each, whatever
  // the number. Checkpoint level 25 is past the twenty levels, so the car falls back to the
  // free-drive start, just as in free mode.
  const Case cases[] = {
      {MainMenu::checkpoint, 3, "Levels/Level3", "Levels/Level3/StartPoint"},
      {MainMenu::challenging, 7, "Levels/ChallengeLevel7", "Levels/ChallengeLevel7/StartPoint"},
      {MainMenu::TimerMode, 5, "Levels/TimerLevel", "Levels/TimerLevel/StartPoint"},
      {MainMenu::bonus, 5, "Levels/BonusLevel", "Levels/BonusLevel/StartPoint"},
      {MainMenu::free, 0, nullptr, "FreeDriveArea/FreeStartPoint"},
      {MainMenu::checkpoint, 25, nullptr, "FreeDriveArea/FreeStartPoint"},
  };
  for (const Case& c : cases) {
    // A marker value no running clock would show: it must still be there after the load unless the
    // mode is the timer mode.
    GamePlay::timeRemaining = -100.f;
    start_level(c.mode, c.level, 5);
    const std::string what = std::string(c.start) + " level " + std::to_string(c.level);
    GameObject* car = find("Car5");
    GameObject* start = find(c.start);
    ASSERT_TRUE(car && start) << what;
    EXPECT_TRUE(car->active_self()) << what;
    for (int k : {1, 2, 3, 4, 6, 7, 8})
      EXPECT_FALSE(find("Car" + std::to_string(k))->active_self()) << what << " car " << k;
    // The ground plane is held tighter than the height. An offset of (0.2, 0.8, 0.2) passes, since
    // its horizontal length is about 0.28 and 0.8 is below 1.
    const glm::vec3 d = car->transform().position() - start->transform().position();
    EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 0.3f) << what;
    EXPECT_LT(std::abs(d.y), 1.f) << what;
    if (c.level_object) {
      EXPECT_TRUE(shown(c.level_object)) << what;
    }
    EXPECT_EQ(shown("LevelCanvas/TimerLvlTxt"), c.mode == MainMenu::TimerMode) << what;
    const float t = GamePlay::timeRemaining;
    if (c.mode == MainMenu::TimerMode) {
      // The clock starts at 150 and may already have run for the first frame, so a range is
      // accepted instead of the exact value.
      EXPECT_TRUE(t > 140.f && t <= 150.f) << what << " clock " << t;
    } else {
      EXPECT_EQ(t, -100.f) << what;
    }
    // The chase camera follows the driven car.
    EXPECT_EQ(find("MainCamera")->get_component<vehicle::ChaseCamera>()->playerCar.get(),
              car->get_component<vehicle::CarController>())
        << what;
  }
}

TEST_F(LevelSceneTest, TheStartPoseIsSavedAndACheckpointRestoreWins) {
  start_level(MainMenu::checkpoint, 6, 2);
  const glm::vec3 start = find("Levels/Level6/StartPoint")->transform().position();
  // A fresh start saves the start pose as the respawn pose.
  EXPECT_LT(glm::distance(CheckpointController::Pos, start), 0.3f);

  // A continue: the reload must put the car on the saved checkpoint pose, not on the start.
  const GameObject* marker = first_tagged(*find("Levels/Level6"), "checkpoint");
  ASSERT_TRUE(marker);
  const glm::vec3 checkpoint = marker->transform().position();
  // Without this distance the final check could not tell the two poses apart: a car left on the
  // start would also be within 0.5 of the checkpoint.
  ASSERT_GT(glm::distance(checkpoint, start), 5.f);
  CheckpointController::Pos = checkpoint;
  // glm's constructor takes w first, so this is the identity rotation.
  CheckpointController::Rot = glm::quat(1.f, 0.f, 0.f, 0.f);
  GamePlay::isCheck = true;
  // Loaded directly because the mode, level 6 and car 2 are still in MainMenu's statics from
  // start_level().
  eng().load_scene(game::kLevelSceneIndex);
  frames(1);
  GameObject* car = find("Car2");
  ASSERT_TRUE(car && car->active_self());
  EXPECT_LT(glm::distance(car->transform().position(), checkpoint), 0.5f);
  // The restore uses the flag up; if it stayed set, the next fresh start would also be put on the
  // old checkpoint.
  EXPECT_FALSE(GamePlay::isCheck);
}

TEST_F(LevelSceneTest, SelectorInstancesReadEmptyOnceTheLevelSceneIsGone) {
  start_level(MainMenu::bonus, 5, 1);
  // The menu controller went with its scene: a menu command has nothing to reach.
  EXPECT_FALSE(MainMenu::Instance);
  EXPECT_FALSE(game::menu_selection(eng(), "play"));
  ASSERT_TRUE(LevelSeletion::Instance);
  // A value other than zero, so that the "0" read at the end can only mean the selector is gone.
  LevelSeletion::Instance->LevelCoins = 10;
  EXPECT_EQ(var("LevelCoins"), "10");
  eng().load_scene(game::kMenuSceneIndex);
  frames(1);
  EXPECT_FALSE(LevelSeletion::Instance);
  EXPECT_FALSE(EndPointsController::Instance);
  // The variable is still known without a level scene and reads as zero; an unknown name would
  // give the fixture's "?".
  EXPECT_EQ(var("LevelCoins"), "0");
}

}  // namespace
