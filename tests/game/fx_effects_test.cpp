// The level's effects in the real level scene: a taken coin sparkles, a fire crash plays its
// particles and gives every one back to the pools, sliding wheels leave a bounded trail of
// marks, the car's shadow lies on the road, and the finish fireworks burst around the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/fx/CarShadow.h"
#include "game/fx/Firework.h"
#include "game/fx/ParticlePool.h"
#include "game/fx/SkidMarks.h"
#include "game/level/PlayerScript.h"
#include "game/track/autopilot.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace {

using engine::GameObject;

class EffectsTest : public game_test::GameFixture {
 protected:
  void play(const std::vector<const char*>& words) {
    ASSERT_NO_FATAL_FAILURE(enter_level(words));
    frames(2);
  }
  GameObject* car() {
    std::vector<vehicle::CarController*> cars;
    eng().find_objects_of_type(cars);
    return cars.empty() ? nullptr : &cars.front()->game_object();
  }
  fx::ParticlePool& pool(const char* name) {
    GameObject* o = find(std::string("Effects/") + name);
    EXPECT_NE(o, nullptr) << name;
    return *o->get_component<fx::ParticlePool>();
  }
  int live_particles() {
    int n = 0;
    for (const char* p : {"Fireball", "Debris", "CrashSmoke", "Sparkle", "Celebration"})
      n += pool(p).live();
    return n;
  }
};

TEST(ParticlePoolTest, WakesAtMostItsCapacityAndTakesEveryParticleBack) {
  engine::Engine e;
  fx::ParticlePool* pool = nullptr;
  e.register_scene(
      0, [&](engine::Scene&) { pool = &fx::make_particle_pool(e, nullptr, "Pool", 4, "Unlit"); });
  e.load_scene_now(0);
  fx::Burst b;
  b.life = 0.5f;
  b.velocity = {0.f, 3.f, 0.f};
  EXPECT_EQ(pool->emit(b, 3), 3);
  EXPECT_EQ(pool->emit(b, 3), 1);  // only one was left sleeping
  EXPECT_EQ(pool->live(), 4);
  e.step_frame(0.25f);
  int awake = 0;
  for (const auto& ch : pool->game_object().children()) {
    if (!ch->active_self()) continue;
    ++awake;
    EXPECT_GT(ch->transform().position().y, 0.5f);  // flew up
  }
  EXPECT_EQ(awake, 4);
  e.step_frame(0.3f);
  EXPECT_EQ(pool->live(), 0);
  for (const auto& ch : pool->game_object().children()) EXPECT_FALSE(ch->active_self());
  EXPECT_EQ(pool->emit(b, 2), 2);  // reused
  EXPECT_EQ(pool->capacity(), 4);
}

TEST_F(EffectsTest, TakenCoinSparklesAndTheSparklesGoBack) {
  play({"play", "select", "checkpoint", "level11"});
  GameObject* coin = find("Levels/Level11/Coins/Coin1");
  ASSERT_NE(coin, nullptr);
  ASSERT_NE(coin->find_child("Spin"), nullptr);  // the spinning disc
  ASSERT_EQ(pool("Sparkle").live(), 0);
  car()->get_component<PlayerScript>()->OnTriggerEnter(*coin->get_component<engine::BoxCollider>());
  EXPECT_FALSE(coin->active_self());
  EXPECT_GT(pool("Sparkle").live(), 5);
  run_for(1.f);
  EXPECT_EQ(pool("Sparkle").live(), 0);
}

TEST_F(EffectsTest, FireCrashPlaysParticlesThatAllReturnToThePools) {
  play({"play", "select", "checkpoint", "level11"});
  GameObject* fire = find("Levels/Level11/Hazards/Fire1");
  ASSERT_NE(fire, nullptr);
  GameObject* c = car();
  c->get_component<PlayerScript>()->OnTriggerEnter(*fire->get_component<engine::BoxCollider>());
  frames(1);
  EXPECT_GT(pool("Fireball").live(), 0);
  EXPECT_GT(pool("Debris").live(), 10);
  // Nothing the size of the car covers it: the biggest fireball stays a few metres across.
  float biggest = 0.f;
  for (int i = 0; i < 40; ++i) {
    for (const auto& ch : find("Effects/Fireball")->children())
      if (ch->active_self()) biggest = std::max(biggest, ch->transform().local_scale().x);
    frames(1);
  }
  EXPECT_GT(biggest, 1.f);
  EXPECT_LT(biggest, 3.5f);
  run_for(0.6f);
  EXPECT_GT(pool("CrashSmoke").live(), 0);  // the smoke follows a second after the blast
  run_for(4.f);
  EXPECT_EQ(live_particles(), 0);
  EXPECT_TRUE(shown("LevelCanvas/levelFailPanel"));
}

TEST_F(EffectsTest, SlidingLeavesMarksOnTheRoadAndTheirNumberIsBounded) {
  play({"play", "select", "checkpoint", "level1"});
  GameObject* c = car();
  auto* marks = c->get_component<fx::SkidMarks>();
  auto* body = c->get_component<engine::RigidBody>();
  ASSERT_TRUE(marks && body);
  run_for(1.f);  // settled on its wheels at the start
  EXPECT_EQ(marks->laid(), 0);
  EXPECT_FALSE(marks->marking());
  // Sideways, as in a spin: the car is pushed across its own heading every step.
  const glm::vec3 side = c->transform().rotation() * glm::vec3(1.f, 0.f, 0.f);
  int marking_frames = 0;
  for (int i = 0; i < 20; ++i) {
    body->set_velocity(side * 8.f);
    frames(1);
    if (marks->marking()) ++marking_frames;
  }
  EXPECT_GT(marking_frames, 10);
  EXPECT_GT(marks->shown(), 0);
  for (const auto& ch : find("CarMarks/SkidMarks")->children()) {
    if (!ch->active_self()) continue;
    EXPECT_NEAR(ch->transform().position().y, c->transform().position().y, 1.5f);
  }
  // A long slide, to and fro across the road, reuses the oldest strips.
  for (int i = 0; i < 600 && marks->laid() <= marks->capacity() + 10; ++i) {
    body->set_velocity(side * (i % 30 < 15 ? 8.f : -8.f));
    frames(1);
  }
  EXPECT_GT(marks->laid(), marks->capacity());
  EXPECT_EQ(marks->shown(), marks->capacity());
}

TEST_F(EffectsTest, MarksStayDarkForAWhileThenFadeAway) {
  play({"play", "select", "checkpoint", "level1"});
  GameObject* c = car();
  auto* marks = c->get_component<fx::SkidMarks>();
  auto* body = c->get_component<engine::RigidBody>();
  ASSERT_TRUE(marks && body);
  run_for(1.f);
  const glm::vec3 side = c->transform().rotation() * glm::vec3(1.f, 0.f, 0.f);
  // To and fro across the road, then stopped where it started (on the road).
  for (int i = 0; i < 20; ++i) {
    body->set_velocity(side * (i < 10 ? 8.f : -8.f));
    frames(1);
  }
  body->set_velocity(glm::vec3(0.f));
  for (int i = 0; i < 300 && marks->marking(); ++i) frames(1);
  ASSERT_FALSE(marks->marking());
  ASSERT_GT(marks->shown(), 0);
  // The darkest strip on the road, as the player sees it.
  auto darkest = [&] {
    float a = 0.f;
    for (const auto& ch : find("CarMarks/SkidMarks")->children())
      if (ch->active_self())
        a = std::max(a, ch->get_component<engine::MeshRenderer>()->shared_material()->color().a);
    return a;
  };
  EXPECT_NEAR(darkest(), marks->opacity, 1e-4f);
  run_for(marks->hold * 0.5f);
  EXPECT_NEAR(darkest(), marks->opacity, 1e-4f);
  run_for(marks->hold * 0.5f + marks->fade * 0.5f);
  EXPECT_GT(darkest(), marks->opacity * 0.2f);
  EXPECT_LT(darkest(), marks->opacity * 0.8f);
  run_for(marks->fade * 0.5f + 0.5f);
  // Gone by age, on the same car still standing on the road (not by a reload of the level).
  ASSERT_EQ(car(), c);
  EXPECT_GT(marks->laid(), 0);
  EXPECT_EQ(marks->shown(), 0);
}

TEST_F(EffectsTest, StraightDrivingLeavesNoMarksAndTheShadowLiesUnderTheCar) {
  play({"play", "select", "checkpoint", "level1"});
  game::set_autopilot(eng(), true);
  run_for(3.f);
  GameObject* c = car();
  EXPECT_EQ(c->get_component<fx::SkidMarks>()->laid(), 0);
  auto* shadow = c->get_component<fx::CarShadow>();
  ASSERT_TRUE(shadow);
  EXPECT_TRUE(shadow->on_ground());
  GameObject* patch = shadow->patch.get();
  ASSERT_TRUE(patch && patch->active_self());
  const glm::vec3 p = patch->transform().position(), at = c->transform().position();
  EXPECT_LT(p.y, at.y);
  EXPECT_LT(glm::length(glm::vec2(p.x - at.x, p.z - at.z)), 2.f);
  game::set_autopilot(eng(), false);
}

TEST_F(EffectsTest, FinishFireworksBurstAroundTheCarNotAtTheWorldOrigin) {
  play({"play", "select", "checkpoint", "level1"});
  game::set_autopilot(eng(), true);
  for (int i = 0; i < 60 * 120 && shown("LevelCanvas/GamePlayButtons"); ++i) frames(1);
  ASSERT_FALSE(shown("LevelCanvas/GamePlayButtons"));  // the finish show began
  run_for(3.f);
  const glm::vec3 at = car()->transform().position();
  int launchers = 0;
  for (const auto& ch : eng().find_with_tag("fireworks")->children()) {
    if (!ch->active_self()) continue;
    ++launchers;
    const glm::vec3 p = ch->transform().position();
    EXPECT_LT(glm::length(p - at), 40.f) << ch->name();
    EXPECT_GT(p.y, at.y + 3.f) << ch->name();
    EXPECT_GE(ch->get_component<fx::Firework>()->bursts(), 1) << ch->name();
  }
  EXPECT_EQ(launchers, 4);
  // Past the finish gate nothing is left to drive.
  EXPECT_EQ(find("LevelCanvas/Gauges/Progress/ToGo")->get_component<engine::Text>()->text(), "0 m");
  EXPECT_GT(pool("Celebration").live(), 20);
  game::set_autopilot(eng(), false);
}

}  // namespace
