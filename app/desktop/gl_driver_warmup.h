// Loading the GL driver is the longest step of opening the window: on software GL it maps and
// relocates a whole compiler. A display connection of its own, opened on a worker thread while
// SDL sets up the display, makes the GL library load the driver there; the window's connection
// then finds it loaded. The connection is closed only once the window's context exists, so
// closing it cannot unload the driver.
#pragma once

#include <thread>

namespace desktop {

class GlDriverWarmup {
 public:
  GlDriverWarmup() = default;
  GlDriverWarmup(const GlDriverWarmup&) = delete;
  GlDriverWarmup& operator=(const GlDriverWarmup&) = delete;
  ~GlDriverWarmup() { finish(); }

  /// Starts the worker when the window will be on an X display (DISPLAY set, and SDL's video
  /// driver not set to anything else); does nothing otherwise or when already started.
  void start();
  /// Waits for the worker and closes its connection. Call once the window's context exists.
  void finish();
  bool started() const { return worker_.joinable() || display_ != nullptr; }

 private:
  std::thread worker_;
  void* display_ = nullptr;  ///< the worker's connection (an Xlib Display), closed by finish()
  void* x11_ = nullptr;      ///< the Xlib and GL libraries as the worker opened them
  void* gl_ = nullptr;
};

}  // namespace desktop
