// The engine context and the frame loop (the order is documented in engine.h).
//
// Every hook pass walks a snapshot of component references taken just before it, resolving each
// one again before the call: hooks may create, activate, deactivate and destroy objects freely,
// and a component destroyed earlier in the pass is skipped. The snapshot vectors are members
// that keep their capacity, so a steady frame does not allocate.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine_internals.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"

namespace engine {

namespace {

Engine* g_current = nullptr;
// Every engine alive, oldest first: when the current one goes, the newest other takes over.
std::vector<Engine*>& live_engines() {
  static auto* v = new std::vector<Engine*>();
  return *v;
}
constexpr int kMaxFixedSteps = 5;
constexpr int kMaxDestroyPasses = 16;
constexpr int kMaxRenderDepth = 8;

}  // namespace

Engine* current_engine_or_null() { return g_current; }
void set_current_engine(Engine* e) { g_current = e; }

Engine& current_engine() {
  if (!g_current) {
    std::fputs("engine: no engine exists\n", stderr);
    std::abort();
  }
  return *g_current;
}

Engine::Engine()
    : physics_(std::make_unique<PhysicsWorld>()),
      active_(std::make_unique<Scene>(*this, -1)),
      internals_(std::make_unique<Internals>()) {
  live_engines().push_back(this);
  g_current = this;
}

Engine::~Engine() {
  g_current = this;
  auto& seqs = internals_->sequences;
  for (Sequence& s : seqs) {
    if (s.handle) s.handle.destroy();
    s.handle = {};
    s.dead = true;
  }
  seqs.clear();
  // Objects go while the services they may call in OnDisable/OnDestroy still exist.
  while (!active_->roots_.empty()) LifecycleAccess::destroy_now(*active_->roots_.front());
  while (!persistent_.empty()) LifecycleAccess::destroy_now(*persistent_.front());
  for (Sequence& s : seqs)
    if (s.handle) s.handle.destroy();
  seqs.clear();
  auto& live = live_engines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (g_current == this) g_current = live.empty() ? nullptr : live.back();
}

// --- scenes ---------------------------------------------------------------------------------

void Engine::register_scene(int build_index, SceneBuilder builder) {
  builders_[build_index] = std::move(builder);
}

void Engine::load_scene(int build_index) { pending_scene_ = build_index; }

int Engine::active_scene_index() const { return active_ ? active_->build_index() : -1; }

void Engine::load_scene_now(int build_index) {
  Engine* previous = g_current;
  g_current = this;
  auto it = builders_.find(build_index);
  if (it == builders_.end()) {
    log_.error("load_scene: no scene is registered with build index " +
               std::to_string(build_index));
    g_current = previous ? previous : this;
    return;
  }
  // Copied: a builder may register scenes while it runs.
  SceneBuilder builder = it->second;

  std::vector<ObjectRef> old_roots;
  old_roots.reserve(active_->roots_.size());
  for (auto& r : active_->roots_) old_roots.push_back(r->ref());
  for (ObjectRef r : old_roots)
    if (auto* o = static_cast<GameObject*>(Object::resolve(r))) LifecycleAccess::destroy_now(*o);
  // Whatever a teardown hook added to the old scene goes without hooks of its own.
  while (!active_->roots_.empty()) LifecycleAccess::destroy_now(*active_->roots_.front());
  physics_->reset_if_empty();

  active_ = std::make_unique<Scene>(*this, build_index);
  Internals& in = *internals_;
  in.built_objects.clear();
  building_ = active_.get();
  ++in.hold;
  builder(*active_);
  --in.hold;
  building_ = nullptr;

  std::vector<ObjectRef> built;
  built.swap(in.built_objects);
  for (ObjectRef r : built)
    if (auto* o = static_cast<GameObject*>(Object::resolve(r)))
      if (o->active_in_hierarchy()) LifecycleAccess::enable_components(*o);
  // Components added during the build to objects that already existed.
  roots(in.root_scratch);
  std::vector<ObjectRef> root_refs;
  for (GameObject* r : in.root_scratch) root_refs.push_back(r->ref());
  for (ObjectRef r : root_refs)
    if (auto* o = static_cast<GameObject*>(Object::resolve(r))) LifecycleAccess::activate_tree(*o);
  built.clear();
  if (in.built_objects.empty()) in.built_objects.swap(built);
}

GameObject& Engine::create_object(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  if (parent && !parent->dying_) {
    obj->parent_ = parent;
    obj->active_in_hierarchy_ = parent->active_in_hierarchy_;
    parent->children_.push_back(std::move(obj));
  } else {
    Scene* s = building_ ? building_ : active_.get();
    obj->scene_ = s;
    s->roots_.push_back(std::move(obj));
  }
  if (internals_->hold > 0) internals_->built_objects.push_back(ref.ref());
  return ref;
}

void Engine::destroy(GameObject& obj) {
  if (obj.destroy_queued_ || obj.dying_) return;
  obj.destroy_queued_ = true;
  internals_->destroy_queue.push_back(obj.ref());
}

void Engine::destroy_immediate(GameObject& obj) { LifecycleAccess::destroy_now(obj); }

void Engine::dont_destroy_on_load(GameObject& obj) {
  GameObject* root = &obj;
  while (root->parent_) root = root->parent_;
  if (root->persistent_ || root->dying_) return;
  std::unique_ptr<GameObject> owned = LifecycleAccess::detach(*root);
  if (!owned) return;
  root->persistent_ = true;
  root->scene_ = nullptr;
  persistent_.push_back(std::move(owned));
  ++internals_->structure;
  ++internals_->hook_structure;
}

void Engine::roots(std::vector<GameObject*>& out) const {
  out.clear();
  if (active_)
    for (auto& r : active_->roots_) out.push_back(r.get());
  for (auto& r : persistent_) out.push_back(r.get());
}

namespace {
GameObject* find_tag_in(GameObject& o, std::string_view tag) {
  if (!o.active_in_hierarchy()) return nullptr;
  if (o.compare_tag(tag)) return &o;
  for (auto& c : o.children())
    if (GameObject* f = find_tag_in(*c, tag)) return f;
  return nullptr;
}
}  // namespace

GameObject* Engine::find_with_tag(std::string_view tag) const {
  if (active_)
    for (auto& r : active_->roots_)
      if (GameObject* f = find_tag_in(*r, tag)) return f;
  for (auto& r : persistent_)
    if (GameObject* f = find_tag_in(*r, tag)) return f;
  return nullptr;
}

// --- the loop -------------------------------------------------------------------------------

namespace {

enum class Hook { FixedUpdate, Update, LateUpdate };

// Snapshot of the live components of the loaded scenes, parent first.
void snapshot_live(Scene* active, const std::vector<std::unique_ptr<GameObject>>& kept,
                   std::vector<ObjectRef>& out, bool started_only) {
  out.clear();
  if (active)
    for (auto& r : active->roots()) LifecycleAccess::collect_live(*r, out, started_only);
  for (auto& r : kept) LifecycleAccess::collect_live(*r, out, started_only);
}

}  // namespace

void Engine::step_frame(float real_dt) {
  g_current = this;
  Internals& in = *internals_;
  if (!(real_dt >= 0.f) || !std::isfinite(real_dt)) real_dt = 0.f;
  ++in.frame_serial;
  time_.unscaled_delta_time_ = real_dt;
  time_.delta_time_ = real_dt * time_.time_scale_;
  time_.unscaled_time_ += real_dt;
  time_.time_ += time_.delta_time_;

  // 1. work posted from other threads
  main_thread_.drain();

  // 2. pending scene load
  if (pending_scene_ >= 0) {
    const int index = pending_scene_;
    pending_scene_ = -1;
    load_scene_now(index);
    g_current = this;
    // A scene change is where progress that could not be written is tried again.
    if (prefs_) prefs_->retry_pending();
  }

  // 3. Start
  auto run_starts = [&in]() {
    for (int pass = 0; pass < 4 && !in.start_queue.empty(); ++pass) {
      in.start_running.swap(in.start_queue);
      for (ObjectRef r : in.start_running) {
        auto* c = static_cast<Component*>(Object::resolve(r));
        if (!c || c->started_ || !c->live_ || c->destroyed_) continue;
        c->started_ = true;
        ++in.structure;
        ++in.hook_structure;
        c->Start();
      }
      in.start_running.clear();
    }
  };
  run_starts();

  auto run_hook = [&](Hook hook) {
    constexpr std::uint8_t kBits[3] = {Component::kNoFixedUpdate, Component::kNoUpdate,
                                       Component::kNoLateUpdate};
    if (in.walk_structure != in.hook_structure) {
      snapshot_live(active_.get(), persistent_, in.walk, true);
      for (int k = 0; k < 3; ++k) {
        in.hook_walk[k].clear();
        in.hook_components[k].clear();
      }
      for (ObjectRef r : in.walk) {
        auto* c = static_cast<Component*>(Object::resolve(r));
        if (!c) continue;
        for (int k = 0; k < 3; ++k)
          if (!(c->unused_hooks_ & kBits[k])) {
            in.hook_walk[k].push_back(r);
            in.hook_components[k].push_back(c);
          }
      }
      in.walk_structure = in.hook_structure;
    }
    const int k = static_cast<int>(hook);
    const std::uint8_t bit = kBits[k];
    const std::vector<ObjectRef>& refs = in.hook_walk[k];
    const std::vector<Component*>& comps = in.hook_components[k];
    bool learnt = false;
    for (std::size_t i = 0; i < refs.size(); ++i) {
      // Once a hook changed what is live, the rest of the pass resolves each one again.
      auto* c = in.walk_structure == in.hook_structure
                    ? comps[i]
                    : static_cast<Component*>(Object::resolve(refs[i]));
      if (!c || !c->live_ || c->destroyed_ || (c->unused_hooks_ & bit)) continue;
      const std::uint64_t structure = in.hook_structure;
      switch (hook) {
        case Hook::FixedUpdate:
          c->FixedUpdate();
          break;
        case Hook::Update:
          c->Update();
          break;
        case Hook::LateUpdate:
          c->LateUpdate();
          break;
      }
      // A component now known to leave this hook empty leaves its list at the next snapshot
      // (it is still there when nothing changed what is live during its call).
      if (in.hook_structure == structure && (c->unused_hooks_ & bit)) learnt = true;
    }
    if (learnt) ++in.hook_structure;
  };

  // 4. fixed steps
  const double fixed = time_.fixed_delta_time_;
  time_.fixed_accumulator_ += time_.delta_time_;
  const float frame_delta = time_.delta_time_;
  int steps = 0;
  while (time_.fixed_accumulator_ + 1e-9 >= fixed && steps < kMaxFixedSteps) {
    time_.fixed_accumulator_ -= fixed;
    ++steps;
    run_starts();
    time_.in_fixed_step_ = true;
    time_.delta_time_ = time_.fixed_delta_time_;
    run_hook(Hook::FixedUpdate);
    physics_->step(time_.fixed_delta_time_);
    time_.in_fixed_step_ = false;
    time_.delta_time_ = frame_delta;
  }
  // Beyond the cap the simulation falls behind rather than spiralling: the excess is dropped.
  if (time_.fixed_accumulator_ >= fixed) time_.fixed_accumulator_ = 0.0;
  if (time_.fixed_accumulator_ < 0.0) time_.fixed_accumulator_ = 0.0;

  // 5. Start, Update
  run_starts();
  run_hook(Hook::Update);

  // 6. delayed sequences
  LifecycleAccess::resume_due_sequences(*this);

  // 7. LateUpdate
  run_hook(Hook::LateUpdate);
  if (audio_.backend()) audio_.backend()->set_global(audio_.volume(), audio_.paused());

  // 8. render
  if (rendering_enabled_) {
    backend_->begin_frame();
    in.cameras.clear();
    refresh_render_cache(*this);
    for (ObjectRef r : in.render_cameras) {
      auto* cam = static_cast<Camera*>(Object::resolve(r));
      if (cam && cam->is_active_and_enabled() && !cam->target_texture)
        in.cameras.emplace_back(cam->depth, r);
    }
    // Insertion sort: stable, in place (std::stable_sort takes a heap buffer), and there are
    // only a few cameras.
    for (std::size_t i = 1; i < in.cameras.size(); ++i)
      for (std::size_t j = i; j > 0 && in.cameras[j].first < in.cameras[j - 1].first; --j)
        std::swap(in.cameras[j], in.cameras[j - 1]);
    for (std::size_t i = 0; i < in.cameras.size(); ++i) {
      auto* cam = static_cast<Camera*>(Object::resolve(in.cameras[i].second));
      if (cam && cam->is_active_and_enabled()) render_camera(*cam);
    }
    backend_->end_frame();
  }

  // 9. deferred destroys
  for (int pass = 0; pass < kMaxDestroyPasses && !in.destroy_queue.empty(); ++pass) {
    in.destroy_running.swap(in.destroy_queue);
    for (ObjectRef r : in.destroy_running)
      if (auto* o = static_cast<GameObject*>(Object::resolve(r))) LifecycleAccess::destroy_now(*o);
    in.destroy_running.clear();
  }

  // 10.
  ++time_.frame_count_;
}

void Engine::set_application_paused(bool paused) {
  platform_.paused_ = paused;
  // Own list: this may be called from inside a hook pass.
  std::vector<ObjectRef> live;
  snapshot_live(active_.get(), persistent_, live, false);
  for (ObjectRef r : live) {
    auto* c = static_cast<Component*>(Object::resolve(r));
    if (c && c->live_ && !c->destroyed_) c->OnApplicationPause(paused);
  }
  // The process may be ended in the background without another word.
  if (paused && prefs_) prefs_->retry_pending();
}

// --- render ---------------------------------------------------------------------------------

void Engine::set_render_backend(RenderBackend* backend) {
  backend_ = backend ? backend : &null_backend_;
}

RenderSettings& Engine::render_settings() {
  if (building_) return building_->render_settings_;
  if (active_) return active_->render_settings_;
  return default_render_settings_;
}

namespace {

void collect_render_components(GameObject& o, Engine::Internals& in) {
  if (!o.active_in_hierarchy()) return;
  for (auto& c : o.components()) {
    if (!c->is_active_and_enabled()) continue;
    const std::type_info& type = typeid(*c);
    if (type == typeid(MeshRenderer)) {
      bool hooks = false;
      for (auto& other : o.components()) hooks |= !LifecycleAccess::is_passive(*other);
      in.render_renderers.push_back({c->ref(), hooks});
    } else if (type == typeid(Camera)) {
      in.render_cameras.push_back(c->ref());
    } else if (type == typeid(Light)) {
      in.render_lights.push_back(c->ref());
    }
  }
  for (auto& ch : o.children()) collect_render_components(*ch, in);
}

}  // namespace

void refresh_render_cache(Engine& e) {
  Engine::Internals& in = e.internals();
  if (in.render_structure == in.structure) return;
  in.render_renderers.clear();
  in.render_cameras.clear();
  in.render_lights.clear();
  if (Scene* s = e.active_scene())
    for (auto& r : s->roots()) collect_render_components(*r, in);
  for (auto& r : e.persistent_roots()) collect_render_components(*r, in);
  // Room for twice what is live once the list is three-quarters full: effects and pooled objects
  // switching on during play then fit without growing it again and again in a level.
  if (const std::size_t n = in.render_renderers.size(); 4 * n > 3 * in.render_renderers.capacity())
    in.render_renderers.reserve(2 * n);
  in.render_structure = in.structure;
}

void Engine::render_camera(Camera& cam) {
  Internals& in = *internals_;
  if (in.render_depth >= kMaxRenderDepth) return;
  if (static_cast<int>(in.render_scratch.size()) <= in.render_depth)
    in.render_scratch.push_back(std::make_unique<RenderScratch>());
  RenderScratch& sc = *in.render_scratch[in.render_depth];
  ++in.render_depth;
  sc.renderers.clear();
  sc.hooked.clear();
  sc.light_refs.clear();
  sc.items.clear();
  sc.lights.clear();

  Camera* previous = current_camera_;
  current_camera_ = &cam;
  Handle<Camera> camera(cam);
  Handle<Camera> previous_handle(previous);

  refresh_render_cache(*this);
  // Room for every renderer the cache has room for, so that a view that takes in more than any
  // before does not grow these in the middle of play.
  if (const std::size_t most = in.render_renderers.capacity(); sc.renderers.capacity() < most) {
    sc.renderers.reserve(most);
    sc.hooked.reserve(most);
    sc.items.reserve(most);
  }
  // Only what the camera can see: a renderer out of its frustum gets no OnWillRenderObject, so
  // a mirror out of view renders no reflection.
  const Frustum frustum = cam.culling_frustum();
  for (const auto& entry : in.render_renderers) {
    auto* r = static_cast<MeshRenderer*>(Object::resolve(entry.renderer));
    if (!r) continue;
    const int layer = r->game_object().layer();
    if (layer < 0 || layer >= 32 || (cam.culling_mask & (1u << layer)) == 0 || !r->mesh ||
        !r->is_active_and_enabled())
      continue;
    glm::vec3 lo, hi;
    r->world_bounds(lo, hi);
    if (frustum.intersects(lo, hi)) {
      sc.renderers.push_back(entry.renderer);
      if (entry.will_render_hooks) sc.hooked.push_back(entry.renderer);
    }
  }
  sc.light_refs.assign(in.render_lights.begin(), in.render_lights.end());

  for (ObjectRef ref : sc.hooked) {
    auto* r = static_cast<MeshRenderer*>(Object::resolve(ref));
    if (!r) continue;
    GameObject& obj = r->game_object();
    Handle<GameObject> holder(obj);
    for (std::size_t i = 0; holder && i < obj.components().size(); ++i) {
      Component& c = *obj.components()[i];
      if (c.is_active_and_enabled()) c.OnWillRenderObject();
    }
    if (!camera) break;
    current_camera_ = &cam;
  }

  if (camera) {
    for (ObjectRef ref : sc.renderers) {
      auto* r = static_cast<MeshRenderer*>(Object::resolve(ref));
      if (r && r->is_active_and_enabled() && r->mesh)
        sc.items.push_back({r, r->transform().local_to_world()});
    }
    for (ObjectRef ref : sc.light_refs) {
      auto* l = static_cast<Light*>(Object::resolve(ref));
      if (l && l->is_active_and_enabled()) sc.lights.push_back(l);
    }
    backend_->draw_camera(cam, sc.items, sc.lights, render_settings());
  }
  current_camera_ = previous_handle.get();
  --in.render_depth;
}

}  // namespace engine
