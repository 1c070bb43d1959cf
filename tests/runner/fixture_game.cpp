/*
 * Builds the small scenes and callbacks that the runner tests drive in place of the real game. The
 * install callback registers both scene builders, loads scene 0 at once and adds an object that
 * outlives later loads. The callbacks, the Recorder component and the tests meet in one
 * process-wide record: the first two write what they saw, and a test reads it after a run. A test
 * must therefore call reset() before it installs or launches, or it sees counts left by the
 * previous test.
 */
#include "tests/runner/fixture_game.h"

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui.h"

namespace runner::fixture {

Record& record() {
  static Record r;
  return r;
}

// Assigns into the same object, so references taken earlier from record() stay valid and read the
// cleared values.
void reset() { record() = Record{}; }

namespace {

class Recorder final : public engine::Behaviour {
 public:
  void Start() override {
    engine().log().info("menu started");
    engine().analytics().custom_event("boot");
  }
  void Update() override {
    record().back_key_per_frame.push_back(engine().platform().back_key_held());
  }
};

engine::Button& add_button(engine::GameObject& o) {
  o.add_component<engine::UiRect>();
  return o.add_component<engine::Button>();
}

void build_menu(engine::Scene& scene) {
  engine::Engine& e = scene.engine();
  auto& canvas = e.create_object("Canvas");
  canvas.add_component<engine::Canvas>();
  auto& menu = e.create_object("Menu", &canvas);
  auto& title = e.create_object("Title", &menu);
  title.add_component<engine::Text>().set_text("Stunt");
  auto& play = e.create_object("Play", &menu);
  engine::Engine* eng = &e;
  add_button(play).on_click.push_back([eng] {
    eng->prefs().set_int("clicks", eng->prefs().get_int("clicks") + 1);
    eng->log().info("clicked");
    eng->platform().open_url("https://example.com/clicked");
  });
  auto& locked = e.create_object("Locked", &menu);
  add_button(locked).interactable = false;
  auto& hidden = e.create_object("Hidden", &menu);
  add_button(hidden);
  // The button itself stays interactable, so a refused click here can only be due to the inactive
  // object.
  hidden.set_active(false);
  auto& group = e.create_object("Group", &menu);
  group.add_component<engine::CanvasGroup>().interactable = false;
  add_button(e.create_object("Inner", &group));

  auto& world = e.create_object("World");
  // A second "Play" under another root makes the bare name ambiguous, while "Menu/Play" still fits
  // one object.
  e.create_object("Play", &world);
  auto& sign = e.create_object("Sign", &world);
  e.create_object("Label", &sign).add_component<engine::Text>().set_text("Lap 1");
  e.create_object("Recorder").add_component<Recorder>();
}

void build_level(engine::Scene& scene) {
  scene.engine().create_object("Level").add_component<engine::Text>().set_text("Level 1");
}

}  // namespace

GameBinding binding() {
  GameBinding b;
  b.install = [](engine::Engine& e) {
    ++record().installs;
    e.register_scene(0, build_menu);
    e.register_scene(1, build_level);
    e.load_scene_now(0);
    e.dont_destroy_on_load(e.create_object("Services"));
  };
  b.reset_process_state = [] {
    ++record().process_resets;
    // Only level_no goes back to 0. The two counters must survive, because tests compare them
    // after a relaunch.
    record().level_no = 0;
  };
  b.menu_selection = [](engine::Engine& e, std::string_view word) {
    if (e.active_scene_index() != 0) return false;
    if (word == "go") e.load_scene(1);
    // For "level 4" the first six characters match and "4" is converted. A shorter word simply
    // fails the comparison, since substr clamps its length.
    if (word.substr(0, 6) == "level ") record().level_no = std::stoi(std::string(word.substr(6)));
    return true;
  };
  b.read_var = [](engine::Engine&, std::string_view name) -> std::optional<std::string> {
    if (name == "levelNo") return std::to_string(record().level_no);
    if (name == "isMenu") return "false";
    return std::nullopt;
  };
  b.sdk_steer = [](sdk::Sandboxes&, std::string_view name, std::string_view event,
                   const std::vector<std::string>& args, std::string& err) {
    if (name != "mediation") {
      err = "no sandbox named '" + std::string(name) + "'";
      return false;
    }
    std::string s = std::string(name) + " " + std::string(event);
    for (const auto& a : args) s += " " + a;
    record().steered.push_back(s);
    return true;
  };
  b.sdk_call_count = [](const sdk::SandboxLedger&, std::string_view call) -> long {
    // Reports installs as the "init" count, so a launch and one relaunch give 2.
    if (call == "init") return record().installs;
    return 0;
  };
  b.driver_input = []() -> vehicle::DriverInput& { return record().input; };
  return b;
}

}  // namespace runner::fixture
