// Interface widgets: layout rectangles, buttons through their interface groups, texts.
#include "engine/ui.h"

#include <algorithm>
#include <charconv>

namespace engine {

void UiRect::set_box(glm::vec2 anchor, glm::vec2 centre_offset, glm::vec2 size) {
  anchor_min = anchor_max = anchor;
  offset_min = centre_offset - size * 0.5f;
  offset_max = centre_offset + size * 0.5f;
}

void UiRect::set_stretch(float margin) {
  anchor_min = {0.f, 0.f};
  anchor_max = {1.f, 1.f};
  offset_min = {margin, margin};
  offset_max = {-margin, -margin};
}

glm::vec4 UiRect::resolve(const glm::vec4& parent) const {
  const glm::vec2 origin(parent.x, parent.y);
  const glm::vec2 size(parent.z, parent.w);
  const glm::vec2 lo = origin + anchor_min * size + offset_min;
  const glm::vec2 hi = origin + anchor_max * size + offset_max;
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void Text::set_int(long long v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  text_.assign(buf, static_cast<std::size_t>(res.ptr - buf));
}

bool Button::is_interactable() const {
  if (!interactable) return false;
  for (const GameObject* o = &game_object(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()))
        if (g->enabled() && !g->interactable) return false;
  return true;
}

namespace {
// Listeners may destroy the button or edit its lists: each one runs from a copy, and the walk
// stops once the button is gone.
void run_listeners(Button& b, std::vector<std::function<void()>> Button::*list) {
  Handle<Button> self(b);
  for (std::size_t i = 0; self && i < (b.*list).size(); ++i) {
    std::function<void()> f = (b.*list)[i];
    if (f) f();
  }
}
}  // namespace

bool Button::click() {
  if (!is_active_and_enabled() || !is_interactable()) return false;
  run_listeners(*this, &Button::on_click);
  return true;
}

void Button::pointer_down() {
  if (!is_active_and_enabled() || !is_interactable() || pressed_) return;
  pressed_ = true;
  run_listeners(*this, &Button::on_pointer_down);
}

void Button::pointer_up() {
  // A held control is always released, even if it stopped being interactable meanwhile.
  if (!pressed_) return;
  pressed_ = false;
  run_listeners(*this, &Button::on_pointer_up);
}

void Slider::set_value(float v) {
  const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  value_ = std::clamp(v, lo, hi);
}

}  // namespace engine
