// The window front-end as the runner sees it.
//
// The desktop build implements this in app/desktop (SDL2 window, OpenGL renderer, keyboard,
// mouse and sound) and registers a factory with runner::set_frontend_factory() (hooks.h) before
// the command line is handled: app/main.cpp calls desktop::register_frontend(), declared in
// app/desktop/desktop_frontend.h, in builds with STUNTCAR_DESKTOP. Headless runs use none.
//
// Call order, all on the main thread:
//   open(err)                       once; false = no window (the runner reports err and stops)
//   attach(engine, sandboxes)       for each engine: at start and after every relaunch
//   per frame:  poll(engine)        input and window events, before the engine steps;
//                                   false = the player closed the window (the run ends)
//               present(engine)     after the engine stepped and rendered into its back-end
//   expect_screenshot()             before the frames a screenshot may follow: they are kept
//                                   readable (otherwise they go straight to the screen)
//   screenshot(path, err)           between frames: the last presented frame as a PNG
//   detach(engine)                  before that engine is destroyed (relaunch, end of run)
//   close()                         once, at the end
// attach() is expected to install the front-end's render back-end and platform hooks (URL
// opening, quitting) on the engine; detach() removes them, so no engine keeps a pointer into a
// front-end that is gone.
#pragma once

#include <string>

namespace engine {
class Engine;
}
namespace sdk {
class Sandboxes;
}

namespace runner {

class Frontend {
 public:
  virtual ~Frontend() = default;
  /// Creates the window; false with `error` set when there is no display or GL.
  virtual bool open(std::string& error) = 0;
  /// `sandboxes` are this launch's sandbox SDKs (the overlay draws their ads); they outlive
  /// the engine and the next detach().
  virtual void attach(engine::Engine& engine, sdk::Sandboxes& sandboxes) = 0;
  virtual void detach(engine::Engine& engine) = 0;
  /// Handles pending window and input events; false once the window was closed.
  virtual bool poll(engine::Engine& engine) = 0;
  /// Shows the frame the engine just rendered.
  virtual void present(engine::Engine& engine) = 0;
  /// Draws the 3D view at `scale` (0.25 … 1) of the window's size, the interface at full size.
  virtual void set_render_scale(float /*scale*/) {}
  /// The frames from now until the next screenshot() must stay readable after they are shown.
  virtual void expect_screenshot() {}
  /// Writes the last presented frame as a PNG file; false with `error` set when it cannot.
  virtual bool screenshot(const std::string& path, std::string& error) = 0;
  virtual void close() = 0;
};

}  // namespace runner
