/*
 * Plays a finished run back: the level is loaded once more without a car to drive, and cameras
 * follow a copy of the run's car. The run crosses that load in a file-level variable, which Watch
 * fills beforehand and the viewer's Start in the new load reads. Start hides the driving interface
 * and builds the cameras, LateUpdate picks and moves them each frame, and OnDestroy puts the saved
 * selections back and clears the variable.
 */
#include "game/replay/ReplayViewer.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/process_state.h"
#include "engine/render.h"
#include "game/level/EndPointsController.h"
#include "game/level/GamePlay.h"
#include "game/level/TimerTest.h"
#include "game/menu/MainMenu.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayRecorder.h"
#include "game/track/level_util.h"

namespace {

struct Watching {
  bool on = false;
  replay::Replay run;
  int car = 0;  ///< the selections the viewing load changed, put back when it ends
  int lock_level = -1;
  friend bool operator==(const Watching&, const Watching&) = default;
};

constexpr const char* kViewNames[ReplayViewer::kViewCount] = {"As driven", "Chase", "Bonnet",
                                                              "Far",       "Side",  "TV"};
constexpr float kChaseDistance = 7.f;
constexpr float kChaseHeight = 2.6f;
constexpr float kTvLift = 6.f;

// Rotation whose +z axis (where a camera looks) points along `dir`, +y as close to up as can be.
glm::quat look_rotation(glm::vec3 dir) {
  const glm::vec3 up(0.f, 1.f, 0.f);
  const glm::vec3 f = glm::normalize(dir);
  glm::vec3 r = glm::cross(up, f);
  // A dir straight up or down is parallel to up, which makes the cross product zero, so the right
  // axis is taken from +z instead.
  if (glm::dot(r, r) < 1e-8f) r = glm::cross(glm::vec3(0.f, 0.f, 1.f), f);
  r = glm::normalize(r);
  return glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
}

}  // namespace

static Watching s_watching;
static engine::ResetOnRelaunch reset_watching{"ReplayViewer watching", s_watching};

void ReplayViewer::Watch(engine::Engine& engine, const replay::Replay& run) {
  if (run.poses.empty()) return;
  s_watching.on = true;
  s_watching.run = run;
  // Saved before carNumber is set to 0 below, so that OnDestroy has the player's choice to put
  // back.
  s_watching.car = MainMenu::carNumber;
  s_watching.lock_level = GamePlay::lockLevelNo;
  ReplayRecorder::set_enabled(false);
  // No car of the level is switched on: the run's car is a picture on the replay's poses.
  MainMenu::carNumber = 0;
  GamePlay::isCheck = false;
  if (GamePlay* gp = GamePlay::Instance.get())
    gp->Restart();
  else
    engine.load_scene(engine.active_scene_index());
}

bool ReplayViewer::watching() { return s_watching.on; }

engine::GameObject& ReplayViewer::make_camera(const char* name, engine::GameObject* parent,
                                              glm::vec3 at, glm::vec3 euler) {
  engine::GameObject& go = engine().create_object(name, parent);
  go.transform().set_local_position(at);
  go.transform().set_local_euler_angles(euler);
  go.add_component<engine::Camera>().depth = 2.f;
  go.set_active(false);
  return go;
}

void ReplayViewer::Start() {
  // An ordinary load: watching_ stays false, so LateUpdate and OnDestroy do nothing.
  if (!s_watching.on) {
    level_util::set_shown(controls, false);
    return;
  }
  watching_ = true;
  for (const auto& h : hideWhileWatching) level_util::set_shown(h, false);
  level_util::set_shown(mainCamera, false);
  std::vector<TimerTest*> clocks;
  engine().find_objects_of_type<TimerTest>(clocks, true);
  for (TimerTest* c : clocks) c->set_enabled(false);  // nobody drives: no time-out

  GhostCar* car = viewCar.get();
  if (!car) return;
  car->show(s_watching.run);
  engine::GameObject& body = car->game_object();
  // Indexed by View. Slot Driven stays empty, because driven_view turns that choice into one of
  // the other cameras.
  cameras_.assign(kViewCount, {});
  cameras_[Chase] = make_camera("ReplayChaseCam", nullptr, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  cameras_[Bonnet] = make_camera("ReplayBonnetCam", &body, {0.f, 1.4f, 0.4f}, {0.f, 0.f, 0.f});
  // Nine behind and four up, tilted 16 degrees down: the line of sight passes about 1.4 above the
  // car's origin (4 - 9 * tan 16).
  cameras_[Far] = make_camera("ReplayFarCam", &body, {0.f, 4.f, -9.f}, {16.f, 0.f, 0.f});
  cameras_[Side] = make_camera("ReplaySideCam", &body, {5.f, 2.f, 3.f}, {10.f, -120.f, 0.f});
  engine::GameObject& tv = make_camera("ReplayTvCam", nullptr, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  if (EndPointsController* ep = EndPointsController::Instance.get())
    if (engine::GameObject* anchor = ep->anchor_for(s_watching.run.mode, s_watching.run.level))
      tv.transform().set_position(anchor->transform().position() + glm::vec3(0.f, kTvLift, 0.f));
  cameras_[Tv] = tv;
  level_util::set_shown(controls, true);
  // This sets only the choice and its label. shown_camera_ is still -1, so the first LateUpdate
  // switches a camera on.
  SetView(Driven);
}

void ReplayViewer::SetView(int view) {
  if (view < 0 || view >= kViewCount) return;
  view_ = view;
  if (engine::Text* t = viewLabel.get()) t->set_text(kViewNames[view]);
}

// The camera the player had on at that step (the run's own camera presses).
int ReplayViewer::driven_view(std::uint32_t step) const {
  constexpr int kByCamNo[5] = {Chase, Bonnet, Far, Side, Chase};
  int view = Chase;
  const replay::Replay& run = s_watching.run;
  for (const replay::Event& e : run.events) {
    // The segment test also guards the indexing of run.segments below.
    if (e.kind != replay::EventKind::Camera || e.segment >= run.segments.size()) continue;
    // Event steps count within their segment, while step counts over the whole run: a press at
    // step 40 of segment 1, after a segment that ended at 300, falls at 340.
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < e.segment; ++i) at += run.segments[i].end_step;
    // A press made after the failure counts as made at the failure, since the later steps of that
    // load are not part of the counted run.
    at += std::min(e.step, run.segments[e.segment].end_step);
    // Stopping here relies on the events being in time order.
    if (at > step) break;
    if (e.value >= 1 && e.value <= 4) view = kByCamNo[e.value];
  }
  return view;
}

void ReplayViewer::LateUpdate() {
  if (!watching_) return;
  GhostCar* car = viewCar.get();
  if (!car) return;
  if (!hidden_once_) {
    // The level's own start may have opened its offers after this Start ran.
    hidden_once_ = true;
    if (GamePlay* gp = GamePlay::Instance.get()) {
      level_util::set_shown(gp->freeCarPanel, false);
      level_util::set_shown(gp->uiTurorialPanel, false);
    }
    for (const auto& h : hideWhileWatching) level_util::set_shown(h, false);
  }
  const int want = view_ == Driven ? driven_view(car->step()) : view_;
  if (want != shown_camera_) {
    for (std::size_t i = 0; i < cameras_.size(); ++i)
      level_util::set_shown(cameras_[i], static_cast<int>(i) == want);
    shown_camera_ = want;
  }
  const glm::vec3 at = car->transform().position();
  if (want == Chase) {
    if (engine::GameObject* cam = cameras_[Chase].get()) {
      glm::vec3 heading = car->transform().forward();
      heading.y = 0.f;
      // With the car pointing almost straight up or down no usable heading is left, so world +z
      // stands in.
      heading = glm::length(heading) > 0.1f ? glm::normalize(heading) : glm::vec3(0.f, 0.f, 1.f);
      const glm::vec3 target = at - heading * kChaseDistance + glm::vec3(0.f, kChaseHeight, 0.f);
      // The exponential makes the glide independent of the frame rate: one frame at 60 per second
      // covers about 9.5% of the gap, and two cover 18%, the same as one frame at 30.
      const float k = 1.f - std::exp(-6.f * engine().time().delta_time());
      // The first use jumps straight to the target. On a return from another view the camera
      // glides from where it was last.
      chase_from_ = chase_placed_ ? glm::mix(chase_from_, target, k) : target;
      chase_placed_ = true;
      cam->transform().set_position(chase_from_);
      cam->transform().set_rotation(look_rotation(at + glm::vec3(0.f, 1.f, 0.f) - chase_from_));
    }
  } else if (want == Tv) {
    if (engine::GameObject* cam = cameras_[Tv].get()) {
      const glm::vec3 from = cam->transform().position();
      // Too close to the car the direction is unsteady or zero, and look_rotation cannot normalize
      // zero, so the last rotation is kept.
      if (glm::distance(from, at) > 0.5f) cam->transform().set_rotation(look_rotation(at - from));
    }
  }
}

void ReplayViewer::Back() {
  if (GamePlay* gp = GamePlay::Instance.get()) gp->Restart();
}

void ReplayViewer::OnDestroy() {
  // The viewer of the level that called Watch is destroyed too, with watching_ false. It must
  // leave s_watching alone, as the new load has yet to read it.
  if (!watching_) return;
  // Every way out of the viewing ends here (Back, the pause panel, a retry, the menu).
  MainMenu::carNumber = s_watching.car;
  GamePlay::lockLevelNo = s_watching.lock_level;
  ReplayRecorder::set_enabled(true);
  // Comes last, because the lines above read the saved selections. It also frees the copy of the
  // run.
  s_watching = {};
}
