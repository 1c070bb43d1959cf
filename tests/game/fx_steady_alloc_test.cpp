// A steady frame of a level with its effects running allocates nothing: fires burning, a crash
// blast and smoke in flight, coin sparkles, skid marks being laid, the shadow and the HUD
// gauges updating, all in the real level scene. Every global allocation is counted while armed.
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics.h"
#include "game/fx/Explosion.h"
#include "game/fx/ParticlePool.h"
#include "game/fx/SkidMarks.h"
#include "game/fx/effects_setup.h"
#include "game/track/autopilot.h"
#include "tests/game/scene_fixture.h"
#include "tests/support/counting_allocator.h"
#include "vehicle/vehicle.h"

namespace {

class EffectsSteadyFrameTest : public game_test::GameFixture {};

TEST_F(EffectsSteadyFrameTest, EffectsInFlightAllocateNothing) {
  btAlignedAllocSetCustom(alloc_count::counted_malloc, alloc_count::counted_free);
  ASSERT_NO_FATAL_FAILURE(enter_level({"play", "select", "checkpoint", "level11"}));
  std::vector<vehicle::CarController*> cars;
  eng().find_objects_of_type(cars);
  ASSERT_FALSE(cars.empty());
  engine::GameObject& car = cars.front()->game_object();
  auto* body = car.get_component<engine::RigidBody>();
  auto* blast = car.find_child("Explosion")->get_component<fx::Explosion>();
  auto* smoke = car.find_child("Particles")->get_component<fx::Explosion>();
  auto* sparkles = find("Effects/Sparkle")->get_component<fx::ParticlePool>();
  auto* marks = car.get_component<fx::SkidMarks>();
  const glm::vec3 side = car.transform().rotation() * glm::vec3(1.f, 0.f, 0.f);

  // One round of everything first: the first showing of an effect may size its buffers.
  auto round = [&](int frames_in_round) {
    blast->play();
    smoke->play();
    fx::coin_sparkle(sparkles, car.transform().position() + glm::vec3(0.f, 1.f, 2.f));
    for (int i = 0; i < frames_in_round; ++i) {
      body->set_velocity(side * (i % 30 < 15 ? 7.f : -7.f));
      frames(1);
    }
  };
  run_for(2.f);
  // Warm-up: every strip of the ring and every particle has been shown once.
  for (int i = 0; i < 6 && marks->laid() <= marks->capacity(); ++i) round(120);
  round(120);
  ASSERT_GT(marks->laid(), marks->capacity());
  const int laid_before = marks->laid();

  alloc_count::allocations = 0;
  alloc_count::armed = true;
  round(120);
  alloc_count::armed = false;
  btAlignedAllocSetCustom(nullptr, nullptr);

  EXPECT_EQ(alloc_count::allocations.load(), 0);
  // The effects really ran meanwhile.
  EXPECT_GT(marks->laid(), laid_before);
  EXPECT_GT(find("Effects/Debris")->get_component<fx::ParticlePool>()->live() +
                find("Effects/CrashSmoke")->get_component<fx::ParticlePool>()->live(),
            0);
}

}  // namespace
