// Delayed sequences: start at once, game-time and real-time waits, frames, predicates, children
// and what their parents see of how they ended, stopping with the owner, and long chains.
#include "engine/coroutine.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "tests/engine/recorder.h"

using namespace engine;
using enginetest::kFrame;

namespace {

// Starts small coroutines on a Runner, steps the engine by hand and checks how far each one got.
// The sequences report through pointers to a Progress, a log or a counter owned by the test, so
// the result can still be read after the sequence or its owner is gone. A sequence runs inside
// start_coroutine up to its first wait, and later parts run from step_frame. The last tests look
// at a child's end from the parent's side: returned, threw or was stopped.
class Runner : public Behaviour {};

// Filled in by a sequence as it passes each point. A step of 0 means the body never ran, and 1
// usually means it is parked at its first wait.
struct Progress {
  int step = 0;
  double resumed_at_real = -1.0;
  std::uint64_t resumed_frame = 0;
};

// Notes the unscaled clock and the frame number on resuming, so a wait in game time can be
// measured in real time.
Task wait_game(Progress* p, float seconds) {
  p->step = 1;
  co_await wait_for_seconds(seconds);
  p->step = 2;
  p->resumed_at_real = current_engine().time().unscaled_time();
  p->resumed_frame = current_engine().time().frame_count();
}

Task wait_real(Progress* p, float seconds) {
  p->step = 1;
  co_await wait_for_seconds_realtime(seconds);
  p->step = 2;
}

Task no_wait(Progress* p) {
  p->step = 5;
  co_return;
}

Task two_frames(Progress* p) {
  p->step = 1;
  co_await next_frame();
  p->step = 2;
  co_await next_frame();
  p->step = 3;
}

// The predicate reads the flag through the pointer at each check, so the test can change it
// between frames.
Task until_flag(Progress* p, const bool* flag) {
  p->step = 1;
  co_await wait_until([flag] { return *flag; });
  p->step = 2;
}

Task deactivate_self(Progress* p, GameObject* obj) {
  p->step = 1;
  // The owner goes inactive while its sequence is still running, before there is any wait to
  // cancel.
  obj->set_active(false);  // stops this very sequence; it must not resume later
  co_await next_frame();
  p->step = 2;
}

Task child_waits(std::vector<std::string>* log, float seconds) {
  log->push_back("child start");
  co_await wait_for_seconds(seconds);
  log->push_back("child end");
}

Task parent_of(std::vector<std::string>* log, float seconds) {
  log->push_back("parent start");
  co_await child_waits(log, seconds);
  log->push_back("parent after child");
}

Task instant_child(std::vector<std::string>* log) {
  log->push_back("child");
  co_return;
}

Task parent_of_instant(std::vector<std::string>* log) {
  log->push_back("parent start");
  co_await instant_child(log);
  log->push_back("parent after child");
}

Task labelled(std::vector<std::string>* log, const char* label) {
  co_await wait_for_seconds(0.f);
  log->push_back(label);
}

// Nests depth + 1 tasks: chain(2) makes three. Each adds to the counter only after its child has
// ended, so the count stays at zero until the deepest one finishes and then rises all the way up.
Task chain(int depth, int* finished, bool wait_at_bottom) {
  if (depth > 0)
    co_await chain(depth - 1, finished, wait_at_bottom);
  else if (wait_at_bottom)
    co_await next_frame();
  ++*finished;
}

Task throws_after_a_frame(Progress* p) {
  p->step = 1;
  co_await next_frame();
  if (p->step == 1) throw std::runtime_error("bad data");
  p->step = 2;
}

class CoroutineTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject& obj = engine.create_object("Runner");
  Runner& runner = obj.add_component<Runner>();
};

TEST_F(CoroutineTest, RunsAtOnceUpToTheFirstWait) {
  Progress p;
  CoroutineId id = runner.start_coroutine(wait_game(&p, 1.f));
  EXPECT_TRUE(id);
  EXPECT_EQ(p.step, 1);
}

// A true id means that something is still waiting. Here the body is over before start_coroutine
// returns, so there is nothing left to stop.
TEST_F(CoroutineTest, SequenceFinishingWithoutWaitingReturnsEmptyId) {
  Progress p;
  EXPECT_FALSE(runner.start_coroutine(no_wait(&p)));
  EXPECT_EQ(p.step, 5);
}

TEST_F(CoroutineTest, InactiveObjectStartsNothing) {
  Progress p;
  obj.set_active(false);
  EXPECT_FALSE(runner.start_coroutine(wait_game(&p, 1.f)));
  EXPECT_EQ(p.step, 0);
}

// Real seconds are the two game seconds divided by the scale: at 0.1 that is 20, or about 1200
// frames of a sixtieth.
struct ScaleCase {
  float time_scale;
  double real_seconds;
};
class GameTimeWait : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(GameTimeWait, TwoGameSecondsTakeTwoOverScaleRealSeconds) {
  Engine engine;
  Runner& runner = engine.create_object("R").add_component<Runner>();
  engine.time().set_time_scale(GetParam().time_scale);
  Progress p;
  runner.start_coroutine(wait_game(&p, 2.f));
  // The cap of 3000 frames, about 50 real seconds, ends the loop if the wait never finishes; the
  // slowest case needs 20.
  for (int i = 0; i < 3000 && p.step != 2; ++i) engine.step_frame(kFrame);
  ASSERT_EQ(p.step, 2);
  // Waits end on a frame boundary, so the time may be off by a frame, with half a frame more for
  // rounding.
  EXPECT_NEAR(p.resumed_at_real, GetParam().real_seconds, 1.5 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(Scales, GameTimeWait,
                         ::testing::Values(ScaleCase{1.f, 2.0}, ScaleCase{0.1f, 20.0},
                                           ScaleCase{0.5f, 4.0}));

// The sequence is started from inside an Update, because sequences resume later in that same frame
// and a zero wait could otherwise slip through at once. Compare the next test, where a start
// between frames resumes in the first frame.
TEST_F(CoroutineTest, ZeroSecondWaitResumesOnTheNextFrameNeverTheSame) {
  Progress p;
  Runner& starter = engine.create_object("Starter").add_component<Runner>();
  enginetest::Calls calls;
  auto& rec = engine.create_object("Rec").add_component<enginetest::Recorder>(&calls, "R");
  bool started = false;
  rec.on_update = [&] {
    // The hook runs in both frames; without this the second would start another sequence and set
    // the step back to 1.
    if (started) return;
    started = true;
    starter.start_coroutine(wait_game(&p, 0.f));
  };
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 1) << "not in the frame that started it";
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 2);
  // The fixture's engine outlives the local call list, and the recorder still writes to that list
  // while it is being torn down.
  engine.destroy_immediate(rec.game_object());  // before `calls` goes
}

TEST_F(CoroutineTest, ZeroWaitStartedBetweenFramesResumesInTheFirstFrame) {
  Progress p;
  runner.start_coroutine(wait_game(&p, 0.f));
  EXPECT_EQ(p.step, 1);
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 2);
}

TEST_F(CoroutineTest, NextFrameResumesOncePerFrame) {
  Progress p;
  runner.start_coroutine(two_frames(&p));
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 2);
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 3);
}

TEST_F(CoroutineTest, TimeScaleZeroFreezesGameTimeButNotRealTimeWaits) {
  Progress game, real;
  engine.time().set_time_scale(0.f);
  runner.start_coroutine(wait_game(&game, 0.5f));
  runner.start_coroutine(wait_real(&real, 0.5f));
  // Ten real seconds, far past both half-second waits, yet the game clock has not moved.
  for (int i = 0; i < 600; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(game.step, 1);
  EXPECT_EQ(real.step, 2);
  engine.time().set_time_scale(1.f);
  // Half a second is 30 frames; one more covers rounding in the summed frame times. The frozen
  // wait goes on from where it was and needs its full length.
  for (int i = 0; i < 31; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(game.step, 2);
}

// The first frame checks the predicate while it is false and leaves the sequence parked; the next
// one sees the change and resumes it.
TEST_F(CoroutineTest, WaitUntilChecksEachLaterFrame) {
  Progress p;
  bool flag = false;
  runner.start_coroutine(until_flag(&p, &flag));
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 1);
  flag = true;
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 2);
}

// Ways in which a waiting sequence can lose its right to resume, each one a branch of the switch
// in StopTest.
enum class Stopper {
  Deactivate,
  DeactivateParent,
  Destroy,
  DestroyImmediate,
  StopId,
  StopAll,
  SceneLoad
};

class StopTest : public ::testing::TestWithParam<Stopper> {};

TEST_P(StopTest, StoppedSequenceNeverResumesEvenAfterReactivation) {
  Engine engine;
  // An empty scene for the SceneLoad case to switch to.
  engine.register_scene(0, [](Scene&) {});
  GameObject& parent = engine.create_object("Parent");
  GameObject& obj = engine.create_object("Obj", &parent);
  Runner& runner = obj.add_component<Runner>();
  Progress p;
  // The wait lasts about six frames, so a stop that takes effect during the first frame still
  // comes in time.
  CoroutineId id = runner.start_coroutine(wait_game(&p, 0.1f));
  switch (GetParam()) {
    case Stopper::Deactivate:
      obj.set_active(false);
      // Waking the object again must not revive what the deactivation stopped.
      obj.set_active(true);
      break;
    case Stopper::DeactivateParent:
      parent.set_active(false);
      parent.set_active(true);
      break;
    case Stopper::Destroy:
      // Deferred to the end of the first frame, which is still well before the wait runs out.
      engine.destroy(obj);
      break;
    case Stopper::DestroyImmediate:
      engine.destroy_immediate(obj);
      break;
    case Stopper::StopId:
      runner.stop_coroutine(id);
      // A second stop with an id that has already been stopped does nothing.
      runner.stop_coroutine(id);
      break;
    case Stopper::StopAll:
      runner.stop_all_coroutines();
      break;
    case Stopper::SceneLoad:
      // Takes effect in the first frame stepped below, not here.
      engine.load_scene(0);
      break;
  }
  // Five times the length of the wait, so a sequence that survived would have reached step 2.
  for (int i = 0; i < 30; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, StopTest,
                         ::testing::Values(Stopper::Deactivate, Stopper::DeactivateParent,
                                           Stopper::Destroy, Stopper::DestroyImmediate,
                                           Stopper::StopId, Stopper::StopAll, Stopper::SceneLoad));

// Sequences depend on the object being active, not on the component being enabled; stopping them
// along with a component takes an explicit stop.
TEST_F(CoroutineTest, DisablingTheComponentDoesNotStopItsSequences) {
  Progress p;
  runner.start_coroutine(wait_game(&p, 0.f));
  runner.set_enabled(false);
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 2);
}

TEST_F(CoroutineTest, SequenceThatDeactivatesItsOwnObjectStopsSafely) {
  Progress p;
  // The sequence was stopped during its first run, so the id comes back empty although the body
  // had reached a wait.
  EXPECT_FALSE(runner.start_coroutine(deactivate_self(&p, &obj)));
  obj.set_active(true);
  for (int i = 0; i < 5; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 1);
}

TEST_F(CoroutineTest, AwaitedChildRunsAtOnceAndResumesItsParentWhenItEnds) {
  std::vector<std::string> log;
  EXPECT_TRUE(runner.start_coroutine(parent_of(&log, 0.5f)));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  // Half a second is 30 frames, so 29 leave the child waiting. The three after that leave room for
  // rounding.
  for (int i = 0; i < 29; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(log.size(), 2u);
  for (int i = 0; i < 3; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end",
                                           "parent after child"}));
}

// The log keeps just the two start lines: the child is the one actually waiting, and it goes with
// the parent whose id was stopped.
TEST_F(CoroutineTest, StoppingTheParentStopsTheChild) {
  std::vector<std::string> log;
  CoroutineId id = runner.start_coroutine(parent_of(&log, 0.1f));
  runner.stop_coroutine(id);
  for (int i = 0; i < 20; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(CoroutineTest, ChildFinishingAtOnceLetsTheParentContinueInTheSameCall) {
  std::vector<std::string> log;
  EXPECT_FALSE(runner.start_coroutine(parent_of_instant(&log)));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child", "parent after child"}));
}

// A negative wait counts as already over but still gives up the rest of the current call, like a
// zero wait.
TEST_F(CoroutineTest, NegativeWaitStillResumesOnTheNextFrame) {
  std::vector<std::string> log;
  EXPECT_TRUE(runner.start_coroutine(parent_of(&log, -1.f)));
  EXPECT_EQ(log.size(), 2u);
  engine.step_frame(kFrame);
  EXPECT_EQ(log.back(), "parent after child");
}

// If each child resumed its parent by an ordinary nested call, 10,000 levels could exhaust the
// stack. The count is 10,001 because depth 0 is a task too.
TEST_F(CoroutineTest, TenThousandChildrenFinishingAtOnceDoNotNestOnTheStack) {
  int finished = 0;
  EXPECT_FALSE(runner.start_coroutine(chain(10000, &finished, false)));
  EXPECT_EQ(finished, 10001);
}

TEST_F(CoroutineTest, TenThousandChildrenUnwindInOneFrameAfterTheDeepestWaits) {
  int finished = 0;
  EXPECT_TRUE(runner.start_coroutine(chain(10000, &finished, true)));
  EXPECT_EQ(finished, 0);
  // One frame resumes the deepest task, and the parents follow one after another in the same frame
  // instead of one level per frame.
  engine.step_frame(kFrame);
  EXPECT_EQ(finished, 10001);
  engine.destroy_immediate(obj);  // nothing left to free twice
}

// Only the deepest task is waiting when the owner goes; the 2,000 above it are suspended on their
// children and have to be released with it. A count of zero shows that none of them was resumed on
// the way.
TEST_F(CoroutineTest, DeepChainStoppedByDestroyFreesEveryFrame) {
  int finished = 0;
  runner.start_coroutine(chain(2000, &finished, true));
  engine.destroy_immediate(obj);
  engine.step_frame(kFrame);
  EXPECT_EQ(finished, 0);
}

TEST_F(CoroutineTest, SequencesResumeInStartOrder) {
  std::vector<std::string> log;
  Runner& other = engine.create_object("Other").add_component<Runner>();
  // Started in the opposite order of the hierarchy, so only start order explains the result.
  other.start_coroutine(labelled(&log, "other"));
  runner.start_coroutine(labelled(&log, "runner"));
  engine.step_frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"other", "runner"}));
}

}  // namespace

namespace {

// The exception does not leave step_frame: it becomes a log line and the sequence is over, so the
// step stays at 1 in the frame after as well.
TEST_F(CoroutineTest, ExceptionEndsTheSequenceWithAnErrorLine) {
  Progress p;
  EXPECT_TRUE(runner.start_coroutine(throws_after_a_frame(&p)));
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 1);
  EXPECT_TRUE(engine.log().contains("exception: bad data"));
  engine.step_frame(kFrame);
  EXPECT_EQ(p.step, 1);
}

}  // namespace

namespace {

enum class ChildEnd { ReturnsAtOnce, Returns, ThrowsAtOnce, Throws, StoppedById };

// Stores its own id before anything can end it, so even a child that throws at once leaves an id
// behind, and a test can stop the child without stopping its parent.
Task child_ending(ChildEnd how, CoroutineId* self) {
  *self = current_coroutine_id();
  if (how == ChildEnd::ThrowsAtOnce) throw std::runtime_error("child broke");
  if (how == ChildEnd::ReturnsAtOnce) co_return;
  co_await next_frame();
  if (how == ChildEnd::Throws) throw std::runtime_error("child broke");
  if (how == ChildEnd::StoppedById) co_await wait_for_seconds(100.f);  // stopped long before
}

// The optional stays empty until the parent resumes, which tells "not resumed yet" apart from
// every outcome.
Task parent_reading(ChildEnd how, CoroutineId* child, std::optional<TaskOutcome>* seen) {
  *seen = co_await child_ending(how, child);
}

// Drops the child's outcome; a child that failed or was stopped must not keep this parent from
// going on.
Task parent_ignoring(ChildEnd how, CoroutineId* child, bool* continued) {
  co_await child_ending(how, child);
  *continued = true;
}

struct OutcomeCase {
  const char* name;
  ChildEnd how;
  TaskOutcome expected;
  bool at_once;  ///< the parent continues inside start_coroutine
  friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

// Each case runs in an engine of its own, so the log counts cover just its two children.
class ChildOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ChildOutcome, ParentSeesHowTheChildEndedAndContinuesWhenItIgnoresIt) {
  const OutcomeCase& c = GetParam();
  Engine engine;
  Runner& runner = engine.create_object("R").add_component<Runner>();
  CoroutineId read_child, ignore_child;
  std::optional<TaskOutcome> seen;
  bool continued = false;
  runner.start_coroutine(parent_reading(c.how, &read_child, &seen));
  runner.start_coroutine(parent_ignoring(c.how, &ignore_child, &continued));
  ASSERT_TRUE(read_child);
  ASSERT_TRUE(ignore_child);
  EXPECT_NE(read_child, ignore_child);
  // Only the children are stopped, while both are parked at next_frame. Their parents stay alive
  // and have to be told.
  if (c.how == ChildEnd::StoppedById) {
    runner.stop_coroutine(read_child);
    runner.stop_coroutine(ignore_child);
  }
  // For a child stopped by id this also shows that stop_coroutine does not run the parent on the
  // spot; the parent continues in a later frame.
  EXPECT_EQ(seen.has_value(), c.at_once);
  EXPECT_EQ(continued, c.at_once);
  for (int i = 0; i < 3; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(seen, c.expected);
  EXPECT_TRUE(continued);
  const bool throws = c.how == ChildEnd::Throws || c.how == ChildEnd::ThrowsAtOnce;
  // Logged once per failing child, never passed on to the parent as a second failure.
  EXPECT_EQ(engine.log().count("exception: child broke"), throws ? 2u : 0u);
  // The wider search gives the same count, so the parents added no exception line with other
  // words.
  EXPECT_EQ(engine.log().count("exception"), throws ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ChildOutcome,
    ::testing::Values(
        OutcomeCase{"returns_at_once", ChildEnd::ReturnsAtOnce, TaskOutcome::Succeeded, true},
        OutcomeCase{"returns_after_a_frame", ChildEnd::Returns, TaskOutcome::Succeeded, false},
        OutcomeCase{"throws_at_once", ChildEnd::ThrowsAtOnce, TaskOutcome::Failed, true},
        OutcomeCase{"throws_after_a_frame", ChildEnd::Throws, TaskOutcome::Failed, false},
        OutcomeCase{"stopped_by_id", ChildEnd::StoppedById, TaskOutcome::Aborted, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Awaits children with different endings one after another, so a result carried over from an
// earlier child would show up in the list.
Task three_children(std::vector<TaskOutcome>* seen, CoroutineId* stoppable) {
  CoroutineId ignored;
  seen->push_back(co_await child_ending(ChildEnd::Returns, &ignored));
  seen->push_back(co_await child_ending(ChildEnd::StoppedById, stoppable));
  seen->push_back(co_await child_ending(ChildEnd::Throws, &ignored));
  seen->push_back(co_await child_ending(ChildEnd::ReturnsAtOnce, &ignored));
}

TEST_F(CoroutineTest, EachAwaitReportsItsOwnChildNotAnEarlierOne) {
  std::vector<TaskOutcome> seen;
  CoroutineId second;
  runner.start_coroutine(three_children(&seen, &second));
  // The second child starts only after the first has ended, so its id is empty until a frame or so
  // has passed.
  for (int i = 0; i < 3 && !second; ++i) engine.step_frame(kFrame);
  ASSERT_TRUE(second);
  runner.stop_coroutine(second);
  for (int i = 0; i < 5; ++i) engine.step_frame(kFrame);
  EXPECT_EQ(seen, (std::vector<TaskOutcome>{TaskOutcome::Succeeded, TaskOutcome::Aborted,
                                            TaskOutcome::Failed, TaskOutcome::Succeeded}));
}

// Stopping the owner ends parent and child together. The parent is not handed an Aborted outcome,
// as it would be if only the child were stopped; it simply never runs again.
TEST_F(CoroutineTest, ParentWaitingOnAChildStopsWithTheirOwnerAndNeverResumes) {
  CoroutineId child;
  std::optional<TaskOutcome> seen;
  EXPECT_TRUE(runner.start_coroutine(parent_reading(ChildEnd::Returns, &child, &seen)));
  obj.set_active(false);
  obj.set_active(true);
  for (int i = 0; i < 5; ++i) engine.step_frame(kFrame);
  EXPECT_FALSE(seen.has_value());
}

TEST_F(CoroutineTest, NoCurrentSequenceOutsideOne) { EXPECT_FALSE(current_coroutine_id()); }

}  // namespace
