// Rims: variants per wheel, the stored choice per car, the showroom and the level-scene hook.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs.h"
#include "engine/process_state.h"
#include "game/level/CarSelection.h"
#include "menu_fixture.h"

namespace menu_test {
namespace {

class Rims : public MenuFixture {
 protected:
  // The rim index shown on a wheel, -1 when none, -2 when several.
  int shown_rim(int car_number, int w) {
    GameObject& wh = wheel(car_number, w);
    int found = -1;
    for (std::size_t c = 0; c < wh.child_count(); ++c) {
      if (!wh.child(c)->active_self()) continue;
      found = found == -1 ? static_cast<int>(c) : -2;
    }
    return found;
  }
  void expect_rim_everywhere(int car_number, int rim) {
    for (int w = 0; w < 4; ++w) EXPECT_EQ(shown_rim(car_number, w), rim) << "wheel " << w;
  }
};

TEST_F(Rims, RecordFindsEveryWheelOfACar) {
  launch();
  VehicleData v = VehicleData::from_car(car(3), 3);
  ASSERT_EQ(v.tireParents.size(), 4u);
  for (int w = 0; w < 4; ++w) EXPECT_EQ(v.tireParents[w].get(), &wheel(3, w));
  EXPECT_EQ(v.CarIndex, 3);
}

TEST_F(Rims, RimChangeShowsExactlyTheChosenVariant) {
  launch();
  VehicleData v = VehicleData::from_car(car(2), 2);
  struct Case {
    int rim;
    int expected;  // -1 = every variant hidden
  };
  for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{1, 1}, Case{3, -1}, Case{-1, -1}}) {
    SCOPED_TRACE(c.rim);
    v.RimChange(c.rim);
    expect_rim_everywhere(2, c.expected);
  }
}

TEST_F(Rims, SetRimStoresWithoutShowingAndDataLoaderShowsTheStoredRim) {
  launch();
  VehicleData v = VehicleData::from_car(car(6), 6);
  v.SetRim(6, 2);
  EXPECT_EQ(prefs_.get_int("CurrentRim6"), 2);
  expect_rim_everywhere(6, 0);
  v.DataLoader(6);
  expect_rim_everywhere(6, 2);
  v.DataLoader(5);  // never chosen: variant 0
  expect_rim_everywhere(6, 0);
}

TEST_F(Rims, ShowroomShowsAndStoresTheChoiceOfTheShownCar) {
  launch();
  menu().MenuSelection("play");
  MainMenu::carNumber = 4;
  menu().SelectCar();
  menu().RimSelect(1);
  expect_rim_everywhere(4, 1);
  expect_rim_everywhere(5, 0);
  EXPECT_EQ(prefs_.get_int("CurrentRim4"), 1);
  EXPECT_FALSE(prefs_.has_key("CurrentRim5"));

  // After a relaunch the showroom shows the stored rim whenever car 4 is shown.
  relaunch({});
  expect_rim_everywhere(4, 0);  // scene default until shown
  menu().MenuSelection("play");
  menu().CarNumberIncrease();
  menu().CarNumberIncrease();
  menu().CarNumberIncrease();
  EXPECT_EQ(MainMenu::carNumber, 4);
  expect_rim_everywhere(4, 1);
}

TEST_F(Rims, TheReturnAfterTheLastLevelShowsTheStoredRim) {
  // Next after the last level of a list comes back over the showroom camera, on car 1.
  for (MainMenu::mode mode : {MainMenu::checkpoint, MainMenu::challenging}) {
    SCOPED_TRACE(static_cast<int>(mode));
    prefs_.set_int("CurrentRim1", 2);
    reset_process();
    MainMenu::isNext = true;
    MainMenu::myMode = mode;
    MainMenu::levelNo = mode == MainMenu::checkpoint ? 20 : 10;
    MainMenu::carNumber = 4;  // a trial car the level handed back
    launch();
    EXPECT_EQ(MainMenu::carNumber, 1);
    expect_rim_everywhere(1, 2);
    expect_rim_everywhere(4, 0);
  }
}

TEST_F(Rims, LevelSceneHookAppliesTheStoredRim) {
  launch();
  prefs_.set_int("CurrentRim7", 2);
  apply_stored_rims(car(7), 7);
  expect_rim_everywhere(7, 2);
  apply_stored_rims(car(8), 8);
  expect_rim_everywhere(8, 0);
}

}  // namespace
}  // namespace menu_test

namespace {

// The level scene's car selector shows the rim stored for the driven car.
TEST(RimsInLevel, CarSelectionShowsTheStoredRimOfTheDrivenCar) {
  engine::reset_process_state();
  engine::MemorySaveStore prefs;
  prefs.set_int("CurrentRim5", 1);
  engine::Engine eng;
  eng.set_prefs(&prefs);
  std::array<engine::Handle<engine::GameObject>, 8> cars;
  eng.register_scene(1, [&](engine::Scene&) {
    CarSelection& sel = eng.create_object("CarSelection").add_component<CarSelection>();
    engine::Handle<engine::GameObject>* fields[8] = {&sel.car1, &sel.car2, &sel.car3, &sel.car4,
                                                     &sel.car5, &sel.car6, &sel.car7, &sel.car8};
    for (int k = 1; k <= 8; ++k) {
      engine::GameObject& car = eng.create_object("Car" + std::to_string(k));
      car.set_active(false);
      engine::GameObject& wheel = eng.create_object("Wheel_FL", &car);
      for (int r = 0; r < 3; ++r)
        eng.create_object("Rim" + std::to_string(r), &wheel).set_active(r == 0);
      cars[k - 1] = car;
      *fields[k - 1] = car;
    }
  });
  MainMenu::carNumber = 5;
  eng.load_scene_now(1);
  eng.step_frame(1.f / 60.f);
  engine::GameObject& wheel = *cars[4]->find_child("Wheel_FL");
  EXPECT_TRUE(cars[4]->active_self());
  EXPECT_FALSE(wheel.child(0)->active_self());
  EXPECT_TRUE(wheel.child(1)->active_self());
  EXPECT_FALSE(wheel.child(2)->active_self());
  engine::reset_process_state();
}

}  // namespace
