// Scenario commands. Time only moves in `run`, `frames`, `until` and `key back`, one engine
// frame of 1/60 s at a time; every other command acts between two frames.
#include "app/runner/scenario_runner.h"

#include <sstream>

#include "app/runner/conditions.h"
#include "app/runner/hooks.h"
#include "app/runner/state_dump.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "vehicle/vehicle.h"

namespace runner {

namespace {

// Has to name the commands that call advance in execute. One missing here would make
// screenshot_follows look past a command that replaces the frame.
bool advances_frames(CommandKind k) {
  return k == CommandKind::Run || k == CommandKind::Frames || k == CommandKind::Until ||
         k == CommandKind::KeyBack;
}

// True when a screenshot comes after command `i` before any later command draws a frame: the
// window then keeps the frames of command `i` readable.
bool screenshot_follows(const std::vector<Command>& commands, std::size_t i) {
  // In `run 2`, `click A`, `screenshot F` the click moves no time, so the answer for `run` is
  // true. With `frames 1` in between, the search from `run` stops there with false, and `frames`
  // gets true instead.
  for (std::size_t j = i + 1; j < commands.size(); ++j) {
    if (commands[j].kind == CommandKind::Screenshot) return true;
    if (advances_frames(commands[j].kind)) return false;
  }
  return false;
}

}  // namespace

// Tracking begins before the first command, so that the counts cover the whole script. The run
// ends at the first command that fails, which is why the summary knows only 0 or 1 failed; the
// return value is the same number.
int ScenarioRunner::run(const Script& script) {
  session_.track_analytics(script.analytics_names);
  session_.track_log_texts(script.log_texts);
  for (std::size_t i = 0; i < script.commands.size(); ++i) {
    const Command& cmd = script.commands[i];
    // Must be announced before the command executes, since the frames to be kept are drawn during
    // it.
    if (Frontend* f = session_.frontend();
        f && advances_frames(cmd.kind) && screenshot_follows(script.commands, i))
      f->expect_screenshot();
    std::string failure;
    if (!execute(cmd, failure)) {
      out_ << script.file << ":" << cmd.line << ": " << failure << "\n";
      out_ << passed_ << " passed, 1 failed" << std::endl;
      return 1;
    }
  }
  out_ << passed_ << " passed, 0 failed" << std::endl;
  return 0;
}

// Zero frames succeed without a step. A closed window ends the command at once, and through
// `failure` the script.
bool ScenarioRunner::advance(long frames, std::string& failure) {
  for (long i = 0; i < frames; ++i) {
    if (!session_.step()) {
      failure = "the window was closed";
      return false;
    }
  }
  return true;
}

bool ScenarioRunner::execute(const Command& cmd, std::string& failure) {
  // Fetched again for each command, so that one following `relaunch` works on the engine the
  // session holds by then.
  engine::Engine& eng = session_.engine();
  const GameBinding& game = session_.binding();
  switch (cmd.kind) {
    case CommandKind::Run:
      return advance(frames_for_seconds(cmd.seconds), failure);
    case CommandKind::Frames:
      return advance(cmd.frames, failure);
    case CommandKind::Until: {
      const long max_frames = frames_for_seconds(cmd.seconds);
      // Evaluated once before a frame passes and then after each one. A condition that already
      // holds therefore costs no time, and `within 0` is a plain check. `within 2` allows 120
      // frames and so up to 121 evaluations.
      Evaluation ev = evaluate(cmd.cond, session_);
      for (long i = 0; !ev.holds && i < max_frames; ++i) {
        if (!advance(1, failure)) return false;
        ev = evaluate(cmd.cond, session_);
      }
      if (!ev.holds) {
        std::ostringstream s;
        s << "expected " << cmd.cond.source << " within " << cmd.seconds << " s, found "
          << ev.found;
        failure = s.str();
        return false;
      }
      // Only `until` and `expect` raise this count; other commands that succeed do not show in the
      // summary.
      ++passed_;
      return true;
    }
    case CommandKind::Expect: {
      Evaluation ev = evaluate(cmd.cond, session_);
      if (!ev.holds) {
        failure = "expected " + cmd.cond.source + ", found " + ev.found;
        return false;
      }
      ++passed_;
      return true;
    }
    case CommandKind::Menu:
      // An unset menu_selection is never called, because || stops at the first test; it ends in
      // the same message as a refusal.
      if (!game.menu_selection || !game.menu_selection(eng, cmd.word)) {
        failure = "menu " + cmd.word + ": expected a loaded menu controller, found none (scene " +
                  std::to_string(eng.active_scene_index()) + ")";
        return false;
      }
      return true;
    case CommandKind::Click: {
      std::string err;
      engine::GameObject* o = resolve_object(eng, cmd.path, err);
      if (!o) {
        failure = "click: " + err;
        return false;
      }
      // The checks run from the object inward to its button, so the message names the first thing
      // that stands in the way. click() can still refuse after all of them, hence the last test.
      if (!o->active_in_hierarchy()) {
        failure = "click: expected '" + cmd.path.text + "' active, found inactive";
        return false;
      }
      auto* b = o->get_component<engine::Button>();
      if (!b) {
        failure = "click: expected a button on '" + cmd.path.text + "', found none";
        return false;
      }
      if (!b->is_interactable()) {
        failure = "click: expected '" + cmd.path.text + "' interactable, found not interactable";
        return false;
      }
      if (!b->click()) {
        failure = "click: expected the button of '" + cmd.path.text +
                  "' to take the click, found it disabled";
        return false;
      }
      return true;
    }
    case CommandKind::Input: {
      // A reference to the game's own input, so only the named channel changes: `input steer 1`
      // leaves an earlier throttle value as it was.
      vehicle::DriverInput& in = game.driver_input();
      switch (cmd.input) {
        case InputChannel::Throttle:
          in.throttle = cmd.input_value;
          break;
        case InputChannel::Brake:
          in.brake = cmd.input_value;
          break;
        case InputChannel::Steer:
          in.steer = cmd.input_value;
          break;
        case InputChannel::Nitro:
          in.nitro = cmd.input_value != 0.f;
          break;
      }
      return true;
    }
    case CommandKind::KeyBack: {
      // The key is down for one frame only. It is released even if that frame fails, which is why
      // the result is kept in `ok` until afterwards, and the engine is asked for anew because a
      // step lies in between.
      eng.platform().set_back_key_held(true);
      const bool ok = advance(1, failure);
      session_.engine().platform().set_back_key_held(false);
      return ok;
    }
    case CommandKind::Autopilot: {
      // The hook may be empty, and calling an empty one would throw, so it is tested first.
      const AutopilotHook& hook = autopilot_hook();
      if (!hook) {
        failure =
            "autopilot: no route driver is registered (the level code registers one with "
            "runner::set_autopilot_hook)";
        return false;
      }
      hook(eng, cmd.flag);
      return true;
    }
    case CommandKind::PauseApp:
      eng.set_application_paused(true);
      return true;
    case CommandKind::ResumeApp:
      eng.set_application_paused(false);
      return true;
    case CommandKind::Relaunch:
      session_.relaunch();
      return true;
    case CommandKind::Clock:
      session_.move_clock(cmd.clock_seconds);
      return true;
    case CommandKind::Network:
      session_.set_network(cmd.flag);
      return true;
    case CommandKind::SetPref:
      if (cmd.value_is_int)
        session_.store().set_int(cmd.word, cmd.int_value);
      else
        session_.store().set_string(cmd.word, cmd.value);
      return true;
    case CommandKind::Sdk: {
      std::string err;
      if (!game.sdk_steer ||
          !game.sdk_steer(session_.sandboxes(), cmd.word, cmd.value, cmd.args, err)) {
        // When the game has no sdk_steer, or gives no reason for refusing, `err` is empty and a
        // general text takes its place.
        failure = "sdk " + cmd.word + " " + cmd.value + ": " +
                  (err.empty() ? std::string("not accepted") : err);
        return false;
      }
      return true;
    }
    case CommandKind::Print:
      print_state(session_, out_);
      out_.flush();
      return true;
    case CommandKind::Draw:
      session_.set_drawing(cmd.flag);
      return true;
    case CommandKind::Screenshot: {
      Frontend* f = session_.frontend();
      // Without a window this is a note and not a failure, so the same script also runs headless.
      if (!f) {
        out_ << "note: screenshot " << cmd.word << " skipped (headless run)\n";
        return true;
      }
      if (!session_.frame_drawn()) {
        failure = "screenshot " + cmd.word +
                  ": expected a frame drawn since `draw on`, found none (`draw off` holds, or no "
                  "frame has passed since `draw on`)";
        return false;
      }
      std::string err;
      if (!f->screenshot(cmd.word, err)) {
        failure = "screenshot " + cmd.word + ": " + err;
        return false;
      }
      return true;
    }
  }
  // Each case above returns, so only a kind outside the enumerators gets here. A new CommandKind
  // without a case would end the script with this message.
  failure = "unknown command";
  return false;
}

}  // namespace runner
