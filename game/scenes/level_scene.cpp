// The level scene. Exactly one level object and one car are switched on when it starts
// (LevelSeletion, CarSelection); StartPlacement puts the cars on the played level's start
// point first. Object names and paths are listed in docs/scenes.md.
#include "game/scenes/level_scene.h"

#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/level/CameraChange.h"
#include "game/level/CarSelection.h"
#include "game/level/EndPointsController.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/scenes/car_lineup.h"
#include "game/scenes/level_hud.h"
#include "game/scenes/level_tracks.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/start_placement.h"
#include "game/track/track_data.h"
#include "game/track/track_theme.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Handle;
using namespace kit;

GameObject& make_camera_object(engine::Engine& eng, GameObject* parent, std::string name,
                               glm::vec3 position, glm::vec3 euler) {
  GameObject& go = eng.create_object(std::move(name), parent);
  go.transform().set_local_position(position);
  go.transform().set_local_euler_angles(euler);
  go.add_component<engine::Camera>();
  return go;
}

// What the played level's theme recolours: the light and the fail zone's ground.
struct World {
  engine::Light* light = nullptr;
  std::shared_ptr<engine::Material> ground;
  GameObject* free_start = nullptr;
};

void build_environment(engine::Engine& eng, World& world) {
  GameObject& light = eng.create_object("DirectionalLight");
  light.transform().set_euler_angles({50.f, -30.f, 0.f});
  world.light = &light.add_component<engine::Light>();

  // Far below every track: falling off anywhere ends on this fail zone. The played level's
  // theme gives it its ground (water, sand, cloud floor, city lights).
  world.ground = make_material("FailGround", {0.2f, 0.35f, 0.6f, 1.f}, "noise");
  make_box(eng, nullptr, "FailZone", {0.f, level_track::kGroundTop - 1.f, 0.f},
           {4000.f, 2.f, 4000.f}, world.ground)
      .set_tag("fail");

  // Free driving has no level object: this platform, away from the tracks, is its ground.
  GameObject& area = eng.create_object("FreeDriveArea");
  area.transform().set_position({-600.f, 0.f, 0.f});
  make_box(eng, &area, "Ground", {0.f, -0.5f, 0.f}, {300.f, 1.f, 300.f},
           make_material("FreeGround", {0.3f, 0.5f, 0.25f, 1.f}, "grid"));
  auto ramp_mat = make_material("FreeRamp", {0.9f, 0.5f, 0.1f, 1.f}, "stripes");
  make_ramp(eng, &area, "Ramp1", {0.f, 0.f, 40.f}, 10.f, 16.f, 14.f, ramp_mat);
  make_ramp(eng, &area, "Ramp2", {40.f, 0.f, -30.f}, 10.f, 20.f, 10.f, ramp_mat);
  GameObject& start = eng.create_object("FreeStartPoint", &area);
  start.transform().set_local_position({0.f, 1.f, 0.f});
  world.free_start = &start;
}

}  // namespace

void build_level_scene(engine::Scene& scene) {
  engine::Engine& eng = scene.engine();
  World world;
  build_environment(eng, world);
  GameObject* free_start = world.free_start;

  // One sky per theme; the played level's theme puts its own into the scene.
  std::array<std::shared_ptr<engine::Material>, level_track::kThemeCount> skies;
  for (int i = 0; i < level_track::kThemeCount; ++i)
    skies[static_cast<std::size_t>(i)] =
        level_track::make_theme_sky(static_cast<level_track::Theme>(i));

  // The levels: all built, all off; LevelSeletion switches on the played one.
  GameObject& levels_root = eng.create_object("Levels");
  std::vector<Handle<GameObject>> levels;
  auto add_level = [&](const LevelSpec& level_spec) -> GameObject& {
    GameObject& level = eng.create_object(level_spec.name, &levels_root);
    build_level_track(level, level_spec);
    if (TrackTheme* theme = level.get_component<TrackTheme>()) {
      theme->sky = skies[static_cast<std::size_t>(theme->theme)];
      theme->ground = world.ground;
      theme->sun = world.light;
    }
    level.set_active(false);
    return level;
  };
  for (int n = 1; n <= 20; ++n) levels.push_back(add_level(checkpoint_level_spec(n)));
  for (int n = 1; n <= 10; ++n) levels.push_back(add_level(challenging_level_spec(n)));
  GameObject& timer_level = add_level(timer_level_spec());
  GameObject& bonus_level = add_level(bonus_level_spec());

  // The finish show's fireworks: one object with the tag, its first four children the effects.
  GameObject& fireworks = eng.create_object("Fireworks");
  fireworks.set_tag("fireworks");
  auto spark = make_material("Spark", {1.f, 0.9f, 0.4f, 1.f});
  for (int i = 0; i < 4; ++i)
    make_box(eng, &fireworks, "Firework" + std::to_string(i + 1),
             {-6.f + 4.f * static_cast<float>(i), 8.f, 0.f}, {0.6f, 0.6f, 0.6f}, spark,
             BoxKind::Visual)
        .set_active(false);

  // The driving camera follows the chosen car.
  GameObject& main_camera = eng.create_object("MainCamera");
  main_camera.add_component<engine::Camera>();
  auto& chase = main_camera.add_component<vehicle::ChaseCamera>();

  // The eight cars, all off; CarSelection switches on the chosen one.
  GameObject& cs_go = eng.create_object("CarSelection");
  CarSelection& car_selection = cs_go.add_component<CarSelection>();
  car_selection.myCam = chase;
  std::array<Handle<GameObject>*, 8> car_fields = {
      &car_selection.car1, &car_selection.car2, &car_selection.car3, &car_selection.car4,
      &car_selection.car5, &car_selection.car6, &car_selection.car7, &car_selection.car8};
  std::array<Handle<CameraChange>*, 8> cam_fields = {
      &car_selection.Cams_1, &car_selection.Cams_2, &car_selection.Cams_3, &car_selection.Cams_4,
      &car_selection.Cams_5, &car_selection.Cams_6, &car_selection.Cams_7, &car_selection.Cams_8};
  for (int i = 0; i < 8; ++i) {
    vehicle::CarLook look = car_look(i + 1);  // shape and stats from content/cars.json
    look.name = "Car" + std::to_string(i + 1);
    look.cameras = false;  // the switchable views are made here, around the shared chase view
    GameObject& car = vehicle::build_car(eng, look);
    // The car's own views for the camera switch; the last view is the shared chase camera.
    GameObject& cam1 = make_camera_object(eng, &car, "cam1", {0.f, 1.4f, 0.4f}, {0.f, 0.f, 0.f});
    GameObject& cam2 = make_camera_object(eng, &car, "cam2", {0.f, 4.f, -9.f}, {16.f, 0.f, 0.f});
    GameObject& cam3 = make_camera_object(eng, &car, "cam3", {5.f, 2.f, 3.f}, {10.f, -120.f, 0.f});
    cam1.set_active(false);
    cam2.set_active(false);
    cam3.set_active(false);
    auto& switcher = car.add_component<CameraChange>();
    switcher.cam1 = cam1;
    switcher.cam2 = cam2;
    switcher.cam3 = cam3;
    switcher.mainCam = main_camera;
    car.set_active(false);
    *car_fields[i] = car;
    *cam_fields[i] = switcher;
  }

  // Level selection: levels, skies, the timed run's clock display.
  GameObject& hud = make_canvas(eng, "LevelCanvas");
  engine::Text& timer_text =
      make_text(hud, "TimerLvlTxt", "", kTop, {0.f, -60.f}, {300.f, 70.f}, 52.f);
  timer_text.game_object().set_active(false);

  GameObject& ls_go = eng.create_object("LevelSeletion");
  LevelSeletion& level_selection = ls_go.add_component<LevelSeletion>();
  level_selection.levels = levels;
  level_selection.TimerLevel = timer_level;
  level_selection._bonusLevel = bonus_level;
  level_selection.TimerLvlTxt = timer_text.game_object();
  level_selection.timerValue = {150.f};
  level_selection.sky1 = skies[0];
  level_selection.sky2 = skies[1];
  level_selection.sky3 = skies[2];
  level_selection.sky4 = skies[3];

  GameObject& placement_go = eng.create_object("StartPlacement");
  StartPlacement& placement = placement_go.add_component<StartPlacement>();
  placement.levelSelection = level_selection;
  placement.carSelection = car_selection;
  placement.freeStart = free_start;
  placement.chaseCamera = main_camera;

  // The in-level camera switch and boost controls.
  make_button(hud, "btn_CamChange", "Cam",
              [h = Handle<CarSelection>(car_selection)] {
                if (CarSelection* c = h.get()) c->CamChange();
              },
              kTopRight, {-80.f, -160.f}, {110.f, 80.f});
  engine::Button& boost = make_button(hud, "btn_NitroSpeed_Down", "Boost", nullptr, kBottomRight,
                                      {-300.f, 250.f}, {130.f, 130.f});
  boost.on_pointer_down.push_back([h = Handle<CarSelection>(car_selection)] {
    if (CarSelection* c = h.get()) c->NitroSpeed_Down();
  });
  boost.on_pointer_up.push_back([h = Handle<CarSelection>(car_selection)] {
    if (CarSelection* c = h.get()) c->NitroSpeed_Up();
  });

  // The level controller, wired with the in-level interface.
  GameObject& gp_go = eng.create_object("GamePlay");
  GamePlay& game_play = gp_go.add_component<GamePlay>();
  game_play.carSelection = car_selection;
  auto& click = gp_go.add_component<engine::AudioSource>();
  click.clip = "click";
  game_play.clickSound = click;

  LevelHudParts hud_parts;
  hud_parts.game_play = &game_play;
  hud_parts.canvas = &hud;
  hud_parts.main_camera = &main_camera;
  for (const auto* car : car_fields) hud_parts.cars.push_back(car->get());
  hud_parts.played_level = level_selection.selected_level_object();
  hud_parts.timer_text = &timer_text.game_object();
  hud_parts.boost_button = &boost.game_object();
  build_level_hud(eng, hud_parts);

  // Finish-camera anchors: each level's end point.
  GameObject& ep_go = eng.create_object("EndPointsController");
  EndPointsController& end_points = ep_go.add_component<EndPointsController>();
  for (int i = 0; i < 20; ++i)
    end_points.firstModeLevels.push_back(levels[i]->find_child(kEndPointName));
  for (int i = 20; i < 30; ++i)
    end_points.secondModeLevels.push_back(levels[i]->find_child(kEndPointName));
  end_points.TimerLevel = timer_level.find_child(kEndPointName);
  end_points.bonusLevel = bonus_level.find_child(kEndPointName);
}

}  // namespace game
