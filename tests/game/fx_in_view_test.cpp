// Fire hazards flicker and coins spin where a camera draws them: out of view they keep still,
// and coming into view they show the pose their clock gives, the same as if seen all along.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "game/fx/FireFlicker.h"
#include "game/fx/effects_setup.h"

namespace {

using engine::GameObject;

class InViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.set_prefs(&prefs_);
    engine_.register_scene(0, [](engine::Scene&) {});
    engine_.load_scene_now(0);
    // The camera looks along +z: the fire ahead is in view, the one behind is not.
    camera_ = &engine_.create_object("Camera");
    camera_->add_component<engine::Camera>();
    ahead_ = &fx::make_fire(engine_, nullptr, "Ahead", {0.f, 1.f, 20.f}, glm::quat(1, 0, 0, 0));
    behind_ = &fx::make_fire(engine_, nullptr, "Behind", {0.f, 1.f, -20.f}, glm::quat(1, 0, 0, 0));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_.step_frame(1.f / 60.f);
  }

  // Every flame's and puff's local pose and every puff's colour, in order.
  static std::vector<glm::vec4> parts(const GameObject& fire) {
    std::vector<glm::vec4> out;
    const auto& f = *fire.get_component<fx::FireFlicker>();
    for (const auto& list : {f.flames, f.puffs})
      for (const auto& h : list) {
        GameObject& p = *h.get();
        out.emplace_back(p.transform().local_position(), 0.f);
        out.emplace_back(p.transform().local_scale(), 0.f);
        out.push_back(p.get_component<engine::MeshRenderer>()->shared_material()->color());
      }
    return out;
  }

  engine::MemorySaveStore prefs_;
  engine::Engine engine_;
  GameObject* camera_ = nullptr;
  GameObject* ahead_ = nullptr;
  GameObject* behind_ = nullptr;
};

TEST_F(InViewTest, OnlyTheFireInViewMoves) {
  const std::vector<glm::vec4> ahead_built = parts(*ahead_), behind_built = parts(*behind_);
  frames(30);
  EXPECT_NE(parts(*ahead_), ahead_built);
  EXPECT_EQ(parts(*behind_), behind_built);
  // Turned round, the camera sees the other fire, which takes over from where its clock is.
  camera_->transform().set_euler_angles({0.f, 180.f, 0.f});
  const std::vector<glm::vec4> ahead_left = parts(*ahead_);
  frames(1);
  EXPECT_NE(parts(*behind_), behind_built);
  EXPECT_EQ(parts(*ahead_), ahead_left);
}

TEST_F(InViewTest, AFireComingIntoViewShowsTheSamePoseAsOneSeenAllAlong) {
  frames(45);
  // Far back, the camera sees both: the two fires were lit together and show the same flicker.
  camera_->transform().set_position({0.f, 2.f, -80.f});
  frames(1);
  EXPECT_EQ(parts(*behind_), parts(*ahead_));
  frames(7);
  EXPECT_EQ(parts(*behind_), parts(*ahead_));
}

TEST_F(InViewTest, NothingDrawnNothingMoves) {
  engine_.set_rendering_enabled(false);
  const std::vector<glm::vec4> built = parts(*ahead_);
  frames(20);
  EXPECT_EQ(parts(*ahead_), built);
  // Drawn again, it shows the flicker of its clock at once.
  engine_.set_rendering_enabled(true);
  camera_->transform().set_position({0.f, 2.f, -80.f});
  frames(1);
  EXPECT_NE(parts(*ahead_), built);
  EXPECT_EQ(parts(*ahead_), parts(*behind_));
}

TEST_F(InViewTest, CoinsSpinInViewAndCatchUpWhenSeen) {
  GameObject& group = engine_.create_object("Coins");
  GameObject& ahead = fx::make_coin(engine_, &group, "Ahead", {0.f, 1.f, 20.f}, {1, 0, 0, 0});
  GameObject& behind = fx::make_coin(engine_, &group, "Behind", {0.f, 1.f, -20.f}, {1, 0, 0, 0});
  const auto turn = [](GameObject& coin) {
    return coin.find_child("Spin")->transform().local_rotation();
  };
  const glm::quat rest = turn(behind);
  frames(13);
  EXPECT_NE(turn(ahead), rest);
  EXPECT_EQ(turn(behind), rest);
  camera_->transform().set_position({0.f, 2.f, -80.f});
  frames(1);
  EXPECT_EQ(turn(behind), turn(ahead));
  EXPECT_NE(turn(behind), rest);
  // 180 degrees a second: 15 frames more at 1/60 s turn each coin a further 45 degrees.
  const glm::quat before = turn(ahead);
  frames(15);
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(before) * turn(ahead))), 45.f, 0.1f);
}

}  // namespace
