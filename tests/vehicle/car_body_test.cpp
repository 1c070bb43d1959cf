// The car bodies as meshes: few draws per car whatever the shape, meshes shared by the cars of
// one shape, a closed and outward-facing shell, and the paint where the car's colour goes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "vehicle/car_setup.h"

using namespace engine;

namespace {

class CarBodyTest : public ::testing::Test {
 protected:
  CarBodyTest() {
    engine.set_prefs(&store);
    engine.register_scene(0, [](Scene&) {});
    engine.load_scene_now(0);
  }
  static int shown_renderers(GameObject& o) {
    if (!o.active_self()) return 0;
    int n = o.get_component<MeshRenderer>() ? 1 : 0;
    for (const auto& c : o.children()) n += shown_renderers(*c);
    return n;
  }
  MemorySaveStore store;
  Engine engine;
};

TEST_F(CarBodyTest, EveryShapeDrawsInAFewSharedMeshes) {
  for (int shape = 0; shape < vehicle::kCarShapeCount; ++shape) {
    SCOPED_TRACE(vehicle::car_shape_name(shape));
    vehicle::CarLook look;
    look.shape = shape;
    GameObject& a = vehicle::build_car(engine, look);
    look.body_color = {0.2f, 0.3f, 0.9f, 1.f};
    GameObject& b = vehicle::build_car(engine, look);
    // Paint, glass, trim and at most an accent; two lamp groups; four tyres with one rim each.
    GameObject* body = a.find_child("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_GE(body->child_count(), 3u);
    EXPECT_LE(body->child_count(), 4u);
    EXPECT_LE(shown_renderers(a), 4 + 2 + 8);
    // The same shape shares its meshes; only the materials differ.
    for (std::size_t i = 0; i < body->child_count(); ++i) {
      const auto* ra = body->child(i)->get_component<MeshRenderer>();
      const auto* rb = b.find_child("Body")->child(i)->get_component<MeshRenderer>();
      EXPECT_EQ(ra->mesh.get(), rb->mesh.get());
      EXPECT_NE(ra->shared_material(), rb->shared_material());
    }
    EXPECT_EQ(body->child(0)->name(), "Paint");
    EXPECT_EQ(
        b.find_child("Body")->child(0)->get_component<MeshRenderer>()->shared_material()->color(),
        look.body_color);
  }
}

TEST_F(CarBodyTest, BodyFacesPointAwayFromTheMiddleOfTheirPart) {
  // Every triangle is wound counter-clockwise seen from its normal's side, and on the paint the
  // normals point away from the middle of the part (a closed, outward shell lights correctly).
  for (int shape = 0; shape < vehicle::kCarShapeCount; ++shape) {
    SCOPED_TRACE(vehicle::car_shape_name(shape));
    vehicle::CarLook look;
    look.shape = shape;
    GameObject& car = vehicle::build_car(engine, look);
    GameObject* body = car.find_child("Body");
    for (const auto& part : body->children()) {
      const Mesh& m = *part->get_component<MeshRenderer>()->mesh;
      ASSERT_EQ(m.positions.size(), m.normals.size());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      ASSERT_FALSE(m.indices.empty());
      int outward = 0, faces = 0;
      for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 p0 = m.positions[m.indices[t]], p1 = m.positions[m.indices[t + 1]],
                        p2 = m.positions[m.indices[t + 2]];
        const glm::vec3 n = m.normals[m.indices[t]];
        EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
        // The mesh is stored scaled into a unit box: undo the scale to judge the winding.
        const glm::vec3 s = part->transform().local_scale();
        const glm::vec3 w = glm::cross((p1 - p0) * s, (p2 - p0) * s);
        EXPECT_GT(glm::dot(w, n / s), 0.f);
        ++faces;
        if (glm::dot(((p0 + p1 + p2) / 3.f) * s, n / s) > 0.f) ++outward;
      }
      // The paint is a few solids in one mesh: most faces, not all, face away from its middle.
      if (part->name() == "Paint") {
        EXPECT_GT(outward, faces * 6 / 10);
      }
    }
  }
}

}  // namespace
