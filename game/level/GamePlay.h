// The level controller: level start, pause, restart, menu, next, completion and failure.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class AudioSource;
}  // namespace engine

namespace vehicle {
class ButtonControl;
class MobileButtonsManager;
}  // namespace vehicle

class CarSelection;

class GamePlay final : public engine::Behaviour {
 public:
  // Process-wide fields (reset on relaunch).
  static engine::Handle<GamePlay> Instance;
  static bool isCheck;
  static float timeRemaining;  ///< -100 exactly = no timed run
  static int PreviousCar;      ///< -1 = no trial car
  static int lockLevelNo;      ///< -1 = none

  // Scene references.
  engine::Handle<engine::GameObject> pausePanel, levelFailPanel, levelCompletePanel, freeCarPanel,
      uiTurorialPanel, GamePlayButtons, SteerBtn, TouchBtn, ratePanel, loadingAds;
  engine::Handle<engine::GameObject> Gold, Silver, Bronze;
  engine::Handle<engine::GameObject> myMsg, msg2, waitMsg, noInternet;
  engine::Handle<CarSelection> carSelection;
  engine::Handle<vehicle::ButtonControl> nos1, nos2;
  engine::Handle<vehicle::MobileButtonsManager> obj;
  engine::Handle<engine::AudioSource> clickSound;

  void Pause();
  void Resume();
  void Restart();
  void Menu();
  void Next();
  void LevelComplete();
  void LevelFail();
  void TimerLevelLeague();
  void ChangeControl();
  void GiveFreeCar();
  void SetPositionsOfPlayer();
  void SetPositionsOfPlayer__2();
  void RateUs();
  void closeFailPanel();

  engine::Task loadPause();
  engine::Task loadComplete();
  engine::Task loadFail();
  engine::Task loadMsg();
  engine::Task load2();
  engine::Task loadWaitMsg();
  /// Shows a notice for 2 s of game time.
  engine::Task showNotice(engine::Handle<engine::GameObject> notice);

  /// Set by the car's finish sequence: the level is being completed (the time-out clock stops).
  bool finishStarted = false;

  void Awake() override;
  void Start() override;

 private:
  void click();
  void reload_level();
  /// The close of a result panel (complete or fail): the rewarded video loads on the next
  /// frame, the interstitial 0.2 s later.
  engine::Task result_panel_ads();
  /// Accelerator and visible layout for "control" 1 (steering wheel) or 0 (touch buttons).
  void apply_control_layout(bool steering_wheel);

  /// Next was pressed: this level controller takes no second press (two presses within one
  /// frame would skip a level). The next level's controller is a new one.
  bool next_taken_ = false;
};
