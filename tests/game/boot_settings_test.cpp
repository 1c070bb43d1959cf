// Build settings validation, the read_var view of the current selections and the relaunch reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/ads/AdmobAppOpen.h"
#include "game/ads/PelmarAdsManager.h"
#include "game/fx/Sheesha.h"
#include "game/game.h"
#include "game/level/CheckpointController.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"

namespace {

namespace fs = std::filesystem;

// Baseline document for the tests below. It is built anew at each call, so a test can break one
// field without affecting the next. The URLs mix http and https because both schemes must be
// accepted.
nlohmann::json valid_settings() {
  return {{"ads_app_key", "key-1"},
          {"app_open_unit_id", "unit-open"},
          {"app_open_return_unit_id", "unit-open-return"},
          {"app_open_test_unit_id", "unit-open-test"},
          {"native_unit_id", "unit-native"},
          {"consent_test_device_id", "device-1"},
          {"store_page_url", "https://example.com/store"},
          {"developer_page_url", "https://example.com/dev"},
          {"privacy_policy_url", "http://example.com/policy"},
          {"promo_store_url", "https://store.example.com"},
          {"promo_targets",
           nlohmann::json::array({"p.a1", "p.a2", "p.a3", "p.a4", "p.a5", "p.a6", "p.a7", "p.a8",
                                  "p.a9", "p.a10", "p.a11", "p.a12", "p.a13"})},
          {"promo_tag_a", "tag_a"},
          {"promo_tag_b", "tag-b"}};
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name is part of the path, so tests of this fixture don't share a directory.
    dir_ =
        fs::temp_directory_path() /
        ("stuntcar-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left behind. The unreadable-file test depends on
    // this, as it expects no settings.json at its start. A path that doesn't exist is no error
    // here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before any
  // load. Opening it truncates, so a second write replaces the first.
  void write(const std::string& text) { std::ofstream(dir_ / "settings.json") << text; }
  // The error message of loading, or "" when it loads.
  std::string load_error() {
    // Only std::runtime_error is turned into text. The JSON library's own exceptions derive from
    // std::exception instead, so one escaping from load_settings would fail the test rather than
    // pass as a message.
    try {
      game::load_settings(dir_.string());
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  fs::path dir_;
};

TEST_F(SettingsTest, AValidFileLoadsEveryField) {
  write(valid_settings().dump());
  const game::Settings s = game::load_settings(dir_.string());
  EXPECT_EQ(s.ads_app_key, "key-1");
  EXPECT_EQ(s.app_open_unit_id, "unit-open");
  EXPECT_EQ(s.app_open_return_unit_id, "unit-open-return");
  EXPECT_EQ(s.app_open_test_unit_id, "unit-open-test");
  EXPECT_EQ(s.native_unit_id, "unit-native");
  EXPECT_EQ(s.consent_test_device_id, "device-1");
  EXPECT_EQ(s.store_page_url, "https://example.com/store");
  EXPECT_EQ(s.developer_page_url, "https://example.com/dev");
  EXPECT_EQ(s.privacy_policy_url, "http://example.com/policy");
}

TEST_F(SettingsTest, TheShippedFileIsValid) {
  const game::Settings s = game::load_settings(game::content_dir());
  EXPECT_FALSE(s.ads_app_key.empty());
  // rfind with position 0 can match only at the very start, so the result is 0 for a URL beginning
  // with "http" and npos otherwise.
  EXPECT_EQ(s.store_page_url.rfind("http", 0), 0u);
}

TEST_F(SettingsTest, EachBadFieldIsNamedInTheError) {
  struct Case {
    const char* field;
    nlohmann::json value;  ///< null = remove the field
    const char* problem;
  };
  // Each row spoils one field of an otherwise valid document: removed, of the wrong type, empty,
  // or a URL with another scheme. A nullptr becomes JSON null, which the loop takes as "erase the
  // field".
  const Case cases[] = {
      {"ads_app_key", nullptr, "missing"},
      {"native_unit_id", 42, "must be a string"},
      {"consent_test_device_id", "", "is empty"},
      {"app_open_unit_id", nlohmann::json::array(), "must be a string"},
      {"app_open_return_unit_id", nullptr, "missing"},
      {"app_open_test_unit_id", "", "is empty"},
      {"store_page_url", "file:///etc/passwd", "http(s)"},
      {"developer_page_url", "javascript:alert(1)", "http(s)"},
      {"privacy_policy_url", nullptr, "missing"},
  };
  for (const Case& c : cases) {
    // Starting again from the valid document keeps the faults of earlier rows out, so the error
    // can only be about this row's field.
    nlohmann::json doc = valid_settings();
    if (c.value.is_null())
      doc.erase(c.field);
    else
      doc[c.field] = c.value;
    write(doc.dump());
    const std::string error = load_error();
    // The quotes are part of the search, so the message must hold the exact field name. If the
    // file loads after all, the error is "" and both searches fail.
    EXPECT_NE(error.find(std::string("\"") + c.field + "\""), std::string::npos)
        << c.field << ": " << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.field << ": " << error;
  }
}

TEST_F(SettingsTest, UnreadableOrMalformedFilesAreReportedWithThePath) {
  // Must run before the first write, while the directory is still empty.
  EXPECT_NE(load_error().find("settings.json: cannot be read"), std::string::npos);
  write("{ \"ads_app_key\": ");
  EXPECT_NE(load_error().find("settings.json: is not valid JSON"), std::string::npos);
  // Well-formed JSON, so it gets past the parser and is refused for its top-level type.
  write("[1, 2]");
  EXPECT_NE(load_error().find("settings.json: must hold a JSON object"), std::string::npos);
}

TEST(ContentDir, TheEnvironmentOverridesTheSourceTree) {
  const char* old = std::getenv("STUNTCAR_CONTENT");
  // Copied because the pointer from getenv may no longer be valid once the environment is changed.
  const std::string saved = old ? old : "";
  ::setenv("STUNTCAR_CONTENT", "/tmp/some-content", 1);
  EXPECT_EQ(game::content_dir(), "/tmp/some-content");
  ::unsetenv("STUNTCAR_CONTENT");
  // The second call sees the variable gone, so content_dir must look it up each time and not keep
  // its first answer.
  EXPECT_TRUE(fs::exists(fs::path(game::content_dir()) / "settings.json"));
  // Here old only tells whether the variable was set; its text comes from the copy. A variable
  // that was set but empty is put back as empty, not left unset.
  if (old) ::setenv("STUNTCAR_CONTENT", saved.c_str(), 1);
}

// The selections are static fields that outlive an engine, so they are reset on both sides of each
// test.
class ProcessStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::reset_process_state();
    engine_ptr_ = std::make_unique<engine::Engine>();
  }
  void TearDown() override {
    // The engine goes first, so nothing its destruction does to the static fields can survive the
    // reset.
    engine_ptr_.reset();
    engine::reset_process_state();
  }
  // Declared before the engine so that it is destroyed after it: the engine is handed a pointer to
  // this store.
  engine::MemorySaveStore prefs_;
  std::unique_ptr<engine::Engine> engine_ptr_;
  engine::Engine& eng() { return *engine_ptr_; }
};

TEST_F(ProcessStateTest, ReadVarShowsEachCurrentSelection) {
  // The numbers set here all differ from one another, so a name wired to the wrong field shows up.
  MainMenu::levelNo = 7;
  MainMenu::carNumber = 5;
  MainMenu::myMode = MainMenu::TimerMode;
  MainMenu::soundNo = 1;
  MainMenu::isNext = true;
  MainMenu::isMenu = false;
  GamePlay::isCheck = true;
  GamePlay::timeRemaining = 147.5f;
  GamePlay::PreviousCar = 3;
  GamePlay::lockLevelNo = 6;
  CheckpointController::isCheckpoint = true;
  eng().time().set_time_scale(0.5f);
  eng().audio().set_volume(0.f);

  // Booleans read as words, the mode as its enum number, and floats without trailing zeros.
  // LevelCoins is "0" because no level selector exists in this test.
  const std::pair<const char*, const char*> expected[] = {
      {"levelNo", "7"},     {"carNumber", "5"},       {"myMode", "4"},
      {"soundNo", "1"},     {"isNext", "true"},       {"isMenu", "false"},
      {"isCheck", "true"},  {"isCheckpoint", "true"}, {"timeRemaining", "147.5"},
      {"PreviousCar", "3"}, {"lockLevelNo", "6"},     {"timeScale", "0.5"},
      {"volume", "0"},      {"LevelCoins", "0"},
  };
  for (const auto& [name, text] : expected)
    EXPECT_EQ(game::read_var(eng(), name).value_or("<none>"), text) << name;
  EXPECT_FALSE(game::read_var(eng(), "coins").has_value());
  // Names are case-sensitive: levelNo is known, LevelNo is not.
  EXPECT_FALSE(game::read_var(eng(), "LevelNo").has_value());
}

TEST_F(ProcessStateTest, LevelCoinsComesFromTheLiveLevelSelector) {
  eng().set_prefs(&prefs_);
  eng().register_scene(1, [](engine::Scene& s) {
    s.engine().create_object("LevelSeletion").add_component<LevelSeletion>();
  });
  eng().register_scene(0, [](engine::Scene&) {});
  eng().load_scene_now(1);
  ASSERT_TRUE(LevelSeletion::Instance);
  LevelSeletion::Instance->LevelCoins = 15;
  EXPECT_EQ(game::read_var(eng(), "LevelCoins"), "15");
  // Once its scene is gone the selector reads empty, and so does the tally.
  eng().load_scene(0);
  // The scene change is only requested above; this frame lets it happen before the checks.
  eng().step_frame(1.f / 60.f);
  EXPECT_FALSE(LevelSeletion::Instance);
  EXPECT_EQ(game::read_var(eng(), "LevelCoins"), "0");
}

TEST_F(ProcessStateTest, ResetPutsEveryFieldBackToItsValueAtProcessStart) {
  // Every field gets a value other than its starting one, so any that the reset skips fails below.
  MainMenu::levelNo = 12;
  MainMenu::carNumber = 8;
  MainMenu::myMode = MainMenu::bonus;
  MainMenu::soundNo = 1;
  MainMenu::isNext = true;
  MainMenu::isMenu = true;
  GamePlay::isCheck = true;
  GamePlay::timeRemaining = 3.f;
  GamePlay::PreviousCar = 2;
  GamePlay::lockLevelNo = 9;
  CheckpointController::isCheckpoint = true;
  CheckpointController::Pos = {1.f, 2.f, 3.f};
  PelmarAdsManager::appKey = "old-key";
  AdmobAppOpen::isshowingad = true;
  Sheesha::s_InsideRendering = true;

  engine::reset_process_state();

  EXPECT_EQ(MainMenu::levelNo, 0);
  EXPECT_EQ(MainMenu::carNumber, 0);
  EXPECT_EQ(MainMenu::myMode, MainMenu::checkpoint);
  EXPECT_EQ(MainMenu::soundNo, 0);
  EXPECT_FALSE(MainMenu::isNext);
  EXPECT_FALSE(MainMenu::isMenu);
  EXPECT_FALSE(GamePlay::isCheck);
  // Not every field starts at zero: this one and the two below have negative starting values, so a
  // reset that merely cleared them would fail.
  EXPECT_EQ(GamePlay::timeRemaining, -100.f);
  EXPECT_EQ(GamePlay::PreviousCar, -1);
  EXPECT_EQ(GamePlay::lockLevelNo, -1);
  EXPECT_FALSE(CheckpointController::isCheckpoint);
  EXPECT_EQ(CheckpointController::Pos, glm::vec3(0.f));
  EXPECT_TRUE(PelmarAdsManager::appKey.empty());
  EXPECT_FALSE(AdmobAppOpen::isshowingad);
  EXPECT_FALSE(Sheesha::s_InsideRendering);
}

}  // namespace
