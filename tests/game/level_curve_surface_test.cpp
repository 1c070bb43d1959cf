// A curve's drawn road: one smooth surface over the boxes that carry the car. It lies on every
// box's top face at the box's middle (the wheels touch what is drawn), turns and leans in small
// steps with no jump anywhere, lights by normals that are its own surface's, and faces outwards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "game/track/curve_surface.h"
#include "game/track/track_builder.h"
#include "game/track/track_data.h"

namespace {

using level_track::kCurveRingsPerBox;

struct CurveCase {
  float angle, radius, bank;
  int segments;
};

std::string level_with_curve(const CurveCase& c) {
  return "{\"name\":\"t\",\"object\":\"L\",\"theme\":\"night\",\n"
         "\"start\":{\"position\":[0,40,0],\"yaw\":0},\n"
         "\"pieces\":[{\"type\":\"straight\",\"length\":40,\"width\":10},\n"
         "{\"type\":\"curve\",\"angle\":" +
         std::to_string(c.angle) + ",\"radius\":" + std::to_string(c.radius) +
         ",\"segments\":" + std::to_string(c.segments) +
         ",\"width\":10,\"bank\":" + std::to_string(c.bank) +
         "},\n{\"type\":\"straight\",\"length\":60,\"width\":10}],\n"
         "\"items\":[{\"type\":\"checkpoint\",\"at\":10},{\"type\":\"checkpoint\",\"at\":20},\n"
         "{\"type\":\"half\",\"at\":30},{\"type\":\"complete\",\"at\":35}],\n"
         "\"route\":[[0,40,0,40],[0,40,70,40]]}\n";
}

class CurveSurfaceTest : public ::testing::TestWithParam<CurveCase> {
 protected:
  void SetUp() override {
    eng_.set_prefs(&prefs_);
    track_ = level_track::parse_track(level_with_curve(GetParam()), "t.json");
    eng_.register_scene(1, [this](engine::Scene& s) {
      level_track::build(s.engine().create_object("Level"), track_);
    });
    eng_.load_scene_now(1);
    std::vector<engine::GameObject*> roots;
    eng_.roots(roots);
    road_ = roots.at(0)->find_child("Road");
  }
  engine::MemorySaveStore prefs_;
  engine::Engine eng_;
  level_track::Track track_;
  engine::GameObject* road_ = nullptr;
};

TEST_P(CurveSurfaceTest, DrawnRoadLiesOnTheBoxesAndIsSmooth) {
  const CurveCase& c = GetParam();
  // The curve's boxes are pieces 2 … segments + 1: colliders, not drawn.
  engine::GameObject* surface_go = road_->find_child("Curve2");
  ASSERT_NE(surface_go, nullptr);
  auto* renderer = surface_go->get_component<engine::MeshRenderer>();
  ASSERT_TRUE(renderer && renderer->mesh);
  const engine::Mesh& mesh = *renderer->mesh;
  const int rings = c.segments * kCurveRingsPerBox + 1;
  ASSERT_GE(mesh.positions.size(), static_cast<std::size_t>(2 * rings));
  auto left = [&](int i) { return mesh.positions[static_cast<std::size_t>(2 * i)]; };
  auto right = [&](int i) { return mesh.positions[static_cast<std::size_t>(2 * i + 1)]; };

  for (int k = 0; k < c.segments; ++k) {
    SCOPED_TRACE("box " + std::to_string(k));
    engine::GameObject* box = road_->find_child("Piece" + std::to_string(k + 2));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_component<engine::MeshRenderer>(), nullptr);
    EXPECT_NE(box->get_component<engine::BoxCollider>(), nullptr);
    // The ring at the box's middle: on the box's top face, leaning as the box does.
    const int mid = k * kCurveRingsPerBox + kCurveRingsPerBox / 2;
    const glm::vec3 centre = (left(mid) + right(mid)) * 0.5f;
    const engine::Transform& tr = box->transform();
    const glm::vec3 top = tr.position() + tr.up() * 0.3f;
    // The box's top is the chord, the surface the arc: outside it by the chord's sagitta,
    // which the lean turns into a little height.
    const float half_step = glm::radians(std::fabs(c.angle) / static_cast<float>(c.segments)) / 2;
    const float sagitta = c.radius * (1.f - std::cos(half_step));
    EXPECT_NEAR(glm::dot(centre - top, tr.up()), 0.f,
                sagitta * std::sin(glm::radians(c.bank)) + 0.005f)
        << "off the box's top face";
    const glm::vec3 across = glm::normalize(right(mid) - left(mid));
    EXPECT_NEAR(glm::dot(across, tr.up()), 0.f, 0.01f) << "leans otherwise than the box";
  }

  // Small steps everywhere: the lean and the heading change little from ring to ring, and the
  // lean is nought where the curve meets the straights.
  const float max_lean_step = c.bank / (3.f * kCurveRingsPerBox) + 0.05f;
  const float max_turn_step = std::fabs(c.angle) / static_cast<float>(rings - 1) + 0.05f;
  auto lean = [&](int i) {
    const glm::vec3 a = right(i) - left(i);
    return glm::degrees(std::asin(std::clamp(-a.y / glm::length(a), -1.f, 1.f)));
  };
  auto heading = [&](int i) {
    const glm::vec3 a = right(i) - left(i);
    return glm::degrees(std::atan2(-a.z, a.x));
  };
  EXPECT_NEAR(lean(0), 0.f, 0.01f);
  EXPECT_NEAR(lean(rings - 1), 0.f, 0.01f);
  float most_lean = 0.f;
  for (int i = 1; i < rings; ++i) {
    EXPECT_LE(std::fabs(lean(i) - lean(i - 1)), max_lean_step) << "ring " << i;
    float turn = std::fabs(heading(i) - heading(i - 1));
    turn = std::min(turn, 360.f - turn);
    EXPECT_LE(turn, max_turn_step) << "ring " << i;
    most_lean = std::max(most_lean, std::fabs(lean(i)));
  }
  EXPECT_NEAR(most_lean, c.bank, 0.1f);

  // Normals: unit length, and on the top face the surface's own (across × along), pointing up.
  for (std::size_t v = 0; v < mesh.normals.size(); ++v)
    EXPECT_NEAR(glm::length(mesh.normals[v]), 1.f, 1e-3f) << "vertex " << v;
  for (int i = 1; i + 1 < rings; ++i) {
    const glm::vec3 along = (left(i + 1) + right(i + 1)) - (left(i - 1) + right(i - 1));
    glm::vec3 surface = glm::normalize(glm::cross(along, right(i) - left(i)));
    if (surface.y < 0.f) surface = -surface;
    for (std::size_t v : {static_cast<std::size_t>(2 * i), static_cast<std::size_t>(2 * i + 1)})
      EXPECT_GT(glm::dot(mesh.normals[v], surface), 0.998f) << "top vertex " << v;
  }
  // Every triangle faces the side its normals point to (counter-clockwise seen from there).
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const glm::vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                    d = mesh.positions[mesh.indices[t + 2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, d - a), mesh.normals[mesh.indices[t]]), 0.f)
        << "triangle " << t / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveSurfaceTest,
                         ::testing::Values(CurveCase{90.f, 30.f, 20.f, 10},
                                           CurveCase{-95.5f, 30.2f, 8.6f, 12},
                                           CurveCase{45.f, 25.f, 0.f, 6},
                                           CurveCase{-180.f, 40.f, 25.f, 24}));

}  // namespace
