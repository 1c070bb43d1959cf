// Transforms, Euler helpers, hierarchy lookups and components.
#include "engine/object.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"

using namespace engine;

namespace {

void expect_near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerTest, YawNinetyTurnsForwardToPlusX) {
  // Yaw maps +z to (sin 90, 0, cos 90), which is (1, 0, 0), so this fixes both the turning sense
  // and +z as the forward axis.
  const glm::quat q = quat_from_euler_deg({0, 90, 0});
  expect_near(q * glm::vec3(0, 0, 1), {1, 0, 0});
}

TEST(EulerTest, ZIsAppliedFirstThenXThenY) {
  const glm::quat q = quat_from_euler_deg({30, 40, 50});
  // Quaternion products act on a vector from right to left, so the z factor on the right turns it
  // first and the y factor last.
  const glm::quat expected = glm::angleAxis(glm::radians(40.f), glm::vec3(0, 1, 0)) *
                             glm::angleAxis(glm::radians(30.f), glm::vec3(1, 0, 0)) *
                             glm::angleAxis(glm::radians(50.f), glm::vec3(0, 0, 1));
  const glm::vec3 v(0.3f, -0.7f, 0.2f);
  expect_near(q * v, expected * v);
}

class EulerRoundTrip : public ::testing::TestWithParam<glm::vec3> {};

TEST_P(EulerRoundTrip, ConvertsBackToTheSameRotationWithAnglesInRange) {
  const glm::vec3 in = GetParam();
  const glm::vec3 out = euler_deg_from_quat(quat_from_euler_deg(in));
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(out[i], 0.f);
    EXPECT_LT(out[i], 360.f);
  }
  // Rotations are compared by what they do to the three axes, since different angle triples can
  // mean the same turn: (400, -30, 720) is the same as (40, 330, 0).
  const glm::quat a = quat_from_euler_deg(in), b = quat_from_euler_deg(out);
  for (glm::vec3 v : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
    expect_near(a * v, b * v, 1e-3f);
}

// An x angle of 90 or -90 is gimbal lock, where y and z turn about the same axis and the split
// between them is not unique; 89.9 sits just short of it.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(glm::vec3(0), glm::vec3(10, 20, 30),
                                           glm::vec3(-45, 170, -10), glm::vec3(89.9f, 0, 0),
                                           glm::vec3(90, 45, 0), glm::vec3(-90, 10, 20),
                                           glm::vec3(0, 359, 0), glm::vec3(400, -30, 720)));

TEST(EulerTest, PlainAnglesComeBackUnchanged) {
  expect_near(euler_deg_from_quat(quat_from_euler_deg({10, 20, 30})), {10, 20, 30}, 1e-3f);
  expect_near(euler_deg_from_quat(quat_from_euler_deg({0, -90, 0})), {0, 270, 0}, 1e-3f);
}

class TransformTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the engine must stay above the objects it
  // creates, and parent above child.
  Engine engine;
  GameObject& parent = engine.create_object("Parent");
  GameObject& child = engine.create_object("Child", &parent);
};

TEST_F(TransformTest, WorldPoseComposesParentTranslationRotationAndScale) {
  parent.transform().set_local_position({10, 0, 0});
  parent.transform().set_local_euler_angles({0, 90, 0});
  parent.transform().set_local_scale(glm::vec3(2));
  child.transform().set_local_position({0, 0, 1});
  // The child's offset is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then shifted by 10.
  expect_near(child.transform().position(), {12, 0, 0});
  expect_near(child.transform().forward(), {1, 0, 0});
  expect_near(child.transform().euler_angles(), {0, 90, 0}, 1e-3f);
  // The point sits at z = 2 in the parent's space, so it becomes 4 after scaling and lands at 10 +
  // 4. A direction takes the turn but not the scale, so its length stays 1 below.
  expect_near(child.transform().transform_point({0, 0, 1}), {14, 0, 0});
  expect_near(child.transform().transform_direction({0, 0, 1}), {1, 0, 0});
  const glm::vec3 back = glm::vec3(child.transform().world_to_local() * glm::vec4(14, 0, 0, 1));
  expect_near(back, {0, 0, 1});
}

TEST_F(TransformTest, WorldMatrixFollowsLaterChangesOfAnyAncestor) {
  GameObject& grandchild = engine.create_object("G", &child);
  grandchild.transform().set_local_position({0, 1, 0});
  // Reading the matrix before the ancestors change matters: a result kept from this read must not
  // survive the writes that follow.
  expect_near(glm::vec3(grandchild.transform().local_to_world()[3]), {0, 1, 0});
  parent.transform().set_local_position({5, 0, 0});
  expect_near(glm::vec3(grandchild.transform().local_to_world()[3]), {5, 1, 0});
  child.transform().set_local_scale({1, 3, 1});
  expect_near(grandchild.transform().position(), {5, 3, 0});
  GameObject& elsewhere = engine.create_object("Elsewhere");
  elsewhere.transform().set_position({0, 0, 100});
  // Passing false keeps the local pose, so (0, 1, 0) now counts from the new parent at z = 100.
  grandchild.set_parent(&elsewhere, false);
  expect_near(grandchild.transform().position(), {0, 1, 100});
}

TEST_F(TransformTest, SettingWorldValuesUnderARotatedParent) {
  parent.transform().set_position({0, 5, 0});
  parent.transform().set_euler_angles({0, 0, 90});
  // In the parent's frame this is (-4, -1, 1): subtract (0, 5, 0), then undo the 90 degree roll.
  // The setter has to do that conversion for the world value to read back.
  child.transform().set_position({1, 1, 1});
  child.transform().set_euler_angles({0, 30, 0});
  expect_near(child.transform().position(), {1, 1, 1});
  expect_near(child.transform().euler_angles(), {0, 30, 0}, 1e-3f);
}

TEST_F(TransformTest, RotateLocalAndWorldDifferUnderATilt) {
  GameObject& o = engine.create_object("O");
  o.transform().set_euler_angles({90, 0, 0});  // forward now points down
  expect_near(o.transform().forward(), {0, -1, 0});
  GameObject& w = engine.create_object("W");
  w.transform().set_euler_angles({90, 0, 0});
  o.transform().rotate_local({0, 0, 1}, 90);  // roll about its own forward: forward unchanged
  expect_near(o.transform().forward(), {0, -1, 0});
  w.transform().rotate_world({0, 1, 0}, 90);  // yaw about world up: up moves from +z to +x
  expect_near(w.transform().up(), {1, 0, 0});
  expect_near(w.transform().right(), {0, 0, -1});
}

TEST_F(TransformTest, VersionChangesWhenThisOrAnyAncestorChanges) {
  GameObject& grandchild = engine.create_object("G", &child);
  std::uint64_t v = grandchild.transform().version();
  grandchild.transform().set_local_position({1, 0, 0});
  EXPECT_NE(grandchild.transform().version(), v);
  v = grandchild.transform().version();
  parent.transform().set_local_scale({2, 2, 2});
  EXPECT_NE(grandchild.transform().version(), v);
  v = grandchild.transform().version();
  child.transform().version();  // reading changes nothing
  EXPECT_EQ(grandchild.transform().version(), v);
  GameObject& other = engine.create_object("Other");
  grandchild.set_parent(&other);
  // The new parent is fresh and unmoved, so a number taken from the current ancestors alone could
  // fall back; it has to grow across a change of parent.
  EXPECT_GT(grandchild.transform().version(), v);
}

TEST_F(TransformTest, FindHelpersAndComponentLookups) {
  GameObject& deep = engine.create_object("Deep", &child);
  deep.set_active(false);
  struct Marker : Component {};
  deep.add_component<Marker>();
  EXPECT_EQ(parent.find_child("Child"), &child);
  // find_child looks at direct children, while find_descendant goes deeper and also finds inactive
  // objects.
  EXPECT_EQ(parent.find_child("Deep"), nullptr);
  EXPECT_EQ(parent.find_descendant("Deep"), &deep);
  EXPECT_EQ(parent.get_component_in_children<Marker>(), nullptr);
  EXPECT_NE(parent.get_component_in_children<Marker>(true), nullptr);
  parent.add_component<Marker>();
  // The upward search starts at the object itself, even an inactive one, and then climbs: child
  // has no Marker of its own, so it gets the parent's.
  EXPECT_EQ(deep.get_component_in_parent<Marker>(), deep.get_component<Marker>());
  EXPECT_EQ(child.get_component_in_parent<Marker>(), parent.get_component<Marker>());
  EXPECT_EQ(child.scene(), engine.active_scene());
  EXPECT_EQ(child.child_count(), 1u);
  EXPECT_EQ(child.child(1), nullptr);
}

}  // namespace
