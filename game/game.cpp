// The game as the runners see it: settings, scene registration, relaunch reset, and the few
// entry points scenarios use.
#include "game/game.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/engine.h"
#include "engine/process_state.h"
#include "game/level/CheckpointController.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/car_lineup.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/menu_scene.h"

namespace game {

namespace {

// Default-constructed until use_settings replaces it as a whole. settings() returns a reference to
// this one object, so a caller that keeps the reference sees a later replacement.
Settings g_settings;
// Declared after g_settings, because objects in one source file are constructed in order and this
// one is given g_settings.
engine::ResetOnRelaunch reset_settings{"game settings", g_settings};

// Never returns, which lets the readers below use a value straight after its check, without an
// else branch.
[[noreturn]] void settings_error(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what);
}

// The checks run from missing to wrong type to empty. The type test must precede
// get<std::string>(), which would throw the JSON library's own exception, without the file's path.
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

// Only characters that can never end a query value, start another parameter or escape.
bool plain_token(const std::string& v, std::string_view extra) {
  // The explicit ASCII ranges do not depend on the locale, and bytes of non-ASCII text are refused
  // unless `extra` lists them. An empty string passes, so callers test for that themselves.
  for (char c : v) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && extra.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// `extra` is both the set of additional characters allowed and the text quoted in the error.
std::string required_token(const nlohmann::json& doc, const char* field, std::string_view extra,
                           const std::string& path) {
  std::string value = required_text(doc, field, path);
  if (!plain_token(value, extra))
    settings_error(path, std::string("field \"") + field +
                             "\" may hold only letters, digits and \"" + std::string(extra) + "\"");
  return value;
}

// Promotion links append a path and a query to it: a scheme and host[:port][/path], no query,
// fragment or trailing slash.
std::string required_store_address(const nlohmann::json& doc, const char* field,
                                   const std::string& path) {
  std::string value = required_url(doc, field, path);
  const std::string rest = value.substr(value.find("://") + 3);
  // '?', '#' and '%' are not in the allowed set, which keeps out queries, fragments and escapes.
  // The empty test is needed because plain_token accepts an empty rest.
  if (rest.empty() || !plain_token(rest, ".-:/") || value.back() == '/')
    settings_error(path, std::string("field \"") + field +
                             "\" must be a bare web address (no query, fragment or trailing '/')");
  return value;
}

// Returns a completely filled array or throws. The size must match exactly, so neither a short nor
// a long list is accepted.
std::array<std::string, kPromoTargets> required_package_ids(const nlohmann::json& doc,
                                                            const char* field,
                                                            const std::string& path) {
  auto it = doc.find(field);
  if (it == doc.end()) settings_error(path, std::string("missing field \"") + field + "\"");
  if (!it->is_array() || it->size() != kPromoTargets)
    settings_error(path, std::string("field \"") + field + "\" must be an array of " +
                             std::to_string(kPromoTargets) + " package ids");
  std::array<std::string, kPromoTargets> ids;
  for (std::size_t i = 0; i < kPromoTargets; ++i) {
    const nlohmann::json& v = (*it)[i];
    // Entries are counted from 1 in messages: index 0 is reported as "entry 1".
    const std::string where =
        std::string("field \"") + field + "\" entry " + std::to_string(i + 1) + " ";
    if (!v.is_string()) settings_error(path, where + "must be a string");
    ids[i] = v.get<std::string>();
    if (ids[i].empty()) settings_error(path, where + "is empty");
    if (!plain_token(ids[i], "._"))
      settings_error(path, where + "may hold only letters, digits and \"._\"");
  }
  return ids;
}

// %g keeps six significant digits and drops trailing zeros: 1.0 becomes "1" and 0.25 stays "0.25".
// The longest such text fits well within 32 bytes.
std::string format_float(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

// Fields are read in the order below and the first bad one throws, so only its error is reported.
// The result is a local value: a failure here leaves the settings in use untouched.
Settings load_settings(const std::string& content_dir) {
  const std::string path = content_dir + "/settings.json";
  std::ifstream in(path);
  if (!in) settings_error(path, "cannot be read");
  // With exceptions off, malformed input yields a discarded value, so the error can be raised
  // below with the path in it.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) settings_error(path, "is not valid JSON");
  // Without this test a top-level array would be reported as a missing field, since find() on a
  // non-object finds nothing.
  if (!doc.is_object()) settings_error(path, "must hold a JSON object");

  Settings s;
  s.ads_app_key = required_text(doc, "ads_app_key", path);
  s.app_open_unit_id = required_text(doc, "app_open_unit_id", path);
  s.app_open_return_unit_id = required_text(doc, "app_open_return_unit_id", path);
  s.app_open_test_unit_id = required_text(doc, "app_open_test_unit_id", path);
  s.native_unit_id = required_text(doc, "native_unit_id", path);
  s.consent_test_device_id = required_text(doc, "consent_test_device_id", path);
  s.store_page_url = required_url(doc, "store_page_url", path);
  s.developer_page_url = required_url(doc, "developer_page_url", path);
  s.privacy_policy_url = required_url(doc, "privacy_policy_url", path);
  s.promo_store_url = required_store_address(doc, "promo_store_url", path);
  s.promo_targets = required_package_ids(doc, "promo_targets", path);
  s.promo_tag_a = required_token(doc, "promo_tag_a", "_-", path);
  s.promo_tag_b = required_token(doc, "promo_tag_b", "_-", path);
  return s;
}

const Settings& settings() { return g_settings; }

void use_settings(Settings s) { g_settings = std::move(s); }

std::string content_dir() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("STUNTCAR_CONTENT"); env && *env) return env;
  return std::string(STUNTCAR_SOURCE_DIR) + "/content";
}

// Both content files are loaded before the engine is touched, so an exception from either leaves
// no scene registered.
void install(engine::Engine& engine) {
  use_settings(load_settings(content_dir()));
  car_roster();  // content/cars.json: a broken file stops the start, as the settings do
  engine.register_scene(kMenuSceneIndex, [](engine::Scene& scene) { build_menu_scene(scene); });
  engine.register_scene(kLevelSceneIndex, [](engine::Scene& scene) { build_level_scene(scene); });
  // Comes last because the menu scene's builder must be registered before the scene can be loaded.
  engine.load_scene_now(kMenuSceneIndex);
}

// True means only that a menu received the word, not that the word was one it knows.
bool menu_selection(engine::Engine& /*engine*/, std::string_view word) {
  MainMenu* menu = MainMenu::Instance.get();
  if (!menu) return false;
  menu->MenuSelection(word);
  return true;
}

// Names are matched exactly, including case. An unknown name gives nullopt, which keeps it apart
// from a real "0" or "false".
std::optional<std::string> read_var(engine::Engine& engine, std::string_view name) {
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  if (name == "levelNo") return std::to_string(MainMenu::levelNo);
  if (name == "carNumber") return std::to_string(MainMenu::carNumber);
  // Given as the enumerator's number, not its name.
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
  // LevelCoins belongs to an object rather than being static, so without a LevelSeletion the
  // answer is "0", not nullopt.
  if (name == "LevelCoins") {
    LevelSeletion* sel = LevelSeletion::Instance.get();
    return std::to_string(sel ? sel->LevelCoins : 0);
  }
  return std::nullopt;
}

}  // namespace game
