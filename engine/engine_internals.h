// Engine state shared by the engine's own source files (not for game code).
//
// Data: the lifecycle hold counter (scene builds), the queue of components waiting for Start,
// the deferred-destroy queue, the objects created during the current build, the running
// sequences (sorted by id, compacted once per frame) and per-frame scratch lists that keep their
// capacity so that a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/coroutine.h"
#include "engine/engine.h"

namespace engine {

/// A running delayed sequence.
struct Sequence {
  std::uint64_t id = 0;
  ObjectRef owner;           ///< the Behaviour that started it
  Task::Handle handle;       ///< owned here; destroyed when the sequence ends or stops
  std::uint64_t parent = 0;  ///< the sequence that awaits this one, 0 = none
  bool started = false;      ///< resumed at least once
  bool running = false;      ///< executing right now: its frame is destroyed once it suspends
  bool dead = false;         ///< ended or stopped; removed at the next compaction
};

/// Lists reused by one level of (possibly nested) camera rendering.
struct RenderScratch {
  std::vector<ObjectRef> renderers;
  std::vector<ObjectRef> hooked;  ///< the visible renderers whose objects get OnWillRenderObject
  std::vector<ObjectRef> light_refs;
  std::vector<DrawItem> items;
  std::vector<Light*> lights;
};

struct Engine::Internals {
  int hold = 0;  ///< > 0 while a scene is being built: no lifecycle hooks run
  /// Bumped whenever the set or order of live components may have changed; the hook and render
  /// snapshots are rebuilt only then, so a steady frame does not walk the whole tree.
  std::uint64_t structure = 1;
  /// The same for the components the hook passes call: engine components without per-frame
  /// hooks (renderers, interface parts, colliders) toggling leave it, so a flickering label
  /// does not rebuild the hook snapshot.
  std::uint64_t hook_structure = 1;
  std::uint64_t walk_structure = 0;
  std::uint64_t render_structure = 0;
  struct RendererEntry {
    ObjectRef renderer;
    bool will_render_hooks;  ///< its object has a component that may use OnWillRenderObject
  };
  std::vector<RendererEntry> render_renderers;  ///< live renderers, parent first
  std::vector<ObjectRef> render_cameras;        ///< live cameras
  std::vector<ObjectRef> render_lights;         ///< live lights
  std::uint64_t frame_serial = 0;  ///< bumped at the start of every frame (waits compare with it)
  std::vector<ObjectRef> start_queue;
  std::vector<ObjectRef> start_running;
  std::vector<ObjectRef> destroy_queue;
  std::vector<ObjectRef> destroy_running;
  std::vector<ObjectRef> built_objects;
  std::vector<ObjectRef> walk;  ///< component snapshot for one hook pass
  /// The same components resolved when the snapshot was taken: valid while hook_structure is
  /// still walk_structure (no component of a pass went live, stopped or was destroyed since).
  std::vector<Component*> walk_components;
  /// Objects whose transform changed since the physics world last synced (each once).
  std::vector<ObjectRef> moved;
  std::vector<GameObject*> root_scratch;
  std::vector<std::pair<float, ObjectRef>> cameras;
  std::vector<std::unique_ptr<RenderScratch>> render_scratch;
  int render_depth = 0;

  std::vector<Sequence> sequences;
  std::uint64_t next_sequence_id = 1;
  std::uint64_t current_sequence = 0;  ///< the sequence being resumed, 0 = none

  Sequence* find_sequence(std::uint64_t id);
};

/// The current engine, or nullptr when none exists (destructors that may outlive every engine).
Engine* current_engine_or_null();
/// Makes `e` the engine reported by current_engine().
void set_current_engine(Engine* e);

/// Rebuilds the list of live cameras, renderers and lights if the structure changed.
void refresh_render_cache(Engine& e);

/// The lifecycle and ownership code shared by GameObject, Component, Behaviour and Engine.
struct LifecycleAccess {
  static bool held(const GameObject& obj);
  /// Awake (once) then OnEnable of one component, if its object is active in the hierarchy.
  static void enable_component(Component& c);
  /// The same for every component of one object (not its children).
  static void enable_components(GameObject& obj);
  /// Awake/OnEnable of a subtree that just became active (parent first).
  static void activate_tree(GameObject& obj);
  /// OnDisable of a subtree that just became inactive; stops its sequences.
  static void deactivate_tree(GameObject& obj);
  /// OnDisable (if live) then OnDestroy of a subtree, children first; stops its sequences.
  static void teardown_tree(GameObject& obj);
  /// Runs the teardown and frees the object.
  static void destroy_now(GameObject& obj);
  /// Removes the object from whatever owns it (parent, scene, persistent list).
  static std::unique_ptr<GameObject> detach(GameObject& obj);
  static void mark_dying(GameObject& obj);
  static bool dying(const GameObject& obj) { return obj.dying_; }
  /// An engine component type without per-frame or render hooks.
  static bool is_passive(const Component& c);
  static void touch_structure(const GameObject& obj) {
    Engine::Internals& in = obj.engine_->internals();
    ++in.structure;
    ++in.hook_structure;
  }
  /// `c` went live or stopped being live.
  static void touch_component(const Component& c) {
    Engine::Internals& in = c.owner_->engine_->internals();
    ++in.structure;
    if (!is_passive(c)) ++in.hook_structure;
  }

  /// Appends the live components of active objects under `root` to `out`, parent first. For a
  /// per-frame pass (`frame_hooks`) only started ones that may override a per-frame hook.
  static void collect_live(GameObject& root, std::vector<ObjectRef>& out, bool frame_hooks);

  // Sequences.
  static void drive(Engine& e, std::uint64_t id);
  static void kill_sequence(Engine& e, std::uint64_t id);
  static void stop_sequences_of(Engine& e, ObjectRef owner);
  static void resume_due_sequences(Engine& e);
};

}  // namespace engine
