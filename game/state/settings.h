// Settings of the build (content/settings.json). Loaded once by game::install(); read by the
// scenes and by components that open the game's pages.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace game {

/// How many games the cross-promotion buttons point at.
inline constexpr std::size_t kPromoTargets = 13;

/// Settings of the build, from content/settings.json (validated on load).
struct Settings {
  std::string ads_app_key;
  std::string app_open_unit_id;         ///< the app-open ad shown at start-up
  std::string app_open_return_unit_id;  ///< the app-open ads shown on returns, after the first
  std::string app_open_test_unit_id;    ///< the second ad SDK's published app-open test unit
  std::string native_unit_id;
  std::string consent_test_device_id;
  std::string store_page_url;      ///< this game's store page ("rateus", RateUs)
  std::string developer_page_url;  ///< "more"
  std::string privacy_policy_url;  ///< "policy"
  /// The app store's web address that promotion links are built on (no query, no trailing '/').
  std::string promo_store_url;
  /// Package ids of the promoted games, promotion target n at index n - 1. Letters, digits, '.'
  /// and '_' only, so an id can never change what a link does.
  std::array<std::string, kPromoTargets> promo_targets;
  /// The two referrer tags of tagged promotion links (letters, digits, '_' and '-').
  std::string promo_tag_a;
  std::string promo_tag_b;
  friend bool operator==(const Settings&, const Settings&) = default;
};
/// Loads and validates content/settings.json; throws std::runtime_error naming the field.
Settings load_settings(const std::string& content_dir);
/// The settings in force (loaded by install()).
const Settings& settings();
/// Puts `s` in force (install() does this with the loaded file; tests with their own).
void use_settings(Settings s);

}  // namespace game
