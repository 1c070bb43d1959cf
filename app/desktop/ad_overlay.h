// The sandbox ads on screen: the banner strip, the interstitial with its close button, the
// rewarded video with its countdown and close (closing early gives up the reward), the second
// SDK's app-open ad with its close, and the consent form with its two answers.
//
// Stacking, top first: the consent form, the app-open ad, the interstitial or rewarded video.
// Only the topmost takes the buttons; any full-screen one takes every press.
#pragma once

#include <glm/glm.hpp>

#include "app/desktop/ui_painter.h"

namespace sdk {
class Sandboxes;
class SandboxMediation;
class SandboxAppAds;
class SandboxConsent;
}  // namespace sdk

namespace desktop {

class AdOverlay final : public PaintLayer {
 public:
  /// What covers the game, bottom to top.
  enum class Cover { None, MediationAd, AppOpen, ConsentForm };

  void paint(UiPainter& painter, glm::ivec2 screen) override;
  /// A press at `p` (window pixels, y up): true when an ad took it (a full-screen ad takes
  /// every press; its buttons act on release).
  bool press(glm::vec2 p, glm::ivec2 screen);
  bool release(glm::vec2 p, glm::ivec2 screen);
  /// True while a full-screen ad or the consent form covers the game.
  bool covering() const { return top() != Cover::None; }
  /// The topmost thing covering the game.
  Cover top() const;
  /// The sandboxes whose ads and form are drawn (between attach and detach of an engine);
  /// none = nothing drawn. Everything here runs on the main thread, as the app-ads sandbox
  /// requires.
  void set_sandboxes(sdk::Sandboxes* sandboxes);

  /// Button rectangles for a screen (window pixels, y up).
  static glm::vec4 close_button(glm::ivec2 screen);  ///< interstitial, video and app-open
  static glm::vec4 claim_button(glm::ivec2 screen);  ///< the countdown bar
  static glm::vec4 banner_strip(glm::ivec2 screen, bool top);
  static glm::vec4 consent_dialog(glm::ivec2 screen);
  static glm::vec4 consent_button(glm::ivec2 screen);
  static glm::vec4 decline_button(glm::ivec2 screen);

 private:
  enum class Pressed { None, Close, Consent, Decline };
  void paint_mediation(UiPainter& p, glm::ivec2 s);
  void paint_app_open(UiPainter& p, glm::ivec2 s);
  void paint_consent(UiPainter& p, glm::ivec2 s);
  void close_control(UiPainter& p, glm::ivec2 s, bool live);

  Pressed pressed_ = Pressed::None;
  Cover pressed_on_ = Cover::None;  ///< what was on top when the button went down
  char countdown_[32] = {};         ///< the countdown label, formatted without allocating
  char unit_label_[96] = {};        ///< the app-open unit id line, likewise
  sdk::SandboxMediation* mediation_ = nullptr;
  sdk::SandboxAppAds* app_ads_ = nullptr;
  sdk::SandboxConsent* consent_ = nullptr;
};

}  // namespace desktop
