// A small level scene built in code: the level controller with plain panel objects, the level
// selector (for the coin tally), and a car with its trigger and checkpoint components. Scene 0
// is an empty stand-in for the menu. Reloads rebuild the scene; process-wide fields survive.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/game.h"
#include "game/level/CheckpointController.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/level/PlayerScript.h"
#include "game/menu/MainMenu.h"
#include "sdk/sandbox_ledger.h"
#include "tests/game/built_scene_fixture.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace level_test {

using engine::GameObject;

class LevelFixture : public game_test::BuiltSceneFixture {
 protected:
  void SetUp() override {
    BuiltSceneFixture::SetUp();
    MainMenu::soundNo = 1;
    prefs_.set_int("uiTutorialShown", 1);  // most tests start past the first-run tutorial
  }

  /// Loads the level scene for a level number and mode and runs its first frame.
  void start(int level_no, MainMenu::mode mode = MainMenu::checkpoint) {
    MainMenu::levelNo = level_no;
    MainMenu::myMode = mode;
    engine_->load_scene_now(1);
    frames(1);
  }

  void build(engine::Scene& scene) override {
    engine::Engine& eng = scene.engine();
    GameObject& ls = eng.create_object("LevelSeletion");
    ls.add_component<LevelSeletion>();

    GameObject& gp_go = eng.create_object("GamePlay");
    GamePlay& gp = gp_go.add_component<GamePlay>();
    auto& click = gp_go.add_component<engine::AudioSource>();
    click.clip = "click";
    gp.clickSound = click;
    auto panel = [&](const char* name, bool active = false) -> GameObject& {
      GameObject& o = eng.create_object(name);
      o.set_active(active);
      return o;
    };
    gp.pausePanel = panel("pausePanel");
    gp.levelFailPanel = panel("levelFailPanel");
    gp.levelCompletePanel = panel("levelCompletePanel");
    gp.freeCarPanel = panel("freeCarPanel");
    gp.uiTurorialPanel = panel("uiTurorialPanel");
    gp.GamePlayButtons = panel("GamePlayButtons", true);
    gp.SteerBtn = panel("SteerBtn", true);
    gp.TouchBtn = panel("TouchBtn", true);
    gp.ratePanel = panel("ratePanel");
    gp.loadingAds = panel("loadingAds");
    gp.myMsg = panel("myMsg");
    gp.msg2 = panel("msg2");
    gp.waitMsg = panel("waitMsg");
    gp.noInternet = panel("noInternet");
    for (auto [field, name] : {std::pair{&gp.Gold, "Gold"}, std::pair{&gp.Silver, "Silver"},
                               std::pair{&gp.Bronze, "Bronze"}}) {
      GameObject& m = panel(name);
      m.add_component<engine::AudioSource>().clip = "medal";
      *field = m;
    }
    GameObject& buttons = eng.create_object("Buttons");
    auto& manager = buttons.add_component<vehicle::MobileButtonsManager>();
    GameObject& n1 = eng.create_object("nos1", &buttons);
    GameObject& n2 = eng.create_object("nos2", &buttons);
    GameObject& brake = eng.create_object("brake", &buttons);
    gp.nos1 = n1.add_component<vehicle::ButtonControl>();
    gp.nos2 = n2.add_component<vehicle::ButtonControl>();
    manager.brake = brake.add_component<vehicle::ButtonControl>();
    gp.obj = manager;

    // The car: a body on a floor, with its trigger and checkpoint components.
    GameObject& floor = eng.create_object("Floor");
    floor.transform().set_position({0.f, -0.5f, 0.f});
    floor.transform().set_local_scale({200.f, 1.f, 200.f});
    floor.add_component<engine::BoxCollider>();
    GameObject& car = eng.create_object("Car");
    car.transform().set_position(car_start_);
    car.add_component<engine::RigidBody>().mass = 800.f;
    car.add_component<engine::BoxCollider>().size = {1.6f, 1.f, 3.6f};
    auto& ps = car.add_component<PlayerScript>();
    ps.BreakBtn = manager.brake;
    ps.GamePlayButtons = gp.GamePlayButtons;
    ps.Cam = panel("FinishCam");
    ps.mainCam = panel("MainCamera", true);
    GameObject& fire_sound = panel("FireSound", true);
    fire_sound.add_component<engine::AudioSource>().clip = "finish";
    ps.FireSound = fire_sound;
    ps.myExplosion = panel("Explosion");
    ps.myParticals = panel("Particles");
    ps.explosionSound = car.add_component<engine::AudioSource>();
    ps.coinSound = car.add_component<engine::AudioSource>();
    ps.arrow1 = panel("arrow1", true);
    ps.arrow2 = panel("arrow2");
    auto& cc = car.add_component<CheckpointController>();
    cc.msg = panel("CheckpointMsg");

    GameObject& fw = eng.create_object("Fireworks");
    fw.set_tag("fireworks");
    for (int i = 0; i < 4; ++i)
      eng.create_object("Firework" + std::to_string(i), &fw).set_active(false);
  }

  /// A tagged trigger box (inactive objects raise no events; tests hand it to the car).
  engine::Collider& tagged(const char* name, const char* tag,
                           glm::vec3 pos = glm::vec3(0.f, 0.f, 50.f)) {
    GameObject& o = engine_->create_object(name);
    o.set_tag(tag);
    o.transform().set_position(pos);
    auto& c = o.add_component<engine::BoxCollider>();
    c.is_trigger = true;
    return c;
  }

  /// Whole frames until `seconds` of real time have passed.
  void run_for(float seconds) {
    const double until = engine_->time().unscaled_time() + seconds - 1e-6;
    while (engine_->time().unscaled_time() < until) engine_->step_frame(kFrame);
  }
  /// Whole frames until `seconds` of game time have passed (time scale above 0).
  void run_game(float seconds) {
    const double until = engine_->time().time() + seconds - 1e-6;
    for (int guard = 0; engine_->time().time() < until && guard < 100000; ++guard)
      engine_->step_frame(kFrame);
  }

  GameObject* find(std::string_view path) { return game_test::find_path(*engine_, path); }
  bool shown(std::string_view path) {
    GameObject* go = find(path);
    return go && go->active_in_hierarchy();
  }
  GamePlay& gp() { return *GamePlay::Instance.get(); }
  PlayerScript& player() { return *find("Car")->get_component<PlayerScript>(); }
  float time_scale() { return engine_->time().time_scale(); }
  glm::vec3 car_start_{0.f, 0.6f, 0.f};
};

}  // namespace level_test
