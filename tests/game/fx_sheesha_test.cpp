// Mirror reflection: plane math and the lifecycle of reflection cameras and textures, on a small
// scene drawn by a back-end that records what it was asked to draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "game/fx/Sheesha.h"

namespace {

// One pass as the back-end saw it. The values are copied during the draw because the mirror moves
// its reflection camera and restores the settings afterwards. The two pointers serve for identity
// checks and own nothing, so they must not be followed once the camera or texture may be gone.
struct DrawRecord {
  const engine::Camera* camera;
  const engine::Texture* target;
  std::uint32_t culling_mask;
  bool invert_culling;
  int pixel_light_count;
  glm::vec3 camera_position;
};

// Stands in for a real renderer: it draws nothing and keeps one record per pass, in call order, so
// a test can ask which camera drew into which target and under which settings.
class RecordingBackend final : public engine::RenderBackend {
 public:
  glm::ivec2 screen_size() const override { return {1280, 720}; }
  void begin_frame() override {}
  void draw_camera(const engine::Camera& camera, const std::vector<engine::DrawItem>&,
                   const std::vector<engine::Light*>&,
                   const engine::RenderSettings& settings) override {
    // A camera without a target texture gives a null target, which is how a pass to the screen is
    // told from a reflection pass.
    draws.push_back({&camera, camera.target_texture.get(), camera.culling_mask,
                     settings.invert_culling, settings.pixel_light_count,
                     camera.transform().position()});
  }
  void end_frame() override {}
  // Returns a fresh list of the passes into textures, still in draw order, so clearing `draws`
  // later does not disturb a list already taken.
  std::vector<DrawRecord> texture_draws() const {
    std::vector<DrawRecord> out;
    for (const auto& d : draws)
      if (d.target) out.push_back(d);
    return out;
  }
  std::vector<DrawRecord> draws;
};

// Points the object's forward axis (the way its camera looks) along `dir`.
void look_along(engine::GameObject& go, glm::vec3 dir) {
  // glm::rotation gives the shortest turn between two unit vectors, hence the normalize. `dir`
  // must not be zero, as its length is divided by.
  go.transform().set_rotation(glm::rotation(glm::vec3(0, 0, 1), glm::normalize(dir)));
}

class SheeshaTest : public ::testing::Test {
 protected:
  // The flag is static and outlives each test, so it is reset here. Otherwise a test that left it
  // true would spoil those that follow.
  void SetUp() override {
    Sheesha::s_InsideRendering = false;
    engine_.set_prefs(&prefs_);
    engine_.set_render_backend(&backend_);
    engine_.register_scene(0, [](engine::Scene&) {});
    engine_.load_scene_now(0);
    // A count other than zero, so that switching the pixel lights off and putting the count back
    // can both be seen.
    engine_.render_settings().pixel_light_count = 3;
  }
  void TearDown() override { engine_.set_render_backend(nullptr); }

  engine::Camera& add_camera(const std::string& name, glm::vec3 pos, glm::vec3 look) {
    auto& go = engine_.create_object(name);
    go.transform().set_position(pos);
    look_along(go, look);
    return go.add_component<engine::Camera>();
  }

  // A 20 × 20 mirror through `pos` whose up axis is `up`.
  Sheesha& add_mirror(glm::vec3 pos, glm::vec3 up = {0, 1, 0}, bool with_material = true) {
    // Every mirror gets this same name, so tests tell mirrors apart by the returned reference or
    // the instance id.
    auto& go = engine_.create_object("Mirror");
    go.transform().set_position(pos);
    // With the default up axis this is no turn at all. With (0, -1, 0), the opposite direction,
    // glm picks a perpendicular axis for the half turn.
    go.transform().set_rotation(glm::rotation(glm::vec3(0, 1, 0), glm::normalize(up)));
    // The corners of an unturned mirror at the origin end up at ±10 in x and z, the points the
    // screen rectangle test projects.
    go.transform().set_local_scale({20.f, 1.f, 20.f});
    auto& r = go.add_component<engine::MeshRenderer>();
    r.mesh = engine::plane_mesh();
    // Without a material the renderer's list stays empty, which is the NoMaterial case of the
    // inert tests.
    if (with_material) {
      auto mat = std::make_shared<engine::Material>("Mirror");
      // The slot the reflection is handed over in: tests read the texture back from the material
      // under this name.
      mat->declare_texture("_ReflectionTex");
      r.shared_materials.push_back(mat);
    }
    return go.add_component<Sheesha>();
  }

  // Looks through the scene's root objects and returns the first with exactly this name, or null
  // when there is none.
  engine::GameObject* find_root(const std::string& name) {
    std::vector<engine::GameObject*> roots;
    engine_.roots(roots);
    for (auto* r : roots)
      if (r->name() == name) return r;
    return nullptr;
  }

  // Draws this one camera at once without stepping a frame. The mirrors' reflection passes happen
  // inside this call, so their records are there when it returns.
  void render(engine::Camera& cam) { engine_.render_camera(cam); }

  // Members are destroyed in reverse order, so the engine goes first. Keep it declared last, since
  // it is given pointers to the two objects above it.
  engine::MemorySaveStore prefs_;
  RecordingBackend backend_;
  engine::Engine engine_;
};

TEST(SheeshaMath, ReflectionMatrixFollowsThePlaneTable) {
  // The plane holds the points where n · p + d = 0. The normal is unit since 0.36 + 0.64 = 1, and
  // d = -2 puts the plane 2 units along it.
  const glm::vec4 plane(0.6f, 0.f, 0.8f, -2.f);  // unit normal, 2 units out
  const glm::mat4 r = Sheesha::CalculateReflectionMatrix(plane);
  const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
  // Written row by row as on paper. The first row comes to 1 - 0.72 = 0.28, 0, -0.96 and 2.4; its
  // last entry is the shift that moves the mirroring away from the origin.
  const float expected[4][4] = {{1 - 2 * a * a, -2 * a * b, -2 * a * c, -2 * a * d},
                                {-2 * a * b, 1 - 2 * b * b, -2 * b * c, -2 * b * d},
                                {-2 * a * c, -2 * b * c, 1 - 2 * c * c, -2 * c * d},
                                {0, 0, 0, 1}};
  // GLM stores matrices by column, so the first index into `r` is the column while the table's
  // first index is the row.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      EXPECT_FLOAT_EQ(r[col][row], expected[row][col]) << "row " << row << " col " << col;
  // A point on the plane stays, a point off it lands on the other side at the same distance.
  const glm::vec3 on = glm::vec3(0.6f, 0.f, 0.8f) * 2.f;
  // This point is 2 + 3 = 5 units along the normal, at (3, 0, 4). Its image must be at 2 - 3 = -1
  // unit, which is (-0.6, 0, -0.8).
  const glm::vec3 off = on + glm::vec3(0.6f, 0.f, 0.8f) * 3.f;
  // The w of 1 makes the matrix's last column count; with 0 the shift would be lost and only the
  // direction mirrored.
  const glm::vec3 on_r = glm::vec3(r * glm::vec4(on, 1.f));
  const glm::vec3 off_r = glm::vec3(r * glm::vec4(off, 1.f));
  EXPECT_NEAR(glm::distance(on_r, on), 0.f, 1e-5f);
  EXPECT_NEAR(glm::distance(off_r, on - glm::vec3(0.6f, 0.f, 0.8f) * 3.f), 0.f, 1e-5f);
}

TEST_F(SheeshaTest, CameraAtTwoIsReflectedToMinusOnePointEightSix) {
  auto& mirror = add_mirror({0, 0, 0});
  auto& cam = add_camera("Main", {0, 2, 0}, {0, -1, 0.4f});
  render(cam);
  auto draws = backend_.texture_draws();
  ASSERT_EQ(draws.size(), 1u);
  // d = -(n · p) - 0.07 = -0.07: the plane sits at y = 0.07, and y = 2 reflects to -1.86.
  EXPECT_NEAR(draws[0].camera_position.x, 0.f, 1e-5f);
  // The eye is 2 - 0.07 = 1.93 above the plane, so its image is 1.93 below it: 0.07 - 1.93 =
  // -1.86.
  EXPECT_NEAR(draws[0].camera_position.y, -1.86f, 1e-5f);
  EXPECT_NEAR(draws[0].camera_position.z, 0.f, 1e-5f);
  // A reflection reverses the winding of every triangle, so without inverted culling the front
  // faces would be dropped and the back faces drawn.
  EXPECT_TRUE(draws[0].invert_culling);
  EXPECT_EQ(draws[0].target, mirror.reflection_texture().get());
  // Afterwards the reflection camera is back at the rendering camera and culling is normal.
  engine::Camera* rc = mirror.reflection_camera_for(cam);
  ASSERT_NE(rc, nullptr);
  EXPECT_NEAR(rc->transform().position().y, 2.f, 1e-5f);
  EXPECT_FALSE(engine_.render_settings().invert_culling);
  EXPECT_FALSE(Sheesha::s_InsideRendering);

  // The clip plane seen from the reflection camera is the mirror plane pushed up by 0.07: the
  // world point (0, 0.07, 0) lies on it, the origin lies behind it.
  const glm::vec4 clip = mirror.CameraSpacePlane(*rc, {0, 0, 0}, {0, 1, 0}, 1.f);
  // The clip plane is given in the reflection camera's space, so the world points are taken there
  // too. The dot product plus w is then nought on the plane and negative behind it.
  const glm::mat4 v = rc->world_to_camera_matrix();
  const glm::vec3 on = glm::vec3(v * glm::vec4(0, 0.07f, 0, 1));
  const glm::vec3 below = glm::vec3(v * glm::vec4(0, 0, 0, 1));
  EXPECT_NEAR(glm::dot(glm::vec3(clip), on) + clip.w, 0.f, 1e-4f);
  EXPECT_LT(glm::dot(glm::vec3(clip), below) + clip.w, 0.f);
}

// Seen from afar the mirror covers a patch of the picture: after the first (whole) render its
// reflection is drawn only there, a little widened, and always round all four corners.
TEST_F(SheeshaTest, ReflectionIsDrawnOnlyWhereTheMirrorIsOnScreen) {
  auto& mirror = add_mirror({0, 0, 0});
  // The look direction is the position negated, so the camera aims straight at the mirror's centre
  // from about 74 units away and the mirror stays small in the picture.
  auto& cam = add_camera("Main", {5, 25, -70}, {-5, -25, 70});
  render(cam);
  engine::Camera* rc = mirror.reflection_camera_for(cam);
  ASSERT_NE(rc, nullptr);
  // The rectangle is x, y, width and height as fractions of the picture, so this value means all
  // of it.
  EXPECT_EQ(rc->scissor_rect, glm::vec4(0.f, 0.f, 1.f, 1.f));
  render(cam);
  const glm::vec4 r = rc->scissor_rect;
  // Width times height is the share of the picture drawn: less than a quarter here.
  EXPECT_LT(r.z * r.w, 0.25f);
  // The corners are projected with the viewing camera, not the reflection camera, since the
  // rectangle follows where the mirror appears in the viewer's picture.
  const glm::mat4 vp = cam.projection_matrix() * cam.world_to_camera_matrix();
  for (glm::vec3 corner : {glm::vec3(-10, 0, -10), glm::vec3(10, 0, -10), glm::vec3(-10, 0, 10),
                           glm::vec3(10, 0, 10)}) {
    // Dividing by w gives coordinates from -1 to 1, and the half scale and half shift turn them
    // into the 0 to 1 used by the rectangle.
    const glm::vec4 c = vp * glm::vec4(corner, 1.f);
    const glm::vec2 p = glm::vec2(c) / c.w * 0.5f + 0.5f;
    // Each corner must be inside by at least one texel of the default 256-wide texture, so that a
    // rectangle hugging the mirror too closely fails.
    EXPECT_GE(p.x, r.x + 1.f / 256.f);
    EXPECT_LE(p.x, r.x + r.z - 1.f / 256.f);
    EXPECT_GE(p.y, r.y + 1.f / 256.f);
    EXPECT_LE(p.y, r.y + r.w - 1.f / 256.f);
  }
  // A box reaching behind the eye may cover any of the picture.
  EXPECT_EQ(Sheesha::ScreenRect(cam, {-100, -1, -100}, {100, 1, 100}, 0.f),
            glm::vec4(0.f, 0.f, 1.f, 1.f));
}

TEST_F(SheeshaTest, MaterialReceivesTheTextureWithTheMirrorSettings) {
  auto& mirror = add_mirror({0, 0, 0});
  auto& cam = add_camera("Main", {0, 3, -6}, {0, -0.5f, 1});
  render(cam);
  const auto& tex = mirror.reflection_texture();
  ASSERT_TRUE(tex);
  // The instance id in the name keeps the textures of several mirrors apart.
  EXPECT_EQ(tex->name(), "__MirrorReflection" + std::to_string(mirror.instance_id()));
  EXPECT_EQ(tex->width(), 256);
  EXPECT_EQ(tex->height(), 256);
  EXPECT_EQ(tex->depth_bits(), 16);
  EXPECT_TRUE(tex->is_power_of_two());
  EXPECT_TRUE(tex->hide_flags() & engine::DontSave);
  auto* r = mirror.game_object().get_component<engine::MeshRenderer>();
  EXPECT_EQ(r->shared_material()->get_texture("_ReflectionTex"), tex);
}

// Each case breaks one condition and leaves the other two in order, so a failure points at the
// check concerned. The name becomes part of the test's name and must be unique, with letters and
// digits only.
struct InertCase {
  const char* name;
  bool renderer_enabled;
  bool with_material;
  bool mirror_enabled;
};

class SheeshaInertTest : public SheeshaTest, public ::testing::WithParamInterface<InertCase> {};

TEST_P(SheeshaInertTest, RendersNothingAndLeavesTheFlagFalse) {
  const InertCase& c = GetParam();
  auto& mirror = add_mirror({0, 0, 0}, {0, 1, 0}, c.with_material);
  mirror.game_object().get_component<engine::MeshRenderer>()->set_enabled(c.renderer_enabled);
  mirror.set_enabled(c.mirror_enabled);
  auto& cam = add_camera("Main", {0, 3, -6}, {0, -0.5f, 1});
  // The live count is static, not tied to this engine, so the test compares it with the value from
  // before the render and not with zero.
  const int textures_before = engine::RenderTexture::live_count();
  render(cam);
  mirror.OnWillRenderObject();  // even when asked directly (no current camera outside a render)
  EXPECT_FALSE(Sheesha::s_InsideRendering);
  EXPECT_TRUE(backend_.texture_draws().empty());
  EXPECT_FALSE(mirror.reflection_texture());
  EXPECT_EQ(mirror.reflection_camera_count(), 0);
  EXPECT_EQ(engine::RenderTexture::live_count(), textures_before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SheeshaInertTest,
                         ::testing::Values(InertCase{"RendererDisabled", false, true, true},
                                           InertCase{"NoMaterial", true, false, true},
                                           InertCase{"MirrorDisabled", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheeshaTest, TwoCamerasGetTwoReusedReflectionCameras) {
  auto& mirror = add_mirror({0, 0, 0});
  auto& a = add_camera("A", {0, 3, -6}, {0, -0.5f, 1});
  auto& b = add_camera("B", {2, 4, -5}, {-0.2f, -0.6f, 1});
  // Three rounds, because cameras made afresh on each render would show up as a count of 6 where 2
  // is expected.
  for (int frame = 0; frame < 3; ++frame) {
    render(a);
    render(b);
  }
  EXPECT_EQ(mirror.reflection_camera_count(), 2);
  for (engine::Camera* cam : {&a, &b}) {
    // The name holds both the mirror's and the viewing camera's id, so each pair has its own
    // object, which can be found among the scene's roots.
    const std::string name = "Mirror Refl Camera id" + std::to_string(mirror.instance_id()) +
                             " for " + std::to_string(cam->instance_id());
    engine::GameObject* go = find_root(name);
    ASSERT_NE(go, nullptr) << name;
    auto* rc = go->get_component<engine::Camera>();
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc, mirror.reflection_camera_for(*cam));
    EXPECT_FALSE(rc->enabled());
    EXPECT_NE(go->get_component<engine::Skybox>(), nullptr);
    EXPECT_NE(go->get_component<engine::FlareLayer>(), nullptr);
    EXPECT_EQ(go->hide_flags(), static_cast<std::uint32_t>(engine::HideAndDontSave));
  }
  // One reflection render per camera per frame, each by that camera's own reflection camera.
  auto draws = backend_.texture_draws();
  // Two cameras over three frames make 6 passes. They alternate a, b, so the first two records are
  // enough to match each viewer with its reflection camera.
  ASSERT_EQ(draws.size(), 6u);
  EXPECT_EQ(draws[0].camera, mirror.reflection_camera_for(a));
  EXPECT_EQ(draws[1].camera, mirror.reflection_camera_for(b));
}

TEST_F(SheeshaTest, TextureSizeChangeReplacesTheTexture) {
  auto& mirror = add_mirror({0, 0, 0});
  auto& cam = add_camera("Main", {0, 3, -6}, {0, -0.5f, 1});
  const int before = engine::RenderTexture::live_count();
  render(cam);
  // A weak pointer, so the test itself does not keep the old texture alive and can see when its
  // last owner lets go.
  std::weak_ptr<engine::RenderTexture> old = mirror.reflection_texture();
  ASSERT_EQ(old.lock()->width(), 256);
  mirror.m_TextureSize = 512;
  EXPECT_EQ(mirror.reflection_texture()->width(), 256);  // nothing until the next render
  render(cam);
  // Expiry needs every shared owner to have dropped the old texture, the material slot among them
  // if it holds one.
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(mirror.reflection_texture()->width(), 512);
  EXPECT_EQ(mirror.reflection_texture()->height(), 512);
  // One more than before and not two: the 512 texture took the place of the 256 one.
  EXPECT_EQ(engine::RenderTexture::live_count(), before + 1);
  EXPECT_EQ(backend_.texture_draws().back().target, mirror.reflection_texture().get());
}

TEST_F(SheeshaTest, LayerFourIsNeverReflected) {
  struct Case {
    std::uint32_t reflect_layers, expected_mask;
  };
  // Layer 4 is bit 0x10. All layers lose that bit and end in EF, 0x14 becomes 0x4, and an empty
  // mask stays empty but still costs one pass.
  const Case cases[] = {{0xFFFFFFFFu, 0xFFFFFFEFu}, {(1u << 4) | (1u << 2), 1u << 2}, {0u, 0u}};
  auto& mirror = add_mirror({0, 0, 0});
  auto& cam = add_camera("Main", {0, 3, -6}, {0, -0.5f, 1});
  for (const Case& c : cases) {
    // The same mirror serves all cases, so this also shows that the mask is read anew for each
    // render.
    mirror.m_ReflectLayers = c.reflect_layers;
    // Without clearing, draws[0] would still be the first case's record and the count of 1 would
    // fail.
    backend_.draws.clear();
    render(cam);
    auto draws = backend_.texture_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].culling_mask, c.expected_mask) << std::hex << c.reflect_layers;
  }
}

TEST_F(SheeshaTest, PixelLightsOffOnlyWhenAsked) {
  for (bool disable : {true, false}) {
    backend_.draws.clear();
    engine_.render_settings().pixel_light_count = 3;
    auto& mirror = add_mirror({0, 0, 0});
    mirror.m_DisablePixelLights = disable;
    auto& cam = add_camera("Main", {0, 3, -6}, {0, -0.5f, 1});
    render(cam);
    auto draws = backend_.texture_draws();
    ASSERT_EQ(draws.size(), 1u);
    // The recorded count is the one in force during the reflection pass; the next check reads the
    // settings after it, when they must be back at 3 in both rounds.
    EXPECT_EQ(draws[0].pixel_light_count, disable ? 0 : 3);
    EXPECT_EQ(engine_.render_settings().pixel_light_count, 3);
    // The round's mirror and camera go before the next round adds its own, or the old mirror would
    // draw as well and there would be two passes.
    engine_.destroy_immediate(mirror.game_object());
    engine_.destroy_immediate(cam.game_object());
  }
}

TEST_F(SheeshaTest, DisableDestroysAndEnableRecreatesLazily) {
  auto& mirror = add_mirror({0, 0, 0});
  auto& cam = add_camera("Main", {0, 3, -6}, {0, -0.5f, 1});
  const int before = engine::RenderTexture::live_count();
  render(cam);
  // The handle turns false once its camera is destroyed, where a plain pointer would dangle and
  // could not be tested.
  engine::Handle<engine::Camera> first(mirror.reflection_camera_for(cam));
  ASSERT_TRUE(first);
  EXPECT_EQ(engine::RenderTexture::live_count(), before + 1);

  mirror.set_enabled(false);
  EXPECT_FALSE(first);
  EXPECT_FALSE(mirror.reflection_texture());
  EXPECT_EQ(engine::RenderTexture::live_count(), before);
  auto* r = mirror.game_object().get_component<engine::MeshRenderer>();
  // The material outlives the disabling, so its slot has to be emptied too, or it would go on
  // showing the old reflection.
  EXPECT_FALSE(r->shared_material()->get_texture("_ReflectionTex"));

  // Enabling by itself creates nothing; the texture and camera come back with the next render that
  // needs them.
  mirror.set_enabled(true);
  EXPECT_FALSE(mirror.reflection_texture());
  EXPECT_EQ(mirror.reflection_camera_count(), 0);
  render(cam);
  EXPECT_TRUE(mirror.reflection_texture());
  engine::Handle<engine::Camera> second(mirror.reflection_camera_for(cam));
  EXPECT_TRUE(second);
  // Guards against the old camera being brought back: the new handle must name a different one.
  EXPECT_FALSE(second == first);
  EXPECT_EQ(engine::RenderTexture::live_count(), before + 1);
}

// Whether a mirror renders its reflection for a camera, by where the camera is and looks; the
// engine's null back-end counts the passes into render textures.
struct ViewCase {
  const char* name;
  glm::vec3 camera, look;
  glm::vec3 mirror_up;
  // Reflection passes expected in each frame, 0 or 1.
  int passes;
};
class SheeshaViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(SheeshaViewTest, RendersOnlyWhenSeenFromItsReflectingSide) {
  const ViewCase& c = GetParam();
  // This fixture does not derive from SheeshaTest, so the static flag has to be reset here as
  // well.
  Sheesha::s_InsideRendering = false;
  engine::MemorySaveStore prefs;
  engine::Engine e;
  e.set_prefs(&prefs);
  e.register_scene(0, [](engine::Scene&) {});
  e.load_scene_now(0);
  // The cast is unchecked. It holds because no back-end was set on this engine, which leaves its
  // own null one in place.
  auto& null = static_cast<engine::NullRenderBackend&>(e.render_backend());
  auto& mirror = e.create_object("Mirror");
  mirror.transform().set_rotation(glm::rotation(glm::vec3(0, 1, 0), glm::normalize(c.mirror_up)));
  mirror.transform().set_local_scale({4.f, 1.f, 4.f});
  auto& r = mirror.add_component<engine::MeshRenderer>();
  r.mesh = engine::plane_mesh();
  auto mat = std::make_shared<engine::Material>("Mirror");
  mat->declare_texture("_ReflectionTex");
  r.shared_materials.push_back(mat);
  auto& sheesha = mirror.add_component<Sheesha>();
  auto& cam_go = e.create_object("Main");
  cam_go.transform().set_position(c.camera);
  look_along(cam_go, c.look);
  cam_go.add_component<engine::Camera>();
  // Whole frames are stepped here, so the engine itself picks the camera up and draws it, unlike
  // the tests that render one camera directly.
  for (int frame = 0; frame < 3; ++frame) e.step_frame(1.f / 60.f);
  // The counter runs over all three frames, hence 3 × passes.
  EXPECT_EQ(null.texture_draws, static_cast<std::uint64_t>(3 * c.passes));
  // A mirror that was never seen must not have made a reflection camera either.
  EXPECT_EQ(sheesha.reflection_camera_count(), c.passes ? 1 : 0);
  EXPECT_FALSE(Sheesha::s_InsideRendering);
}

// The sign of the mirror's up axis times the camera's offset decides the side. For the walls the
// offset in z is -8: up (0, 0, -1) gives 8, in front, and up (0, 0, 1) gives -8, behind. The
// second and third cases are on the right side but look elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Views, SheeshaViewTest,
    ::testing::Values(ViewCase{"InViewFromAbove", {0, 3, -6}, {0, -0.5f, 1}, {0, 1, 0}, 1},
                      ViewCase{"BehindTheCamera", {0, 3, -6}, {0, 0, -1}, {0, 1, 0}, 0},
                      ViewCase{"OffToTheSide", {0, 3, -6}, {1, 0, 0}, {0, 1, 0}, 0},
                      ViewCase{"SeenFromBelowItsPlane", {0, -3, -6}, {0, 0.5f, 1}, {0, 1, 0}, 0},
                      ViewCase{"WallFacingTheCamera", {0, 1, -8}, {0, 0, 1}, {0, 0, -1}, 1},
                      ViewCase{"WallFacingAway", {0, 1, -8}, {0, 0, 1}, {0, 0, 1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The floor looks up from y = 0 and the ceiling down from y = 4 with the camera between them, so
// both face the viewer and each is a candidate in the other's reflection.
TEST_F(SheeshaTest, FacingMirrorsDoNotRecurse) {
  auto& floor = add_mirror({0, 0, 0}, {0, 1, 0});
  auto& ceiling = add_mirror({0, 4, 0}, {0, -1, 0});
  auto& cam = add_camera("Main", {0, 2, -8}, {0, 0, 1});
  render(cam);
  render(cam);
  // Each mirror renders once per frame for the camera; the reflection renders see the flag set.
  auto draws = backend_.texture_draws();
  // Two mirrors over two renders make 4. A mirror drawn inside another's reflection pass would
  // push the count higher.
  ASSERT_EQ(draws.size(), 4u);
  int floor_draws = 0, ceiling_draws = 0;
  for (const auto& d : draws) {
    // The comparison adds 1 when the pass went into this mirror's texture and 0 otherwise.
    floor_draws += d.target == floor.reflection_texture().get();
    ceiling_draws += d.target == ceiling.reflection_texture().get();
  }
  EXPECT_EQ(floor_draws, 2);
  EXPECT_EQ(ceiling_draws, 2);
  EXPECT_EQ(floor.reflection_camera_count(), 1);
  EXPECT_EQ(ceiling.reflection_camera_count(), 1);
  EXPECT_FALSE(Sheesha::s_InsideRendering);
}

}  // namespace

// Two coplanar mirrors, one showing the other's reflection: one reflection pass a frame serves
// both, whichever of them is drawn first; with the other switched off, the sharer renders its own.
class SheeshaSharedTest : public SheeshaTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SheeshaSharedTest, OnePassServesBothUntilTheOtherIsOff) {
  const bool sharer_first = GetParam();
  Sheesha* sharer = nullptr;
  Sheesha* source = nullptr;
  // The mirrors are created in either order to vary which is drawn first. The source lies 0.04
  // higher, and the pair is still expected to share one reflection.
  if (sharer_first) {
    sharer = &add_mirror({0, 0, 0});
    source = &add_mirror({0, 0.04f, 0});
  } else {
    source = &add_mirror({0, 0.04f, 0});
    sharer = &add_mirror({0, 0, 0});
  }
  sharer->m_SharedReflection = engine::Handle<Sheesha>(*source);
  add_camera("Main", {0, 3, -6}, {0, -0.5f, 1});
  // Reads what the mirror's material shows, which for the sharer may be another mirror's texture,
  // unlike reflection_texture(), which gives the mirror's own.
  auto reflection_of = [](Sheesha& m) {
    return m.game_object()
        .get_component<engine::MeshRenderer>()
        ->shared_material()
        ->get_texture("_ReflectionTex")
        .get();
  };
  constexpr int kFrames = 3;
  for (int i = 0; i < kFrames; ++i) engine_.step_frame(1.f / 60.f);
  auto draws = backend_.texture_draws();
  // One pass per frame makes 3; two mirrors each drawing their own would make 6.
  ASSERT_EQ(draws.size(), static_cast<std::size_t>(kFrames));
  for (const DrawRecord& d : draws) EXPECT_EQ(d.target, source->reflection_texture().get());
  // While it shares, the sharer makes no texture of its own, yet its material shows the source's.
  EXPECT_EQ(sharer->reflection_texture(), nullptr);
  EXPECT_EQ(reflection_of(*sharer), source->reflection_texture().get());
  EXPECT_EQ(reflection_of(*source), source->reflection_texture().get());

  source->set_enabled(false);
  // Drops the shared frames' records, so the single pass counted below belongs to the frame after
  // the switch.
  backend_.draws.clear();
  engine_.step_frame(1.f / 60.f);
  draws = backend_.texture_draws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_NE(sharer->reflection_texture(), nullptr);
  EXPECT_EQ(draws[0].target, sharer->reflection_texture().get());
  // The material must have moved on to the sharer's own texture and not kept the one of the
  // disabled source.
  EXPECT_EQ(reflection_of(*sharer), sharer->reflection_texture().get());
}

// Runs the test with false and true, so both creation orders are covered.
INSTANTIATE_TEST_SUITE_P(DrawOrder, SheeshaSharedTest, ::testing::Bool());
