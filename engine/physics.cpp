// Physics world on Bullet. First cut: the world exists and steps; bodies and colliders register
// but are not simulated yet.
#include "engine/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace engine {

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<StepListener*> listeners;
};

RigidBody* Collider::attached_rigidbody() const {
  return game_object().get_component_in_parent<RigidBody>();
}
void Collider::OnEnable() {}
void Collider::OnDisable() {}
btCollisionObject* Collider::bullet_object() const { return nullptr; }

void RigidBody::set_kinematic(bool k) { kinematic_ = k; }
glm::vec3 RigidBody::velocity() const { return glm::vec3(0.f); }
void RigidBody::set_velocity(glm::vec3) {}
glm::vec3 RigidBody::angular_velocity() const { return glm::vec3(0.f); }
void RigidBody::set_angular_velocity(glm::vec3) {}
void RigidBody::add_force(glm::vec3) {}
void RigidBody::move_to(glm::vec3 position, glm::quat rotation) {
  transform().set_position(position);
  transform().set_rotation(rotation);
}
void RigidBody::OnEnable() {}
void RigidBody::OnDisable() {}
btRigidBody* RigidBody::bullet_body() const { return nullptr; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(btVector3(0.f, -9.81f, 0.f));
}
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const {
  btVector3 g = impl_->world.getGravity();
  return {g.x(), g.y(), g.z()};
}
void PhysicsWorld::set_gravity(glm::vec3 g) { impl_->world.setGravity(btVector3(g.x, g.y, g.z)); }

void PhysicsWorld::step(float dt) {
  for (StepListener* l : impl_->listeners) l->pre_step(dt);
  impl_->world.stepSimulation(dt, 0);
}

bool PhysicsWorld::raycast(glm::vec3, glm::vec3, float, RaycastHit&, bool) const { return false; }

btDiscreteDynamicsWorld* PhysicsWorld::bullet_world() const { return &impl_->world; }

void PhysicsWorld::add_step_listener(StepListener* l) { impl_->listeners.push_back(l); }
void PhysicsWorld::remove_step_listener(StepListener* l) {
  auto& v = impl_->listeners;
  v.erase(std::remove(v.begin(), v.end(), l), v.end());
}

void PhysicsWorld::add(Collider&) {}
void PhysicsWorld::remove(Collider&) {}
void PhysicsWorld::add(RigidBody&) {}
void PhysicsWorld::remove(RigidBody&) {}

}  // namespace engine
