// Cameras and projections, materials, meshes and the render walk.
#include "engine/render.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "tests/engine/recorder.h"

using namespace engine;
using enginetest::kFrame;

namespace {

// Transforms a point by `m` and applies the perspective divide, so the result can be compared with
// the -1 to 1 clip range. `c.w` must not be zero, so a perspective matrix cannot be given a point
// in the camera's own plane (z = 0).
glm::vec3 to_ndc(const glm::mat4& m, glm::vec3 p) {
  const glm::vec4 c = m * glm::vec4(p, 1.f);
  return glm::vec3(c) / c.w;
}

// The members initialise in declaration order, and each needs the one before it: `obj` is created
// by `engine`, and `cam` is added to `obj`. Reordering them would use an engine that does not
// exist yet.
class CameraTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject& obj = engine.create_object("Camera");
  Camera& cam = obj.add_component<Camera>();
};

// The world looks along +z while view space looks along -z. From z = -10, the world point at z =
// -5 is 5 units ahead, so its view z is -5.
TEST_F(CameraTest, ViewLooksAlongTheObjectForwardWithZNegated) {
  obj.transform().set_position({0, 0, -10});
  const glm::mat4 v = cam.world_to_camera_matrix();
  const glm::vec3 ahead = glm::vec3(v * glm::vec4(0, 0, -5, 1));
  EXPECT_NEAR(ahead.z, -5.f, 1e-5f);
  // A quarter turn about y swings forward from +z to +x, so a point 3 units along +x is now
  // straight ahead: view x is 0 and view z is -3.
  obj.transform().set_euler_angles({0, 90, 0});
  const glm::vec3 right = glm::vec3(cam.world_to_camera_matrix() * glm::vec4(3, 0, -10, 1));
  EXPECT_NEAR(right.x, 0.f, 1e-5f);
  EXPECT_NEAR(right.z, -3.f, 1e-5f);
}

// Each step adds a stronger source on top of the earlier ones without clearing them, so the test
// checks precedence as well as values.
TEST_F(CameraTest, AspectFollowsScreenThenTargetUnlessSet) {
  EXPECT_FLOAT_EQ(cam.effective_aspect(), 1280.f / 720.f);
  cam.rect = {0, 0, 0.5f, 1};
  EXPECT_FLOAT_EQ(cam.effective_aspect(), 640.f / 720.f);
  // `rect` still covers half the width here, yet the expected aspect is 512 / 256 = 2. The
  // rectangle therefore does not enter the aspect once a target texture is set.
  cam.target_texture = std::make_shared<RenderTexture>(512, 256, 16);
  EXPECT_FLOAT_EQ(cam.effective_aspect(), 2.f);
  cam.aspect = 1.25f;
  EXPECT_FLOAT_EQ(cam.effective_aspect(), 1.25f);
}

// View space looks along -z, so the near plane at distance 0.5 is the point z = -0.5 and the far
// plane is z = -100. They map to depth -1 and 1, and both projection kinds have to agree on that.
TEST_F(CameraTest, PerspectiveAndOrthographicMapNearAndFarToMinusOneAndOne) {
  cam.near_clip = 0.5f;
  cam.far_clip = 100.f;
  for (bool ortho : {false, true}) {
    cam.orthographic = ortho;
    const glm::mat4 p = cam.projection_matrix();
    EXPECT_NEAR(to_ndc(p, {0, 0, -0.5f}).z, -1.f, 1e-4f) << ortho;
    EXPECT_NEAR(to_ndc(p, {0, 0, -100.f}).z, 1.f, 1e-3f) << ortho;
  }
  cam.orthographic = false;
  // The top of the 60° frustum at distance 1 is tan(30°).
  EXPECT_NEAR(to_ndc(cam.projection_matrix(), {0, std::tan(glm::radians(30.f)), -1}).y, 1.f, 1e-4f);
  // This matrix has 2 along its diagonal and zero elsewhere, which no projection built from the
  // camera's settings equals. The inequality after the reset therefore shows that the override is
  // gone.
  const glm::mat4 custom = glm::mat4(2.f);
  cam.set_projection_matrix(custom);
  EXPECT_EQ(cam.projection_matrix(), custom);
  cam.reset_projection_matrix();
  EXPECT_NE(cam.projection_matrix(), custom);
}

struct PlaneCase {
  glm::vec3 normal;  ///< camera space, pointing into the kept side
  glm::vec3 point;   ///< a point on the plane in front of the camera
};
class ObliqueTest : public ::testing::TestWithParam<PlaneCase> {};

// Checks the oblique projection from both directions: points lying on the plane must land at depth
// -1, and points half a unit to either side must fall on the matching side of it.
TEST_P(ObliqueTest, PointsOnTheClipPlaneMapToTheNearPlane) {
  Engine engine;
  Camera& cam = engine.create_object("C").add_component<Camera>();
  const glm::vec3 n = glm::normalize(GetParam().normal);
  const glm::vec3 p0 = GetParam().point;
  // The plane is stored as (n, d) with n·x + d = 0 on it and positive values on the kept side. For
  // normal (0, 0, -1) through (0, 0, -5), d is -5, so a point at z = -6 gives 6 - 5 = 1 and is
  // kept.
  const glm::vec4 plane(n, -glm::dot(n, p0));
  const glm::mat4 m = cam.calculate_oblique_matrix(plane);
  // `u` and `w` span the plane, so adding multiples of them to `p0` stays on it. The fixed vector
  // must not be parallel to `n`, or the cross product would be zero and could not be normalised;
  // new plane cases have to respect that.
  const glm::vec3 u = glm::normalize(glm::cross(n, glm::vec3(0.3f, 1, 0.1f)));
  const glm::vec3 w = glm::cross(n, u);
  for (glm::vec3 on : {p0, p0 + u * 0.7f, p0 - w * 0.4f + u * 0.2f})
    EXPECT_NEAR(to_ndc(m, on).z, -1.f, 1e-3f);
  EXPECT_GT(to_ndc(m, p0 + n * 0.5f).z, -1.f) << "the kept side is inside";
  EXPECT_LT(to_ndc(m, p0 - n * 0.5f).z, -1.f) << "the other side is clipped";
  // x and y are those of the ordinary projection.
  const glm::vec3 far_point = p0 + n * 3.f;
  EXPECT_NEAR(to_ndc(m, far_point).x, to_ndc(cam.projection_matrix(), far_point).x, 1e-4f);
}

// In each case the camera origin lies on the clipped side, since n·point is positive. The third
// gives -2 + 2.4 = 0.4 before normalising, so d is negative. Keep this in mind when adding a
// plane.
INSTANTIATE_TEST_SUITE_P(Planes, ObliqueTest,
                         ::testing::Values(PlaneCase{{0, 0, -1}, {0, 0, -5}},
                                           PlaneCase{{0.2f, -0.1f, -1}, {0, 0, -5}},
                                           PlaneCase{{0, 1, -0.3f}, {0, -2, -8}},
                                           PlaneCase{{-0.5f, 0.4f, -1}, {1, 1, -3}}));

// Two renderers start with one shared material. Asking `a` for its own must put a copy into its
// slot, leaving both the original and the slot of `b` untouched.
TEST(MaterialTest, RendererMaterialIsCopiedOnFirstUseOnly) {
  Engine engine;
  auto shared = std::make_shared<Material>("Standard");
  shared->set_color({0, 0, 1, 1});
  auto& a = engine.create_object("A").add_component<MeshRenderer>();
  auto& b = engine.create_object("B").add_component<MeshRenderer>();
  a.shared_materials = {shared};
  b.shared_materials = {shared};
  Material& own = a.material();
  own.set_color({1, 0, 0, 1});
  EXPECT_EQ(shared->color(), glm::vec4(0, 0, 1, 1));
  EXPECT_NE(a.shared_material(), shared);
  EXPECT_EQ(a.shared_material().get(), &own);
  EXPECT_EQ(&a.material(), &own) << "the copy is made once";
  EXPECT_EQ(b.shared_material(), shared);
  // A new shared material set later gets its own copy again.
  a.shared_materials[0] = shared;
  a.material().set_float("_Glossiness", 0.2f);
  // Nothing sets this float on `shared`, so 0 is the value it reports when untouched; 0.2 here
  // would mean the write had leaked through.
  EXPECT_EQ(shared->get_float("_Glossiness"), 0.f);
}

TEST(MaterialTest, PropertiesOffsetsAndDeclarations) {
  Material m("Mirror");
  EXPECT_TRUE(m.has_property("_MainTex"));
  EXPECT_TRUE(m.has_property("_ReflectionTex"));
  EXPECT_FALSE(m.has_property("_BumpMap"));
  // Declaring makes a property exist without giving it a value, so `has_property` turns true while
  // the texture stays null. Callers cannot take the first as proof of the second.
  m.declare_texture("_BumpMap");
  EXPECT_TRUE(m.has_property("_BumpMap"));
  EXPECT_EQ(m.get_texture("_BumpMap"), nullptr);
  auto tex = std::make_shared<ProceduralTexture>("checker", 64);
  m.set_texture("_MainTex", tex);
  m.set_texture_offset("_MainTex", {0.25f, 0.5f});
  m.set_texture_scale("_MainTex", {2, 3});
  EXPECT_EQ(m.get_texture("_MainTex"), tex);
  EXPECT_EQ(m.get_texture_offset("_MainTex"), glm::vec2(0.25f, 0.5f));
  EXPECT_EQ(m.get_texture_scale("_MainTex"), glm::vec2(2, 3));
  // An unknown texture name yields the neutral scale of 1 instead of an error.
  EXPECT_EQ(m.get_texture_scale("_Missing"), glm::vec2(1));
  // The copy has its own texture offsets: moving one on `copy` must not show in `m`.
  Material copy(m);
  copy.set_texture_offset("_MainTex", {0, 0});
  EXPECT_EQ(m.get_texture_offset("_MainTex"), glm::vec2(0.25f, 0.5f));
}

TEST(RenderTextureTest, LiveCountFollowsLifetimeAndPowerOfTwoIsDetected) {
  // The count covers the whole process, so the test compares against a baseline instead of
  // expecting zero.
  const int before = RenderTexture::live_count();
  {
    RenderTexture a(256, 256, 16), b(300, 200, 24);
    EXPECT_EQ(RenderTexture::live_count(), before + 2);
    EXPECT_TRUE(a.is_power_of_two());
    EXPECT_FALSE(b.is_power_of_two());
    EXPECT_NE(a.id(), b.id());
  }
  EXPECT_EQ(RenderTexture::live_count(), before);
}

struct MeshCase {
  const char* name;
  // This is a plain function pointer, so the lambdas passed for the cylinder and the sphere must
  // capture nothing.
  std::shared_ptr<Mesh> (*make)();
  glm::vec3 half_extent;
};

class PrimitiveTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(PrimitiveTest, WellFormedWithOutwardNormalsAndFrontFacingWinding) {
  std::shared_ptr<Mesh> m = GetParam().make();
  ASSERT_FALSE(m->positions.empty());
  EXPECT_EQ(m->normals.size(), m->positions.size());
  EXPECT_EQ(m->uvs.size(), m->positions.size());
  // These two checks are fatal because the triangle loop below reads indices in threes and uses
  // them to subscript the vertex arrays; going on with bad ones would read out of bounds.
  ASSERT_EQ(m->indices.size() % 3, 0u);
  for (std::uint32_t i : m->indices) ASSERT_LT(i, m->positions.size());
  for (const glm::vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
  for (const glm::vec2& uv : m->uvs) {
    EXPECT_GE(uv.x, 0.f);
    EXPECT_LE(uv.x, 1.f);
  }
  for (std::size_t t = 0; t < m->indices.size(); t += 3) {
    const glm::vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                    c = m->positions[m->indices[t + 2]];
    // The cross product points to the side from which the corners run counter-clockwise, and its
    // length is twice the triangle's area. A zero-area triangle has no direction and would fail
    // the strict comparison below.
    const glm::vec3 face = glm::cross(b - a, c - a);
    if (glm::length(face) < 1e-7f) continue;  // degenerate pole triangles of the sphere
    // The sum is not normalised because only the sign of the dot product matters.
    const glm::vec3 n =
        m->normals[m->indices[t]] + m->normals[m->indices[t + 1]] + m->normals[m->indices[t + 2]];
    EXPECT_GT(glm::dot(face, n), 0.f) << GetParam().name << " triangle " << t / 3;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m->bounds_max[i], GetParam().half_extent[i], 1e-4f);
    EXPECT_NEAR(m->bounds_min[i], -GetParam().half_extent[i], 1e-4f);
  }
  // A second call must return the same pointer, so a change made through one user's mesh would
  // reach all the others.
  EXPECT_EQ(GetParam().make(), m) << "primitives are shared";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveTest,
    ::testing::Values(MeshCase{"cube", &cube_mesh, glm::vec3(0.5f)},
                      MeshCase{"plane", &plane_mesh, glm::vec3(0.5f, 0.f, 0.5f)},
                      MeshCase{"cylinder", [] { return cylinder_mesh(); }, glm::vec3(0.5f)},
                      MeshCase{"sphere", [] { return sphere_mesh(); }, glm::vec3(0.5f)}),
    [](const auto& info) { return std::string(info.param.name); });

// Bounds are taken per axis, not from a single vertex: the lowest x comes from the second point,
// while the lowest y and z come from the third. Two meshes made from the same source still get
// different ids.
TEST(MeshTest, MakeMeshComputesBoundsAndUniqueIds) {
  Mesh m;
  m.positions = {{1, 2, 3}, {-1, 5, 0}, {0, 0, -4}};
  auto a = make_mesh(m), b = make_mesh(m);
  EXPECT_EQ(a->bounds_min, glm::vec3(-1, 0, -4));
  EXPECT_EQ(a->bounds_max, glm::vec3(1, 5, 3));
  EXPECT_NE(a->id, b->id);
}

// Records the order and content of what the engine asks to draw.
class RecordingBackend : public RenderBackend {
 public:
  // Holds names and a count instead of pointers, so a record can be read whatever happens later to
  // the objects drawn.
  struct Draw {
    std::string camera;
    std::vector<std::string> items;
    std::size_t lights;
  };
  std::vector<Draw> draws;
  int frames = 0, ends = 0;
  // Gives a 4:3 picture, which the horizontal edges in the culling tests depend on.
  glm::ivec2 screen_size() const override { return {800, 600}; }
  void begin_frame() override { ++frames; }
  void draw_camera(const Camera& camera, const std::vector<DrawItem>& items,
                   const std::vector<Light*>& lights, const RenderSettings&) override {
    Draw d{camera.name(), {}, lights.size()};
    for (auto& i : items) d.items.push_back(i.renderer->name());
    draws.push_back(d);
  }
  void end_frame() override { ++ends; }
};

class RenderWalkTest : public ::testing::Test {
 protected:
  // Declared before the engine: its teardown still records and releases textures.
  enginetest::Calls calls;
  RecordingBackend backend;
  Engine engine;
  void SetUp() override { engine.set_render_backend(&backend); }
  // Builds a cube on the given layer together with a recorder on the same object. The hooks listed
  // as quiet leave render requests in `calls`, along with pause and resume, so tests can compare
  // the list exactly.
  MeshRenderer& renderer(const std::string& name, int layer) {
    GameObject& o = engine.create_object(name);
    o.set_layer(layer);
    auto& r = o.add_component<MeshRenderer>();
    r.mesh = cube_mesh();
    o.add_component<enginetest::Recorder>(
        &calls, name,
        std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "FixedUpdate",
                                 "LateUpdate", "OnDisable", "OnDestroy"});
    return r;
  }
  Camera& camera(const std::string& name, float depth) {
    auto& c = engine.create_object(name).add_component<Camera>();
    c.depth = depth;
    return c;
  }
};

// All objects sit at the origin, where the unit cube straddles the near plane and so passes
// frustum culling. What is missing from a draw is therefore due to layer, enabled state or
// activity.
TEST_F(RenderWalkTest, CamerasDrawInDepthOrderWithCullingAndSkipTextureCameras) {
  renderer("Ground", 0);
  renderer("Hidden", 3);
  MeshRenderer& off = renderer("Off", 0);
  off.set_enabled(false);
  GameObject& inactive = renderer("Inactive", 0).game_object();
  inactive.set_active(false);
  engine.create_object("Sun").add_component<Light>();
  Camera& second = camera("Second", 5);
  // Clears bit 3 and keeps the rest, so this camera skips layer 3, where `Hidden` is, and still
  // draws layer 0.
  second.culling_mask = ~(1u << 3);
  camera("First", -1);
  // With depth -5 this camera would come first if the frame walk included it, so its absence shows
  // that a target texture keeps it out.
  camera("Mirror", -5).target_texture = std::make_shared<RenderTexture>(64, 64, 16);
  camera("Disabled", 0).set_enabled(false);

  engine.step_frame(kFrame);
  ASSERT_EQ(backend.draws.size(), 2u);
  EXPECT_EQ(backend.draws[0].camera, "First");
  EXPECT_EQ(backend.draws[0].items, (std::vector<std::string>{"Ground", "Hidden"}));
  EXPECT_EQ(backend.draws[0].lights, 1u);
  EXPECT_EQ(backend.draws[1].camera, "Second");
  EXPECT_EQ(backend.draws[1].items, (std::vector<std::string>{"Ground"}));
  // The hook runs once per camera that draws the object: two calls for the first camera, then one
  // for the second.
  EXPECT_EQ(calls,
            (enginetest::Calls{"Ground:WillRender", "Hidden:WillRender", "Ground:WillRender"}));
  EXPECT_EQ(backend.frames, 1);
  EXPECT_EQ(backend.ends, 1);
  EXPECT_EQ(engine.current_camera(), nullptr);
}

// Renders a second camera from inside the walk, as a mirror does.
class NestedRender : public Behaviour {
 public:
  Camera* inner = nullptr;
  Camera* seen_inside = nullptr;
  Camera* seen_after = nullptr;
  void OnWillRenderObject() override {
    // Rendering `inner` asks this same object to render again. Without the check on the current
    // camera, that call would start another inner render and recurse without end.
    if (!inner || engine().current_camera() == inner) return;
    Camera* outer = engine().current_camera();
    inner->render();
    seen_after = engine().current_camera();
    // Stores the camera that was current before the nested render began, not the one active during
    // it.
    seen_inside = outer;
  }
};

TEST_F(RenderWalkTest, NestedRenderFromWillRenderRestoresTheCurrentCamera) {
  MeshRenderer& r = renderer("Mirror", 0);
  auto& nested = r.game_object().add_component<NestedRender>();
  Camera& inner = camera("Reflection", 0);
  // Disabled, so the frame walk passes it over; the explicit `render()` call still draws it.
  inner.set_enabled(false);
  inner.target_texture = std::make_shared<RenderTexture>(64, 64, 16);
  nested.inner = &inner;
  Camera& main = camera("Main", 0);
  engine.step_frame(kFrame);
  ASSERT_EQ(backend.draws.size(), 2u);
  // The inner camera is recorded first because the hook runs before the outer camera's items reach
  // the backend.
  EXPECT_EQ(backend.draws[0].camera, "Reflection");
  EXPECT_EQ(backend.draws[1].camera, "Main");
  EXPECT_EQ(nested.seen_inside, &main);
  EXPECT_EQ(nested.seen_after, &main);
}

TEST_F(RenderWalkTest, NullBackendCountsDrawsAndRenderingCanBeSwitchedOff) {
  Engine e;
  // The cast is valid only while a new engine starts with the null backend. This test uses its own
  // engine because the fixture's already has the recording backend.
  auto& null = static_cast<NullRenderBackend&>(e.render_backend());
  GameObject& o = e.create_object("R");
  o.add_component<MeshRenderer>().mesh = plane_mesh();
  e.create_object("Cam").add_component<Camera>();
  Camera& tex_cam = e.create_object("TexCam").add_component<Camera>();
  tex_cam.target_texture = std::make_shared<RenderTexture>(32, 32, 16);
  e.step_frame(kFrame);
  tex_cam.render();
  EXPECT_EQ(null.frames, 1u);
  // One draw comes from `Cam` during the frame and one from the explicit `tex_cam.render()`. Each
  // sees the single plane, giving two item draws, and only the second goes to a texture. The
  // explicit call does not count as a frame.
  EXPECT_EQ(null.camera_draws, 2u);
  EXPECT_EQ(null.item_draws, 2u);
  EXPECT_EQ(null.texture_draws, 1u);
  e.set_rendering_enabled(false);
  e.step_frame(kFrame);
  EXPECT_EQ(null.frames, 1u);
}

// A camera at the origin looking down +z (60° vertical, 16:9 on the 800 × 600 test screen
// is 4:3) and boxes placed around it: only those in its frustum are drawn and asked to render.
struct CullCase {
  const char* name;
  glm::vec3 position;
  bool drawn;
};
// The fixture already derives from `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class FrustumCullTest : public RenderWalkTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(FrustumCullTest, OnlyRenderersInTheFrustumAreDrawnAndAskedToRender) {
  const CullCase& c = GetParam();
  renderer("Box", 0).transform().set_position(c.position);
  Camera& cam = camera("Main", 0);
  cam.far_clip = 100.f;
  engine.step_frame(kFrame);
  ASSERT_EQ(backend.draws.size(), 1u);
  EXPECT_EQ(backend.draws[0].items.size(), c.drawn ? 1u : 0u);
  EXPECT_EQ(calls, c.drawn ? enginetest::Calls{"Box:WillRender"} : enginetest::Calls{});
}

INSTANTIATE_TEST_SUITE_P(Boxes, FrustumCullTest,
                         ::testing::Values(CullCase{"Ahead", {0, 0, 10}, true},
                                           CullCase{"Behind", {0, 0, -10}, false},
                                           CullCase{"FarLeft", {-30, 0, 10}, false},
                                           CullCase{"JustInsideTheLeftEdge", {-8, 0, 10}, true},
                                           CullCase{"Above", {0, 30, 10}, false},
                                           CullCase{"BeyondTheFarPlane", {0, 0, 120}, false},
                                           CullCase{"StraddlingTheFarPlane", {0, 0, 100.3f}, true},
                                           CullCase{"StraddlingTheNearPlane", {0, 0, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderWalkTest, CullingUsesTheViewAndProjectionOverrides) {
  MeshRenderer& box = renderer("Box", 0);
  box.transform().set_position({0, 0, -10});  // behind the camera's own transform
  Camera& cam = camera("Main", 0);
  engine.step_frame(kFrame);
  ASSERT_EQ(backend.draws.back().items.size(), 0u);

  // A view override turned half round sees the box; culling follows it, not the transform.
  cam.set_world_to_camera_matrix(glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, -1), {0, 1, 0}));
  engine.step_frame(kFrame);
  EXPECT_EQ(backend.draws.back().items, (std::vector<std::string>{"Box"}));

  // A projection override whose far plane stops short of the box culls it again.
  cam.set_projection_matrix(glm::perspective(glm::radians(60.f), 4.f / 3.f, 0.3f, 5.f));
  engine.step_frame(kFrame);
  EXPECT_EQ(backend.draws.back().items.size(), 0u);
  // Three frames leave a single call, from the one frame in which the box was visible; a culled
  // renderer is not asked to render.
  EXPECT_EQ(calls, (enginetest::Calls{"Box:WillRender"}));
}

// The same camera drawing only into the left half of its picture: what only the right half
// would show is culled, what straddles the split is kept.
TEST_F(RenderWalkTest, AScissorRectangleNarrowsTheCulling) {
  renderer("Left", 0).transform().set_position({-4, 0, 10});
  renderer("Right", 0).transform().set_position({4, 0, 10});
  renderer("Middle", 0).transform().set_position({0, 0, 10});
  Camera& cam = camera("Main", 0);
  // Keeps the left half of the picture, so the cut runs through x = 0. `Right` spans 3.5 to 4.5
  // and is dropped, while `Middle` spans -0.5 to 0.5 and still reaches into the kept half.
  cam.scissor_rect = {0.f, 0.f, 0.5f, 1.f};
  engine.step_frame(kFrame);
  ASSERT_EQ(backend.draws.size(), 1u);
  EXPECT_EQ(backend.draws[0].items, (std::vector<std::string>{"Left", "Middle"}));
  EXPECT_EQ(calls, (enginetest::Calls{"Left:WillRender", "Middle:WillRender"}));
}

TEST(FrustumTest, PlanesOfAnOrthographicBoxCutAtItsFaces) {
  // Near and far are distances along -z, so the volume covers z from -1 to -10. The box from z =
  // -0.9 to 0 lies before the near plane, and the one from -12 to -10.5 lies past the far plane.
  const Frustum f = Frustum::from_matrix(glm::ortho(-2.f, 2.f, -1.f, 1.f, 1.f, 10.f));
  struct Box {
    glm::vec3 lo, hi;
    bool inside;
  };
  const Box boxes[] = {{{-1, -0.5f, -5}, {1, 0.5f, -4}, true}, {{2.1f, 0, -5}, {3, 1, -4}, false},
                       {{1.9f, 0, -5}, {3, 1, -4}, true},      {{0, 0, -0.9f}, {1, 1, 0}, false},
                       {{0, 0, -12}, {1, 1, -10.5f}, false},   {{0, 1.2f, -5}, {1, 2, -4}, false}};
  for (const Box& b : boxes)
    EXPECT_EQ(f.intersects(b.lo, b.hi), b.inside)
        << b.lo.x << "," << b.lo.y << "," << b.lo.z << " .. " << b.hi.x << "," << b.hi.y << ","
        << b.hi.z;
}

// Opacity follows alpha alone: 0.99 already counts as transparent, while a dark colour with alpha
// 1 does not.
TEST(MaterialTest, TransparentWhenTheColourAlphaIsBelowOne) {
  Material m("Standard");
  EXPECT_FALSE(is_transparent(m));
  m.set_color({1, 1, 1, 0.99f});
  EXPECT_TRUE(is_transparent(m));
  m.set_color({0.2f, 0.2f, 0.2f, 1.f});
  EXPECT_FALSE(is_transparent(m));
  EXPECT_FALSE(is_transparent(Material("Skybox")));  // no `_Color` at all
}

// Scaling gives half extents (1, 2, 1), and the quarter turn about z then swaps x and y to (2, 1,
// 1). Around x = 10 that spans 8 to 12 in x and -1 to 1 in y. Rotating before scaling would give
// different bounds.
TEST(RendererBoundsTest, WorldBoundsFollowTheTransform) {
  Engine engine;
  GameObject& o = engine.create_object("Box");
  auto& r = o.add_component<MeshRenderer>();
  r.mesh = cube_mesh();
  o.transform().set_position({10, 0, 0});
  o.transform().set_local_scale({2, 4, 2});
  o.transform().set_euler_angles({0, 0, 90});
  glm::vec3 lo, hi;
  r.world_bounds(lo, hi);
  EXPECT_NEAR(lo.x, 8.f, 1e-4f);
  EXPECT_NEAR(hi.x, 12.f, 1e-4f);
  EXPECT_NEAR(lo.y, -1.f, 1e-4f);
  EXPECT_NEAR(hi.y, 1.f, 1e-4f);
}

}  // namespace
