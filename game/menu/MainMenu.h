// The menu controller: command words, panels by position, showroom, loading into a level.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "game/menu/VehicleData.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine
enum class MenuPanel : int {
  Loading,
  Main,
  CheckpointLevels,
  Exit,
  Settings,
  Agreement,
  Showroom,
  Rim,
  DailyReward,
  FreeCoins,
  UnlockCar,
  MoreGames,
  Credits,
  ChallengingLevels,
  ModeSelection,
};

class MainMenu final : public engine::Behaviour {
 public:
  enum mode { checkpoint = 0, challenging = 1, free = 2, bonus = 3, TimerMode = 4 };

  // Current selections (process-wide; reset on relaunch).
  static int levelNo;
  static int soundNo;
  static int carNumber;
  static mode myMode;
  static bool isNext;
  static bool isMenu;
  static engine::Handle<MainMenu> Instance;

  // Scene references (wired by the menu scene). Panels are this object's children by position
  // (MenuPanel).
  engine::Handle<engine::GameObject> car1, car2, car3, car4, car5, car6, car7, car8;
  engine::Handle<engine::GameObject> progress_1, progress_2, progress_3, progress_4, progress_5,
      progress_6, progress_7, progress_8;
  engine::Handle<engine::GameObject> purchase1, purchase2, purchase3, purchase4, purchase5,
      purchase6, purchase7;
  engine::Handle<engine::GameObject> MidPoint, leftPos, rightPos, left, right;
  engine::Handle<engine::Text> totalCoins;
  engine::Handle<engine::Text> CoinsCars;
  engine::Handle<engine::GameObject> SoundOn, SoundOff, SoundOnImg, SoundOffImage;
  engine::Handle<engine::GameObject> mainClip, selectionCam, LiveMenu, carCam, noInternet;
  engine::Handle<engine::GameObject> RimPanel, RimsButton, RimPanelBack;
  engine::Handle<engine::GameObject> loadingAds;
  engine::Handle<engine::GameObject> notEnoughMsg, successMsg, coinsMsg;
  engine::Handle<engine::GameObject> tryCarWithAd1, tryCarWithAd2;
  engine::Handle<engine::AudioSource> clickSound;  ///< the audio source on this object
  /// The showroom's select control: interactable only for a car the player may drive.
  engine::Handle<engine::Button> selectButton;
  /// Rim records of the eight showroom cars (CarIndex = car number).
  std::vector<VehicleData> vehicleData;
  /// External pages of "rateus", "more" and "policy" (the scene sets them from the build's
  /// settings).
  std::string storePageUrl, developerPageUrl, privacyPolicyUrl;

  // Day-long unlock state of this menu visit.
  bool secondCarUnlocked = false;
  bool thirdCarUnlocked = false;

  void MenuSelection(std::string_view str);
  void SelectCar();
  void CarNumberIncrease();
  void CarNumberDecrease();
  void BuyMethod();
  void coinsMsgShow();
  void RimsButtonClick();
  void RimsBackButtonClick();
  void UnlockCarFor24h(std::string_view id);
  /// A rim choice of the rim panel: shows and stores rim `rim` on the shown car.
  void RimSelect(int rim);

  engine::Task load_Loading();
  engine::Task loadBanner();
  engine::Task successLoad();
  engine::Task NotEnoughLoad();
  engine::Task load();

  void Awake() override;
  void Start() override;
  void Update() override;

  /// Panel at a fixed child position (nullptr if the scene has fewer children).
  engine::GameObject* panel(int position) const;
  engine::GameObject* panel(MenuPanel which) const { return panel(static_cast<int>(which)); }

 private:
  void show_panel(MenuPanel which, bool on);
  bool panel_active(MenuPanel which) const;
  void play_click();
  void show_sound_state(bool sound_on);
  std::array<const engine::Handle<engine::GameObject>*, 8> cars() const;
  std::array<const engine::Handle<engine::GameObject>*, 8> progresses() const;
  std::array<const engine::Handle<engine::GameObject>*, 7> purchases() const;
  void place_cars_at(const engine::Handle<engine::GameObject>& spot);
  void set_price_label(std::string_view text);
  bool car_usable(int car) const;
  void refresh_select_control();
  void show_stored_rims(int car);
};
