// Pure pursuit along the route polyline: aim at a point a speed-dependent distance ahead, and
// hold the lowest target speed of the stretch just ahead (so it slows before curves and
// bridges, not in them).
#include "game/track/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics.h"
#include "game/level/GamePlay.h"

namespace {

constexpr const char* kObjectName = "Autopilot";
constexpr float kKmh = 3.6f;
constexpr float kMaxSteerDeg = 32.f;
// Positive steering input turns a car that faces +z towards +x.
constexpr float kSteerSign = 1.f;

engine::GameObject* find_driver_object(engine::Engine& eng) {
  for (const auto& r : eng.persistent_roots())
    if (r->name() == kObjectName && r->get_component<AutopilotDriver>()) return r.get();
  return nullptr;
}

float horizontal_distance(glm::vec3 a, glm::vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

namespace game {

void set_autopilot(engine::Engine& engine, bool on) {
  engine::GameObject* existing = find_driver_object(engine);
  if (on) {
    if (existing) return;
    engine::GameObject& obj = engine.create_object(kObjectName);
    engine.dont_destroy_on_load(obj);
    obj.add_component<AutopilotDriver>();
    return;
  }
  vehicle::external_input() = {};
  if (existing) engine.destroy_immediate(*existing);
}

bool autopilot_on(engine::Engine& engine) { return find_driver_object(engine) != nullptr; }

}  // namespace game

vehicle::DriverInput AutopilotDriver::drive(const glm::vec3& position, const glm::vec3& forward,
                                            float speed_ms,
                                            const std::vector<level_track::RoutePoint>& route,
                                            std::size_t& cursor) {
  vehicle::DriverInput in;
  if (route.size() < 2) return in;
  if (cursor >= route.size()) cursor = 0;

  // Nearest point, searched forward from the cursor (and a little back, after a respawn the
  // search restarts from the whole route).
  auto nearest_in = [&](std::size_t from, std::size_t to) {
    std::size_t best = from;
    float best_d = 1e30f;
    for (std::size_t i = from; i < to; ++i) {
      const glm::vec3 d = route[i].position - position;
      const float dd = d.x * d.x + d.z * d.z + 4.f * d.y * d.y;
      if (dd < best_d) {
        best_d = dd;
        best = i;
      }
    }
    return std::pair{best, best_d};
  };
  auto [idx, dist2] = nearest_in(cursor, std::min(route.size(), cursor + 12));
  if (dist2 > 100.f) idx = nearest_in(0, route.size()).first;
  cursor = idx;

  const float lookahead = std::clamp(3.5f + 0.45f * speed_ms, 5.f, 11.f);
  std::size_t target = idx;
  while (target + 1 < route.size() &&
         horizontal_distance(route[target].position, position) < lookahead)
    ++target;
  const glm::vec3 to_target = route[target].position - position;

  const glm::vec2 f = glm::normalize(glm::vec2(forward.x, forward.z) + glm::vec2(1e-6f, 0.f));
  glm::vec2 t(to_target.x, to_target.z);
  if (glm::length(t) < 1e-3f) t = f;
  t = glm::normalize(t);
  const float cross = f.y * t.x - f.x * t.y;  // > 0: target towards +x of a car facing +z
  const float dot = f.x * t.x + f.y * t.y;
  const float angle = glm::degrees(std::atan2(cross, dot));
  in.steer = std::clamp(kSteerSign * angle / (kMaxSteerDeg * 0.7f), -1.f, 1.f);

  // Target speed: the lowest along the next stretch, which grows with speed.
  float target_kmh = route[idx].speed;
  const float brake_window = 6.f + 1.2f * speed_ms;
  for (std::size_t i = idx; i < route.size(); ++i) {
    if (horizontal_distance(route[i].position, route[idx].position) > brake_window) break;
    target_kmh = std::min(target_kmh, route[i].speed);
  }
  const float v_kmh = speed_ms * kKmh;
  const float err = target_kmh - v_kmh;
  if (err > 2.f) {
    in.throttle = 1.f;
  } else if (err > -3.f) {
    in.throttle = std::clamp(0.3f + 0.15f * err, 0.f, 1.f);
  } else {
    in.brake = std::clamp(-err / 12.f, 0.2f, 1.f);
  }
  return in;
}

void AutopilotDriver::FixedUpdate() {
  engine::Engine& eng = engine();
  vehicle::CarController* car = car_.get();
  if (!car || !car->is_active_and_enabled()) {
    car = eng.find_object_of_type<vehicle::CarController>();
    car_ = car;
    body_ = nullptr;
    cursor_ = 0;
  }
  TrackRoute* route = route_.get();
  if (!route || !route->game_object().active_in_hierarchy()) {
    route = eng.find_object_of_type<TrackRoute>();
    route_ = route;
    cursor_ = 0;
  }
  vehicle::DriverInput& input = vehicle::external_input();
  GamePlay* gp = GamePlay::Instance.get();
  if (!car || !route || (gp && gp->finishStarted)) {
    input = {};
    if (car && gp && gp->finishStarted) input.brake = 1.f;
    return;
  }
  const engine::Transform& tr = car->transform();
  glm::vec3 velocity{0.f};
  // A lookup walks the car's many components: done again only while there is no body.
  engine::RigidBody* body = body_.get();
  if (!body) {
    body = car->game_object().get_component<engine::RigidBody>();
    body_ = body;
  }
  if (body) velocity = body->velocity();
  const float speed = glm::dot(velocity, tr.forward());
  input = drive(tr.position(), tr.forward(), speed, route->points, cursor_);
}

void AutopilotDriver::OnDisable() { vehicle::external_input() = {}; }
