// The finish show's camera, placed from the level's end point, frames the finish: the stopped
// car, the finish gate and the road just beyond it are in its picture, and it looks down at the
// road, not into the sky.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render.h"
#include "game/game.h"
#include "game/level/LevelSeletion.h"
#include "game/track/autopilot.h"
#include "tests/game/scene_fixture.h"
#include "vehicle/vehicle.h"

namespace {

using engine::GameObject;

struct FinishCase {
  const char* name;
  std::vector<const char*> words;
};

void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class FinishCameraTest : public game_test::GameFixture,
                         public ::testing::WithParamInterface<FinishCase> {
 protected:
  // Where a world point lands in the camera's picture (x, y in -1 … 1 when inside; w > 0 in
  // front of it).
  static glm::vec4 clip_of(const engine::Camera& cam, glm::vec3 p) {
    glm::vec4 c = cam.projection_matrix() * cam.world_to_camera_matrix() * glm::vec4(p, 1.f);
    if (c.w > 0.f) {
      c.x /= c.w;
      c.y /= c.w;
    }
    return c;
  }
};

TEST_P(FinishCameraTest, FramesTheStoppedCarAndTheFinishGate) {
  const FinishCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(enter_level(c.words));
  frames(1);
  game::set_autopilot(eng(), true);
  for (int i = 0; i < 60 * 150 && !shown("FinishCam"); ++i) frames(1);
  ASSERT_TRUE(shown("FinishCam"));
  game::set_autopilot(eng(), false);
  run_for(1.f);  // the car has stopped (kinematic since the camera came on)

  GameObject* level = LevelSeletion::Instance->selected_level_object();
  ASSERT_NE(level, nullptr);
  GameObject* gate = level->find_child("Finish");
  ASSERT_NE(gate, nullptr);
  auto* car = eng().find_object_of_type<vehicle::CarController>();
  ASSERT_NE(car, nullptr);
  GameObject* cam_go = find("FinishCam");
  auto* cam = cam_go->get_component<engine::Camera>();
  ASSERT_NE(cam, nullptr);
  cam->aspect = 16.f / 9.f;

  // The stopped car, and the road beyond the gate where a faster car brakes to a stop.
  std::vector<glm::vec3> targets = {car->transform().position()};
  for (float s : {0.f, 5.f, 10.f, 15.f})
    targets.push_back(gate->transform().position() + gate->transform().forward() * s);
  for (const glm::vec3& p : targets) {
    const glm::vec4 q = clip_of(*cam, p);
    EXPECT_GT(q.w, 0.f) << "behind the camera: " << p.x << " " << p.y << " " << p.z;
    EXPECT_LT(std::abs(q.x), 0.85f) << "off the picture's side";
    EXPECT_LT(std::abs(q.y), 0.85f) << "off the picture's top or bottom";
  }
  // The view's middle goes down to the road: sky fills no more than its upper part.
  const glm::vec3 view = cam_go->transform().forward();
  EXPECT_LT(view.y, -0.15f);
  // Not on top of the car: the car is a subject, not the whole picture.
  EXPECT_GT(glm::length(cam_go->transform().position() - car->transform().position()), 8.f);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FinishCameraTest,
    ::testing::Values(FinishCase{"Checkpoint1", {"play", "select", "checkpoint", "level1"}},
                      FinishCase{"Checkpoint20", {"play", "select", "checkpoint", "level20"}},
                      FinishCase{"Challenging7", {"play", "select", "challenging", "level7"}},
                      FinishCase{"Timer", {"play", "select", "timermode"}}),
    [](const ::testing::TestParamInfo<FinishCase>& i) { return std::string(i.param.name); });

}  // namespace
