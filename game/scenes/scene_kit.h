// Small building blocks for scenes made by code: interface panels, buttons, texts and images
// anchored on a canvas; the 3D side (lit boxes and ramps with colliders) comes with box_kit.h.
#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/rewards/RewardedVideoComponent.h"
#include "game/track/box_kit.h"

namespace engine {
class Button;
class Engine;
class Image;
class Text;
}  // namespace engine

namespace game::kit {

inline constexpr glm::vec4 kPanelColor{0.05f, 0.07f, 0.12f, 0.85f};
inline constexpr glm::vec4 kButtonColor{0.95f, 0.55f, 0.1f, 1.f};
/// Buttons that play a rewarded video.
inline constexpr glm::vec4 kRewardColor{0.2f, 0.62f, 0.32f, 1.f};
inline constexpr glm::vec4 kTextColor{1.f, 1.f, 1.f, 1.f};

/// Body colours of cars 1 … 8: the showroom car and the driven car of a number look alike.
inline constexpr std::array<glm::vec4, 8> kCarColors = {{
    {0.85f, 0.1f, 0.1f, 1.f},
    {0.1f, 0.35f, 0.9f, 1.f},
    {0.95f, 0.8f, 0.1f, 1.f},
    {0.1f, 0.7f, 0.3f, 1.f},
    {0.95f, 0.45f, 0.05f, 1.f},
    {0.6f, 0.2f, 0.8f, 1.f},
    {0.9f, 0.9f, 0.92f, 1.f},
    {0.12f, 0.12f, 0.14f, 1.f},
}};

/// Common anchor points of a parent rectangle (x right, y up).
inline constexpr glm::vec2 kCentre{0.5f, 0.5f};
inline constexpr glm::vec2 kTop{0.5f, 1.f};
inline constexpr glm::vec2 kBottom{0.5f, 0.f};
inline constexpr glm::vec2 kTopLeft{0.f, 1.f};
inline constexpr glm::vec2 kTopRight{1.f, 1.f};
inline constexpr glm::vec2 kBottomLeft{0.f, 0.f};
inline constexpr glm::vec2 kBottomRight{1.f, 0.f};
inline constexpr glm::vec2 kLeft{0.f, 0.5f};
inline constexpr glm::vec2 kRight{1.f, 0.5f};

/// A root object with a Canvas stretched over the screen.
engine::GameObject& make_canvas(engine::Engine& engine, std::string name, int sort_order = 0);

/// A full-size panel over its parent: a stretched UiRect and a background Image.
engine::GameObject& make_panel(engine::GameObject& parent, std::string name, bool active = true,
                               glm::vec4 color = kPanelColor);

/// A plain interface node (UiRect only) stretched over its parent: groups widgets.
engine::GameObject& make_group(engine::GameObject& parent, std::string name, bool active = true);

/// A fixed-size image centred at `offset` from `anchor`.
engine::Image& make_image(engine::GameObject& parent, std::string name, glm::vec4 color,
                          glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
                          std::string sprite = {});

/// Lays `go` out as a fixed-size box centred at `offset` from `anchor` (its UiRect, made if it
/// has none).
engine::UiRect& box_rect(engine::GameObject& go, glm::vec2 anchor, glm::vec2 offset,
                         glm::vec2 size);

/// A fixed-size text centred at `offset` from `anchor`.
engine::Text& make_text(engine::GameObject& parent, std::string name, std::string text,
                        glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, float font_size = 28.f);

/// A button (Image + Button, with a child Text "Label") that runs `onclick` when clicked.
engine::Button& make_button(engine::GameObject& parent, std::string name, std::string label,
                            std::function<void()> onclick, glm::vec2 anchor, glm::vec2 offset,
                            glm::vec2 size = {240.f, 64.f});

/// Makes `button` play a rewarded video for `placement` and grant `kind`
/// (RewardedVideoComponent on the button's object); `then` joins its onReward listeners.
RewardedVideoComponent& make_rewarded(engine::Button& button, RewardType kind,
                                      std::string placement, std::function<void()> then = {});

/// A rewarded-video button: make_button + make_rewarded, in the reward-button colour.
RewardedVideoComponent& make_reward_button(engine::GameObject& parent, std::string name,
                                           std::string label, RewardType kind,
                                           std::string placement, glm::vec2 anchor,
                                           glm::vec2 offset, glm::vec2 size = {320.f, 64.f},
                                           std::function<void()> then = {});

}  // namespace game::kit
