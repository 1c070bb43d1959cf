// Steady driving must not touch the heap: a car on a track of boxes with coins to pass through,
// followed by the chase camera. Counts both operator new and Bullet's own allocator while armed.
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "tests/support/counting_allocator.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle.h"

namespace {

using namespace engine;

// Picks the coin up as the game does: the coin's object goes inactive on the first touch.
class Pickup final : public Component {
 public:
  void OnTriggerEnter(Collider&) override { game_object().set_active(false); }
};

TEST(SteadyDrivingTest, AllocatesNothingOnTheHeap) {
  btAlignedAllocSetCustom(alloc_count::counted_malloc, alloc_count::counted_free);
  {
    MemorySaveStore store;
    Engine engine;
    engine.set_prefs(&store);
    GameObject* car = nullptr;
    std::vector<Handle<GameObject>> coins;
    engine.register_scene(0, [&](Scene&) {
      for (int r = 0; r < 30; ++r) {
        float z = float(r) * 10.f;
        GameObject& road = engine.create_object("Road");
        road.transform().set_position({0.f, -0.5f, z});
        road.add_component<BoxCollider>().size = {10.f, 1.f, 10.2f};
        GameObject& coin = engine.create_object("Coin");
        coin.transform().set_position({0.f, 1.f, z + 5.f});
        auto& c = coin.add_component<BoxCollider>();
        c.is_trigger = true;
        // Every other coin is picked up on the way: colliders leaving the world mid-drive.
        if (r % 2) coin.add_component<Pickup>();
        coins.emplace_back(coin);
      }
      car = &vehicle::build_car(engine, vehicle::CarLook{});
      car->transform().set_position({0.f, 1.f, 0.f});
      GameObject& cam = engine.create_object("MainCamera");
      cam.add_component<vehicle::ChaseCamera>().playerCar =
          car->get_component<vehicle::CarController>();
    });
    engine.load_scene_now(0);
    engine.set_rendering_enabled(false);
    vehicle::external_input() = {};
    vehicle::external_input().throttle = 1.f;
    for (int i = 0; i < 180; ++i) engine.step_frame(1.f / 60.f);
    const float z_before = car->transform().position().z;
    auto picked = [&coins] {
      int n = 0;
      for (const Handle<GameObject>& coin : coins)
        if (coin && !coin->active_self()) ++n;
      return n;
    };
    const int picked_before = picked();

    alloc_count::allocations = 0;
    alloc_count::armed = true;
    for (int i = 0; i < 180; ++i) engine.step_frame(1.f / 60.f);
    alloc_count::armed = false;

    EXPECT_EQ(alloc_count::allocations.load(), 0);
    // It really drove past coins and boxes meanwhile, and picked some up.
    EXPECT_GT(car->transform().position().z - z_before, 30.f);
    EXPECT_GT(picked() - picked_before, 0);
    vehicle::external_input() = {};
  }
  btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
