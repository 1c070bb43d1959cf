/*
 * Builds boxes by scaling one cube mesh and adding a renderer and a collider as the arguments ask.
 * A ramp is a solid box whose centre is worked out first and which is then tilted about that
 * centre.
 */
#include "game/track/box_kit.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render.h"

namespace game::kit {

std::shared_ptr<engine::Material> make_material(std::string name, glm::vec4 color,
                                                std::string pattern) {
  // Each call makes a new material; boxes given the same pointer share it, so a later change shows
  // on all of them.
  auto material = std::make_shared<engine::Material>("Standard");
  material->set_name(std::move(name));
  material->set_color(color);
  if (!pattern.empty())
    material->set_texture("_MainTex", std::make_shared<engine::ProceduralTexture>(pattern));
  return material;
}

engine::GameObject& make_box(engine::Engine& engine, engine::GameObject* parent, std::string name,
                             glm::vec3 position, glm::vec3 size,
                             std::shared_ptr<engine::Material> material, BoxKind kind) {
  engine::GameObject& go = engine.create_object(std::move(name), parent);
  go.transform().set_local_position(position);
  // The size lives in the scale, so anything parented under the box is stretched with it.
  go.transform().set_local_scale(size);
  // A null material leaves the box undrawn but still collidable, as the boxes under a curve's
  // smooth surface are.
  if (material) {
    auto& renderer = go.add_component<engine::MeshRenderer>();
    renderer.mesh = engine::cube_mesh();
    renderer.shared_materials.push_back(std::move(material));
  }
  if (kind != BoxKind::Visual)
    go.add_component<engine::BoxCollider>().is_trigger = kind == BoxKind::Trigger;
  return go;
}

engine::GameObject& make_ramp(engine::Engine& engine, engine::GameObject* parent, std::string name,
                              glm::vec3 position, float width, float length, float pitch_degrees,
                              std::shared_ptr<engine::Material> material) {
  constexpr float kThickness = 0.5f;
  const float pitch = glm::radians(pitch_degrees);
  // The box is centred, so lift and push its centre to put the low edge's top at `position`.
  const glm::vec3 centre =
      position + glm::vec3(0.f,
                           std::sin(pitch) * length * 0.5f - std::cos(pitch) * kThickness * 0.5f,
                           std::cos(pitch) * length * 0.5f);
  // For length 10 at 30 degrees the centre is lifted 2.5 - 0.22 = 2.28 and pushed 4.33 along +z.
  engine::GameObject& go = make_box(engine, parent, std::move(name), centre,
                                    {width, kThickness, length}, std::move(material));
  // A positive turn about x dips +z, so the pitch is negated to make the ramp rise.
  go.transform().set_local_euler_angles({-pitch_degrees, 0.f, 0.f});
  return go;
}

}  // namespace game::kit
