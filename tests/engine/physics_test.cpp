// Physics world: bodies on static boxes, kinematic switch, teleports, trigger and collision enters,
// raycasts, and what deactivation does to bodies.
#include "engine/physics.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_internals.h"
#include "engine/prefs.h"

using namespace engine;

namespace {

constexpr float kTick = 1.f / 60.f;

/// Records the enter events its object receives as "receiver<other" / "receiver*other".
class EventLog final : public Component {
 public:
  // The log is borrowed, and listeners made by listen() write to the same one, so its order is the
  // order in which callbacks arrived across objects.
  EventLog(std::vector<std::string>* log, std::function<void(Collider&)> on_trigger = {})
      : log_(log), on_trigger_(std::move(on_trigger)) {}
  void OnTriggerEnter(Collider& other) override {
    // The entry is written before the handler runs, because the handler may destroy the other
    // object and its name could not be read afterwards.
    log_->push_back(name() + "<" + other.game_object().name());
    if (on_trigger_) on_trigger_(other);
  }
  void OnCollisionEnter(const Collision& c) override {
    log_->push_back(name() + "*" + c.game_object->name());
    last = c;
  }
  Collision last;

 private:
  std::vector<std::string>* log_;
  std::function<void(Collider&)> on_trigger_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    engine.set_prefs(&store);
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
  }

  GameObject& box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger = false,
                  GameObject* parent = nullptr) {
    GameObject& o = engine.create_object(name, parent);
    // This is a world position, so under a moved parent the box still lands at pos. With no
    // RigidBody on it or above it, the collider is a static box.
    o.transform().set_position(pos);
    auto& c = o.add_component<BoxCollider>();
    c.size = size;
    c.is_trigger = trigger;
    return o;
  }
  // A dynamic body: RigidBody and collider on one object (added in that order unless asked).
  GameObject& body(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(1.f),
                   bool collider_first = false) {
    GameObject& o = engine.create_object(name);
    o.transform().set_position(pos);
    // The order decides whether the collider is first set up alone and then taken over by the
    // body, or joins a body already there.
    if (collider_first) o.add_component<BoxCollider>().size = size;
    o.add_component<RigidBody>().mass = 1.f;
    if (!collider_first) o.add_component<BoxCollider>().size = size;
    return o;
  }
  EventLog& listen(GameObject& o, std::function<void(Collider&)> f = {}) {
    return o.add_component<EventLog>(&log, std::move(f));
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product that falls slightly short, such as
    // 17.9999 for 0.3 s, still gives 18 frames, and run(kTick) gives exactly one.
    int frames = int(seconds * 60.f + 0.5f);
    for (int i = 0; i < frames; ++i) engine.step_frame(kTick);
  }
  int count(const std::string& entry) const {
    return int(std::count(log.begin(), log.end(), entry));
  }

  // The engine is given a pointer to this store, so it is declared before the engine and destroyed
  // after it.
  MemorySaveStore store;
  Engine engine;
  std::vector<std::string> log;
};

TEST_F(PhysicsTest, BodyFallsUnderGravityAndRestsOnStaticBox) {
  box("Ground", {0.f, 0.f, 0.f}, {20.f, 1.f, 20.f});
  GameObject& b = body("Crate", {0.f, 5.f, 0.f});
  run(0.5f);
  // Free fall for about half a second: 5 - g t^2 / 2.
  EXPECT_NEAR(b.transform().position().y, 5.f - 0.5f * 9.81f * 0.25f, 0.15f);
  run(3.f);
  EXPECT_NEAR(b.transform().position().y, 1.0f, 0.05f);  // ground top 0.5 + half size 0.5
  EXPECT_LT(glm::length(b.get_component<RigidBody>()->velocity()), 0.05f);
}

TEST_F(PhysicsTest, BodyRestsOnBoxScaledByItsObjectAndParent) {
  struct Case {
    glm::vec3 own_scale;
    glm::vec3 parent_scale;
    float rest_y;
  };
  // Rest height is half the ground's scaled height plus the crate's 0.5: a y scale of 2 gives 1 +
  // 0.5 = 1.5, a parent's 3 gives 1.5 + 0.5 = 2.
  const Case cases[] = {{{1.f, 1.f, 1.f}, {1.f, 1.f, 1.f}, 1.0f},
                        {{1.f, 2.f, 1.f}, {1.f, 1.f, 1.f}, 1.5f},
                        {{1.f, 1.f, 1.f}, {1.f, 3.f, 1.f}, 2.0f}};
  for (const Case& c : cases) {
    // Loading scene 0 afresh clears the objects of the case before, which would otherwise share
    // the same spot.
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    GameObject& parent = engine.create_object("Parent");
    parent.transform().set_local_scale(c.parent_scale);
    // A unit box made 10 wide by scale: the crate sits 3 units off its unscaled edge.
    GameObject& ground = box("Ground", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, false, &parent);
    // The scale is written after box() added the collider, so the shape has to follow a scale
    // change made later.
    ground.transform().set_local_scale(c.own_scale * glm::vec3(10.f, 1.f, 10.f));
    GameObject& b = body("Crate", {3.f, 6.f, 0.f});
    run(3.f);
    EXPECT_NEAR(b.transform().position().y, c.rest_y, 0.05f)
        << "own y scale " << c.own_scale.y << ", parent y scale " << c.parent_scale.y;
  }
}

TEST_F(PhysicsTest, ColliderAddedBeforeItsBodyStillMovesWithIt) {
  box("Ground", {0.f, 0.f, 0.f}, {20.f, 1.f, 20.f});
  GameObject& b = body("Crate", {0.f, 5.f, 0.f}, glm::vec3(1.f), /*collider_first=*/true);
  run(3.f);
  EXPECT_NEAR(b.transform().position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, KinematicSwitchStopsAMovingBodyWhereItIsAndReleaseLetsItFallAgain) {
  GameObject& b = body("Crate", {0.f, 50.f, 0.f});
  auto* rb = b.get_component<RigidBody>();
  rb->set_velocity({4.f, 0.f, 0.f});
  run(0.5f);
  // Sideways 4 m/s plus a fall of about 4.9 m/s makes over 6 m/s, so the switch has real motion to
  // stop.
  ASSERT_GT(glm::length(rb->velocity()), 3.f);
  rb->set_kinematic(true);
  EXPECT_TRUE(rb->is_kinematic());
  // Velocity reads zero at once, without a step in between.
  EXPECT_EQ(rb->velocity(), glm::vec3(0.f));
  const glm::vec3 held = b.transform().position();
  run(1.f);
  EXPECT_LT(glm::length(b.transform().position() - held), 1e-4f);
  rb->set_kinematic(false);
  run(0.5f);
  EXPECT_LT(b.transform().position().y, held.y - 0.5f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  GameObject& pusher = body("Pusher", {0.f, 1.f, 0.f}, {1.f, 2.f, 4.f});
  pusher.get_component<RigidBody>()->set_kinematic(true);
  box("Ground", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f});
  GameObject& crate = body("Crate", {2.f, 0.5f, 0.f});
  run(0.5f);
  // Sixty moves of 0.05 take the pusher from x = 0 to 3. Its front face ends at 3.5, which puts
  // the centre of a pushed crate near 4, while an untouched one would stay at 2; 3.4 allows for
  // slack.
  for (int i = 0; i < 60; ++i) {
    pusher.transform().set_position(pusher.transform().position() + glm::vec3(0.05f, 0.f, 0.f));
    engine.step_frame(kTick);
  }
  EXPECT_NEAR(pusher.transform().position().x, 3.f, 1e-3f);
  EXPECT_GT(crate.transform().position().x, 3.4f);
}

TEST_F(PhysicsTest, MoveToTeleportsAndClearsVelocity) {
  GameObject& b = body("Crate", {0.f, 50.f, 0.f});
  auto* rb = b.get_component<RigidBody>();
  rb->set_velocity({0.f, 0.f, 10.f});
  run(0.3f);
  rb->move_to({7.f, 20.f, -3.f}, glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f)));
  // Checked before a step: move_to writes the transform and clears the velocity immediately, so
  // exact equality holds.
  EXPECT_EQ(rb->velocity(), glm::vec3(0.f));
  EXPECT_EQ(b.transform().position(), glm::vec3(7.f, 20.f, -3.f));
  engine.step_frame(kTick);
  // The height is left out, since one step of gravity already lowers it by almost 3 mm. A leftover
  // 10 m/s along z would show as about 0.17 m.
  EXPECT_NEAR(b.transform().position().x, 7.f, 1e-3f);
  EXPECT_NEAR(b.transform().position().z, -3.f, 1e-3f);
  EXPECT_NEAR(b.transform().forward().x, 1.f, 1e-3f);
}

TEST_F(PhysicsTest, TriggerEnterReachesBothSidesOnceAndAgainAfterLeaving) {
  GameObject& zone = box("Zone", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, true);
  listen(zone);
  GameObject& mover = body("Mover", {10.f, 0.f, 0.f});
  mover.get_component<RigidBody>()->set_kinematic(true);
  listen(mover);
  // The mover enters at 0, stays inside for 0.2 and -0.3, leaves at 10 and enters again at 0.5,
  // where the boxes still overlap. That makes two enters for each side, four entries in total.
  const float path[] = {10.f, 0.f, 0.2f, -0.3f, 10.f, 0.5f, 0.f};
  for (float x : path) {
    mover.transform().set_position({x, 0.f, 0.f});
    run(0.1f);
  }
  EXPECT_EQ(count("Zone<Mover"), 2);
  EXPECT_EQ(count("Mover<Zone"), 2);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(PhysicsTest, FallingBodyPassesThroughTriggerAndRaisesOneEnter) {
  GameObject& zone = box("Zone", {0.f, 2.f, 0.f}, {4.f, 1.f, 4.f}, true);
  listen(zone);
  GameObject& b = body("Crate", {0.f, 6.f, 0.f});
  listen(b);
  run(1.5f);
  EXPECT_LT(b.transform().position().y, 0.f);  // no response from a trigger
  // The exact order is checked as well: the trigger's side hears first, then the body.
  EXPECT_EQ(log, (std::vector<std::string>{"Zone<Crate", "Crate<Zone"}));
}

TEST_F(PhysicsTest, RotatedTriggerOnlyFiresOnRealOverlap) {
  // A thin trigger turned 45 degrees: its bounding box covers the probe, the box itself does not.
  GameObject& zone = box("Zone", {0.f, 0.f, 0.f}, {10.f, 1.f, 0.5f}, true);
  // The turn points the long axis along (1, 0, -1). The probe at (3, 0, 3) is about 4.2 off to the
  // side, yet within the bounding box, which reaches about 3.7 along x and z.
  zone.transform().set_rotation(glm::angleAxis(glm::radians(45.f), glm::vec3(0.f, 1.f, 0.f)));
  listen(zone);
  GameObject& probe = body("Probe", {3.f, 0.f, 3.f}, glm::vec3(0.5f));
  probe.get_component<RigidBody>()->set_kinematic(true);
  run(0.2f);
  EXPECT_TRUE(log.empty());
  probe.transform().set_position({3.f, 0.f, -3.f});  // on the box's long axis
  run(0.2f);
  EXPECT_EQ(count("Zone<Probe"), 1);
}

TEST_F(PhysicsTest, StaticTriggerOnStaticBoxRaisesNothing) {
  GameObject& zone = box("Zone", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, true);
  listen(zone);
  // The two boxes overlap from the start and still do after the move to 0.2, so the silence comes
  // from both being static.
  GameObject& wall = box("Wall", {0.5f, 0.f, 0.f}, {2.f, 2.f, 2.f});
  listen(wall);
  run(0.5f);
  wall.transform().set_position({0.2f, 0.f, 0.f});  // moving a static box stays static
  run(0.5f);
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, TriggerOnChildOfBodyReachesChildAndBodyObjects) {
  GameObject& car = body("Car", {10.f, 0.f, 0.f});
  car.get_component<RigidBody>()->set_kinematic(true);
  // The shell hangs on the car, so it travels with the car's body, and that makes its meeting with
  // the static coin count although both are triggers.
  GameObject& shell = box("Shell", {10.f, 0.f, 0.f}, {1.5f, 1.5f, 1.5f}, true, &car);
  listen(car);
  listen(shell);
  GameObject& coin = box("Coin", {0.f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f}, true);
  listen(coin);
  run(0.1f);
  EXPECT_TRUE(log.empty());  // the shell around its own body raises nothing
  car.transform().set_position({0.f, 0.f, 0.f});
  run(0.1f);
  // The coin meets both the shell and the solid body; each collider pair enters once.
  EXPECT_EQ(count("Shell<Coin"), 1);
  // Events of a child collider go to the child's object and to the body's object, so the car hears
  // about the shell's pair too. The coin hears each pair once, naming the collider's own object.
  EXPECT_EQ(count("Car<Coin"), 2);  // from the shell and from its own collider
  EXPECT_EQ(count("Coin<Shell"), 1);
  EXPECT_EQ(count("Coin<Car"), 1);
}

TEST_F(PhysicsTest, DeactivatedTriggerGetsNothingAndFiresWhenActivatedWhileOverlapping) {
  GameObject& zone = box("Zone", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, true);
  listen(zone);
  zone.set_active(false);
  GameObject& mover = body("Mover", {0.f, 0.f, 0.f});
  mover.get_component<RigidBody>()->set_kinematic(true);
  listen(mover);
  run(0.3f);
  EXPECT_TRUE(log.empty());
  // The mover has stood inside the inactive zone for 18 frames; switching the zone on counts as
  // entering, though nothing moves.
  zone.set_active(true);
  run(0.1f);
  EXPECT_EQ(count("Zone<Mover"), 1);
  EXPECT_EQ(count("Mover<Zone"), 1);
}

TEST_F(PhysicsTest, HandlerRemovingTheOtherObjectStopsItsCallbacks) {
  enum class Act { DestroyNow, DestroyQueued, Deactivate };
  for (Act act : {Act::DestroyNow, Act::DestroyQueued, Act::Deactivate}) {
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
    log.clear();
    GameObject& zone = box("Zone", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, true);
    // Two components on the zone: the first removes the mover, the second must not see it.
    listen(zone, [&, act](Collider& other) {
      GameObject& o = other.game_object();
      // After an immediate destroy o no longer refers to a live object; the lines below test act
      // alone and leave o untouched in that case.
      if (act == Act::DestroyNow) engine.destroy_immediate(o);
      if (act == Act::DestroyQueued) engine.destroy(o);
      if (act == Act::Deactivate) o.set_active(false);
    });
    listen(zone);
    GameObject& mover = body("Mover", {0.f, 0.f, 0.f});
    mover.get_component<RigidBody>()->set_kinematic(true);
    listen(mover);
    run(0.2f);
    // Each way of removal must silence the rest of the delivery at once, even the queued destroy,
    // so a single entry remains: neither the second zone listener nor the mover's own writes one.
    EXPECT_EQ(log, (std::vector<std::string>{"Zone<Mover"})) << int(act);
  }
}

TEST_F(PhysicsTest, CollisionEnterWithFailBoxOnceWhileResting) {
  GameObject& floor = box("FailZone", {0.f, 0.f, 0.f}, {10.f, 1.f, 10.f});
  floor.set_tag("fail");
  listen(floor);
  GameObject& b = body("Crate", {0.f, 3.f, 0.f});
  EventLog& crate_log = listen(b);
  // The 2 m drop takes about 0.64 s, and the crate then rests for over a second. Contact lasting
  // over many steps must still count as one enter.
  run(2.f);
  EXPECT_EQ(count("Crate*FailZone"), 1);
  EXPECT_EQ(count("FailZone*Crate"), 1);
  ASSERT_NE(crate_log.last.collider, nullptr);
  EXPECT_TRUE(crate_log.last.game_object->compare_tag("fail"));
  EXPECT_NEAR(crate_log.last.point.y, 0.5f, 0.05f);
  // Impact speed of a 2 m drop: about 6 m/s downwards for the crate.
  EXPECT_LT(crate_log.last.relative_velocity.y, -5.f);
  // Lifted off and dropped again: a second enter.
  b.get_component<RigidBody>()->move_to({0.f, 3.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
  run(2.f);
  EXPECT_EQ(count("Crate*FailZone"), 2);
}

TEST_F(PhysicsTest, RaycastSkipsTriggersUnlessAskedAndNamesTheHitCollider) {
  GameObject& zone = box("Zone", {0.f, 0.f, 5.f}, {4.f, 4.f, 1.f}, true);
  GameObject& wall = box("Wall", {0.f, 0.f, 10.f}, {4.f, 4.f, 1.f});
  RaycastHit hit;
  // The direction has length 2, yet distances are in world units: the wall's near face is at 10 -
  // 0.5 = 9.5. No step has run, so colliders can be hit as soon as they are added.
  ASSERT_TRUE(engine.physics().raycast({0.f, 0.f, 0.f}, {0.f, 0.f, 2.f}, 50.f, hit));
  EXPECT_EQ(hit.collider, wall.get_component<Collider>());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
  ASSERT_TRUE(engine.physics().raycast({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 50.f, hit, true));
  EXPECT_EQ(hit.collider, zone.get_component<Collider>());
  // The range of 9 ends before the wall at 9.5, and the trigger face at 4.5 is passed over by
  // default.
  EXPECT_FALSE(engine.physics().raycast({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 9.f, hit));
}

TEST_F(PhysicsTest, RaycastNamesTheChildColliderOfABody) {
  GameObject& b = body("Truck", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  b.get_component<RigidBody>()->set_kinematic(true);
  // Both boxes belong to one Bullet body, so the body alone cannot tell them apart; the hit has to
  // be traced to the shape that was struck.
  GameObject& cargo = box("Cargo", {0.f, 0.f, 3.f}, {1.f, 1.f, 1.f}, false, &b);
  RaycastHit hit;
  ASSERT_TRUE(engine.physics().raycast({0.f, 5.f, 3.f}, {0.f, -1.f, 0.f}, 10.f, hit));
  EXPECT_EQ(hit.collider, cargo.get_component<Collider>());
  ASSERT_TRUE(engine.physics().raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit));
  EXPECT_EQ(hit.collider, b.get_component<Collider>());
}

// Ray hits are exact: the point lies on the face the ray enters, with that face's normal, for
// boxes that are turned, scaled or the nearer of two along the ray.
TEST_F(PhysicsTest, RaycastMeetsTheEnteredFaceExactly) {
  struct Case {
    const char* name;
    glm::vec3 tilt;  ///< euler degrees of the box
    glm::vec3 scale;
    glm::vec3 from;
  };
  const Case cases[] = {
      {"flat", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {0.3f, 5.f, -0.2f}},
      {"tilted", {20.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {0.1f, 5.f, 0.4f}},
      {"turned and tilted", {0.f, 35.f, -15.f}, {1.f, 1.f, 1.f}, {-0.5f, 5.f, 0.2f}},
      {"scaled", {10.f, 0.f, 0.f}, {2.f, 0.5f, 3.f}, {0.4f, 5.f, 1.f}},
  };
  for (const Case& c : cases) {
    GameObject& b = box(c.name, {0.f, 0.f, 0.f}, {4.f, 1.f, 4.f});
    b.transform().set_euler_angles(c.tilt);
    b.transform().set_local_scale(c.scale);
    GameObject& below = box("Below", {0.f, -3.f, 0.f}, {4.f, 1.f, 4.f});
    // Tilt and scale were set after the collider was added, and one step brings them to Bullet
    // before the ray is cast.
    run(kTick);
    RaycastHit hit;
    ASSERT_TRUE(engine.physics().raycast(c.from, {0.f, -1.f, 0.f}, 20.f, hit)) << c.name;
    EXPECT_EQ(hit.collider, b.get_component<Collider>()) << c.name;
    // The top face: through the box's up axis at half its scaled height.
    const glm::vec3 up = b.transform().up();
    // For the scaled case the face lies 0.5 * 0.5 = 0.25 along up from the centre. A point is on
    // the face's plane when its offset from top has no part along up.
    const glm::vec3 top = up * (0.5f * c.scale.y);
    EXPECT_NEAR(glm::dot(hit.point - top, up), 0.f, 1e-4f) << c.name;
    EXPECT_NEAR(hit.point.x, c.from.x, 1e-5f) << c.name;
    EXPECT_NEAR(hit.point.z, c.from.z, 1e-5f) << c.name;
    EXPECT_NEAR(hit.distance, c.from.y - hit.point.y, 1e-4f) << c.name;
    EXPECT_NEAR(glm::dot(hit.normal, up), 1.f, 1e-5f) << c.name;
    // From inside the box the ray meets only what lies below it.
    ASSERT_TRUE(engine.physics().raycast({c.from.x, 0.f, c.from.z}, {0.f, -1.f, 0.f}, 20.f, hit))
        << c.name;
    EXPECT_EQ(hit.collider, below.get_component<Collider>()) << c.name;
    // Both go at once, as the next case puts its boxes in the same places.
    engine.destroy_immediate(b);
    engine.destroy_immediate(below);
  }
}

TEST_F(PhysicsTest, DeactivationRemovesBodiesAtOnceAndReactivationRestoresThem) {
  GameObject& ground = box("Ground", {0.f, 0.f, 0.f}, {20.f, 1.f, 20.f});
  GameObject& b = body("Crate", {0.f, 1.f, 0.f});
  run(1.f);
  RaycastHit hit;
  ASSERT_TRUE(engine.physics().raycast({5.f, 5.f, 5.f}, {0.f, -1.f, 0.f}, 10.f, hit));
  ground.set_active(false);
  // No step has run since the switch, so the collider has to leave Bullet inside set_active.
  EXPECT_FALSE(engine.physics().raycast({5.f, 5.f, 5.f}, {0.f, -1.f, 0.f}, 10.f, hit));
  EXPECT_EQ(ground.get_component<Collider>()->bullet_object(), nullptr);
  run(0.5f);
  EXPECT_LT(b.transform().position().y, 0.f);
  ground.set_active(true);
  EXPECT_NE(ground.get_component<Collider>()->bullet_object(), nullptr);
  EXPECT_TRUE(engine.physics().raycast({5.f, 5.f, 5.f}, {0.f, -1.f, 0.f}, 10.f, hit));

  b.set_active(false);
  EXPECT_EQ(b.get_component<RigidBody>()->bullet_body(), nullptr);
  // There is no Bullet body at this point, so the new pose has to be kept and used when the body
  // is built again; the crate then drops from 3 to its rest at 1.
  b.get_component<RigidBody>()->move_to({0.f, 3.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
  b.set_active(true);
  run(2.f);
  EXPECT_NEAR(b.transform().position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, StepListenersRunBeforeEachStep) {
  struct Push final : PhysicsWorld::StepListener {
    RigidBody* rb = nullptr;
    int calls = 0;
    void pre_step(float dt) override {
      ++calls;
      EXPECT_FLOAT_EQ(dt, kTick);
      rb->add_force({0.f, 9.81f, 0.f});  // cancels gravity for a 1 kg body
    }
  } push;
  GameObject& b = body("Floater", {0.f, 10.f, 0.f});
  push.rb = b.get_component<RigidBody>();
  // The listener is a local passed by pointer, so it must be removed before the test ends. Its
  // force lasts one step, so the body would sink if calls were missed.
  engine.physics().add_step_listener(&push);
  run(1.f);
  engine.physics().remove_step_listener(&push);
  EXPECT_NEAR(push.calls, 60, 2);
  EXPECT_NEAR(b.transform().position().y, 10.f, 0.01f);
  run(0.5f);
  EXPECT_LT(b.transform().position().y, 9.f);
}

}  // namespace

namespace {

// A static box is synced when its transform changes in any way, however long it stood still.
struct MoveCase {
  const char* name;
  // Every case must bring the box from the origin to x = 10 and leave its height alone, as the
  // test looks in those two places.
  std::function<void(GameObject& box, GameObject& parent, GameObject& grandparent)> move;
};

class StaticMoveTest : public PhysicsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(StaticMoveTest, ARaycastFindsTheBoxWhereItWasMoved) {
  GameObject& grandparent = engine.create_object("Grandparent");
  GameObject& parent = engine.create_object("Parent", &grandparent);
  GameObject& other = engine.create_object("Other");
  GameObject& b = box("Box", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, false, &parent);
  // Something else moves every step, so the world steps with moves to sync all along.
  run(0.5f);
  other.transform().set_position({20.f, 0.f, 0.f});
  GetParam().move(b, parent, grandparent);
  run(kTick);
  RaycastHit hit;
  // An empty old place and a hit at the new one together show that the box was moved, not left
  // behind or lost.
  EXPECT_FALSE(engine.physics().raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit))
      << GetParam().name;
  ASSERT_TRUE(engine.physics().raycast({10.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit))
      << GetParam().name;
  EXPECT_EQ(hit.collider, b.get_component<Collider>());
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StaticMoveTest,
    ::testing::Values(MoveCase{"itself",
                               [](GameObject& b, GameObject&, GameObject&) {
                                 b.transform().set_position({10.f, 0.f, 0.f});
                               }},
                      MoveCase{"parent",
                               [](GameObject&, GameObject& p, GameObject&) {
                                 p.transform().set_position({10.f, 0.f, 0.f});
                               }},
                      MoveCase{"grandparent",
                               [](GameObject&, GameObject&, GameObject& g) {
                                 g.transform().set_local_position({10.f, 0.f, 0.f});
                               }},
                      MoveCase{"new parent",
                               [](GameObject& b, GameObject&, GameObject& g) {
                                 // The new parent gets its position and its step first, so the
                                 // later change of parent is the single thing that moves the box.
                                 GameObject& moved = g.engine().create_object("Moved");
                                 moved.transform().set_position({10.f, 0.f, 0.f});
                                 g.engine().step_frame(
                                     kTick);  // the new parent's move is synced first
                                 // False keeps the local position of zero, so the box jumps to the
                                 // parent at x = 10; keeping the world pose would leave it in
                                 // place.
                                 b.set_parent(&moved, false);
                               }}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
      std::string n = info.param.name;
      // gtest accepts letters, digits and underscores in names, so "new parent" becomes
      // "new_parent".
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// Triggers that stood idle for long still raise their enter, and only theirs, when a body
// reaches them: the world does not look at idle triggers each step, so this must not be lost.
TEST_F(PhysicsTest, AnIdleTriggerAmongManyRaisesItsEnterWhenMovedOntoABody) {
  GameObject& ground = box("Ground", {0.f, -0.5f, 0.f}, {100.f, 1.f, 100.f});
  (void)ground;
  GameObject& crate = body("Crate", {0.f, 0.5f, 0.f});
  listen(crate);
  std::vector<GameObject*> coins;
  // The coins are 1 wide and stand 2 apart, from x = 30 to 108, far from the crate at the origin.
  for (int i = 0; i < 40; ++i) {
    GameObject& c =
        box("Coin" + std::to_string(i), {30.f + 2.f * float(i), 0.5f, 30.f}, {1.f, 1.f, 1.f}, true);
    listen(c);
    coins.push_back(&c);
  }
  // The crate also logs its landing on the ground with '*', so entries are filtered by '<' and not
  // taken from the log's size.
  auto trigger_entries = [this] {
    return std::count_if(log.begin(), log.end(),
                         [](const std::string& e) { return e.find('<') != std::string::npos; });
  };
  run(2.f);  // the crate comes to rest; nothing overlaps
  EXPECT_EQ(trigger_entries(), 0);
  coins[25]->transform().set_position({0.f, 0.5f, 0.f});
  run(0.1f);
  EXPECT_EQ(count("Crate<Coin25"), 1);
  EXPECT_EQ(count("Coin25<Crate"), 1);
  EXPECT_EQ(trigger_entries(), 2);
  // Away and back: a second enter.
  coins[25]->transform().set_position({0.f, 0.5f, 40.f});
  run(0.2f);
  coins[25]->transform().set_position({0.f, 0.5f, 0.f});
  run(0.1f);
  EXPECT_EQ(count("Crate<Coin25"), 2);
}

// A vector setting is replaced whole: one coordinate alone cannot be written, since that write
// would reach neither the world nor Bullet.
static_assert(
    !std::is_assignable_v<decltype((std::declval<engine::BoxCollider&>().size.x)), float>);
// The doubled parentheses make decltype give the type of the expression, reference included, so a
// writable coordinate would appear as float& and fail the check. Access by index is covered as
// well as access by name.
static_assert(
    !std::is_assignable_v<decltype((std::declval<engine::BoxCollider&>().center[0])), float>);
// The counterpart: whole vectors must stay assignable, so the checks above cannot pass merely
// because the setting is read-only.
static_assert(
    std::is_assignable_v<decltype((std::declval<engine::BoxCollider&>().size)), glm::vec3>);

// A setting assigned long after the component joined the world takes effect at the next step,
// whichever of many idle colliders it belongs to; assigning the value it already has changes
// nothing.
struct SettingCase {
  const char* name;
  std::function<void(GameObject& ground, GameObject& crate)> change;
  bool crate_falls;  ///< through the ground after the change
};

class SettingChangeTest : public PhysicsTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingChangeTest, TakesEffectAtTheNextStep) {
  // Odd ones are triggers, so both kinds are among the idle colliders; they stand at x = 40 and
  // beyond, clear of the 20 m ground.
  for (int i = 0; i < 30; ++i)
    box("Idle" + std::to_string(i), {40.f + 2.f * float(i), 0.f, 40.f}, {1.f, 1.f, 1.f}, i % 2);
  GameObject& ground = box("Ground", {0.f, 0.f, 0.f}, {20.f, 1.f, 20.f});
  GameObject& crate = body("Crate", {0.f, 1.f, 0.f});
  run(1.f);  // resting on the ground (still awake: Bullet lets a body sleep after 2 s)
  // Asserted first, because for a crate that was not resting a later fall would prove nothing.
  ASSERT_NEAR(crate.transform().position().y, 1.f, 0.05f) << GetParam().name;
  GetParam().change(ground, crate);
  run(0.5f);
  if (GetParam().crate_falls)
    EXPECT_LT(crate.transform().position().y, 0.f) << GetParam().name;
  else
    EXPECT_NEAR(crate.transform().position().y, 1.f, 0.05f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingChangeTest,
    ::testing::Values(SettingCase{"ground_made_a_trigger",
                                  [](GameObject& g, GameObject&) {
                                    g.get_component<BoxCollider>()->is_trigger = true;
                                  },
                                  true},
                      SettingCase{"ground_shrunk_to_one_side",
                                  [](GameObject& g, GameObject&) {
                                    auto& c = *g.get_component<BoxCollider>();
                                    // The ground now spans x from 4 to 6, while the crate covers
                                    // -0.5 to 0.5, so nothing is under it.
                                    c.size = glm::vec3(2.f, 1.f, 2.f);
                                    c.center = glm::vec3(5.f, 0.f, 0.f);
                                  },
                                  true},
                      SettingCase{"ground_center_shifted_in_place",
                                  [](GameObject& g, GameObject&) {
                                    // Shifted by 15, the 20 m ground spans 5 to 25 and no longer
                                    // reaches the crate. The compound assignment replaces the
                                    // vector whole.
                                    g.get_component<BoxCollider>()->center +=
                                        glm::vec3(15.f, 0.f, 0.f);
                                  },
                                  true},
                      SettingCase{"crate_made_a_trigger",
                                  [](GameObject&, GameObject& c) {
                                    c.get_component<BoxCollider>()->is_trigger = true;
                                  },
                                  true},
                      SettingCase{"same_values_assigned",
                                  [](GameObject& g, GameObject& c) {
                                    auto& box = *g.get_component<BoxCollider>();
                                    box.size = glm::vec3(box.size);
                                    box.is_trigger = false;
                                    c.get_component<RigidBody>()->mass = 1.f;
                                  },
                                  false}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

// Body settings assigned while it moves reach Bullet at the next step.
TEST_F(PhysicsTest, BodySettingsAssignedLaterReachBullet) {
  box("Ground", {0.f, 0.f, 0.f}, {20.f, 1.f, 20.f});
  GameObject& crate = body("Crate", {0.f, 1.f, 0.f});
  run(1.f);
  auto& rb = *crate.get_component<RigidBody>();
  rb.mass = 4.f;
  rb.linear_damping = 0.5f;
  rb.angular_damping = 0.25f;
  run(kTick);
  btRigidBody* b = rb.bullet_body();
  ASSERT_NE(b, nullptr);
  // Bullet stores the inverse of the mass, here 1 / 4.
  EXPECT_FLOAT_EQ(b->getInvMass(), 0.25f);
  EXPECT_FLOAT_EQ(b->getLinearDamping(), 0.5f);
  EXPECT_FLOAT_EQ(b->getAngularDamping(), 0.25f);
  rb.center_of_mass_offset = glm::vec3(0.f, -0.25f, 0.f);
  run(kTick);
  // The body is asked for again instead of using b, so the check holds even if the new offset made
  // a new Bullet body.
  ASSERT_NE(rb.bullet_body(), nullptr);
  // The Bullet frame sits at the new centre of mass.
  EXPECT_NEAR(rb.bullet_body()->getWorldTransform().getOrigin().y(),
              crate.transform().position().y - 0.25f, 1e-4f);
}

// A move queues a physics sync only where a stand-alone collider lies in the moved subtree;
// the count follows colliders added, switched off and carried to another parent.
TEST_F(PhysicsTest, AMoveQueuesASyncOnlyWithAColliderBelow) {
  GameObject& holder = engine.create_object("Holder");
  GameObject& spinner = engine.create_object("Spinner", &holder);
  GameObject& coin = box("Coin", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, true, &holder);
  GameObject& bare = engine.create_object("Bare");
  run(kTick);
  std::vector<ObjectRef>& moved = engine.internals().moved;
  auto queued_after = [&](GameObject& o) {
    // The step empties the list of earlier moves and edits, so what is found afterwards comes from
    // this rotation alone.
    run(kTick);
    // Bare is given the same rotation again in later calls and still has to queue, so an equal
    // value must not be skipped here.
    o.transform().set_local_rotation(glm::angleAxis(0.3f, glm::vec3(0.f, 1.f, 0.f)));
    return !moved.empty();
  };
  // A collider on the sibling Coin does not count: what matters is the moved object and what hangs
  // below it.
  EXPECT_FALSE(queued_after(spinner));
  EXPECT_FALSE(queued_after(bare));
  EXPECT_TRUE(queued_after(coin));
  EXPECT_TRUE(queued_after(holder));
  // Reparenting takes the collider out of Holder's count and adds it to Bare's, which the next two
  // checks show.
  coin.set_parent(&bare);
  EXPECT_FALSE(queued_after(holder));
  EXPECT_TRUE(queued_after(bare));
  coin.get_component<Collider>()->set_enabled(false);
  EXPECT_FALSE(queued_after(bare));
  coin.get_component<Collider>()->set_enabled(true);
  EXPECT_TRUE(queued_after(bare));
  engine.destroy_immediate(coin);
  EXPECT_FALSE(queued_after(bare));
  // A collider added under a subtree moved before is built where the subtree is now.
  holder.transform().set_position({0.f, 0.f, 30.f});
  run(kTick);
  GameObject& late = engine.create_object("Late", &spinner);
  late.add_component<BoxCollider>();
  RaycastHit hit;
  // Spinner has turned but never left its parent's origin, so Late sits at z = 30. The ray comes
  // without a step, so the collider must be built at that place when added.
  ASSERT_TRUE(engine.physics().raycast({0.f, 5.f, 30.f}, {0.f, -1.f, 0.f}, 10.f, hit));
  EXPECT_EQ(hit.collider->game_object().name(), "Late");
}

}  // namespace
