// The SDL2 window with its OpenGL context, renderer, interface, input and sound, as the
// runner's front-end.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/drive_input.h"
#include "app/desktop/gl_driver_warmup.h"
#include "app/desktop/gl_renderer.h"
#include "app/desktop/sdl_audio.h"
#include "app/desktop/ui_painter.h"
#include "app/runner/frontend.h"
#include "engine/object.h"

namespace engine {
class Button;
class Engine;
class Slider;
}  // namespace engine

class CarSelection;

namespace desktop {

class DesktopWindow final : public runner::Frontend {
 public:
  DesktopWindow();
  ~DesktopWindow() override;

  bool open(std::string& error) override;
  void attach(engine::Engine& engine, sdk::Sandboxes& sandboxes) override;
  void detach(engine::Engine& engine) override;
  bool poll(engine::Engine& engine) override;
  void present(engine::Engine& engine) override;
  void set_render_scale(float scale) override;
  void expect_screenshot() override;
  bool screenshot(const std::string& path, std::string& error) override;
  void close() override;

  glm::ivec2 drawable_size() const { return drawable_; }
  GlRenderer* renderer() { return renderer_.get(); }
  UiPainter* painter() { return painter_.get(); }
  const AdOverlay& ad_overlay() const { return ads_; }
  /// Turns vsync off (frame-rate measurements).
  void set_vsync(bool on);
  /// One reference frame of the frame-rate measurements, nothing drawn: the window cleared and
  /// swapped, or with `copied` a full-size off-screen frame cleared, copied and swapped.
  void clear_and_swap(bool copied = false);

 private:
  struct Pointer {
    std::int64_t id = 0;  // -1 = mouse, else the finger id
    bool down = false;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Slider> slider;
  };

  void handle_key(engine::Engine& engine, const SDL_KeyboardEvent& key);
  void handle_controller_button(engine::Engine& engine, const SDL_ControllerButtonEvent& b);
  void pointer_down(engine::Engine& engine, std::int64_t id, glm::vec2 p);
  void pointer_move(engine::Engine& engine, std::int64_t id, glm::vec2 p);
  void pointer_up(engine::Engine& engine, std::int64_t id, glm::vec2 p);
  Pointer* pointer(std::int64_t id, bool create);
  void drag_slider(engine::Slider& s, glm::vec2 p);
  void back_key(engine::Engine& engine);
  void camera_switch(engine::Engine& engine);
  /// Sizes and centres the window for the usable area of the display it is on.
  void fit_to_screen();
  /// F11: covering the whole display, or back to the window it was.
  void toggle_fullscreen();
  void update_drive(engine::Engine& engine);
  void update_engine_tone(engine::Engine& engine);
  glm::vec2 from_window(int x, int y) const;
  glm::vec2 from_touch(float x, float y) const;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlDriverWarmup gl_warmup_;  ///< loads the GL driver while SDL sets up the display
  bool gles_ = false;
  glm::ivec2 drawable_{1280, 720};
  glm::ivec2 window_size_{1280, 720};
  bool real_screen_ = true;      ///< not a headless driver's made-up display
  bool own_fullscreen_ = false;  ///< F11 covers the display by moving and sizing the window
  bool covering_ = false;        ///< ...and it does now
  glm::ivec4 windowed_{0, 0, 1280, 720};  ///< the window's place and size before that
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<UiPainter> painter_;
  SdlAudio audio_;
  AdOverlay ads_;
  engine::Engine* engine_ = nullptr;
  std::array<Pointer, 8> pointers_{};
  SDL_GameController* controller_ = nullptr;
  bool drove_last_frame_ = false;
  bool back_pressed_this_frame_ = false;
  engine::Handle<CarSelection> car_selection_;
  int car_lookup_scene_ = -2;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace desktop
