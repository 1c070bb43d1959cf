/*
 * Turns the tree of UI objects into a flat list of pixel rectangles and answers which widget lies
 * under a point. A build collects the enabled canvases, sorts them and walks each one, appending
 * parents before children, so a later node counts as lying on top. The hit tests read that list
 * from the back and see the state of the last build, so build must run first and again after
 * objects move or are destroyed. Node pointers handed out stay good only until the next build.
 */
#include "app/desktop/ui_layout.h"

#include <algorithm>

#include "engine/engine.h"

namespace desktop {
namespace {

// A disabled canvas is not collected, but the search goes on below it and can still find an
// enabled one; an inactive object ends its whole branch.
void collect_canvases(engine::GameObject& obj, std::vector<engine::Canvas*>& out) {
  if (!obj.active_in_hierarchy()) return;
  if (auto* c = obj.get_component<engine::Canvas>(); c && c->enabled()) {
    out.push_back(c);
    return;  // a canvas inside a canvas is drawn as part of its parent
  }
  for (const auto& ch : obj.children()) collect_canvases(*ch, out);
}

// Rectangles are x, y, width, height. Those that merely touch count as not overlapping.
glm::vec4 intersect(glm::vec4 a, glm::vec4 b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  if (x1 <= x0 || y1 <= y0) return a;  // no overlap: the rectangle keeps to itself
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

glm::vec4 UiLayout::safe_area(glm::ivec2 screen) {
  const float w = static_cast<float>(screen.x), h = static_cast<float>(screen.y);
  // Height is tested first, so the division never sees zero.
  if (h <= 0.f || w / h <= kSafeAspect) return {0.f, 0.f, w, h};
  // The inset is given for a height of 720 and grows with the screen: twice as wide at 1440.
  const float inset = kSideInset * h / 720.f;
  return {inset, 0.f, w - 2.f * inset, h};
}

void UiLayout::build(engine::Engine& engine, glm::ivec2 screen) {
  nodes_.clear();
  canvases_.clear();
  roots_.clear();
  engine.roots(roots_);
  for (engine::GameObject* r : roots_)
    if (r) collect_canvases(*r, canvases_);
  // Insertion sort: stable, in place, and there are only a few canvases.
  for (std::size_t i = 1; i < canvases_.size(); ++i) {
    engine::Canvas* c = canvases_[i];
    std::size_t j = i;
    // The strict comparison leaves canvases of equal order in hierarchy order.
    while (j > 0 && canvases_[j - 1]->sort_order > c->sort_order) {
      canvases_[j] = canvases_[j - 1];
      --j;
    }
    canvases_[j] = c;
  }
  for (engine::Canvas* c : canvases_) {
    const float ref_h = c->reference_resolution.y > 0 ? c->reference_resolution.y : 720.f;
    // Only the height sets the scale: 1080 pixels over a reference of 720 give 1.5, and a width of
    // 1920 then becomes 1280 reference units.
    scale_ = screen.y > 0 ? screen.y / ref_h : 1.f;
    const glm::vec4 root(0.f, 0.f, screen.x / scale_, ref_h);
    const glm::vec4 safe = use_safe_area_ ? safe_area(screen) / scale_ : root;
    // Depth 0 makes walk ignore a UiRect on the canvas object itself, so the canvas always fills
    // the screen.
    walk(c->game_object(), root, safe, 1.f, true, 0);
  }
}

// Works in reference units and converts to pixels only when storing a node, so scale_ must be set
// for the canvas beforehand.
void UiLayout::walk(engine::GameObject& obj, glm::vec4 parent_ref, glm::vec4 safe_ref, float alpha,
                    bool raycastable, int depth) {
  if (!obj.active_in_hierarchy()) return;
  glm::vec4 ref = parent_ref;
  if (auto* r = obj.get_component<engine::UiRect>(); r && depth > 0) {
    ref = r->resolve(parent_ref);
    // An axis anchored to a point places the widget within the safe part of its parent.
    const glm::vec4 in_safe = r->resolve(safe_ref);
    // Equal anchors mean a point. A stretched axis keeps the extent from the full parent, so a
    // background still reaches the screen's edges.
    if (r->anchor_min.x == r->anchor_max.x) {
      ref.x = in_safe.x;
      ref.z = in_safe.z;
    }
    if (r->anchor_min.y == r->anchor_max.y) {
      ref.y = in_safe.y;
      ref.w = in_safe.w;
    }
  }
  // Children get the part of the safe area inside this widget, or the whole widget if it lies
  // outside.
  const glm::vec4 safe = intersect(ref, safe_ref);
  if (auto* g = obj.get_component<engine::CanvasGroup>(); g && g->enabled()) {
    // Alpha multiplies down the tree, 0.5 inside 0.5 giving 0.25, and an inner group cannot turn
    // raycasts back on once an outer one has blocked them.
    alpha *= g->alpha;
    raycastable = raycastable && g->blocks_raycasts;
  }
  nodes_.push_back({&obj, glm::vec4(ref.x * scale_, ref.y * scale_, ref.z * scale_, ref.w * scale_),
                    alpha, raycastable, depth});
  for (const auto& ch : obj.children()) walk(*ch, ref, safe, alpha, raycastable, depth + 1);
}

const UiNode* UiLayout::topmost(glm::vec2 p) const {
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    const UiNode& n = *it;
    if (!n.raycastable || n.alpha <= 0.f) continue;
    const auto* img = n.object->get_component<engine::Image>();
    const auto* raw = n.object->get_component<engine::RawImage>();
    const auto* btn = n.object->get_component<engine::Button>();
    const auto* slider = n.object->get_component<engine::Slider>();
    // Images count only when flagged as targets, buttons and sliders whenever enabled; other nodes
    // let the point through to what lies below.
    const bool target = (img && img->enabled() && img->raycast_target) ||
                        (raw && raw->enabled() && raw->raycast_target) || (btn && btn->enabled()) ||
                        (slider && slider->enabled());
    if (!target) continue;
    if (p.x >= n.rect.x && p.x <= n.rect.x + n.rect.z && p.y >= n.rect.y &&
        p.y <= n.rect.y + n.rect.w)
      return &n;
  }
  return nullptr;
}

engine::Button* UiLayout::hit_button(glm::vec2 point) const {
  // Only the topmost target is asked, so a panel over a button keeps the press from it.
  const UiNode* n = topmost(point);
  if (!n) return nullptr;
  // The press goes to the nearest Button on the target or above it.
  for (engine::GameObject* o = n->object; o; o = o->parent()) {
    if (auto* b = o->get_component<engine::Button>(); b && b->enabled()) return b;
    // Tested after the button, so a Button on the canvas object itself is still found, but nothing
    // above the canvas is.
    if (o->get_component<engine::Canvas>()) break;
  }
  return nullptr;
}

engine::Slider* UiLayout::hit_slider(glm::vec2 point) const {
  const UiNode* n = topmost(point);
  if (!n) return nullptr;
  for (engine::GameObject* o = n->object; o; o = o->parent()) {
    if (auto* s = o->get_component<engine::Slider>(); s && s->enabled()) return s;
    // A Button between the target and the slider, even a disabled one, ends the search, so
    // pressing it does not drag the slider around it.
    if (o->get_component<engine::Button>() || o->get_component<engine::Canvas>()) break;
  }
  return nullptr;
}

// Linear search; null for objects that were inactive or under no collected canvas at the last
// build.
const UiNode* UiLayout::node_of(const engine::GameObject* object) const {
  for (const UiNode& n : nodes_)
    if (n.object == object) return &n;
  return nullptr;
}

}  // namespace desktop
