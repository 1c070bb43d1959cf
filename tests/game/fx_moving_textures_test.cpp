// Scrolling textures: absolute offsets from scaled game time, on each renderer's own material,
// written as a camera draws them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "game/fx/MovingTextures.h"
#include "game/fx/MovingTextures_2.h"

namespace {

class MovingTexturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.set_prefs(&prefs_);
    engine_.register_scene(0, [](engine::Scene&) {});
    engine_.load_scene_now(0);
    // A texture scrolls as it is drawn: a camera looks at the renderers from above and behind.
    engine::GameObject& eye = engine_.create_object("Camera");
    eye.add_component<engine::Camera>();
    eye.transform().set_position({0.f, 1.f, -5.f});
    shared_ = std::make_shared<engine::Material>("Standard");
    shared_->set_texture("_MainTex", std::make_shared<engine::ProceduralTexture>("stripes"));
  }

  template <class T>
  engine::MeshRenderer& add_scroller(float speed) {
    auto& go = engine_.create_object("Track");
    auto& r = go.add_component<engine::MeshRenderer>();
    r.mesh = engine::plane_mesh();
    r.shared_materials.push_back(shared_);
    go.add_component<T>().speed = speed;
    return r;
  }

  // 640 frames of 1/64 s: exactly 10 s of real time, scaled by the time scale.
  void run_ten_seconds() {
    for (int i = 0; i < 640; ++i) engine_.step_frame(1.f / 64.f);
  }

  engine::MemorySaveStore prefs_;
  engine::Engine engine_;
  std::shared_ptr<engine::Material> shared_;
};

struct SpeedCase {
  const char* name;
  float speed;
  glm::vec2 v_offset;  // MovingTextures after 10 s
  glm::vec2 u_offset;  // MovingTextures_2 after 10 s
};

class MovingTexturesSpeedTest : public MovingTexturesTest,
                                public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(MovingTexturesSpeedTest, OffsetAfterTenSeconds) {
  const SpeedCase& c = GetParam();
  auto& v = add_scroller<MovingTextures>(c.speed);
  auto& u = add_scroller<MovingTextures_2>(c.speed);
  run_ten_seconds();
  ASSERT_NEAR(engine_.time().time(), 10.0, 1e-6);
  const glm::vec2 vo = v.material().get_texture_offset("_MainTex");
  const glm::vec2 uo = u.material().get_texture_offset("_MainTex");
  EXPECT_NEAR(vo.x, c.v_offset.x, 1e-3f);
  EXPECT_NEAR(vo.y, c.v_offset.y, 1e-3f);
  EXPECT_NEAR(uo.x, c.u_offset.x, 1e-3f);
  EXPECT_NEAR(uo.y, c.u_offset.y, 1e-3f);
  // The shared material is never touched: each renderer scrolls its own copy.
  EXPECT_EQ(shared_->get_texture_offset("_MainTex"), glm::vec2(0.f));
}

INSTANTIATE_TEST_SUITE_P(Cases, MovingTexturesSpeedTest,
                         ::testing::Values(SpeedCase{"Half", 0.5f, {0.f, 5.f}, {-5.f, 0.f}},
                                           SpeedCase{"Still", 0.f, {0.f, 0.f}, {0.f, 0.f}},
                                           SpeedCase{
                                               "Backwards", -0.25f, {0.f, -2.5f}, {2.5f, 0.f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MovingTexturesTest, FollowsScaledTimeAndStopsWhenPaused) {
  auto& v = add_scroller<MovingTextures>(1.f);
  engine_.time().set_time_scale(0.5f);
  run_ten_seconds();  // 5 s of game time
  EXPECT_NEAR(v.material().get_texture_offset("_MainTex").y, 5.f, 1e-3f);
  engine_.time().set_time_scale(0.f);
  run_ten_seconds();
  EXPECT_NEAR(v.material().get_texture_offset("_MainTex").y, 5.f, 1e-3f);
}

TEST_F(MovingTexturesTest, OffsetIsAbsoluteNotAccumulated) {
  auto& v = add_scroller<MovingTextures>(0.5f);
  run_ten_seconds();
  // Someone else moves the offset; the next frame puts it back where the clock says.
  v.material().set_texture_offset("_MainTex", {3.f, 42.f});
  engine_.step_frame(1.f / 64.f);
  const double t = engine_.time().time();
  EXPECT_NEAR(v.material().get_texture_offset("_MainTex").y, static_cast<float>(t * 0.5), 1e-3f);
  EXPECT_EQ(v.material().get_texture_offset("_MainTex").x, 0.f);
}

TEST_F(MovingTexturesTest, ScrollsOnlyWhereACameraDrawsIt) {
  auto& seen = add_scroller<MovingTextures>(1.f);
  auto& unseen = add_scroller<MovingTextures_2>(1.f);
  unseen.transform().set_position({0.f, 0.f, -50.f});  // behind the camera
  run_ten_seconds();
  EXPECT_NEAR(seen.material().get_texture_offset("_MainTex").y, 10.f, 1e-3f);
  EXPECT_EQ(unseen.shared_material()->get_texture_offset("_MainTex"), glm::vec2(0.f));
  // In view again, it shows the offset of the clock at once.
  unseen.transform().set_position({0.f, 0.f, 0.f});
  engine_.step_frame(1.f / 64.f);
  const float t = static_cast<float>(engine_.time().time());
  EXPECT_NEAR(unseen.material().get_texture_offset("_MainTex").x, -t, 1e-3f);
}

// A material put on the renderer during play is scrolled from the next frame, on its own copy;
// the one taken off is left where it was.
template <class T>
class MovingTexturesSwapTest : public MovingTexturesTest {};
using Scrollers = ::testing::Types<MovingTextures, MovingTextures_2>;
TYPED_TEST_SUITE(MovingTexturesSwapTest, Scrollers);

TYPED_TEST(MovingTexturesSwapTest, FollowsAMaterialSwappedIn) {
  auto& r = this->template add_scroller<TypeParam>(0.5f);
  this->run_ten_seconds();
  const std::shared_ptr<engine::Material> old = r.shared_materials.front();
  const glm::vec2 old_offset = old->get_texture_offset("_MainTex");
  EXPECT_NE(old_offset, glm::vec2(0.f));
  auto fresh = std::make_shared<engine::Material>("Standard");
  r.shared_materials.front() = fresh;
  this->engine_.step_frame(1.f / 64.f);
  const float t = static_cast<float>(this->engine_.time().time());
  const glm::vec2 now = r.material().get_texture_offset("_MainTex");
  EXPECT_NEAR(std::abs(now.x) + std::abs(now.y), t * 0.5f, 1e-3f);
  EXPECT_EQ(old->get_texture_offset("_MainTex"), old_offset);
  EXPECT_EQ(fresh->get_texture_offset("_MainTex"), glm::vec2(0.f));  // scrolled on its copy
  EXPECT_NE(r.shared_materials.front(), fresh);
}

}  // namespace
