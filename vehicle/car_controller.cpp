// The car: Bullet's raycast vehicle on the chassis body of the RigidBody on the same object.
//
// Each physics step (a step listener, so forces land inside the fixed tick): read the combined
// input, apply boost values, push the car forward when code raised `speed`, set drive, brake and
// steering on the four wheels, run the vehicle (suspension rays and tyre impulses), then add the
// helpers a stunt car needs: anti-roll bars, air drag, a speed limiter and mild air control.
//
// The vehicle is not added to the world as an action: the chassis body can leave the world at
// any time (deactivation), so the car drives it only while the body it was built on is there.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheel_raycaster.h"

namespace vehicle {
namespace {

constexpr float kKmh = 3.6f;
constexpr float kDrivePerTorque = 2.0f;       // newtons of drive per unit of engineTorque
constexpr float kBrakePerTorque = 3.0f;       // newtons of braking per unit of brakeTorque
constexpr float kRollingResistance = 0.015f;  // fraction of weight
constexpr float kDragArea = 0.45f;            // 0.5 * air density * drag area, N per (m/s)^2
constexpr float kLimiterDecel = 2.5f;         // m/s^2 above maxspeed
constexpr float kHoldDecel = 4.f;             // m/s^2 parking hold when idle at rest
constexpr float kReverseDelay = 0.5f;         // s at rest with brake held before reversing
constexpr float kReverseMax = 20.f;           // km/h
constexpr float kSteerRate = 5.f;             // full lock per second
constexpr float kAntiRoll = 15.f;             // N per metre of compression difference, per kg
constexpr float kAirYaw = 1.5f;               // rad/s^2 at full input
constexpr float kAirLevel = 4.f;              // 1/s^2 towards upright in the air
constexpr float kAirDamping = 1.5f;           // 1/s on pitch and roll rates in the air
constexpr float kYawAssist = 8.f;             // 1/s: how hard spinning beyond the steer is damped
constexpr float kCorneringAccel = 11.f;       // m/s^2 the yaw assist allows
constexpr float kFrontGrip = 1.5f;
constexpr float kRearGrip = 2.0f;  // more grip at the back: the car understeers, never spins
// The reference car's mass (CarStats default): suspension strength and braking are scaled from
// it, so a heavier car neither bottoms out on a landing nor stops later than a light one.
constexpr float kReferenceMass = 1200.f;
constexpr float kMaxSuspensionForce = 60000.f;  // per wheel, for the reference mass
constexpr float kBoostSpeed = 100.f;            // km/h while the boost is held
constexpr float kBoostTorque = 2.f;             // times the car's own engine torque

btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

float pressed(const engine::Handle<ButtonControl>& h) {
  ButtonControl* b = h.get();
  return b && b->pressed() ? 1.f : 0.f;
}

}  // namespace

struct CarController::Impl final : engine::PhysicsWorld::StepListener {
  explicit Impl(CarController& c) : car(c) {}

  CarController& car;
  engine::PhysicsWorld* world = nullptr;  ///< set while registered as a step listener
  engine::Handle<engine::RigidBody> rb;
  btRigidBody* chassis = nullptr;  ///< the body the vehicle was built on
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  float steer = 0.f;  ///< smoothed -1..1
  float rest_time = 0.f;
  float written_speed = 0.f;  ///< the `speed` value this car wrote last
  bool nitro_held = false;
  std::array<engine::ObjectRef, 4> wheel_ref{};
  std::array<glm::quat, 4> wheel_base{};  ///< each wheel visual's own local rotation
  /// Bullet's wheel basis in the chassis frame (right, up, forward from the wheel's axes).
  std::array<glm::quat, 4> wheel_frame{};

  // Bullet's spring and damper forces are already per kilogram; its force cap and our brakes
  // are not.
  static float mass_scale(const btRigidBody* body) {
    const float inv = body->getInvMass();
    return inv > 0.f ? 1.f / (inv * kReferenceMass) : 1.f;
  }
  float grip() const { return std::clamp(car.stats.grip, 0.1f, 10.f); }

  btRigidBody* live_chassis() const {
    engine::RigidBody* body = rb.get();
    btRigidBody* b = body ? body->bullet_body() : nullptr;
    return b && b == chassis ? b : nullptr;
  }

  void build(btRigidBody* body) {
    vehicle.reset();
    raycaster.reset();
    chassis = body;
    if (!body || !world) return;
    raycaster = std::make_unique<WheelRaycaster>(*world->bullet_world(), body);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 20.f;
    tuning.m_suspensionCompression = 2.4f;
    tuning.m_suspensionDamping = 3.2f;
    tuning.m_maxSuspensionTravelCm = std::max(10.f, car.suspension_rest * 100.f);
    tuning.m_frictionSlip = 1.6f;
    tuning.m_maxSuspensionForce = kMaxSuspensionForce * mass_scale(body);
    vehicle = std::make_unique<btRaycastVehicle>(tuning, body, raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    const glm::vec3 h = car.wheel_half_extents;
    const glm::vec3 com = rb->center_of_mass_offset;
    // Front-left, front-right, rear-left, rear-right; left is -x.
    const glm::vec3 mounts[4] = {
        {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}};
    for (int i = 0; i < 4; ++i) {
      btWheelInfo& w = vehicle->addWheel(to_bt(mounts[i] - com), btVector3(0.f, -1.f, 0.f),
                                         btVector3(-1.f, 0.f, 0.f), car.suspension_rest,
                                         car.wheel_radius, tuning, i < 2);
      // Side grip acts near the centre of mass, so hard cornering does not roll the car over.
      w.m_rollInfluence = 0.05f;
      w.m_frictionSlip = (i < 2 ? kFrontGrip : kRearGrip) * grip();
      const glm::vec3 up = -to_glm(w.m_wheelDirectionCS);
      const glm::vec3 axle = to_glm(w.m_wheelAxleCS);
      wheel_frame[std::size_t(i)] =
          glm::quat_cast(glm::mat3(-axle, up, glm::normalize(glm::cross(up, axle))));
    }
    vehicle->resetSuspension();
  }

  void pre_step(float dt) override {
    engine::RigidBody* body_c = rb.get();
    btRigidBody* body = body_c ? body_c->bullet_body() : nullptr;
    if (body != chassis) build(body);
    if (!body || !vehicle) return;

    const DriverInput& in = car.applied_;
    if (in.nitro) {
      if (!nitro_held) car.speed = kBoostSpeed;
      car.maxspeed = kBoostSpeed;
      car.engineTorque = kBoostTorque * car.stats.engine_torque;
    } else if (nitro_held) {
      car.maxspeed = car.stats.max_speed;
      car.engineTorque = car.stats.engine_torque;
    }
    nitro_held = in.nitro;

    if (body_c->is_kinematic()) {
      car.speed = written_speed = 0.f;
      return;
    }
    if (body->getActivationState() != DISABLE_DEACTIVATION)
      body->forceActivationState(DISABLE_DEACTIVATION);

    // The vehicle update proper, timed for the benchmarks: drive and brake forces, the wheel
    // rays, suspension and tyres, and the helpers on top (anti-roll, yaw assist, drag, air).
    const auto vehicle_start = std::chrono::steady_clock::now();
    const btMatrix3x3& basis = body->getWorldTransform().getBasis();
    const glm::vec3 fwd = to_glm(basis.getColumn(2));
    const glm::vec3 up = to_glm(basis.getColumn(1));
    glm::vec3 v = to_glm(body->getLinearVelocity());
    float fwd_speed = glm::dot(v, fwd);

    // Code raised `speed` above the actual speed: a boost to that speed.
    if (car.speed != written_speed && car.speed > fwd_speed * kKmh + 0.5f) {
      v += fwd * (car.speed / kKmh - fwd_speed);
      body->setLinearVelocity(to_bt(v));
      fwd_speed = car.speed / kKmh;
    }
    const float kmh = fwd_speed * kKmh;
    const float mass = body->getInvMass() > 0.f ? 1.f / body->getInvMass() : 0.f;
    const float brake_scale = mass_scale(body);

    int grounded = 0;
    for (int i = 0; i < 4; ++i)
      if (vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++grounded;

    float drive = 0.f;  // newtons, all wheels together
    float brake = 0.f;  // newtons, all wheels together
    const float throttle = std::clamp(in.throttle, 0.f, 1.f);
    const float brake_in = std::clamp(in.brake, 0.f, 1.f);
    if (brake_in > 0.f && kmh > 1.f) {
      brake = brake_in * car.brakeTorque * kBrakePerTorque * brake_scale;
      rest_time = 0.f;
    } else if (brake_in > 0.f && throttle <= 0.f) {
      rest_time += dt;
      if (rest_time >= kReverseDelay) {
        float taper = std::clamp((kReverseMax + kmh) / 2.f, 0.f, 1.f);
        drive = -brake_in * car.engineTorque * kDrivePerTorque * 0.6f * taper;
      } else {
        brake = mass * kHoldDecel;
      }
    } else {
      rest_time = 0.f;
      if (throttle > 0.f) {
        if (kmh < -1.f) {
          // Rolling back: stop first.
          brake = throttle * car.brakeTorque * kBrakePerTorque * brake_scale;
        } else {
          float taper = std::clamp((car.maxspeed - kmh) / 2.f, 0.f, 1.f);
          drive = throttle * car.engineTorque * kDrivePerTorque * taper;
        }
      }
    }
    if (kmh > car.maxspeed + 1.f) brake += mass * kLimiterDecel;
    if (drive == 0.f) {
      brake += mass * 9.81f * kRollingResistance;
      if (throttle <= 0.f && brake_in <= 0.f && std::fabs(kmh) < 1.5f) brake += mass * kHoldDecel;
    }

    // Steering eases towards the input and narrows with speed.
    float target = std::clamp(in.steer, -1.f, 1.f);
    float step = kSteerRate * dt;
    steer += std::clamp(target - steer, -step, step);
    float reduce = 1.f / (1.f + std::fabs(kmh) / 25.f);
    float angle = glm::radians(car.steerAngle) * reduce * steer;

    for (int i = 0; i < 4; ++i) {
      vehicle->applyEngineForce(drive / 4.f, i);
      // Bullet's brake is an impulse limit per step.
      vehicle->setBrake(brake / 4.f * dt, i);
    }
    vehicle->setSteeringValue(angle, 0);
    vehicle->setSteeringValue(angle, 1);
    raycaster->prepare(*vehicle);
    vehicle->updateVehicle(dt);
    raycaster->release();

    // Anti-roll bars: a compressed side lifts itself and presses the other down.
    const btVector3 com = body->getCenterOfMassPosition();
    for (int axle = 0; axle < 2; ++axle) {
      const btWheelInfo& l = vehicle->getWheelInfo(axle * 2);
      const btWheelInfo& r = vehicle->getWheelInfo(axle * 2 + 1);
      if (!l.m_raycastInfo.m_isInContact && !r.m_raycastInfo.m_isInContact) continue;
      auto compression = [](const btWheelInfo& w) {
        return w.m_raycastInfo.m_isInContact
                   ? w.getSuspensionRestLength() - w.m_raycastInfo.m_suspensionLength
                   : -w.m_maxSuspensionTravelCm * 0.01f;
      };
      float f = mass * kAntiRoll * (compression(l) - compression(r));
      btVector3 upf = to_bt(up) * f;
      if (l.m_raycastInfo.m_isInContact) body->applyForce(upf, l.m_raycastInfo.m_hardPointWS - com);
      if (r.m_raycastInfo.m_isInContact)
        body->applyForce(-upf, r.m_raycastInfo.m_hardPointWS - com);
    }

    if (grounded >= 2) {
      // Yaw assist: turning faster than the steered wheels ask for is a spin; damp the excess.
      const float wheelbase = 2.f * car.wheel_half_extents.z;
      float wanted = fwd_speed * std::tan(angle) / std::max(wheelbase, 0.5f);
      // No faster than the tyres can carry at this speed.
      const float grip_limit = kCorneringAccel * grip() / std::max(std::fabs(fwd_speed), 1.f);
      wanted = std::clamp(wanted, -grip_limit, grip_limit);
      const float yaw = glm::dot(to_glm(body->getAngularVelocity()), up);
      float excess = 0.f;
      if (yaw > std::max(wanted, 0.f)) excess = yaw - std::max(wanted, 0.f);
      if (yaw < std::min(wanted, 0.f)) excess = yaw - std::min(wanted, 0.f);
      if (excess != 0.f)
        body->applyTorque(to_bt(up * (-body->getLocalInertia().y() * kYawAssist * excess)));
    }

    float vlen = glm::length(v);
    if (vlen > 0.01f) body->applyCentralForce(to_bt(-v * vlen * kDragArea));

    if (grounded == 0) {
      // Mild air control: steering turns the car, and it levels itself gently so that a jump
      // lands on the wheels even with the throttle held.
      const btVector3 inertia = body->getLocalInertia();
      const float tilt_inertia = 0.5f * (inertia.x() + inertia.z());
      const glm::vec3 w = to_glm(body->getAngularVelocity());
      const glm::vec3 tilt = glm::cross(up, glm::vec3(0.f, 1.f, 0.f));  // axis * sin(angle)
      const glm::vec3 tilt_rate = w - up * glm::dot(w, up);
      glm::vec3 torque = up * (inertia.y() * kAirYaw * steer) +
                         (tilt * kAirLevel - tilt_rate * kAirDamping) * tilt_inertia;
      body->applyTorque(to_bt(torque));
    }

    car.speed = written_speed = glm::length(to_glm(body->getLinearVelocity())) * kKmh;

    // Every step starts with the wheels' contact flags cleared, however many steps a frame runs
    // (the grounded count above reads them before the rays): a run depends on its inputs only.
    for (int i = 0; i < 4; ++i) vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact = false;
    world->add_vehicle_time(std::chrono::steady_clock::now() - vehicle_start);
  }

  void capture_wheel(int i) {
    engine::GameObject* w = car.wheels[std::size_t(i)].get();
    if (!w || w->ref() == wheel_ref[std::size_t(i)]) return;
    wheel_ref[std::size_t(i)] = w->ref();
    wheel_base[std::size_t(i)] = w->transform().local_rotation();
  }
};

CarController::CarController() = default;

CarController::~CarController() {
  if (impl_ && impl_->world) impl_->world->remove_step_listener(impl_.get());
}

void CarController::Awake() {
  if (!impl_) impl_ = std::make_unique<Impl>(*this);
  impl_->rb = game_object().get_component<engine::RigidBody>();
}

void CarController::OnEnable() {
  if (!impl_) Awake();
  if (!impl_->rb) impl_->rb = game_object().get_component<engine::RigidBody>();
  impl_->world = &engine().physics();
  impl_->world->add_step_listener(impl_.get());
}

void CarController::OnDisable() {
  if (!impl_) return;
  if (impl_->world) impl_->world->remove_step_listener(impl_.get());
  impl_->world = nullptr;
  impl_->vehicle.reset();
  impl_->raycaster.reset();
  impl_->chassis = nullptr;
  impl_->steer = 0.f;
  impl_->nitro_held = false;
}

void CarController::Start() {
  for (int i = 0; i < 4; ++i) impl_->capture_wheel(i);
}

void CarController::FixedUpdate() {
  DriverInput in;
  if (accepts_input) {
    const DriverInput& ext = external_input();
    in = ext;
    if (MobileButtonsManager* m = MobileButtonsManager::Instance.get()) {
      in.throttle = std::max(in.throttle, pressed(m->accelerator));
      in.brake = std::max(in.brake, pressed(m->brake));
      float buttons = pressed(m->right) - pressed(m->left);
      if (std::fabs(buttons) > std::fabs(in.steer)) in.steer = buttons;
      in.nitro = in.nitro || pressed(m->boost) > 0.f;
    }
  }
  applied_ = in;
}

btRaycastVehicle* CarController::bullet_vehicle() const {
  return impl_ && impl_->live_chassis() ? impl_->vehicle.get() : nullptr;
}

void CarController::LateUpdate() {
  btRigidBody* body = impl_ ? impl_->live_chassis() : nullptr;
  if (!body || !impl_->vehicle) return;
  const btRaycastVehicle& v = *impl_->vehicle;
  // The car's own transform is the chassis pose (the step wrote it back), so wheels that hang
  // straight off an unscaled root car are placed in its frame without any world pose at all.
  const engine::GameObject& car = game_object();
  const bool car_frame = !car.parent() && car.transform().local_scale() == glm::vec3(1.f);
  const glm::vec3 com = impl_->rb ? glm::vec3(impl_->rb->center_of_mass_offset) : glm::vec3(0.f);
  bool world_known = false;
  glm::quat chassis_rotation(1.f, 0.f, 0.f, 0.f);
  glm::vec3 chassis_position(0.f);
  // Other parents: the wheels normally share one, which they do not move: its inverse pose is
  // worked out once for them all.
  const engine::GameObject* parent = nullptr;
  glm::mat4 parent_to_local(1.f);
  glm::quat parent_rotation_inverse(1.f, 0.f, 0.f, 0.f);
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* w = wheels[std::size_t(i)].get();
    if (!w) continue;
    impl_->capture_wheel(i);
    // The wheel's pose in the chassis frame after the last step, as Bullet's wheel transform
    // builds it (steered about the wheel's up, spun about its axle, down the suspension).
    const btWheelInfo& info = v.getWheelInfo(i);
    const glm::vec3 down = to_glm(info.m_wheelDirectionCS);
    const glm::vec3 axle = to_glm(info.m_wheelAxleCS);
    const glm::quat steered = info.m_steering != 0.f ? glm::angleAxis(info.m_steering, -down)
                                                     : glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::quat in_chassis = steered * glm::angleAxis(-info.m_rotation, axle) *
                                 impl_->wheel_frame[std::size_t(i)] *
                                 impl_->wheel_base[std::size_t(i)];
    const glm::vec3 in_chassis_position =
        to_glm(info.m_chassisConnectionPointCS) + down * info.m_raycastInfo.m_suspensionLength;
    engine::Transform& wt = w->transform();
    const engine::GameObject* p = w->parent();
    if (p == &car && car_frame) {
      wt.set_local_position(com + in_chassis_position);
      wt.set_local_rotation(in_chassis);
      continue;
    }
    if (!world_known) {
      world_known = true;
      const btTransform& chassis = v.getChassisWorldTransform();
      const btQuaternion cq = chassis.getRotation();
      chassis_rotation = glm::quat(cq.w(), cq.x(), cq.y(), cq.z());
      chassis_position = to_glm(chassis.getOrigin());
    }
    const glm::vec3 position = chassis_position + chassis_rotation * in_chassis_position;
    const glm::quat rotation = chassis_rotation * in_chassis;
    if (!p) {
      wt.set_position(position);
      wt.set_rotation(rotation);
      continue;
    }
    if (p != parent) {
      parent = p;
      parent_to_local = p->transform().world_to_local();
      parent_rotation_inverse = glm::inverse(p->transform().rotation());
    }
    wt.set_local_position(glm::vec3(parent_to_local * glm::vec4(position, 1.f)));
    wt.set_local_rotation(parent_rotation_inverse * rotation);
  }
}

}  // namespace vehicle
