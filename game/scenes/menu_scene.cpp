// The menu scene. MainMenu addresses its panels by child position, so the fifteen children of
// the MainMenu object are created in the order of MenuPanel (see docs/scenes.md for every name).
// Buttons that send a command word are "btn_" + word; buttons bound to an operation are
// "btn_" + operation; objects wired to a MainMenu field carry the field's name.
#include "game/scenes/menu_scene.h"

#include <array>
#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/process_state.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/ads/AdMobCMPInitializer.h"
#include "game/ads/AdmobAppOpen.h"
#include "game/ads/Ads.h"
#include "game/ads/Ads2.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Animate.h"
#include "game/ads/BannerAds.h"
#include "game/ads/ButtonOnClickInteractWithNativeAds.h"
#include "game/ads/IconAds.h"
#include "game/ads/NativeAds.h"
#include "game/ads/PelmarAdsManager.h"
#include "game/ads/RemoteConfig_FB_Script.h"
#include "game/ads/TarvelloNativeAdsDiplayer.h"
#include "game/ads/remotevaluehandlerbytimer.h"
#include "game/fx/Sheesha.h"
#include "game/fx/fx_setup.h"
#include "game/game.h"
#include "game/menu/LevelLockImages.h"
#include "game/menu/MainMenu.h"
#include "game/menu/RotateCar.h"
#include "game/menu/UnlockGameModeForADay.h"
#include "game/menu/VehicleData.h"
#include "game/replay/GhostSetting.h"
#include "game/replay/LevelBestTimes.h"
#include "game/replay/ReplayShare.h"
#include "game/rewards/CoinCounterDisplayerRewardedVideo.h"
#include "game/rewards/DailyRewardCalendar.h"
#include "game/rewards/DailyRewardClaimLog.h"
#include "game/rewards/DailyRewardCoins.h"
#include "game/rewards/TimedRewardCountdown.h"
#include "game/rewards/UnlockCarForADay.h"
#include "game/scenes/car_lineup.h"
#include "game/scenes/scene_kit.h"
#include "game/state/Loading2.h"
#include "game/state/SaveProgressNotice.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Handle;
using namespace kit;

// Panels with a title of their own cover the menu almost fully: the game's title, which stays
// over every panel, would otherwise show through behind theirs.
constexpr glm::vec4 kTitledPanelColor{0.05f, 0.07f, 0.12f, 0.97f};

bool g_menu_built_before = false;
engine::ResetOnRelaunch reset_menu_built_before{"menu built before", g_menu_built_before};

// Runs MainMenu::MenuSelection(word) on the menu controller of this scene.
std::function<void()> command(Handle<MainMenu> menu, std::string word) {
  return [menu, word] {
    if (MainMenu* m = menu.get()) m->MenuSelection(word);
  };
}

// Runs an operation of the menu controller of this scene.
std::function<void()> operation(Handle<MainMenu> menu, void (MainMenu::*op)()) {
  return [menu, op] {
    if (MainMenu* m = menu.get()) (m->*op)();
  };
}

// Runs an operation of a component of this scene.
template <class T>
std::function<void()> call(T& component, void (T::*op)()) {
  return [h = Handle<T>(component), op] {
    if (T* c = h.get()) (c->*op)();
  };
}

std::function<void()> show_it(Handle<GameObject> target) {
  return [target] {
    if (GameObject* go = target.get()) go->set_active(true);
  };
}

std::function<void()> hide(Handle<GameObject> target) {
  return [target] {
    if (GameObject* go = target.get()) go->set_active(false);
  };
}

// A showroom car: the level's car of that number (its own shape and colour, wheels holding the
// rim variants "Rim0".."Rim2"), parked: the body does not move by physics and the controller
// stays off, so the menu can slide it; it turns half a turn on the turntable when first shown.
GameObject& make_showroom_car(engine::Engine& eng, GameObject* parent, int number,
                              glm::vec3 position, bool active) {
  vehicle::CarLook look = car_look(number);
  look.name = "car" + std::to_string(number);
  look.cameras = false;
  GameObject& car = vehicle::build_car(eng, parent, look);
  car.transform().set_local_position(position +
                                     glm::vec3(0.f, vehicle::CarDimensions::kRideHeight, 0.f));
  if (auto* body = car.get_component<engine::RigidBody>()) body->set_kinematic(true);
  if (auto* controller = car.get_component<vehicle::CarController>())
    controller->set_enabled(false);
  car.add_component<RotateCar>().isBool = true;
  car.set_active(active);
  return car;
}

// The shown car's readings as bars, on the car's own display (so browsing shows the next car's):
// a dark card on the right, clear of the car, the browse buttons and the coin bar, that reads on
// any showroom light. Each bar's `Fill` is its reading's share of the bar's width.
void add_stat_bars(GameObject& display, int number) {
  constexpr float kBarWidth = 130.f;
  GameObject& card = make_image(display, "Stats", kPanelColor, kTopRight, {-170.f, -212.f},
                                {290.f, 160.f}, "round")
                         .game_object();
  for (std::size_t r = 0; r < kCarReadingLabels.size(); ++r) {
    const std::string name = kCarReadingLabels[r];
    const float y = 60.f - 40.f * static_cast<float>(r);
    engine::Text& label = make_text(card, name, name, kLeft, {75.f, y}, {130.f, 32.f}, 22.f);
    label.align = engine::TextAlign::Left;
    GameObject& bar = make_image(card, name + "Bar", {1.f, 1.f, 1.f, 0.18f}, kLeft,
                                 {145.f + kBarWidth / 2.f, y}, {kBarWidth, 14.f})
                          .game_object();
    const float f = car_reading(car_roster(), number, static_cast<CarReading>(r));
    make_image(bar, "Fill", kButtonColor, kLeft, {kBarWidth * f / 2.f, 0.f}, {kBarWidth * f, 14.f});
  }
}

GameObject& make_camera(engine::Engine& eng, GameObject* parent, std::string name,
                        glm::vec3 position, glm::vec3 euler, bool active) {
  GameObject& go = eng.create_object(std::move(name), parent);
  go.transform().set_local_position(position);
  go.transform().set_local_euler_angles(euler);
  go.add_component<engine::Camera>();
  go.set_active(active);
  return go;
}

void build_3d(engine::Engine& eng, MainMenu& menu) {
  GameObject& light = eng.create_object("DirectionalLight");
  light.transform().set_euler_angles({50.f, -30.f, 0.f});
  light.add_component<engine::Light>();

  // The showroom: a turntable spot, the entry points and the eight cars (car 1 on show).
  GameObject& showroom = eng.create_object("Showroom");
  showroom.transform().set_position({0.f, 0.f, 100.f});
  make_box(eng, &showroom, "Floor", {0.f, -0.05f, 0.f}, {30.f, 0.1f, 30.f},
           make_material("ShowroomFloor", {0.3f, 0.3f, 0.34f, 1.f}, "grid"), BoxKind::Visual);
  // A polished floor: the cars stand on their own reflection.
  GameObject& floor_mirror = fx::add_mirror(eng, &showroom, "MirrorFloor", {0.f, 0.004f, 0.f},
                                            {30.f, 30.f}, {0.62f, 0.64f, 0.72f, 1.f});
  make_box(eng, &showroom, "Turntable", {0.f, 0.02f, 0.f}, {6.f, 0.04f, 6.f},
           make_material("Turntable", {0.6f, 0.6f, 0.65f, 1.f}), BoxKind::Visual);
  GameObject& turntable_mirror =
      fx::add_mirror(eng, &showroom, "TurntableMirror", {0.f, 0.044f, 0.f}, {6.f, 6.f},
                     {0.85f, 0.86f, 0.9f, 1.f}, {0.f, 1.f, 0.f}, 512);
  // Four centimetres apart, the floor and the turntable reflect the same picture: the floor
  // shows the turntable's reflection rather than rendering the scene once more.
  floor_mirror.get_component<Sheesha>()->m_SharedReflection =
      engine::Handle<Sheesha>(*turntable_mirror.get_component<Sheesha>());
  // The spots are where a car's origin goes: at ride height, so its wheels stand on the floor.
  constexpr float kRide = vehicle::CarDimensions::kRideHeight;
  GameObject& mid = eng.create_object("MidPoint", &showroom);
  mid.transform().set_local_position({0.f, kRide, 0.f});
  GameObject& left_pos = eng.create_object("leftPos", &showroom);
  left_pos.transform().set_local_position({-12.f, kRide, 0.f});
  GameObject& right_pos = eng.create_object("rightPos", &showroom);
  right_pos.transform().set_local_position({12.f, kRide, 0.f});
  menu.MidPoint = mid;
  menu.leftPos = left_pos;
  menu.rightPos = right_pos;
  std::array<Handle<GameObject>*, 8> cars = {&menu.car1, &menu.car2, &menu.car3, &menu.car4,
                                             &menu.car5, &menu.car6, &menu.car7, &menu.car8};
  for (int i = 0; i < 8; ++i) {
    GameObject& car = make_showroom_car(eng, &showroom, i + 1, {0.f, 0.f, 0.f}, i == 0);
    *cars[i] = car;
    menu.vehicleData.push_back(VehicleData::from_car(car, i + 1));
  }
  menu.selectionCam =
      // A three-quarter view, so the wheels and their rims can be seen.
      make_camera(eng, &showroom, "selectionCam", {-5.5f, 2.4f, -6.f}, {14.f, 42.f, 0.f}, false);

  // The live view behind the main panel: a road with a car and the vehicle camera.
  GameObject& live = eng.create_object("LiveMenu");
  make_box(eng, &live, "Ground", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f},
           make_material("LiveGround", {0.25f, 0.45f, 0.2f, 1.f}, "noise"), BoxKind::Visual);
  make_box(eng, &live, "Road", {0.f, 0.01f, 0.f}, {10.f, 0.02f, 200.f},
           make_material("LiveRoad", {0.3f, 0.3f, 0.32f, 1.f}, "asphalt"), BoxKind::Visual);
  make_ramp(eng, &live, "Ramp", {0.f, 0.f, 20.f}, 8.f, 12.f, 15.f,
            make_material("LiveRamp", {0.9f, 0.5f, 0.1f, 1.f}, "stripes"));
  GameObject& live_car = make_showroom_car(eng, &live, 1, {0.f, 0.f, 5.f}, true);
  live_car.set_name("LiveCar");
  live_car.get_component<RotateCar>()->isBool = false;
  menu.LiveMenu = live;
  menu.carCam = make_camera(eng, &live, "carCam", {4.f, 3.f, -4.f}, {15.f, -30.f, 0.f}, true);
  // The showroom's mirrors lie in this camera's view but behind the ramp: without this they
  // would render two reflections every menu frame that nobody sees.
  menu.carCam->get_component<engine::Camera>()->culling_mask &= ~(1u << fx::kMirrorLayer);
}

// A panel that only holds a title and a close button (content of later menus).
GameObject& make_simple_panel(GameObject& parent, const std::string& name,
                              const std::string& title) {
  GameObject& p = make_panel(parent, name, false, kTitledPanelColor);
  make_text(p, "Title", title, kTop, {0.f, -80.f}, {800.f, 80.f}, 48.f);
  make_button(p, "btn_close", "Close", hide(p), kBottom, {0.f, 80.f});
  return p;
}

void build_level_list(GameObject& panel, Handle<MainMenu> menu, int count,
                      const std::string& back_word) {
  make_text(panel, "Title", count == 20 ? "Checkpoint levels" : "Challenging levels", kTop,
            {0.f, -95.f}, {800.f, 70.f}, 44.f);
  constexpr int kColumns = 5;
  auto& best_times = panel.add_component<LevelBestTimes>();
  best_times.mode = count == 20 ? MainMenu::checkpoint : MainMenu::challenging;
  for (int n = 1; n <= count; ++n) {
    const int col = (n - 1) % kColumns;
    const int row = (n - 1) / kColumns;
    const std::string word = "level" + std::to_string(n);
    engine::Button& b =
        make_button(panel, "btn_" + word, std::to_string(n), command(menu, word), kTop,
                    {-360.f + 180.f * col, -170.f - 110.f * row}, {140.f, 90.f});
    // Level 1 is always open; the rest wait for LevelLockImages to open them.
    b.interactable = n == 1;
    best_times.buttons.emplace_back(b);
    best_times.times.emplace_back(
        make_text(b.game_object(), "BestTime", "", kCentre, {0.f, -30.f}, {140.f, 26.f}, 18.f));
  }
  make_button(panel, "btn_" + back_word, "Back", command(menu, back_word), kBottomLeft,
              {140.f, 60.f}, {200.f, 64.f});
}

}  // namespace

void build_menu_scene(engine::Scene& scene, const MenuSceneOptions& options) {
  engine::Engine& eng = scene.engine();
  const bool first_load = !g_menu_built_before;
  g_menu_built_before = true;

  GameObject& canvas = make_canvas(eng, "Canvas");
  // The title stays over every panel (the see-through showroom too): between the banner strip
  // and the showroom's car name, and narrow enough to pass between Exit and the coin row.
  make_text(canvas, "mainClip", "STUNT CAR", kTop, {0.f, -98.f}, {330.f, 56.f}, 64.f)
      .game_object()
      .set_active(!first_load);

  GameObject& menu_go = make_group(canvas, "MainMenu");
  MainMenu& menu = menu_go.add_component<MainMenu>();
  Handle<MainMenu> m(menu);
  auto& click = menu_go.add_component<engine::AudioSource>();
  click.clip = "click";
  menu.clickSound = click;
  menu.mainClip = canvas.find_child("mainClip");
  menu.storePageUrl = game::settings().store_page_url;
  menu.developerPageUrl = game::settings().developer_page_url;
  menu.privacyPolicyUrl = game::settings().privacy_policy_url;

  build_3d(eng, menu);

  // MenuPanel::Loading.
  GameObject& loading = make_panel(menu_go, "LoadingPanel", false, {0.02f, 0.02f, 0.05f, 1.f});
  loading.add_component<Loading2>();
  make_text(loading, "Text", "Loading...", kCentre, {0.f, -90.f}, {600.f, 80.f}, 56.f);
  make_image(loading, "Bar", kButtonColor, kBottom, {0.f, 120.f}, {800.f, 16.f});

  // MenuPanel::Main.
  // The main panel is up at every load; on the first one of a process the agreement covers it.
  GameObject& main_panel = make_group(menu_go, "MainPanel", true);
  make_button(main_panel, "btn_play", "PLAY", command(m, "play"), kCentre, {0.f, -40.f},
              {320.f, 100.f});
  // Exit sits under the banner strip's height: on a 4:3 window the strip (728 reference
  // pixels wide) reaches within a hundred pixels of the side.
  make_button(main_panel, "btn_exit", "Exit", command(m, "exit"), kTopLeft, {95.f, -100.f},
              {150.f, 64.f});
  // The bottom row: five buttons at even shares of the width, narrow enough to keep apart on a
  // 4:3 window (960 reference pixels) and spread out on wider ones.
  const std::array<std::array<const char*, 2>, 5> bottom_row = {{{"setting", "Settings"},
                                                                 {"rateus", "Rate us"},
                                                                 {"more", "More games"},
                                                                 {"policy", "Privacy"},
                                                                 {"missions", "Terms"}}};
  for (std::size_t i = 0; i < bottom_row.size(); ++i) {
    const float share = (static_cast<float>(i) + 0.5f) / static_cast<float>(bottom_row.size());
    engine::Button& b =
        make_button(main_panel, std::string("btn_") + bottom_row[i][0], bottom_row[i][1],
                    command(m, bottom_row[i][0]), {share, 0.f}, {0.f, 60.f}, {170.f, 64.f});
    // "More games" on one line.
    if (auto* label = b.game_object().find_child("Label"))
      if (auto* t = label->get_component<engine::Text>()) t->font_size = 24.f;
  }
  menu.SoundOn = make_button(main_panel, "SoundOn", "Sound", command(m, "soundon"), kTopRight,
                             {-80.f, -150.f}, {100.f, 100.f})
                     .game_object();
  menu.SoundOff = make_button(main_panel, "SoundOff", "Muted", command(m, "soundoff"), kTopRight,
                              {-80.f, -150.f}, {100.f, 100.f})
                      .game_object();
  menu.SoundOff->set_active(false);
  menu.SoundOnImg = make_image(main_panel, "SoundOnImg", {0.6f, 0.6f, 0.6f, 1.f}, kTopRight,
                               {-175.f, -150.f}, {60.f, 60.f}, "circle")
                        .game_object();
  menu.SoundOnImg->set_active(false);
  menu.SoundOffImage = make_image(main_panel, "SoundOffImage", {0.2f, 0.9f, 0.3f, 1.f}, kTopRight,
                                  {-175.f, -150.f}, {60.f, 60.f}, "circle")
                           .game_object();

  // MenuPanel::CheckpointLevels.
  GameObject& checkpoint_levels = make_panel(menu_go, "CheckpointLevels", false, kTitledPanelColor);
  build_level_list(checkpoint_levels, m, 20, "backfromlevel");

  // MenuPanel::Exit: the exit confirmation.
  GameObject& exit_panel = make_panel(menu_go, "ExitPanel", false);
  make_text(exit_panel, "Text", "Leave the game?", kCentre, {0.f, 80.f}, {700.f, 80.f}, 48.f);
  make_button(exit_panel, "btn_yes", "Yes", command(m, "yes"), kCentre, {-150.f, -60.f});
  make_button(exit_panel, "btn_no", "No", command(m, "no"), kCentre, {150.f, -60.f});

  // MenuPanel::Settings.
  GameObject& settings_panel = make_panel(menu_go, "SettingsPanel", false, kTitledPanelColor);
  make_text(settings_panel, "Title", "Settings", kTop, {0.f, -80.f}, {600.f, 80.f}, 48.f);
  make_button(settings_panel, "btn_tilt", "Tilt", command(m, "tilt"), kCentre, {0.f, 40.f});
  make_button(settings_panel, "btn_cont", "Done", command(m, "cont"), kCentre, {0.f, -60.f});
  // The control choice: the scheme's command, then the settings close as with "Done".
  auto choose_controls = [m](const char* word) -> std::function<void()> {
    return [m, word] {
      if (MainMenu* mm = m.get()) {
        mm->MenuSelection(word);
        mm->MenuSelection("cont");
      }
    };
  };
  make_text(settings_panel, "ControlsTitle", "Controls", kCentre, {0.f, 230.f}, {600.f, 60.f},
            36.f);
  make_button(settings_panel, "btn_touch", "Buttons", choose_controls("touch"), kCentre,
              {-140.f, 150.f}, {240.f, 64.f});
  make_button(settings_panel, "btn_steer", "Steering wheel", choose_controls("steer"), kCentre,
              {140.f, 150.f}, {240.f, 64.f});
  engine::Button& ghosts =
      make_button(settings_panel, "btn_ToggleGhosts", "Ghost: on", nullptr, kCentre, {0.f, -160.f});
  auto& ghost_setting = ghosts.game_object().add_component<GhostSetting>();
  ghost_setting.label = ghosts.game_object().find_child("Label")->get_component<engine::Text>();
  ghosts.on_click.push_back([h = Handle<GhostSetting>(ghost_setting)] {
    if (GhostSetting* g = h.get()) g->ToggleGhosts();
  });
  // Replays to share: out to and in from the save folder's "shared" folder.
  auto& share = settings_panel.add_component<ReplayShare>();
  share.status = make_text(settings_panel, "ReplayShareStatus", "", kCentre, {0.f, -310.f},
                           {1100.f, 40.f}, 24.f);
  make_button(settings_panel, "btn_ExportReplays", "Export replays",
              [h = Handle<ReplayShare>(share)] {
                if (ReplayShare* r = h.get()) r->ExportReplays();
              },
              kCentre, {-140.f, -240.f}, {260.f, 64.f});
  make_button(settings_panel, "btn_ImportReplays", "Import replays",
              [h = Handle<ReplayShare>(share)] {
                if (ReplayShare* r = h.get()) r->ImportReplays();
              },
              kCentre, {140.f, -240.f}, {260.f, 64.f});

  // MenuPanel::Agreement.
  GameObject& agreement = make_panel(menu_go, "AgreementPanel", first_load);
  make_text(agreement, "Text", "By playing you agree to our terms and privacy policy.", kCentre,
            {0.f, 80.f}, {880.f, 100.f}, 36.f);
  make_button(agreement, "btn_policy", "Privacy policy", command(m, "policy"), kCentre,
              {-170.f, -60.f}, {300.f, 64.f});
  make_button(agreement, "btn_agree", "Agree", command(m, "agree"), kCentre, {170.f, -60.f},
              {300.f, 64.f});

  // MenuPanel::Showroom.
  GameObject& showroom_panel = make_group(menu_go, "ShowroomPanel", false);
  menu.left = make_button(showroom_panel, "left", "<", operation(m, &MainMenu::CarNumberDecrease),
                          kLeft, {90.f, 0.f}, {100.f, 120.f})
                  .game_object();
  menu.right = make_button(showroom_panel, "right", ">", operation(m, &MainMenu::CarNumberIncrease),
                           kRight, {-90.f, 0.f}, {100.f, 120.f})
                   .game_object();
  menu.selectButton = make_button(showroom_panel, "btn_select", "Select", command(m, "select"),
                                  kBottomRight, {-170.f, 60.f}, {260.f, 80.f});
  // The left column starts below the banner strip's height, as Exit on the main panel does.
  make_button(showroom_panel, "btn_backfromcar", "Back", command(m, "backfromcar"), kTopLeft,
              {95.f, -100.f}, {150.f, 64.f});
  make_button(showroom_panel, "btn_touch", "Buttons", command(m, "touch"), kTopLeft, {95.f, -180.f},
              {150.f, 64.f});
  make_button(showroom_panel, "btn_steer", "Wheel", command(m, "steer"), kTopLeft, {95.f, -260.f},
              {150.f, 64.f});
  menu.CoinsCars =
      make_text(showroom_panel, "CoinsCars", "", kBottom, {0.f, 150.f}, {300.f, 60.f}, 40.f);
  make_button(showroom_panel, "btn_coinsMsgShow", "?", operation(m, &MainMenu::coinsMsgShow),
              kBottom, {190.f, 150.f}, {60.f, 60.f});
  std::array<Handle<GameObject>*, 8> progresses = {
      &menu.progress_1, &menu.progress_2, &menu.progress_3, &menu.progress_4,
      &menu.progress_5, &menu.progress_6, &menu.progress_7, &menu.progress_8};
  for (int i = 0; i < 8; ++i) {
    GameObject& p = make_group(showroom_panel, "progress_" + std::to_string(i + 1), i == 0);
    *progresses[i] = p;
    make_text(p, "CarName", "Car " + std::to_string(i + 1), kTop, {0.f, -160.f}, {240.f, 60.f},
              40.f);
    add_stat_bars(p, i + 1);
  }
  // Each car's buy and watch-a-video controls sit on its own display, so only the shown car's
  // controls can be pressed.
  std::array<Handle<GameObject>*, 7> purchases = {&menu.purchase1, &menu.purchase2, &menu.purchase3,
                                                  &menu.purchase4, &menu.purchase5, &menu.purchase6,
                                                  &menu.purchase7};
  for (int i = 0; i < 7; ++i)
    *purchases[i] =
        make_button(*progresses[i + 1]->get(), "purchase" + std::to_string(i + 1), "Buy",
                    operation(m, &MainMenu::BuyMethod), kBottom, {0.f, 60.f}, {260.f, 80.f})
            .game_object();
  // Cars 2 and 3 can be driven for a day after a video; the unlock lives on the car's display,
  // so it checks the 24 hours whenever that car is shown.
  auto day_unlock = [&](GameObject& display, const char* name, const char* car_id,
                        Handle<GameObject>& purchase) -> Handle<GameObject> {
    engine::Button& b = make_button(display, name, "Video: try for a day", nullptr, kBottom,
                                    {-300.f, 150.f}, {280.f, 64.f});
    if (auto* image = b.game_object().get_component<engine::Image>()) image->color = kRewardColor;
    auto& unlock = display.add_component<UnlockCarForADay>();
    unlock.carID = car_id;
    unlock.watchAdButton = b.game_object();
    unlock.purchaseButton = purchase;
    make_rewarded(b, RewardType::UNLOCK_CAR_AD, "UnlockCar",
                  [h = Handle<UnlockCarForADay>(unlock)] {
                    if (UnlockCarForADay* u = h.get()) u->UnlockForADay();
                  });
    return b.game_object();
  };
  menu.tryCarWithAd1 = day_unlock(*menu.progress_2, "tryCarWithAd1", "car1", menu.purchase1);
  menu.tryCarWithAd2 = day_unlock(*menu.progress_3, "tryCarWithAd2", "car2", menu.purchase2);
  menu.RimsButton =
      make_button(showroom_panel, "RimsButton", "Rims", operation(m, &MainMenu::RimsButtonClick),
                  kBottomLeft, {140.f, 60.f}, {200.f, 64.f})
          .game_object();

  // MenuPanel::Rim.
  // A column on the right, so the showroom car stays in view while rims are tried on.
  GameObject& rim_panel = make_panel(menu_go, "RimPanel", false, {0.05f, 0.07f, 0.12f, 0.6f});
  if (auto* rect = rim_panel.get_component<engine::UiRect>()) {
    rect->anchor_min = {1.f, 0.f};
    rect->anchor_max = {1.f, 1.f};
    rect->offset_min = {-300.f, 0.f};
    rect->offset_max = {0.f, 0.f};
  }
  menu.RimPanel = rim_panel;
  for (int r = 0; r < 3; ++r)
    make_button(rim_panel, "btn_RimSelect" + std::to_string(r), "Rim " + std::to_string(r + 1),
                [m, r] {
                  if (MainMenu* mm = m.get()) mm->RimSelect(r);
                },
                kRight, {-150.f, 120.f - 110.f * r}, {200.f, 90.f});
  // The back control lives on the showroom, not on the rim panel: a purchase or "select" closes
  // the rim panel and leaves the browse controls hidden, and this is the way to bring them back.
  menu.RimPanelBack = make_button(showroom_panel, "RimPanelBack", "Done",
                                  operation(m, &MainMenu::RimsBackButtonClick), kBottomLeft,
                                  {140.f, 60.f}, {200.f, 64.f})
                          .game_object();
  menu.RimPanelBack->set_active(false);

  // MenuPanel::DailyReward … MenuPanel::Credits: panels the controller does not address.
  // The daily prize calendar: seven days, today's marked, one claim per local day.
  GameObject& daily = make_simple_panel(menu_go, "DailyRewardPanel", "Daily reward");
  auto& calendar = daily.add_component<DailyRewardCalendar>();
  for (int d = 0; d < DailyRewardCalendar::kDays; ++d) {
    engine::Image& cell =
        make_image(daily, "Day" + std::to_string(d + 1), kPanelColor, kCentre,
                   {-384.f + 128.f * static_cast<float>(d), 60.f}, {120.f, 170.f}, "round");
    GameObject& c = cell.game_object();
    make_text(c, "Label", "Day " + std::to_string(d + 1), kTop, {0.f, -25.f}, {120.f, 40.f}, 26.f);
    make_image(c, "Coin", {1.f, 0.8f, 0.1f, 1.f}, kCentre, {0.f, 5.f}, {44.f, 44.f}, "coin");
    make_text(c, "Amount", "0", kBottom, {0.f, 30.f}, {120.f, 44.f}, 34.f).bold = true;
    make_text(c, "Today", "TODAY", kBottom, {0.f, -22.f}, {120.f, 34.f}, 24.f)
        .game_object()
        .set_active(false);
    calendar.days[static_cast<std::size_t>(d)] = c;
  }
  calendar.claimButton =
      make_button(daily, "btn_ClaimDaily", "Claim", call(calendar, &DailyRewardCalendar::Claim),
                  kCentre, {0.f, -110.f}, {300.f, 80.f});
  calendar.status = make_text(daily, "Status", "", kCentre, {0.f, -190.f}, {900.f, 50.f}, 32.f);
  daily.add_component<DailyRewardCoins>();
  daily.add_component<DailyRewardClaimLog>().panel = DailyRewardClaimLog::Panel::Daily;
  daily.add_component<BannerAds>();
  make_button(main_panel, "btn_DailyReward", "Daily reward", show_it(daily), kLeft, {150.f, 120.f},
              {230.f, 64.f});
  GameObject& free_coins = make_simple_panel(menu_go, "FreeCoinsPanel", "Free coins");
  make_button(main_panel, "btn_FreeCoins", "Free coins", show_it(free_coins), kLeft, {150.f, -40.f},
              {230.f, 64.f});
  make_text(free_coins, "Text", "Watch a short video and get 50 coins.", kCentre, {0.f, 90.f},
            {900.f, 60.f}, 34.f);
  make_reward_button(free_coins, "reward_FREE_COINS", "Video: +50 coins", RewardType::FREE_COINS,
                     "FreeCoins", kCentre, {0.f, -10.f}, {380.f, 80.f});
  free_coins.add_component<BannerAds>();
  make_simple_panel(menu_go, "UnlockCarPanel", "Unlock a car for a day");
  // The publisher's other games: every promotion link on a button.
  GameObject& more_games = make_simple_panel(menu_go, "MoreGamesPanel", "More games");
  {
    auto& icons = more_games.add_component<IconAds>();
    auto& ads2 = more_games.add_component<Ads2>();
    using IconOp = void (IconAds::*)();
    const IconOp icon_ops[9] = {
        &IconAds::OpenPromoGame1, &IconAds::OpenPromoGame2, &IconAds::OpenPromoGame3,
        &IconAds::OpenPromoGame4, &IconAds::OpenPromoGame5, &IconAds::OpenPromoGame6,
        &IconAds::OpenPromoGame7, &IconAds::OpenPromoGame8, &IconAds::OpenPromoGame9};
    using Ads2Op = void (Ads2::*)();
    const std::pair<int, Ads2Op> ads2_ops[6] = {
        {10, &Ads2::OpenPromoGame10}, {11, &Ads2::OpenPromoGame11}, {13, &Ads2::OpenPromoGame13},
        {14, &Ads2::OpenPromoGame14}, {15, &Ads2::OpenPromoGame15}, {16, &Ads2::OpenPromoGame16}};
    auto place = [&](int slot, int n, std::function<void()> f) {
      // Five columns that fit a 4:3 window (960 reference pixels).
      const float x = -368.f + 184.f * static_cast<float>(slot % 5);
      const float y = 150.f - 100.f * static_cast<float>(slot / 5);
      make_button(more_games, "btn_OpenPromoGame" + std::to_string(n), "Game " + std::to_string(n),
                  std::move(f), kCentre, {x, y}, {172.f, 80.f});
    };
    for (int i = 0; i < 9; ++i) place(i, i + 1, call(icons, icon_ops[i]));
    for (int i = 0; i < 6; ++i) place(9 + i, ads2_ops[i].first, call(ads2, ads2_ops[i].second));
  }
  make_button(main_panel, "btn_MoreGames", "Our games", show_it(more_games), kLeft, {150.f, -120.f},
              {230.f, 64.f});
  make_simple_panel(menu_go, "CreditsPanel", "Credits");

  // MenuPanel::ChallengingLevels.
  GameObject& challenging_levels =
      make_panel(menu_go, "ChallengingLevels", false, kTitledPanelColor);
  build_level_list(challenging_levels, m, 10, "backfromlevel2");

  // MenuPanel::ModeSelection.
  GameObject& modes = make_panel(menu_go, "ModeSelection", false, kTitledPanelColor);
  make_text(modes, "Title", "Choose a mode", kTop, {0.f, -95.f}, {700.f, 80.f}, 48.f);
  const std::array<std::pair<const char*, const char*>, 5> mode_buttons = {{
      {"checkpoint", "Checkpoint"},
      {"challenging", "Challenging"},
      {"timermode", "Time trial"},
      {"bonus", "Bonus"},
      {"free", "Free drive"},
  }};
  for (std::size_t i = 0; i < mode_buttons.size(); ++i) {
    engine::Button& b =
        make_button(modes, std::string("btn_") + mode_buttons[i].first, mode_buttons[i].second,
                    command(m, mode_buttons[i].first), kCentre,
                    {-368.f + 184.f * static_cast<float>(i), 0.f}, {172.f, 160.f});
    // Long names in one line that fits the button; the row fits a 4:3 window.
    if (auto* label = b.game_object().find_child("Label"))
      if (auto* t = label->get_component<engine::Text>()) t->font_size = 26.f;
    if (i == 0) continue;  // checkpoint is never locked
    // The other modes sit under a lock overlay that opens whenever this panel is shown.
    GameObject& lock = make_panel(b.game_object(), "Lock", true, {0.f, 0.f, 0.f, 0.65f});
    make_text(lock, "Text", "Locked", kCentre, {0.f, 0.f}, {160.f, 50.f}, 30.f);
    auto& overlay = lock.add_component<engine::CanvasGroup>();
    b.set_enabled(false);
    auto& opener = b.game_object().add_component<UnlockGameModeForADay>();
    opener.lockedScreen = overlay;
    opener.gameModeButton = b;
  }
  make_button(modes, "btn_backfrommode", "Back", command(m, "backfrommode"), kBottomLeft,
              {140.f, 60.f}, {200.f, 64.f});

  // Level buttons open up to the stored progress.
  GameObject& lock_go = eng.create_object("LevelLockImages", &canvas);
  auto& lock = lock_go.add_component<LevelLockImages>();
  for (int n = 2; n <= 20; ++n)
    lock.levels.push_back(checkpoint_levels.find_child("btn_level" + std::to_string(n)));
  for (int n = 2; n <= 10; ++n)
    lock.levels2.push_back(challenging_levels.find_child("btn_level" + std::to_string(n)));

  // The timed reward: a check-in every four hours (it pays no coins).
  GameObject& timed = make_panel(canvas, "TimedRewardPanel", false, kTitledPanelColor);
  make_text(timed, "Title", "Check in", kTop, {0.f, -80.f}, {800.f, 80.f}, 48.f);
  make_text(timed, "Text", "Come back every four hours and check in.", kCentre, {0.f, 110.f},
            {900.f, 60.f}, 34.f);
  auto& countdown = timed.add_component<TimedRewardCountdown>();
  countdown.claimButton = make_button(timed, "btn_ClaimTimed", "Check in",
                                      call(countdown, &TimedRewardCountdown::Claim), kCentre,
                                      {0.f, 0.f}, {300.f, 80.f});
  countdown.status = make_text(timed, "Status", "", kCentre, {0.f, -90.f}, {900.f, 50.f}, 32.f);
  make_button(timed, "btn_close", "Close", hide(timed), kBottom, {0.f, 80.f});
  timed.add_component<DailyRewardClaimLog>().panel = DailyRewardClaimLog::Panel::Timed;
  timed.add_component<BannerAds>();
  make_button(main_panel, "btn_TimedReward", "Check in", show_it(timed), kLeft, {150.f, 40.f},
              {230.f, 64.f});

  // The native ad: a card the player opens, laid out by the game from the ad's parts. The
  // interface draws it, so its "camera" is only the switch the ad facade knows.
  GameObject& native_panel = make_panel(canvas, "NativeAdPanel", false, {0.95f, 0.95f, 0.97f, 1.f});
  box_rect(native_panel, kCentre, {100.f, -10.f}, {520.f, 380.f});
  native_panel.add_component<engine::CanvasGroup>().alpha = 0.f;
  auto& animator = native_panel.add_component<engine::Animator>();
  animator.states = {{"NativeAd_Showing", 1.f, 0.25f}, {"NativeAd_Hide", 0.f, 0.2f}};
  auto& displayer = native_panel.add_component<TarvelloNativeAdsDiplayer>();
  displayer.animator = animator;
  // Each registered part carries a collider sized by the displayer; as triggers they touch
  // nothing in the world.
  auto collider = [](GameObject& go) { go.add_component<engine::BoxCollider>().is_trigger = true; };
  make_text(native_panel, "AdBadge", "Ad", kTopLeft, {40.f, -30.f}, {60.f, 36.f}, 24.f).color = {
      0.9f, 0.6f, 0.1f, 1.f};
  GameObject& icon = eng.create_object("AdIcon", &native_panel);
  box_rect(icon, kTopLeft, {110.f, -120.f}, {128.f, 128.f});
  displayer.AdIcon = icon.add_component<engine::RawImage>();
  collider(icon);
  engine::Text& title =
      make_text(native_panel, "Title", "", kTopLeft, {360.f, -90.f}, {300.f, 60.f}, 34.f);
  title.color = {0.1f, 0.12f, 0.2f, 1.f};
  title.bold = true;
  displayer.Title = title;
  collider(title.game_object());
  engine::Text& advertiser =
      make_text(native_panel, "Advertiser", "", kTopLeft, {360.f, -150.f}, {300.f, 44.f}, 26.f);
  advertiser.color = {0.35f, 0.37f, 0.45f, 1.f};
  displayer.Advertiser = advertiser;
  collider(advertiser.game_object());
  engine::Button& cta =
      make_button(native_panel, "CTAButton", "", nullptr, kBottom, {0.f, 70.f}, {403.f, 62.f});
  displayer.CTAButton = cta;
  displayer.CTAButtonText =
      make_text(cta.game_object(), "CTAButtonText", "", kCentre, {0.f, 0.f}, {390.f, 56.f}, 30.f);
  collider(cta.game_object());
  GameObject& close_panel = make_group(native_panel, "CloseButtonPanel");
  close_panel.add_component<engine::CanvasGroup>().alpha = 0.f;
  close_panel.add_component<engine::Animator>().states = {{"CloseButton_FadeIn", 1.f, 1.f}};
  displayer.CloseButtonPanel = close_panel.add_component<Animate>();
  displayer.closeButtonFadeInAnimationName = "CloseButton_FadeIn";
  GameObject& native_camera = eng.create_object("NativeAdsCamera", &canvas);
  native_camera.set_active(false);
  // The ad's owner sits outside the panel, so hiding the panel never hides it.
  auto& native_ads = eng.create_object("NativeAds", &canvas).add_component<NativeAds>();
  native_ads.onAdLoadedDisplay.push_back(call(displayer, &TarvelloNativeAdsDiplayer::DisplayAd));
  native_ads.onHideRequested.push_back(call(displayer, &TarvelloNativeAdsDiplayer::HideNativeAd));
  using Native = ButtonOnClickInteractWithNativeAds::InteractionWithNativeAd;
  auto native_button = [&](GameObject& parent, const char* name, const char* label, Native action,
                           glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
    engine::Button& b = make_button(parent, name, label, nullptr, anchor, offset, size);
    b.game_object().add_component<ButtonOnClickInteractWithNativeAds>().actionWithNativeAd = action;
  };
  native_button(main_panel, "btn_ShowNative", "Sponsored", Native::SHOW, kRight, {-150.f, 40.f},
                {230.f, 64.f});
  native_button(main_panel, "btn_HideNative", "Hide ad", Native::HIDE, kRight, {-150.f, -40.f},
                {230.f, 64.f});
  native_button(close_panel, "btn_CloseNative", "X", Native::HIDE, kTopRight, {-36.f, -36.f},
                {56.f, 56.f});
  native_panel.add_component<BannerAds>();

  // Promotion icons on the main panel, one at a time.
  GameObject& promo = make_group(main_panel, "PromoIcons");
  auto& carousel = promo.add_component<Ads>();
  const std::pair<const char*, void (Ads::*)()> promo_icons[3] = {
      {"promoIcon1", &Ads::OpenPromoGame10},
      {"promoIcon2", &Ads::OpenPromoGame11},
      {"promoIcon3", &Ads::OpenPromoGame12}};
  Handle<GameObject>* icon_fields[3] = {&carousel.promoIcon1, &carousel.promoIcon2,
                                        &carousel.promoIcon3};
  for (int i = 0; i < 3; ++i) {
    engine::Button& b =
        make_button(promo, promo_icons[i].first, "New game " + std::to_string(i + 1),
                    call(carousel, promo_icons[i].second), kRight, {-150.f, 120.f}, {230.f, 64.f});
    if (auto* image = b.game_object().get_component<engine::Image>())
      image->color = {0.3f, 0.45f, 0.95f, 1.f};
    *icon_fields[i] = b.game_object();
  }

  // Over every panel: the coin balance and the notices. The balance row lies just under the
  // banner strip (56 reference pixels at the top, as wide as a 4:3 window nearly) and above the
  // sound button.
  GameObject& coin_bar = make_group(canvas, "CoinBar");
  make_image(coin_bar, "CoinIcon", {1.f, 0.8f, 0.1f, 1.f}, kTopRight, {-180.f, -78.f}, {36.f, 36.f},
             "coin");
  menu.totalCoins =
      make_text(coin_bar, "totalCoins", "0", kTopRight, {-90.f, -78.f}, {140.f, 40.f}, 32.f);
  // Beside the balance: a video for 100 coins (the balance label reads the store every frame).
  engine::Button& counter_video = make_button(coin_bar, "coinCounterVideo", "+100", nullptr,
                                              kTopRight, {-250.f, -78.f}, {90.f, 40.f});
  if (auto* image = counter_video.game_object().get_component<engine::Image>())
    image->color = kRewardColor;
  auto& counter = counter_video.game_object().add_component<CoinCounterDisplayerRewardedVideo>();
  counter_video.on_click.push_back([h = Handle<CoinCounterDisplayerRewardedVideo>(counter)] {
    if (auto* c = h.get()) c->ShowAd("CoinCounter");
  });

  auto notice = [&](const char* name, const char* text) -> GameObject& {
    GameObject& n = make_panel(canvas, name, false, {0.f, 0.f, 0.f, 0.7f});
    make_text(n, "Text", text, kCentre, {0.f, 30.f}, {900.f, 80.f}, 44.f);
    return n;
  };
  GameObject& no_internet = notice("noInternet", "No internet connection");
  make_button(no_internet, "btn_close", "OK", hide(no_internet), kCentre, {0.f, -80.f});
  menu.noInternet = no_internet;
  menu.notEnoughMsg = notice("notEnoughMsg", "Not enough coins");
  menu.successMsg = notice("successMsg", "Car unlocked!");
  menu.coinsMsg = notice("coinsMsg", "Earn coins in levels and with videos");
  menu.loadingAds = notice("loadingAds", "Loading ad...");
  // A strip under the coin bar, not a panel: the menu stays usable while it shows.
  engine::Text& save_notice = make_text(canvas, "saveNotice", "Progress cannot be saved right now",
                                        kTop, {0.f, -120.f}, {900.f, 50.f}, 30.f);
  save_notice.color = {1.f, 0.75f, 0.3f, 1.f};
  save_notice.game_object().set_active(false);
  canvas.add_component<SaveProgressNotice>().notice = save_notice.game_object();

  if (options.with_ads) {
    GameObject& pelmar = eng.create_object("PelmarAdsManager");
    pelmar.add_component<PelmarAdsManager>().AdsKey = game::settings().ads_app_key;
    GameObject& ads_go = eng.create_object("AdsManager");
    AdsManager& ads = ads_go.add_component<AdsManager>();
    // The native-ad switches of this menu visit, on this copy and on the one that survived an
    // earlier visit (this copy then removes itself).
    for (AdsManager* a : {&ads, AdsManager::_instance.get()}) {
      if (!a) continue;
      a->NativeAds = native_panel;
      a->NativeAdsCamera = native_camera;
    }
    // The start-up of the remote configuration belongs to the process, not to every menu
    // visit: each copy would survive and fetch again.
    if (first_load) {
      eng.create_object("RemoteConfig").add_component<RemoteConfig_FB_Script>();
      // The second ad SDK's owner (one per process) and the consent check of this start.
      eng.create_object("AdmobAppOpen").add_component<AdmobAppOpen>();
      eng.create_object("AdMobCMPInitializer").add_component<AdMobCMPInitializer>();
    }

    // Timed interstitials, never over a loading level, the first-start agreement, the exit
    // question, the showroom (a purchase under way) or a native ad.
    auto& timer = eng.create_object("InterstitialTimer").add_component<remotevaluehandlerbytimer>();
    timer.AdLoading = menu.loadingAds;
    timer.objectsToCkeck = {Handle<GameObject>(loading), Handle<GameObject>(agreement),
                            Handle<GameObject>(exit_panel), Handle<GameObject>(showroom_panel),
                            Handle<GameObject>(native_panel)};
  }
}

}  // namespace game
