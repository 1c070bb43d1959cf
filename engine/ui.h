// Interface widgets. Data and behaviour only; the desktop app lays them out and draws them.
//
// Layout: every widget object carries a UiRect. Its rectangle is computed in the parent's
// rectangle from anchors (0..1 of the parent) and pixel offsets, in the canvas's reference
// resolution (1280 × 720), scaled to the window by the canvas's height.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

class UiRect final : public Component {
 public:
  glm::vec2 anchor_min{0.5f, 0.5f};
  glm::vec2 anchor_max{0.5f, 0.5f};
  /// Pixel offsets of the lower-left and upper-right corners from their anchors (y up).
  glm::vec2 offset_min{-50.f, -20.f};
  glm::vec2 offset_max{50.f, 20.f};

  /// Convenience: a fixed-size box centred on an anchor point.
  void set_box(glm::vec2 anchor, glm::vec2 centre_offset, glm::vec2 size);
  /// Convenience: stretch over the parent with a margin.
  void set_stretch(float margin = 0.f);
  /// Rectangle in reference pixels (x, y of lower-left, w, h), given the parent rectangle.
  glm::vec4 resolve(const glm::vec4& parent) const;
};

/// Root of an interface tree. Canvases draw in ascending sort order, on top of the 3D view.
class Canvas final : public Component {
 public:
  glm::vec2 reference_resolution{1280.f, 720.f};
  int sort_order = 0;
};

/// Groups a subtree: its alpha multiplies the children's, and it can block clicks or make the
/// whole subtree not interactable.
class CanvasGroup final : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocks_raycasts = true;
};

/// A coloured (optionally rounded, optionally textured by a built-in icon name) rectangle.
class Image final : public Component {
 public:
  glm::vec4 color{1.f};
  std::string
      sprite;  ///< built-in shape: "" (plain), "round", "circle", "star", "coin", "arrow", …
  bool raycast_target = true;
};

/// Pixels handed over at run time (an ad's icon): RGBA, 8 bits a channel, the first row at the
/// top. A new picture is a new object, so a drawer may cache per pointer.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  ///< width * height * 4 bytes
};

/// A rectangle showing a picture given at run time (nothing while `texture` is empty).
class RawImage final : public Component {
 public:
  std::shared_ptr<const PixelImage> texture;
  glm::vec4 color{1.f};  ///< multiplies the picture
  bool raycast_target = true;
};

enum class TextAlign { Left, Center, Right };

class Text final : public Component {
 public:
  const std::string& text() const { return text_; }
  /// Reuses the string's buffer: no allocation when the new text fits.
  void set_text(std::string_view t) { text_.assign(t.data(), t.size()); }
  void set_int(long long v);
  float font_size = 28.f;  ///< reference pixels
  glm::vec4 color{1.f};
  TextAlign align = TextAlign::Center;
  bool bold = false;

 private:
  std::string text_;
};

/// A clickable control. `interactable` is its own switch; `is_interactable()` also asks every
/// CanvasGroup above it.
class Button final : public Component {
 public:
  bool interactable = true;
  std::vector<std::function<void()>> on_click;
  /// Press and release, for hold-down controls (driving buttons, boost).
  std::vector<std::function<void()>> on_pointer_down;
  std::vector<std::function<void()>> on_pointer_up;

  bool is_interactable() const;
  /// A full click: runs on_click if active, enabled and interactable; returns whether it ran.
  bool click();
  void pointer_down();
  void pointer_up();
  bool pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

class Slider final : public Component {
 public:
  float min_value = 0.f;
  float max_value = 1.f;
  float value() const { return value_; }
  void set_value(float v);

 private:
  float value_ = 0.f;
};

}  // namespace engine
