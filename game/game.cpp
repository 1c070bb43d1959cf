// The game as the runners see it: settings, scene registration, relaunch reset, and the few
// entry points scenarios use.
#include "game/game.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/process_state.h"
#include "game/level/CheckpointController.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/menu_scene.h"

namespace game {

namespace {

Settings g_settings;
engine::ResetOnRelaunch reset_settings{"game settings", g_settings};

[[noreturn]] void settings_error(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what);
}

std::string required_text(const nlohmann::json& doc, const char* field, const std::string& path) {
  auto it = doc.find(field);
  if (it == doc.end()) settings_error(path, std::string("missing field \"") + field + "\"");
  if (!it->is_string())
    settings_error(path, std::string("field \"") + field + "\" must be a string");
  std::string value = it->get<std::string>();
  if (value.empty()) settings_error(path, std::string("field \"") + field + "\" is empty");
  return value;
}

// Pages are handed to the platform's URL opener: only web addresses are accepted.
std::string required_url(const nlohmann::json& doc, const char* field, const std::string& path) {
  std::string value = required_text(doc, field, path);
  if (value.rfind("https://", 0) != 0 && value.rfind("http://", 0) != 0)
    settings_error(path, std::string("field \"") + field + "\" must be an http(s) address");
  return value;
}

std::string format_float(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

Settings load_settings(const std::string& content_dir) {
  const std::string path = content_dir + "/settings.json";
  std::ifstream in(path);
  if (!in) settings_error(path, "cannot be read");
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) settings_error(path, "is not valid JSON");
  if (!doc.is_object()) settings_error(path, "must hold a JSON object");

  Settings s;
  s.ads_app_key = required_text(doc, "ads_app_key", path);
  s.app_open_unit_id = required_text(doc, "app_open_unit_id", path);
  s.native_unit_id = required_text(doc, "native_unit_id", path);
  s.consent_test_device_id = required_text(doc, "consent_test_device_id", path);
  s.store_page_url = required_url(doc, "store_page_url", path);
  s.developer_page_url = required_url(doc, "developer_page_url", path);
  s.privacy_policy_url = required_url(doc, "privacy_policy_url", path);
  return s;
}

const Settings& settings() { return g_settings; }

std::string content_dir() {
  if (const char* env = std::getenv("STUNTCAR_CONTENT"); env && *env) return env;
  return std::string(STUNTCAR_SOURCE_DIR) + "/content";
}

void install(engine::Engine& engine) {
  g_settings = load_settings(content_dir());
  engine.register_scene(kMenuSceneIndex, [](engine::Scene& scene) { build_menu_scene(scene); });
  engine.register_scene(kLevelSceneIndex, [](engine::Scene& scene) { build_level_scene(scene); });
  engine.load_scene_now(kMenuSceneIndex);
}

bool menu_selection(engine::Engine& /*engine*/, std::string_view word) {
  MainMenu* menu = MainMenu::Instance.get();
  if (!menu) return false;
  menu->MenuSelection(word);
  return true;
}

std::optional<std::string> read_var(engine::Engine& engine, std::string_view name) {
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  if (name == "levelNo") return std::to_string(MainMenu::levelNo);
  if (name == "carNumber") return std::to_string(MainMenu::carNumber);
  if (name == "myMode") return std::to_string(static_cast<int>(MainMenu::myMode));
  if (name == "soundNo") return std::to_string(MainMenu::soundNo);
  if (name == "isNext") return flag(MainMenu::isNext);
  if (name == "isMenu") return flag(MainMenu::isMenu);
  if (name == "isCheck") return flag(GamePlay::isCheck);
  if (name == "isCheckpoint") return flag(CheckpointController::isCheckpoint);
  if (name == "timeRemaining") return format_float(GamePlay::timeRemaining);
  if (name == "PreviousCar") return std::to_string(GamePlay::PreviousCar);
  if (name == "lockLevelNo") return std::to_string(GamePlay::lockLevelNo);
  if (name == "timeScale") return format_float(engine.time().time_scale());
  if (name == "volume") return format_float(engine.audio().volume());
  if (name == "LevelCoins") {
    LevelSeletion* sel = LevelSeletion::Instance.get();
    return std::to_string(sel ? sel->LevelCoins : 0);
  }
  return std::nullopt;
}

}  // namespace game
