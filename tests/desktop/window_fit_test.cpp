// The window on the screen it opens on: the fit for a display's usable area, and the real window
// on a bare X server (Xvfb, no window manager) of a small screen, in and out of F11, with the
// X server's own account of the window's place and size. The X server part is skipped where
// Xvfb or xwininfo is missing.
#include "app/desktop/window_fit.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/desktop/desktop_window.h"
#include "engine/engine.h"
#include "engine/save_store.h"
#include "sdk/sandboxes.h"

extern char** environ;

namespace {

TEST(WindowFit, WantedSizeWhereItFitsElseTheLargestOfTheSameShapeCentred) {
  struct Case {
    glm::ivec4 usable;
    desktop::WindowFrame frame;
    glm::ivec4 expected;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, {}, {320, 180, 1280, 720}},
      {{0, 0, 800, 600}, {}, {0, 75, 800, 450}},
      {{0, 0, 1280, 720}, {}, {0, 0, 1280, 720}},
      // A taskbar along the top and a title bar: the frame fits inside the usable area.
      {{0, 40, 1366, 728}, {30, 2, 2, 2}, {64, 70, 1237, 696}},
      // A second display to the right of the first.
      {{1920, 0, 1024, 768}, {}, {1920, 96, 1024, 576}},
  };
  for (const Case& c : cases) {
    const glm::ivec4 r = desktop::fit_window({1280, 720}, c.usable, c.frame);
    EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.z << "x" << r.w;
    // With its frame, inside the usable area.
    EXPECT_GE(r.x - c.frame.left, c.usable.x);
    EXPECT_GE(r.y - c.frame.top, c.usable.y);
    EXPECT_LE(r.x + r.z + c.frame.right, c.usable.x + c.usable.z);
    EXPECT_LE(r.y + r.w + c.frame.bottom, c.usable.y + c.usable.w);
  }
}

bool have(const char* tool) {
  const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class BareXServerTest : public ::testing::Test {
 protected:
  static constexpr int kScreenW = 800, kScreenH = 600;

  // A bare X server of the small screen on a free display; DISPLAY and the SDL drivers set.
  bool start_server(std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = "no pipe";
      return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
    // No reset when the last client leaves: SDL's first look at the display is one such client.
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    log_ = ::testing::TempDir() + "bare_xvfb_" + std::to_string(getpid()) + ".log";
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned =
        posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes the number and its newline in two writes, and dies when the second
    // finds the pipe closed: read up to the newline before closing it.
    std::string number;
    char c = 0;
    while (spawned == 0 && number.size() < 16) {
      const ssize_t n = read(fds[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (c != '\n' || number.empty()) {
      error = "Xvfb gave no display number";
      stop_server();
      return false;
    }
    const std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Another suite of this program may have started SDL on another driver.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
    return true;
  }
  void stop_server() {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    xvfb_ = -1;
  }

  void SetUp() override {
    if (!have("Xvfb") || !have("xwininfo")) GTEST_SKIP() << "no Xvfb or xwininfo here";
    // On a loaded machine a fresh server now and then refuses its first clients: start another.
    std::string error;
    for (int server = 0; server < 3 && !window_; ++server) {
      if (!start_server(error)) continue;
      // The display number comes as the server starts listening; a loaded machine may still
      // refuse the first connections for a moment.
      for (int attempt = 0; attempt < 10 && !window_; ++attempt) {
        auto window = std::make_unique<desktop::DesktopWindow>();
        if (window->open(error)) {
          window_ = std::move(window);
          break;
        }
        SDL_Quit();
        usleep(200 * 1000);
      }
      if (!window_) stop_server();
    }
    // Like a machine without Xvfb: the fit cannot be checked here, and it says so.
    if (!window_) GTEST_SKIP() << "no bare X server took a window: " << error;
    engine_ = std::make_unique<engine::Engine>();
    engine_->set_prefs(&prefs_);
    sandboxes_ = std::make_unique<sdk::Sandboxes>(*engine_, ledger_);
    engine_->register_scene(0, [](engine::Scene&) {});
    window_->attach(*engine_, *sandboxes_);
    engine_->load_scene_now(0);
  }
  void TearDown() override {
    // What the server said, when the window did not do what the test expected of it.
    if (HasFailure() && !log_.empty()) {
      std::ifstream in(log_);
      std::cout << "Xvfb said:\n" << in.rdbuf() << "\n";
    }
    if (window_ && engine_) window_->detach(*engine_);
    engine_.reset();
    sandboxes_.reset();
    if (window_) window_->close();
    window_.reset();
    stop_server();
    unsetenv("SDL_VIDEODRIVER");
  }

  // The window's place and size as the X server has them (not SDL's idea of them).
  glm::ivec4 x_geometry() {
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen("xwininfo -name 'Stunt Car' 2>&1", "r"),
                                              pclose);
    glm::ivec4 g(-1);
    char line[256];
    while (out && std::fgets(line, sizeof line, out.get())) {
      std::sscanf(line, " Absolute upper-left X: %d", &g.x);
      std::sscanf(line, " Absolute upper-left Y: %d", &g.y);
      std::sscanf(line, " Width: %d", &g.z);
      std::sscanf(line, " Height: %d", &g.w);
    }
    return g;
  }
  void frame() {
    window_->poll(*engine_);
    engine_->step_frame(1.f / 60.f);
    window_->present(*engine_);
  }
  // Frames until the X server's window is `want` and the frame is laid out for it, for at most
  // about ten seconds of wall time (a loaded machine can take seconds to map and resize a
  // window); answers the last geometry seen.
  glm::ivec4 settle(glm::ivec4 want) {
    glm::ivec4 g = x_geometry();
    for (int i = 0; i < 200 && (g != want || window_->drawable_size() != glm::ivec2(g.z, g.w));
         ++i) {
      for (int f = 0; f < 3; ++f) frame();
      SDL_Delay(50);
      g = x_geometry();
    }
    return g;
  }
  void press_f11() {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_F11;
    ev.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&ev);
    frame();
  }

  pid_t xvfb_ = -1;
  std::string log_;
  std::unique_ptr<desktop::DesktopWindow> window_;
  engine::MemorySaveStore prefs_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(BareXServerTest, WindowFitsTheScreenAndF11CoversItAndComesBack) {
  const glm::ivec4 windowed(0, 75, 800, 450);
  glm::ivec4 g = settle(windowed);
  EXPECT_EQ(g, windowed) << "opened at " << g.x << "," << g.y << " " << g.z << "x" << g.w;
  EXPECT_EQ(window_->drawable_size(), glm::ivec2(g.z, g.w));

  press_f11();
  const glm::ivec4 full(0, 0, kScreenW, kScreenH);
  g = settle(full);
  EXPECT_EQ(g, full) << "F11 left it at " << g.x << "," << g.y << " " << g.z << "x" << g.w;
  EXPECT_EQ(window_->drawable_size(), glm::ivec2(g.z, g.w)) << "the frame is laid out for the "
                                                               "window the X server shows";

  press_f11();
  g = settle(windowed);
  EXPECT_EQ(g, windowed) << "after a second F11 " << g.x << "," << g.y << " " << g.z << "x" << g.w;
  EXPECT_EQ(window_->drawable_size(), glm::ivec2(g.z, g.w));
}

}  // namespace
