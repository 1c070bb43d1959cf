// Static batching: the merged meshes draw what the renderers they replace drew, cell by cell,
// and leave alone what may still change.
#include "engine/static_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <tuple>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/render.h"

using namespace engine;

namespace {

class Wobble final : public Behaviour {
 public:
  void Update() override {}
};

// One triangle corner in world space: position, normal and uv, rounded so that equal corners
// compare equal after the float work of merging.
using Corner = std::tuple<int, int, int, int, int, int, int, int>;
Corner corner(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  auto q = [](float v) { return static_cast<int>(std::lround(v * 1000.f)); };
  return {q(p.x), q(p.y), q(p.z), q(n.x), q(n.y), q(n.z), q(uv.x), q(uv.y)};
}

// Every triangle of `r` in world space, each as its corners in winding order starting from the
// smallest (the same triangle reads the same whichever corner a mesh starts it at).
void triangles(const MeshRenderer& r, std::multiset<std::vector<Corner>>& out) {
  const glm::mat4 m = r.transform().local_to_world();
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  const Mesh& mesh = *r.mesh;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    std::vector<Corner> t;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t v = mesh.indices[i + k];
      t.push_back(corner(glm::vec3(m * glm::vec4(mesh.positions[v], 1.f)),
                         glm::normalize(nm * mesh.normals[v]), mesh.uvs[v]));
    }
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    out.insert(t);
  }
}

class StaticBatchTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject& root = engine.create_object("Level");
  std::shared_ptr<Material> grey = std::make_shared<Material>("Standard");
  std::shared_ptr<Material> red = std::make_shared<Material>("Standard");

  MeshRenderer& box(const char* name, GameObject& parent, glm::vec3 at, glm::vec3 euler,
                    glm::vec3 size, std::shared_ptr<Material> mat) {
    GameObject& o = engine.create_object(name, &parent);
    o.transform().set_local_position(at);
    o.transform().set_local_euler_angles(euler);
    o.transform().set_local_scale(size);
    auto& r = o.add_component<MeshRenderer>();
    r.mesh = cube_mesh();
    r.shared_materials.push_back(std::move(mat));
    return r;
  }
};

TEST_F(StaticBatchTest, BatchesHoldExactlyTheTrianglesOfTheRenderersTheyReplace) {
  red->set_color({1.f, 0.f, 0.f, 1.f});
  root.transform().set_position({3.f, -1.f, 2.f});
  root.transform().set_euler_angles({0.f, 30.f, 0.f});
  MeshRenderer& a = box("A", root, {0, 0, 0}, {0, 45, 0}, {4, 0.5f, 10}, grey);
  MeshRenderer& b = box("B", a.game_object(), {0.3f, 2, 0}, {10, 0, 20}, {0.5f, 2, 0.1f}, grey);
  MeshRenderer& c = box("C", root, {5, 1, -3}, {0, 0, 0}, {1, 1, 1}, red);
  b.mesh = sphere_mesh(4, 6);
  // Mirrored by a negative scale: drawn with the same winding as before.
  MeshRenderer& d = box("D", root, {-6, 0, 4}, {0, 0, 0}, {-2, 1, 1}, red);
  std::multiset<std::vector<Corner>> grey_tris, red_tris;
  triangles(a, grey_tris);
  triangles(b, grey_tris);
  triangles(c, red_tris);
  triangles(d, red_tris);

  const StaticBatchResult result = combine_static(root, "Batch", 0.f);
  EXPECT_EQ(result.merged, 4);
  ASSERT_EQ(result.batches.size(), 2u);
  for (MeshRenderer* r : {&a, &b, &c, &d}) EXPECT_FALSE(r->enabled()) << r->name();
  for (MeshRenderer* batch : result.batches) {
    std::multiset<std::vector<Corner>> got;
    triangles(*batch, got);
    EXPECT_EQ(batch->game_object().parent(), &root);
    EXPECT_EQ(got, batch->shared_material() == grey ? grey_tris : red_tris);
  }
}

TEST_F(StaticBatchTest, WhatMayStillChangeIsLeftToDrawOnItsOwn) {
  box("Still", root, {0, 0, 0}, {}, {1, 1, 1}, grey);
  MeshRenderer& moving = box("Moving", root, {2, 0, 0}, {}, {1, 1, 1}, grey);
  moving.game_object().add_component<Wobble>();
  MeshRenderer& under = box("UnderMoving", moving.game_object(), {0, 1, 0}, {}, {1, 1, 1}, grey);
  auto glass = std::make_shared<Material>("Standard");
  glass->set_color({1.f, 1.f, 1.f, 0.5f});
  MeshRenderer& see_through = box("Glass", root, {4, 0, 0}, {}, {1, 1, 1}, glass);
  MeshRenderer& off = box("Off", root, {6, 0, 0}, {}, {1, 1, 1}, grey);
  off.set_enabled(false);
  MeshRenderer& hidden = box("Hidden", root, {8, 0, 0}, {}, {1, 1, 1}, grey);
  hidden.game_object().set_active(false);

  const StaticBatchResult result = combine_static(root, "Batch", 0.f);
  EXPECT_EQ(result.merged, 1);
  ASSERT_EQ(result.batches.size(), 1u);
  for (MeshRenderer* r : {&moving, &under, &see_through}) EXPECT_TRUE(r->enabled()) << r->name();
  EXPECT_FALSE(off.enabled());
  EXPECT_TRUE(hidden.enabled());
}

// Two stretches of road a cell apart get a batch each; a camera looking at one draws only it.
TEST_F(StaticBatchTest, ABatchOutOfViewIsCulled) {
  for (int i = 0; i < 4; ++i) {
    box("Near", root, {0, 0, static_cast<float>(i) * 5.f}, {}, {4, 0.5f, 5}, grey);
    box("Far", root, {200, 0, static_cast<float>(i) * 5.f}, {}, {4, 0.5f, 5}, grey);
  }
  const StaticBatchResult result = combine_static(root, "Batch", 80.f);
  ASSERT_EQ(result.batches.size(), 2u);
  auto& null = static_cast<NullRenderBackend&>(engine.render_backend());
  GameObject& eye = engine.create_object("Eye");
  eye.add_component<Camera>().far_clip = 150.f;
  eye.transform().set_position({0, 3, -20});
  engine.step_frame(1.f / 60.f);
  EXPECT_EQ(null.item_draws, 1u);
}

}  // namespace
