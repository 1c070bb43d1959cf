// The menu scene as built for the game: every reference of the controller wired, the showroom
// cars parked and distinct, each car's controls on its own display, the mode overlays.
#include "game/scenes/menu_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/ui.h"
#include "game/menu/MainMenu.h"
#include "game/menu/RotateCar.h"
#include "game/menu/UnlockGameModeForADay.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle.h"

namespace {

using engine::GameObject;
using engine::Handle;

// Builds the game's own menu scene without ads and inspects the result, in contrast to tests that
// assemble a reduced menu by hand. Each test gets a fresh engine that has loaded scene 0 and run
// one frame, so start-up code has finished before the first check. Some tests only read the
// wiring, while others drive the menu through MenuSelection() and CarNumberIncrease() and look at
// what the scene shows. The controller is reached through its static Instance, which is why
// process state is reset on both sides of a test.
class MenuScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::reset_process_state();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    engine_->register_scene(0, [](engine::Scene& s) {
      game::build_menu_scene(s, game::MenuSceneOptions{.with_ads = false});
    });
    engine_->load_scene_now(0);
    engine_->step_frame(1.f / 60.f);
  }
  void TearDown() override {
    engine_.reset();
    engine::reset_process_state();
  }
  MainMenu& menu() { return *MainMenu::Instance.get(); }

  engine::MemorySaveStore prefs_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(MenuScene, EveryObjectReferenceIsWired) {
  MainMenu& m = menu();
  // Panels are addressed by child index, so an extra or missing direct child of the controller
  // would matter.
  EXPECT_EQ(m.game_object().child_count(), 15u);
  const std::vector<const Handle<GameObject>*> objects = {
      &m.car1,         &m.car2,          &m.car3,       &m.car4,         &m.car5,
      &m.car6,         &m.car7,          &m.car8,       &m.progress_1,   &m.progress_2,
      &m.progress_3,   &m.progress_4,    &m.progress_5, &m.progress_6,   &m.progress_7,
      &m.progress_8,   &m.purchase1,     &m.purchase2,  &m.purchase3,    &m.purchase4,
      &m.purchase5,    &m.purchase6,     &m.purchase7,  &m.MidPoint,     &m.leftPos,
      &m.rightPos,     &m.left,          &m.right,      &m.SoundOn,      &m.SoundOff,
      &m.SoundOnImg,   &m.SoundOffImage, &m.mainClip,   &m.selectionCam, &m.LiveMenu,
      &m.carCam,       &m.noInternet,    &m.RimPanel,   &m.RimsButton,   &m.RimPanelBack,
      &m.loadingAds,   &m.notEnoughMsg,  &m.successMsg, &m.coinsMsg,     &m.tryCarWithAd1,
      &m.tryCarWithAd2};
  // The failure message gives the position in the list above, counted from 0: field 23 is
  // MidPoint.
  for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_TRUE(*objects[i]) << "field " << i;
  EXPECT_TRUE(m.totalCoins);
  EXPECT_TRUE(m.CoinsCars);
  EXPECT_TRUE(m.clickSound);
  EXPECT_TRUE(m.selectButton);
  EXPECT_EQ(m.vehicleData.size(), 8u);
}

TEST_F(MenuScene, EachCarsControlsSitOnItsOwnDisplay) {
  MainMenu& m = menu();
  const Handle<GameObject>* displays[8] = {&m.progress_1, &m.progress_2, &m.progress_3,
                                           &m.progress_4, &m.progress_5, &m.progress_6,
                                           &m.progress_7, &m.progress_8};
  const Handle<GameObject>* buys[7] = {&m.purchase1, &m.purchase2, &m.purchase3, &m.purchase4,
                                       &m.purchase5, &m.purchase6, &m.purchase7};
  // Car 1 has no purchase control, so the numbering is shifted by one: purchase1 sits on
  // progress_2 and purchase7 on progress_8.
  for (int i = 0; i < 7; ++i) EXPECT_EQ((*buys[i])->parent(), displays[i + 1]->get());
  EXPECT_EQ(m.tryCarWithAd1->parent(), m.progress_2.get());
  EXPECT_EQ(m.tryCarWithAd2->parent(), m.progress_3.get());
}

TEST_F(MenuScene, ShowroomCarsAreParkedDistinctAndRimmed) {
  MainMenu& m = menu();
  std::set<std::string> bodies;
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    // Entry k - 1 must describe car k; the next line checks that the stored index agrees with the
    // position.
    GameObject& car = *m.vehicleData[k - 1].Car;
    EXPECT_EQ(m.vehicleData[k - 1].CarIndex, k);
    ASSERT_EQ(m.vehicleData[k - 1].tireParents.size(), 4u);
    // Three is the number of rim variants; a wheel may have further children.
    for (const auto& wheel : m.vehicleData[k - 1].tireParents) EXPECT_GE(wheel->child_count(), 3u);
    ASSERT_TRUE(car.get_component<engine::RigidBody>());
    // A kinematic body is not moved by forces or gravity, and with the driving controller disabled
    // the car's pose is left to the showroom.
    EXPECT_TRUE(car.get_component<engine::RigidBody>()->is_kinematic());
    EXPECT_FALSE(car.get_component<vehicle::CarController>()->enabled());
    EXPECT_TRUE(car.get_component<RotateCar>()->isBool);
    // The shape: the names and sizes of the body's parts.
    std::string shape;
    // A car without a Body adds an empty text, which still counts as one shape. Positions and
    // colours are not part of the text, so cars that differ only in those count as equal.
    if (GameObject* body = car.find_child("Body"))
      for (const auto& part : body->children()) {
        const glm::vec3 s = part->transform().local_scale();
        shape += part->name() + std::to_string(s.x) + std::to_string(s.y) + std::to_string(s.z);
      }
    bodies.insert(shape);
  }
  // The set drops duplicates, so eight entries mean that no two cars share a shape.
  EXPECT_EQ(bodies.size(), 8u);
}

TEST_F(MenuScene, ShownCarStandsAtTheMiddleSpot) {
  engine_->step_frame(1.f / 60.f);
  menu().MenuSelection("play");
  // Goes from car 1 to car 2; the 120 frames that follow give it two seconds to reach the middle
  // spot.
  menu().CarNumberIncrease();
  for (int i = 0; i < 120; ++i) engine_->step_frame(1.f / 60.f);
  const glm::vec3 car = menu().car2->transform().position();
  const glm::vec3 mid = menu().MidPoint->transform().position();
  EXPECT_NEAR(glm::length(car - mid), 0.f, 1e-3f);
  // On its wheels: the spot is at ride height above the showroom floor.
  const float floor_y = menu().MidPoint->parent()->transform().position().y;
  EXPECT_NEAR(mid.y - floor_y, vehicle::CarDimensions::kRideHeight, 1e-3f);
}

TEST_F(MenuScene, ModeButtonsOpenWhenTheModePanelShows) {
  GameObject& modes = *menu().panel(14);
  // btn_checkpoint is left out here because only these four are expected to start locked; it joins
  // the list once the panel is open.
  for (const char* name : {"btn_challenging", "btn_timermode", "btn_bonus", "btn_free"}) {
    SCOPED_TRACE(name);
    GameObject& b = *modes.find_child(name);
    EXPECT_FALSE(b.get_component<engine::Button>()->enabled());  // locked until shown
    ASSERT_TRUE(b.get_component<UnlockGameModeForADay>());
  }
  // The mode panel is reached in two steps, through the showroom. No frame is stepped afterwards,
  // so the buttons must open as the panel is activated.
  menu().MenuSelection("play");
  menu().MenuSelection("select");
  for (const char* name :
       {"btn_checkpoint", "btn_challenging", "btn_timermode", "btn_bonus", "btn_free"}) {
    SCOPED_TRACE(name);
    GameObject& b = *modes.find_child(name);
    EXPECT_TRUE(b.get_component<engine::Button>()->is_interactable());
    EXPECT_TRUE(b.get_component<engine::Button>()->enabled());
    // The overlay is checked only where a Lock child exists, so a button without one passes on its
    // own state alone.
    if (GameObject* lock = b.find_child("Lock")) {
      const auto* overlay = lock->get_component<engine::CanvasGroup>();
      EXPECT_EQ(overlay->alpha, 0.f);
      EXPECT_FALSE(overlay->blocks_raycasts);
    }
  }
}

}  // namespace
