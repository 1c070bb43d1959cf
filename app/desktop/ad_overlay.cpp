#include "app/desktop/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "sdk/sandbox_mediation.h"

namespace desktop {
namespace {

bool inside(glm::vec4 r, glm::vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}
float unit(glm::ivec2 screen) { return screen.y / 720.f; }

}  // namespace

glm::vec4 AdOverlay::close_button(glm::ivec2 s) {
  const float k = unit(s), size = 64.f * k;
  return {s.x - size - 24.f * k, s.y - size - 24.f * k, size, size};
}
glm::vec4 AdOverlay::claim_button(glm::ivec2 s) {
  const float k = unit(s), w = 300.f * k, h = 76.f * k;
  return {(s.x - w) * 0.5f, 110.f * k, w, h};
}
glm::vec4 AdOverlay::banner_strip(glm::ivec2 s, bool top) {
  const float k = unit(s), h = 56.f * k, w = std::min(s.x * 1.f, 728.f * k);
  return {(s.x - w) * 0.5f, top ? s.y - h : 0.f, w, h};
}

bool AdOverlay::covering() const {
  const sdk::SandboxMediation* m = mediation_;
  return m && (m->interstitial_showing() || m->rewarded_showing());
}

void AdOverlay::paint(UiPainter& p, glm::ivec2 s) {
  const sdk::SandboxMediation* m = mediation_;
  if (!m) return;
  const float k = unit(s);
  if (m->banner_visible() && !covering()) {
    bool top = true;
    if (!m->banner_requests().empty())
      top = m->banner_requests().back().second == sdk::BannerPosition::Top;
    const glm::vec4 b = banner_strip(s, top);
    p.rect(b, {0.97f, 0.97f, 0.99f, 0.97f}, 0.f);
    p.rect({b.x + 8 * k, b.y + 8 * k, 40 * k, b.w - 16 * k}, {0.95f, 0.7f, 0.1f, 1.f}, 6 * k);
    p.text({b.x + 8 * k, b.y, 40 * k, b.w}, "Ad", 18 * k, {1, 1, 1, 1}, engine::TextAlign::Center,
           true, false);
    p.text({b.x + 60 * k, b.y, b.z - 70 * k, b.w}, "Sandbox banner - test ad", 22 * k,
           {0.15f, 0.18f, 0.25f, 1.f}, engine::TextAlign::Left, false, false);
  }
  if (!covering()) return;
  const bool rewarded = m->rewarded_showing();
  p.rect({0, 0, float(s.x), float(s.y)}, {0.02f, 0.03f, 0.06f, 0.94f}, 0.f);
  const glm::vec4 card((s.x - 640 * k) * 0.5f, 220 * k, 640 * k, 360 * k);
  p.shadow(card, 24 * k, 18 * k, 0.5f);
  p.rect(card, rewarded ? glm::vec4(0.2f, 0.5f, 0.95f, 1.f) : glm::vec4(0.95f, 0.45f, 0.15f, 1.f),
         24 * k);
  p.text({card.x, card.y + 200 * k, card.z, 120 * k},
         rewarded ? "Rewarded video" : "Interstitial ad", 54 * k, {1, 1, 1, 1},
         engine::TextAlign::Center, true);
  p.text({card.x, card.y + 90 * k, card.z, 80 * k}, "Sandbox test ad - no real advertiser", 26 * k,
         {1, 1, 1, 0.9f}, engine::TextAlign::Center, false);
  const glm::vec4 close = close_button(s);
  p.rect(close, {1, 1, 1, pressed_ == Pressed::Close ? 0.6f : 0.9f}, 0.f, UiShape::Circle);
  p.rect({close.x + close.z * 0.2f, close.y + close.w * 0.2f, close.z * 0.6f, close.w * 0.6f},
         {0.1f, 0.1f, 0.15f, 1.f}, 0.f, UiShape::Cross);
  if (rewarded) {
    // The reward comes when the video has run to its end; the close control gives it up.
    const double left = m->rewarded_seconds_left();
    const int whole = static_cast<int>(std::ceil(left));
    std::snprintf(countdown_, sizeof countdown_, "Reward in %d s", whole);
    const glm::vec4 bar = claim_button(s);
    p.rect(bar, {0.1f, 0.12f, 0.2f, 0.9f}, 20 * k);
    const float done = 1.f - static_cast<float>(left / sdk::SandboxMediation::kShowSeconds);
    p.rect({bar.x, bar.y, bar.z * std::clamp(done, 0.f, 1.f), bar.w}, {0.2f, 0.78f, 0.35f, 1.f},
           20 * k);
    p.text(bar, countdown_, 28 * k, {1, 1, 1, 1}, engine::TextAlign::Center, true);
    p.text({card.x, card.y + 20 * k, card.z, 60 * k}, "Closing now gives up the reward", 22 * k,
           {1, 1, 1, 0.85f}, engine::TextAlign::Center, false);
  }
}

bool AdOverlay::press(glm::vec2 pt, glm::ivec2 s) {
  if (!covering()) return false;
  pressed_ = Pressed::None;
  if (inside(close_button(s), pt)) pressed_ = Pressed::Close;
  return true;
}

bool AdOverlay::release(glm::vec2 pt, glm::ivec2 s) {
  const Pressed was = pressed_;
  pressed_ = Pressed::None;
  if (!covering()) return false;
  sdk::SandboxMediation* m = mediation_;
  std::string error;
  if (was == Pressed::Close && inside(close_button(s), pt)) {
    if (m->interstitial_showing())
      m->close_interstitial(error);
    else
      m->finish_rewarded(false, error);
  }
  return true;
}

}  // namespace desktop
