// CarSelection on a small level scene built in code: eight drivable cars (all off), a chase
// camera and one camera switcher per car.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/render.h"
#include "game/game.h"
#include "game/level/CameraChange.h"
#include "game/level/CarSelection.h"
#include "game/menu/MainMenu.h"
#include "tests/game/built_scene_fixture.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle.h"

namespace {

using engine::GameObject;
using engine::Handle;

// Checks how CarSelection turns MainMenu::carNumber into one active car, a chase camera target,
// boost limits and a camera switcher. build makes the scene and refills the fixture's handles, so
// after each load they point into the newest scene. Car number k sits at index k - 1 in cars_ and
// switchers_. Tests choose a number, load the scene or call the selection's methods directly, and
// then read the cars through those handles.
class CarSelectionTest : public game_test::BuiltSceneFixture {
 protected:
  void build(engine::Scene& s) override {
    engine::Engine& e = s.engine();
    auto& cam = e.create_object("MainCamera");
    cam.add_component<engine::Camera>();
    chase_ = cam.add_component<vehicle::ChaseCamera>();
    auto& sel = e.create_object("CarSelection").add_component<CarSelection>();
    sel.myCam = chase_;
    // Pointers to the numbered fields, so that the loop can fill car1 to car8 and their switchers
    // by index.
    std::array<Handle<GameObject>*, 8> cars = {&sel.car1, &sel.car2, &sel.car3, &sel.car4,
                                               &sel.car5, &sel.car6, &sel.car7, &sel.car8};
    std::array<Handle<CameraChange>*, 8> switchers = {&sel.Cams_1, &sel.Cams_2, &sel.Cams_3,
                                                      &sel.Cams_4, &sel.Cams_5, &sel.Cams_6,
                                                      &sel.Cams_7, &sel.Cams_8};
    for (int i = 0; i < 8; ++i) {
      vehicle::CarLook look;
      look.name = "Car" + std::to_string(i + 1);
      look.shape = i;
      look.cameras = false;
      GameObject& car = vehicle::build_car(e, look);
      // Cars stand 6 units apart along x, the last at 42, which keeps them clear of each other and
      // well inside the ground.
      car.transform().set_position({6.f * static_cast<float>(i), 1.f, 0.f});
      auto& cc = car.add_component<CameraChange>();
      for (auto* h : {&cc.cam1, &cc.cam2, &cc.cam3}) {
        auto& c = e.create_object("view", &car);
        c.add_component<engine::Camera>();
        c.set_active(false);
        *h = c;
      }
      // The eight switchers share the one chase camera object as their fourth view.
      cc.mainCam = cam;
      // Car 3 is authored on: a selection that must change nothing leaves it on.
      car.set_active(i == 2);
      cars_[i] = car;
      *cars[i] = car;
      *switchers[i] = cc;
      switchers_[i] = cc;
    }
    selection_ = sel;
    auto& ground = e.create_object("Ground");
    // Centred at y -0.5 and one unit high, the slab has its top at y 0, one unit below the cars'
    // positions.
    ground.transform().set_position({0.f, -0.5f, 0.f});
    ground.transform().set_local_scale({200.f, 1.f, 200.f});
    ground.add_component<engine::BoxCollider>();
  }

  void load(int car_number) {
    // Set before the load, because the selection made as the scene starts reads it.
    MainMenu::carNumber = car_number;
    engine_->load_scene_now(1);
    frames(1);
  }
  // Character i stands for car i + 1, so "00100000" means that car 3 alone is on.
  std::string active_cars() const {
    std::string s;
    for (const auto& c : cars_) s += c->active_self() ? '1' : '0';
    return s;
  }
  // Takes a car number from 1 to 8, not an index; 0 would read before the array.
  vehicle::CarController* controller(int car_number) const {
    return cars_[car_number - 1]->get_component<vehicle::CarController>();
  }

  std::array<Handle<GameObject>, 8> cars_;
  std::array<Handle<CameraChange>, 8> switchers_;
  Handle<vehicle::ChaseCamera> chase_;
  Handle<CarSelection> selection_;
};

TEST_F(CarSelectionTest, OnlyTheChosenCarIsOnAndTheCameraFollowsIt) {
  for (int k = 1; k <= 8; ++k) {
    load(k);
    std::string expected(8, '0');
    expected[k - 1] = '1';
    EXPECT_EQ(active_cars(), expected) << "car " << k;
    ASSERT_TRUE(controller(k));
    EXPECT_EQ(chase_->playerCar.get(), controller(k)) << "car " << k;
    EXPECT_EQ(selection_->myCar.get(), controller(k)) << "car " << k;
  }
}

TEST_F(CarSelectionTest, ACarNumberOutsideOneToEightChangesNothing) {
  for (int k : {0, 9, -1}) {
    load(k);
    EXPECT_EQ(active_cars(), "00100000") << "car " << k;
    EXPECT_FALSE(chase_->playerCar) << "car " << k;
    EXPECT_FALSE(selection_->myCar) << "car " << k;
  }
  // A later selection (the trial car) still works, and a bad one after it keeps the target.
  MainMenu::carNumber = 6;
  // Called again without a reload: it must switch car 3 off as well as car 6 on. The following 12
  // must then leave both the cars and the camera target as they are.
  selection_->CarSelect();
  EXPECT_EQ(active_cars(), "00000100");
  MainMenu::carNumber = 12;
  selection_->CarSelect();
  EXPECT_EQ(active_cars(), "00000100");
  EXPECT_EQ(chase_->playerCar.get(), controller(6));
}

TEST_F(CarSelectionTest, BoostRaisesTheLimitsAndReleaseSettlesAtFiftyAndTwoThousand) {
  load(4);
  vehicle::CarController& car = *controller(4);
  // 80 and 2500 differ from both the boosted and the released values, so the checks show that
  // release settles at fixed numbers and does not restore what the car had.
  car.maxspeed = 80.f;
  car.engineTorque = 2500.f;
  controller(5)->engineTorque = 1234.f;
  selection_->NitroSpeed_Down();
  EXPECT_EQ(car.maxspeed, 100.f);
  EXPECT_EQ(car.speed, 100.f);
  EXPECT_EQ(car.engineTorque, 4000.f);
  // Boost has just set the speed to 100. Changing it to 77 reveals whether release writes the
  // speed too; it must not.
  car.speed = 77.f;
  selection_->NitroSpeed_Up();
  EXPECT_EQ(car.maxspeed, 50.f);
  EXPECT_EQ(car.engineTorque, 2000.f);
  EXPECT_EQ(car.speed, 77.f);
  // The other cars keep their own values.
  EXPECT_EQ(controller(5)->engineTorque, 1234.f);
}

TEST_F(CarSelectionTest, TheCameraSwitchUsesTheDrivenCarsSwitcher) {
  load(5);
  selection_->CamChange();
  EXPECT_TRUE(switchers_[4]->cam1->active_self());
  // camNo starts at 1 and names the next view, so one use turns cam1 on and moves it to 2.
  EXPECT_EQ(switchers_[4]->camNo, 2);
  for (int i = 0; i < 8; ++i) {
    if (i != 4) {
      EXPECT_EQ(switchers_[i]->camNo, 1) << "car " << i + 1;
    }
  }
  MainMenu::carNumber = 0;
  selection_->CamChange();
  // Still the single message from the first switch: with car number 0 no switcher is called.
  EXPECT_EQ(engine_->log().count("Change Camera"), 1u);
}

}  // namespace
