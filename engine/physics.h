// Physics components on Bullet: rigid bodies, box colliders (solid or trigger) and the events
// they raise. Events are gathered during the step and delivered after it, while the world is
// unlocked; structural changes made by a handler (deactivating, destroying, moving) are safe.
//
// Triggers: an enter event is raised once when a trigger collider starts to overlap a collider
// of another object where at least one side belongs to a rigid body (static triggers touching
// static geometry raise nothing). Both objects' components get OnTriggerEnter with the other
// collider; a collider's events also reach the object that carries its rigid body.
// Collisions: OnCollisionEnter when two solid colliders start touching, delivered the same way.
// Events go to the enabled components of active objects; one whose object (or the other side) was
// deactivated or destroyed by an earlier handler of the same step gets no more.
//
// Settings (size, center, is_trigger, mass, damping, centre of mass) may be changed after the
// component was added; the world picks them up before the next step or query. A collider on a
// body keeps the offset it had when it joined the body. A setting reads as its plain value;
// assigning it (whole, or with += and the like) tells the world, which then looks at that one
// component instead of comparing every collider before every step.
#pragma once

#include <chrono>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/object.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;

namespace engine {

class RigidBody;
class PhysicsWorld;

/// A setting of a physics component `Owner`: reads as a `T`; every assignment calls
/// `Owner::settings_changed()`. Vector settings are the vector itself (glm functions take them
/// as they are, coordinates read-only); scalars convert.
template <class T, class Owner, bool = std::is_class_v<T>>
class Setting;

template <class T, class Owner>
class Setting<T, Owner, true> : public T {
 public:
  Setting(Owner* owner, const T& v) : T(v), owner_(owner) {}
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting& v) { return *this = static_cast<const T&>(v); }
  Setting& operator=(const T& v) {
    T::operator=(v);
    owner_->settings_changed();
    return *this;
  }
  template <class U>
  Setting& operator+=(const U& v) {
    return *this = static_cast<const T&>(*this) + v;
  }
  template <class U>
  Setting& operator-=(const U& v) {
    return *this = static_cast<const T&>(*this) - v;
  }
  template <class U>
  Setting& operator*=(const U& v) {
    return *this = static_cast<const T&>(*this) * v;
  }
  template <class U>
  Setting& operator/=(const U& v) {
    return *this = static_cast<const T&>(*this) / v;
  }
  const T& value() const { return *this; }

  // One coordinate reads but never writes: a write to it alone would bypass settings_changed().
  static_assert(T::length() == 3, "vector settings are three-vectors");
  const typename T::value_type& x = T::x;
  const typename T::value_type& y = T::y;
  const typename T::value_type& z = T::z;
  const typename T::value_type& operator[](typename T::length_type i) const {
    return T::operator[](i);
  }

 private:
  Owner* owner_;
};

template <class T, class Owner>
class Setting<T, Owner, false> {
 public:
  Setting(Owner* owner, T v) : value_(v), owner_(owner) {}
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting& v) { return *this = v.value_; }
  Setting& operator=(T v) {
    value_ = v;
    owner_->settings_changed();
    return *this;
  }
  Setting& operator+=(T v) { return *this = value_ + v; }
  Setting& operator-=(T v) { return *this = value_ - v; }
  Setting& operator*=(T v) { return *this = value_ * v; }
  Setting& operator/=(T v) { return *this = value_ / v; }
  operator T() const { return value_; }
  T value() const { return value_; }

 private:
  T value_;
  Owner* owner_;
};

class Collider : public Component {
 public:
  Setting<bool, Collider> is_trigger{this, false};
  /// The rigid body this collider moves with (on its object or an ancestor), or nullptr.
  RigidBody* attached_rigidbody() const;
  void OnEnable() override;
  void OnDisable() override;
  btCollisionObject* bullet_object() const;  ///< nullptr while not in the world
  /// A setting was assigned: the world looks at this collider before its next step or query.
  void settings_changed();

 protected:
  friend class PhysicsWorld;
  std::uint32_t slot_ = 0;  ///< index in the world, 0 = none
  bool settings_queued_ = false;
};

class BoxCollider final : public Collider {
 public:
  Setting<glm::vec3, Collider> center{this, glm::vec3(0.f)};
  /// In the object's local units (scaled by the world scale).
  Setting<glm::vec3, Collider> size{this, glm::vec3(1.f)};
};

class RigidBody final : public Component {
 public:
  Setting<float, RigidBody> mass{this, 1.f};
  Setting<float, RigidBody> linear_damping{this, 0.05f};
  Setting<float, RigidBody> angular_damping{this, 0.1f};
  Setting<glm::vec3, RigidBody> center_of_mass_offset{this, glm::vec3(0.f)};
  /// A setting was assigned: the world looks at this body before its next step or query.
  void settings_changed();

  bool is_kinematic() const { return kinematic_; }
  /// A kinematic body stops where it is and follows its transform only.
  void set_kinematic(bool k);
  glm::vec3 velocity() const;
  void set_velocity(glm::vec3 v);
  glm::vec3 angular_velocity() const;
  void set_angular_velocity(glm::vec3 w);
  void add_force(glm::vec3 f);
  /// Teleport: moves body and transform together and clears the velocities.
  void move_to(glm::vec3 position, glm::quat rotation);

  void OnEnable() override;
  void OnDisable() override;
  btRigidBody* bullet_body() const;

 private:
  friend class PhysicsWorld;
  bool kinematic_ = false;
  bool settings_queued_ = false;
  std::uint32_t slot_ = 0;
};

struct Collision {
  Collider* collider = nullptr;  ///< the other collider
  GameObject* game_object = nullptr;
  glm::vec3 point{0.f};
  glm::vec3 relative_velocity{0.f};  ///< this side's velocity minus the other's, before impact
};

/// Ray hit for queries (the autopilot and the chase camera look at the track with these).
struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
  float distance = 0.f;
};

/// The physics world of the engine. One Bullet world; stepped once per fixed tick.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  glm::vec3 gravity() const;
  void set_gravity(glm::vec3 g);

  /// One fixed step: sync moved transforms into Bullet, step, write dynamic bodies back, then
  /// deliver the gathered enter events.
  void step(float dt);

  /// Starts Bullet afresh when nothing is registered any more (the engine calls it between
  /// scenes). Bullet's broadphase keeps history of its own (tree shape, id counters, pair order)
  /// that changes the results of later steps; started afresh, a scene plays the same whatever
  /// ran before it, which replays rely on. Step listeners, gravity and serials carry over.
  void reset_if_empty();

  bool raycast(glm::vec3 from, glm::vec3 dir, float max_distance, RaycastHit& hit,
               bool include_triggers = false) const;

  /// The Bullet world, for the vehicle package.
  btDiscreteDynamicsWorld* bullet_world() const;
  /// Collision groups used in Bullet (solid geometry, triggers, car chassis).
  static constexpr int kGroupSolid = 1;
  static constexpr int kGroupTrigger = 2;
  /// Static geometry pairs only with moving things (never static with static).
  static constexpr int kGroupStatic = 4;
  static constexpr int kGroupMoving = 8;
  /// The group a ray query carries so that it sees static and moving objects alike.
  static constexpr int kGroupQuery = kGroupSolid | kGroupMoving;

  /// Hook for the vehicle package: called inside step() after the transforms are synced and
  /// before Bullet steps (the car applies its forces here).
  struct StepListener {
    virtual ~StepListener() = default;
    virtual void pre_step(float dt) = 0;
  };
  void add_step_listener(StepListener* l);
  void remove_step_listener(StepListener* l);

  /// Where the time of one step went, in microseconds: Bullet's stepSimulation alone, the
  /// vehicle updates (drive and brake forces, wheel rays, suspension, tyres and the car's
  /// helper forces) the step listeners report, and within those the vehicle core alone (the
  /// wheel rays, suspension and tyres of Bullet's vehicle update). Always measured: benchmarks
  /// compare the whole frame with the physics inside it by either span. `step_us` is the whole
  /// step(): what it has beyond Bullet and the vehicle is the engine's own glue (syncing
  /// transforms in and out, gathering and delivering events).
  struct StepTiming {
    double bullet_us = 0.0;
    double vehicle_us = 0.0;
    double vehicle_core_us = 0.0;
    double step_us = 0.0;
  };
  static constexpr std::size_t kTimedSteps = 256;
  /// The last `kTimedSteps` steps; `back` 0 is the latest. Zero before that many steps ran.
  const StepTiming& step_timing(std::size_t back = 0) const {
    return timings_[(timed_steps_ + kTimedSteps - 1 - back % kTimedSteps) % kTimedSteps];
  }
  /// Steps timed since the world was made, and their sums.
  std::uint64_t timed_steps() const { return timed_steps_; }
  const StepTiming& timing_totals() const { return totals_; }
  /// Trigger and collision events delivered since the world was made (benchmarks tell steady
  /// frames from frames where something happened).
  std::uint64_t events_delivered() const;
  /// A step listener adds the time its vehicle update took (inside pre_step).
  void add_vehicle_time(std::chrono::steady_clock::duration d) { vehicle_time_ += d; }
  /// ... and, within it, the time of the vehicle core (rays, suspension, tyres) alone.
  void add_vehicle_core_time(std::chrono::steady_clock::duration d) { vehicle_core_time_ += d; }

  // Registration, done by the components themselves.
  void add(Collider& c);
  void remove(Collider& c);
  void add(RigidBody& b);
  void remove(RigidBody& b);

  struct Impl;

 private:
  friend class Collider;
  friend class RigidBody;
  std::unique_ptr<Impl> impl_;
  StepTiming timings_[kTimedSteps];
  StepTiming totals_;
  std::uint64_t timed_steps_ = 0;
  std::chrono::steady_clock::duration vehicle_time_{};
  std::chrono::steady_clock::duration vehicle_core_time_{};
};

}  // namespace engine
