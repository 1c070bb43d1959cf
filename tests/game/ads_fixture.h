// A menu-like scene with the two ad components over a recording fake of the mediation SDK.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/ads/AdmobAppOpen.h"
#include "game/ads/AdsManager.h"
#include "game/ads/PelmarAdsManager.h"
#include "sdk/services.h"

namespace ads_test {

/// Records every call as text and lets the test raise events as the SDK would.
class FakeMediation final : public sdk::MediationSdk {
 public:
  std::vector<std::string> calls;
  std::vector<bool> pauses;
  // Shared ownership keeps the handlers callable after the component that registered them is gone.
  std::vector<std::shared_ptr<sdk::MediationEvents>> listeners;
  // Set by the test alone: recording a load request does not make an ad ready.
  bool interstitial_ready = false;
  bool rewarded_available = false;

  void init(const std::string& key, const std::vector<std::string>& formats) override {
    std::string f;
    // Joins with commas and no trailing one, for example "banner,interstitial,rewardedvideo".
    for (const auto& s : formats) f += (f.empty() ? "" : ",") + s;
    calls.push_back("init " + key + " " + f);
  }
  void add_listener(std::shared_ptr<sdk::MediationEvents> e) override { listeners.push_back(e); }
  void remove_listener(const std::shared_ptr<sdk::MediationEvents>& e) override {
    std::erase(listeners, e);
  }
  void load_banner(sdk::BannerSize size, sdk::BannerPosition pos) override {
    // A smart banner at position 1 gives "load_banner smart 1", the text of kSmartTop. Any other
    // size is written as "?", so it can't match by accident.
    calls.push_back(std::string("load_banner ") + (size == sdk::BannerSize::Smart ? "smart" : "?") +
                    " " + std::to_string(static_cast<int>(pos)));
  }
  void display_banner() override { calls.emplace_back("display_banner"); }
  void hide_banner() override { calls.emplace_back("hide_banner"); }
  void destroy_banner() override { calls.emplace_back("destroy_banner"); }
  bool is_interstitial_ready() const override { return interstitial_ready; }
  void load_interstitial() override { calls.emplace_back("load_interstitial"); }
  void show_interstitial() override { calls.emplace_back("show_interstitial"); }
  bool is_rewarded_available() const override { return rewarded_available; }
  void load_rewarded() override { calls.emplace_back("load_rewarded"); }
  void show_rewarded(const std::string& placement) override {
    // The quotes keep an empty placement visible, as in "show_rewarded ''".
    calls.push_back("show_rewarded '" + placement + "'");
  }
  void on_application_pause(bool paused) override { pauses.push_back(paused); }

  template <class Member, class... Args>
  void fire(Member member, Args... args) {
    // Walks a copy of the list, so a handler may add or remove listeners while the event is
    // raised. Handlers left empty are skipped.
    for (auto& l : std::vector(listeners))
      if (auto& f = (*l).*member) f(args...);
  }
  std::size_t count(const std::string& call) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
  // Returns the calls recorded since the last take and leaves the record empty, so each check sees
  // only its own step.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

inline constexpr const char* kSmartTop = "load_banner smart 1";

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static state outlives an engine, so it is cleared before the new one is built. The prefs and
    // services are in place before a scene can load.
    reset();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&store_);
    sdk::provide(*engine_, &services_);
    // Scene 0 holds the ad objects (as the first scene does); scene 1 holds second copies.
    engine_->register_scene(0, [this](engine::Scene& s) { add_ads(s, "sandbox-key"); });
    // The flag is read when the scene is built, not when it is registered, so a test can still
    // clear it after SetUp().
    engine_->register_scene(1, [this](engine::Scene& s) {
      if (copies_in_scene_1_) add_ads(s, "second-key");
      s.engine().create_object("Level");
    });
    engine_->register_scene(2, [](engine::Scene& s) { s.engine().create_object("Empty"); });
  }
  void TearDown() override {
    // The engine goes first, so whatever its destruction does to process state is cleared by the
    // reset that follows.
    engine_.reset();
    reset();
  }
  static void reset() { engine::reset_process_state(); }
  static void add_ads(engine::Scene& s, const char* key) {
    auto& p = s.engine().create_object("PelmarAdsManager");
    p.add_component<PelmarAdsManager>().AdsKey = key;
    auto& a = s.engine().create_object("AdsManager");
    a.add_component<AdsManager>();
  }
  /// Loads `index` now and runs one frame (Awake, Start).
  void start(int index = 0) {
    engine_->load_scene_now(index);
    frame();
  }
  void frame() { engine_->step_frame(1.f / 60.f); }
  // Needs a live instance: the expectation reports a null but does not stop the test before the
  // dereference.
  PelmarAdsManager& pelmar() {
    PelmarAdsManager* p = PelmarAdsManager::instance.get();
    EXPECT_NE(p, nullptr);
    return *p;
  }
  template <class T>
  std::size_t live() const {
    std::vector<T*> v;
    engine_->find_objects_of_type<T>(v, true);
    return v.size();
  }
  std::size_t log_count(const std::string& line) const {
    std::size_t n = 0;
    for (const auto& l : engine_->log().lines()) n += l.text == line;
    return n;
  }
  // Needs at least one logged line, since back() has no meaning on an empty list.
  const std::string& last_log() const { return engine_->log().lines().back().text; }

  engine::MemorySaveStore store_;
  FakeMediation fake_;
  // Built from fake_, which must be declared before it. The engine is declared after the store and
  // services whose addresses it receives, so it is destroyed before them.
  sdk::Services services_{fake_, sdk::null_services().remote_config};
  std::unique_ptr<engine::Engine> engine_;
  bool copies_in_scene_1_ = true;
};

}  // namespace ads_test
