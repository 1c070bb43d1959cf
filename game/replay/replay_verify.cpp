// The run is driven through the game itself: the level loads as it does from the menu, the
// recorded inputs go in as the driver's input one step ahead (set after each step for the
// next), and the game's recorder records the re-driven run beside the file's. Frames are sized
// so that each runs exactly one fixed step, except that the steps a recording ran after a
// failure within its frame run in one frame here too (an early level reloads itself at the
// next frame).
#include "game/replay/replay_verify.h"

#include <memory>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/level/CarSelection.h"
#include "game/level/CheckpointController.h"
#include "game/level/GamePlay.h"
#include "game/menu/MainMenu.h"
#include "game/replay/ReplayRecorder.h"
#include "game/state/scene_index.h"

namespace replay {

namespace {

constexpr int kMaxStepsPerFrame = 5;  // the engine's cap
constexpr float kStep = 1.f / 60.f;

// Feeds one load's inputs: the input of step k + 1 is set during step k, after every component
// has read the input of step k.
class InputFeed final : public engine::PhysicsWorld::StepListener {
 public:
  const std::vector<vehicle::DriverInput>* inputs = nullptr;
  std::uint32_t steps = 0;
  void pre_step(float /*dt*/) override {
    ++steps;
    vehicle::external_input() =
        inputs && steps < inputs->size() ? (*inputs)[steps] : vehicle::DriverInput{};
  }
};

std::string at(std::size_t segment, std::uint32_t step) {
  return "step " + std::to_string(step) + " of load " + std::to_string(segment + 1);
}

void apply_events(engine::Engine& eng, const Replay& r, std::size_t segment, std::uint32_t step) {
  for (const Event& e : r.events) {
    if (e.segment != segment || e.step != step || e.kind != EventKind::Car) continue;
    MainMenu::carNumber = e.value;
    if (CarSelection* sel = eng.find_object_of_type<CarSelection>()) sel->CarSelect();
  }
}

}  // namespace

Verification verify(const Replay& r, const std::function<void(engine::Engine&)>& install) {
  Verification v;
  engine::MemorySaveStore store;
  store.set_int("uiTutorialShown", 1);
  store.set_int("CurrentRim" + std::to_string(r.car), r.rim);
  auto eng = std::make_unique<engine::Engine>();
  eng->set_prefs(&store);
  eng->random().seed(r.seed);
  eng->set_rendering_enabled(false);
  install(*eng);

  MainMenu::myMode = static_cast<MainMenu::mode>(r.mode);
  MainMenu::levelNo = r.level;
  MainMenu::carNumber = r.car;
  InputFeed feed;
  eng->physics().add_step_listener(&feed);

  auto fail = [&](std::string error) {
    eng->physics().remove_step_listener(&feed);
    v.error = std::move(error);
    return v;
  };

  for (std::size_t i = 0; i < r.segments.size(); ++i) {
    const Segment& seg = r.segments[i];
    const bool last = i + 1 == r.segments.size();
    const auto n = static_cast<std::uint32_t>(seg.inputs.size());
    if (!eng->scene_load_pending()) {
      // A continue from the fail panel: what its buttons do before the reload.
      GamePlay::isCheck = seg.continued;
      if (seg.continued) CheckpointController::isCheckpoint = false;
      eng->load_scene(game::kLevelSceneIndex);
    } else if (GamePlay::isCheck != seg.continued) {
      return fail("the level reloaded differently from the recording after load " +
                  std::to_string(i));
    }
    feed.inputs = &seg.inputs;
    feed.steps = 0;
    vehicle::external_input() = seg.inputs.front();
    for (int frame = 0; feed.steps < n; ++frame) {
      if (frame > static_cast<int>(n) * 100 + 600)
        return fail("the run stalled at " + at(i, feed.steps));
      if (eng->scene_load_pending() && frame > 0)
        return fail("the level was left at " + at(i, feed.steps) + ", the recording went on to " +
                    std::to_string(n));
      const std::uint32_t next = feed.steps + 1;
      apply_events(*eng, r, i, next);
      std::uint32_t want = 1;
      if (!last && next == seg.end_step && n - seg.end_step + 1 <= kMaxStepsPerFrame)
        want = n - seg.end_step + 1;
      const float scale = eng->time().time_scale();
      eng->step_frame(scale > 0.f ? static_cast<float>(want) * kStep / scale : kStep);
    }
  }
  eng->physics().remove_step_listener(&feed);

  // The game's own recorder followed the re-driven run.
  const Replay& again = ReplayRecorder::current_run();
  if (again.segments.size() != r.segments.size())
    return fail("the re-driven run has " + std::to_string(again.segments.size()) +
                " loads, the recording " + std::to_string(r.segments.size()));
  for (std::size_t i = 0; i < r.segments.size(); ++i) {
    const std::uint32_t want = r.segments[i].end_step;
    const std::uint32_t got = again.segments[i].end_step;
    const bool last = i + 1 == r.segments.size();
    if (got != want)
      return fail(std::string(last ? "the finish" : "the failure") + " came at " +
                  (got ? at(i, got) : std::string("no step")) + ", the recording has it at " +
                  at(i, want));
  }
  const std::optional<RunResult>& result = ReplayRecorder::last_result();
  if (ReplayRecorder::recording() || !result) return fail("the run did not reach the finish");
  v.finish_steps = again.finish_steps();
  if (v.finish_steps != r.finish_steps())
    return fail("the run finished after " + std::to_string(v.finish_steps) +
                " steps, the recording after " + std::to_string(r.finish_steps()));
  v.ok = true;
  eng.reset();
  return v;
}

}  // namespace replay
