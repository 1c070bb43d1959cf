// Banner hooks, the banner test buttons, the promotion links and carousel, and the promotion
// settings' validation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/ads/Ads.h"
#include "game/ads/Ads2.h"
#include "game/ads/BannerAds.h"
#include "game/ads/DemoScript.h"
#include "game/ads/IconAds.h"
#include "game/game.h"
#include "game/state/settings.h"
#include "tests/game/ads_fixture.h"

namespace {

namespace fs = std::filesystem;
using ads_test::AdsFixture;
using ads_test::kSmartTop;
using engine::GameObject;
using Calls = std::vector<std::string>;

/// A settings.json in a temp dir: the shipped file with `edit` applied.
class SettingsDir {
 public:
  // Must be created inside a running test: the folder name is made from the random seed and the
  // current test's name, which keeps tests out of each other's files.
  SettingsDir() {
    dir_ = fs::temp_directory_path() /
           ("stuntcar-promo-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  ~SettingsDir() { fs::remove_all(dir_); }
  static nlohmann::json shipped() {
    std::ifstream in(game::content_dir() + "/settings.json");
    return nlohmann::json::parse(in);
  }
  game::Settings load(const nlohmann::json& doc) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read back.
    std::ofstream(dir_ / "settings.json") << doc.dump();
    return game::load_settings(dir_.string());
  }
  /// The error message of loading `doc`, or "" when it loads.
  std::string error(const nlohmann::json& doc) {
    // Only a runtime_error becomes a message. The JSON library's own exceptions are not derived
    // from it, so they pass through and fail the test.
    try {
      load(doc);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

 private:
  fs::path dir_;
};

/// The shipped settings with promotion values of the test's own.
nlohmann::json promo_settings() {
  nlohmann::json doc = SettingsDir::shipped();
  doc["promo_store_url"] = "https://shop.test";
  doc["promo_targets"] = nlohmann::json::array();
  // Names count from 1 and positions from 0, so "t.game_1" is at index 0 and "t.game_13" at index
  // 12.
  for (int i = 1; i <= 13; ++i) doc["promo_targets"].push_back("t.game_" + std::to_string(i));
  doc["promo_tag_a"] = "tagA";
  doc["promo_tag_b"] = "tag-B_2";
  return doc;
}

class PromoTest : public AdsFixture {
 protected:
  void SetUp() override {
    // The engine is built and the process state reset first; the test's settings are then put in
    // place before a scene starts.
    AdsFixture::SetUp();
    // Lives only until SetUp() returns. The loaded settings are passed on as a value, so the file
    // is no longer needed.
    SettingsDir dir;
    game::use_settings(dir.load(promo_settings()));
  }
  /// A new object with component T, active.
  template <class T>
  T& add(const char* name) {
    return engine_->create_object(name).add_component<T>();
  }
  const std::vector<std::string>& urls() const { return engine_->platform().opened_urls(); }
};

// --- banner hooks and test buttons -----------------------------------------------------------

TEST_F(PromoTest, ABannerHookHidesTheBannerWhileEnabledAndRestoresItWhenDisabled) {
  struct Case {
    bool loaded;
    Calls on_enable, on_disable;
  };
  // Enabling sends three shows and then a hide, disabling three hides and then a show, so the last
  // call decides what the player sees. Without a loaded banner each show turns into a load
  // request.
  const Case cases[] = {
      {true,
       {"display_banner", "display_banner", "display_banner", "hide_banner"},
       {"hide_banner", "hide_banner", "hide_banner", "display_banner"}},
      {false,
       {kSmartTop, kSmartTop, kSmartTop, "hide_banner"},
       {"hide_banner", "hide_banner", "hide_banner", kSmartTop}},
  };
  start();
  for (const Case& c : cases) {
    pelmar()._isBannerAvailable = c.loaded;
    GameObject& panel = engine_->create_object("Panel");
    // Inactive before the component is added, so the enable hook runs at the set_active(true)
    // below, after the record has been emptied.
    panel.set_active(false);
    panel.add_component<BannerAds>();
    fake_.take();
    panel.set_active(true);
    EXPECT_EQ(fake_.take(), c.on_enable) << "loaded " << c.loaded;
    panel.set_active(false);
    EXPECT_EQ(fake_.take(), c.on_disable) << "loaded " << c.loaded;
  }
}

TEST_F(PromoTest, DemoButtonsDriveTheCornerFacade) {
  start();
  fake_.fire(&sdk::MediationEvents::banner_loaded);
  DemoScript& demo = add<DemoScript>("Demo");
  frame();
  fake_.take();
  const std::pair<void (DemoScript::*)(), const char*> cases[] = {
      {&DemoScript::ShowBanner, "display_banner"},
      {&DemoScript::ShowBannerLarge, "display_banner"},
      {&DemoScript::HideBanner, "hide_banner"},
      {&DemoScript::HideBannerLarge, "hide_banner"},
      {&DemoScript::ShowInterstitial, "load_interstitial"},
  };
  for (const auto& [op, call] : cases) {
    (demo.*op)();
    EXPECT_EQ(fake_.take(), Calls{call}) << call;
  }
  fake_.interstitial_ready = true;
  demo.ShowInterstitial();
  EXPECT_EQ(fake_.take(), Calls{"show_interstitial"});
}

TEST_F(PromoTest, WithoutACornerFacadeHooksAndButtonsDoNothing) {
  start();
  engine_->destroy(AdsManager::_instance->game_object());
  frame();
  fake_.take();
  GameObject& panel = engine_->create_object("Panel");
  // The panel is active here, so the enable hook runs at once and the next line triggers the
  // disable hook, both without a facade to call.
  panel.add_component<BannerAds>();
  panel.set_active(false);
  DemoScript& demo = panel.add_component<DemoScript>();
  demo.ShowBanner();
  demo.HideBannerLarge();
  demo.ShowInterstitial();
  EXPECT_TRUE(fake_.calls.empty());
}

// --- promotion links -------------------------------------------------------------------------

TEST_F(PromoTest, EveryPromotionOperationOpensItsStorePage) {
  // Scene 2 holds no ad objects, so the links are shown to work without either facade.
  start(2);
  IconAds& icon = add<IconAds>("IconAds");
  Ads& ads = add<Ads>("Ads");
  Ads2& ads2 = add<Ads2>("Ads2");
  frame();
  const std::string base = "https://shop.test/store/apps/details?id=t.game_";
  const std::string a = "&referrer=utm_source%3DtagA";
  const std::string b = "&referrer=utm_source%3Dtag-B_2";
  // Operation and target numbers part ways after 11: operation 12 opens target 2, 13 opens 12, 14
  // opens 13, 15 opens 9 and 16 opens 4. The "%3D" in the tags is an encoded equals sign, which
  // keeps the tag inside the one referrer parameter.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { icon.OpenPromoGame1(); }, base + "1" + a},
      {[&] { icon.OpenPromoGame2(); }, base + "2"},
      {[&] { icon.OpenPromoGame3(); }, base + "3"},
      {[&] { icon.OpenPromoGame4(); }, base + "4" + a},
      {[&] { icon.OpenPromoGame5(); }, base + "5" + a},
      {[&] { icon.OpenPromoGame6(); }, base + "6" + a},
      {[&] { icon.OpenPromoGame7(); }, base + "7" + a},
      {[&] { icon.OpenPromoGame8(); }, base + "8" + a},
      {[&] { icon.OpenPromoGame9(); }, base + "9" + a},
      {[&] { ads.OpenPromoGame10(); }, base + "10"},
      {[&] { ads.OpenPromoGame11(); }, base + "11"},
      {[&] { ads.OpenPromoGame12(); }, base + "2"},
      {[&] { ads.OpenPromoGame13(); }, base + "12" + b},
      {[&] { ads2.OpenPromoGame10(); }, base + "10"},
      {[&] { ads2.OpenPromoGame11(); }, base + "11"},
      {[&] { ads2.OpenPromoGame13(); }, base + "12" + b},
      {[&] { ads2.OpenPromoGame14(); }, base + "13"},
      {[&] { ads2.OpenPromoGame15(); }, base + "9"},
      {[&] { ads2.OpenPromoGame16(); }, base + "4"},
  };
  for (const auto& [op, url] : cases) {
    const std::size_t before = urls().size();
    op();
    // Stops here if no page was opened, since back() would then read an older address or an empty
    // list.
    ASSERT_EQ(urls().size(), before + 1) << url;
    EXPECT_EQ(urls().back(), url);
  }
}

TEST_F(PromoTest, Promo9AndPromo15OpenTheSamePageOnlyTheFirstTagged) {
  start(2);
  add<IconAds>("IconAds").OpenPromoGame9();
  add<Ads2>("Ads2").OpenPromoGame15();
  ASSERT_EQ(urls().size(), 2u);
  EXPECT_EQ(urls()[0], urls()[1] + "&referrer=utm_source%3DtagA");
}

TEST_F(PromoTest, WithoutLoadedSettingsNothingIsOpened) {
  // Replaces the settings made in SetUp() with empty ones. The operation must then log an error
  // instead of opening an incomplete address.
  game::use_settings({});
  start(2);
  add<Ads2>("Ads2").OpenPromoGame14();
  EXPECT_TRUE(urls().empty());
  EXPECT_EQ(engine_->log().lines().back().level, engine::LogLevel::Error);
}

TEST_F(PromoTest, IconAdsPutsGameTimeBackToNormal) {
  start(2);
  // Time is stopped before the component exists, so the value of 1 at the end must come from the
  // component itself.
  engine_->time().set_time_scale(0.f);
  add<IconAds>("IconAds");
  frame();
  EXPECT_EQ(engine_->time().time_scale(), 1.f);
}

TEST_F(PromoTest, TheCarouselShowsOneIconAtATimeAndHoldsWhileTimeStands) {
  start(2);
  GameObject* icons[3];
  for (int i = 0; i < 3; ++i) icons[i] = &engine_->create_object("icon" + std::to_string(i + 1));
  GameObject& holder = engine_->create_object("Ads");
  // Kept inactive until all three icons are assigned, so the carousel doesn't begin with unset
  // fields.
  holder.set_active(false);
  Ads& ads = holder.add_component<Ads>();
  ads.promoIcon1 = icons[0];
  ads.promoIcon2 = icons[1];
  ads.promoIcon3 = icons[2];
  holder.set_active(true);
  frame();  // Start: the carousel begins
  auto shown = [&] {
    int which = 0, count = 0;
    for (int i = 0; i < 3; ++i)
      if (icons[i]->active_self()) which = i + 1, ++count;
    // Gives the icon's number when exactly one is active. Otherwise it gives minus the count: 0
    // for none, -2 for two, which no expected value equals.
    return count == 1 ? which : -count;
  };
  auto run = [&](float s) {
    // Converts seconds to whole frames at 60 a second, rounding to the nearest: 0.75 gives 45
    // frames and 1.5 gives 90.
    for (int i = 0; i < static_cast<int>(s * 60.f + 0.5f); ++i) frame();
  };
  // Sampled mid-step: icon 1, 2, 3, then 1 and 2 again.
  run(0.75f);
  EXPECT_EQ(shown(), 1);
  for (int expected : {2, 3, 1, 2}) {
    run(1.5f);
    EXPECT_EQ(shown(), expected);
  }
  engine_->time().set_time_scale(0.f);
  // Frames keep running for 20 seconds but game time does not advance, so the carousel has to
  // follow game time and not count frames.
  run(20.f);
  EXPECT_EQ(shown(), 2) << "held while time stands";
  engine_->time().set_time_scale(1.f);
  run(1.5f);
  EXPECT_EQ(shown(), 3);
  holder.set_active(false);
  run(5.f);
  EXPECT_EQ(shown(), 3) << "deactivating the object ends it";
}

// --- settings --------------------------------------------------------------------------------

TEST(PromoSettings, TheShippedAndATestFileLoadWithEveryTarget) {
  SettingsDir dir;
  const game::Settings s = dir.load(promo_settings());
  EXPECT_EQ(s.promo_store_url, "https://shop.test");
  EXPECT_EQ(s.promo_targets[0], "t.game_1");
  EXPECT_EQ(s.promo_targets[12], "t.game_13");
  EXPECT_EQ(s.promo_tag_a, "tagA");
  EXPECT_EQ(s.promo_tag_b, "tag-B_2");
  // The shipped file is loaded from its own folder as well, without the test's values, so its own
  // entries go through validation too.
  const game::Settings shipped = game::load_settings(game::content_dir());
  for (const std::string& id : shipped.promo_targets) EXPECT_FALSE(id.empty());
}

TEST(PromoSettings, ABadStoreAddressIdOrTagIsRejectedNamingTheField) {
  struct Case {
    std::function<void(nlohmann::json&)> edit;
    const char* field;
    const char* problem;
  };
  // Takes the entry number used in the error messages, which counts from 1: target(13, ...)
  // changes index 12. The values are captured by copy because the table keeps the closures after
  // this call returns.
  auto target = [](int n, nlohmann::json v) {
    return [n, v](nlohmann::json& d) { d["promo_targets"][n - 1] = v; };
  };
  auto set = [](const char* f, nlohmann::json v) {
    return [f, v](nlohmann::json& d) { d[f] = v; };
  };
  // Erasing index 12 leaves 12 entries, which breaks the rule of exactly 13. A tag may not hold a
  // dot, though a target id may. The store address must end at the host, since
  // "/store/apps/details" is appended to it and a trailing slash would be doubled.
  const Case cases[] = {
      {target(3, "com.x&id=evil"), "\"promo_targets\" entry 3", "only letters, digits"},
      {target(5, "com/x"), "\"promo_targets\" entry 5", "only letters, digits"},
      {target(7, "com.x#top"), "\"promo_targets\" entry 7", "only letters, digits"},
      {target(13, ""), "\"promo_targets\" entry 13", "is empty"},
      {target(1, 7), "\"promo_targets\" entry 1", "must be a string"},
      {[](nlohmann::json& d) { d["promo_targets"].erase(12); }, "\"promo_targets\"", "array of 13"},
      {set("promo_targets", "com.example.one"), "\"promo_targets\"", "array of 13"},
      {[](nlohmann::json& d) { d.erase("promo_targets"); }, "\"promo_targets\"", "missing"},
      {set("promo_tag_a", "a&b=c"), "\"promo_tag_a\"", "only letters, digits"},
      {set("promo_tag_b", "two words"), "\"promo_tag_b\"", "only letters, digits"},
      {set("promo_tag_b", "x.y"), "\"promo_tag_b\"", "only letters, digits"},
      {set("promo_tag_a", ""), "\"promo_tag_a\"", "is empty"},
      {[](nlohmann::json& d) { d.erase("promo_tag_b"); }, "\"promo_tag_b\"", "missing"},
      {set("promo_store_url", "javascript:alert(1)"), "\"promo_store_url\"", "http(s)"},
      {set("promo_store_url", "https://shop.test/"), "\"promo_store_url\"", "bare web address"},
      {set("promo_store_url", "https://shop.test?x=1"), "\"promo_store_url\"", "bare web address"},
      {set("promo_store_url", "https://"), "\"promo_store_url\"", "bare web address"},
  };
  SettingsDir dir;
  for (const Case& c : cases) {
    // Each case starts from a valid document and changes one thing, so the error can only come
    // from that edit.
    nlohmann::json doc = promo_settings();
    c.edit(doc);
    // An accepted document gives an empty message, in which none of the three searches below finds
    // its text, so a bad value that loads fails the case.
    const std::string error = dir.error(doc);
    EXPECT_NE(error.find("settings.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << c.field << ": " << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.field << ": " << error;
  }
}

}  // namespace
