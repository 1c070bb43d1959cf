// The engine context: scenes by build index, the frame loop, and the services.
//
// Frame order (Engine::step_frame), the one place it is defined. First the clocks advance: real
// time by the frame's delta (a negative or non-finite one counts as 0), game time by that times
// the time scale. Then:
//   1. run work posted to the main-thread queue
//   2. pending scene load: disable and destroy every object not marked to survive, build the new
//      scene, then Awake + OnEnable of its active objects (parent first); then the save store
//      retries writes that have not reached the disk
//   3. Start of components that are enabled and not started yet (up to 4 passes, so components
//      enabled by a Start start too)
//   4. fixed steps: scaled time is accumulated and consumed in steps of 1/60 s (at most 5 per
//      frame, the excess is dropped); each step runs Start of components enabled since the last
//      Start pass, then FixedUpdate of every started live component, then one physics step, whose
//      trigger and collision callbacks run at its end
//   5. Start of components enabled during 4, then Update
//   6. delayed sequences whose wait is over, in start order
//   7. LateUpdate, then the audio back-end gets the global volume and pause
//   8. render (unless switched off): per enabled camera in ascending depth (screen cameras only),
//      OnWillRenderObject of every visible renderer's components with that camera current, then
//      draw; then the interface
//   9. objects destroyed during the frame are removed (OnDisable, OnDestroy, children first),
//      then those that these hooks destroyed (up to 16 passes)
//  10. frame counter + 1
// Lists are walked over a snapshot, so components may add, remove, activate and destroy objects
// from any hook.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Only what the context holds by value; the rest is named and included where it is used.
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/render_backend.h"
#include "engine/services.h"

namespace engine {

class Camera;
class Engine;
class ExternalServices;
class PhysicsWorld;
class SaveStore;

/// A loaded scene: its build index and root objects.
class Scene {
 public:
  Scene(Engine& engine, int build_index) : engine_(&engine), build_index_(build_index) {}
  int build_index() const { return build_index_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  RenderSettings& render_settings() { return render_settings_; }
  Engine& engine() const { return *engine_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend struct LifecycleAccess;
  Engine* engine_;
  int build_index_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  RenderSettings render_settings_;
};

/// Builds a scene's content by code.
using SceneBuilder = std::function<void(Scene&)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- scenes -------------------------------------------------------------------------------
  void register_scene(int build_index, SceneBuilder builder);
  /// Deferred to the start of the next frame. Loading the active scene's index reloads it.
  void load_scene(int build_index);
  /// Loads immediately (used once at start-up, before the first frame).
  void load_scene_now(int build_index);
  int active_scene_index() const;  ///< -1 before the first load
  Scene* active_scene() const { return active_.get(); }
  bool scene_load_pending() const { return pending_scene_ >= 0; }

  /// New root object in the active scene (or the scene being built).
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  /// Queued: the object is removed at the end of the frame (handles read empty from then on).
  void destroy(GameObject& obj);
  /// Removed now (OnDisable, OnDestroy). Not from inside the object's own hooks.
  void destroy_immediate(GameObject& obj);
  /// Marks a root object (or the root of this object) to survive scene loads.
  void dont_destroy_on_load(GameObject& obj);

  /// Root objects of the active scene followed by the surviving ones.
  void roots(std::vector<GameObject*>& out) const;
  const std::vector<std::unique_ptr<GameObject>>& persistent_roots() const { return persistent_; }
  /// First active object with the tag, or nullptr.
  GameObject* find_with_tag(std::string_view tag) const;
  /// Every component of type T in the loaded scenes (active objects only unless asked).
  template <class T>
  void find_objects_of_type(std::vector<T*>& out, bool include_inactive = false) const {
    std::vector<GameObject*> rs;
    roots(rs);
    for (GameObject* r : rs) collect<T>(*r, out, include_inactive);
  }
  template <class T>
  T* find_object_of_type(bool include_inactive = false) const {
    std::vector<T*> v;
    find_objects_of_type<T>(v, include_inactive);
    return v.empty() ? nullptr : v.front();
  }

  // --- the loop -----------------------------------------------------------------------------
  /// Advances one frame of `real_dt` seconds of real time (see the frame order above).
  void step_frame(float real_dt);
  /// The application goes to (true) or returns from (false) the background: every live
  /// component gets OnApplicationPause at once; going to the background, the save store then
  /// retries writes that have not reached the disk.
  void set_application_paused(bool paused);

  // --- services -----------------------------------------------------------------------------
  Time& time() { return time_; }
  Log& log() { return log_; }
  Analytics& analytics() { return analytics_; }
  Platform& platform() { return platform_; }
  WallClock& clock() { return clock_; }
  Random& random() { return random_; }
  MainThreadQueue& main_thread() { return main_thread_; }
  Audio& audio() { return audio_; }
  PhysicsWorld& physics() { return *physics_; }
  /// The save store; must be set before the first scene loads.
  SaveStore& prefs() { return *prefs_; }
  void set_prefs(SaveStore* store) { prefs_ = store; }

  /// Render state: the back-end (null by default), the current camera while a camera renders,
  /// the settings of the active scene.
  void set_render_backend(RenderBackend* backend);
  RenderBackend& render_backend() { return *backend_; }
  Camera* current_camera() const { return current_camera_; }
  RenderSettings& render_settings();
  /// Renders one camera now (Camera::render calls this; also used for each screen camera).
  void render_camera(Camera& cam);
  /// Skip the whole render step (the headless runner does when nothing looks at the frames).
  void set_rendering_enabled(bool on) { rendering_enabled_ = on; }

  /// The outside services of the layers above (see engine/external_services.h); not owned.
  void set_external_services(ExternalServices* services) { external_services_ = services; }
  ExternalServices* external_services() const { return external_services_; }

  // --- used by components and sequences -----------------------------------------------------
  struct Internals;
  Internals& internals() { return *internals_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Behaviour;
  friend struct LifecycleAccess;
  template <class T>
  static void collect(GameObject& o, std::vector<T*>& out, bool include_inactive) {
    if (!include_inactive && !o.active_in_hierarchy()) return;
    o.get_components<T>(out);
    for (auto& c : o.children()) collect<T>(*c, out, include_inactive);
  }

  Time time_;
  Log log_;
  Analytics analytics_;
  Platform platform_;
  WallClock clock_;
  Random random_;
  MainThreadQueue main_thread_;
  Audio audio_;
  std::unique_ptr<PhysicsWorld> physics_;
  SaveStore* prefs_ = nullptr;
  NullRenderBackend null_backend_;
  RenderBackend* backend_ = &null_backend_;
  Camera* current_camera_ = nullptr;
  bool rendering_enabled_ = true;
  RenderSettings default_render_settings_;

  std::map<int, SceneBuilder> builders_;
  std::unique_ptr<Scene> active_;
  Scene* building_ = nullptr;
  int pending_scene_ = -1;
  std::vector<std::unique_ptr<GameObject>> persistent_;
  ExternalServices* external_services_ = nullptr;
  std::unique_ptr<Internals> internals_;
};

/// The engine that is running the current frame or build (one per process at a time).
/// Awaitables use it to reach the clock; game code should prefer component.engine().
Engine& current_engine();

}  // namespace engine
