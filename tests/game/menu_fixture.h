// A small menu scene built in code: the menu controller with its fifteen panels, the eight
// showroom cars with three rims per wheel, the labels, notices and controls it is wired to,
// and (optionally) the two ad facades on the sandbox SDKs. Relaunch keeps the save store.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/ui.h"
#include "game/ads/AdsManager.h"
#include "game/ads/PelmarAdsManager.h"
#include "game/menu/MainMenu.h"
#include "game/menu/VehicleData.h"
#include "sdk/remote_config.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandboxes.h"
#include "sdk/services.h"
#include "sdk/steering.h"

namespace menu_test {

using engine::GameObject;
using engine::Handle;

/// Remote configuration that answers fixed texts (the menu only reads values).
class FixedRemoteConfig final : public sdk::RemoteConfig {
 public:
  // The transparent comparator std::less<> lets raw_value search with a string_view without
  // building a std::string for each lookup.
  std::map<std::string, std::string, std::less<>> values;
  // The callback is dropped uncalled here and in the overrides below that take one, so code that
  // waits for a completion never continues under this configuration.
  void check_dependencies(std::function<void(sdk::DependencyStatus)>) override {}
  void set_report_uncaught_exceptions_as_fatal(bool) override {}
  void set_defaults(const std::vector<std::pair<std::string, sdk::ConfigValue>>&,
                    std::function<void()>) override {}
  void fetch(std::chrono::seconds, std::function<void(sdk::TaskOutcome)>) override {}
  void activate(std::function<void(bool)>) override {}
  void fetch_and_activate(std::function<void(sdk::TaskOutcome, bool)>) override {}
  sdk::FetchInfo info() const override { return {}; }
  // A key that is absent gives nullopt, while a key stored with an empty text gives that empty
  // text, so the two cases stay distinct for the caller.
  std::optional<std::string> raw_value(std::string_view key) const override {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

struct MenuOptions {
  bool with_ads = false;         ///< the two ad facades on the sandbox SDKs
  bool main_panel_shown = true;  ///< initial activity of panel 1
};

class MenuFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override { reset_process(); }
  void TearDown() override {
    // The engine goes before the sandboxes, which were built on a reference to it. The reset comes
    // last, once no engine is left.
    engine_.reset();
    sandboxes_.reset();
    reset_process();
  }

  // launch() does not call this, so a test can reset, set static fields such as MainMenu::levelNo
  // and then launch with them in place. relaunch() does call it and wipes such values.
  static void reset_process() { engine::reset_process_state(); }

  /// Starts (or restarts) the process on the menu scene with the kept save store.
  void launch(MenuOptions options = {}) {
    // Kept in a member because build_menu() reads the options later, from inside the scene
    // callback.
    options_ = options;
    // Assigning a new engine without this reset would construct it while the old one still exists.
    engine_.reset();  // one engine at a time
    sandboxes_.reset();
    engine_ = std::make_unique<engine::Engine>();
    // The store belongs to the fixture and is declared before engine_, so it outlives each engine
    // and carries saved values from one launch to the next.
    engine_->set_prefs(&prefs_);
    if (options.with_ads) sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
    engine_->register_scene(0, [this](engine::Scene&) { build_menu(); });
    // Index 1 gets a scene with one empty object, so it can be loaded without any level content.
    engine_->register_scene(1, [](engine::Scene& s) { s.engine().create_object("LevelRoot"); });
    // Runs with the store and scenes set but before a menu object exists. The hook stays set, so
    // later launches in the same test run it again.
    if (before_load_) before_load_(*engine_);
    engine_->load_scene_now(0);
    frame();  // Start runs
  }

  /// A relaunch: the engine and every process-wide field go, the save store stays.
  void relaunch(MenuOptions options) {
    engine_.reset();
    sandboxes_.reset();
    reset_process();
    launch(options);
  }

  void frame() { engine_->step_frame(kFrame); }
  // Rounds to the nearest whole frame: 0.5 s gives 30.5, cut to 30 frames, and 0.008 s gives 0.98,
  // cut to none.
  void run(float seconds) {
    const int n = static_cast<int>(seconds * 60.f + 0.5f);
    for (int i = 0; i < n; ++i) frame();
  }

  engine::Engine& eng() { return *engine_; }
  // The handle is filled by build_menu(), so this accessor and those built on it need a launch()
  // first.
  MainMenu& menu() { return *menu_.get(); }
  GameObject& panel(int i) { return *menu().panel(i); }
  // False for an unset handle and also for an active object under a hidden parent: purchase1 is
  // created active but does not count as shown while the showroom panel is closed.
  bool shown(const Handle<GameObject>& h) const { return h && h->active_in_hierarchy(); }
  bool panel_shown(int i) { return panel(i).active_in_hierarchy(); }
  std::uint64_t clicks() { return menu().clickSound->play_count(); }
  long sdk_calls(std::string_view call) { return sdk::call_count(ledger_, call); }
  // Cars count from 1 and wheels from 0: car(3) is cars_[2] and wheel(3, 0) is wheels_[2][0].
  GameObject& car(int k) { return *cars_[k - 1].get(); }
  GameObject& wheel(int k, int w) { return *wheels_[k - 1][w].get(); }

  engine::MemorySaveStore prefs_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;  ///< with_ads only; destroyed after the engine
  std::unique_ptr<engine::Engine> engine_;
  MenuOptions options_;
  std::function<void(engine::Engine&)> before_load_;
  Handle<MainMenu> menu_;
  std::array<Handle<GameObject>, 8> cars_;
  std::array<std::array<Handle<GameObject>, 4>, 8> wheels_;
  Handle<GameObject> mid_, left_pos_, right_pos_;
  Handle<engine::Button> select_button_;

 private:
  GameObject& obj(const char* name, GameObject* parent, bool active = true) {
    GameObject& o = engine_->create_object(name, parent);
    o.set_active(active);
    return o;
  }

  void build_menu() {
    engine::Engine& e = *engine_;
    if (options_.with_ads) {
      GameObject& pelmar = e.create_object("PelmarAdsManager");
      pelmar.add_component<PelmarAdsManager>().AdsKey = "test-key";
      e.create_object("AdsManager").add_component<AdsManager>();
    }
    GameObject& root = e.create_object("MainMenu");
    // The position in this array is the panel index used by panel(i) and by the child(6) and
    // child(1) lookups below, so the order must stay and no other child may be added to the root
    // before the panels.
    static constexpr const char* kPanels[15] = {"LoadingPanel",     "MainPanel",
                                                "CheckpointLevels", "ExitPanel",
                                                "SettingsPanel",    "AgreementPanel",
                                                "ShowroomPanel",    "Extra7",
                                                "Extra8",           "Extra9",
                                                "Extra10",          "Extra11",
                                                "Extra12",          "ChallengingLevels",
                                                "ModeSelection"};
    // Only panel 1 can start active; with main_panel_shown false all fifteen start hidden.
    for (int i = 0; i < 15; ++i) obj(kPanels[i], &root, i == 1 && options_.main_panel_shown);

    // The panels already exist when the component is added. Its fields are filled afterwards,
    // still before the first frame runs Start.
    MainMenu& m = root.add_component<MainMenu>();
    menu_ = m;
    m.clickSound = &root.add_component<engine::AudioSource>();
    GameObject& showroom = *root.child(6);

    GameObject& stage = obj("Stage", nullptr);
    mid_ = obj("MidPoint", &stage);
    left_pos_ = obj("leftPos", &stage);
    right_pos_ = obj("rightPos", &stage);
    left_pos_->transform().set_position({-10.f, 0.f, 0.f});
    right_pos_->transform().set_position({10.f, 0.f, 0.f});
    // Arrays of pointers to the numbered fields let the loop below wire them by index.
    Handle<GameObject>* car_fields[8] = {&m.car1, &m.car2, &m.car3, &m.car4,
                                         &m.car5, &m.car6, &m.car7, &m.car8};
    Handle<GameObject>* progress_fields[8] = {&m.progress_1, &m.progress_2, &m.progress_3,
                                              &m.progress_4, &m.progress_5, &m.progress_6,
                                              &m.progress_7, &m.progress_8};
    for (int k = 1; k <= 8; ++k) {
      GameObject& c = obj(("car" + std::to_string(k)).c_str(), &stage, k == 1);
      for (int w = 0; w < 4; ++w) {
        GameObject& wh = obj(("Wheel" + std::to_string(w)).c_str(), &c);
        for (int r = 0; r < 3; ++r) obj(("Rim" + std::to_string(r)).c_str(), &wh, r == 0);
        wheels_[k - 1][w] = wh;
      }
      cars_[k - 1] = c;
      *car_fields[k - 1] = c;
      *progress_fields[k - 1] = obj(("progress_" + std::to_string(k)).c_str(), &showroom, k == 1);
      // Called only after the wheels and rims of this car exist, because the record collects the
      // wheel objects from the car passed in.
      m.vehicleData.push_back(VehicleData::from_car(c, k));
    }
    m.MidPoint = mid_;
    m.leftPos = left_pos_;
    m.rightPos = right_pos_;
    // Here the seven purchase objects hang directly under the showroom panel, not under the
    // progress object of a car.
    Handle<GameObject>* purchase_fields[7] = {&m.purchase1, &m.purchase2, &m.purchase3,
                                              &m.purchase4, &m.purchase5, &m.purchase6,
                                              &m.purchase7};
    for (int i = 0; i < 7; ++i)
      *purchase_fields[i] = obj(("purchase" + std::to_string(i + 1)).c_str(), &showroom);
    m.left = obj("left", &showroom);
    m.right = obj("right", &showroom);
    m.CoinsCars = &obj("CoinsCars", &showroom).add_component<engine::Text>();
    GameObject& select = obj("btn_select", &showroom);
    select_button_ = &select.add_component<engine::Button>();
    m.selectButton = select_button_;
    m.RimsButton = obj("RimsButton", &showroom);
    m.RimPanel = obj("RimPanel", &showroom, false);
    m.RimPanelBack = obj("RimPanelBack", &showroom, false);
    m.tryCarWithAd1 = obj("tryCarWithAd1", &showroom);
    m.tryCarWithAd2 = obj("tryCarWithAd2", &showroom);
    // The three notices start hidden, so a test that sees one shown knows it was raised after the
    // scene was built.
    m.notEnoughMsg = obj("notEnoughMsg", &showroom, false);
    m.successMsg = obj("successMsg", &showroom, false);
    m.coinsMsg = obj("coinsMsg", &showroom, false);

    GameObject& main_panel = *root.child(1);
    m.totalCoins = &obj("totalCoins", &main_panel).add_component<engine::Text>();
    m.SoundOn = obj("SoundOn", &main_panel);
    m.SoundOff = obj("SoundOff", &main_panel, false);
    m.SoundOnImg = obj("SoundOnImg", &main_panel, false);
    m.SoundOffImage = obj("SoundOffImage", &main_panel);
    // These objects have no parent, so their own active flag alone decides what shown() returns.
    m.mainClip = obj("mainClip", nullptr, false);
    m.selectionCam = obj("selectionCam", nullptr, false);
    m.LiveMenu = obj("LiveMenu", nullptr, false);
    m.carCam = obj("carCam", nullptr, false);
    m.noInternet = obj("noInternet", nullptr, false);
    m.loadingAds = obj("loadingAds", nullptr, false);
  }
};

}  // namespace menu_test
