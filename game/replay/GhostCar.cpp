/*
 * Builds a see-through copy of a replay's car and moves it along the recorded poses. Start loads
 * the level's best replay, or the owner calls show() itself; both end in the same pose track.
 * After that LateUpdate places the object each frame at step(), which is either the recorder's
 * counted steps or a clock that FixedUpdate advances.
 */
#include "game/replay/GhostCar.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/render.h"
#include "game/menu/MainMenu.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/replay_store.h"

void GhostCar::Start() {
  if (!best_of_level) return;
  engine::Engine& eng = engine();
  const std::string path =
      replay::replay_path(eng, static_cast<int>(MainMenu::myMode), MainMenu::levelNo);
  replay::Replay best;
  std::string error;
  // The recorder's Awake must have run before this, since recording() decides whether there is a
  // run to follow; free driving has none.
  if (!replay::ghosts_enabled(eng.prefs()) || !ReplayRecorder::recording() || path.empty() ||
      !std::filesystem::exists(path)) {
    game_object().set_active(false);
    return;
  }
  if (!replay::load_replay_file(path, best, error)) {
    eng.log().error("ghost: " + path + ": " + error);
    game_object().set_active(false);
    return;
  }
  show(best);
}

void GhostCar::show(const replay::Replay& run) {
  poses_ = run.poses;
  own_steps_ = 0;
  // Car numbers start at 1, the list at 0. The look is copied once; a later show() swaps only the
  // poses.
  if (!built_ && run.car >= 1 && run.car <= static_cast<int>(cars.size()))
    if (engine::GameObject* car = cars[static_cast<std::size_t>(run.car - 1)].get()) {
      copy_look(*car, game_object(), run.rim);
      built_ = true;
    }
  game_object().set_active(!poses_.empty());
  // Places the car at once, so it isn't seen at its old spot first.
  LateUpdate();
}

// Every visible part of the car (body, wheels with their rim, lights), in see-through paint.
void GhostCar::copy_look(engine::GameObject& from, engine::GameObject& to, int rim) {
  engine::Engine& eng = engine();
  for (const auto& child : from.children()) {
    const std::string& name = child->name();
    if (name == "CarTrigger" || child->get_component<engine::Camera>() ||
        child->find_descendant("cam1"))
      continue;
    // Rim variants are judged before the active check: the replay's rim may be one the real car
    // has hidden at the moment.
    const bool rim_variant = name.size() == 4 && name.rfind("Rim", 0) == 0;
    if (rim_variant && name != "Rim" + std::to_string(rim)) continue;
    if (!rim_variant && !child->active_self()) continue;  // effects shown only on events
    engine::GameObject& copy = eng.create_object(name, &to);
    copy.transform().set_local_position(child->transform().local_position());
    copy.transform().set_local_rotation(child->transform().local_rotation());
    copy.transform().set_local_scale(child->transform().local_scale());
    if (auto* r = child->get_component<engine::MeshRenderer>(); r && r->mesh) {
      auto& mine = copy.add_component<engine::MeshRenderer>();
      mine.mesh = r->mesh;
      mine.cast_shadows = false;
      for (const auto& m : r->shared_materials) {
        // The material is cloned because the car shares it; fading the original would fade the
        // real car as well.
        auto see_through = std::make_shared<engine::Material>(*m);
        glm::vec4 c = see_through->color();
        c.a *= alpha;
        see_through->set_color(c);
        mine.shared_materials.push_back(std::move(see_through));
      }
    }
    copy_look(*child, copy, rim);
  }
}

replay::Pose GhostCar::pose_at(std::uint32_t steps) const {
  if (poses_.empty()) return {};
  const std::size_t i = steps / replay::kPoseInterval;
  // Holds the last pose once the track runs out, which also keeps i + 1 inside the list below.
  if (i + 1 >= poses_.size()) return poses_.back();
  // If the interval were 6, step 15 would give i = 2 and f = 0.5, halfway between poses 2 and 3.
  const float f = static_cast<float>(steps % replay::kPoseInterval) / replay::kPoseInterval;
  const replay::Pose& a = poses_[i];
  const replay::Pose& b = poses_[i + 1];
  return {glm::mix(a.position, b.position, f), glm::slerp(a.rotation, b.rotation, f)};
}

std::uint32_t GhostCar::step() const {
  return follow_run ? ReplayRecorder::counted_steps() : own_steps_;
}

std::uint32_t GhostCar::last_step() const {
  // The first pose belongs to step 0, so n poses span n - 1 intervals.
  return poses_.empty() ? 0 : static_cast<std::uint32_t>(poses_.size() - 1) * replay::kPoseInterval;
}

void GhostCar::FixedUpdate() {
  if (!follow_run && own_steps_ < last_step()) ++own_steps_;
}

void GhostCar::LateUpdate() {
  if (poses_.empty()) return;
  const replay::Pose p = pose_at(step());
  transform().set_position(p.position);
  transform().set_rotation(p.rotation);
}
