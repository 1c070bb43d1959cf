// Settings of the build (content/settings.json). Loaded once by game::install(); read by the
// scenes and by components that open the game's pages.
#pragma once

#include <string>

namespace game {

/// Settings of the build, from content/settings.json (validated on load).
struct Settings {
  std::string ads_app_key;
  std::string app_open_unit_id;
  std::string native_unit_id;
  std::string consent_test_device_id;
  std::string store_page_url;      ///< this game's store page ("rateus", RateUs)
  std::string developer_page_url;  ///< "more"
  std::string privacy_policy_url;  ///< "policy"
  friend bool operator==(const Settings&, const Settings&) = default;
};
/// Loads and validates content/settings.json; throws std::runtime_error naming the field.
Settings load_settings(const std::string& content_dir);
/// The settings in force (loaded by install()).
const Settings& settings();

}  // namespace game
