// The menu controller.
//
// Every menu button sends a command word to MenuSelection; panels are addressed by their
// position among this object's children (MenuPanel; the rim panel is switched through its
// RimPanel reference, the five panels after it not at all). The per-frame
// step refreshes the coin label, handles the back key and slides the shown car to MidPoint.
// The showroom (browse, prices, purchases), the rim panel and the day-long unlock share this
// controller. Nothing here creates scene objects; the scene wires every reference.
#include "game/menu/MainMenu.h"

#include <array>
#include <cctype>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/ui.h"
#include "game/ads/AdsManager.h"
#include "game/ads/PelmarAdsManager.h"
#include "game/state/scene_index.h"
#include "sdk/remote_config.h"
#include "sdk/services.h"
#include "vehicle/vehicle.h"

// Static, so that the choice made in the menu can be read without a menu object: TimerTest and
// LevelLock both read levelNo this way.
int MainMenu::levelNo = 0;
int MainMenu::soundNo = 0;
int MainMenu::carNumber = 0;
MainMenu::mode MainMenu::myMode = MainMenu::checkpoint;
// True makes Start open the level list of myMode with the showroom camera instead of the main
// view.
bool MainMenu::isNext = false;
bool MainMenu::isMenu = false;
engine::Handle<MainMenu> MainMenu::Instance;
static engine::ResetOnRelaunch reset_level_no{"MainMenu::levelNo", MainMenu::levelNo};
static engine::ResetOnRelaunch reset_sound_no{"MainMenu::soundNo", MainMenu::soundNo};
static engine::ResetOnRelaunch reset_car_number{"MainMenu::carNumber", MainMenu::carNumber};
static engine::ResetOnRelaunch reset_my_mode{"MainMenu::myMode", MainMenu::myMode};
static engine::ResetOnRelaunch reset_is_next{"MainMenu::isNext", MainMenu::isNext};
static engine::ResetOnRelaunch reset_is_menu{"MainMenu::isMenu", MainMenu::isMenu};
static engine::ResetOnRelaunch reset_instance{"MainMenu::Instance", MainMenu::Instance};

namespace {

using engine::GameObject;
using engine::Handle;

// An empty handle is skipped silently, so a reference the scene leaves unwired does not stop the
// rest of a panel switch.
void show(const Handle<GameObject>& h, bool on) {
  if (GameObject* o = h.get()) o->set_active(on);
}

// Cars 2 … 8: price in coins and the label shown while the car is not owned.
struct CarPrice {
  // The amount charged; it has to agree with the label beside it, which is all the player sees.
  int coins;
  const char* label;
};
// Indexed by car number minus 2: car 2 is entry 0 at 450 coins, car 8 is entry 6 at 1000.
// purchases() uses the same index, so the two orders must match.
constexpr std::array<CarPrice, 7> kPrices{{{450, "450$"},
                                           {550, "550$"},
                                           {600, "600$"},
                                           {700, "700$"},
                                           {750, "750$"},
                                           {850, "850$"},
                                           {1000, "1000$"}}};

// Ownership key of car n (2 … 8): "car" + (n − 1).
std::string ownership_key(int car) { return "car" + std::to_string(car - 1); }

// Trimmed, lower-case copy of a command word.
std::string normalise(std::string_view s) {
  // The word is the half-open range from b to e. A blank input ends with b equal to e and gives an
  // empty string, which matches no command.
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string out(s.substr(b, e - b));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "level1" … "level20" → 1 … 20; 0 for anything else (no sign, no leading zero).
int level_command(std::string_view word) {
  constexpr std::string_view prefix = "level";
  // Leaves one or two characters after the prefix, so the bare word "level" and "level100" are
  // both refused before any digit is read.
  if (word.size() <= prefix.size() || word.size() > prefix.size() + 2) return 0;
  if (word.substr(0, prefix.size()) != prefix) return 0;
  std::string_view digits = word.substr(prefix.size());
  if (digits.front() == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    // For "level17" n becomes 1, then 1 * 10 + 7 = 17.
    n = n * 10 + (c - '0');
  }
  // Two digits can reach 99, so "level21" is turned into 0 here and is then tried as an ordinary
  // command word.
  return n >= 1 && n <= 20 ? n : 0;
}

}  // namespace

// Gives nullptr for a position outside the child list; show_panel and panel_active both rely on
// that instead of checking the range themselves. Reordering the children in the scene changes
// which panel a position means.
engine::GameObject* MainMenu::panel(int position) const {
  const GameObject& self = game_object();
  if (position < 0 || static_cast<std::size_t>(position) >= self.child_count()) return nullptr;
  return self.child(static_cast<std::size_t>(position));
}

void MainMenu::show_panel(MenuPanel which, bool on) {
  if (GameObject* p = panel(which)) p->set_active(on);
}

bool MainMenu::panel_active(MenuPanel which) const {
  const GameObject* p = panel(which);
  return p && p->active_in_hierarchy();
}

void MainMenu::play_click() {
  if (engine::AudioSource* s = clickSound.get()) s->play();
}

// Switches the four objects as two opposite pairs. It touches neither the volume, soundNo nor the
// stored setting; callers set those that apply.
void MainMenu::show_sound_state(bool sound_on) {
  show(SoundOn, sound_on);
  show(SoundOff, !sound_on);
  show(SoundOnImg, !sound_on);
  show(SoundOffImage, sound_on);
}

void MainMenu::Awake() { Instance = this; }

// The order matters: the stored sound setting is applied before the volume is read back, and
// carNumber is set before the rims of that car are shown.
void MainMenu::Start() {
  engine::Engine& eng = engine();
  eng.platform().set_cursor_visible(true);
  eng.platform().set_cursor_locked(false);
  // TimerTest sets the scale to 0 when a level runs out of time; the menu sets normal speed
  // whatever the level left behind.
  eng.time().set_time_scale(1.f);
  carNumber = 1;

  // The stored codes are 1 for muted and 2 for full volume, as written by the "soundon" and
  // "soundoff" commands. Any other value leaves the engine's current volume alone.
  const int sound = eng.prefs().get_int("sound");
  if (sound == 1) eng.audio().set_volume(0.f);
  if (sound == 2) eng.audio().set_volume(1.f);

  // Read back from the engine rather than taken from the setting, so the icons and soundNo also
  // match the volume when no valid code was stored. A value between 0 and 1 changes neither.
  const float volume = eng.audio().volume();
  if (volume == 0.f) {
    show_sound_state(false);
    soundNo = 0;
  } else if (volume == 1.f) {
    show_sound_state(true);
    soundNo = 1;
  }

  if (!isNext) {
    show(selectionCam, false);
    show(LiveMenu, true);
    show(carCam, true);
  } else {
    if (myMode == checkpoint) show_panel(MenuPanel::CheckpointLevels, true);
    if (myMode == challenging) show_panel(MenuPanel::ChallengingLevels, true);
    show_panel(MenuPanel::Main, false);
    show_panel(MenuPanel::Agreement, false);
    show(mainClip, true);
    show(selectionCam, true);
    show(LiveMenu, false);
    show(carCam, false);
    // The showroom camera shows the car straight away, without a pass through SelectCar.
    show_stored_rims(carNumber);
  }

  if (isMenu) {
    // Cleared as it is used, so the banner change runs once for each time the flag is set.
    isMenu = false;
    AdsManager::Call(eng, &AdsManager::HideBannerSmart);
    AdsManager::Call(eng, &AdsManager::ShowBannerTopLeft);
    AdsManager::Call(eng, &AdsManager::ShowBannerTopRight);
  }
}

void MainMenu::Update() {
  engine::Engine& eng = engine();
  // Read from the store every frame, so a purchase shows up here without BuyMethod having to
  // update the label.
  if (engine::Text* label = totalCoins.get()) label->set_int(eng.prefs().get_int("coins"));

  // Not over the agreement: it has to be answered first, and a confirmation opened under it
  // would greet the player after "agree".
  if (eng.platform().back_key_held() && panel_active(MenuPanel::Main) &&
      !panel_active(MenuPanel::Agreement)) {
    // Hiding Main below also makes this condition false, so a key held over several frames opens
    // the confirmation once, until Main is shown again.
    play_click();
    show_panel(MenuPanel::Exit, true);
    show_panel(MenuPanel::Main, false);
    AdsManager::Call(eng, &AdsManager::ShowBannerBottomLeftLarge);
  }

  if (const GameObject* mid = MidPoint.get()) {
    const glm::vec3 target = mid->transform().position();
    for (const Handle<GameObject>* car : cars()) {
      GameObject* c = car->get();
      // Hidden cars stay where place_cars_at put them; only a car on show slides.
      if (!c || !c->active_in_hierarchy()) continue;
      const glm::vec3 p = c->transform().position();
      // Covers a fifth of the remaining gap on each call: 10 units become 8, then 6.4, so the car
      // slows down as it gets near.
      c->transform().set_position(p + 0.2f * (target - p));
    }
  }
}

void MainMenu::MenuSelection(std::string_view str) {
  // Commands are compared in this form, so " Play " and "play" do the same. The click sounds
  // before any matching, even for an unknown word.
  const std::string word = normalise(str);
  play_click();
  engine::Engine& eng = engine();

  // The result doubles as the test: 0 means "not a level word" and goes on to the named commands.
  // myMode is left as the mode selection set it.
  if (const int level = level_command(word)) {
    levelNo = level;
    start_coroutine(load_Loading());
  } else if (word == "play") {
    show_panel(MenuPanel::Main, false);
    show_panel(MenuPanel::Showroom, true);
    // Must come before SelectCar, which takes the car to show from carNumber.
    carNumber = 1;
    SelectCar();
    show(selectionCam, true);
    show(LiveMenu, false);
    show(carCam, false);
    // The showroom is already on screen by now, so a switched-off flag or a missing ad manager
    // only skips the ad.
    if (sdk::services(eng).remote_config.get_bool("TLX572_play_interstitial")) {
      eng.log().info("9999999999999");
      if (PelmarAdsManager* ads = PelmarAdsManager::instance.get()) {
        ads->showInterstitialAd();
        eng.log().info("8888888888888");
      }
    }
  } else if (word == "select") {
    show(RimPanel, false);
    show_panel(MenuPanel::Showroom, false);
    show_panel(MenuPanel::ModeSelection, true);
  } else if (word == "backfromcar") {
    show(car1, false);
    show_panel(MenuPanel::Showroom, false);
    show_panel(MenuPanel::Main, true);
    show(selectionCam, false);
    show(LiveMenu, true);
    show(carCam, true);
  } else if (word == "backfrommode") {
    show_panel(MenuPanel::Showroom, true);
    show_panel(MenuPanel::ModeSelection, false);
  } else if (word == "checkpoint") {
    // Kept for the level word that follows; LevelLock later picks the progress key "levels" or
    // "levels2" by this mode.
    myMode = checkpoint;
    show_panel(MenuPanel::CheckpointLevels, true);
    show_panel(MenuPanel::ModeSelection, false);
  } else if (word == "challenging") {
    myMode = challenging;
    show_panel(MenuPanel::ModeSelection, false);
    show_panel(MenuPanel::ChallengingLevels, true);
  } else if (word == "backfromlevel") {
    show_panel(MenuPanel::ModeSelection, true);
    show_panel(MenuPanel::CheckpointLevels, false);
  } else if (word == "backfromlevel2") {
    show_panel(MenuPanel::ModeSelection, true);
    show_panel(MenuPanel::ChallengingLevels, false);
  } else if (word == "backfromtimer") {
    show_panel(MenuPanel::ModeSelection, true);
  } else if (word == "timermode") {
    myMode = TimerMode;
    // This mode starts straight from the mode selection without a level list, so the number is set
    // here rather than by a level word.
    levelNo = 5;
    start_coroutine(load_Loading());
  } else if (word == "bonus") {
    myMode = bonus;
    levelNo = 5;
    start_coroutine(load_Loading());
  } else if (word == "free") {
    myMode = free;
    show_panel(MenuPanel::Exit, false);
    start_coroutine(load_Loading());
  } else if (word == "setting") {
    show_panel(MenuPanel::Settings, true);
    show_panel(MenuPanel::Main, false);
    AdsManager::Call(eng, &AdsManager::ShowBannerBottomLeftLarge);
  } else if (word == "cont") {
    show_panel(MenuPanel::Settings, false);
    show_panel(MenuPanel::Main, true);
    // Takes down the banner that "setting" put up.
    AdsManager::Call(eng, &AdsManager::HideBannerBottomLeftLarge);
  } else if (word == "tilt") {
    show_panel(MenuPanel::Settings, false);
    show_panel(MenuPanel::Main, true);
  } else if (word == "touch" || word == "steer") {
    show_panel(MenuPanel::Showroom, false);
    show_panel(MenuPanel::Main, true);
    // Only "touch" and "steer" reach this branch, so anything but "touch" means the steering
    // wheel.
    vehicle::set_control_scheme(word == "touch" ? vehicle::ControlScheme::TouchButtons
                                                : vehicle::ControlScheme::SteeringWheel);
  } else if (word == "soundon") {
    // The button shown while sound is on mutes it.
    eng.audio().set_volume(0.f);
    soundNo = 0;
    eng.prefs().set_int("sound", 1);
    show_sound_state(false);
  } else if (word == "soundoff") {
    eng.audio().set_volume(1.f);
    soundNo = 1;
    eng.prefs().set_int("sound", 2);
    show_sound_state(true);
  } else if (word == "exit") {
    // Ignored unless Main is showing, so the confirmation cannot be opened from another panel by
    // this word.
    if (panel_active(MenuPanel::Main)) {
      play_click();
      show_panel(MenuPanel::Exit, true);
      show_panel(MenuPanel::Main, false);
    }
  } else if (word == "yes") {
    eng.platform().quit();
  } else if (word == "no") {
    show_panel(MenuPanel::Exit, false);
    show_panel(MenuPanel::Main, true);
    AdsManager::Call(eng, &AdsManager::HideBannerBottomLeftLarge);
  } else if (word == "agree") {
    show_panel(MenuPanel::Main, true);
    show_panel(MenuPanel::Agreement, false);
    show(mainClip, true);
  } else if (word == "missions") {
    show_panel(MenuPanel::Agreement, true);
  } else if (word == "policy" || word == "rateus" || word == "more") {
    // Without a connection the notice is shown in place of opening a page.
    if (eng.platform().reachability() == engine::Reachability::NotReachable) {
      show(noInternet, true);
    } else {
      // The last case is "more", the only word left of the three admitted above.
      eng.platform().open_url(word == "policy"   ? privacyPolicyUrl
                              : word == "rateus" ? storePageUrl
                                                 : developerPageUrl);
    }
  }
}

// Takes about five seconds: the notice stays for two, then the interstitial is requested, and the
// level scene loads three seconds later. The level lists and the mode selection are hidden first,
// as starts come from those panels.
engine::Task MainMenu::load_Loading() {
  show(loadingAds, true);
  show_panel(MenuPanel::CheckpointLevels, false);
  show_panel(MenuPanel::ChallengingLevels, false);
  show_panel(MenuPanel::ModeSelection, false);
  show_panel(MenuPanel::Loading, true);
  // Started as its own coroutine and not awaited, so the banner does not hold up the waits below.
  start_coroutine(loadBanner());
  co_await engine::wait_for_seconds(2.f);
  show(loadingAds, false);
  AdsManager::Call(engine(), &AdsManager::ShowInterstitial);
  co_await engine::wait_for_seconds(3.f);
  // The same scene index serves every level and mode, so the choice reaches the level only through
  // the static fields such as levelNo and myMode.
  engine().load_scene(game::kLevelSceneIndex);
}

engine::Task MainMenu::loadBanner() {
  co_await engine::wait_for_seconds(0.f);
  AdsManager::Call(engine(), &AdsManager::ShowBannerBottomLeftLarge);
}

// Entry i is car i + 1. The pointers refer to this object's own members, so the array must not
// outlive the menu.
std::array<const engine::Handle<engine::GameObject>*, 8> MainMenu::cars() const {
  return {&car1, &car2, &car3, &car4, &car5, &car6, &car7, &car8};
}

std::array<const engine::Handle<engine::GameObject>*, 8> MainMenu::progresses() const {
  return {&progress_1, &progress_2, &progress_3, &progress_4,
          &progress_5, &progress_6, &progress_7, &progress_8};
}

// Seven entries, because car 1 has no purchase object: purchase1 belongs to car 2, which is why
// callers index with the car number minus 2.
std::array<const engine::Handle<engine::GameObject>*, 7> MainMenu::purchases() const {
  return {&purchase1, &purchase2, &purchase3, &purchase4, &purchase5, &purchase6, &purchase7};
}

void MainMenu::set_price_label(std::string_view text) {
  if (engine::Text* t = CoinsCars.get()) t->set_text(text);
}

// Car 1 is free to use; numbers outside 1 to 8 are refused before a key is built from them.
bool MainMenu::car_usable(int car) const {
  if (car == 1) return true;
  if (car < 2 || car > 8) return false;
  // An unset flag does not refuse the car but falls through to the ownership key, so a day's
  // unlock adds to ownership and never replaces it.
  if (car == 2 && secondCarUnlocked) return true;
  if (car == 3 && thirdCarUnlocked) return true;
  return engine().prefs().get_int(ownership_key(car)) == 1;
}

// Has to run after each change of carNumber, ownership or a day unlock, since nothing refreshes
// the button per frame. SelectCar, BuyMethod and UnlockCarFor24h do so.
void MainMenu::refresh_select_control() {
  // A car the player neither owns nor has unlocked for a day cannot be taken into a level.
  if (engine::Button* b = selectButton.get()) b->interactable = car_usable(carNumber);
}

// Brings the showroom in line with carNumber, so callers change the number first. A number outside
// 1 to 8 changes nothing, which also protects the table lookups below.
void MainMenu::SelectCar() {
  const int k = carNumber;
  if (k < 1 || k > 8) return;
  const auto all_cars = cars();
  const auto displays = progresses();
  // Switches every car and its progress display in one pass, so exactly the entry at k - 1 is on
  // and whichever was shown before goes off.
  for (int i = 0; i < 8; ++i) {
    show(*all_cars[i], i == k - 1);
    show(*displays[i], i == k - 1);
  }
  if (k == 1) {
    set_price_label({});
  } else {
    const bool unlocked_for_day = (k == 2 && secondCarUnlocked) || (k == 3 && thirdCarUnlocked);
    if (engine().prefs().get_int(ownership_key(k)) == 1 || unlocked_for_day) {
      set_price_label({});
      show(*purchases()[k - 2], false);
    } else {
      // Car 5 reads entry 3 and shows "700$".
      set_price_label(kPrices[k - 2].label);
    }
  }
  show_stored_rims(k);
  refresh_select_control();
}

void MainMenu::CarNumberIncrease() {
  play_click();
  if (carNumber >= 1 && carNumber <= 8) {
    ++carNumber;
    // Wraps past the last car: 8 becomes 9, then 1.
    if (carNumber == 9) carNumber = 1;
  }
  SelectCar();
  // Comes after SelectCar so that the new car starts from the right; Update then slides it to
  // MidPoint.
  place_cars_at(rightPos);
}

void MainMenu::CarNumberDecrease() {
  play_click();
  if (carNumber >= 0 && carNumber <= 8) {
    --carNumber;
    // Wraps the other way: 1 becomes 0, then 8.
    if (carNumber <= 0) carNumber = 8;
  }
  SelectCar();
  place_cars_at(leftPos);
}

// Moves all eight cars, hidden ones included. An empty spot leaves them where they are, and Update
// still slides the shown one from there.
void MainMenu::place_cars_at(const engine::Handle<engine::GameObject>& spot) {
  const GameObject* s = spot.get();
  if (!s) return;
  const glm::vec3 p = s->transform().position();
  for (const Handle<GameObject>* car : cars())
    if (GameObject* c = car->get()) c->transform().set_position(p);
}

void MainMenu::BuyMethod() {
  play_click();
  show(RimPanel, false);
  const int k = carNumber;
  // Car 1 has no price; returning here keeps k - 2 from becoming a negative index.
  if (k == 1) {
    show(tryCarWithAd1, false);
    show(tryCarWithAd2, false);
    return;
  }
  if (k < 2 || k > 8) return;
  engine::SaveStore& prefs = engine().prefs();
  const int price = kPrices[k - 2].coins;
  // The same reading is used for the test and for the new balance, so the result cannot go below
  // 0: 600 coins and car 3 leave 600 - 550 = 50.
  const int coins = prefs.get_int("coins");
  if (coins >= price) {
    set_price_label({});
    // The price and the car are one change: a crash or a full disk keeps both or neither.
    prefs.transaction([&](engine::SaveStore& s) {
      s.set_int("coins", coins - price);
      show(*purchases()[k - 2], false);
      // A bought car no longer needs its trial offer; the first belongs to car 2, the second to
      // car 3.
      if (k == 2) show(tryCarWithAd1, false);
      if (k == 3) show(tryCarWithAd2, false);
      s.set_int(ownership_key(k), 1);
    });
    // Must follow the transaction, because car_usable reads the ownership key written in it.
    refresh_select_control();
    start_coroutine(successLoad());
  } else {
    start_coroutine(NotEnoughLoad());
  }
}

// Runs beside the menu: the caller goes on at once and the message is taken down two seconds
// later.
engine::Task MainMenu::successLoad() {
  show(successMsg, true);
  co_await engine::wait_for_seconds(2.f);
  show(successMsg, false);
}

engine::Task MainMenu::NotEnoughLoad() {
  show(notEnoughMsg, true);
  co_await engine::wait_for_seconds(2.f);
  show(notEnoughMsg, false);
}

engine::Task MainMenu::load() {
  show(coinsMsg, true);
  co_await engine::wait_for_seconds(2.f);
  show(coinsMsg, false);
}

// Returns without waiting; load() hides the message itself.
void MainMenu::coinsMsgShow() { start_coroutine(load()); }

// Hides the browse arrows along with the offers, so the player stays on one car while RimSelect
// works on carNumber. RimsBackButtonClick brings the arrows back.
void MainMenu::RimsButtonClick() {
  show(RimsButton, false);
  show(tryCarWithAd1, false);
  show(tryCarWithAd2, false);
  show(left, false);
  show(right, false);
  show(RimPanel, true);
  show(RimPanelBack, true);
}

void MainMenu::RimsBackButtonClick() {
  const bool offer_videos = carNumber != 1;
  show(tryCarWithAd1, offer_videos);
  show(tryCarWithAd2, offer_videos);
  show(RimsButton, true);
  show(left, true);
  show(right, true);
  show(RimPanel, false);
  show(RimPanelBack, false);
}

void MainMenu::UnlockCarFor24h(std::string_view id) {
  set_price_label({});
  // The ids count like the ownership keys, one below the car number, so "car1" unlocks car 2. Only
  // the flag is set; the ownership key stays untouched.
  if (id == "car1") secondCarUnlocked = true;
  if (id == "car2") thirdCarUnlocked = true;
  refresh_select_control();
}

// Loads every entry whose CarIndex matches, not just the first; a car without an entry is left as
// it is.
void MainMenu::show_stored_rims(int car) {
  for (VehicleData& v : vehicleData)
    if (v.CarIndex == car) v.DataLoader(v.CarIndex);
}

void MainMenu::RimSelect(int rim) {
  for (VehicleData& v : vehicleData) {
    // Entries of other cars are passed over, so a choice affects only the car on show.
    if (v.CarIndex != carNumber) continue;
    v.RimChange(rim);
    v.SetRim(v.CarIndex, rim);
  }
}
