// The showroom's stat bars on the menu scene as built for the game: each car's display reads
// its own stats from the roster, the best car fills a bar, and browsing shows the shown car's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/process_state.h"
#include "engine/ui.h"
#include "game/game.h"
#include "game/menu/MainMenu.h"
#include "game/scenes/car_lineup.h"
#include "game/scenes/menu_scene.h"
#include "vehicle/vehicle.h"

namespace {

using engine::GameObject;

class ShowroomStats : public ::testing::Test {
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
  GameObject& display(int car) {
    const engine::Handle<GameObject>* displays[8] = {
        &menu().progress_1, &menu().progress_2, &menu().progress_3, &menu().progress_4,
        &menu().progress_5, &menu().progress_6, &menu().progress_7, &menu().progress_8};
    return *displays[car - 1]->get();
  }
  GameObject& car_object(int car) {
    const engine::Handle<GameObject>* cars[8] = {&menu().car1, &menu().car2, &menu().car3,
                                                 &menu().car4, &menu().car5, &menu().car6,
                                                 &menu().car7, &menu().car8};
    return *cars[car - 1]->get();
  }
  // The share of its bar that a row's fill spans on car `car`'s display.
  float fill(int car, const char* row) {
    GameObject* bar = display(car).find_descendant(std::string(row) + "Bar");
    EXPECT_NE(bar, nullptr) << row;
    if (!bar) return -1.f;
    GameObject* f = bar->find_child("Fill");
    EXPECT_NE(f, nullptr) << row;
    if (!f) return -1.f;
    auto width = [](GameObject& o) {
      const auto* r = o.get_component<engine::UiRect>();
      return r->offset_max.x - r->offset_min.x;
    };
    EXPECT_NEAR(f->get_component<engine::UiRect>()->offset_min.x, 0.f, 1e-3f);  // from the left
    return width(*f) / width(*bar);
  }

  engine::MemorySaveStore prefs_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ShowroomStats, EachDisplayBarsItsOwnCarsStats) {
  const vehicle::CarRoster& roster = game::car_roster();
  float previous_speed = 0.f;
  for (int car = 1; car <= 8; ++car) {
    SCOPED_TRACE(car);
    const vehicle::CarStats& s = roster[std::size_t(car - 1)].stats;
    // The showroom car is the car the bars describe.
    auto* controller = car_object(car).get_component<vehicle::CarController>();
    EXPECT_EQ(controller->stats, s);
    EXPECT_FLOAT_EQ(car_object(car).get_component<engine::RigidBody>()->mass, s.mass);
    const float speed = fill(car, "Speed");
    EXPECT_GT(speed, previous_speed);  // dearer cars are faster
    previous_speed = speed;
    EXPECT_NEAR(speed, game::car_reading(roster, car, game::CarReading::Speed), 1e-4f);
    EXPECT_NEAR(fill(car, "Acceleration"),
                game::car_reading(roster, car, game::CarReading::Acceleration), 1e-4f);
    EXPECT_NEAR(fill(car, "Grip"), game::car_reading(roster, car, game::CarReading::Grip), 1e-4f);
    EXPECT_NEAR(fill(car, "Weight"), game::car_reading(roster, car, game::CarReading::Mass), 1e-4f);
  }
  EXPECT_NEAR(previous_speed, 1.f, 1e-4f);  // the dearest car fills the speed bar
  // Readings are shares of the best: the first car's speed against the last one's.
  EXPECT_NEAR(fill(1, "Speed"), roster[0].stats.max_speed / roster[7].stats.max_speed, 1e-4f);
}

TEST_F(ShowroomStats, BrowsingShowsTheShownCarsBars) {
  menu().MenuSelection("play");
  auto shown = [&](int car) {
    return display(car).find_child("Stats") &&
           display(car).find_child("Stats")->active_in_hierarchy();
  };
  EXPECT_TRUE(shown(1));
  for (int car = 2; car <= 8; ++car) EXPECT_FALSE(shown(car)) << car;
  menu().CarNumberIncrease();
  EXPECT_FALSE(shown(1));
  EXPECT_TRUE(shown(2));
  menu().CarNumberDecrease();
  menu().CarNumberDecrease();
  EXPECT_TRUE(shown(8));
  EXPECT_FALSE(shown(2));
}

}  // namespace

namespace {

// A copy of the game's content with a damaged cars file stops the start, naming file and field.
TEST(CarsContent, ABrokenCarsFileStopsTheStartNamingTheField) {
  namespace fs = std::filesystem;
  const fs::path content =
      fs::temp_directory_path() / ("cars_content_" + std::to_string(::getpid()));
  fs::remove_all(content);
  fs::copy(game::content_dir(), content, fs::copy_options::recursive);
  {
    std::ifstream in(content / "cars.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    const std::string from = "\"mass\": 1550";
    ASSERT_NE(doc.find(from), std::string::npos);
    doc.replace(doc.find(from), from.size(), "\"mass\": 99999");
    std::ofstream(content / "cars.json") << doc;
  }
  ::setenv("STUNTCAR_CONTENT", content.c_str(), 1);
  engine::reset_process_state();
  std::string error;
  {
    engine::MemorySaveStore prefs;
    engine::Engine eng;
    eng.set_prefs(&prefs);
    try {
      game::install(eng);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
  }
  ::unsetenv("STUNTCAR_CONTENT");
  engine::reset_process_state();
  fs::remove_all(content);
  EXPECT_NE(error.find("cars.json: cars[1].mass must be between 600 and 3500"), std::string::npos)
      << error;
}

}  // namespace
