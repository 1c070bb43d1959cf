// Wheel rays of the car: Bullet's vehicle asks for one ray per wheel per step.
//
// The four rays of a step are short and close together, so one bounds query of the broadphase
// (the box around all four) finds the few objects they may hit, in the order Bullet's own ray
// test visits them. Each ray then skips the candidates it passes well clear of (an exact test
// against each box, grown by a margin wider than Bullet's convex-cast tolerance) and runs
// Bullet's narrow phase on the rest: the same hits, point, normal and object as Bullet's ray
// test, at a fraction of its cost. A ray outside the prepared bounds takes Bullet's ray test.
// Triggers are never hit: a trigger under a wheel must not lift the car.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <vector>

namespace vehicle {

class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(btCollisionWorld& world, const btCollisionObject* chassis);

  /// Finds the candidates for this step's rays of `vehicle` (its chassis already posed); valid
  /// until release(), while the world does not change.
  void prepare(const btRaycastVehicle& vehicle);
  void release();

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override;

  /// Whether Bullet's ray test would consider this object (solid, not the chassis).
  bool wanted(const btBroadphaseProxy& proxy) const;

 private:
  void* bullet_ray(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result);
  static void* report(const btCollisionWorld::ClosestRayResultCallback& cb,
                      btVehicleRaycasterResult& result);

  btCollisionWorld& world_;
  const btCollisionObject* chassis_;
  btVector3 bounds_min_{0.f, 0.f, 0.f};
  btVector3 bounds_max_{0.f, 0.f, 0.f};
  bool prepared_ = false;
  btDbvtBroadphase* broadphase_ = nullptr;  ///< nullptr: another broadphase, Bullet's test only
  btAlignedObjectArray<const btDbvtNode*> stack_;  ///< kept between steps: no allocation per step
  std::vector<const btCollisionObject*> candidates_;
};

}  // namespace vehicle
