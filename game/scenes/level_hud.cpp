// Object names here are the ones tests and scenarios address (docs/scenes.md, level scene).
#include "game/scenes/level_hud.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/ads/BannerAds.h"
#include "game/ads/remotevaluehandlerbytimer.h"
#include "game/fx/ParticlePool.h"
#include "game/fx/effects_setup.h"
#include "game/level/CheckpointController.h"
#include "game/level/CoinsPrinting.h"
#include "game/level/CompleteStars.h"
#include "game/level/ContinueLabels.h"
#include "game/level/GamePlay.h"
#include "game/level/HudGauges.h"
#include "game/level/New.h"
#include "game/level/PlayerScript.h"
#include "game/level/SoundController.h"
#include "game/level/TimerTest.h"
#include "game/level/disableme.h"
#include "game/level/timerFailLvl.h"
#include "game/menu/LevelLock.h"
#include "game/replay/CompleteTimes.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/ReplayViewer.h"
#include "game/scenes/finish_show_hud.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/start_placement.h"
#include "game/track/track_route.h"
#include "vehicle/vehicle.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Handle;
using namespace kit;

constexpr glm::vec4 kGold{1.f, 0.8f, 0.15f, 1.f};
constexpr glm::vec4 kSilver{0.8f, 0.82f, 0.88f, 1.f};
constexpr glm::vec4 kBronze{0.8f, 0.5f, 0.25f, 1.f};

// The top row of the driving view runs under the level's banner, a strip 56 reference pixels
// high across the top middle (as wide as the window where that is narrow), so nothing of the
// row is ever behind it.
constexpr float kTopRow = -104.f;

// A button that calls one GamePlay operation on the controller of this scene.
engine::Button& gp_button(GameObject& parent, const char* name, const char* label,
                          void (GamePlay::*op)(), GamePlay& gp, glm::vec2 anchor, glm::vec2 offset,
                          glm::vec2 size = {240.f, 64.f}) {
  return make_button(
      parent, name, label,
      [h = Handle<GamePlay>(gp), op] {
        if (GamePlay* g = h.get()) (g->*op)();
      },
      anchor, offset, size);
}

GameObject& notice(GameObject& canvas, const char* name, const char* text) {
  GameObject& box = make_group(canvas, name, false);
  make_image(box, "Background", {0.f, 0.f, 0.f, 0.75f}, kCentre, {0.f, 120.f}, {760.f, 80.f});
  make_text(box, "Text", text, kCentre, {0.f, 120.f}, {740.f, 70.f}, 30.f);
  return box;
}

// A hold button of the vehicle package: a Button with a ButtonControl that follows it.
vehicle::ButtonControl& drive_button(GameObject& parent, const char* name, const char* label,
                                     glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  engine::Button& b = make_button(parent, name, label, nullptr, anchor, offset, size);
  return b.game_object().add_component<vehicle::ButtonControl>();
}

engine::AudioSource& sound(GameObject& obj, const char* clip) {
  auto& s = obj.add_component<engine::AudioSource>();
  s.clip = clip;
  return s;
}

// A time-trial medal: over the complete panel, right of its stars and clear of its title.
GameObject& medal(GameObject& canvas, const char* name, glm::vec4 color, const char* label) {
  GameObject& m = make_group(canvas, name, false);
  make_image(m, "Icon", color, kCentre, {330.f, 140.f}, {120.f, 120.f}, "circle");
  // The name sits on the medal itself, so "NEW BEST!" below it has the row to itself.
  make_text(m, "Label", label, kCentre, {330.f, 140.f}, {200.f, 44.f}, 30.f);
  sound(m, "medal");
  return m;
}

// A dark rounded backing: the HUD's read-outs stay legible over any sky or road.
void backing(GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 offset,
             glm::vec2 size) {
  make_image(parent, name, {0.02f, 0.03f, 0.06f, 0.55f}, anchor, offset, size, "round")
      .raycast_target = false;
}

// A bar of `size` centred at `offset`: a dim track and the fill (returned) growing from its left.
engine::UiRect& bar(GameObject& parent, const char* name, glm::vec4 color, glm::vec2 anchor,
                    glm::vec2 offset, glm::vec2 size) {
  make_image(parent, (std::string(name) + "Track").c_str(), {1.f, 1.f, 1.f, 0.18f}, anchor, offset,
             size, "round")
      .raycast_target = false;
  engine::Image& fill = make_image(parent, name, color, anchor, offset, size, "round");
  fill.raycast_target = false;
  return *fill.game_object().get_component<engine::UiRect>();
}

}  // namespace

void build_level_hud(engine::Engine& eng, const LevelHudParts& parts) {
  GamePlay& gp = *parts.game_play;
  GameObject& canvas = *parts.canvas;

  // --- driving buttons ----------------------------------------------------------------------
  GameObject& buttons = make_group(canvas, "GamePlayButtons");
  gp.GamePlayButtons = buttons;
  auto& manager = buttons.add_component<vehicle::MobileButtonsManager>();
  gp.obj = manager;
  GameObject& steer_layout = make_group(buttons, "SteerBtn");
  GameObject& touch_layout = make_group(buttons, "TouchBtn", false);
  gp.SteerBtn = steer_layout;
  gp.TouchBtn = touch_layout;
  vehicle::ButtonControl& nos1 =
      drive_button(steer_layout, "nos1", "GO", kBottomRight, {-120.f, 110.f}, {150.f, 150.f});
  vehicle::ButtonControl& nos2 =
      drive_button(touch_layout, "nos2", "GO", kBottomRight, {-120.f, 260.f}, {130.f, 130.f});
  make_image(touch_layout, "Wheel", {1.f, 1.f, 1.f, 0.35f}, kBottomLeft, {190.f, 150.f},
             {220.f, 220.f}, "circle")
      .raycast_target = false;
  gp.nos1 = nos1;
  gp.nos2 = nos2;
  manager.accelerator = nos1;
  manager.brake =
      drive_button(buttons, "brake", "BRAKE", kBottomRight, {-300.f, 90.f}, {130.f, 110.f});
  manager.left = drive_button(buttons, "left", "<", kBottomLeft, {100.f, 100.f}, {130.f, 130.f});
  manager.right = drive_button(buttons, "right", ">", kBottomLeft, {260.f, 100.f}, {130.f, 130.f});
  if (GameObject* boost = parts.boost_button) {
    boost->set_parent(&buttons, false);
    manager.boost = &boost->add_component<vehicle::ButtonControl>();
  }

  gp_button(canvas, "btn_Pause", "II", &GamePlay::Pause, gp, kTopLeft, {70.f, kTopRow},
            {90.f, 80.f});

  // Coin balance (PlayerScript keeps it current once the car has started).
  GameObject& coin_box = make_group(canvas, "CoinDisplay");
  backing(coin_box, "Backing", kTopLeft, {255.f, kTopRow}, {250.f, 64.f});
  make_image(coin_box, "Icon", kGold, kTopLeft, {160.f, kTopRow}, {56.f, 56.f}, "coin");
  engine::Text& coin_text =
      make_text(coin_box, "CoinsText", "0", kTopLeft, {290.f, kTopRow}, {180.f, 56.f}, 34.f);
  coin_text.align = engine::TextAlign::Left;  // beside its coin, however many digits

  // The time-out clock of levels that have one.
  const TrackRoute* route =
      parts.played_level ? parts.played_level->get_component<TrackRoute>() : nullptr;
  const bool timeout = parts.timeout_level || (route && route->timeout);
  GameObject& level_time_box = make_group(canvas, "LevelTime", timeout);
  backing(level_time_box, "Backing", kTopRight, {-120.f, kTopRow}, {170.f, 64.f});
  engine::Text& level_time = make_text(level_time_box, "levelTime", "120", kTopRight,
                                       {-120.f, kTopRow}, {180.f, 60.f}, 44.f);
  if (timeout) {
    auto& tt = level_time.game_object().add_component<TimerTest>();
    tt.levelTime = level_time;
  }
  if (GameObject* t = parts.timer_text) {
    box_rect(*t, kTop, {0.f, kTopRow}, {300.f, 70.f});
    if (auto* text = t->get_component<engine::Text>()) {
      auto& clock = t->add_component<timerFailLvl>();
      clock.TimerText = *text;
    }
  }
  // --- the driving read-outs: speed, route progress, checkpoints, this run's coins -----------
  GameObject& gauges_box = make_group(canvas, "Gauges");
  auto& gauges = gauges_box.add_component<HudGauges>();
  for (GameObject* car : parts.cars) gauges.cars.emplace_back(car);
  gauges.level = parts.played_level;
  // Speed: bottom middle, between the steering and the pedal buttons.
  GameObject& speed_box = make_group(gauges_box, "Speedometer");
  backing(speed_box, "Backing", kBottom, {0.f, 62.f}, {200.f, 96.f});
  engine::Text& speed_text =
      make_text(speed_box, "Speed", "0", kBottom, {-22.f, 74.f}, {120.f, 60.f}, 50.f);
  speed_text.bold = true;
  speed_text.align = engine::TextAlign::Right;
  make_text(speed_box, "Unit", "km/h", kBottom, {58.f, 66.f}, {70.f, 36.f}, 22.f);
  gauges.speedText = speed_text;
  gauges.speedFill =
      bar(speed_box, "SpeedBar", {0.3f, 0.9f, 1.f, 1.f}, kBottom, {0.f, 32.f}, {170.f, 12.f});
  // Progress: under the clocks in the top middle, with the metres still to drive.
  GameObject& progress_box = make_group(gauges_box, "Progress");
  backing(progress_box, "Backing", kTop, {0.f, kTopRow - 60.f}, {300.f, 44.f});
  gauges.progressFill = bar(progress_box, "ProgressBar", {0.35f, 1.f, 0.45f, 1.f}, kTop,
                            {-45.f, kTopRow - 60.f}, {180.f, 14.f});
  engine::Text& to_go =
      make_text(progress_box, "ToGo", "", kTop, {95.f, kTopRow - 60.f}, {100.f, 40.f}, 22.f);
  to_go.align = engine::TextAlign::Left;
  gauges.progressText = to_go;
  gauges.progressBox = progress_box;
  // Checkpoints passed and coins of this run: a second row under the balance.
  GameObject& checkpoint_box = make_group(gauges_box, "Checkpoints");
  backing(checkpoint_box, "Backing", kTopLeft, {100.f, kTopRow - 68.f}, {130.f, 48.f});
  make_image(checkpoint_box, "Flag", {0.2f, 0.8f, 1.f, 1.f}, kTopLeft, {60.f, kTopRow - 68.f},
             {30.f, 30.f}, "check")
      .raycast_target = false;
  engine::Text& cp_text =
      make_text(checkpoint_box, "Count", "", kTopLeft, {120.f, kTopRow - 68.f}, {80.f, 40.f}, 26.f);
  gauges.checkpointText = cp_text;
  gauges.checkpointBox = checkpoint_box;
  GameObject& run_box = make_group(gauges_box, "RunCoins");
  backing(run_box, "Backing", kTopLeft, {235.f, kTopRow - 68.f}, {120.f, 48.f});
  make_image(run_box, "Icon", kGold, kTopLeft, {198.f, kTopRow - 68.f}, {30.f, 30.f}, "coin")
      .raycast_target = false;
  engine::Text& run_text =
      make_text(run_box, "Count", "+0", kTopLeft, {252.f, kTopRow - 68.f}, {80.f, 40.f}, 26.f);
  gauges.runCoinsText = run_text;

  // The scene's camera switch stands below the time-out clock's corner.
  if (GameObject* cam_change = canvas.find_child("btn_CamChange"))
    box_rect(*cam_change, kTopRight, {-80.f, kTopRow - 100.f}, {110.f, 80.f});

  // --- notices and medals -------------------------------------------------------------------
  GameObject& checkpoint_msg = notice(canvas, "CheckpointMsg", "Checkpoint reached!");
  gp.myMsg = notice(canvas, "myMsg", "Not enough coins! A continue costs 20 coins.");
  gp.msg2 = notice(canvas, "msg2", "No checkpoint reached yet: pass one to continue from it.");
  gp.waitMsg = notice(canvas, "waitMsg", "Please wait...");
  gp.noInternet = notice(canvas, "noInternet", "No internet connection. Try again later.");

  // --- panels -------------------------------------------------------------------------------
  GameObject& tutorial = make_panel(canvas, "uiTurorialPanel", false, {0.f, 0.f, 0.f, 0.55f});
  // The driving buttons are hidden while the tutorial shows and come back when it closes.
  make_text(tutorial, "Text",
            "Get ready: the driving buttons appear when this closes.\nHold GO to drive, < and > "
            "to steer, BRAKE to slow down. Reach the finish!",
            kCentre, {0.f, 0.f}, {1000.f, 160.f}, 32.f);
  tutorial.add_component<disableme>();
  gp.uiTurorialPanel = tutorial;

  GameObject& free_car = make_panel(canvas, "freeCarPanel", false);
  make_text(free_car, "Title", "Try a new car for free!", kCentre, {0.f, 120.f}, {800.f, 70.f},
            44.f);
  make_text(free_car, "Text", "Watch a short video to drive a car you do not own yet.", kCentre,
            {0.f, 50.f}, {900.f, 50.f}, 28.f);
  make_reward_button(free_car, "reward_TRY_FREE_CAR", "Watch a video to try it",
                     RewardType::TRY_FREE_CAR, "TryFreeCar", kCentre, {0.f, -40.f}, {420.f, 72.f});
  make_button(free_car, "btn_CloseFreeCar", "No thanks",
              [h = Handle<GameObject>(free_car)] {
                if (GameObject* p = h.get()) p->set_active(false);
              },
              kCentre, {0.f, -140.f});
  gp.freeCarPanel = free_car;

  GameObject& pause = make_panel(canvas, "pausePanel", false);
  make_text(pause, "Title", "PAUSED", kCentre, {0.f, 200.f}, {600.f, 80.f}, 56.f);
  gp_button(pause, "btn_Resume", "Resume", &GamePlay::Resume, gp, kCentre, {0.f, 80.f});
  gp_button(pause, "btn_Restart", "Restart", &GamePlay::Restart, gp, kCentre, {0.f, 0.f});
  gp_button(pause, "btn_Menu", "Menu", &GamePlay::Menu, gp, kCentre, {0.f, -80.f});
  gp_button(pause, "btn_ChangeControl", "Controls", &GamePlay::ChangeControl, gp, kCentre,
            {0.f, -160.f});
  pause.add_component<SoundController>();
  gp.pausePanel = pause;

  GameObject& fail = make_panel(canvas, "levelFailPanel", false);
  make_text(fail, "Title", "LEVEL FAILED", kCentre, {0.f, 220.f}, {700.f, 80.f}, 56.f);
  // Two continues, each labelled with its price and where the car goes back to (ContinueLabels
  // writes both labels as the panel opens); the second plays a video first.
  engine::Button& paid =
      gp_button(fail, "btn_SetPositionsOfPlayer", "Continue", &GamePlay::SetPositionsOfPlayer, gp,
                kCentre, {0.f, 100.f}, {560.f, 72.f});
  RewardedVideoComponent& video = make_reward_button(
      fail, "reward_CHECKPOINT", "Continue", RewardType::CHECKPOINT, "Checkpoint", kCentre,
      {0.f, 20.f}, {560.f, 72.f}, [h = Handle<GamePlay>(gp)] {
        if (GamePlay* g = h.get()) g->SetPositionsOfPlayer__2();
      });
  auto& continue_labels = fail.add_component<ContinueLabels>();
  for (auto [button, field] : {std::pair{&paid.game_object(), &continue_labels.paidLabel},
                               std::pair{&video.game_object(), &continue_labels.videoLabel}}) {
    if (GameObject* label = button->find_child("Label"))
      if (auto* text = label->get_component<engine::Text>()) {
        text->font_size = 24.f;
        *field = *text;
      }
  }
  // The start point this scene put the cars on (StartPlacement ran its choice already).
  if (auto* placement = eng.find_object_of_type<StartPlacement>())
    continue_labels.startPoint = placement->start_point();
  gp_button(fail, "btn_Restart", "Restart", &GamePlay::Restart, gp, kCentre, {0.f, -60.f});
  gp_button(fail, "btn_Menu", "Menu", &GamePlay::Menu, gp, kCentre, {0.f, -140.f});
  gp.levelFailPanel = fail;

  GameObject& complete = make_panel(canvas, "levelCompletePanel", false);
  make_text(complete, "Title", "LEVEL COMPLETE", kCentre, {0.f, 250.f}, {800.f, 80.f}, 56.f);
  auto& stars = complete.add_component<CompleteStars>();
  Handle<GameObject>* star_fields[3] = {&stars.star1, &stars.star2, &stars.star3};
  for (int i = 0; i < 3; ++i) {
    engine::Image& star =
        make_image(complete, ("star" + std::to_string(i + 1)).c_str(), kGold, kCentre,
                   {-140.f + 140.f * static_cast<float>(i), 140.f}, {110.f, 110.f}, "star");
    star.game_object().set_active(false);
    *star_fields[i] = star.game_object();
  }
  GameObject& coins_block = make_group(complete, "Coins", false);
  make_image(coins_block, "Icon", kGold, kCentre, {-80.f, 40.f}, {56.f, 56.f}, "coin");
  make_text(coins_block, "Text", "0", kCentre, {40.f, 40.f}, {200.f, 56.f}, 38.f);
  stars.Coins = coins_block;
  stars.restart = gp_button(complete, "btn_Restart", "Restart", &GamePlay::Restart, gp, kCentre,
                            {-270.f, -80.f});
  stars.next = gp_button(complete, "btn_Next", "Next", &GamePlay::Next, gp, kCentre, {0.f, -80.f});
  gp_button(complete, "btn_Menu", "Menu", &GamePlay::Menu, gp, kCentre, {270.f, -80.f});
  make_reward_button(complete, "reward_DOUBLE_REWARD", "Video: double coins",
                     RewardType::DOUBLE_REWARD, "DoubleReward", kCentre, {-180.f, -170.f},
                     {330.f, 64.f});
  make_reward_button(complete, "reward_EXTRA_REWARD", "Video: +30 coins", RewardType::EXTRA_REWARD,
                     "ExtraReward", kCentre, {180.f, -170.f}, {330.f, 64.f});
  complete.add_component<LevelLock>();
  // This run's time against the best (the recorder keeps both).
  auto& times = complete.add_component<CompleteTimes>();
  times.runTime = make_text(complete, "RunTime", "", kCentre, {-300.f, -20.f}, {280.f, 44.f}, 30.f);
  times.bestTime = make_text(complete, "BestTime", "", kCentre, {0.f, -20.f}, {280.f, 44.f}, 30.f);
  times.difference =
      make_text(complete, "BestDifference", "", kCentre, {300.f, -20.f}, {280.f, 44.f}, 30.f);
  engine::Text& new_best =
      make_text(complete, "NewBest", "NEW BEST!", kCentre, {330.f, 40.f}, {260.f, 50.f}, 34.f);
  new_best.color = kGold;
  new_best.bold = true;
  new_best.game_object().set_active(false);
  times.newBest = new_best.game_object();
  times.replay = make_button(complete, "btn_Replay", "Replay",
                             [h = Handle<GamePlay>(gp)] {
                               if (GamePlay* g = h.get())
                                 ReplayViewer::Watch(g->engine(), ReplayRecorder::current_run());
                             },
                             kCentre, {0.f, -260.f});
  gp.levelCompletePanel = complete;
  // The medals come after the complete panel: they are drawn over it.
  gp.Gold = medal(canvas, "Gold", kGold, "GOLD");
  gp.Silver = medal(canvas, "Silver", kSilver, "SILVER");
  gp.Bronze = medal(canvas, "Bronze", kBronze, "BRONZE");

  GameObject& rate = make_panel(canvas, "ratePanel", false, {0.f, 0.f, 0.f, 0.9f});
  make_text(rate, "Text", "Enjoying the game? Rate us!", kCentre, {0.f, 80.f}, {800.f, 70.f}, 40.f);
  gp_button(rate, "btn_RateUs", "Rate", &GamePlay::RateUs, gp, kCentre, {-140.f, -40.f});
  gp_button(rate, "btn_closeFailPanel", "Later", &GamePlay::closeFailPanel, gp, kCentre,
            {140.f, -40.f});
  stars.ratePanel = rate;
  gp.ratePanel = rate;

  GameObject& loading = make_panel(canvas, "loadingAds", false, {0.f, 0.f, 0.f, 0.8f});
  make_text(loading, "Text", "Loading...", kCentre, {0.f, 0.f}, {400.f, 70.f}, 44.f);
  gp.loadingAds = loading;

  // The time-out text hides behind every panel that covers the level. Levels without the clock
  // have nothing to hide, and nothing to show again when a panel closes.
  if (timeout)
    for (GameObject* p : {&pause, &fail, &complete}) p->add_component<New>().Timer = level_time_box;

  // Timed interstitials, never over a result, the pause, the trial-car offer or the rating ask.
  auto& timer = eng.create_object("InterstitialTimer").add_component<remotevaluehandlerbytimer>();
  timer.AdLoading = loading;
  timer.objectsToCkeck = {Handle<GameObject>(complete), Handle<GameObject>(fail),
                          Handle<GameObject>(pause), Handle<GameObject>(free_car),
                          Handle<GameObject>(rate)};
  // No banner while the game is paused (the pause brings its interstitial). Not on the trial-car
  // offer: it opens in the same start as the level's own banner calls, which come after it and
  // would show the banner again.
  pause.add_component<BannerAds>();

  // --- cameras, fireworks sound, the player car's parts --------------------------------------
  GameObject& finish_cam = eng.create_object("FinishCam");
  finish_cam.add_component<engine::Camera>().depth = 1.f;
  finish_cam.set_active(false);
  // The celebration and the result are watched, not driven: the read-outs leave the screen.
  // The gauges' own object stays active, so they go on reading the run (0 m to go).
  auto& finish_hud = eng.create_object("FinishShowHud").add_component<FinishShowHud>();
  for (GameObject* o : {&coin_box, &level_time_box, &speed_box, &progress_box, &checkpoint_box,
                        &run_box, parts.timer_text})
    if (o) finish_hud.readouts.emplace_back(o);
  finish_hud.finishCamera = finish_cam;
  finish_hud.completePanel = complete;
  GameObject& finish_sound = eng.create_object("FireSound");
  sound(finish_sound, "finish");

  // Records the run for its best time, replay and ghost.
  auto& recorder = eng.create_object("ReplayRecorder").add_component<ReplayRecorder>();
  for (GameObject* car : parts.cars) recorder.cars.emplace_back(car);
  // The best run of this level as a see-through car, when there is one.
  auto& ghost = eng.create_object("Ghost").add_component<GhostCar>();
  for (GameObject* car : parts.cars) ghost.cars.emplace_back(car);

  // Watching a finished run again: its car on the run's poses, and the camera choice.
  GameObject& view_car_go = eng.create_object("ReplayCar");
  auto& view_car = view_car_go.add_component<GhostCar>();
  view_car.cars = ghost.cars;
  view_car.alpha = 1.f;
  view_car.best_of_level = false;
  view_car.follow_run = false;
  view_car_go.set_active(false);
  auto& viewer = eng.create_object("ReplayViewer").add_component<ReplayViewer>();
  viewer.viewCar = view_car;
  viewer.mainCamera = parts.main_camera;
  for (GameObject* o : {&buttons, canvas.find_child("btn_Pause"), &coin_box, &level_time_box,
                        &gauges_box, parts.timer_text, canvas.find_child("btn_CamChange")})
    if (o) viewer.hideWhileWatching.emplace_back(o);
  GameObject& controls = make_group(canvas, "ReplayControls", false);
  make_text(controls, "Title", "REPLAY", kTopLeft, {130.f, -50.f}, {220.f, 60.f}, 40.f);
  viewer.viewLabel =
      make_text(controls, "ViewLabel", "", kTopLeft, {130.f, -100.f}, {220.f, 40.f}, 26.f);
  const char* view_buttons[ReplayViewer::kViewCount][2] = {
      {"btn_ViewDriven", "As driven"}, {"btn_ViewChase", "Chase"}, {"btn_ViewBonnet", "Bonnet"},
      {"btn_ViewFar", "Far"},          {"btn_ViewSide", "Side"},   {"btn_ViewTv", "TV"}};
  for (int v = 0; v < ReplayViewer::kViewCount; ++v)
    make_button(controls, view_buttons[v][0], view_buttons[v][1],
                [h = Handle<ReplayViewer>(viewer), v] {
                  if (ReplayViewer* r = h.get()) r->SetView(v);
                },
                kTop, {-375.f + 150.f * static_cast<float>(v), -50.f}, {140.f, 60.f});
  make_button(controls, "btn_Back", "Back",
              [h = Handle<ReplayViewer>(viewer)] {
                if (ReplayViewer* r = h.get()) r->Back();
              },
              kBottomLeft, {130.f, 60.f}, {200.f, 64.f});
  viewer.controls = controls;

  // The effects' particles: a fixed set made now and reused for every effect of the level.
  const fx::EffectPools pools = fx::make_effect_pools(eng);
  if (GameObject* fireworks = eng.find_with_tag("fireworks"))
    fx::add_celebration(*fireworks, recorder.cars, *pools.celebration);

  fx::add_car_marks(eng, parts.cars);

  GameObject* arrow1 = parts.played_level ? parts.played_level->find_child("arrow1") : nullptr;
  GameObject* arrow2 = parts.played_level ? parts.played_level->find_child("arrow2") : nullptr;
  for (GameObject* car : parts.cars) {
    auto& ps = car->add_component<PlayerScript>();
    ps.BreakBtn = manager.brake;
    ps.GamePlayButtons = buttons;
    ps.Cam = finish_cam;
    ps.mainCam = parts.main_camera;
    ps.FireSound = finish_sound;
    // The crash throws particles from the shared pools: the car stays in view through it.
    const fx::CrashEffects crash = fx::add_crash_effects(eng, *car, pools);
    ps.myExplosion = crash.blast;
    ps.myParticals = crash.smoke;
    ps.coinSparkles = pools.sparkle;
    ps.explosionSound = sound(*car, "explosion");
    ps.coinSound = sound(*car, "coin");
    ps.arrow1 = arrow1;
    ps.arrow2 = arrow2;
    ps.Coins = coin_text;
    auto& cc = car->add_component<CheckpointController>();
    cc.msg = checkpoint_msg;
    cc.checkpointSound = sound(*car, "checkpoint");
  }
}

}  // namespace game
