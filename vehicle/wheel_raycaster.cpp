#include "vehicle/wheel_raycaster.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics.h"

namespace vehicle {
namespace {

// Bullet's ray test with the same filter, for the rays the fast path does not take.
struct SolidRayCallback final : btCollisionWorld::ClosestRayResultCallback {
  SolidRayCallback(const btVector3& from, const btVector3& to, const WheelRaycaster& caster)
      : ClosestRayResultCallback(from, to), caster_(caster) {
    m_collisionFilterGroup = engine::PhysicsWorld::kGroupQuery;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return caster_.wanted(*proxy); }
  const WheelRaycaster& caster_;
};

// Bullet's convex ray test reports a hit within a centimetre of a shape; a ray that passes a
// box by more than this never hits it.
constexpr btScalar kClearance = 0.1f;

struct CandidateCollector final : btDbvt::ICollide {
  CandidateCollector(const WheelRaycaster& caster, std::vector<const btCollisionObject*>& out)
      : caster_(caster), out_(out) {}
  void Process(const btDbvtNode* leaf) override {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    if (caster_.wanted(*proxy))
      out_.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  const WheelRaycaster& caster_;
  std::vector<const btCollisionObject*>& out_;
};

// Whether the segment from -> to comes within `half` of the centre of a box posed by `pose`
// (slab test in the box's frame).
bool segment_meets_box(const btVector3& from, const btVector3& to, const btTransform& pose,
                       const btVector3& half) {
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3 d = to - from;
  const btVector3 rel = from - pose.getOrigin();
  btScalar t_near = 0.f, t_far = 1.f;
  for (int i = 0; i < 3; ++i) {
    const btVector3 u(basis[0][i], basis[1][i], basis[2][i]);
    const btScalar o = u.dot(rel);
    const btScalar v = u.dot(d);
    if (std::fabs(v) < SIMD_EPSILON) {
      if (o < -half[i] || o > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - o) / v;
    btScalar t1 = (half[i] - o) / v;
    if (t0 > t1) std::swap(t0, t1);
    t_near = std::max(t_near, t0);
    t_far = std::min(t_far, t1);
    if (t_near > t_far) return false;
  }
  return true;
}

// False only when the ray certainly misses every part of the object.
bool may_hit(const btCollisionObject& o, const btVector3& from, const btVector3& to) {
  const btCollisionShape& s = *o.getCollisionShape();
  const btVector3 pad(kClearance, kClearance, kClearance);
  if (s.getShapeType() == BOX_SHAPE_PROXYTYPE)
    return segment_meets_box(from, to, o.getWorldTransform(),
                             static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin() + pad);
  if (s.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return true;
  const auto& c = static_cast<const btCompoundShape&>(s);
  for (int i = 0; i < c.getNumChildShapes(); ++i) {
    const btCollisionShape& child = *c.getChildShape(i);
    if (child.getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    if (segment_meets_box(from, to, o.getWorldTransform() * c.getChildTransform(i),
                          static_cast<const btBoxShape&>(child).getHalfExtentsWithMargin() + pad))
      return true;
  }
  return false;
}

}  // namespace

WheelRaycaster::WheelRaycaster(btCollisionWorld& world, const btCollisionObject* chassis)
    : world_(world),
      chassis_(chassis),
      broadphase_(dynamic_cast<btDbvtBroadphase*>(world.getBroadphase())) {
  candidates_.reserve(32);
}

bool WheelRaycaster::wanted(const btBroadphaseProxy& proxy) const {
  if (proxy.m_collisionFilterGroup & engine::PhysicsWorld::kGroupTrigger) return false;
  if (proxy.m_clientObject == chassis_) return false;
  // Bullet's own group test for a query carrying kGroupQuery with every mask bit.
  return proxy.m_collisionFilterGroup != 0 &&
         (proxy.m_collisionFilterMask & engine::PhysicsWorld::kGroupQuery) != 0;
}

void WheelRaycaster::prepare(const btRaycastVehicle& vehicle) {
  const btTransform& chassis = vehicle.getChassisWorldTransform();
  bounds_min_.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  bounds_max_.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
  for (int i = 0; i < vehicle.getNumWheels(); ++i) {
    const btWheelInfo& w = vehicle.getWheelInfo(i);
    const btVector3 from = chassis * w.m_chassisConnectionPointCS;
    const btVector3 to = from + chassis.getBasis() * w.m_wheelDirectionCS *
                                    (w.getSuspensionRestLength() + w.m_wheelsRadius);
    bounds_min_.setMin(from);
    bounds_min_.setMin(to);
    bounds_max_.setMax(from);
    bounds_max_.setMax(to);
  }
  // A little room: Bullet's own pose of each ray may round differently.
  const btVector3 pad(0.01f, 0.01f, 0.01f);
  bounds_min_ -= pad;
  bounds_max_ += pad;
  candidates_.clear();
  prepared_ = broadphase_ != nullptr;
  if (!prepared_) return;
  // Both sets in the order Bullet's ray test walks them (moving, then fixed; depth first), so
  // that of two hits at the same distance the same one wins.
  CandidateCollector collect(*this, candidates_);
  const btDbvtVolume bounds = btDbvtVolume::FromMM(bounds_min_, bounds_max_);
  for (btDbvt& set : broadphase_->m_sets)
    if (set.m_root) set.collideTVNoStackAlloc(set.m_root, bounds, stack_, collect);
}

void WheelRaycaster::release() {
  prepared_ = false;
  candidates_.clear();
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
  auto inside = [this](const btVector3& p) {
    return p.x() >= bounds_min_.x() && p.y() >= bounds_min_.y() && p.z() >= bounds_min_.z() &&
           p.x() <= bounds_max_.x() && p.y() <= bounds_max_.y() && p.z() <= bounds_max_.z();
  };
  if (!prepared_ || !inside(from) || !inside(to)) return bullet_ray(from, to, result);

  SolidRayCallback cb(from, to, *this);
  btTransform from_pose, to_pose;
  from_pose.setIdentity();
  from_pose.setOrigin(from);
  to_pose.setIdentity();
  to_pose.setOrigin(to);
  for (const btCollisionObject* o : candidates_) {
    if (cb.m_closestHitFraction == 0.f) break;
    if (!may_hit(*o, from, to)) continue;
    btCollisionWorld::rayTestSingle(from_pose, to_pose, const_cast<btCollisionObject*>(o),
                                    o->getCollisionShape(), o->getWorldTransform(), cb);
  }
  return report(cb, result);
}

void* WheelRaycaster::bullet_ray(const btVector3& from, const btVector3& to,
                                 btVehicleRaycasterResult& result) {
  SolidRayCallback cb(from, to, *this);
  world_.rayTest(from, to, cb);
  return report(cb, result);
}

void* WheelRaycaster::report(const btCollisionWorld::ClosestRayResultCallback& cb,
                             btVehicleRaycasterResult& result) {
  if (!cb.hasHit() || !cb.m_collisionObject->hasContactResponse()) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

}  // namespace vehicle
