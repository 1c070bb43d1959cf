// The desktop front-end.
//
// One window, one GL context for the whole run; engines come and go (relaunches) through
// attach/detach. Input is read in poll(), before the engine steps: the keyboard and a game
// controller become the car's external input, Escape is the device back key in the menu and
// pause in a level, R (and a controller's Back) restarts the level, and mouse and touch presses
// go through the same interface hit test.
#include "app/desktop/desktop_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/desktop/font_atlas.h"
#include "app/desktop/gl_driver_warmup.h"
#include "app/desktop/procedural_textures.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/window_fit.h"
#include "app/runner/hooks.h"
#include "app/runner/startup_trace.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/level/CarSelection.h"
#include "game/level/GamePlay.h"
#include "game/replay/instant_retry.h"
#include "sdk/sandboxes.h"
#include "vehicle/vehicle.h"

namespace desktop {
namespace {

bool env_off(const char* name) {
  const char* v = std::getenv(name);
  return v && (std::strcmp(v, "0") == 0 || std::strcmp(v, "off") == 0);
}

bool active(const engine::Handle<engine::GameObject>& h) { return h && h->active_self(); }

constexpr glm::ivec2 kWindowSize{1280, 720};

// A level is being played when no panel covers it and game time runs.
bool level_is_playing(GamePlay& gp) {
  return gp.engine().time().time_scale() > 0.f && !active(gp.pausePanel) &&
         !active(gp.levelCompletePanel) && !active(gp.levelFailPanel);
}

}  // namespace

DesktopWindow::DesktopWindow() = default;

DesktopWindow::~DesktopWindow() { close(); }

bool DesktopWindow::open(std::string& error) {
  runner::startup_mark("front-end made");
  // The interface painter's letters, rasterised while the display and GL are set up.
  FontAtlas::preload(kRegularFontPath, kBoldFontPath);
  // The texture patterns too: made during the first frame, they took longer than drawing it.
  prepare_patterns(kPatternSize);
  gl_warmup_.start();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to an invisible off-screen "window": nobody could play
  // it, so that counts as no display unless someone asked for that driver on purpose.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  real_screen_ =
      !(driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0));
  if (!real_screen_ && !(wanted && std::strcmp(wanted, driver) == 0)) {
    error = std::string("no display (SDL chose the ") + driver + " driver)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  // X11 leaves a desktop-fullscreen request to the window manager; without one SDL reports the
  // display's size for a window that never changed. Covering the display by moving and sizing
  // the window works with and without a window manager.
  own_fullscreen_ = driver && std::strcmp(driver, "x11") == 0;
  covering_ = false;
  runner::startup_mark("sdl video");
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  runner::startup_mark("sdl game controllers");
  // Loaded once for the process and never unloaded: a GL driver unloaded at exit leaves its
  // allocations unattributable for the leak checker (and a relaunch would reload it).
  SDL_GL_LoadLibrary(nullptr);
  // Desktop GL 3.3 core first; GLES 3.0 where that is all there is (the same shaders compile).
  for (int attempt = 0; attempt < 2 && !context_; ++attempt) {
    gles_ = attempt == 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles_ ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Hidden until it has its place on the screen.
    if (!window_)
      window_ = SDL_CreateWindow("Stunt Car", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kWindowSize.x, kWindowSize.y,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) break;
    context_ = SDL_GL_CreateContext(window_);
  }
  gl_warmup_.finish();
  runner::startup_mark("window and context");
  if (!window_ || !context_) {
    error = std::string("no OpenGL window: ") + SDL_GetError();
    close();
    return false;
  }
  const char* missing = nullptr;
  if (!load_gl(&missing)) {
    error = std::string("OpenGL entry point missing: ") + (missing ? missing : "?");
    close();
    return false;
  }
  // Programs linked at earlier starts on this driver, before the first one is built.
  set_program_cache(ProgramCache(ProgramCache::default_dir(), gl_driver_identity()));
  set_vsync(!env_off("STUNTCAR_VSYNC"));
  fit_to_screen();
  SDL_ShowWindow(window_);
  fit_to_screen();  // again with the frame the window manager has put around it by now
  SDL_GL_GetDrawableSize(window_, &drawable_.x, &drawable_.y);
  SDL_GetWindowSize(window_, &window_size_.x, &window_size_.y);
  runner::startup_mark("window shown");

  renderer_ = std::make_unique<GlRenderer>(gles_);
  if (!renderer_->init(&error)) {
    close();
    return false;
  }
  runner::startup_mark("renderer");
  painter_ = std::make_unique<UiPainter>(gles_);
  std::string font_error;
  if (!painter_->init(&error, &font_error)) {
    close();
    return false;
  }
  if (!font_error.empty()) std::fprintf(stderr, "stuntcar: %s\n", font_error.c_str());
  runner::startup_mark("interface painter");
  painter_->set_top_layer(&ads_);
  renderer_->set_overlay(painter_.get());
  renderer_->set_screen_size(drawable_);
  return true;
}

void DesktopWindow::fit_to_screen() {
  if (!real_screen_) return;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
    frame = {};
  const glm::ivec4 r = fit_window(kWindowSize, {usable.x, usable.y, usable.w, usable.h}, frame);
  SDL_SetWindowSize(window_, r.z, r.w);
  SDL_SetWindowPosition(window_, r.x, r.y);
}

void DesktopWindow::toggle_fullscreen() {
  if (!own_fullscreen_) {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  if (!covering_) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.z, &windowed_.w);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    covering_ = true;
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.z, windowed_.w);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    covering_ = false;
  }
}

void DesktopWindow::set_vsync(bool on) {
  if (context_) SDL_GL_SetSwapInterval(on ? 1 : 0);  // may fail (Xvfb): harmless
}

void DesktopWindow::attach(engine::Engine& engine, sdk::Sandboxes& sandboxes) {
  engine_ = &engine;
  ads_.set_sandboxes(&sandboxes);
  engine.set_render_backend(renderer_.get());
  if (!audio_.is_open()) audio_.open(engine.log());
  runner::startup_mark("audio");
  engine.audio().set_backend(&audio_);
  painter_->set_engine(&engine);
  const bool open_urls = !env_off("STUNTCAR_OPEN_URLS");
  engine.platform().set_url_opener([open_urls](const std::string& url) {
    // Only web addresses go to the browser; SDL hands the text over as one argument.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (open_urls && web) SDL_OpenURL(url.c_str());
  });
  car_selection_.reset();
  car_lookup_scene_ = -2;
}

void DesktopWindow::detach(engine::Engine& engine) {
  for (Pointer& p : pointers_) p = Pointer{};
  if (drove_last_frame_) vehicle::external_input() = {};
  drove_last_frame_ = false;
  audio_.set_engine_tone(-1.f);
  engine.platform().set_url_opener(nullptr);
  engine.audio().set_backend(nullptr);
  engine.set_render_backend(nullptr);
  ads_.set_sandboxes(nullptr);
  painter_->set_engine(nullptr);
  car_selection_.reset();
  engine_ = nullptr;
}

void DesktopWindow::close() {
  painter_.reset();
  renderer_.reset();
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

glm::vec2 DesktopWindow::from_window(int x, int y) const {
  const float sx = window_size_.x > 0 ? float(drawable_.x) / window_size_.x : 1.f;
  const float sy = window_size_.y > 0 ? float(drawable_.y) / window_size_.y : 1.f;
  return {x * sx, drawable_.y - y * sy};
}

glm::vec2 DesktopWindow::from_touch(float x, float y) const {
  return {x * drawable_.x, (1.f - y) * drawable_.y};
}

DesktopWindow::Pointer* DesktopWindow::pointer(std::int64_t id, bool create) {
  for (Pointer& p : pointers_)
    if (p.down && p.id == id) return &p;
  if (!create) return nullptr;
  for (Pointer& p : pointers_)
    if (!p.down) {
      p = Pointer{};
      p.id = id;
      p.down = true;
      return &p;
    }
  return nullptr;  // more fingers than we track
}

void DesktopWindow::drag_slider(engine::Slider& s, glm::vec2 p) {
  const UiNode* n = painter_->layout().node_of(&s.game_object());
  if (!n || n->rect.z <= 0.f) return;
  const float f = std::clamp((p.x - n->rect.x) / n->rect.z, 0.f, 1.f);
  s.set_value(s.min_value + f * (s.max_value - s.min_value));
}

void DesktopWindow::pointer_down(engine::Engine& engine, std::int64_t id, glm::vec2 p) {
  if (ads_.press(p, drawable_)) return;
  Pointer* ptr = pointer(id, true);
  if (!ptr) return;
  painter_->layout().build(engine, drawable_);
  if (engine::Slider* s = painter_->layout().hit_slider(p)) {
    ptr->slider = s;
    drag_slider(*s, p);
    return;
  }
  engine::Button* b = painter_->layout().hit_button(p);
  if (!b) return;
  ptr->button = b;
  if (b->is_interactable()) b->pointer_down();
}

void DesktopWindow::pointer_move(engine::Engine& engine, std::int64_t id, glm::vec2 p) {
  Pointer* ptr = pointer(id, false);
  if (!ptr) return;
  if (engine::Slider* s = ptr->slider.get()) {
    painter_->layout().build(engine, drawable_);
    drag_slider(*s, p);
  }
}

void DesktopWindow::pointer_up(engine::Engine& engine, std::int64_t id, glm::vec2 p) {
  if (ads_.release(p, drawable_)) {
    if (Pointer* ptr = pointer(id, false)) *ptr = Pointer{};
    return;
  }
  Pointer* ptr = pointer(id, false);
  if (!ptr) return;
  engine::Button* b = ptr->button.get();
  *ptr = Pointer{};
  if (!b) return;
  const bool was_pressed = b->pressed();
  if (was_pressed) b->pointer_up();
  // A click is a press and release on the same button.
  painter_->layout().build(engine, drawable_);
  if (was_pressed && painter_->layout().hit_button(p) == b) b->click();
}

void DesktopWindow::back_key(engine::Engine& engine) {
  if (engine.active_scene_index() == 1) {
    if (GamePlay* gp = GamePlay::Instance.get(); gp && gp->is_active_and_enabled()) {
      if (level_is_playing(*gp)) gp->Pause();
      return;
    }
  }
  engine.platform().set_back_key_held(true);
}

void DesktopWindow::camera_switch(engine::Engine& engine) {
  if (engine.active_scene_index() != 1) return;
  if (auto* sel = engine.find_object_of_type<CarSelection>()) sel->CamChange();
}

void DesktopWindow::handle_key(engine::Engine& engine, const SDL_KeyboardEvent& key) {
  if (key.repeat) return;
  switch (key.keysym.sym) {
    case SDLK_F11:
      toggle_fullscreen();
      break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      back_key(engine);
      break;
    case SDLK_c:
      camera_switch(engine);
      break;
    case SDLK_r:
      replay::instant_retry(engine);
      break;
    default:
      break;
  }
}

void DesktopWindow::handle_controller_button(engine::Engine& engine,
                                             const SDL_ControllerButtonEvent& b) {
  switch (b.button) {
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      back_key(engine);
      break;
    case SDL_CONTROLLER_BUTTON_BACK:
      // In a level: start the run again; elsewhere still the back key.
      if (!replay::instant_retry(engine)) back_key(engine);
      break;
    case SDL_CONTROLLER_BUTTON_Y:
      camera_switch(engine);
      break;
    default:
      break;
  }
}

void DesktopWindow::update_drive(engine::Engine& engine) {
  (void)engine;
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  KeyboardDrive keys;
  keys.up = k[SDL_SCANCODE_UP] || k[SDL_SCANCODE_W];
  keys.down = k[SDL_SCANCODE_DOWN] || k[SDL_SCANCODE_S];
  keys.left = k[SDL_SCANCODE_LEFT] || k[SDL_SCANCODE_A];
  keys.right = k[SDL_SCANCODE_RIGHT] || k[SDL_SCANCODE_D];
  keys.brake = k[SDL_SCANCODE_SPACE];
  keys.boost = k[SDL_SCANCODE_LSHIFT] || k[SDL_SCANCODE_RSHIFT];
  ControllerDrive pad;
  if (controller_) {
    pad.steer_axis = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX) / 32767.f;
    pad.throttle =
        SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.f;
    pad.brake = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.f;
    pad.boost = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A);
  }
  const vehicle::DriverInput in = combine_drive(keys, pad);
  // Untouched devices leave the input alone, so the autopilot and scripts keep driving.
  if (!is_neutral(in)) {
    vehicle::external_input() = in;
    drove_last_frame_ = true;
  } else if (drove_last_frame_) {
    vehicle::external_input() = {};
    drove_last_frame_ = false;
  }
}

void DesktopWindow::update_engine_tone(engine::Engine& engine) {
  if (engine.active_scene_index() != 1) {
    audio_.set_engine_tone(-1.f);
    car_lookup_scene_ = engine.active_scene_index();
    car_selection_.reset();
    return;
  }
  // Look the car selection up once per level load, not every frame.
  if (!car_selection_ && car_lookup_scene_ != 1) {
    car_selection_ = engine.find_object_of_type<CarSelection>();
    car_lookup_scene_ = 1;
  }
  float level = -1.f;
  if (CarSelection* sel = car_selection_.get()) {
    if (vehicle::CarController* car = sel->myCar.get(); car && car->is_active_and_enabled())
      level =
          car->maxspeed > 0.f ? std::clamp(std::fabs(car->speed) / car->maxspeed, 0.f, 1.f) : 0.f;
  }
  audio_.set_engine_tone(level);
}

bool DesktopWindow::poll(engine::Engine& engine) {
  if (engine.platform().quit_requested()) return false;
  engine.platform().set_back_key_held(false);
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        // Minimising is the desktop's "going to the background" (app-open ads on return).
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !engine.platform().paused())
          engine.set_application_paused(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED && engine.platform().paused())
          engine.set_application_paused(false);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          SDL_GetWindowSize(window_, &window_size_.x, &window_size_.y);
          SDL_GL_GetDrawableSize(window_, &drawable_.x, &drawable_.y);
          renderer_->set_screen_size(drawable_);
        }
        break;
      case SDL_KEYDOWN:
        handle_key(engine, e.key);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointer_down(engine, -1, from_window(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointer_up(engine, -1, from_window(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          const glm::vec2 p = from_window(e.motion.x, e.motion.y);
          painter_->set_pointer(p);
          pointer_move(engine, -1, p);
        }
        break;
      case SDL_FINGERDOWN:
        pointer_down(engine, e.tfinger.fingerId, from_touch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        pointer_move(engine, e.tfinger.fingerId, from_touch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        pointer_up(engine, e.tfinger.fingerId, from_touch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (!controller_) controller_ = SDL_GameControllerOpen(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (controller_ &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
          SDL_GameControllerClose(controller_);
          controller_ = nullptr;
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        handle_controller_button(engine, e.cbutton);
        break;
      default:
        break;
    }
  }
  update_drive(engine);
  update_engine_tone(engine);
  return open;
}

void DesktopWindow::present(engine::Engine& engine) {
  (void)engine;
  renderer_->copy_frame_to_window();
  SDL_GL_SwapWindow(window_);
}

void DesktopWindow::set_render_scale(float scale) {
  if (renderer_) renderer_->set_render_scale(scale);
}

void DesktopWindow::clear_and_swap(bool copied) {
  if (copied) {
    renderer_->clear_kept_frame_and_copy();
    SDL_GL_SwapWindow(window_);
    return;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, drawable_.x, drawable_.y);
  gl.DepthMask(GL_TRUE);
  gl.ClearColor(0.05f, 0.06f, 0.08f, 1.f);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window_);
}

void DesktopWindow::expect_screenshot() {
  if (renderer_) renderer_->set_keep_frames(true);
}

bool DesktopWindow::screenshot(const std::string& path, std::string& error) {
  if (!context_) {
    error = "no window";
    return false;
  }
  // Frames go straight to the window, where nothing can be read back after the swap; only a
  // frame announced by expect_screenshot() was kept off screen.
  renderer_->set_keep_frames(false);
  if (!renderer_->bind_frame_for_reading()) {
    error = "the last frame was not kept (no screenshot was expected before it)";
    return false;
  }
  read_pixels_top_down(drawable_.x, drawable_.y, pixels_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  return write_png(path, drawable_.x, drawable_.y, pixels_, error);
}

void register_frontend() {
  runner::set_frontend_factory([] { return std::make_unique<DesktopWindow>(); });
}

}  // namespace desktop
