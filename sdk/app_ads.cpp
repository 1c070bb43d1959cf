/*
 * Turns the ad SDK's errors, screen orientations and native-ad parts into short text; the names
 * are views of string literals, so they stay valid after the call.
 */
#include "sdk/app_ads.h"

namespace sdk {

std::string AppAdError::to_string() const { return std::to_string(code) + ": " + message; }

std::string_view orientation_name(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::Portrait:
      return "portrait";
    case ScreenOrientation::LandscapeLeft:
      return "landscape-left";
    case ScreenOrientation::LandscapeRight:
      return "landscape-right";
  }
  return "portrait";
}

std::string_view native_part_name(NativePart part) {
  // Indexed by enumerator value: CallToAction is 3 and gives "cta".
  static constexpr std::array<std::string_view, 4> kNames = {"headline", "icon", "advertiser",
                                                             "cta"};
  return kNames[static_cast<std::size_t>(part)];
}

}  // namespace sdk
