/*
 * Lays and fades tyre marks: strips come in turn from a ring of quads built in advance, so play
 * creates none. Each LateUpdate first ages the strips, then tests sliding(), then casts a ray
 * under both rear wheels and calls lay() once a wheel is segment_length from its trail's end.
 * Start() sizes the per-slot arrays from `strips`, so the ring has to be filled before it runs; a
 * slot added later would be laid but not aged. Cars given the same strips share the quads, yet
 * each keeps its own ages, colours and next slot.
 */
#include "game/fx/SkidMarks.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "vehicle/vehicle.h"

namespace fx {

namespace {

// True if `o` is `root` or below it (the car's own colliders are not the road).
bool part_of(const engine::GameObject* o, const engine::GameObject* root) {
  // Climbs the parents from `o` itself, so a null `o` gives false and `root` counts as part of
  // itself.
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

}  // namespace

std::vector<engine::Handle<engine::GameObject>> make_skid_strips(
    engine::Engine& eng, engine::GameObject& holder, int capacity,
    std::shared_ptr<engine::Material> material) {
  std::vector<engine::Handle<engine::GameObject>> out;
  out.reserve(static_cast<std::size_t>(capacity));
  for (int i = 0; i < capacity; ++i) {
    engine::GameObject& go = eng.create_object("Skid", &holder);
    auto& r = go.add_component<engine::MeshRenderer>();
    r.mesh = engine::plane_mesh();
    r.shared_materials.push_back(std::make_shared<engine::Material>(*material));
    r.cast_shadows = false;
    go.set_active(false);
    out.emplace_back(go);
  }
  return out;
}

// Reads the strips themselves, so it also counts those another car of the shared ring has laid.
int SkidMarks::shown() const {
  int n = 0;
  for (const auto& h : strips)
    if (const engine::GameObject* s = h.get(); s && s->active_self()) ++n;
  return n;
}

// Ends both trails, so a car enabled again elsewhere does not join its old position to the new
// one.
void SkidMarks::OnDisable() { trail_ = {}; }

void SkidMarks::Start() {
  body_ = game_object().get_component<engine::RigidBody>();
  car_ = game_object().get_component<vehicle::CarController>();
  // Plain pointers: the strips' renderers keep the materials alive, so a strip must keep its
  // material after Start().
  materials_.assign(strips.size(), nullptr);
  // Strips already on the road (laid by another car of the level) count as old.
  laid_at_.assign(strips.size(), -1e9);
  // With every slot flagged and laid at -1e9, the first age_strips() finds ages far past hold +
  // fade, hides the strips and clears the flags.
  maybe_shown_.assign(strips.size(), 1);
  color_.assign(strips.size(), glm::vec4(-1.f));
  for (std::size_t i = 0; i < strips.size(); ++i)
    if (engine::GameObject* s = strips[i].get())
      if (auto* r = s->get_component<engine::MeshRenderer>(); r && r->shared_material())
        materials_[i] = r->shared_material().get();
}

void SkidMarks::age_strips() {
  const double now = engine().time().time();
  for (std::size_t i = 0; i < strips.size() && i < laid_at_.size() && i < maybe_shown_.size();
       ++i) {
    // Only the slots that may be on the road are looked at, and a strip holding its darkness
    // needs nothing: a frame costs what fades or goes.
    if (!maybe_shown_[i]) continue;
    // Subtracted as doubles and only then narrowed, so small ages stay exact late in a long
    // session.
    const float age = static_cast<float>(now - laid_at_[i]);
    if (age >= hold + fade) {
      if (engine::GameObject* s = strips[i].get()) s->set_active(false);
      maybe_shown_[i] = 0;
      continue;
    }
    if (age <= hold && color_[i].a == opacity) continue;
    engine::Material* m = materials_[i];
    if (!m) continue;
    // With the defaults, at age 8: 0.85 * (1 - (8 - 6) / 4) = 0.425. A `fade` of 0 never divides,
    // since the strip is hidden above once its age reaches `hold`.
    const float alpha = opacity * (age <= hold ? 1.f : 1.f - (age - hold) / fade);
    if (alpha == color_[i].a) continue;
    color_[i].a = alpha;
    m->set_color(color_[i]);
  }
}

bool SkidMarks::sliding() const {
  const engine::RigidBody* body = body_.get();
  if (!body || body->is_kinematic()) return false;
  const glm::vec3 v = body->velocity();
  const glm::vec3 fwd = transform().rotation() * glm::vec3(0.f, 0.f, 1.f);
  const float along = glm::dot(v, fwd);
  const glm::vec3 up = transform().rotation() * glm::vec3(0.f, 1.f, 0.f);
  // Taking out the forward and the up part leaves pure sideways motion, so a fall or a bounce is
  // no slide. In the car's axes (4, -2, 10) leaves 4, above the default 3.
  const glm::vec3 side = v - fwd * along - up * glm::dot(v, up);
  if (glm::length(side) > slide_speed) return true;
  const vehicle::CarController* car = car_.get();
  // The absolute value makes hard braking in reverse count too.
  return car && car->applied_input().brake > 0.5f && std::abs(along) > brake_speed;
}

void SkidMarks::LateUpdate() {
  // Runs before the early return below, so strips go on fading while the car drives normally or
  // stands.
  age_strips();
  marking_ = sliding();
  const vehicle::CarController* car = car_.get();
  if (!marking_ || !car || strips.empty()) {
    // A later slide then starts a fresh trail instead of one long strip from where this one ended.
    trail_ = {};
    return;
  }
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    const engine::GameObject* wheel = car->wheels[std::size_t(2 + i)].get();
    if (!wheel) continue;
    // A ray down from the wheel's centre finds the road under its tyre (not the car itself).
    glm::vec3 from = wheel->transform().position();
    const float reach = car->wheel_radius + 0.5f;
    engine::RaycastHit hit;
    bool grounded = false;
    // The first ray may hit the car's own collider; the second then starts 1 cm below that hit
    // with the full reach again. If it meets the car once more, the wheel counts as off the road.
    for (int tries = 0; tries < 2; ++tries) {
      if (!engine().physics().raycast(from, {0.f, -1.f, 0.f}, reach, hit)) break;
      if (!hit.collider || !part_of(&hit.collider->game_object(), &game_object())) {
        grounded = true;
        break;
      }
      from = hit.point + glm::vec3(0.f, -0.01f, 0.f);
    }
    if (!grounded) {
      trail_[std::size_t(i)] = false;
      continue;
    }
    any = true;
    // Raised 3 cm along the road's normal, so the quad does not coincide with the surface and
    // flicker.
    const glm::vec3 p = hit.point + hit.normal * 0.03f;
    if (!trail_[std::size_t(i)]) {
      trail_[std::size_t(i)] = true;
      last_[std::size_t(i)] = p;
      continue;
    }
    // last_ stays put until a strip is laid, so short steps add up: at 0.25 m a frame the third
    // frame reaches 0.75 m and lays one.
    if (glm::length(p - last_[std::size_t(i)]) < segment_length) continue;
    lay(last_[std::size_t(i)], p, hit.normal);
    last_[std::size_t(i)] = p;
  }
  marking_ = any;
}

void SkidMarks::lay(glm::vec3 from, glm::vec3 to, glm::vec3 normal) {
  const std::size_t slot = next_;
  engine::GameObject* s = strips[slot].get();
  // Advances before the null check, so a destroyed strip costs one mark and does not block the
  // ring. The modulo needs a non-empty ring, which LateUpdate() checks.
  next_ = (next_ + 1) % strips.size();
  if (!s) return;
  if (slot < laid_at_.size()) laid_at_[slot] = engine().time().time();
  if (slot < materials_.size() && materials_[slot]) {
    glm::vec4 c = materials_[slot]->color();
    // A reused strip may be half faded: its alpha goes back to full, and color_ follows so that
    // age_strips() sees it as holding.
    c.a = opacity;
    materials_[slot]->set_color(c);
    if (slot < color_.size()) color_[slot] = c;
  }
  if (slot < maybe_shown_.size()) maybe_shown_[slot] = 1;
  const glm::vec3 d = to - from;
  const float len = glm::length(d);
  // The strip lies in the road's plane, its length along the wheel's path.
  const glm::vec3 up = glm::normalize(normal);
  glm::vec3 fwd = d - up * glm::dot(d, up);
  // Movement straight along the normal leaves no direction in the plane; the fixed axis avoids
  // normalizing a zero vector.
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0.f, 0.f, 1.f);
  const glm::vec3 right = glm::cross(up, fwd);
  const glm::quat q = glm::quat_cast(glm::mat3(right, up, fwd));
  engine::Transform& t = s->transform();
  // World coordinates written as local ones, which is right only while the strips' parent sits
  // unmoved at the origin.
  t.set_local_position((from + to) * 0.5f);
  t.set_local_rotation(q);
  // The extra 5 cm make neighbouring strips overlap, so no gaps show between them.
  t.set_local_scale({width, 1.f, len + 0.05f});
  s->set_active(true);
  ++laid_;
}

}  // namespace fx
