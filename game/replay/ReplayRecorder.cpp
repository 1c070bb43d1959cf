#include "game/replay/ReplayRecorder.h"

#include <filesystem>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/level/CameraChange.h"
#include "game/level/GamePlay.h"
#include "game/menu/MainMenu.h"
#include "game/replay/replay_store.h"

namespace {

struct RunState {
  bool active = false;
  bool finished = false;
  bool load_failed = false;  ///< the current load reported a failure: its count has ended
  replay::Replay replay;
  std::uint32_t counted = 0;
  friend bool operator==(const RunState&, const RunState&) = default;
};

// Room for five minutes of driving up front, so that a steady frame does not allocate.
constexpr std::size_t kReservedSteps = 5 * 60 * replay::kStepsPerSecond;

}  // namespace

static RunState s_run;
static std::optional<RunResult> s_last_result;
static bool s_enabled = true;
static engine::ResetOnRelaunch reset_run{"ReplayRecorder run", s_run};
static engine::ResetOnRelaunch reset_last_result{"ReplayRecorder last result", s_last_result};
static engine::ResetOnRelaunch reset_enabled{"ReplayRecorder enabled", s_enabled};

const replay::Replay& ReplayRecorder::current_run() { return s_run.replay; }
bool ReplayRecorder::recording() { return s_run.active && !s_run.finished; }
std::uint32_t ReplayRecorder::counted_steps() { return s_run.counted; }
const std::optional<RunResult>& ReplayRecorder::last_result() { return s_last_result; }
void ReplayRecorder::set_enabled(bool on) { s_enabled = on; }

void ReplayRecorder::Awake() {
  recording_load_ = false;
  // The complete panel of this load shows only a run finished in it.
  s_last_result.reset();
  if (!s_enabled) return;
  const int mode = static_cast<int>(MainMenu::myMode);
  const int level = MainMenu::levelNo;
  // Free driving has no finish, so no run.
  if (MainMenu::myMode == MainMenu::free) {
    s_run = {};
    return;
  }
  const bool continuing = GamePlay::isCheck && s_run.active && !s_run.finished &&
                          s_run.load_failed && s_run.replay.mode == mode &&
                          s_run.replay.level == level;
  if (!continuing) {
    s_run = {};
    // A load from a checkpoint that does not continue a recorded run does not start at the
    // start: it is no run.
    if (GamePlay::isCheck) return;
    s_run.active = true;
    replay::Replay& r = s_run.replay;
    r.build = replay::build_id();
    r.mode = mode;
    r.level = level;
    r.car = MainMenu::carNumber;
    r.rim = engine().prefs().get_int("CurrentRim" + std::to_string(MainMenu::carNumber));
    r.seed = engine().random().seed_value();
    r.poses.reserve(kReservedSteps / replay::kPoseInterval);
  }
  s_run.load_failed = false;
  s_run.replay.segments.push_back({continuing, 0, {}});
  s_run.replay.segments.back().inputs.reserve(kReservedSteps);
  recording_load_ = true;
}

void ReplayRecorder::OnEnable() {
  world_ = &engine().physics();
  world_->add_step_listener(this);
}

void ReplayRecorder::OnDisable() {
  if (world_) world_->remove_step_listener(this);
  world_ = nullptr;
}

vehicle::CarController* ReplayRecorder::active_car() {
  if (vehicle::CarController* c = car_.get(); c && c->is_active_and_enabled()) return c;
  for (const auto& h : cars)
    if (engine::GameObject* go = h.get(); go && go->active_in_hierarchy())
      if (auto* c = go->get_component<vehicle::CarController>()) return c;
  return nullptr;
}

void ReplayRecorder::pre_step(float /*dt*/) {
  if (!recording_load_ || !s_run.active || s_run.finished) return;
  replay::Replay& r = s_run.replay;
  replay::Segment& seg = r.segments.back();
  const auto segment = static_cast<std::uint32_t>(r.segments.size() - 1);
  const auto step = static_cast<std::uint32_t>(seg.inputs.size() + 1);

  vehicle::CarController* car = active_car();
  if (car != car_.get()) {
    if (car && car_)
      r.events.push_back({segment, step, replay::EventKind::Car, MainMenu::carNumber});
    car_ = car;
    cams_ = car ? car->game_object().get_component<CameraChange>() : nullptr;
  }
  if (CameraChange* cams = cams_.get()) {
    // camNo is the view the next press switches to; the one on is the one before it.
    const int view = cams->camNo <= 1 ? 4 : cams->camNo - 1;
    if (last_view_ != 0 && view != last_view_)
      r.events.push_back({segment, step, replay::EventKind::Camera, view});
    last_view_ = view;
  }

  if (!s_run.load_failed) {
    if (s_run.counted % replay::kPoseInterval == 0 && car)
      r.poses.push_back(
          replay::quantized({car->transform().position(), car->transform().rotation()}));
    ++s_run.counted;
  }
  seg.inputs.push_back(car ? car->applied_input() : vehicle::DriverInput{});
}

void ReplayRecorder::level_failed() {
  if (!s_run.active || s_run.finished || s_run.load_failed) return;
  replay::Segment& seg = s_run.replay.segments.back();
  if (seg.inputs.empty()) {
    // Failed before its first step: nothing of this load could be played again.
    s_run = {};
    return;
  }
  seg.end_step = static_cast<std::uint32_t>(seg.inputs.size());
  s_run.load_failed = true;
}

void ReplayRecorder::finish_reached(engine::Engine& engine) {
  // A finish after this load's failure is not a finished run: its count ended at the failure.
  if (!s_run.active || s_run.finished || s_run.load_failed) return;
  replay::Replay& r = s_run.replay;
  replay::Segment& seg = r.segments.back();
  if (seg.inputs.empty()) return;
  seg.end_step = static_cast<std::uint32_t>(seg.inputs.size());
  s_run.finished = true;

  engine::SaveStore& prefs = engine.prefs();
  RunResult result;
  result.mode = r.mode;
  result.level = r.level;
  result.ms = replay::steps_to_ms(r.finish_steps());
  result.previous_best_ms = replay::best_ms(prefs, r.mode, r.level);
  result.new_best = !result.previous_best_ms || result.ms < *result.previous_best_ms;
  s_last_result = result;
  if (result.new_best) prefs.set_int(replay::best_key(r.mode, r.level), result.ms);

  // The file keeps the fastest run of this build known for the level, recorded or imported.
  const std::string path = replay::replay_path(engine, r.mode, r.level);
  if (path.empty()) return;
  replay::Replay stored;
  std::string error;
  const bool usable =
      std::filesystem::exists(path) && replay::load_replay_file(path, stored, error);
  if (usable && stored.finish_steps() <= r.finish_steps()) return;
  if (!replay::write_file_atomic(path, replay::encode(r), error))
    engine.log().error("replay: " + error);
}
