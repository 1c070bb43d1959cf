// The real window, renderer and input on SDL's off-screen driver (EGL on the machine's GL, no
// display needed): what a small scene looks like, what the interface draws, and how pushed
// mouse and key events reach the engine. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#define GLM_ENABLE_EXPERIMENTAL
#include <stb_image.h>

#include <glm/gtx/quaternion.hpp>

#include "app/desktop/desktop_window.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/save_store.h"
#include "engine/ui.h"
#include "game/fx/Sheesha.h"
#include "game/fx/fx_setup.h"
#include "sdk/sandboxes.h"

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
    if (window_ && engine_) window_->detach(*engine_);
    engine_.reset();
    sandboxes_.reset();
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

  void frame() {
    window_->poll(*engine_);
    engine_->step_frame(1.f / 60.f);
    window_->present(*engine_);
  }

  // The presented frame, through the screenshot path (PNG written and read back).
  void grab() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "stuntcar_gl_window_test.png").string();
    std::string error;
    ASSERT_TRUE(window_->screenshot(path, error)) << error;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w_, &h_, &n, 3);
    ASSERT_NE(data, nullptr);
    pixels_.assign(data, data + static_cast<std::size_t>(w_) * h_ * 3);
    stbi_image_free(data);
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

  static desktop::DesktopWindow* window_;
  static std::string* skip_reason_;
  engine::MemorySaveStore prefs_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
  std::unique_ptr<engine::Engine> engine_;
  std::vector<unsigned char> pixels_;
  int w_ = 0, h_ = 0;
};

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
