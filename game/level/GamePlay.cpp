// The level controller. Every way out of a level (pause, restart, menu, next, completion,
// failure, continue) goes through here; the result panels open through short delayed sequences.
#include "game/level/GamePlay.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/ads/AdsManager.h"
#include "game/ads/NativeAds.h"
#include "game/level/CarSelection.h"
#include "game/level/CheckpointController.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "game/replay/ReplayRecorder.h"
#include "game/state/scene_index.h"
#include "game/state/settings.h"
#include "game/track/level_util.h"
#include "sdk/mediation.h"
#include "sdk/services.h"
#include "vehicle/vehicle.h"

using level_util::set_shown;

engine::Handle<GamePlay> GamePlay::Instance;
bool GamePlay::isCheck = false;
float GamePlay::timeRemaining = -100.f;
int GamePlay::PreviousCar = -1;
int GamePlay::lockLevelNo = -1;
// These statics outlive the scene loads that replace the controller, which is how a trial car, the
// clock and the free-car lock carry from one run of a level to the next.
static engine::ResetOnRelaunch reset_instance{"GamePlay::Instance", GamePlay::Instance};
static engine::ResetOnRelaunch reset_is_check{"GamePlay::isCheck", GamePlay::isCheck};
static engine::ResetOnRelaunch reset_time_remaining{"GamePlay::timeRemaining",
                                                    GamePlay::timeRemaining};
static engine::ResetOnRelaunch reset_previous_car{"GamePlay::PreviousCar", GamePlay::PreviousCar};
static engine::ResetOnRelaunch reset_lock_level_no{"GamePlay::lockLevelNo", GamePlay::lockLevelNo};

namespace {

constexpr int kContinuePrice = 20;
// LevelSeletion::selectLevel tests for exactly this value, with its own literal, before it starts
// the clock, so the two have to change together.
constexpr float kNoTimedRun = -100.f;

// The trial-car candidates, checked in this order under the garage's ownership keys.
constexpr int kFirstCandidate = 2;
constexpr int kLastCandidate = 5;

// Lowest candidate whose ownership key does not hold 1, or -1 when all are owned. With 2 and 3
// owned it gives 4.
int first_candidate_not_owned(engine::SaveStore& prefs) {
  for (int car = kFirstCandidate; car <= kLastCandidate; ++car)
    if (prefs.get_int(level_util::ownership_key(car)) != 1) return car;
  return -1;
}

}  // namespace

void GamePlay::Awake() {
  if (!clickSound) clickSound = game_object().get_component<engine::AudioSource>();
}

void GamePlay::Start() {
  engine::Engine& eng = engine();
  engine::SaveStore& prefs = eng.prefs();

  // The free car is offered on levels 3, 6, 9 and so on. lockLevelNo keeps a restart of the same
  // level from offering it again; loadComplete and loadFail clear the lock.
  if (MainMenu::levelNo % 3 == 0 && MainMenu::levelNo != lockLevelNo) {
    lockLevelNo = MainMenu::levelNo;
    if (first_candidate_not_owned(prefs) != -1) set_shown(freeCarPanel, true);
  }

  eng.platform().set_never_sleep(true);

  if (prefs.get_int("uiTutorialShown") == 0) {
    set_shown(uiTurorialPanel, true);
    set_shown(GamePlayButtons, false);
    prefs.set_int("uiTutorialShown", 1);
  }

  Instance = this;
  MainMenu::isNext = false;
  MainMenu::isMenu = false;
  eng.time().set_time_scale(1.f);

  if (MainMenu::soundNo == 1)
    eng.audio().set_volume(1.f);
  else if (MainMenu::soundNo == 0)
    eng.audio().set_volume(0.f);

  apply_control_layout(prefs.get_int("control") == 1);
  AdsManager::Call(eng, &AdsManager::HideBannerTopRight);
  AdsManager::Call(eng, &AdsManager::HideBannerTopLeft);
  AdsManager::Call(eng, &AdsManager::HideBannerBottomLeftLarge);
  AdsManager::Call(eng, &AdsManager::ShowBannerSmart);
}

void GamePlay::click() {
  if (engine::AudioSource* s = clickSound.get()) s->play();
}

void GamePlay::reload_level() { engine().load_scene(engine().active_scene_index()); }

void GamePlay::apply_control_layout(bool steering_wheel) {
  if (vehicle::MobileButtonsManager* m = obj.get()) m->accelerator = steering_wheel ? nos2 : nos1;
  set_shown(SteerBtn, !steering_wheel);
  set_shown(TouchBtn, steering_wheel);
}

void GamePlay::Pause() { start_coroutine(loadPause()); }

engine::Task GamePlay::loadPause() {
  // The wait below counts game time, so at a scale of 0.1 its 0.2 s last about 2 s on the clock.
  engine().time().set_time_scale(0.1f);
  set_shown(loadingAds, true);
  co_await engine::wait_for_seconds(0.2f);
  set_shown(loadingAds, false);
  click();
  // The full stop has to follow the wait: at a scale of 0 game time stands still and the wait
  // would not end.
  engine().time().set_time_scale(0.f);
  set_shown(pausePanel, true);
  AdsManager::Call(engine(), &AdsManager::GamePlay);
}

void GamePlay::Resume() {
  click();
  engine().time().set_time_scale(1.f);
  set_shown(pausePanel, false);
}

void GamePlay::Restart() {
  if (LevelSeletion* sel = LevelSeletion::Instance.get()) sel->LevelCoins = 0;
  click();
  engine().time().set_time_scale(1.f);
  timeRemaining = kNoTimedRun;
  reload_level();
}

void GamePlay::Menu() {
  click();
  engine().time().set_time_scale(1.f);
  MainMenu::isMenu = true;
  engine().load_scene(game::kMenuSceneIndex);
  timeRemaining = kNoTimedRun;
}

void GamePlay::Next() {
  if (next_taken_) return;
  next_taken_ = true;
  if (LevelSeletion* sel = LevelSeletion::Instance.get()) sel->LevelCoins = 0;
  click();
  engine().time().set_time_scale(1.f);
  timeRemaining = kNoTimedRun;
  switch (MainMenu::myMode) {
    case MainMenu::checkpoint:
    case MainMenu::challenging: {
      // The lengths of the two level lists, matching level_entry in LevelSeletion.cpp. Checkpoint
      // level 19 goes on to 20; from 20 the menu is loaded with isNext set.
      const int last = MainMenu::myMode == MainMenu::checkpoint ? 20 : 10;
      if (MainMenu::levelNo < last) {
        MainMenu::levelNo += 1;
        reload_level();
      } else {
        MainMenu::isNext = true;
        engine().load_scene(game::kMenuSceneIndex);
      }
      break;
    }
    case MainMenu::TimerMode:
    case MainMenu::bonus:
      // The menu's loading sequence ends by loading the level scene again. Its controller is
      // gone while a level is loaded, so without it the level scene is loaded directly.
      if (MainMenu* menu = MainMenu::Instance.get())
        menu->start_coroutine(menu->load_Loading());
      else
        engine().load_scene(game::kLevelSceneIndex);
      break;
    case MainMenu::free:
      break;
  }
}

void GamePlay::LevelComplete() { start_coroutine(loadComplete()); }

engine::Task GamePlay::loadComplete() {
  lockLevelNo = -1;
  engine().time().set_time_scale(0.1f);
  set_shown(loadingAds, true);
  co_await engine::wait_for_seconds(0.2f);
  set_shown(loadingAds, false);
  // Hands back the player's own car after a trial: with PreviousCar 1 and trial car 3, carNumber
  // becomes 1 again. The -1 then lets GiveFreeCar store a car anew.
  if (PreviousCar != -1) {
    MainMenu::carNumber = PreviousCar;
    PreviousCar = -1;
  }
  // Normal speed returns before result_panel_ads, whose 0.2 s wait would otherwise stretch to 2 s.
  engine().time().set_time_scale(1.f);
  // The panel's components record the completion (the progress key, with any coins of the
  // level still waiting to be written) in one commit.
  engine().prefs().transaction([this](engine::SaveStore&) { set_shown(levelCompletePanel, true); });
  timeRemaining = kNoTimedRun;
  co_await result_panel_ads();
}

void GamePlay::LevelFail() {
  ReplayRecorder::level_failed();
  // This path leaves timeRemaining and lockLevelNo alone, so a timed run goes on from the time
  // left and level 3 does not offer the free car twice.
  if (MainMenu::levelNo <= 3) {
    // Early levels continue on their own: back to the last checkpoint (or the start) at once.
    isCheck = true;
    CheckpointController::isCheckpoint = false;
    reload_level();
    return;
  }
  start_coroutine(loadFail());
}

engine::Task GamePlay::result_panel_ads() {
  co_await engine::next_frame();
  if (NativeAds* native = NativeAds::FirstActive(engine())) native->RequestNativeAd();
  sdk::services(engine()).mediation.load_rewarded();
  co_await engine::wait_for_seconds(0.2f);
  AdsManager::Call(engine(), &AdsManager::GamePlay);
}

// PreviousCar is not touched here, unlike in loadComplete, so a trial car stays for the next
// attempt. The clock is cleared, so a retry of a timed run starts with the full time.
engine::Task GamePlay::loadFail() {
  engine().time().set_time_scale(1.f);
  set_shown(loadingAds, true);
  timeRemaining = kNoTimedRun;
  lockLevelNo = -1;
  co_await engine::wait_for_seconds(0.2f);
  set_shown(loadingAds, false);
  set_shown(levelFailPanel, true);
  co_await result_panel_ads();
}

// Medal by seconds left: 120 gives Gold, 80 Silver, and below 50 there is none. PlayerScript calls
// this right after LevelComplete, which works because loadComplete clears timeRemaining only after
// its wait; an earlier reset would leave -100 here and no medal.
void GamePlay::TimerLevelLeague() {
  const float t = timeRemaining;
  engine::Handle<engine::GameObject> medal;
  if (t >= 120.f)
    medal = Gold;
  else if (t >= 75.f)
    medal = Silver;
  else if (t >= 50.f)
    medal = Bronze;
  engine::GameObject* m = medal.get();
  if (!m) return;
  m->set_active(true);
  if (engine::AudioSource* s = m->get_component<engine::AudioSource>()) s->play();
}

// Flips the saved choice and applies it to the vehicle input and the screen in the same call, so
// the three stay in step. Start reads the saved value back on the next load.
void GamePlay::ChangeControl() {
  engine::SaveStore& prefs = engine().prefs();
  if (prefs.get_int("control") != 0) {
    prefs.set_int("control", 0);
    vehicle::set_control_scheme(vehicle::ControlScheme::TouchButtons);
    apply_control_layout(false);
  } else {
    engine().log().info("Switch Control");
    prefs.set_int("control", 1);
    vehicle::set_control_scheme(vehicle::ControlScheme::SteeringWheel);
    apply_control_layout(true);
  }
}

// This method writes no ownership key: the car is lent, and loadComplete restores the earlier one.
// With car 2 owned it lends car 3; with all four candidates owned nothing changes.
void GamePlay::GiveFreeCar() {
  const int car = first_candidate_not_owned(engine().prefs());
  if (car == -1) return;
  // A second grant before a completion must not overwrite the player's own car with a trial car.
  if (PreviousCar == -1) PreviousCar = MainMenu::carNumber;
  MainMenu::carNumber = car;
  if (CarSelection* sel = carSelection.get()) sel->CarSelect();
}

// Both refusals come before anything is charged. With 19 coins loadMsg shows; with 50 coins but no
// checkpoint load2 shows; with 50 and a checkpoint the balance drops to 30 and the level reloads.
void GamePlay::SetPositionsOfPlayer() {
  engine::SaveStore& prefs = engine().prefs();
  const int coins = prefs.get_int("coins");
  if (coins < kContinuePrice) {
    start_coroutine(loadMsg());
    return;
  }
  if (!CheckpointController::isCheckpoint) {
    start_coroutine(load2());
    return;
  }
  engine().log().info("HIIIII");
  prefs.set_int("coins", coins - kContinuePrice);
  set_shown(levelFailPanel, false);
  engine().time().set_time_scale(1.f);
  isCheck = true;
  CheckpointController::isCheckpoint = false;
  reload_level();
}

// Unlike SetPositionsOfPlayer this reloads in every case and takes the price only if a checkpoint
// was reached: 50 coins become 30 with one and stay 50 without. Below 20 coins isCheck is left as
// it was.
void GamePlay::SetPositionsOfPlayer__2() {
  engine::SaveStore& prefs = engine().prefs();
  const int coins = prefs.get_int("coins");
  if (coins >= kContinuePrice) {
    engine().log().info("HIIIII");
    if (CheckpointController::isCheckpoint) prefs.set_int("coins", coins - kContinuePrice);
    set_shown(levelFailPanel, false);
    engine().time().set_time_scale(1.f);
    isCheck = true;
    CheckpointController::isCheckpoint = false;
  }
  start_coroutine(loadWaitMsg());
  reload_level();
}

void GamePlay::RateUs() {
  engine::Platform& platform = engine().platform();
  if (platform.reachability() == engine::Reachability::NotReachable) {
    start_coroutine(showNotice(noInternet));
    return;
  }
  platform.open_url(game::settings().store_page_url);
  set_shown(ratePanel, false);
}

// Closes ratePanel; levelFailPanel stays as it is.
void GamePlay::closeFailPanel() { set_shown(ratePanel, false); }

// The handle comes by value because the sequence outlives the call that started it and needs its
// own copy after the wait.
engine::Task GamePlay::showNotice(engine::Handle<engine::GameObject> notice) {
  set_shown(notice, true);
  co_await engine::wait_for_seconds(2.f);
  set_shown(notice, false);
}

engine::Task GamePlay::loadMsg() { return showNotice(myMsg); }
engine::Task GamePlay::load2() { return showNotice(msg2); }
engine::Task GamePlay::loadWaitMsg() { return showNotice(waitMsg); }
