// Scene dressing with the visual effects: mirror surfaces and scrolling textures. Called by the
// scene builders.
#pragma once

#include <glm/glm.hpp>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace fx {

/// Layer of mirror surfaces: reflections never draw it, so mirrors do not show each other's
/// stale textures.
inline constexpr int kMirrorLayer = 4;

/// A flat mirror under `parent`: a plane of `size` (local x by z) at `local_position` whose up
/// axis points along `up`, drawn with the "Mirror" shader tinted by `tint`, with a Sheesha
/// rendering `texture_size` square reflections.
engine::GameObject& add_mirror(engine::Engine& engine, engine::GameObject* parent, std::string name,
                               glm::vec3 local_position, glm::vec2 size, glm::vec4 tint,
                               glm::vec3 up = {0.f, 1.f, 0.f}, int texture_size = 256);

/// Adds a scrolling component to every renderer under `root` whose "_MainTex" is the procedural
/// `pattern`: MovingTextures (along V) or MovingTextures_2 (along -U). With `materials`, only
/// renderers whose shared material has one of those names. Returns how many.
int add_scrolling(engine::GameObject& root, std::string_view pattern, float speed, bool along_u,
                  std::initializer_list<std::string_view> materials = {});

/// Dresses a built level: the striped driving surfaces (bridges, ramps, planks) scroll, the
/// checkered finish banner scrolls sideways (props, gates and walls keep still, and keep sharing
/// their materials),
/// and with `mirror_pad` a mirror lies on the road just past the start point.
void dress_level(engine::GameObject& level_root, bool mirror_pad);

}  // namespace fx
