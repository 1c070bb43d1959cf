/*
 * Draws the sandbox ads and the consent form over the game and decides whether a press or release
 * belongs to them or to the game underneath. Nothing about what is showing is stored here: top()
 * asks the sandboxes afresh on each call, and painting, press() and release() all follow its
 * answer. The same static rectangle functions serve drawing and hit testing, so a button is hit
 * exactly where it is drawn. press() only remembers the button and the cover it was on; release()
 * compares both with the current state and then calls the sandbox. set_sandboxes() has to supply
 * the sandboxes first, since without them there is no cover and nothing is painted.
 */
#include "app/desktop/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "sdk/sandboxes.h"

namespace desktop {
namespace {

// Rectangles are x, y, width, height with the origin at the bottom left, and points on an edge
// count as inside.
bool inside(glm::vec4 r, glm::vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}
// Layout sizes are written for a screen 720 pixels high and scaled by height alone: at 1920x1080
// the factor is 1.5, so a 64 unit button is 96 pixels wide. Width plays no part, which is why the
// banner and the consent dialog limit their own width.
float unit(glm::ivec2 screen) { return screen.y / 720.f; }

constexpr glm::vec4 kBackdrop{0.02f, 0.03f, 0.06f, 0.94f};
constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kInk{0.12f, 0.14f, 0.2f, 1.f};

}  // namespace

glm::vec4 AdOverlay::close_button(glm::ivec2 s) {
  // Y points up, so subtracting from s.y puts the button in the top right corner: on 1280x720 it
  // spans x 1192 to 1256 and y 632 to 696.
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
glm::vec4 AdOverlay::consent_dialog(glm::ivec2 s) {
  const float k = unit(s), w = std::min(s.x - 32.f * k, 640.f * k), h = 400.f * k;
  return {(s.x - w) * 0.5f, (s.y - h) * 0.5f, w, h};
}
glm::vec4 AdOverlay::consent_button(glm::ivec2 s) {
  // Two equal buttons share the dialog's width with three gaps: left, middle and right. On
  // 1280x720 the dialog is 640 wide from x 320, so each button is (640 - 72) / 2 = 284 wide; this
  // one starts at 344 and the decline button at 652, ending 24 short of the dialog's edge at 960.
  const glm::vec4 d = consent_dialog(s);
  const float k = unit(s), gap = 24.f * k, w = (d.z - 3 * gap) * 0.5f;
  return {d.x + gap, d.y + 32.f * k, w, 76.f * k};
}
glm::vec4 AdOverlay::decline_button(glm::ivec2 s) {
  const glm::vec4 c = consent_button(s);
  return {c.x + c.z + 24.f * unit(s), c.y, c.z, c.w};
}

// The pointers are borrowed, so this must be called with null before the sandboxes go away.
// Clearing the press keeps a button held across the change from acting on the new sandboxes.
void AdOverlay::set_sandboxes(sdk::Sandboxes* sandboxes) {
  mediation_ = sandboxes ? &sandboxes->mediation() : nullptr;
  app_ads_ = sandboxes ? &sandboxes->app_ads() : nullptr;
  consent_ = sandboxes ? &sandboxes->consent() : nullptr;
  pressed_ = Pressed::None;
  pressed_on_ = Cover::None;
}

// The order of these tests is the stacking order and must stay the reverse of the painting order
// in paint(); otherwise the cover seen on top would not be the one that takes the presses.
AdOverlay::Cover AdOverlay::top() const {
  if (consent_ && consent_->form_showing()) return Cover::ConsentForm;
  if (app_ads_ && app_ads_->app_open_showing()) return Cover::AppOpen;
  if (mediation_ && (mediation_->interstitial_showing() || mediation_->rewarded_showing()))
    return Cover::MediationAd;
  return Cover::None;
}

void AdOverlay::close_control(UiPainter& p, glm::ivec2 s, bool live) {
  const glm::vec4 close = close_button(s);
  // The interstitial, video and app-open ad share one close rectangle, so only the topmost ad,
  // passed as live, may show it pressed.
  const bool down = live && pressed_ == Pressed::Close;
  p.rect(close, {1, 1, 1, down ? 0.6f : 0.9f}, 0.f, UiShape::Circle);
  p.rect({close.x + close.z * 0.2f, close.y + close.w * 0.2f, close.z * 0.6f, close.w * 0.6f},
         {0.1f, 0.1f, 0.15f, 1.f}, 0.f, UiShape::Cross);
}

void AdOverlay::paint(UiPainter& p, glm::ivec2 s) {
  const sdk::SandboxMediation* m = mediation_;
  // The three sandbox pointers are set and cleared together, so a null here means there is no
  // app-open ad or consent form to draw either.
  if (!m) return;
  const float k = unit(s);
  if (m->banner_visible() && !covering()) {
    bool top = true;
    // The latest banner request decides the edge; with no request recorded the strip goes to the
    // top.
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
  // Bottom to top, each over the one below.
  if (m->interstitial_showing() || m->rewarded_showing()) paint_mediation(p, s);
  if (app_ads_ && app_ads_->app_open_showing()) paint_app_open(p, s);
  if (consent_ && consent_->form_showing()) paint_consent(p, s);
}

void AdOverlay::paint_mediation(UiPainter& p, glm::ivec2 s) {
  const sdk::SandboxMediation* m = mediation_;
  const float k = unit(s);
  const bool rewarded = m->rewarded_showing();
  p.rect({0, 0, float(s.x), float(s.y)}, kBackdrop, 0.f);
  const glm::vec4 card((s.x - 640 * k) * 0.5f, 220 * k, 640 * k, 360 * k);
  p.shadow(card, 24 * k, 18 * k, 0.5f);
  p.rect(card, rewarded ? glm::vec4(0.2f, 0.5f, 0.95f, 1.f) : glm::vec4(0.95f, 0.45f, 0.15f, 1.f),
         24 * k);
  p.text({card.x, card.y + 200 * k, card.z, 120 * k},
         rewarded ? "Rewarded video" : "Interstitial ad", 54 * k, {1, 1, 1, 1},
         engine::TextAlign::Center, true);
  p.text({card.x, card.y + 90 * k, card.z, 80 * k}, "Sandbox test ad - no real advertiser", 26 * k,
         {1, 1, 1, 0.9f}, engine::TextAlign::Center, false);
  close_control(p, s, top() == Cover::MediationAd);
  if (rewarded) {
    // The reward comes when the video has run to its end; the close control gives it up.
    const double left = m->rewarded_seconds_left();
    // Rounded up so the label does not reach 0 early: 2.1 seconds left reads 3, and 0.4 still
    // reads 1.
    const int whole = static_cast<int>(std::ceil(left));
    std::snprintf(countdown_, sizeof countdown_, "Reward in %d s", whole);
    const glm::vec4 bar = claim_button(s);
    p.rect(bar, {0.1f, 0.12f, 0.2f, 0.9f}, 20 * k);
    // The bar fills as the time runs out: with a quarter of kShowSeconds left it is 0.75 full. The
    // clamp below keeps the fill within the bar if the time left falls outside the expected range.
    const float done = 1.f - static_cast<float>(left / sdk::SandboxMediation::kShowSeconds);
    p.rect({bar.x, bar.y, bar.z * std::clamp(done, 0.f, 1.f), bar.w}, {0.2f, 0.78f, 0.35f, 1.f},
           20 * k);
    p.text(bar, countdown_, 28 * k, {1, 1, 1, 1}, engine::TextAlign::Center, true);
    p.text({card.x, card.y + 20 * k, card.z, 60 * k}, "Closing now gives up the reward", 22 * k,
           {1, 1, 1, 0.85f}, engine::TextAlign::Center, false);
  }
}

void AdOverlay::paint_app_open(UiPainter& p, glm::ivec2 s) {
  const float k = unit(s);
  p.rect({0, 0, float(s.x), float(s.y)}, kBackdrop, 0.f);
  const glm::vec4 card((s.x - 640 * k) * 0.5f, 180 * k, 640 * k, 360 * k);
  p.shadow(card, 24 * k, 18 * k, 0.5f);
  p.rect(card, {0.1f, 0.6f, 0.52f, 1.f}, 24 * k);
  p.text({card.x, card.y + 220 * k, card.z, 110 * k}, "App-open ad", 54 * k, kWhite,
         engine::TextAlign::Center, true);
  p.text({card.x, card.y + 140 * k, card.z, 70 * k}, "Sandbox test ad - no real advertiser", 26 * k,
         {1, 1, 1, 0.9f}, engine::TextAlign::Center, false);
  const auto ad = app_ads_->showing_app_open();
  // A longer id is cut to fit: the 96 byte buffer holds 95 characters, 8 of them the prefix,
  // leaving 87 for the id.
  std::snprintf(unit_label_, sizeof unit_label_, "Ad unit %s", ad ? ad->unit_id().c_str() : "?");
  p.text({card.x + 24 * k, card.y + 24 * k, card.z - 48 * k, 50 * k}, unit_label_, 18 * k,
         {1, 1, 1, 0.75f}, engine::TextAlign::Center, false, false);
  close_control(p, s, top() == Cover::AppOpen);
}

void AdOverlay::paint_consent(UiPainter& p, glm::ivec2 s) {
  const float k = unit(s);
  p.rect({0, 0, float(s.x), float(s.y)}, {0.02f, 0.03f, 0.06f, 0.75f}, 0.f);
  const glm::vec4 d = consent_dialog(s);
  p.shadow(d, 20 * k, 18 * k, 0.5f);
  p.rect(d, {0.97f, 0.97f, 0.99f, 1.f}, 20 * k);
  // Text rows are placed down from the dialog's top edge, d.y + d.w. In its 400 unit height the
  // title takes 312 to 382, the subtitle 276 to 312, the question 130 to 260 and the buttons 32 to
  // 108, so no row overlaps another.
  p.text({d.x, d.y + d.w - 88 * k, d.z, 70 * k}, "Consent form", 40 * k, kInk,
         engine::TextAlign::Center, true, false);
  p.text({d.x, d.y + d.w - 124 * k, d.z, 36 * k}, "Sandbox test form - nothing is sent", 20 * k,
         {0.4f, 0.43f, 0.5f, 1.f}, engine::TextAlign::Center, false, false);
  p.text({d.x + 40 * k, d.y + 130 * k, d.z - 80 * k, 130 * k},
         "May this game use data from this device\nto personalise the ads it shows?\nYou can play "
         "either way.",
         25 * k, kInk, engine::TextAlign::Center, false, false);
  // Both answers look alike: neither is pushed on the player.
  const Pressed down = top() == Cover::ConsentForm ? pressed_ : Pressed::None;
  const glm::vec4 yes = consent_button(s), no = decline_button(s);
  const glm::vec4 face{0.16f, 0.36f, 0.8f, 1.f}, sunk{0.12f, 0.27f, 0.6f, 1.f};
  p.rect(yes, down == Pressed::Consent ? sunk : face, 16 * k);
  p.rect(no, down == Pressed::Decline ? sunk : face, 16 * k);
  p.text(yes, "Consent", 28 * k, kWhite, engine::TextAlign::Center, true);
  p.text(no, "Do not consent", 28 * k, kWhite, engine::TextAlign::Center, true);
}

// Returns true for any press while something covers the game, even one that misses the buttons, so
// the caller does not pass it on. There is a single slot for the press: a second finger going down
// replaces what the first one pressed.
bool AdOverlay::press(glm::vec2 pt, glm::ivec2 s) {
  const Cover cover = top();
  pressed_ = Pressed::None;
  pressed_on_ = cover;
  switch (cover) {
    case Cover::None:
      return false;
    case Cover::MediationAd:
    case Cover::AppOpen:
      if (inside(close_button(s), pt)) pressed_ = Pressed::Close;
      break;
    case Cover::ConsentForm:
      if (inside(consent_button(s), pt)) pressed_ = Pressed::Consent;
      if (inside(decline_button(s), pt)) pressed_ = Pressed::Decline;
      break;
  }
  return true;
}

bool AdOverlay::release(glm::vec2 pt, glm::ivec2 s) {
  // The press is copied out and cleared before anything else, so it can act at most once whichever
  // way this returns.
  const Pressed was = pressed_;
  const Cover was_on = pressed_on_;
  pressed_ = Pressed::None;
  pressed_on_ = Cover::None;
  // The cover may have changed since the press. If an ad opened while a game button was held, the
  // remembered cover is None and the release is swallowed without acting on the ad or clicking the
  // game button. If the cover has gone, the result is false and the caller handles the release.
  const Cover cover = top();
  if (cover == Cover::None) return false;
  // A button acts when pressed and released on it while the same thing stayed on top.
  if (cover != was_on) return true;
  std::string error;
  switch (cover) {
    case Cover::MediationAd:
      if (was == Pressed::Close && inside(close_button(s), pt)) {
        // Both kinds of mediation ad share this cover, so the one showing picks the call; false
        // ends the video without its reward.
        if (mediation_->interstitial_showing())
          mediation_->close_interstitial(error);
        else
          mediation_->finish_rewarded(false, error);
      }
      break;
    case Cover::AppOpen:
      if (was == Pressed::Close && inside(close_button(s), pt)) app_ads_->close_app_open(error);
      break;
    case Cover::ConsentForm:
      // The sandbox records no choice: either answer ends the form without an error.
      if ((was == Pressed::Consent && inside(consent_button(s), pt)) ||
          (was == Pressed::Decline && inside(decline_button(s), pt)))
        consent_->dismiss_form(std::nullopt, error);
      break;
    // Already returned above; listed so that the switch names every Cover value.
    case Cover::None:
      break;
  }
  return true;
}

}  // namespace desktop
