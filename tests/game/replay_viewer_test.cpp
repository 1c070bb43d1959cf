// Watching a finished run again: the run's car follows its poses at real pace through the
// chosen camera, the run's own camera presses drive the "as driven" view, nothing of the
// viewing counts, and every way out leaves the level as it was.
#include "engine/render.h"
#include "game/level/CarSelection.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayViewer.h"
#include "game/replay/instant_retry.h"
#include "tests/game/replay_fixture.h"

namespace replay_test {
namespace {

class ReplayWatch : public ReplayFixture {
 public:
  /// Level 3 by the autopilot with two camera presses on the way; on its complete panel.
  replay::Replay finish_with_camera_presses() {
    launch();
    store_->set_int("coins", 0);
    enter("checkpoint", 3);
    game::set_autopilot(eng(), true);
    frames(3 * 60);
    eng().find_object_of_type<CarSelection>()->CamChange();  // to the bonnet view
    frames(3 * 60);
    eng().find_object_of_type<CarSelection>()->CamChange();  // far behind
    EXPECT_TRUE(autopilot_to_complete());
    frames(2);
    return ReplayRecorder::current_run();
  }

  ReplayViewer& viewer() { return *find("ReplayViewer")->get_component<ReplayViewer>(); }
  GhostCar& view_car() { return *find("ReplayCar")->get_component<GhostCar>(); }
  engine::Camera* camera_on() {
    std::vector<engine::Camera*> cams;
    eng().find_objects_of_type<engine::Camera>(cams);
    engine::Camera* top = nullptr;
    for (engine::Camera* c : cams)
      if (c->is_active_and_enabled() && !c->target_texture && (!top || c->depth >= top->depth))
        top = c;
    return top;
  }
};

TEST_F(ReplayWatch, PlaysTheRunAgainThroughTheChosenCameraAndCountsNothing) {
  const replay::Replay run = finish_with_camera_presses();
  ASSERT_EQ(
      std::count_if(run.events.begin(), run.events.end(),
                    [](const replay::Event& e) { return e.kind == replay::EventKind::Camera; }),
      2);
  const int coins = store_->get_int("coins");
  const int best = store_->get_int("best_0_3");
  ASSERT_TRUE(shown("LevelCanvas/levelCompletePanel/btn_Replay"));
  find("LevelCanvas/levelCompletePanel/btn_Replay")->get_component<engine::Button>()->click();
  frames(1);
  ASSERT_TRUE(ReplayViewer::watching());
  ASSERT_TRUE(shown("ReplayCar"));
  EXPECT_TRUE(shown("LevelCanvas/ReplayControls"));
  EXPECT_FALSE(shown("LevelCanvas/GamePlayButtons"));
  EXPECT_FALSE(shown("LevelCanvas/btn_Pause"));
  EXPECT_FALSE(shown("Ghost"));
  EXPECT_EQ(eng().find_object_of_type<vehicle::CarController>(), nullptr);  // nobody drives

  // "As driven": the chase view, then the bonnet and far views where the run pressed the switch.
  std::vector<std::string> seen;
  for (int i = 0; i < 12 * 60; ++i) {
    frames(1);
    const std::string name = camera_on()->game_object().name();
    if (seen.empty() || seen.back() != name) seen.push_back(name);
    // At its own pace, on the run's poses.
    ASSERT_EQ(view_car().transform().position(), view_car().pose_at(view_car().step()).position);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"ReplayChaseCam", "ReplayBonnetCam", "ReplayFarCam"}));
  EXPECT_NEAR(static_cast<double>(view_car().step()), 12.0 * 60.0 + 1.0, 2.0);

  struct Pick {
    int view;
    const char* camera;
    const char* label;
  };
  const Pick picks[] = {{ReplayViewer::Chase, "ReplayChaseCam", "Chase"},
                        {ReplayViewer::Side, "ReplaySideCam", "Side"},
                        {ReplayViewer::Tv, "ReplayTvCam", "TV"},
                        {ReplayViewer::Bonnet, "ReplayBonnetCam", "Bonnet"}};
  for (const Pick& p : picks) {
    viewer().SetView(p.view);
    frames(1);
    EXPECT_EQ(camera_on()->game_object().name(), p.camera);
    EXPECT_EQ(text("LevelCanvas/ReplayControls/ViewLabel"), p.label);
  }
  // To its end: the car stops on the run's last pose, and nothing was earned or recorded.
  for (int i = 0; i < 60 * 60 && view_car().step() < view_car().last_step(); ++i) frames(1);
  EXPECT_EQ(view_car().transform().position(), run.poses.back().position);
  EXPECT_EQ(store_->get_int("coins"), coins);
  EXPECT_EQ(store_->get_int("best_0_3"), best);
  EXPECT_FALSE(shown("LevelCanvas/levelCompletePanel"));
  EXPECT_EQ(store_->get_int("levels"), 4);
}

TEST_F(ReplayWatch, EveryWayOutLeavesTheLevelAsItWas) {
  struct Exit {
    const char* name;
    std::function<void(ReplayWatch&)> leave;
    int scene;
  };
  const Exit exits[] = {
      {"Back", [](ReplayWatch& t) { t.viewer().Back(); }, game::kLevelSceneIndex},
      {"retry", [](ReplayWatch& t) { replay::instant_retry(t.eng()); }, game::kLevelSceneIndex},
      {"the pause panel's menu",
       [](ReplayWatch& t) {
         GamePlay::Instance->Pause();
         t.frames(130);
         GamePlay::Instance->Menu();
       },
       game::kMenuSceneIndex},
  };
  for (const Exit& x : exits) {
    SCOPED_TRACE(x.name);
    finish_with_camera_presses();
    const int car = MainMenu::carNumber;
    ReplayViewer::Watch(eng(), ReplayRecorder::current_run());
    frames(60);
    ASSERT_TRUE(ReplayViewer::watching());
    EXPECT_EQ(MainMenu::carNumber, 0);
    x.leave(*this);
    frames(2);
    EXPECT_EQ(eng().active_scene_index(), x.scene);
    EXPECT_FALSE(ReplayViewer::watching());
    EXPECT_EQ(MainMenu::carNumber, car);
    if (x.scene == game::kMenuSceneIndex) {
      EXPECT_EQ(GamePlay::lockLevelNo, -1);
    } else {
      // A level to drive again, as a Restart from the complete panel gives it (level 3 offers
      // the trial car again), recorded as a run, with the best run's ghost beside it.
      EXPECT_EQ(GamePlay::lockLevelNo, 3);
      EXPECT_TRUE(shown("LevelCanvas/freeCarPanel"));
      EXPECT_NE(eng().find_object_of_type<vehicle::CarController>(), nullptr);
      EXPECT_TRUE(ReplayRecorder::recording());
      EXPECT_FALSE(shown("ReplayCar"));
      EXPECT_FALSE(shown("LevelCanvas/ReplayControls"));
      EXPECT_TRUE(shown("LevelCanvas/GamePlayButtons"));
      EXPECT_TRUE(shown("Ghost"));
    }
  }
}

}  // namespace
}  // namespace replay_test
