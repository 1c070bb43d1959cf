// The sandbox ads on screen: the banner strip, the interstitial with its close button, and the
// rewarded video with its countdown and close (closing early gives up the reward).
#pragma once

#include <glm/glm.hpp>

#include "app/desktop/ui_painter.h"

namespace sdk {
class SandboxMediation;
}

namespace desktop {

class AdOverlay final : public PaintLayer {
 public:
  void paint(UiPainter& painter, glm::ivec2 screen) override;
  /// A press at `p` (window pixels, y up): true when an ad took it (a full-screen ad takes
  /// every press; its buttons act on release).
  bool press(glm::vec2 p, glm::ivec2 screen);
  bool release(glm::vec2 p, glm::ivec2 screen);
  /// True while a full-screen ad covers the game.
  bool covering() const;
  /// The sandbox whose ads are drawn (between attach and detach of an engine); none = no ads.
  void set_mediation(sdk::SandboxMediation* mediation) { mediation_ = mediation; }

  /// Button rectangles for a screen (window pixels, y up).
  static glm::vec4 close_button(glm::ivec2 screen);
  static glm::vec4 claim_button(glm::ivec2 screen);  ///< the countdown bar
  static glm::vec4 banner_strip(glm::ivec2 screen, bool top);

 private:
  enum class Pressed { None, Close };
  Pressed pressed_ = Pressed::None;
  char countdown_[32] = {};  ///< the countdown label, formatted without allocating
  sdk::SandboxMediation* mediation_ = nullptr;
};

}  // namespace desktop
