// The real window, renderer and input on SDL's off-screen driver (EGL on the machine's GL, no
// display needed): what a small scene looks like, what the interface draws, and how pushed
// mouse and key events reach the engine, and the sandbox ads and consent form drawn over the
// game. Skipped where no GL context can be made. With STUNTCAR_TEST_SHOTS set to a folder, the
// frames the ad tests look at are kept there as PNGs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#define GLM_ENABLE_EXPERIMENTAL
#include <stb_image.h>

#include <glm/gtx/quaternion.hpp>

#include "app/desktop/desktop_window.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/fx/Sheesha.h"
#include "game/fx/fx_setup.h"
#include "sdk/sandboxes.h"
#include "sdk/steering.h"

namespace {

struct Rgb {
  int r, g, b;
};

class GlWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL's silent audio device: the sound system opens and mixes, and no sound library that
    // fails to find hardware gets loaded and unloaded (it leaks on the way).
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("STUNTCAR_OPEN_URLS", "0", 1);
    // No program binaries kept in the home folder; the cache's own test turns one on.
    setenv("STUNTCAR_PROGRAM_CACHE", "0", 1);
    window_ = new desktop::DesktopWindow();
    std::string error;
    if (!window_->open(error)) {
      skip_reason_ = new std::string(error);
      delete window_;
      window_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    if (window_) window_->close();
    delete window_;
    window_ = nullptr;
    delete skip_reason_;
    skip_reason_ = nullptr;
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no GL context: " << *skip_reason_;
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
  }
  void TearDown() override {
    if (window_) window_->set_render_scale(1.f);
    if (window_ && engine_) window_->detach(*engine_);
    engine_.reset();
    sandboxes_.reset();
  }
  // A new launch: new engine and sandboxes, the same ledger and window.
  void relaunch() {
    window_->detach(*engine_);
    engine_.reset();
    sandboxes_.reset();
    app_open_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
  }

  // Ground, a red cube, a sun and a camera looking at them; optionally a mirror in front.
  void build_scene(bool with_mirror) {
    engine::Engine& e = *engine_;
    e.register_scene(0, [&e, with_mirror](engine::Scene& sc) {
      auto sky = std::make_shared<engine::Material>("Skybox");
      sky->set_color("_SkyTint", {0.3f, 0.5f, 0.9f, 1});
      sky->set_color("_GroundColor", {0.4f, 0.35f, 0.3f, 1});
      sc.render_settings().skybox = sky;
      auto& ground = e.create_object("Ground");
      ground.transform().set_local_scale({40, 1, 40});
      auto& gr = ground.add_component<engine::MeshRenderer>();
      gr.mesh = engine::plane_mesh();
      auto gm = std::make_shared<engine::Material>("Standard");
      gm->set_color({0.5f, 0.7f, 0.4f, 1});
      gr.shared_materials.push_back(gm);
      auto& cube = e.create_object("Cube");
      cube.transform().set_position({0, 1, 4});
      cube.transform().set_euler_angles({0, 30, 0});
      auto& cr = cube.add_component<engine::MeshRenderer>();
      cr.mesh = engine::cube_mesh();
      auto cm = std::make_shared<engine::Material>("Standard");
      cm->set_color({0.9f, 0.2f, 0.15f, 1});
      cr.shared_materials.push_back(cm);
      auto& sun = e.create_object("Sun");
      sun.transform().set_euler_angles({50, -30, 0});
      sun.add_component<engine::Light>();
      auto& cam = e.create_object("Camera");
      cam.transform().set_position({0, 3, -4});
      cam.transform().set_euler_angles({20, 0, 0});
      cam.add_component<engine::Camera>();
      if (with_mirror) fx::add_mirror(e, nullptr, "Mirror", {0, 0.05f, 2}, {6, 6}, {1, 1, 1, 1});
    });
    window_->attach(*engine_, *sandboxes_);
    engine_->load_scene_now(0);
  }

  // Every frame is kept readable: the tests look at whichever frame came last.
  void frame() {
    window_->expect_screenshot();
    window_->poll(*engine_);
    engine_->step_frame(1.f / 60.f);
    window_->present(*engine_);
  }

  // Frames until `done` holds, at most `limit` of them; answers whether it holds.
  template <class Pred>
  bool frames_until(Pred done, int limit = 240) {
    for (int i = 0; i < limit && !done(); ++i) frame();
    return done();
  }

  // The presented frame, through the screenshot path (PNG written and read back); `keep_as`
  // names the copy kept under STUNTCAR_TEST_SHOTS.
  void grab(const char* keep_as = nullptr) {
    // One file per process: ctest runs these tests side by side.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("stuntcar_gl_window_test_" + std::to_string(::getpid()) + ".png"))
                                 .string();
    std::string error;
    ASSERT_TRUE(window_->screenshot(path, error)) << error;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w_, &h_, &n, 3);
    ASSERT_NE(data, nullptr);
    pixels_.assign(data, data + static_cast<std::size_t>(w_) * h_ * 3);
    stbi_image_free(data);
    std::filesystem::remove(path);
    const char* keep_dir = std::getenv("STUNTCAR_TEST_SHOTS");
    if (keep_as && keep_dir)
      std::filesystem::copy_file(path, std::filesystem::path(keep_dir) / keep_as,
                                 std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path);
  }
  Rgb at(int x, int y) const {  // top-down, in a 1280 × 720 frame
    const unsigned char* p = &pixels_[(static_cast<std::size_t>(y) * w_ + x) * 3];
    return {p[0], p[1], p[2]};
  }

  void push_mouse(Uint32 type, glm::ivec2 p) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.which = 0;
    ev.button.x = p.x;
    ev.button.y = p.y;
    SDL_PushEvent(&ev);
  }
  // A click in the middle of a rectangle given in window pixels with y up (the overlay's).
  void click(glm::vec4 r) {
    const glm::ivec2 p(static_cast<int>(r.x + r.z * 0.5f),
                       720 - static_cast<int>(r.y + r.w * 0.5f));
    push_mouse(SDL_MOUSEBUTTONDOWN, p);
    push_mouse(SDL_MOUSEBUTTONUP, p);
    frame();
  }

  // A game button under the whole screen: counts the presses that get past the overlays.
  int* game_button_clicks() {
    engine::Engine& e = *engine_;
    auto& canvas = e.create_object("Canvas");
    canvas.add_component<engine::Canvas>();
    auto& go = e.create_object("Everywhere", &canvas);
    go.add_component<engine::UiRect>().set_stretch();
    go.add_component<engine::Image>().color = {0.2f, 0.2f, 0.2f, 0.2f};
    go.add_component<engine::Button>().on_click.push_back([this] { ++game_clicks_; });
    return &game_clicks_;
  }

  // The app-open ad arrives on the sandbox's callback thread; the test reads it after the tick.
  struct AppOpenSlot {
    std::mutex mutex;
    std::shared_ptr<sdk::AppOpenAd> ad;
    std::atomic<bool> dismissed{false};
    std::shared_ptr<sdk::AppOpenAd> get() {
      std::lock_guard<std::mutex> lock(mutex);
      return ad;
    }
  };
  // Loads one app-open ad for `unit` (answered at once by steering) and shows it.
  void show_app_open(const std::string& unit) {
    app_open_ = std::make_unique<AppOpenSlot>();
    AppOpenSlot* slot = app_open_.get();
    sdk::AppOpenLoadCallbacks callbacks;
    callbacks.loaded = [slot](std::shared_ptr<sdk::AppOpenAd> ad) {
      std::lock_guard<std::mutex> lock(slot->mutex);
      slot->ad = std::move(ad);
    };
    sandboxes_->services().app_ads.load_app_open(unit, sdk::ScreenOrientation::LandscapeLeft,
                                                 std::move(callbacks));
    std::string error;
    ASSERT_TRUE(sdk::steer(*sandboxes_, "appopen", "load-ok", {}, error)) << error;
    ASSERT_TRUE(frames_until([slot] { return slot->get() != nullptr; }));
    const std::shared_ptr<sdk::AppOpenAd> ad = slot->get();
    sdk::FullScreenEvents events;
    events.dismissed = [slot] { slot->dismissed = true; };
    ad->set_events(std::move(events));
    ad->show();
    ASSERT_TRUE(sandboxes_->app_ads().app_open_showing());
  }

  static desktop::DesktopWindow* window_;
  static std::string* skip_reason_;
  engine::MemorySaveStore prefs_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
  std::unique_ptr<engine::Engine> engine_;
  std::vector<unsigned char> pixels_;
  int w_ = 0, h_ = 0;
  int game_clicks_ = 0;
  std::unique_ptr<AppOpenSlot> app_open_;
};

bool near(Rgb c, Rgb want, int tolerance = 24) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}
std::ostream& operator<<(std::ostream& os, Rgb c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

desktop::DesktopWindow* GlWindowTest::window_ = nullptr;
std::string* GlWindowTest::skip_reason_ = nullptr;

TEST_F(GlWindowTest, DrawsSkyLitFrontFacesAndGround) {
  build_scene(false);
  frame();
  grab();
  ASSERT_EQ(w_, 1280);
  ASSERT_EQ(h_, 720);
  const Rgb sky = at(640, 20), cube = at(640, 295), ground = at(100, 690);
  EXPECT_GT(sky.b, sky.r + 20) << "sky at the top";
  // The cube faces the camera lit: culling keeps the outside, not the inside.
  EXPECT_GT(cube.r, 120);
  EXPECT_GT(cube.r, cube.g + 60);
  EXPECT_GT(ground.g, ground.r) << "the green ground is drawn";
  EXPECT_GT(ground.g, 80);
}

// A half-transparent blue square in front of an opaque red cube, handed to the back-end before
// the cube: the cube still shows through it.
TEST_F(GlWindowTest, TransparentMeshIsDrawnAfterTheOpaqueOneBehindIt) {
  engine::Engine& e = *engine_;
  e.register_scene(0, [&e](engine::Scene&) {
    auto unlit = [](glm::vec4 c) {
      auto m = std::make_shared<engine::Material>("Unlit");
      m->set_color(c);
      return m;
    };
    auto& glass = e.create_object("Glass");
    glass.transform().set_rotation(glm::rotation(glm::vec3(0, 1, 0), glm::vec3(0, 0, -1)));
    glass.transform().set_local_scale({4, 1, 4});
    auto& gr = glass.add_component<engine::MeshRenderer>();
    gr.mesh = engine::plane_mesh();
    gr.shared_materials.push_back(unlit({0.f, 0.f, 1.f, 0.5f}));
    auto& cube = e.create_object("Cube");
    cube.transform().set_position({0, 0, 3});
    cube.transform().set_local_scale({3, 3, 3});
    auto& cr = cube.add_component<engine::MeshRenderer>();
    cr.mesh = engine::cube_mesh();
    cr.shared_materials.push_back(unlit({1.f, 0.f, 0.f, 1.f}));
    auto& cam_go = e.create_object("Camera");
    cam_go.transform().set_position({0, 0, -5});
    auto& cam = cam_go.add_component<engine::Camera>();
    cam.clear_flags = engine::CameraClearFlags::SolidColor;
    cam.background_color = {0, 0, 0, 1};
  });
  window_->attach(e, *sandboxes_);
  e.load_scene_now(0);
  frame();
  grab();
  const Rgb mixed = at(640, 360);
  EXPECT_GT(mixed.r, 90) << "the red cube shows through the glass";
  EXPECT_GT(mixed.b, 90) << "the glass is drawn over it";
  EXPECT_EQ(window_->renderer()->last_frame().transparent_draws, 1);
}

TEST_F(GlWindowTest, FramesGoStraightToTheWindowUntilAScreenshotIsExpected) {
  build_scene(false);
  auto unannounced_frame = [&] {
    window_->poll(*engine_);
    engine_->step_frame(1.f / 60.f);
    window_->present(*engine_);
  };
  unannounced_frame();
  EXPECT_FALSE(window_->renderer()->last_frame().kept);
  std::string error;
  EXPECT_FALSE(window_->screenshot("unused.png", error));
  EXPECT_NE(error.find("not kept"), std::string::npos) << error;

  frame();  // announced: the same picture as ever, read back after the swap
  EXPECT_TRUE(window_->renderer()->last_frame().kept);
  grab();
  EXPECT_GT(at(640, 20).b, at(640, 20).r + 20) << "sky at the top";
  EXPECT_GT(at(640, 295).r, 120) << "the cube";
  // The screenshot was the one expected: the frames after it go to the window again.
  unannounced_frame();
  EXPECT_FALSE(window_->renderer()->last_frame().kept);
}

TEST_F(GlWindowTest, RenderScaleDrawsTheSceneSmallerAndTheInterfaceAtFullSize) {
  build_scene(false);
  engine::Engine& e = *engine_;
  auto& canvas = e.create_object("Canvas");
  canvas.add_component<engine::Canvas>();
  auto& go = e.create_object("Panel", &canvas);
  go.add_component<engine::UiRect>().set_box({0.5f, 0.5f}, {0, 0}, {301, 101});
  go.add_component<engine::Image>().color = {0.1f, 0.3f, 1.f, 1.f};
  // The panel's row from just inside its left edge, at full scale first.
  auto panel_row = [&] {
    std::vector<int> row;
    for (int x = 492; x < 504; ++x) row.push_back(at(x, 360).b);
    return row;
  };
  frame();
  grab();
  const std::vector<int> full = panel_row();
  window_->set_render_scale(0.5f);
  frame();
  grab();
  ASSERT_EQ(w_, 1280);
  ASSERT_EQ(h_, 720);
  EXPECT_EQ(window_->renderer()->last_frame().scene_size, glm::ivec2(640, 360));
  // The scene as at full scale, only coarser.
  EXPECT_GT(at(640, 20).b, at(640, 20).r + 20) << "sky at the top";
  EXPECT_GT(at(100, 690).g, at(100, 690).r) << "the green ground";
  // The panel's anti-aliased, shaded edge pixel for pixel as before: drawn at full size on top.
  const std::vector<int> scaled = panel_row();
  for (std::size_t i = 0; i < full.size(); ++i)
    EXPECT_NEAR(scaled[i], full[i], 2) << "x " << 492 + i;
  EXPECT_GT(full.back(), 150) << "the blue panel";
}

TEST_F(GlWindowTest, MirrorShowsTheReflectedCube) {
  build_scene(true);
  frame();
  frame();
  grab();
  // Below the cube on the mirror: its reflection; elsewhere on the mirror: the reflected sky.
  const Rgb reflection = at(640, 430), empty = at(400, 600);
  EXPECT_GT(reflection.r, reflection.b + 30);
  EXPECT_GT(empty.b, empty.r + 20);
  EXPECT_GT(window_->renderer()->last_frame().texture_draws, 0);

  // With the mirror component off, its surface shows no reflection at all.
  auto* mirror = engine_->find_object_of_type<Sheesha>();
  ASSERT_NE(mirror, nullptr);
  mirror->set_enabled(false);
  frame();
  grab();
  const Rgb off = at(640, 430);
  EXPECT_LT(off.r, off.g + 30) << "no red left where the reflection was";
  EXPECT_EQ(window_->renderer()->last_frame().texture_draws, 0);
}

// Each draw's program has only what it needs: the texture when one is sampled, the highlight
// in the view (not in the reflection, which turns pixel lights off), fog only when there is fog
// (and then the picture shows it).
TEST_F(GlWindowTest, EachDrawGetsTheProgramWithOnlyTheFeaturesItNeeds) {
  using desktop::kLitFog;
  using desktop::kLitSpecular;
  using desktop::kLitTextured;
  build_scene(true);
  engine::Engine& e = *engine_;
  auto& crate = e.create_object("Crate");
  crate.transform().set_position({-2.5f, 0.5f, 6});
  auto& r = crate.add_component<engine::MeshRenderer>();
  r.mesh = engine::cube_mesh();
  auto m = std::make_shared<engine::Material>("Standard");
  m->set_texture("_MainTex", std::make_shared<engine::ProceduralTexture>("checker"));
  r.shared_materials.push_back(m);
  frame();
  frame();
  grab();
  const auto& view = window_->renderer()->last_frame();
  ASSERT_GT(view.texture_draws, 0) << "the mirror's reflection was rendered";
  // Ground, red cube and the mirror's surface plain in the view; the crate textured.
  EXPECT_EQ(view.feature_draws[kLitSpecular], 3);
  EXPECT_EQ(view.feature_draws[kLitSpecular | kLitTextured], 1);
  int reflected = 0, fogged = 0;
  for (unsigned f = 0; f < desktop::kLitFeatureSets; ++f) {
    if (!(f & kLitSpecular)) reflected += view.feature_draws[f];
    if (f & kLitFog) fogged += view.feature_draws[f];
  }
  EXPECT_GT(reflected, 0) << "the reflection is drawn without the highlight";
  EXPECT_EQ(reflected + view.feature_draws[kLitSpecular] +
                view.feature_draws[kLitSpecular | kLitTextured],
            view.mesh_draws);
  EXPECT_EQ(fogged, 0);
  const Rgb clear_ground = at(100, 690), clear_far = at(100, 232);

  engine::RenderSettings& settings = e.render_settings();
  settings.fog_color = {1.f, 0.f, 1.f, 1.f};
  settings.fog_density = 0.05f;
  frame();
  grab();
  const auto& foggy = window_->renderer()->last_frame();
  int with_fog = 0;
  for (unsigned f = 0; f < desktop::kLitFeatureSets; ++f)
    if (f & kLitFog) with_fog += foggy.feature_draws[f];
  EXPECT_EQ(with_fog, foggy.mesh_draws);
  // The far ground turns further towards the magenta fog than the near one.
  const Rgb near_ground = at(100, 690), far_ground = at(100, 232);
  EXPECT_GT(far_ground.r - far_ground.g, clear_far.r - clear_far.g + 40) << far_ground;
  EXPECT_GT(far_ground.r - far_ground.g, near_ground.r - near_ground.g) << near_ground;
  EXPECT_LT(std::abs(near_ground.g - clear_ground.g), 60) << clear_ground;
}

// A program's binary is stored at its first link and loaded at the next build; one the driver
// does not take (whole to the cache's checks, but not a binary of this driver) is compiled
// again and replaced by a good one.
TEST_F(GlWindowTest, ProgramsComeFromTheirStoredBinaryAndABadOneIsReplaced) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("stuntcar_gl_programs_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const desktop::ProgramCache cache(dir.string(), desktop::gl_driver_identity());
  desktop::set_program_cache(cache);
  const auto* version = reinterpret_cast<const char*>(desktop::gl.GetString(GL_VERSION));
  const bool gles = version && std::string(version).rfind("OpenGL ES", 0) == 0;
  const char* vs =
      "layout(location = 0) in vec2 a_pos;\nvoid main() { gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
  const char* fs = "uniform vec4 u_color;\nout vec4 frag;\nvoid main() { frag = u_color; }\n";
  auto build = [&] {
    GLuint program = 0;
    std::string error;
    const bool ok = desktop::build_cached_program(program, vs, fs, gles, nullptr, "test: ", &error);
    EXPECT_TRUE(ok) << error;
    GLint linked = 0;
    if (program) desktop::gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    EXPECT_GE(desktop::gl.GetUniformLocation(program, "u_color"), 0);
    if (program) desktop::gl.DeleteProgram(program);
  };
  build();
  const auto stored = cache.load(gles, vs, fs);
  if (!stored) {
    desktop::set_program_cache(desktop::ProgramCache());
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "the driver offers no program binaries";
  }
  build();  // from the stored binary
  desktop::ProgramCache::Binary junk{stored->format, std::vector<std::uint8_t>(64, 0x5a)};
  ASSERT_TRUE(cache.store(gles, vs, fs, junk));
  build();
  const auto replaced = cache.load(gles, vs, fs);
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced->data, junk.data);
  build();  // from the good binary again
  desktop::set_program_cache(desktop::ProgramCache());
  std::filesystem::remove_all(dir);
}

// A screen camera that covers the whole view with a sky clears only depth: nothing else clears
// the frame. A camera over part of it leaves the frame cleared first.
TEST_F(GlWindowTest, TheFrameIsClearedOnlyWhereNoCameraCoversIt) {
  build_scene(false);
  frame();
  EXPECT_EQ(window_->renderer()->last_frame().frame_clears, 0);
  grab();
  EXPECT_GT(at(640, 20).b, at(640, 20).r + 20) << "sky at the top";
  EXPECT_GT(at(640, 295).r, 120) << "the cube";

  auto* cam = engine_->find_object_of_type<engine::Camera>();
  ASSERT_NE(cam, nullptr);
  cam->rect = {0.f, 0.f, 0.5f, 1.f};
  frame();
  EXPECT_EQ(window_->renderer()->last_frame().frame_clears, 1);
  grab();
  // Right of the camera's half: the frame's own dark clear colour, not a stale sky.
  const Rgb right = at(1000, 100);
  EXPECT_LT(right.r + right.g + right.b, 80) << right;
  EXPECT_GT(at(320, 20).b, at(320, 20).r + 20) << "the sky in the camera's half";
}

TEST_F(GlWindowTest, InterfaceDrawsAndAClickReachesTheTopmostButton) {
  build_scene(false);
  engine::Engine& e = *engine_;
  auto& canvas = e.create_object("Canvas");
  canvas.add_component<engine::Canvas>();
  auto& go = e.create_object("Play", &canvas);
  go.add_component<engine::UiRect>().set_box({0.5f, 0.5f}, {0, 0}, {300, 100});
  go.add_component<engine::Image>().color = {0.1f, 0.3f, 1.f, 1.f};
  auto& button = go.add_component<engine::Button>();
  int clicks = 0;
  button.on_click.push_back([&clicks] { ++clicks; });
  auto& label = e.create_object("Label", &go);
  label.add_component<engine::UiRect>().set_stretch();
  auto& text = label.add_component<engine::Text>();
  text.set_text("PLAY");
  text.font_size = 60.f;
  frame();
  grab();
  const Rgb face = at(640 - 130, 360);
  EXPECT_GT(face.b, 180) << "the button's blue face";
  int white = 0;
  for (int x = 560; x < 720; ++x)
    for (int y = 335; y < 385; ++y) {
      const Rgb p = at(x, y);
      white += p.r > 200 && p.g > 200 && p.b > 200;
    }
  EXPECT_GT(white, 200) << "white label text on the button";

  push_mouse(SDL_MOUSEBUTTONDOWN, {640, 360});
  frame();
  EXPECT_TRUE(button.pressed());
  push_mouse(SDL_MOUSEBUTTONUP, {640, 360});
  frame();
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(clicks, 1);

  // A release away from the button is no click; a disabled button takes no press.
  push_mouse(SDL_MOUSEBUTTONDOWN, {640, 360});
  push_mouse(SDL_MOUSEBUTTONUP, {20, 20});
  frame();
  EXPECT_EQ(clicks, 1);
  button.interactable = false;
  push_mouse(SDL_MOUSEBUTTONDOWN, {640, 360});
  push_mouse(SDL_MOUSEBUTTONUP, {640, 360});
  frame();
  EXPECT_EQ(clicks, 1);
  grab();
  const Rgb disabled = at(640 - 130, 360);
  EXPECT_LT(disabled.b - disabled.r, face.b - face.r) << "a disabled button is greyed";
}

// Interface text reads on any background behind it (a bright sky, a dark road): light letters
// get a dark rim, dark letters a light one, at every size the game uses.
TEST_F(GlWindowTest, TextIsOutlinedAgainstTheBackgroundBehindIt) {
  struct Case {
    glm::vec4 background, ink;
    float size;
    bool dark_rim;
  };
  const Case cases[] = {{{0.85f, 0.95f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}, 18.f, true},
                        {{0.85f, 0.95f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}, 34.f, true},
                        {{1.f, 1.f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}, 56.f, true},
                        {{0.12f, 0.12f, 0.14f, 1.f}, {0.1f, 0.1f, 0.12f, 1.f}, 34.f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    relaunch();
    build_scene(false);
    engine::Engine& e = *engine_;
    auto& canvas = e.create_object("Canvas");
    canvas.add_component<engine::Canvas>();
    auto& sky = e.create_object("Sky", &canvas);
    sky.add_component<engine::UiRect>().set_stretch();
    sky.add_component<engine::Image>().color = c.background;
    auto& label = e.create_object("Coins", &canvas);
    label.add_component<engine::UiRect>().set_box({0.5f, 0.5f}, {0, 0}, {400, 100});
    auto& text = label.add_component<engine::Text>();
    text.set_text("Coins 4508");
    text.font_size = c.size;
    text.color = c.ink;
    frame();
    grab();
    auto lum = [](Rgb p) { return 0.3 * p.r + 0.59 * p.g + 0.11 * p.b; };
    const double ground = lum(at(640, 360 - 80));
    int rim = 0;
    for (int x = 440; x < 840; ++x)
      for (int y = 310; y < 410; ++y) {
        const double l = lum(at(x, y));
        rim += c.dark_rim ? l < 60 : l > 180;
      }
    EXPECT_EQ(c.dark_rim, ground > 128) << "the background as drawn";
    // A rim around ten letters: many pixels of the other brightness.
    EXPECT_GT(rim, static_cast<int>(c.size * 12)) << "rim pixels";
  }
}

TEST_F(GlWindowTest, EscapeInTheMenuIsTheBackKeyForOneFrame) {
  build_scene(false);
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.keysym.sym = SDLK_ESCAPE;
  ev.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&ev);
  window_->poll(*engine_);
  EXPECT_TRUE(engine_->platform().back_key_held());
  window_->poll(*engine_);
  EXPECT_FALSE(engine_->platform().back_key_held());
}

}  // namespace

namespace {

TEST_F(GlWindowTest, RawImageDrawsItsPictureScaledUpAndUploadsItOnce) {
  build_scene(false);
  engine::Engine& e = *engine_;
  auto& canvas = e.create_object("Canvas");
  canvas.add_component<engine::Canvas>();
  // Top row red, green; bottom row blue, white.
  auto picture = std::make_shared<const engine::PixelImage>(engine::PixelImage{
      2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}});
  auto raw_image = [&](const char* name, glm::vec2 centre) -> engine::RawImage& {
    auto& go = e.create_object(name, &canvas);
    go.add_component<engine::UiRect>().set_box({0.5f, 0.5f}, centre, {200, 200});
    return go.add_component<engine::RawImage>();
  };
  engine::RawImage& plain = raw_image("Plain", {-150, 0});
  engine::RawImage& tinted = raw_image("Tinted", {150, 0});
  tinted.color = {0.5f, 0.5f, 0.5f, 1.f};
  // Text drawn after the pictures still samples the font.
  auto& label = e.create_object("Label", &canvas);
  label.add_component<engine::UiRect>().set_box({0.5f, 0.5f}, {0, 250}, {800, 80});
  auto& text = label.add_component<engine::Text>();
  text.set_text("Pictures given at run time");
  text.color = {0, 0, 0, 1};
  frame();
  grab();
  const std::vector<unsigned char> label_alone = pixels_;
  // The label's box: the same pixels with the pictures drawn before it.
  auto label_changes = [&] {
    int dark = 0, changed = 0;
    for (int x = 240; x < 1040; ++x)
      for (int y = 70; y < 150; ++y) {
        const std::size_t i = (static_cast<std::size_t>(y) * w_ + x) * 3;
        const Rgb was{label_alone[i], label_alone[i + 1], label_alone[i + 2]};
        dark += was.r + was.g + was.b < 150;
        changed += !near(at(x, y), was, 30);
      }
    return std::pair(dark, changed);
  };

  plain.texture = picture;
  tinted.texture = picture;
  frame();
  grab("raw_image.png");
  const auto [dark, changed] = label_changes();
  EXPECT_GT(dark, 500) << "the label is drawn";
  EXPECT_LT(changed, dark / 20) << "the label is unchanged";
  struct Corner {
    int x, y;  // top-down, 15 px inside the picture's corner
    Rgb want;
  };
  // Plain covers x 390..590, tinted 690..890; both y 260..460 from the top.
  const Corner corners[] = {
      {405, 275, {255, 0, 0}},     {575, 275, {0, 255, 0}},     {405, 445, {0, 0, 255}},
      {575, 445, {255, 255, 255}}, {705, 275, {128, 0, 0}},     {875, 275, {0, 128, 0}},
      {705, 445, {0, 0, 128}},     {875, 445, {128, 128, 128}},
  };
  for (const Corner& c : corners)
    EXPECT_TRUE(near(at(c.x, c.y), c.want))
        << "at " << c.x << ", " << c.y << ": " << at(c.x, c.y) << " want " << c.want;
  // One picture, one texture, one upload however many frames and widgets show it.
  EXPECT_EQ(window_->painter()->picture_textures(), 1u);
  frame();
  frame();
  EXPECT_EQ(window_->painter()->picture_uploads(), 1u);

  // A picture nobody holds any more loses its texture; an empty RawImage draws nothing.
  const std::size_t uploads = window_->painter()->picture_uploads();
  tinted.texture =
      std::make_shared<const engine::PixelImage>(engine::PixelImage{1, 1, {255, 255, 0, 255}});
  frame();
  EXPECT_EQ(window_->painter()->picture_textures(), 2u);
  EXPECT_EQ(window_->painter()->picture_uploads(), uploads + 1);
  plain.texture.reset();
  picture.reset();
  frame();
  EXPECT_EQ(window_->painter()->picture_textures(), 1u);
  grab();
  EXPECT_TRUE(near(at(875, 445), {128, 128, 0})) << at(875, 445);
  const Rgb gone = at(405, 275);
  EXPECT_FALSE(near(gone, {255, 0, 0}, 60)) << "no picture left where the empty one is: " << gone;
}

TEST_F(GlWindowTest, AppOpenAdCoversTheGameUntilItsCloseControl) {
  build_scene(false);
  int* clicks = game_button_clicks();
  ASSERT_NO_FATAL_FAILURE(show_app_open("sandbox-app-open-unit"));
  frame();
  grab("app_open_overlay.png");
  EXPECT_EQ(window_->ad_overlay().top(), desktop::AdOverlay::Cover::AppOpen);
  const Rgb card = at(340, 450), backdrop = at(100, 650);
  EXPECT_GT(card.g, card.r + 80) << "the app-open card " << card;
  EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, 90) << "the game is covered " << backdrop;
  const glm::vec4 close = desktop::AdOverlay::close_button(window_->drawable_size());
  const Rgb control = at(static_cast<int>(close.x + close.z * 0.2f),
                         720 - static_cast<int>(close.y + close.w * 0.5f));
  EXPECT_GT(control.r + control.g + control.b, 600) << "the white close control " << control;

  // A press anywhere else stays with the ad.
  click({600, 300, 10, 10});
  EXPECT_EQ(*clicks, 0);
  EXPECT_TRUE(sandboxes_->app_ads().app_open_showing());

  click(close);
  EXPECT_FALSE(sandboxes_->app_ads().app_open_showing());
  EXPECT_TRUE(frames_until([this] { return app_open_->dismissed.load(); }))
      << "the game hears the dismissal";
  EXPECT_EQ(*clicks, 0);
  click({600, 300, 10, 10});
  EXPECT_EQ(*clicks, 1) << "with the ad gone presses reach the game";
}

// The consent form over an app-open ad over an interstitial: only the topmost answers, and
// either answer ends the form without an error.
TEST_F(GlWindowTest, ConsentFormIsOnTopAndEitherAnswerDismissesIt) {
  using desktop::AdOverlay;
  struct Case {
    const char* name;
    glm::vec4 (*button)(glm::ivec2);
  };
  std::optional<std::optional<sdk::ConsentError>> updated, dismissed;
  for (const Case& c : {Case{"consent", AdOverlay::consent_button},
                        Case{"do not consent", AdOverlay::decline_button}}) {
    SCOPED_TRACE(c.name);
    relaunch();
    build_scene(false);
    int* clicks = game_button_clicks();
    *clicks = 0;
    updated.reset();
    dismissed.reset();
    std::string error;
    ASSERT_TRUE(sdk::steer(*sandboxes_, "consent", "form-required", {"on"}, error)) << error;
    sdk::ConsentSdk& consent = sandboxes_->services().consent;
    consent.update_consent_info({}, [&](std::optional<sdk::ConsentError> e) { updated = e; });
    ASSERT_TRUE(frames_until([&] { return updated.has_value(); }));
    ASSERT_FALSE(updated->has_value()) << updated->value().to_string();

    sdk::MediationSdk& mediation = sandboxes_->services().mediation;
    mediation.load_interstitial();
    ASSERT_TRUE(sdk::steer(*sandboxes_, "mediation", "interstitial-ready", {}, error)) << error;
    ASSERT_TRUE(frames_until([&] { return mediation.is_interstitial_ready(); }));
    mediation.show_interstitial();
    ASSERT_TRUE(frames_until([this] { return sandboxes_->mediation().interstitial_showing(); }));
    ASSERT_NO_FATAL_FAILURE(show_app_open("sandbox-app-open-unit"));
    consent.load_and_show_form_if_required(
        [&](std::optional<sdk::ConsentError> e) { dismissed = e; });
    ASSERT_TRUE(frames_until([this] { return sandboxes_->consent().form_showing(); }));
    frame();
    grab("consent_overlay.png");
    EXPECT_EQ(window_->ad_overlay().top(), AdOverlay::Cover::ConsentForm);
    const Rgb dialog = at(340, 200);
    EXPECT_GT(std::min({dialog.r, dialog.g, dialog.b}), 220) << "the light dialog " << dialog;
    const glm::vec4 answer = c.button(window_->drawable_size());
    const Rgb face =
        at(static_cast<int>(answer.x + 12), 720 - static_cast<int>(answer.y + answer.w * 0.5f));
    EXPECT_GT(face.b, face.r + 80) << "the answer button " << face;

    // The close control of the ad below does nothing while the form is up.
    const glm::vec4 close = AdOverlay::close_button(window_->drawable_size());
    click(close);
    EXPECT_TRUE(sandboxes_->consent().form_showing());
    EXPECT_TRUE(sandboxes_->app_ads().app_open_showing());

    click(answer);
    EXPECT_FALSE(sandboxes_->consent().form_showing());
    ASSERT_TRUE(frames_until([&] { return dismissed.has_value(); }));
    EXPECT_FALSE(dismissed->has_value()) << dismissed->value().to_string();
    EXPECT_EQ(consent.consent_status(), sdk::ConsentStatus::Obtained);

    // Then the app-open ad, then the interstitial, each with the same close control.
    EXPECT_EQ(window_->ad_overlay().top(), AdOverlay::Cover::AppOpen);
    click(close);
    EXPECT_FALSE(sandboxes_->app_ads().app_open_showing());
    EXPECT_TRUE(sandboxes_->mediation().interstitial_showing());
    click(close);
    EXPECT_FALSE(sandboxes_->mediation().interstitial_showing());
    EXPECT_EQ(window_->ad_overlay().top(), AdOverlay::Cover::None);
    EXPECT_EQ(*clicks, 0) << "no press went through to the game";
  }
}

}  // namespace
