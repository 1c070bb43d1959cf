#include "game/fx/CarShadow.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render.h"

namespace fx {

namespace {

constexpr float kNearReach = 2.f;

bool part_of(const engine::GameObject* o, const engine::GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

}  // namespace

void CarShadow::Start() {
  if (auto* light = engine().find_object_of_type<engine::Light>();
      light && light->type == engine::Light::Type::Directional) {
    // A directional light shines along its object's forward axis.
    const glm::vec3 d = light->transform().rotation() * glm::vec3(0.f, 0.f, 1.f);
    if (d.y < -0.2f) light_direction = glm::normalize(d);
  }
  if (engine::GameObject* p = patch.get())
    if (auto* r = p->get_component<engine::MeshRenderer>())
      color_ = &r->material().color_slot("_Color");
  // Rays start just under the car's solid box, so the first one normally finds the ground.
  std::vector<engine::BoxCollider*> boxes;
  game_object().get_components(boxes);
  for (const engine::BoxCollider* b : boxes)
    if (!b->is_trigger) {
      ray_start_ = b->center - glm::vec3(0.f, b->size.y * 0.5f + 0.02f, 0.f);
      break;
    }
}

void CarShadow::OnDisable() {
  on_ground_ = false;
  frames_to_look_ = 0;
  if (engine::GameObject* p = patch.get()) p->set_active(false);
}

void CarShadow::LateUpdate() {
  engine::GameObject* p = patch.get();
  if (!p) return;
  const glm::vec3 at = transform().position();
  // The ground is looked for every few frames; between looks it is taken as the plane found
  // last, which the patch follows under the moving car (roads change slope slowly).
  if (frames_to_look_ <= 0) {
    frames_to_look_ = kLookEvery;
    glm::vec3 from = at + transform().rotation() * ray_start_;
    engine::RaycastHit hit;
    on_ground_ = false;
    for (int tries = 0; tries < 3; ++tries) {
      // The ground is normally just below: a short ray finds it while crossing few of the
      // track's bounds, and only when it finds nothing does the full reach get looked at (the
      // nearest hit is the same either way).
      if (!engine().physics().raycast(from, {0.f, -1.f, 0.f}, std::min(kNearReach, reach), hit) &&
          (reach <= kNearReach || !engine().physics().raycast(from, {0.f, -1.f, 0.f}, reach, hit)))
        break;
      if (!hit.collider || !part_of(&hit.collider->game_object(), &game_object())) {
        on_ground_ = true;
        break;
      }
      from = hit.point + glm::vec3(0.f, -0.01f, 0.f);
    }
    ground_point_ = hit.point;
    ground_normal_ = glm::normalize(hit.normal);
  }
  --frames_to_look_;
  if (!on_ground_ || ground_normal_.y < 0.05f) {
    p->set_active(false);
    return;
  }
  // The point of the ground plane straight below the car.
  const glm::vec3 up = ground_normal_;
  const glm::vec3 ground = at - glm::vec3(0.f, glm::dot(at - ground_point_, up) / up.y, 0.f);
  const float height = std::max(0.f, at.y - ground.y);
  // The shadow of a raised car falls where the sun's ray through it meets the ground.
  const glm::vec3 shift =
      glm::vec3(light_direction.x, 0.f, light_direction.z) * (height / -light_direction.y);
  glm::vec3 fwd = transform().rotation() * glm::vec3(0.f, 0.f, 1.f);
  fwd -= up * glm::dot(fwd, up);
  fwd = glm::length(fwd) > 1e-3f ? glm::normalize(fwd) : glm::vec3(0.f, 0.f, 1.f);
  const glm::vec3 right = glm::cross(up, fwd);
  engine::Transform& t = p->transform();
  t.set_position(ground + shift + up * 0.04f);
  t.set_rotation(glm::quat_cast(glm::mat3(right, up, fwd)));
  const float spread = 1.f + height * 0.04f;
  t.set_local_scale({size.x * spread, 1.f, size.y * spread});
  if (color_) {
    const float fade = std::clamp(1.f - height / reach, 0.f, 1.f);
    *color_ = {0.f, 0.f, 0.f, alpha * fade};
  }
  p->set_active(true);
}

}  // namespace fx
