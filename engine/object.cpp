// Object registry, transforms, game objects and components.
//
// Registry: a process-wide table of {pointer, generation}. A slot is reused after its object is
// gone, with the generation bumped, so an old Handle stops resolving. Instance ids come from a
// separate counter and are never reused. Everything here runs on the main thread.
//
// Transform versions come from one global counter: a change stamps the transform with a fresh
// value and version() is the largest stamp on the chain to the root, so a change of any
// ancestor (or a new parent) always yields a value never returned before.
#include "engine/object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"
#include "engine/engine_internals.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace engine {

namespace detail {
// Both stay null and 0 until the first Object is built: it finds no free slot, grows the table and
// publishes it.
const RegistrySlot* g_registry = nullptr;
std::uint32_t g_registry_size = 0;
}  // namespace detail

namespace {

using Slot = detail::RegistrySlot;

// Never destroyed: handles held by static objects may be checked during process exit.
std::vector<Slot>& slots() {
  // The table starts with one entry, so the constructor hands out indices from 1 on and no object
  // ever has index 0.
  static auto* s = new std::vector<Slot>(1);
  return *s;
}

// Handles read the table through these; they follow it whenever it grows.
void publish(const std::vector<Slot>& table) {
  // Has to run after every push_back on the table, because growth can move the storage and leave
  // the old pointer dangling.
  detail::g_registry = table.data();
  detail::g_registry_size = static_cast<std::uint32_t>(table.size());
}
// Used as a stack: the slot freed last is reused first. It is never destroyed either, since an
// Object that dies during process exit still pushes its index here.
std::vector<std::uint32_t>& free_slots() {
  static auto* f = new std::vector<std::uint32_t>();
  return *f;
}
int g_next_instance_id = 0;
std::uint64_t g_transform_stamp = 1;

constexpr float kPi = 3.14159265358979323846f;
// Brings an angle into [0, 360). fmod keeps the sign, so -90 stays -90 and becomes 270, while 725
// becomes 5. The last test catches rounding: a tiny negative such as -1e-9 plus 360 is exactly 360
// in float, and has to turn into 0.
float wrap_degrees(float d) {
  float r = std::fmod(d, 360.f);
  if (r < 0.f) r += 360.f;
  if (r >= 360.f) r -= 360.f;
  return r;
}

}  // namespace

// --- Object ---------------------------------------------------------------------------------

Object::Object() {
  auto& table = slots();
  std::uint32_t index;
  if (!free_slots().empty()) {
    index = free_slots().back();
    free_slots().pop_back();
  } else {
    index = static_cast<std::uint32_t>(table.size());
    table.push_back({});
    publish(table);
  }
  // A reused slot already carries the generation its last owner's destructor bumped, so the new
  // ref differs from the refs to that owner.
  table[index].object = this;
  ref_ = {index, table[index].generation};
  instance_id_ = ++g_next_instance_id;
}

// As the base destructor this runs last, so the slot still names the object while the destructors
// of derived classes run.
Object::~Object() {
  auto& table = slots();
  Slot& s = table[ref_.index];
  s.object = nullptr;
  // A counter that wraps round goes on at 1, so a freed slot never carries generation 0.
  if (++s.generation == 0) s.generation = 1;
  free_slots().push_back(ref_.index);
}

// --- Euler helpers --------------------------------------------------------------------------

glm::quat quat_from_euler_deg(glm::vec3 deg) {
  // The order of the turns must stay in step with euler_deg_from_quat, which reads its angles from
  // this very product. For example (0, 90, 0) turns the forward axis (0, 0, 1) to (1, 0, 0).
  const glm::vec3 r = deg * (kPi / 180.f);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // z first, then x, then y.
  return qy * qx * qz;
}

// Returns angles in [0, 360), so a pitch of -30 comes back as 330. The same rotation can come back
// under other numbers, because asin yields x only between -90 and 90: (100, 0, 0) returns as about
// (80, 180, 180).
glm::vec3 euler_deg_from_quat(glm::quat q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; for R = Ry * Rx * Rz: R(1,2) = -sin x, R(0,2) = sin y cos x, R(2,2) = cos y cos x,
  // R(1,0) = sin z cos x, R(1,1) = cos z cos x.
  const float sx = std::clamp(-m[2][1], -1.f, 1.f);
  // The clamp above matters here: rounding can push the sine slightly past 1, where asin gives
  // NaN.
  float x = std::asin(sx);
  float y, z;
  // Within about a quarter of a degree of straight up or down cos x is nearly 0, so both atan2
  // calls would work on rounding noise.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put the whole turn into y.
    z = 0.f;
    // With x at 90 the matrix depends only on y - z, so (90, 30, 10) comes back as about (90, 20,
    // 0), which is the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  const float k = 180.f / kPi;
  return {wrap_degrees(x * k), wrap_degrees(y * k), wrap_degrees(z * k)};
}

// --- Transform ------------------------------------------------------------------------------

void Transform::touch() {
  // Descendants need no stamp of their own: their version() climbs the parent chain and finds this
  // one.
  version_ = ++g_transform_stamp;
  // The physics world looks only at what moved since its last step, and only where a collider
  // of its own lies in the moved subtree.
  if (!moved_queued_ && owner_->physics_statics_below_ != 0) {
    // The flag keeps one entry per object in the list however often it moves before the flag is
    // cleared. Objects below it are not queued by this call, so the entry stands for its whole
    // subtree.
    moved_queued_ = true;
    owner_->engine_->internals().moved.push_back(owner_->ref());
  }
}

void Transform::set_local_position(glm::vec3 p) {
  local_position_ = p;
  touch();
}
void Transform::set_local_rotation(glm::quat q) {
  // Normalized because rounding builds up over repeated products, and a quaternion that is not of
  // unit length would distort the matrix made from it.
  local_rotation_ = glm::normalize(q);
  touch();
}
void Transform::set_local_scale(glm::vec3 s) {
  local_scale_ = s;
  touch();
}

glm::vec3 Transform::position() const {
  const GameObject* p = owner_->parent();
  if (!p) return local_position_;
  return glm::vec3(p->transform().local_to_world() * glm::vec4(local_position_, 1.f));
}

glm::quat Transform::rotation() const {
  // Multiplies local rotations from the object up to the root, each parent on the left. Scale
  // plays no part, so the result is a pure rotation even under unevenly scaled parents.
  glm::quat q = local_rotation_;
  for (const GameObject* p = owner_->parent(); p; p = p->parent())
    q = p->transform().local_rotation_ * q;
  return q;
}

void Transform::set_position(glm::vec3 p) {
  // Converts the world point into the parent's space, which needs an invertible parent matrix, so
  // no ancestor may have a scale of 0 on an axis.
  const GameObject* parent = owner_->parent();
  local_position_ =
      parent ? glm::vec3(parent->transform().world_to_local() * glm::vec4(p, 1.f)) : p;
  touch();
}

void Transform::set_rotation(glm::quat q) {
  const GameObject* parent = owner_->parent();
  // Solves parent * local = q for the local rotation.
  local_rotation_ = glm::normalize(parent ? glm::inverse(parent->transform().rotation()) * q : q);
  touch();
}

glm::vec3 Transform::euler_angles() const { return euler_deg_from_quat(rotation()); }
glm::vec3 Transform::local_euler_angles() const { return euler_deg_from_quat(local_rotation_); }
void Transform::set_euler_angles(glm::vec3 deg) { set_rotation(quat_from_euler_deg(deg)); }
void Transform::set_local_euler_angles(glm::vec3 deg) {
  set_local_rotation(quat_from_euler_deg(deg));
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }

void Transform::rotate_local(glm::vec3 axis, float degrees) {
  // A zero axis has no direction and normalizing it would give NaN; the call then changes nothing,
  // not even the version.
  if (glm::dot(axis, axis) == 0.f) return;
  // Multiplying on the right turns about the object's own axes, on the left, as in rotate_world,
  // about the world's. For an object turned 90 degrees about y, the local x axis points along
  // world -z.
  set_local_rotation(local_rotation_ * glm::angleAxis(degrees * kPi / 180.f, glm::normalize(axis)));
}

void Transform::rotate_world(glm::vec3 axis, float degrees) {
  if (glm::dot(axis, axis) == 0.f) return;
  set_rotation(glm::angleAxis(degrees * kPi / 180.f, glm::normalize(axis)) * rotation());
}

glm::mat4 Transform::local_matrix() const {
  // T * R * S written out: the rotation's columns scaled, the translation in the last column.
  const glm::mat3 r = glm::mat3_cast(local_rotation_);
  glm::mat4 m(1.f);
  m[0] = glm::vec4(r[0] * local_scale_.x, 0.f);
  m[1] = glm::vec4(r[1] * local_scale_.y, 0.f);
  m[2] = glm::vec4(r[2] * local_scale_.z, 0.f);
  m[3] = glm::vec4(local_position_, 1.f);
  return m;
}

glm::mat4 Transform::local_to_world() const {
  // Renderers ask for every object's matrix every frame; most objects do not move.
  const std::uint64_t v = version();
  // Equal versions mean that neither this transform nor an ancestor has changed since the matrix
  // was stored.
  if (v == world_cache_version_) return world_cache_;
  // The recursion refreshes stale ancestors on the way, so siblings asked next reuse the parent's
  // stored matrix.
  const GameObject* p = owner_->parent();
  world_cache_ = p ? p->transform().local_to_world() * local_matrix() : local_matrix();
  world_cache_version_ = v;
  return world_cache_;
}

glm::mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

glm::vec3 Transform::transform_point(glm::vec3 p) const {
  return glm::vec3(local_to_world() * glm::vec4(p, 1.f));
}

// Applies rotation only: unlike transform_point it ignores position and scale, so the length of d
// is kept.
glm::vec3 Transform::transform_direction(glm::vec3 d) const { return rotation() * d; }

std::uint64_t Transform::version() const {
  // With an own stamp of 7 and a parent stamp of 12 this gives 12; if the object then moves and
  // draws stamp 13, it gives 13.
  std::uint64_t v = version_;
  for (const GameObject* p = owner_->parent(); p; p = p->parent())
    v = std::max(v, p->transform().version_);
  return v;
}

// --- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

// Components are freed explicitly and first, so their destructors run while the children and the
// other members still exist.
GameObject::~GameObject() {
  // No hooks here: the engine ran them before letting go of the object.
  components_.clear();
  children_.clear();
}

GameObject* GameObject::child(std::size_t i) const {
  return i < children_.size() ? children_[i].get() : nullptr;
}

// Looks at direct children only and returns the first match in list order.
GameObject* GameObject::find_child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// Searches depth first: the whole subtree of one child comes before the next sibling, so a deep
// match under the first child wins over a direct child further on.
GameObject* GameObject::find_descendant(std::string_view name) const {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (GameObject* d = c->find_descendant(name)) return d;
  }
  return nullptr;
}

// Only the root's fields count, since set_parent clears scene_ and persistent_ on an object that
// gets a parent. A surviving object belongs to no scene and yields nullptr.
Scene* GameObject::scene() const {
  const GameObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->persistent_ ? nullptr : root->scene_;
}

// Updates flags only and runs no hooks, so the whole subtree is consistent before the first hook
// looks at it.
void GameObject::update_active_in_hierarchy(bool parent_active) {
  active_in_hierarchy_ = parent_active && active_self_;
  for (auto& c : children_) c->update_active_in_hierarchy(active_in_hierarchy_);
}

void GameObject::set_active(bool active) {
  if (dying_ || active_self_ == active) return;
  active_self_ = active;
  const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
  const bool was = active_in_hierarchy_;
  update_active_in_hierarchy(parent_active);
  // Under an inactive parent only the object's own flag changes; its hooks wait until the parent
  // becomes active.
  if (was == active_in_hierarchy_) return;
  if (active_in_hierarchy_)
    LifecycleAccess::activate_tree(*this);
  else
    LifecycleAccess::deactivate_tree(*this);
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
  if (parent == parent_ || dying_ || (parent && parent->dying_)) return;
  // Climbs from the new parent to the root. If this object were found there and attached anyway,
  // the subtree would own itself and hang from no list.
  for (const GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      engine_->log().error("set_parent: an object cannot become a child of its own subtree");
      return;
    }
  }
  // The world pose depends on the old parent, so it is read before the object is detached.
  const glm::vec3 world_pos = transform_.position();
  const glm::quat world_rot = transform_.rotation();
  const glm::mat4 world_m = transform_.local_to_world();
  const glm::vec3 world_scale(glm::length(glm::vec3(world_m[0])),
                              glm::length(glm::vec3(world_m[1])),
                              glm::length(glm::vec3(world_m[2])));
  // A root that leaves its parent stays where its old root was: the scene or the survivors.
  GameObject* old_root = this;
  while (old_root->parent_) old_root = old_root->parent_;
  // Read before detach, which clears parent_ and with it the way up to the old root.
  const bool to_persistent = old_root->persistent_;
  Scene* old_scene = old_root->scene_;

  GameObject* old_parent = parent_;
  // From here until the push_back below, self is the sole owner of the subtree.
  std::unique_ptr<GameObject> self = LifecycleAccess::detach(*this);
  if (!self) return;
  // The subtree's colliders now count under the new parent.
  const std::uint32_t carried = physics_statics_below_;
  // The cast to a signed 64-bit value comes before the minus: negating an unsigned 3 would give
  // 4294967293 instead of -3.
  if (carried && old_parent) old_parent->add_physics_statics_below(-std::int64_t(carried));
  const std::uint32_t hooked = hooked_below_;
  if (hooked && old_parent) old_parent->add_hooked_below(-std::int64_t(hooked));
  // Needed even if nothing goes live or stops, because the move changes the order in which
  // snapshots list the components.
  LifecycleAccess::touch_structure(*this);
  persistent_ = false;
  scene_ = nullptr;
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(self));
    if (carried) parent->add_physics_statics_below(carried);
    if (hooked) parent->add_hooked_below(hooked);
  } else if (to_persistent) {
    persistent_ = true;
    engine_->persistent_.push_back(std::move(self));
  } else {
    Scene* s = old_scene ? old_scene : engine_->active_scene();
    scene_ = s;
    s->roots_.push_back(std::move(self));
  }

  if (keep_world_pose) {
    if (parent) {
      const glm::mat4 pm = parent->transform_.local_to_world();
      const glm::vec3 ps(glm::length(glm::vec3(pm[0])), glm::length(glm::vec3(pm[1])),
                         glm::length(glm::vec3(pm[2])));
      transform_.local_position_ = glm::vec3(glm::inverse(pm) * glm::vec4(world_pos, 1.f));
      transform_.local_rotation_ =
          glm::normalize(glm::inverse(parent->transform_.rotation()) * world_rot);
      // A world scale of 2 under a parent of scale 4 becomes 0.5 locally. A parent scale of 0
      // cannot be divided by, so the world value is taken as it is.
      transform_.local_scale_ = glm::vec3(ps.x != 0.f ? world_scale.x / ps.x : world_scale.x,
                                          ps.y != 0.f ? world_scale.y / ps.y : world_scale.y,
                                          ps.z != 0.f ? world_scale.z / ps.z : world_scale.z);
    } else {
      transform_.local_position_ = world_pos;
      transform_.local_rotation_ = world_rot;
      transform_.local_scale_ = world_scale;
    }
  }
  // One stamp covers the fields written directly above. It is also needed when the local values
  // stay as they were, since a new parent changes the world matrix.
  transform_.touch();

  // Hooks come last, when links, counts and pose are complete. A move between two active parents
  // runs none.
  const bool was = active_in_hierarchy_;
  update_active_in_hierarchy(parent ? parent->active_in_hierarchy_ : true);
  if (was == active_in_hierarchy_) return;
  if (active_in_hierarchy_)
    LifecycleAccess::activate_tree(*this);
  else
    LifecycleAccess::deactivate_tree(*this);
}

void GameObject::attach_component(std::unique_ptr<Component> c) {
  Component& ref = *c;
  // Set before the calls below, which reach the object and the engine through owner_.
  ref.owner_ = this;
  components_.push_back(std::move(c));
  constexpr std::uint8_t kNoHooks =
      Component::kNoFixedUpdate | Component::kNoUpdate | Component::kNoLateUpdate;
  // Components that use a per-frame hook must be counted, because collect_live skips a subtree
  // whose count is 0 in the hook passes.
  if (!LifecycleAccess::is_passive(ref) && ref.unused_hooks_ != kNoHooks) add_hooked_below(1);
  // During a scene build this returns without running hooks, because enable_component checks the
  // hold counter.
  if (!dying_ && active_in_hierarchy_) LifecycleAccess::enable_component(ref);
}

// --- Component ------------------------------------------------------------------------------

Component::~Component() = default;

void Component::set_enabled(bool e) {
  if (enabled_ == e) return;
  // Stored even if the object is inactive; enable_component reads it once the object becomes
  // active.
  enabled_ = e;
  if (!owner_ || destroyed_) return;
  if (e) {
    if (owner_->active_in_hierarchy_ && !owner_->dying_) LifecycleAccess::enable_component(*this);
  } else if (live_) {
    // Cleared before OnDisable, so a hook that deactivates its own object does not get a second
    // OnDisable.
    live_ = false;
    LifecycleAccess::touch_component(*this);
    OnDisable();
  }
}

// --- Lifecycle ------------------------------------------------------------------------------

bool LifecycleAccess::held(const GameObject& obj) { return obj.engine_->internals().hold > 0; }

// Awake runs even for a disabled component, as long as its object is active; only OnEnable and the
// queueing for Start depend on enabled_.
void LifecycleAccess::enable_component(Component& c) {
  GameObject& obj = *c.owner_;
  if (held(obj) || c.destroyed_ || !obj.active_in_hierarchy_) return;
  Handle<Component> self(c);
  obj.awoken_ = true;
  if (!c.awoken_) {
    // Set before the call, so an Awake that leads back here does not run again.
    c.awoken_ = true;
    c.Awake();
    // Awake may have destroyed the component or deactivated its object. The handle is tested first
    // because c must not be read once it is gone.
    if (!self || c.destroyed_ || !obj.active_in_hierarchy_) return;
  }
  if (c.enabled_ && !c.live_) {
    c.live_ = true;
    touch_component(c);
    // Queued before OnEnable runs. A component switched off and on again before its Start is
    // queued a second time.
    if (!c.started_) obj.engine_->internals().start_queue.push_back(c.ref());
    c.OnEnable();
  }
}

void LifecycleAccess::enable_components(GameObject& obj) {
  if (held(obj)) return;
  Handle<GameObject> self(obj);
  // Index loop: hooks may add components to this object.
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    if (!self || !obj.active_in_hierarchy_ || obj.dying_) return;
    enable_component(*obj.components_[i]);
  }
}

void LifecycleAccess::activate_tree(GameObject& obj) {
  Handle<GameObject> self(obj);
  if (!obj.active_in_hierarchy_) return;
  enable_components(obj);
  // self comes first in the condition: after a hook has freed the object, neither its flag nor its
  // child list may be read.
  for (std::size_t i = 0; self && obj.active_in_hierarchy_ && i < obj.children_.size(); ++i) {
    GameObject& child = *obj.children_[i];
    if (child.active_in_hierarchy_) activate_tree(child);
  }
}

void LifecycleAccess::deactivate_tree(GameObject& obj) {
  Handle<GameObject> self(obj);
  Engine& e = *obj.engine_;
  for (std::size_t i = 0; self && i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    // Sequences stop for disabled components too, not just for those that get OnDisable.
    stop_sequences_of(e, c.ref());
    // The object's flag is read again for each component, because an earlier OnDisable may have
    // reactivated the object.
    if (c.live_ && !obj.active_in_hierarchy_) {
      c.live_ = false;
      touch_component(c);
      c.OnDisable();
    }
  }
  for (std::size_t i = 0; self && i < obj.children_.size(); ++i) {
    GameObject& child = *obj.children_[i];
    // Children that were already inactive are walked as well, but their components are not live
    // and get no hook.
    if (!child.active_in_hierarchy_) deactivate_tree(child);
  }
}

// Marks the whole subtree before any teardown hook runs, so set_active and set_parent calls from
// those hooks are ignored and components attached meanwhile are not enabled.
void LifecycleAccess::mark_dying(GameObject& obj) {
  obj.dying_ = true;
  for (auto& c : obj.children_) mark_dying(*c);
}

void LifecycleAccess::teardown_tree(GameObject& obj) {
  Engine& e = *obj.engine_;
  // Index loops, because hooks may append children or components during the walk.
  for (std::size_t i = 0; i < obj.children_.size(); ++i) teardown_tree(*obj.children_[i]);
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    stop_sequences_of(e, c.ref());
    if (c.destroyed_) continue;
    // Set before the hooks: set_enabled and enable_component then refuse to bring the component
    // back, and a repeated teardown skips it.
    c.destroyed_ = true;
    if (c.live_) {
      c.live_ = false;
      touch_component(c);
      c.OnDisable();
    }
    // A component whose object was never active had no Awake, and so gets no OnDestroy.
    if (c.awoken_) c.OnDestroy();
    // A hook may have started a sequence on the way out.
    stop_sequences_of(e, c.ref());
  }
}

// Hands ownership to the caller; dropping the result frees the object. It clears only parent_, so
// a caller that keeps the object must set persistent_ and scene_ itself. If no owner is found it
// returns nullptr and changes nothing.
std::unique_ptr<GameObject> LifecycleAccess::detach(GameObject& obj) {
  std::vector<std::unique_ptr<GameObject>>* list = nullptr;
  if (obj.parent_)
    list = &obj.parent_->children_;
  else if (obj.persistent_)
    list = &obj.engine_->persistent_;
  else if (obj.scene_)
    list = &obj.scene_->roots_;
  if (!list) return nullptr;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &obj; });
  if (it == list->end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  list->erase(it);
  obj.parent_ = nullptr;
  return owned;
}

void LifecycleAccess::destroy_now(GameObject& obj) {
  // Makes a repeated call from the object's own teardown hooks do nothing.
  if (obj.dying_) return;
  Handle<GameObject> self(obj);
  mark_dying(obj);
  teardown_tree(obj);
  // A hook may have freed the object by another route, for example by destroying its parent.
  if (!self) return;
  // Its ancestors stop counting what goes with it.
  if (obj.parent_ && obj.hooked_below_)
    obj.parent_->add_hooked_below(-std::int64_t(obj.hooked_below_));
  if (obj.parent_ && obj.physics_statics_below_)
    obj.parent_->add_physics_statics_below(-std::int64_t(obj.physics_statics_below_));
  // Follows the count updates because detach clears parent_, through which they reach the
  // ancestors.
  std::unique_ptr<GameObject> owned = detach(obj);
  owned.reset();
}

// The engine's own components never override a per-frame hook nor OnWillRenderObject: leaving
// them out of those passes spares a cache miss per renderer and widget every pass.
bool LifecycleAccess::is_passive(const Component& c) {
  // A negative value means not yet determined; the answer is then kept per component. typeid
  // compares the exact type, so a game class derived from Camera is not passive and keeps its
  // hooks. A type that gains a per-frame hook must not be listed here, or that hook is skipped.
  if (c.passive_ < 0) {
    const std::type_info& t = typeid(c);
    c.passive_ = t == typeid(MeshRenderer) || t == typeid(Camera) || t == typeid(Light) ||
                 t == typeid(Skybox) || t == typeid(FlareLayer) || t == typeid(UiRect) ||
                 t == typeid(Canvas) || t == typeid(CanvasGroup) || t == typeid(Image) ||
                 t == typeid(Text) || t == typeid(Button) || t == typeid(Slider) ||
                 t == typeid(AudioSource) || t == typeid(BoxCollider) || t == typeid(RigidBody);
  }
  return c.passive_ != 0;
}

void LifecycleAccess::collect_live(GameObject& root, std::vector<ObjectRef>& out,
                                   bool frame_hooks) {
  // The count prunes hook passes only. Passive components such as cameras and renderers are not in
  // it, so other walks must enter subtrees whose count is 0.
  if (!root.active_in_hierarchy_ || (frame_hooks && root.hooked_below_ == 0)) return;
  for (auto& c : root.components_)
    if (c->live_ &&
        (!frame_hooks || (c->started_ && !is_passive(*c) &&
                          c->unused_hooks_ != (Component::kNoFixedUpdate | Component::kNoUpdate |
                                               Component::kNoLateUpdate))))
      out.push_back(c->ref());
  // Children follow the object's own components, which gives the parent-first order.
  for (auto& ch : root.children_) collect_live(*ch, out, frame_hooks);
}

}  // namespace engine
