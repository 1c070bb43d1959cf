// Lit boxes and ramps with colliders: the 3D building blocks shared by the track builder and
// the scenes made by code (kept below the scenes so the track builder needs nothing from them).
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/object.h"

namespace engine {
class Engine;
class Material;
}  // namespace engine

namespace game::kit {

/// A lit material with a colour and, optionally, a built-in texture pattern.
std::shared_ptr<engine::Material> make_material(std::string name, glm::vec4 color,
                                                std::string pattern = {});

/// What a box is for physics.
enum class BoxKind { Visual, Solid, Trigger };

/// A box of `size` (world units, as the object's scale) at local `position` under `parent`
/// (nullptr = scene root). Visual boxes have no collider; triggers have no renderer unless a
/// material is given.
engine::GameObject& make_box(engine::Engine& engine, engine::GameObject* parent, std::string name,
                             glm::vec3 position, glm::vec3 size,
                             std::shared_ptr<engine::Material> material,
                             BoxKind kind = BoxKind::Solid);

/// A solid box pitched up by `pitch_degrees` about x: its low edge at `position`, rising
/// along +z over `length`.
engine::GameObject& make_ramp(engine::Engine& engine, engine::GameObject* parent, std::string name,
                              glm::vec3 position, float width, float length, float pitch_degrees,
                              std::shared_ptr<engine::Material> material);

}  // namespace game::kit
