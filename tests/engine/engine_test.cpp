// Lifecycle order, the whole frame order, scenes, deferred load and destroy, survivors, and
// fixed steps.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/render.h"
#include "tests/engine/recorder.h"

using namespace engine;
using enginetest::Calls;
using enginetest::kFrame;
using enginetest::Recorder;

namespace {

// Drives small scenes through the engine and compares the hooks that ran with an exact ordered
// list. Recorder components append "label:Hook" to a shared call list, except for hooks named in
// their quiet list, so a test shows just the hooks it is about. The usual path is to build
// objects, clear the list, step a frame or change something, and compare. Other tests count fixed
// steps, and the frame-order test lets audio and render back-ends write into the same list, so one
// comparison covers a whole frame.
class EngineTest : public ::testing::Test {
 protected:
  Calls calls;  // outlives the engine, whose teardown still records
  Engine engine;
  // The recorder may run Awake and OnEnable inside this call when its object is active, so those
  // two can be kept off the list only through the quiet argument; setting quiet on the result is
  // too late for them.
  Recorder& add(GameObject& o, const std::string& label, std::vector<std::string> quiet = {}) {
    return o.add_component<Recorder>(&calls, label, std::move(quiet));
  }
};

// C is created before B, but B is a child of A. Awake, OnEnable and Start therefore go A, C, B,
// while the per-frame hooks walk the tree as A, B, C.
TEST_F(EngineTest, BuildHoldsLifecycleThenAwakensInCreationOrderAndRunsFrameInHierarchyOrder) {
  // Starts at a value the list cannot have, so the test also fails if the build function never
  // runs.
  std::size_t calls_during_build = 99;
  engine.register_scene(0, [&](Scene&) {
    GameObject& a = engine.create_object("A");
    add(a, "A");
    GameObject& c = engine.create_object("C");
    add(c, "C");
    GameObject& b = engine.create_object("B", &a);
    add(b, "B");
    b.set_active(false);  // toggling during the build runs nothing either
    b.set_active(true);
    calls_during_build = calls.size();
  });
  engine.load_scene_now(0);
  EXPECT_EQ(calls_during_build, 0u);
  EXPECT_EQ(calls,
            (Calls{"A:Awake", "A:OnEnable", "C:Awake", "C:OnEnable", "B:Awake", "B:OnEnable"}));
  calls.clear();
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"A:Start", "C:Start", "B:Start", "A:FixedUpdate", "B:FixedUpdate",
                          "C:FixedUpdate", "A:Update", "B:Update", "C:Update", "A:LateUpdate",
                          "B:LateUpdate", "C:LateUpdate"}));
}

// Q is switched off only through its parent, R also by itself. Activating P therefore wakes Q and
// leaves R asleep, and R's hooks, none of them quiet, would show in the list if it did wake.
TEST_F(EngineTest, InactiveObjectsGetNothingUntilActivatedThenAwakeEnableAtOnceAndStartNextFrame) {
  GameObject* p = nullptr;
  engine.register_scene(0, [&](Scene&) {
    p = &engine.create_object("P");
    add(*p, "P", {"Update", "FixedUpdate", "LateUpdate"});
    GameObject& q = engine.create_object("Q", p);
    add(q, "Q", {"Update", "FixedUpdate", "LateUpdate"});
    GameObject& r = engine.create_object("R", p);
    add(r, "R");
    r.set_active(false);
    // Everything below P is inactive by the end of the build, so the held-back lifecycle finds
    // nothing to run.
    p->set_active(false);
  });
  engine.load_scene_now(0);
  engine.step_frame(kFrame);
  EXPECT_TRUE(calls.empty());

  p->set_active(true);
  EXPECT_EQ(calls, (Calls{"P:Awake", "P:OnEnable", "Q:Awake", "Q:OnEnable"}));
  EXPECT_FALSE(p->find_child("R")->active_in_hierarchy());
  calls.clear();
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"P:Start", "Q:Start"}));
  calls.clear();

  p->set_active(false);
  EXPECT_EQ(calls, (Calls{"P:OnDisable", "Q:OnDisable"}));
  calls.clear();
  p->set_active(true);  // Awake and Start run only once
  EXPECT_EQ(calls, (Calls{"P:OnEnable", "Q:OnEnable"}));
  calls.clear();
  engine.step_frame(kFrame);
  EXPECT_TRUE(calls.empty());
}

// Coming back costs only an OnEnable; the next frame goes straight to Update because Start has
// already run.
TEST_F(EngineTest, DisabledComponentSkipsUpdatesAndReenablesWithoutSecondAwakeOrStart) {
  GameObject& o = engine.create_object("O");
  Recorder& r = add(o, "O");
  r.quiet = {"FixedUpdate", "LateUpdate"};
  engine.step_frame(kFrame);
  calls.clear();
  r.set_enabled(false);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"O:OnDisable"}));
  calls.clear();
  r.set_enabled(true);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"O:OnEnable", "O:Update"}));
}

// Awake and OnEnable run as the component is added, but Start waits for a frame in which it is
// enabled. The frame stepped while it is disabled must not use that Start up.
TEST_F(EngineTest, ComponentDisabledBeforeStartStartsWhenFirstEnabled) {
  GameObject& o = engine.create_object("O");
  Recorder& r = add(o, "O");
  r.quiet = {"FixedUpdate", "LateUpdate", "Update"};
  r.set_enabled(false);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"O:Awake", "O:OnEnable", "O:OnDisable"}));
  calls.clear();
  r.set_enabled(true);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"O:OnEnable", "O:Start"}));
}

TEST_F(EngineTest, ComponentAddedAndObjectActivatedDuringUpdateStartBeforeTheirFirstUpdate) {
  GameObject& host = engine.create_object("Host");
  GameObject& sleeper = engine.create_object("Sleeper");
  sleeper.set_active(false);
  add(sleeper, "S", {"FixedUpdate", "LateUpdate"});
  Recorder& h = add(host, "H");
  h.quiet = {"FixedUpdate", "LateUpdate", "Update"};
  engine.step_frame(kFrame);
  calls.clear();
  // The hook runs again in the second frame; without the flag it would add another N.
  bool done = false;
  h.on_update = [&] {
    if (done) return;
    done = true;
    add(host, "N", {"FixedUpdate", "LateUpdate"});
    sleeper.set_active(true);
  };
  engine.step_frame(kFrame);
  // Neither newcomer gets an Update in the frame that brought it in, since its Start has not run
  // yet. Both come in the next frame, every Start before the first Update.
  EXPECT_EQ(calls, (Calls{"N:Awake", "N:OnEnable", "S:Awake", "S:OnEnable"}));
  calls.clear();
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"N:Start", "S:Start", "N:Update", "S:Update"}));
}

// A destroyed object lives out the frame: E still gets its Update and the handles stay valid until
// the end. Then the child goes before its parent, and handles to objects and components alike read
// empty.
TEST_F(EngineTest, DeferredDestroyRunsAtFrameEndChildrenFirstAndHandlesReadEmpty) {
  GameObject& d = engine.create_object("D");
  add(d, "D", {"FixedUpdate", "LateUpdate", "Update", "Start"});
  GameObject& e = engine.create_object("E", &d);
  Recorder& er = add(e, "E");
  er.quiet = {"FixedUpdate", "LateUpdate", "Start"};
  Handle<GameObject> hd(d), he(e);
  Handle<Recorder> hr(er);
  engine.step_frame(kFrame);
  calls.clear();
  engine.destroy(d);
  engine.destroy(d);  // twice is harmless
  // Still valid, as the destroy is only queued.
  EXPECT_TRUE(hd);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"E:Update", "E:OnDisable", "E:OnDestroy", "D:OnDisable", "D:OnDestroy"}));
  EXPECT_FALSE(hd);
  EXPECT_FALSE(he);
  EXPECT_FALSE(hr);
  EXPECT_EQ(hd.get(), nullptr);
}

// Z was inactive from before its recorder was added, so it never had an Awake and gets no
// OnDisable or OnDestroy either. O did wake, silently, and gets both.
TEST_F(EngineTest, DestroyImmediateRemovesAtOnceAndSkipsHooksOfNeverAwokenComponents) {
  GameObject& o = engine.create_object("O");
  add(o, "O", {"Awake", "OnEnable"});
  GameObject& sleeping = engine.create_object("Z", &o);
  sleeping.set_active(false);
  add(sleeping, "Z");
  Handle<GameObject> h(o);
  engine.destroy_immediate(o);
  EXPECT_EQ(calls, (Calls{"O:OnDisable", "O:OnDestroy"}));
  EXPECT_FALSE(h);
  std::vector<GameObject*> rs;
  engine.roots(rs);
  EXPECT_TRUE(rs.empty());
}

// A handle names one particular object, not the place it was stored in, so a new object must not
// bring an old handle back to life. Ids keep rising and are not handed out again.
TEST_F(EngineTest, HandleToSlotReusedByNewObjectStaysEmpty) {
  Handle<GameObject> old(engine.create_object("Old"));
  const int old_id = old->instance_id();
  engine.destroy_immediate(*old);
  GameObject& fresh = engine.create_object("Fresh");
  EXPECT_FALSE(old);
  EXPECT_GT(fresh.instance_id(), old_id);
  EXPECT_EQ(Handle<GameObject>(fresh)->name(), "Fresh");
}

TEST_F(EngineTest, LoadSceneIsDeferredToNextFrameAndReplacesTheScene) {
  Handle<GameObject> menu_obj;
  Handle<Recorder> menu_rec;
  bool after_load_call_ran = false;
  engine.register_scene(0, [&](Scene&) {
    GameObject& m = engine.create_object("Menu");
    Recorder& r = add(m, "M");
    r.quiet = {"FixedUpdate", "LateUpdate", "Start", "Awake", "OnEnable"};
    r.on_update = [&] {
      // The scene being replaced owns the recorder whose hook is running, so the load must wait:
      // the hook has to return to a live object.
      engine.load_scene(1);
      after_load_call_ran = true;
    };
    menu_obj = m;
    menu_rec = r;
  });
  engine.register_scene(1, [&](Scene& s) {
    // The build function can rely on current_engine() while it runs.
    EXPECT_EQ(&current_engine(), &engine);
    EXPECT_EQ(s.build_index(), 1);
    engine.create_object("Level");
  });
  engine.load_scene_now(0);
  EXPECT_EQ(engine.active_scene_index(), 0);
  // The first frame only queues the load. The second swaps the scenes before any Update, which is
  // why M:Update appears once in the list.
  engine.step_frame(kFrame);
  EXPECT_TRUE(after_load_call_ran);
  EXPECT_TRUE(engine.scene_load_pending());
  EXPECT_EQ(engine.active_scene_index(), 0);
  EXPECT_TRUE(menu_obj);
  engine.step_frame(kFrame);
  EXPECT_EQ(engine.active_scene_index(), 1);
  EXPECT_FALSE(engine.scene_load_pending());
  EXPECT_FALSE(menu_obj);
  EXPECT_FALSE(menu_rec);
  EXPECT_EQ(calls, (Calls{"M:Update", "M:OnDisable", "M:OnDestroy"}));
  ASSERT_EQ(engine.active_scene()->roots().size(), 1u);
  EXPECT_EQ(engine.active_scene()->roots()[0]->name(), "Level");
}

// Loading the index that is already active is not skipped: the old object goes, the build runs
// again, and the handle taken before the reload reads empty.
TEST_F(EngineTest, ReloadOfActiveIndexBuildsFreshObjects) {
  int builds = 0;
  Handle<GameObject> last;
  engine.register_scene(1, [&](Scene&) {
    ++builds;
    last = engine.create_object("Level");
  });
  engine.load_scene_now(1);
  Handle<GameObject> first = last;
  engine.load_scene(1);
  engine.step_frame(kFrame);
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(first);
  EXPECT_TRUE(last);
  EXPECT_EQ(engine.active_scene()->roots().size(), 1u);
}

// A bad index is reported in the log and otherwise ignored, so a mistyped load does not leave the
// game without a scene.
TEST_F(EngineTest, UnknownSceneIndexLogsAndKeepsTheCurrentScene) {
  engine.register_scene(0, [&](Scene&) { engine.create_object("Menu"); });
  engine.load_scene_now(0);
  engine.load_scene(7);
  engine.step_frame(kFrame);
  EXPECT_EQ(engine.active_scene_index(), 0);
  EXPECT_EQ(engine.active_scene()->roots().size(), 1u);
  EXPECT_TRUE(engine.log().contains("build index 7"));
}

TEST_F(EngineTest, PersistentObjectsSurviveLoadsAndAreFound) {
  Handle<GameObject> keeper, child, plain;
  int builds = 0;
  engine.register_scene(0, [&](Scene&) {
    GameObject& k = engine.create_object("Keeper");
    k.set_tag("Ads");
    GameObject& c = engine.create_object("Child", &k);
    add(c, "K", {"FixedUpdate", "LateUpdate", "Update", "Start"});
    engine.dont_destroy_on_load(c);  // marks its root
    GameObject& p = engine.create_object("Plain");
    // The scene is built twice, and the handles must keep pointing at the objects of the first
    // build.
    if (builds++ > 0) return;
    keeper = k;
    child = c;
    plain = p;
  });
  engine.register_scene(1, [&](Scene&) { engine.create_object("Level"); });
  engine.load_scene_now(0);
  EXPECT_EQ(calls, (Calls{"K:Awake", "K:OnEnable"}));
  calls.clear();
  engine.load_scene(1);
  engine.step_frame(kFrame);
  engine.load_scene(0);  // a second menu load makes another keeper; the first still lives
  engine.step_frame(kFrame);
  EXPECT_TRUE(keeper);
  EXPECT_TRUE(child);
  // Plain belongs to the scene and went with the first load, although it was built alongside the
  // survivors.
  EXPECT_FALSE(plain);
  // Only the second keeper's own start-up: survivors get no disable/destroy on load.
  EXPECT_EQ(calls, (Calls{"K:Awake", "K:OnEnable"}));
  // A survivor belongs to no scene; the engine lists it among its persistent roots instead.
  EXPECT_EQ(keeper->scene(), nullptr);
  EXPECT_EQ(engine.persistent_roots().size(), 2u);
  std::vector<GameObject*> rs;
  engine.roots(rs);
  // The roots are the new Plain first, then the two keepers in the order they became persistent.
  ASSERT_EQ(rs.size(), 3u);
  EXPECT_EQ(rs[0]->name(), "Plain");
  EXPECT_EQ(rs[1], keeper.get());
  // Both keepers carry the tag, and the search answers with the older one.
  EXPECT_EQ(engine.find_with_tag("Ads"), keeper.get());
  std::vector<Recorder*> recs;
  engine.find_objects_of_type(recs);
  EXPECT_EQ(recs.size(), 2u);
}

// Off has never woken, so it hears neither the pause nor the resume. K has moved out of the scene
// and is still reached, after the scene's own objects.
TEST_F(EngineTest, ApplicationPauseReachesEveryLiveComponentIncludingSurvivors) {
  GameObject& a = engine.create_object("A");
  add(a, "A", {"Awake", "OnEnable"});
  GameObject& k = engine.create_object("K");
  add(k, "K", {"Awake", "OnEnable"});
  engine.dont_destroy_on_load(k);
  GameObject& off = engine.create_object("Off");
  off.set_active(false);
  add(off, "Off");
  engine.set_application_paused(true);
  EXPECT_TRUE(engine.platform().paused());
  EXPECT_EQ(calls, (Calls{"A:Pause", "K:Pause"}));
  calls.clear();
  engine.set_application_paused(false);
  EXPECT_FALSE(engine.platform().paused());
  EXPECT_EQ(calls, (Calls{"A:Resume", "K:Resume"}));
}

TEST_F(EngineTest, ReparentingKeepsWorldPoseAndFollowsParentActivity) {
  GameObject& parent = engine.create_object("Parent");
  parent.transform().set_position({10, 0, 0});
  // The parent is both moved and turned, so keeping the world position takes a real change of the
  // local one.
  parent.transform().set_euler_angles({0, 90, 0});
  GameObject& o = engine.create_object("O");
  o.transform().set_position({1, 2, 3});
  add(o, "O", {"Awake", "Start", "Update", "FixedUpdate", "LateUpdate"});
  calls.clear();
  parent.set_active(false);
  o.set_parent(&parent);
  // Moving an active object under an inactive parent disables it, just as switching the parent off
  // would.
  EXPECT_EQ(calls, (Calls{"O:OnDisable"}));
  EXPECT_NEAR(glm::distance(o.transform().position(), glm::vec3(1, 2, 3)), 0.f, 1e-4f);
  EXPECT_EQ(parent.child(0), &o);
  o.set_parent(nullptr);
  // The list was not cleared, so the earlier OnDisable is still at its head.
  EXPECT_EQ(calls, (Calls{"O:OnDisable", "O:OnEnable"}));
  EXPECT_NEAR(glm::distance(o.transform().position(), glm::vec3(1, 2, 3)), 0.f, 1e-4f);
  // With the parent now below O, the next call would close a loop in the tree. It is refused, and
  // both links stay as they were.
  parent.set_parent(&o);
  o.set_parent(&parent);  // would make a cycle: refused
  EXPECT_EQ(o.parent(), nullptr);
  EXPECT_EQ(parent.parent(), &o);
}

// Counts fixed steps and keeps the delta time seen inside one, which is the fixed step and not the
// length of the frame.
class FixedCounter : public Behaviour {
 public:
  int fixed = 0;
  float fixed_dt_seen = 0.f;
  void FixedUpdate() override {
    ++fixed;
    fixed_dt_seen = engine().time().delta_time();
  }
};

// The two lists run in parallel: steps_per_frame[i] is how many fixed steps the frame of length
// frames[i] should run.
struct FixedCase {
  const char* name;
  float time_scale;
  std::vector<float> frames;
  std::vector<int> steps_per_frame;
};

class FixedStepTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedStepTest, AccumulatesScaledTimeInSixtiethsCappedAtFive) {
  const FixedCase& c = GetParam();
  Engine engine;
  GameObject& o = engine.create_object("O");
  auto& counter = o.add_component<FixedCounter>();
  engine.time().set_time_scale(c.time_scale);
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    // Counting from the value before each frame ties an error to its frame; a total alone could
    // hide one step too many followed by one too few.
    const int before = counter.fixed;
    engine.step_frame(c.frames[i]);
    EXPECT_EQ(counter.fixed - before, c.steps_per_frame[i]) << c.name << " frame " << i;
  }
  // The paused case runs no fixed step, so there is no delta time to check.
  if (counter.fixed > 0) {
    EXPECT_FLOAT_EQ(counter.fixed_dt_seen, 1.f / 60.f);
  }
  EXPECT_FALSE(engine.time().in_fixed_step());
}

// At 120 fps each frame brings half a step, so steps come on every second frame, and half speed at
// 60 fps gives the same pattern. One second is worth 60 steps, of which five run and the rest are
// dropped; kept, they would make the next frame run five again instead of one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedStepTest,
    ::testing::Values(FixedCase{"one per frame", 1.f, {kFrame, kFrame, kFrame}, {1, 1, 1}},
                      FixedCase{"thirty fps", 1.f, {1.f / 30.f, 1.f / 30.f}, {2, 2}},
                      FixedCase{"120 fps",
                                1.f,
                                {1.f / 120.f, 1.f / 120.f, 1.f / 120.f, 1.f / 120.f},
                                {0, 1, 0, 1}},
                      FixedCase{"half speed", 0.5f, {kFrame, kFrame, kFrame, kFrame}, {0, 1, 0, 1}},
                      FixedCase{"paused", 0.f, {kFrame, 1.f}, {0, 0}},
                      FixedCase{"long frame capped, excess dropped", 1.f, {1.f, kFrame}, {5, 1}},
                      FixedCase{"negative dt ignored", 1.f, {-1.f, kFrame}, {0, 1}}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Test names may hold only letters, digits and underscores, so "120 fps" becomes "120_fps".
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Sixty frames at half speed are one second on the unscaled clock and half a second on the scaled
// one. The delta time follows the scale, while the frame count does not.
TEST_F(EngineTest, TimeTracksScaledAndUnscaledClocks) {
  engine.time().set_time_scale(0.5f);
  for (int i = 0; i < 60; ++i) engine.step_frame(kFrame);
  EXPECT_NEAR(engine.time().time(), 0.5, 1e-4);
  EXPECT_NEAR(engine.time().unscaled_time(), 1.0, 1e-4);
  EXPECT_FLOAT_EQ(engine.time().delta_time(), kFrame * 0.5f);
  EXPECT_EQ(engine.time().frame_count(), 60u);
  // A negative scale is held at zero, so game time can stop but not run backwards.
  engine.time().set_time_scale(-3.f);
  EXPECT_EQ(engine.time().time_scale(), 0.f);
}

TEST_F(EngineTest, MainThreadWorkRunsAtTheStartOfTheNextFrame) {
  GameObject& o = engine.create_object("O");
  add(o, "O", {"Awake", "OnEnable", "Start", "FixedUpdate", "LateUpdate"});
  engine.main_thread().post([&] { calls.push_back("posted"); });
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"posted", "O:Update"}));
}

// The order must follow the tree as it is now, not the order of creation: A moves behind its new
// parent C, and B leaves the scene and is walked last.
TEST_F(EngineTest, UpdateOrderFollowsTheHierarchyAfterItChanges) {
  GameObject& a = engine.create_object("A");
  add(a, "A", {"Awake", "OnEnable", "Start", "FixedUpdate", "LateUpdate"});
  GameObject& b = engine.create_object("B");
  add(b, "B", {"Awake", "OnEnable", "Start", "FixedUpdate", "LateUpdate"});
  GameObject& c = engine.create_object("C");
  add(c, "C", {"Awake", "OnEnable", "Start", "FixedUpdate", "LateUpdate"});
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"A:Update", "B:Update", "C:Update"}));
  calls.clear();
  a.set_parent(&c);                // A now walks after C
  engine.dont_destroy_on_load(b);  // survivors walk after the scene
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"C:Update", "A:Update", "B:Update"}));
  calls.clear();
  engine.destroy_immediate(c);  // takes A with it
  engine.step_frame(kFrame);
  // A now sits below C, so it is destroyed first.
  EXPECT_EQ(calls, (Calls{"A:OnDisable", "A:OnDestroy", "C:OnDisable", "C:OnDestroy", "B:Update"}));
}

// The pass walks a list kept from the last change. A hook that destroys, disables or adds
// components changes it mid-pass: the rest of that pass and the next frames see the change.
TEST_F(EngineTest, HookListFollowsComponentsDestroyedDisabledAndAddedByAnEarlierHook) {
  const std::vector<std::string> quiet = {"Awake", "OnEnable", "Start", "FixedUpdate",
                                          "LateUpdate"};
  GameObject& a = engine.create_object("A");
  Recorder& ra = add(a, "A", quiet);
  GameObject& b = engine.create_object("B");
  add(b, "B", quiet);
  GameObject& c = engine.create_object("C");
  Recorder& rc = add(c, "C", quiet);
  GameObject& d = engine.create_object("D");
  add(d, "D", quiet);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"A:Update", "B:Update", "C:Update", "D:Update"}));
  calls.clear();
  ra.on_update = [&] {
    ra.on_update = nullptr;
    engine.destroy_immediate(b);
    rc.set_enabled(false);
    // E wakes during the pass but is not part of it; its first Update comes in the next frame,
    // after its Start.
    add(engine.create_object("E"), "E", quiet);
  };
  engine.step_frame(kFrame);
  // B and C were still ahead in the pass when A's hook removed one and disabled the other, so
  // neither gets an Update, while D behind them still does.
  EXPECT_EQ(calls, (Calls{"A:Update", "B:OnDisable", "B:OnDestroy", "C:OnDisable", "D:Update"}));
  calls.clear();
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"A:Update", "D:Update", "E:Update"}));
  calls.clear();
  rc.set_enabled(true);
  // Changes made between frames count as well: A is gone from the front of the walk and C is back
  // in its old place, ahead of D and E.
  engine.destroy_immediate(a);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"A:OnDisable", "A:OnDestroy", "C:Update", "D:Update", "E:Update"}));
}

// Subtrees holding only engine parts (renderers, colliders) are skipped by the hook snapshot;
// a behaviour that arrives in one, by being added or by moving there, is walked at once.
TEST_F(EngineTest, BehavioursAddedOrMovedIntoPassiveSubtreesAreWalked) {
  const std::vector<std::string> quiet = {"Awake",      "OnEnable",  "Start",    "FixedUpdate",
                                          "LateUpdate", "OnDisable", "OnDestroy"};
  GameObject& props = engine.create_object("Props");
  // Two levels of objects without behaviours lie above Deep, so adding one to it has to be noticed
  // all the way up.
  GameObject& deep = engine.create_object("Deep", &engine.create_object("Row", &props));
  deep.add_component<MeshRenderer>();
  GameObject& track = engine.create_object("Track");
  track.add_component<MeshRenderer>();
  GameObject& mover = engine.create_object("Mover");
  add(mover, "M", quiet);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"M:Update"}));
  calls.clear();
  add(deep, "D", quiet);
  engine.step_frame(kFrame);
  // D comes first because Props stands before Mover in the scene, although its recorder was added
  // later.
  EXPECT_EQ(calls, (Calls{"D:Update", "M:Update"}));
  calls.clear();
  mover.set_parent(&track);
  deep.set_parent(&track);
  engine.step_frame(kFrame);
  // Both are now children of Track, in the order they moved there.
  EXPECT_EQ(calls, (Calls{"M:Update", "D:Update"}));
  calls.clear();
  engine.destroy_immediate(mover);
  // Moves the behaviour back under Props, whose subtree had lost its only one.
  deep.set_parent(&props);
  engine.step_frame(kFrame);
  EXPECT_EQ(calls, (Calls{"D:Update"}));
}

// Renderers toggle all the time (blinking labels, arrows); the update passes must still see
// every behaviour that comes, goes or wakes on an object that toggles with them.
TEST_F(EngineTest, RenderersTogglingEveryFrameLeaveTheUpdatePassesExact) {
  const std::vector<std::string> quiet = {"Awake",       "OnEnable",   "Start",
                                          "FixedUpdate", "LateUpdate", "OnDisable"};
  GameObject& label = engine.create_object("Label");
  auto& mesh = label.add_component<MeshRenderer>();
  GameObject& a = engine.create_object("A");
  Recorder& ra = add(a, "A", quiet);
  engine.step_frame(kFrame);
  calls.clear();
  for (int f = 0; f < 6; ++f) {
    mesh.set_enabled(f % 2 == 0);
    // The label is off in frames 0 and 3 and on in the others, while its renderer changes every
    // frame.
    label.set_active(f % 3 != 0);
    if (f == 2) ra.set_enabled(false);
    if (f == 3) add(label, "L", quiet);  // on an inactive object: wakes with it
    if (f == 4) ra.set_enabled(true);
    engine.step_frame(kFrame);
  }
  // A runs in frames 0 and 1. Nothing runs in 2 and 3, where A is disabled and L still sleeps.
  // Frames 4 and 5 give L then A each, as the label was created first.
  EXPECT_EQ(calls, (Calls{"A:Update", "A:Update", "L:Update", "A:Update", "L:Update", "A:Update"}));
}

// Destroying the newest engine must hand the current role back to the one that remains, not leave
// it pointing at the dead one.
TEST_F(EngineTest, LastEngineLeftBecomesCurrentWhenTheCurrentOneGoes) {
  {
    Engine other;
    EXPECT_EQ(&current_engine(), &other);
  }
  EXPECT_EQ(&current_engine(), &engine);
}

// Construction makes the newer engine current, yet a hook must find the engine that is running it,
// so stepping a frame takes the role over.
TEST_F(EngineTest, CurrentEngineIsTheOneSteppingTheFrame) {
  Engine other;  // the most recently constructed
  EXPECT_EQ(&current_engine(), &other);
  Engine* seen = nullptr;
  GameObject& o = engine.create_object("O");
  Recorder& r = add(o, "O");
  r.on_update = [&] { seen = &current_engine(); };
  engine.step_frame(kFrame);
  EXPECT_EQ(seen, &engine);
}

// Back-ends that note in the call list when the frame reaches them.
class NotingAudio : public AudioBackend {
 public:
  explicit NotingAudio(Calls* calls) : calls_(calls) {}
  void play(const AudioSource&) override {}
  void stop(const AudioSource&) override {}
  // Play and stop leave no note, so "audio" in the list marks just the point where the frame hands
  // over the global state.
  void set_global(float, bool) override { calls_->push_back("audio"); }

 private:
  Calls* calls_;
};

class NotingRender : public RenderBackend {
 public:
  explicit NotingRender(Calls* calls) : calls_(calls) {}
  glm::ivec2 screen_size() const override { return {1280, 720}; }
  void begin_frame() override { calls_->push_back("render begin"); }
  void draw_camera(const Camera& camera, const std::vector<DrawItem>&, const std::vector<Light*>&,
                   const RenderSettings&) override {
    calls_->push_back("draw " + camera.name());
  }
  void end_frame() override { calls_->push_back("interface"); }

 private:
  Calls* calls_;
};

// Runs a test's function after the fixed update has been recorded, so whatever that function wakes
// is listed behind "A:FixedUpdate".
class FixedHookRecorder : public Recorder {
 public:
  using Recorder::Recorder;
  void FixedUpdate() override {
    Recorder::FixedUpdate();
    // Calls a copy, so the function stays alive while it runs even if it replaces the member.
    if (auto f = on_fixed_update) f();
  }
  std::function<void()> on_fixed_update;
};

class SequenceOwner : public Behaviour {};

// Takes a pointer to the handle because the handle is still empty when the sequence starts; N is
// created later, in the fixed steps of the same frame. It is read only after the wait.
Task note_then_destroy(Calls* calls, Engine* engine, Handle<GameObject>* doomed) {
  co_await wait_for_seconds(0.f);
  calls->push_back("sequence");
  if (GameObject* o = doomed->get()) engine->destroy(*o);
}

// One frame through every step of the order documented in engine.h: posted work, the deferred
// scene load, Start, two fixed steps with a Start pass before each, Start then Update, sequences,
// LateUpdate, the audio sync, render, deferred destroys.
TEST(FrameOrder, OneFrameRunsEveryStepInTheDocumentedOrder) {
  Calls calls;  // the back-ends and the list outlive the engine
  NotingAudio audio(&calls);
  NotingRender render(&calls);
  Engine engine;
  engine.audio().set_backend(&audio);
  engine.set_render_backend(&render);

  GameObject& keeper = engine.create_object("Keeper");
  auto& owner = keeper.add_component<SequenceOwner>();
  // The sequence is started before the frame that loads the scene, so its owner has to survive
  // that load.
  engine.dont_destroy_on_load(keeper);
  Handle<GameObject> doomed;
  // Counts the objects made so far: the first step makes N and the second M, after which the hook
  // does nothing.
  int fixed_steps = 0;
  engine.register_scene(0, [&](Scene&) {
    GameObject& a = engine.create_object("A");
    // A is the only object with a renderer, so A:WillRender is the only such line expected.
    a.add_component<MeshRenderer>().mesh = plane_mesh();
    auto& rec = a.add_component<FixedHookRecorder>(&calls, "A");
    rec.on_fixed_update = [&] {
      // A component enabled in the first fixed step, one in the second.
      if (fixed_steps == 2) return;
      GameObject& o = engine.create_object(fixed_steps == 0 ? "N" : "M");
      o.add_component<Recorder>(&calls, o.name());
      if (fixed_steps == 0) doomed = o;
      ++fixed_steps;
    };
    engine.create_object("Cam").add_component<Camera>();
  });
  // An empty frame first; what the back-ends note in it is cleared, so the list below covers
  // exactly one frame.
  engine.step_frame(kFrame);
  calls.clear();

  engine.main_thread().post([&] { calls.push_back("posted"); });
  engine.load_scene(0);
  // Runs up to its zero wait now and resumes in the coming frame, since it was started between
  // frames.
  owner.start_coroutine(note_then_destroy(&calls, &engine, &doomed));
  engine.step_frame(2.f / 60.f);  // two fixed steps
  Calls expected;
  auto then = [&expected](std::initializer_list<const char*> step) {
    expected.insert(expected.end(), step.begin(), step.end());
  };
  then({"posted"});                                  // posted work
  then({"A:Awake", "A:OnEnable"});                   // the scene load
  then({"A:Start"});                                 // Start
  then({"A:FixedUpdate", "N:Awake", "N:OnEnable"});  // fixed step 1 (A enables N)
  // N woke during step 1, so its Start comes before step 2 and it takes part there. M wakes within
  // step 2 and is not added to that pass.
  then({"N:Start", "A:FixedUpdate", "M:Awake", "M:OnEnable", "N:FixedUpdate"});  // fixed step 2
  // The Start pass before Update picks up M, which woke in the last fixed step and would otherwise
  // be updated without one.
  then({"M:Start", "A:Update", "N:Update", "M:Update"});                         // Start, Update
  then({"sequence"});                                      // delayed sequences (destroys N)
  // N is already marked for destruction by the sequence but keeps its LateUpdate; it leaves only
  // after rendering.
  then({"A:LateUpdate", "N:LateUpdate", "M:LateUpdate"});  // LateUpdate
  then({"audio"});                                         // audio sync
  then({"render begin", "A:WillRender", "draw Cam", "interface"});  // render
  then({"N:OnDisable", "N:OnDestroy"});                             // deferred destroys
  EXPECT_EQ(calls, expected);
}

}  // namespace
