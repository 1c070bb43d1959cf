/*
 * Builds ready-laid-out interface objects for scenes made in code. Each builder creates a game
 * object through the engine, gives it a rectangle, adds its visual or clickable components and
 * returns a reference for further tuning. Except for the canvas, builders take a parent and reach
 * the engine through it, so a canvas comes first and the rest hang below it. Fixed-size widgets
 * share one layout helper, and the rewarded button is an ordinary button with a reward component
 * and an extra click listener added.
 */
#include "game/scenes/scene_kit.h"

#include "engine/engine.h"
#include "engine/ui.h"

namespace game::kit {

engine::UiRect& box_rect(engine::GameObject& go, glm::vec2 anchor, glm::vec2 offset,
                         glm::vec2 size) {
  // An existing rectangle is reused, so calling this again on the same object moves and resizes it
  // instead of adding a second UiRect.
  engine::UiRect* rect = go.get_component<engine::UiRect>();
  if (!rect) rect = &go.add_component<engine::UiRect>();
  rect->set_box(anchor, offset, size);
  return *rect;
}

engine::GameObject& make_canvas(engine::Engine& engine, std::string name, int sort_order) {
  // No parent is passed, which makes the canvas a root object.
  engine::GameObject& go = engine.create_object(std::move(name));
  go.add_component<engine::UiRect>().set_stretch();
  go.add_component<engine::Canvas>().sort_order = sort_order;
  return go;
}

engine::GameObject& make_panel(engine::GameObject& parent, std::string name, bool active,
                               glm::vec4 color) {
  engine::GameObject& go = parent.engine().create_object(std::move(name), &parent);
  go.add_component<engine::UiRect>().set_stretch();
  go.add_component<engine::Image>().color = color;
  // Applied last, so a panel that starts hidden already has its rectangle and image when it is
  // shown later.
  go.set_active(active);
  return go;
}

engine::GameObject& make_group(engine::GameObject& parent, std::string name, bool active) {
  engine::GameObject& go = parent.engine().create_object(std::move(name), &parent);
  go.add_component<engine::UiRect>().set_stretch();
  go.set_active(active);
  return go;
}

engine::Image& make_image(engine::GameObject& parent, std::string name, glm::vec4 color,
                          glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, std::string sprite) {
  engine::GameObject& go = parent.engine().create_object(std::move(name), &parent);
  box_rect(go, anchor, offset, size);
  auto& image = go.add_component<engine::Image>();
  image.color = color;
  image.sprite = std::move(sprite);
  return image;
}

engine::Text& make_text(engine::GameObject& parent, std::string name, std::string text,
                        glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, float font_size) {
  engine::GameObject& go = parent.engine().create_object(std::move(name), &parent);
  box_rect(go, anchor, offset, size);
  auto& t = go.add_component<engine::Text>();
  t.set_text(text);
  t.font_size = font_size;
  t.color = kTextColor;
  return t;
}

engine::Button& make_button(engine::GameObject& parent, std::string name, std::string label,
                            std::function<void()> onclick, glm::vec2 anchor, glm::vec2 offset,
                            glm::vec2 size) {
  engine::GameObject& go = parent.engine().create_object(std::move(name), &parent);
  box_rect(go, anchor, offset, size);
  auto& image = go.add_component<engine::Image>();
  image.color = kButtonColor;
  image.sprite = "round";
  auto& button = go.add_component<engine::Button>();
  // An empty function is never stored; a button made without an action starts with no click
  // listeners, and callers can add them later.
  if (onclick) button.on_click.push_back(std::move(onclick));
  // An empty label creates no child object at all, so code that looks for "Label" must allow for
  // its absence.
  if (!label.empty()) {
    engine::GameObject& text_go = go.engine().create_object("Label", &go);
    text_go.add_component<engine::UiRect>().set_stretch(4.f);
    auto& text = text_go.add_component<engine::Text>();
    text.set_text(label);
    // Text scales with button height only: the default height of 64 gives 28.8. A long label does
    // not shrink to fit the width.
    text.font_size = size.y * 0.45f;
    text.bold = true;
  }
  return button;
}

// Call once per button, since each call adds another component and another click listener.
// Listeners already on the button stay ahead of the ad request in the list.
RewardedVideoComponent& make_rewarded(engine::Button& button, RewardType kind,
                                      std::string placement, std::function<void()> then) {
  auto& reward = button.game_object().add_component<RewardedVideoComponent>();
  reward.rewardType = kind;
  // Joins the reward listeners, not the click listeners, so a click alone does not run it.
  if (then) reward.onReward.push_back(std::move(then));
  button.on_click.push_back(
      [h = engine::Handle<RewardedVideoComponent>(reward), placement = std::move(placement)] {
        if (RewardedVideoComponent* r = h.get()) r->ShowAd(placement);
      });
  return reward;
}

RewardedVideoComponent& make_reward_button(engine::GameObject& parent, std::string name,
                                           std::string label, RewardType kind,
                                           std::string placement, glm::vec2 anchor,
                                           glm::vec2 offset, glm::vec2 size,
                                           std::function<void()> then) {
  engine::Button& b =
      make_button(parent, std::move(name), std::move(label), nullptr, anchor, offset, size);
  if (auto* image = b.game_object().get_component<engine::Image>()) image->color = kRewardColor;
  return make_rewarded(b, kind, std::move(placement), std::move(then));
}

}  // namespace game::kit
