// Physics world on Bullet.
//
// What it must do: keep Bullet in step with the components (bodies exist only while their
// component is live), step once per engine fixed tick, write moving bodies back into their
// transforms, and report trigger and collision enters after the step, when handlers may change
// anything.
//
// Data: two slot tables, one for colliders and one for rigid bodies (slot 0 = none). A collider
// is one of: static (own btCollisionObject), a child shape of its body's btCompoundShape, a
// trigger ghost (static, or following its body), or pending (its body is not in the world yet).
// Bullet objects carry the slot in their user index; user index 2 tells bodies from colliders.
//
// Cost per step follows what changed, not what exists: colliders are synced from the engine's
// list of moved objects (a move queues its object once; the step walks the subtree of each for
// stand-alone colliders), and triggers are looked at only while Bullet reports an overlap for
// them; stand-alone colliders live in Bullet's broadphase only, out of the object list its
// step walks. Settings are checked only for the components whose settings were assigned.
//
// Events: triggers are found from each ghost's broadphase pairs confirmed by an exact box test;
// collisions from the contact manifolds. Both are keyed by a pair of registration serials (never
// reused), sorted, and diffed against the previous step: a pair present now and not before is an
// enter. A collider that leaves and comes back gets a new serial, so it enters again.
#include "engine/physics.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_internals.h"

namespace engine {
namespace {

constexpr int kGroupAll = -1;
constexpr int kTagCollider = 0;
constexpr int kTagBody = 1;
// A contact point closer than this counts as touching.
constexpr float kTouchDistance = 0.01f;

btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

glm::vec3 world_scale(const Transform& t) {
  glm::mat4 m = t.local_to_world();
  return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// Pose of a body's Bullet frame: the object's pose moved to the centre of mass.
btTransform body_frame(const Transform& t, glm::vec3 com_offset) {
  glm::quat r = t.rotation();
  return btTransform(to_bt(r), to_bt(t.position() + r * com_offset));
}

struct Obb {
  glm::vec3 c;
  glm::vec3 u[3];
  glm::vec3 e;
};

Obb make_obb(const btTransform& t, glm::vec3 half) {
  Obb o;
  o.c = to_glm(t.getOrigin());
  const btMatrix3x3& b = t.getBasis();
  for (int i = 0; i < 3; ++i) o.u[i] = to_glm(b.getColumn(i));
  o.e = half;
  return o;
}

// Separating-axis test of two oriented boxes; touching counts as overlapping.
bool obb_overlap(const Obb& a, const Obb& b) {
  constexpr float kEps = 1e-5f;
  float r[3][3], ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.u[i], b.u[j]);
      ar[i][j] = std::fabs(r[i][j]) + kEps;
    }
  glm::vec3 d = b.c - a.c;
  float t[3] = {glm::dot(d, a.u[0]), glm::dot(d, a.u[1]), glm::dot(d, a.u[2])};
  for (int i = 0; i < 3; ++i) {
    float rb = b.e[0] * ar[i][0] + b.e[1] * ar[i][1] + b.e[2] * ar[i][2];
    if (std::fabs(t[i]) > a.e[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = a.e[0] * ar[0][j] + a.e[1] * ar[1][j] + a.e[2] * ar[2][j];
    float dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(dist) > ra + b.e[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = a.e[i1] * ar[i2][j] + a.e[i2] * ar[i1][j];
      float rb = b.e[j1] * ar[i][j2] + b.e[j2] * ar[i][j1];
      float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(dist) > ra + rb) return false;
    }
  }
  return true;
}

std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (std::uint64_t(a) << 32) | b;
}

// Skips ghost pairs and pairs that cannot move each other; Bullet then never runs the narrow
// phase for triggers (they are tested exactly by the box test instead).
class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
        b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
      return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

// Bullet's ghost bookkeeping, plus a note of every ghost that gains an overlap: the step then
// looks only at ghosts that overlap something, not at every trigger in the world.
class GhostPairs final : public btGhostPairCallback {
 public:
  explicit GhostPairs(std::vector<std::uint32_t>& touched) : touched_(touched) {}
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
    note(p0);
    note(p1);
    return btGhostPairCallback::addOverlappingPair(p0, p1);
  }

 private:
  void note(btBroadphaseProxy* p) {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o->getInternalType() == btCollisionObject::CO_GHOST_OBJECT &&
        o->getUserIndex2() == kTagCollider)
      touched_.push_back(std::uint32_t(o->getUserIndex()));
  }
  std::vector<std::uint32_t>& touched_;
};

}  // namespace

// Where the segment from -> to first enters a box posed by `pose` (slab test in the box's
// frame): the fraction along the segment and the face normal. A segment starting inside meets
// nothing, as with Bullet's ray test (a ray from inside the car reaches the road below).
bool segment_box(const btVector3& from, const btVector3& to, const btTransform& pose,
                 const btVector3& half, btScalar& fraction, btVector3& normal) {
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3 d = to - from;
  const btVector3 rel = from - pose.getOrigin();
  btScalar t_near = 0.f, t_far = 1.f;
  int face = -1;
  btScalar face_sign = 0.f;
  for (int i = 0; i < 3; ++i) {
    const btVector3 u = basis.getColumn(i);
    const btScalar o = u.dot(rel);
    const btScalar v = u.dot(d);
    if (std::fabs(v) < SIMD_EPSILON) {
      if (o < -half[i] || o > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - o) / v;
    btScalar t1 = (half[i] - o) / v;
    btScalar sign = -1.f;  // moving along +u, the ray enters through the -u face
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.f;
    }
    if (t0 > t_near) {
      t_near = t0;
      face = i;
      face_sign = sign;
    }
    t_far = std::min(t_far, t1);
    if (t_near > t_far) return false;
  }
  if (face < 0) return false;
  fraction = t_near;
  normal = basis.getColumn(face) * face_sign;
  return true;
}

/// The closest hit of one ray query: boxes (alone or the children of a body) are met exactly
/// by the slab test, other shapes by Bullet's own ray test. Visits the broadphase leaves the
/// ray crosses, as Bullet's ray test does.
struct ExactRay final : btBroadphaseRayCallback {
  ExactRay(const btVector3& from_, const btVector3& to_, bool triggers)
      : from(from_), to(to_), include_triggers(triggers) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : 1.f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.f;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (fraction == 0.f) return false;
    if (!include_triggers && (proxy->m_collisionFilterGroup & PhysicsWorld::kGroupTrigger))
      return true;
    // Bullet's group test for a query carrying kGroupQuery with every mask bit.
    if ((proxy->m_collisionFilterMask & PhysicsWorld::kGroupQuery) == 0) return true;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape& shape = *o->getCollisionShape();
    const btTransform& pose = o->getWorldTransform();
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
      box(o, -1, pose, static_cast<const btBoxShape&>(shape));
    } else if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto& c = static_cast<const btCompoundShape&>(shape);
      for (int i = 0; i < c.getNumChildShapes(); ++i) {
        const btCollisionShape& part = *c.getChildShape(i);
        if (part.getShapeType() == BOX_SHAPE_PROXYTYPE)
          box(o, i, pose * c.getChildTransform(i), static_cast<const btBoxShape&>(part));
      }
    } else {
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      btTransform from_pose = btTransform::getIdentity(), to_pose = btTransform::getIdentity();
      from_pose.setOrigin(from);
      to_pose.setOrigin(to);
      btCollisionWorld::rayTestSingle(from_pose, to_pose, const_cast<btCollisionObject*>(o), &shape,
                                      pose, cb);
      if (cb.hasHit() && cb.m_closestHitFraction < fraction) {
        fraction = cb.m_closestHitFraction;
        normal = cb.m_hitNormalWorld;
        object = o;
        child = -1;
      }
    }
    return true;
  }

  void box(const btCollisionObject* o, int part, const btTransform& pose, const btBoxShape& b) {
    btScalar f;
    btVector3 n;
    if (segment_box(from, to, pose, b.getHalfExtentsWithMargin(), f, n) && f < fraction) {
      fraction = f;
      normal = n;
      object = o;
      child = part;
    }
  }

  bool has_hit() const { return object != nullptr; }

  btVector3 from, to;
  bool include_triggers;
  btScalar fraction = 1.f;
  btVector3 normal{0.f, 0.f, 0.f};
  const btCollisionObject* object = nullptr;
  int child = -1;
};

struct PhysicsWorld::Impl {
  enum class Kind : std::uint8_t { Free, Pending, Static, Child, Ghost };

  struct ColliderRec {
    Collider* collider = nullptr;
    const BoxCollider* box = nullptr;  ///< the same collider when it is a box
    std::uint32_t serial = 0;
    Kind kind = Kind::Free;
    bool trigger = false;
    std::uint32_t body = 0;  ///< body slot for Child and following Ghost
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btCollisionObject> object;       ///< Static and Ghost
    btTransform local = btTransform::getIdentity();  ///< pose in the body frame
    glm::vec3 half{0.5f};
    glm::vec3 scale{1.f};
    std::uint64_t version = 0;
  };

  // The settings a collider was built from (code may set them after adding the component), in
  // a table of their own: the check before each step reads only these and the components.
  struct Settings {
    const Collider* collider = nullptr;  ///< nullptr: free slot
    const BoxCollider* box = nullptr;
    glm::vec3 size{1.f};
    glm::vec3 center{0.f};
    bool trigger = false;
  };

  struct BodyRec {
    RigidBody* rb = nullptr;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::vector<std::uint32_t> children;  ///< collider slot per compound child index
    std::vector<std::uint32_t> ghosts;    ///< trigger colliders that follow the body
    std::uint64_t version = 0;
    glm::vec3 pre_velocity{0.f};
    float cfg_mass = 0.f;
    float cfg_linear_damping = 0.f;
    float cfg_angular_damping = 0.f;
    glm::vec3 cfg_com{0.f};
  };

  struct PairRec {
    std::uint64_t key;
    std::uint32_t a, b;
    glm::vec3 point;
    glm::vec3 relative_velocity;  ///< of a relative to b
  };

  struct Event {
    bool trigger;
    Handle<Collider> a, b;
    std::uint32_t serial_a, serial_b;
    glm::vec3 point;
    glm::vec3 relative_velocity;
  };

  btDefaultCollisionConfiguration config;
  FilteringDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::vector<std::uint32_t> ghosts_touched;      ///< ghosts that gained an overlap (may repeat)
  std::vector<std::uint32_t> ghosts_overlapping;  ///< ghosts that may overlap something
  GhostPairs ghost_callback{ghosts_touched};
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<ColliderRec> colliders = std::vector<ColliderRec>(1);
  std::vector<Settings> settings = std::vector<Settings>(1);  ///< per collider slot
  std::vector<std::uint32_t> free_colliders;
  std::vector<BodyRec> bodies = std::vector<BodyRec>(1);
  std::vector<std::uint32_t> free_bodies;
  std::uint32_t next_serial = 1;
  std::vector<StepListener*> listeners;

  std::vector<PairRec> trig_now, col_now;
  std::vector<std::uint64_t> trig_prev, col_prev;
  std::vector<Event> events;
  std::vector<Handle<Component>> receivers;
  std::vector<std::uint32_t> moved_slots;
  /// Slots of colliders and bodies whose settings were assigned since the last check.
  std::vector<std::uint32_t> changed_colliders, changed_bodies;
  std::uint64_t delivered = 0;  ///< events handed to components

  Impl() {
    // Room for the pairs and events of a busy step up front: a steady drive allocates nothing.
    for (auto* v : {&trig_now, &col_now}) v->reserve(64);
    for (auto* v : {&trig_prev, &col_prev}) v->reserve(64);
    events.reserve(32);
    receivers.reserve(16);
    ghosts_touched.reserve(64);
    ghosts_overlapping.reserve(64);
    moved_slots.reserve(64);
    changed_colliders.reserve(64);
    changed_bodies.reserve(16);
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_callback);
    world.setGravity(btVector3(0.f, -9.81f, 0.f));
    world.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    for (auto& c : colliders)
      if (c.object) world.removeCollisionObject(c.object.get());
    for (auto& b : bodies)
      if (b.body) world.removeRigidBody(b.body.get());
  }

  // --- colliders ----------------------------------------------------------------------------

  static glm::vec3 box_size(const Collider& c, glm::vec3* center) {
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
      if (center) *center = box->center;
      return glm::abs(box->size.value());
    }
    if (center) *center = glm::vec3(0.f);
    return glm::vec3(1.f);
  }

  // World pose of the collider's box and its world-scaled half extents.
  static btTransform collider_pose(const Collider& c, glm::vec3& half, glm::vec3& scale) {
    glm::vec3 center;
    glm::vec3 size = box_size(c, &center);
    const Transform& t = c.transform();
    scale = world_scale(t);
    half = 0.5f * size * scale;
    return btTransform(to_bt(t.rotation()), to_bt(t.transform_point(center)));
  }

  // Room for the usual overlaps up front, so that driving past a trigger allocates nothing.
  static std::unique_ptr<btGhostObject> make_ghost() {
    auto g = std::make_unique<btGhostObject>();
    g->getOverlappingPairs().reserve(8);
    return g;
  }

  static void make_shape(ColliderRec& r) {
    // Bullet keeps a box's margin inside its extents; a degenerate box still needs a size.
    r.shape = std::make_unique<btBoxShape>(to_bt(glm::max(r.half, glm::vec3(1e-3f))));
  }

  std::uint32_t alloc_collider() {
    if (!free_colliders.empty()) {
      std::uint32_t s = free_colliders.back();
      free_colliders.pop_back();
      return s;
    }
    colliders.emplace_back();
    settings.emplace_back();
    // Room for every slot to be freed: taking a collider out during play allocates nothing.
    free_colliders.reserve(colliders.capacity());
    return std::uint32_t(colliders.size() - 1);
  }

  void add_collider(Collider& c) {
    std::uint32_t slot = alloc_collider();
    ColliderRec& r = colliders[slot];
    r.collider = &c;
    r.serial = next_serial++;
    r.trigger = c.is_trigger;
    r.kind = Kind::Pending;
    r.box = dynamic_cast<const BoxCollider*>(&c);
    Settings& set = settings[slot];
    set.collider = &c;
    set.box = r.box;
    set.size = box_size(c, &set.center);
    set.trigger = r.trigger;
    c.slot_ = slot;
    c.settings_queued_ = false;
    RigidBody* rb = c.attached_rigidbody();
    if (!rb)
      make_static(slot);
    else if (rb->slot_ != 0)
      attach(slot, rb->slot_);
    // else: waits for its body to enter the world
  }

  void make_static(std::uint32_t slot) {
    ColliderRec& r = colliders[slot];
    btTransform pose = collider_pose(*r.collider, r.half, r.scale);
    make_shape(r);
    if (r.trigger) {
      r.object = make_ghost();
      r.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
      r.object = std::make_unique<btCollisionObject>();
      r.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      r.object->setFriction(0.8f);
    }
    r.object->setCollisionShape(r.shape.get());
    r.object->setWorldTransform(pose);
    r.object->setUserIndex(int(slot));
    r.object->setUserIndex2(kTagCollider);
    int group = (r.trigger ? kGroupTrigger : kGroupSolid) | kGroupStatic;
    add_to_broadphase(*r.object, group, kGroupMoving);
    // Sleeping statics are skipped by the per-step bounds update; moves update them by hand.
    r.object->setActivationState(ISLAND_SLEEPING);
    r.kind = r.trigger ? Kind::Ghost : Kind::Static;
    r.body = 0;
    GameObject& owner = r.collider->game_object();
    ++owner.physics_statics_;
    owner.add_physics_statics_below(1);
    r.version = r.collider->transform().version();
  }

  // A stand-alone collider joins the broadphase only, as addCollisionObject would add it, but
  // stays out of the world's object list: Bullet's step visits every object in that list each
  // step, and these need nothing from it (pairs, contacts and rays all come from the
  // broadphase). removeCollisionObject takes it out again.
  void add_to_broadphase(btCollisionObject& o, int group, int mask) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    o.setBroadphaseHandle(world.getBroadphase()->createProxy(
        lo, hi, o.getCollisionShape()->getShapeType(), &o, group, mask, world.getDispatcher()));
  }

  void attach(std::uint32_t slot, std::uint32_t bslot) {
    ColliderRec& r = colliders[slot];
    BodyRec& b = bodies[bslot];
    btTransform pose = collider_pose(*r.collider, r.half, r.scale);
    btTransform frame = body_frame(b.rb->transform(), b.rb->center_of_mass_offset);
    r.local = frame.inverse() * pose;
    r.body = bslot;
    make_shape(r);
    if (r.trigger) {
      r.object = make_ghost();
      r.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
      r.object->setCollisionShape(r.shape.get());
      r.object->setWorldTransform(b.body->getWorldTransform() * r.local);
      r.object->setUserIndex(int(slot));
      r.object->setUserIndex2(kTagCollider);
      world.addCollisionObject(r.object.get(), kGroupTrigger | kGroupMoving, kGroupAll);
      r.object->setActivationState(DISABLE_DEACTIVATION);
      r.kind = Kind::Ghost;
      b.ghosts.push_back(slot);
    } else {
      b.shape->addChildShape(r.local, r.shape.get());
      b.children.push_back(slot);
      r.kind = Kind::Child;
      refresh_mass(b);
      world.updateSingleAabb(b.body.get());
    }
  }

  // Takes the collider out of Bullet, leaving it registered (pending).
  void detach(std::uint32_t slot) {
    ColliderRec& r = colliders[slot];
    if ((r.kind == Kind::Static || r.kind == Kind::Ghost) && r.body == 0) {
      GameObject& owner = r.collider->game_object();
      --owner.physics_statics_;
      owner.add_physics_statics_below(-1);
    }
    if (r.kind == Kind::Child) {
      BodyRec& b = bodies[r.body];
      auto it = std::find(b.children.begin(), b.children.end(), slot);
      if (it != b.children.end()) {
        int index = int(it - b.children.begin());
        // Bullet moves the last child into the hole; mirror that.
        b.shape->removeChildShapeByIndex(index);
        b.children[index] = b.children.back();
        b.children.pop_back();
        b.shape->recalculateLocalAabb();
        refresh_mass(b);
        if (b.body) world.updateSingleAabb(b.body.get());
      }
    } else if (r.object) {
      world.removeCollisionObject(r.object.get());
      if (r.body) {
        auto& g = bodies[r.body].ghosts;
        g.erase(std::remove(g.begin(), g.end(), slot), g.end());
      }
    }
    r.object.reset();
    r.shape.reset();
    r.body = 0;
    r.kind = Kind::Pending;
  }

  void remove_collider(Collider& c) {
    std::uint32_t slot = c.slot_;
    if (slot == 0 || slot >= colliders.size() || colliders[slot].collider != &c) return;
    detach(slot);
    colliders[slot] = ColliderRec{};
    settings[slot] = Settings{};
    free_colliders.push_back(slot);
    c.slot_ = 0;
    c.settings_queued_ = false;
  }

  // --- bodies -------------------------------------------------------------------------------

  void refresh_mass(BodyRec& b) {
    if (!b.body) return;
    btVector3 inertia(0.f, 0.f, 0.f);
    float mass = std::max(b.rb->mass.value(), 1e-3f);
    if (b.rb->is_kinematic()) {
      mass = 0.f;
    } else if (b.shape->getNumChildShapes() > 0) {
      b.shape->calculateLocalInertia(mass, inertia);
    } else {
      // No solid shape: behave like a half-metre box.
      btBoxShape probe(btVector3(0.25f, 0.25f, 0.25f));
      probe.calculateLocalInertia(mass, inertia);
    }
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
  }

  void apply_kind(BodyRec& b) {
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags();
    if (b.rb->is_kinematic()) {
      body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setActivationState(DISABLE_DEACTIVATION);
    } else {
      body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0.f);
    }
    refresh_mass(b);
    body.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
    body.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
    body.clearForces();
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setInterpolationLinearVelocity(btVector3(0.f, 0.f, 0.f));
    body.setInterpolationAngularVelocity(btVector3(0.f, 0.f, 0.f));
  }

  void add_body(RigidBody& rb) {
    std::uint32_t slot;
    if (!free_bodies.empty()) {
      slot = free_bodies.back();
      free_bodies.pop_back();
    } else {
      bodies.emplace_back();
      free_bodies.reserve(bodies.capacity());
      slot = std::uint32_t(bodies.size() - 1);
    }
    BodyRec& b = bodies[slot];
    b.rb = &rb;
    b.cfg_mass = rb.mass;
    b.cfg_linear_damping = rb.linear_damping;
    b.cfg_angular_damping = rb.angular_damping;
    b.cfg_com = rb.center_of_mass_offset;
    b.shape = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass.value(), 1e-3f), nullptr,
                                                  b.shape.get());
    info.m_linearDamping = rb.linear_damping;
    info.m_angularDamping = rb.angular_damping;
    info.m_friction = 0.8f;
    info.m_startWorldTransform = body_frame(rb.transform(), rb.center_of_mass_offset);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(int(slot));
    b.body->setUserIndex2(kTagBody);
    rb.slot_ = slot;
    rb.settings_queued_ = false;
    apply_kind(b);
    world.addRigidBody(b.body.get(), kGroupSolid | kGroupMoving, kGroupAll);
    b.version = rb.transform().version();
    ++rb.game_object().physics_bodies_;

    // Colliders already live below this body now move with it.
    std::vector<Collider*> found;
    collect_colliders(rb.game_object(), found);
    for (Collider* c : found) {
      if (c->slot_ == 0 || c->attached_rigidbody() != &rb) continue;
      ColliderRec& r = colliders[c->slot_];
      if (r.kind == Kind::Child || r.kind == Kind::Ghost || r.kind == Kind::Static) {
        if (r.body == slot) continue;
        detach(c->slot_);
      }
      attach(c->slot_, slot);
    }
  }

  static void collect_colliders(GameObject& o, std::vector<Collider*>& out) {
    if (!o.active_in_hierarchy()) return;
    o.get_components<Collider>(out);
    for (auto& ch : o.children()) collect_colliders(*ch, out);
  }

  void remove_body(RigidBody& rb) {
    std::uint32_t slot = rb.slot_;
    if (slot == 0 || slot >= bodies.size() || bodies[slot].rb != &rb) return;
    BodyRec& b = bodies[slot];
    while (!b.ghosts.empty()) detach(b.ghosts.back());
    while (!b.children.empty()) detach(b.children.back());
    world.removeRigidBody(b.body.get());
    --rb.game_object().physics_bodies_;
    bodies[slot] = BodyRec{};
    free_bodies.push_back(slot);
    rb.slot_ = 0;
    rb.settings_queued_ = false;
  }

  BodyRec* body_of(const RigidBody& rb) {
    if (rb.slot_ == 0 || rb.slot_ >= bodies.size() || bodies[rb.slot_].rb != &rb) return nullptr;
    return &bodies[rb.slot_];
  }

  void place_ghosts(BodyRec& b) {
    const btTransform& t = b.body->getWorldTransform();
    for (std::uint32_t g : b.ghosts) colliders[g].object->setWorldTransform(t * colliders[g].local);
  }

  void set_body_pose(BodyRec& b, bool teleport) {
    btTransform frame = body_frame(b.rb->transform(), b.rb->center_of_mass_offset);
    b.body->setWorldTransform(frame);
    // A kinematic move keeps the old interpolation pose so Bullet derives its velocity.
    if (teleport || !b.rb->is_kinematic()) b.body->setInterpolationWorldTransform(frame);
    if (!b.rb->is_kinematic()) b.body->activate(true);
    world.updateSingleAabb(b.body.get());
    place_ghosts(b);
    b.version = b.rb->transform().version();
  }

  // --- step ---------------------------------------------------------------------------------

  // Components are often configured right after they were added (and registered): rebuild what
  // changed since. Only components whose settings were assigned are looked at, in slot order as
  // a scan would visit them (Bullet's broadphase depends on the order of insertions).
  void refresh_config() {
    if (!changed_colliders.empty()) {
      std::sort(changed_colliders.begin(), changed_colliders.end());
      changed_colliders.erase(std::unique(changed_colliders.begin(), changed_colliders.end()),
                              changed_colliders.end());
      for (std::size_t k = 0; k < changed_colliders.size(); ++k) {
        const std::uint32_t i = changed_colliders[k];
        if (i >= settings.size() || !settings[i].collider) continue;
        const Settings& set = settings[i];
        Collider& c = *colliders[i].collider;
        c.settings_queued_ = false;
        const bool moved_box = set.box && (glm::abs(set.box->size.value()) != set.size ||
                                           set.box->center != set.center);
        if (moved_box || c.is_trigger != set.trigger) {
          remove_collider(c);
          add_collider(c);
        }
      }
      changed_colliders.clear();
    }
    if (!changed_bodies.empty()) {
      std::sort(changed_bodies.begin(), changed_bodies.end());
      changed_bodies.erase(std::unique(changed_bodies.begin(), changed_bodies.end()),
                           changed_bodies.end());
      for (std::size_t k = 0; k < changed_bodies.size(); ++k) {
        const std::uint32_t i = changed_bodies[k];
        if (i >= bodies.size() || !bodies[i].body) continue;
        BodyRec& b = bodies[i];
        RigidBody& rb = *b.rb;
        rb.settings_queued_ = false;
        if (rb.center_of_mass_offset != b.cfg_com) {
          remove_body(rb);
          add_body(rb);
          continue;
        }
        if (rb.mass != b.cfg_mass) {
          b.cfg_mass = rb.mass;
          refresh_mass(b);
        }
        if (rb.linear_damping != b.cfg_linear_damping ||
            rb.angular_damping != b.cfg_angular_damping) {
          b.cfg_linear_damping = rb.linear_damping;
          b.cfg_angular_damping = rb.angular_damping;
          b.body->setDamping(rb.linear_damping, rb.angular_damping);
        }
      }
      changed_bodies.clear();
    }
  }

  // Moves the Bullet object of a static or free trigger collider whose transform changed.
  void sync_static(std::uint32_t i) {
    ColliderRec& r = colliders[i];
    if ((r.kind != Kind::Static && r.kind != Kind::Ghost) || r.body != 0) return;
    std::uint64_t v = r.collider->transform().version();
    if (v == r.version) return;
    r.version = v;
    glm::vec3 half, scale;
    btTransform pose = collider_pose(*r.collider, half, scale);
    if (glm::any(glm::notEqual(half, r.half))) {
      r.half = half;
      r.scale = scale;
      make_shape(r);
      r.object->setCollisionShape(r.shape.get());
    }
    r.object->setWorldTransform(pose);
    world.updateSingleAabb(r.object.get());
  }

  // The stand-alone colliders of `o` and its subtree. None lives below a body in the world:
  // those colliders belong to the body.
  static void collect_statics(const GameObject& o, std::vector<std::uint32_t>& out) {
    if (o.physics_bodies_ || o.physics_statics_below_ == 0) return;
    if (o.physics_statics_)
      for (auto& c : o.components())
        if (auto* col = dynamic_cast<const Collider*>(c.get()); col && col->slot_)
          out.push_back(col->slot_);
    for (auto& ch : o.children()) collect_statics(*ch, out);
  }

  // `moved`: the objects whose transform changed since the last sync (the engine's list; null
  // when the world runs without one, then every collider is checked).
  void sync_in(std::vector<ObjectRef>* moved) {
    if (moved) {
      moved_slots.clear();
      for (ObjectRef ref : *moved) {
        auto* o = static_cast<GameObject*>(Object::resolve(ref));
        if (!o) continue;
        o->transform_.moved_queued_ = false;
        bool below_body = false;
        for (const GameObject* p = o->parent(); p && !below_body; p = p->parent())
          below_body = p->physics_bodies_ != 0;
        if (!below_body) collect_statics(*o, moved_slots);
      }
      moved->clear();
      // In slot order, as a scan would: Bullet's broadphase depends on the order of updates.
      std::sort(moved_slots.begin(), moved_slots.end());
      moved_slots.erase(std::unique(moved_slots.begin(), moved_slots.end()), moved_slots.end());
      for (std::uint32_t i : moved_slots)
        if (i < colliders.size()) sync_static(i);
    } else {
      for (std::uint32_t i = 1; i < colliders.size(); ++i) sync_static(i);
    }
    for (std::uint32_t i = 1; i < bodies.size(); ++i) {
      BodyRec& b = bodies[i];
      if (!b.body) continue;
      if (b.rb->transform().version() != b.version) set_body_pose(b, false);
      b.pre_velocity = to_glm(b.body->getLinearVelocity());
    }
  }

  void write_back() {
    for (std::uint32_t i = 1; i < bodies.size(); ++i) {
      BodyRec& b = bodies[i];
      if (!b.body) continue;
      if (!b.rb->is_kinematic() && b.body->isActive()) {
        const btTransform& t = b.body->getWorldTransform();
        glm::quat rot = to_glm(t.getRotation());
        Transform& tr = b.rb->transform();
        tr.set_position(to_glm(t.getOrigin()) - rot * b.rb->center_of_mass_offset);
        tr.set_rotation(rot);
        b.version = tr.version();
      }
      place_ghosts(b);
    }
  }

  Obb obb_of(const ColliderRec& r) const {
    if (r.kind == Kind::Child)
      return make_obb(bodies[r.body].body->getWorldTransform() * r.local, r.half);
    return make_obb(r.object->getWorldTransform(), r.half);
  }

  void consider_trigger(std::uint32_t g, std::uint32_t s) {
    if (s == 0 || s == g) return;
    const ColliderRec& a = colliders[g];
    const ColliderRec& b = colliders[s];
    if (a.body == 0 && b.body == 0) return;  // static against static raises nothing
    if (a.body == b.body) return;            // parts of one body
    if (!obb_overlap(obb_of(a), obb_of(b))) return;
    trig_now.push_back({pair_key(a.serial, b.serial), g, s, obb_of(b).c, glm::vec3(0.f)});
  }

  std::uint32_t collider_of(const btCollisionObject* o, int child) const {
    if (o->getUserIndex2() == kTagCollider) return std::uint32_t(o->getUserIndex());
    const BodyRec& b = bodies[std::size_t(o->getUserIndex())];
    if (child >= 0 && std::size_t(child) < b.children.size()) return b.children[std::size_t(child)];
    return b.children.size() == 1 ? b.children[0] : 0;
  }

  glm::vec3 pre_velocity_of(std::uint32_t slot) const {
    const ColliderRec& r = colliders[slot];
    return r.body ? bodies[r.body].pre_velocity : glm::vec3(0.f);
  }

  static void settle(std::vector<PairRec>& now) {
    std::sort(now.begin(), now.end(),
              [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
    now.erase(std::unique(now.begin(), now.end(),
                          [](const PairRec& x, const PairRec& y) { return x.key == y.key; }),
              now.end());
  }

  // Enters are the pairs of `now` missing from `prev`; `prev` becomes the keys of `now`.
  void diff(std::vector<PairRec>& now, std::vector<std::uint64_t>& prev, bool trigger) {
    settle(now);
    std::size_t j = 0;
    for (const PairRec& p : now) {
      while (j < prev.size() && prev[j] < p.key) ++j;
      if (j < prev.size() && prev[j] == p.key) continue;
      const ColliderRec& a = colliders[p.a];
      const ColliderRec& b = colliders[p.b];
      events.push_back({trigger, Handle<Collider>(a.collider), Handle<Collider>(b.collider),
                        a.serial, b.serial, p.point, p.relative_velocity});
    }
    prev.clear();
    for (const PairRec& p : now) prev.push_back(p.key);
  }

  void gather() {
    trig_now.clear();
    // Only ghosts that gained an overlap since and those that still had one; in slot order as
    // a scan of every collider would visit them.
    ghosts_overlapping.insert(ghosts_overlapping.end(), ghosts_touched.begin(),
                              ghosts_touched.end());
    ghosts_touched.clear();
    std::sort(ghosts_overlapping.begin(), ghosts_overlapping.end());
    ghosts_overlapping.erase(std::unique(ghosts_overlapping.begin(), ghosts_overlapping.end()),
                             ghosts_overlapping.end());
    std::size_t kept = 0;
    for (std::size_t k = 0; k < ghosts_overlapping.size(); ++k) {
      const std::uint32_t g = ghosts_overlapping[k];
      if (g == 0 || g >= colliders.size()) continue;
      const ColliderRec& r = colliders[g];
      if (r.kind != Kind::Ghost) continue;
      auto* ghost = static_cast<btGhostObject*>(r.object.get());
      if (ghost->getNumOverlappingObjects() == 0) continue;
      ghosts_overlapping[kept++] = g;
      for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
        const btCollisionObject* o = ghost->getOverlappingObject(i);
        if (o->getUserIndex2() == kTagCollider) {
          consider_trigger(g, std::uint32_t(o->getUserIndex()));
        } else {
          const BodyRec& b = bodies[std::size_t(o->getUserIndex())];
          for (std::size_t c = 0; c < b.children.size(); ++c) consider_trigger(g, b.children[c]);
        }
      }
    }
    ghosts_overlapping.resize(kept);
    diff(trig_now, trig_prev, true);

    col_now.clear();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
      btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
      const btCollisionObject* o0 = man->getBody0();
      const btCollisionObject* o1 = man->getBody1();
      for (int p = 0; p < man->getNumContacts(); ++p) {
        const btManifoldPoint& pt = man->getContactPoint(p);
        if (pt.getDistance() > kTouchDistance) continue;
        std::uint32_t s0 = collider_of(o0, pt.m_index0);
        std::uint32_t s1 = collider_of(o1, pt.m_index1);
        if (s0 == 0 || s1 == 0 || s0 == s1) continue;
        col_now.push_back({pair_key(colliders[s0].serial, colliders[s1].serial), s0, s1,
                           to_glm(pt.getPositionWorldOnB()),
                           pre_velocity_of(s0) - pre_velocity_of(s1)});
      }
    }
    diff(col_now, col_prev, false);
  }

  // Still in the world as the same registration, and not on its way out.
  bool live(Collider* c, std::uint32_t serial) const {
    return c && c->slot_ != 0 && c->slot_ < colliders.size() &&
           colliders[c->slot_].serial == serial && !going(c->game_object());
  }

  static bool going(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
      if (p->is_destroy_queued()) return true;
    return false;
  }

  // Hands one side of an event to the components of `self`'s object and of its body's object.
  void deliver_side(const Event& e, bool a_side) {
    const Handle<Collider>& self_h = a_side ? e.a : e.b;
    const Handle<Collider>& other_h = a_side ? e.b : e.a;
    std::uint32_t self_serial = a_side ? e.serial_a : e.serial_b;
    std::uint32_t other_serial = a_side ? e.serial_b : e.serial_a;
    Collider* self = self_h.get();
    if (!live(self, self_serial) || !live(other_h.get(), other_serial)) return;
    Handle<GameObject> targets[2] = {Handle<GameObject>(&self->game_object()), nullptr};
    if (RigidBody* rb = self->attached_rigidbody();
        rb && &rb->game_object() != &self->game_object())
      targets[1] = Handle<GameObject>(&rb->game_object());
    for (const Handle<GameObject>& th : targets) {
      GameObject* obj = th.get();
      if (!obj) continue;
      receivers.clear();
      for (auto& c : obj->components()) receivers.emplace_back(c.get());
      for (const Handle<Component>& rh : receivers) {
        Collider* other = other_h.get();
        if (!live(other, other_serial) || !live(self_h.get(), self_serial)) return;
        Component* comp = rh.get();
        obj = th.get();
        if (!obj || !obj->active_in_hierarchy() || going(*obj)) break;
        if (!comp || !comp->is_active_and_enabled()) continue;
        if (e.trigger) {
          comp->OnTriggerEnter(*other);
        } else {
          Collision col;
          col.collider = other;
          col.game_object = &other->game_object();
          col.point = e.point;
          col.relative_velocity = a_side ? e.relative_velocity : -e.relative_velocity;
          comp->OnCollisionEnter(col);
        }
      }
    }
  }

  void deliver() {
    delivered += events.size();
    // Handlers run with the world unlocked; an event they cause waits for the next step.
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event e = events[i];
      deliver_side(e, true);
      deliver_side(e, false);
    }
    events.clear();
  }
};

// --- Collider -------------------------------------------------------------------------------

RigidBody* Collider::attached_rigidbody() const {
  return game_object().get_component_in_parent<RigidBody>();
}
void Collider::OnEnable() { engine().physics().add(*this); }
void Collider::settings_changed() {
  if (slot_ == 0 || settings_queued_) return;
  settings_queued_ = true;
  engine().physics().impl_->changed_colliders.push_back(slot_);
}
void Collider::OnDisable() { engine().physics().remove(*this); }

btCollisionObject* Collider::bullet_object() const {
  if (slot_ == 0) return nullptr;
  PhysicsWorld::Impl& w = *engine().physics().impl_;
  const auto& r = w.colliders[slot_];
  if (r.kind == PhysicsWorld::Impl::Kind::Child) return w.bodies[r.body].body.get();
  return r.object.get();
}

// --- RigidBody ------------------------------------------------------------------------------

void RigidBody::OnEnable() { engine().physics().add(*this); }
void RigidBody::settings_changed() {
  if (slot_ == 0 || settings_queued_) return;
  settings_queued_ = true;
  engine().physics().impl_->changed_bodies.push_back(slot_);
}
void RigidBody::OnDisable() { engine().physics().remove(*this); }

btRigidBody* RigidBody::bullet_body() const {
  auto* b = engine().physics().impl_->body_of(*this);
  return b ? b->body.get() : nullptr;
}

void RigidBody::set_kinematic(bool k) {
  if (kinematic_ == k) return;
  kinematic_ = k;
  PhysicsWorld::Impl& w = *engine().physics().impl_;
  auto* b = w.body_of(*this);
  if (!b) return;
  // Bullet wants a body out of the world while its kind changes; overlaps are found again at once.
  w.world.removeRigidBody(b->body.get());
  w.apply_kind(*b);
  w.world.addRigidBody(b->body.get(), PhysicsWorld::kGroupSolid | PhysicsWorld::kGroupMoving,
                       kGroupAll);
}

glm::vec3 RigidBody::velocity() const {
  btRigidBody* b = bullet_body();
  return b ? to_glm(b->getLinearVelocity()) : glm::vec3(0.f);
}
void RigidBody::set_velocity(glm::vec3 v) {
  if (btRigidBody* b = bullet_body(); b && !kinematic_) {
    b->setLinearVelocity(to_bt(v));
    b->activate(true);
  }
}
glm::vec3 RigidBody::angular_velocity() const {
  btRigidBody* b = bullet_body();
  return b ? to_glm(b->getAngularVelocity()) : glm::vec3(0.f);
}
void RigidBody::set_angular_velocity(glm::vec3 w) {
  if (btRigidBody* b = bullet_body(); b && !kinematic_) {
    b->setAngularVelocity(to_bt(w));
    b->activate(true);
  }
}
void RigidBody::add_force(glm::vec3 f) {
  if (btRigidBody* b = bullet_body(); b && !kinematic_) {
    b->applyCentralForce(to_bt(f));
    b->activate(true);
  }
}

void RigidBody::move_to(glm::vec3 position, glm::quat rotation) {
  transform().set_position(position);
  transform().set_rotation(rotation);
  PhysicsWorld::Impl& w = *engine().physics().impl_;
  auto* b = w.body_of(*this);
  if (!b) return;
  w.set_body_pose(*b, true);
  btRigidBody& body = *b->body;
  body.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
  body.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
  body.setInterpolationLinearVelocity(btVector3(0.f, 0.f, 0.f));
  body.setInterpolationAngularVelocity(btVector3(0.f, 0.f, 0.f));
  body.clearForces();
}

// --- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const { return to_glm(impl_->world.getGravity()); }
void PhysicsWorld::set_gravity(glm::vec3 g) { impl_->world.setGravity(to_bt(g)); }

void PhysicsWorld::step(float dt) {
  if (dt <= 0.f) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point step_start = Clock::now();
  vehicle_time_ = {};
  vehicle_core_time_ = {};
  Impl& w = *impl_;
  Engine* owner = current_engine_or_null();
  w.refresh_config();
  w.sync_in(owner && &owner->physics() == this ? &owner->internals().moved : nullptr);
  for (std::size_t i = 0; i < w.listeners.size(); ++i) w.listeners[i]->pre_step(dt);
  // One substep of exactly dt: the engine's fixed tick is the only clock.
  const Clock::time_point bullet_start = Clock::now();
  w.world.stepSimulation(dt, 0);
  const Clock::time_point bullet_end = Clock::now();
  w.write_back();
  w.gather();
  w.deliver();
  const Clock::time_point step_end = Clock::now();

  auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  StepTiming& t = timings_[timed_steps_ % kTimedSteps];
  t.bullet_us = us(bullet_end - bullet_start);
  t.vehicle_us = us(vehicle_time_);
  t.vehicle_core_us = us(vehicle_core_time_);
  t.step_us = us(step_end - step_start);
  totals_.bullet_us += t.bullet_us;
  totals_.vehicle_us += t.vehicle_us;
  totals_.vehicle_core_us += t.vehicle_core_us;
  totals_.step_us += t.step_us;
  ++timed_steps_;
}

void PhysicsWorld::reset_if_empty() {
  Impl& w = *impl_;
  for (std::size_t i = 1; i < w.colliders.size(); ++i)
    if (w.colliders[i].kind != Impl::Kind::Free) return;
  for (std::size_t i = 1; i < w.bodies.size(); ++i)
    if (w.bodies[i].body) return;
  auto fresh = std::make_unique<Impl>();
  fresh->world.setGravity(w.world.getGravity());
  fresh->next_serial = w.next_serial;
  fresh->listeners = std::move(w.listeners);
  fresh->delivered = w.delivered;
  impl_ = std::move(fresh);
}

bool PhysicsWorld::raycast(glm::vec3 from, glm::vec3 dir, float max_distance, RaycastHit& hit,
                           bool include_triggers) const {
  float len = glm::length(dir);
  if (len <= 0.f || max_distance <= 0.f) return false;
  glm::vec3 to = from + dir / len * max_distance;
  impl_->refresh_config();
  ExactRay ray(to_bt(from), to_bt(to), include_triggers);
  impl_->world.getBroadphase()->rayTest(ray.from, ray.to, ray);
  if (!ray.has_hit()) return false;
  std::uint32_t slot = impl_->collider_of(ray.object, ray.child);
  hit.collider = slot ? impl_->colliders[slot].collider : nullptr;
  hit.point = to_glm(ray.from.lerp(ray.to, ray.fraction));
  hit.normal = to_glm(ray.normal.normalized());
  hit.distance = ray.fraction * max_distance;
  return true;
}

btDiscreteDynamicsWorld* PhysicsWorld::bullet_world() const { return &impl_->world; }

std::uint64_t PhysicsWorld::events_delivered() const { return impl_->delivered; }

void PhysicsWorld::add_step_listener(StepListener* l) {
  auto& v = impl_->listeners;
  if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}
void PhysicsWorld::remove_step_listener(StepListener* l) {
  auto& v = impl_->listeners;
  v.erase(std::remove(v.begin(), v.end(), l), v.end());
}

void PhysicsWorld::add(Collider& c) {
  if (c.slot_ == 0) impl_->add_collider(c);
}
void PhysicsWorld::remove(Collider& c) { impl_->remove_collider(c); }
void PhysicsWorld::add(RigidBody& b) {
  if (b.slot_ == 0) impl_->add_body(b);
}
void PhysicsWorld::remove(RigidBody& b) { impl_->remove_body(b); }

}  // namespace engine
