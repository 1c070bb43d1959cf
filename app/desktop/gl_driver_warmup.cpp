#include "app/desktop/gl_driver_warmup.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace desktop {
namespace {

// Looked up at run time: the front-end reaches Xlib and GL only through SDL otherwise.
using InitThreadsFn = int (*)();
using OpenDisplayFn = void* (*)(const char*);
using CloseDisplayFn = int (*)(void*);
using DefaultScreenFn = int (*)(void*);
using FreeFn = int (*)(void*);
using ChooseFbConfigFn = void** (*)(void*, int, const int*, int*);

template <class Fn>
Fn symbol(void* lib, const char* name) {
  return lib ? reinterpret_cast<Fn>(dlsym(lib, name)) : nullptr;
}

bool window_on_x() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return display && *display && (!driver || !*driver || std::strcmp(driver, "x11") == 0);
}

}  // namespace

void GlDriverWarmup::start() {
  if (started() || !window_on_x()) return;
  // The library SDL links for the window. Two threads use it at once from here on: Xlib must
  // be told so before anything else calls it (newer versions always are; telling twice is
  // harmless).
  x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  const auto init_threads = symbol<InitThreadsFn>(x11_, "XInitThreads");
  if (!init_threads || !init_threads()) return;
  worker_ = std::thread([this] {
    // The GL library SDL loads for a window on X.
    gl_ = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    const auto open_display = symbol<OpenDisplayFn>(x11_, "XOpenDisplay");
    const auto default_screen = symbol<DefaultScreenFn>(x11_, "XDefaultScreen");
    const auto x_free = symbol<FreeFn>(x11_, "XFree");
    const auto choose = symbol<ChooseFbConfigFn>(gl_, "glXChooseFBConfig");
    if (!open_display || !default_screen || !x_free || !choose) return;
    display_ = open_display(nullptr);
    if (!display_) return;
    // The first GLX question about a screen sets the screen up, which loads its driver.
    const int attributes[] = {0x8010 /* GLX_DRAWABLE_TYPE */, 1 /* GLX_WINDOW_BIT */, 0};
    int count = 0;
    if (void** configs = choose(display_, default_screen(display_), attributes, &count))
      x_free(configs);
  });
}

void GlDriverWarmup::finish() {
  if (worker_.joinable()) worker_.join();
  if (display_) {
    if (const auto close_display = symbol<CloseDisplayFn>(x11_, "XCloseDisplay"))
      close_display(display_);
    display_ = nullptr;
  }
  // The libraries stay loaded: the window uses them, and an unloaded GL driver would leave its
  // allocations unattributable for the leak checker.
  x11_ = gl_ = nullptr;
}

}  // namespace desktop
