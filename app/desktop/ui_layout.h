// Lays out the engine's interface widgets for a window size and answers "what is under this
// point". Pure CPU, rebuilt every frame into reused storage (no allocation in steady play).
//
// With the safe area on (the window's painter turns it on), widgets anchored to a point (not
// stretched across their parent) keep inside it: on very wide screens a strip at each side
// belongs to the camera cut-out and rounded corners of phones of that shape. Backdrops stretched
// across the screen still cover all of it.
//
// Draw order is the tree order: canvases by ascending sort order, then each canvas depth-first,
// a parent before its children, children in order. The topmost hit is the last raycast target
// in that order that contains the point, skipping subtrees whose CanvasGroup does not block
// raycasts (targets: Images and RawImages with raycast_target, Buttons, Sliders). A target
// without a Button still swallows the click (a panel covering a button).
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/ui.h"

namespace engine {
class Engine;
}  // namespace engine

namespace desktop {

struct UiNode {
  engine::GameObject* object;
  glm::vec4 rect;    ///< window pixels: x, y of the lower-left corner (y up), width, height
  float alpha;       ///< product of the CanvasGroup alphas above and on it
  bool raycastable;  ///< no CanvasGroup above or on it turns raycasts off
  int depth;         ///< depth below its canvas
};

class UiLayout {
 public:
  /// Walks every active canvas of the engine's scenes for a window of `screen` pixels.
  void build(engine::Engine& engine, glm::ivec2 screen);
  const std::vector<UiNode>& nodes() const { return nodes_; }
  /// Window pixels per reference pixel (the canvases scale with the window height).
  float scale() const { return scale_; }
  /// The safe area of a window of `screen` pixels (window pixels, x, y, width, height).
  static glm::vec4 safe_area(glm::ivec2 screen);
  void set_use_safe_area(bool on) { use_safe_area_ = on; }
  bool use_safe_area() const { return use_safe_area_; }
  /// Reference pixels cut off each side of screens wider than kSafeAspect.
  static constexpr float kSideInset = 48.f;
  static constexpr float kSafeAspect = 2.f;

  /// The Button that a press at `point` (window pixels, y up) reaches, or nullptr; the topmost
  /// target wins, and a target without a Button above it in its parents blocks the press.
  engine::Button* hit_button(glm::vec2 point) const;
  /// The Slider under the point, if the topmost target belongs to one.
  engine::Slider* hit_slider(glm::vec2 point) const;
  /// Node of an object in the last build, or nullptr.
  const UiNode* node_of(const engine::GameObject* object) const;

 private:
  void walk(engine::GameObject& obj, glm::vec4 parent_ref, glm::vec4 safe_ref, float alpha,
            bool raycastable, int depth);
  const UiNode* topmost(glm::vec2 point) const;

  std::vector<engine::GameObject*> roots_;
  std::vector<engine::Canvas*> canvases_;
  std::vector<UiNode> nodes_;
  float scale_ = 1.f;
  bool use_safe_area_ = false;
};

}  // namespace desktop
