// Objects, components and weak handles.
//
// What it must do: give game code a scene graph with names, tags, layers, transforms and an
// ordered child list, components owned by their object, and references that can never dangle.
//
// Data: every Object (GameObject or Component) takes a slot in a process-wide registry
// {pointer, generation}. A Handle<T> stores {index, generation}; it resolves to the object only
// while the slot still carries that generation, so a handle to a destroyed object reads as empty.
// GameObjects own their children and components (unique_ptr); scenes own the roots.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Engine;
class Scene;
class GameObject;
class Component;
class Collider;
struct Collision;
struct LifecycleAccess;  ///< the engine's lifecycle code (engine_internals.h)

/// Generation-checked id of an Object in the process-wide registry.
struct ObjectRef {
  std::uint32_t index = 0;  ///< 0 = none
  std::uint32_t generation = 0;
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

class Object;

namespace detail {
/// The registry's table as handles read it: {object, generation} per slot.
struct RegistrySlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
extern const RegistrySlot* g_registry;
extern std::uint32_t g_registry_size;
}  // namespace detail

/// Base of everything a handle can point at.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Unique, never reused, positive id (the "instance id" used in generated names).
  int instance_id() const { return instance_id_; }
  ObjectRef ref() const { return ref_; }

  /// Resolves a reference; nullptr once the object is gone. Inline: every handle read is one.
  static Object* resolve(ObjectRef ref) {
    if (ref.index == 0 || ref.index >= detail::g_registry_size) return nullptr;
    const detail::RegistrySlot& s = detail::g_registry[ref.index];
    return s.generation == ref.generation ? s.object : nullptr;
  }

 private:
  ObjectRef ref_;
  int instance_id_ = 0;
};

/// Weak reference to an Object: empty once the object is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : ref_(p ? p->ref() : ObjectRef{}) {}
  Handle(T& p) : ref_(p.ref()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : Handle(other.get()) {}

  T* get() const {
    Object* o = Object::resolve(ref_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { ref_ = {}; }
  ObjectRef ref() const { return ref_; }
  friend bool operator==(const Handle& a, const Handle& b) { return a.ref_ == b.ref_; }

 private:
  ObjectRef ref_;
};

/// Position, rotation and scale relative to the parent, with world-space helpers.
/// Euler angles are in degrees, applied in the order z, x, y (yaw last), as component authors
/// of mainstream engines expect; `euler_angles()` returns values in [0, 360).
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  glm::vec3 local_position() const { return local_position_; }
  glm::quat local_rotation() const { return local_rotation_; }
  glm::vec3 local_scale() const { return local_scale_; }
  void set_local_position(glm::vec3 p);
  void set_local_rotation(glm::quat q);
  void set_local_scale(glm::vec3 s);

  glm::vec3 position() const;  ///< world
  glm::quat rotation() const;  ///< world
  void set_position(glm::vec3 p);
  void set_rotation(glm::quat q);

  glm::vec3 euler_angles() const;
  glm::vec3 local_euler_angles() const;
  void set_euler_angles(glm::vec3 deg);
  void set_local_euler_angles(glm::vec3 deg);

  glm::vec3 forward() const;  ///< world +z of this object
  glm::vec3 up() const;       ///< world +y
  glm::vec3 right() const;    ///< world +x

  /// Rotates about a local axis (self) or world axis by degrees.
  void rotate_local(glm::vec3 axis, float degrees);
  void rotate_world(glm::vec3 axis, float degrees);

  glm::mat4 local_matrix() const;
  glm::mat4 local_to_world() const;
  glm::mat4 world_to_local() const;
  glm::vec3 transform_point(glm::vec3 p) const;
  glm::vec3 transform_direction(glm::vec3 d) const;

  /// Bumped on every change of this transform or any ancestor's (physics and renderers sync on it).
  std::uint64_t version() const;

  GameObject& game_object() const { return *owner_; }

 private:
  friend class GameObject;
  friend class PhysicsWorld;
  void touch();
  GameObject* owner_;
  glm::vec3 local_position_{0.f};
  glm::quat local_rotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 local_scale_{1.f};
  std::uint64_t version_ = 1;
  bool moved_queued_ = false;  ///< in the engine's list of transforms moved since the last step
  // local_to_world() of the last version() it was computed for (0 = none).
  mutable glm::mat4 world_cache_{1.f};
  mutable std::uint64_t world_cache_version_ = 0;
};

/// Conversions used by Transform, also handy for game code.
glm::quat quat_from_euler_deg(glm::vec3 deg);
glm::vec3 euler_deg_from_quat(glm::quat q);  ///< each component in [0, 360)

/// A node of a scene. Owns its components and children.
class GameObject final : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }
  /// Hide flags of generated objects (engine::HideFlags: mirror cameras are HideAndDontSave).
  std::uint32_t hide_flags() const { return hide_flags_; }
  void set_hide_flags(std::uint32_t f) { hide_flags_ = f; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// Engine::destroy was called on this object (it goes at the end of the frame).
  bool is_destroy_queued() const { return destroy_queued_; }
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  /// Runs OnEnable/OnDisable (and a first Awake) on the affected subtree at once.
  void set_active(bool active);

  GameObject* parent() const { return parent_; }
  std::size_t child_count() const { return children_.size(); }
  GameObject* child(std::size_t i) const;
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  /// Moves this object under `parent` (nullptr = scene root). Keeps the world pose when asked.
  void set_parent(GameObject* parent, bool keep_world_pose = true);
  /// Direct child by name, or nullptr.
  GameObject* find_child(std::string_view name) const;
  /// Depth-first descendant by name (including inactive), or nullptr.
  GameObject* find_descendant(std::string_view name) const;

  /// The scene that holds this object's root.
  Scene* scene() const;
  Engine& engine() const { return *engine_; }

  /// Adds a component. Inside a scene build the lifecycle waits until the build is finished;
  /// at run time Awake/OnEnable run at once if the object is active in the hierarchy.
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach_component(std::move(c));
    return ref;
  }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void get_components(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  /// This object first, then descendants depth-first.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  T* get_component_in_parent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->get_component<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class PhysicsWorld;
  friend struct LifecycleAccess;
  void attach_component(std::unique_ptr<Component> c);
  void update_active_in_hierarchy(bool parent_active);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  std::uint32_t hide_flags_ = 0;
  Transform transform_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool awoken_ = false;
  bool persistent_ = false;
  bool destroy_queued_ = false;
  bool dying_ = false;  ///< teardown running: no more activation, parenting or sequences
  // Kept by the physics world: its rigid bodies and its colliders that stand alone (static
  // solids and triggers) on this object, so that a move finds what to sync without a search.
  std::uint16_t physics_bodies_ = 0;
  std::uint16_t physics_statics_ = 0;
  /// physics_statics_ summed over this object's subtree: a move of a subtree without any queues
  /// nothing for the physics world (coins, flames and particles move every frame).
  std::uint32_t physics_statics_below_ = 0;
  void add_physics_statics_below(std::int64_t d) {
    for (GameObject* o = this; o; o = o->parent_)
      o->physics_statics_below_ = std::uint32_t(std::int64_t(o->physics_statics_below_) + d);
  }
  /// Components in this subtree that may have per-frame hooks (not the engine's passive ones):
  /// the hook snapshot skips subtrees without any (track pieces, coins, props).
  std::uint32_t hooked_below_ = 0;
  void add_hooked_below(std::int64_t d) {
    for (GameObject* o = this; o; o = o->parent_)
      o->hooked_below_ = std::uint32_t(std::int64_t(o->hooked_below_) + d);
  }
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  ///< set on roots
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Something attached to a GameObject. Every component can be enabled and receives the
/// lifecycle hooks; `Behaviour` adds delayed sequences.
///
/// Order, as a component author expects: Awake once when its object is first active (after the
/// scene build that created it), OnEnable/OnDisable on every change of (enabled && active in
/// hierarchy), Start once before the first Update/FixedUpdate while enabled, OnDestroy once.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  Engine& engine() const { return owner_->engine(); }
  const std::string& name() const { return owner_->name(); }

  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  /// enabled && object active in hierarchy.
  bool is_active_and_enabled() const { return enabled_ && owner_ && owner_->active_in_hierarchy(); }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  /// Bits of the per-frame hooks a component was found not to override.
  static constexpr std::uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
  // The per-frame hooks of a component that does not override them note so the first time the
  // engine calls them: the passes then skip the call (an override never calls these).
  virtual void Update() { unused_hooks_ |= kNoUpdate; }
  virtual void FixedUpdate() { unused_hooks_ |= kNoFixedUpdate; }
  virtual void LateUpdate() { unused_hooks_ |= kNoLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  /// Called once per camera that is about to draw this object's renderer.
  virtual void OnWillRenderObject() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 protected:
  /// For a component that overrides none of the per-frame hooks (its work is done in
  /// OnWillRenderObject or in handlers), said in its constructor: it stays out of the hook
  /// passes from the start, and the hook snapshot skips its subtree when nothing else there has
  /// per-frame work.
  void no_frame_hooks() { unused_hooks_ = kNoFixedUpdate | kNoUpdate | kNoLateUpdate; }

 private:
  friend class GameObject;
  friend class Engine;
  friend struct LifecycleAccess;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  ///< OnEnable ran and OnDisable not yet
  bool destroyed_ = false;
  /// LifecycleAccess::is_passive, worked out on first use (-1 = not yet): hook snapshots ask
  /// for every component.
  mutable std::int8_t passive_ = -1;
  std::uint8_t unused_hooks_ = 0;  ///< per-frame hooks found not overridden (kNo... bits)
};

}  // namespace engine
