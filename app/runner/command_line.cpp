// The program's entry: options, the save store, then a scenario (script or demo) or the game in
// its window.
#include "app/runner/command_line.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <random>
#include <thread>

#include "app/runner/demo.h"
#include "app/runner/hooks.h"
#include "app/runner/replay_check.h"
#include "app/runner/scenario_parser.h"
#include "app/runner/scenario_runner.h"
#include "app/runner/startup_trace.h"
#include "app/runner/values.h"
#include "engine/engine.h"
#include "engine/save_store.h"
#include "engine/services.h"
#include "game/game.h"
#include "game/track/track_data.h"

namespace runner {

namespace fs = std::filesystem;

// Takes the stream as a parameter because requested help goes to stdout, while the text after a
// bad command line goes to stderr.
void print_usage(std::ostream& out) {
  out << "usage: stuntcar [options]\n"
         "\n"
         "  (no options)           play the game in its window (the headless demo when this\n"
         "                         build or machine has no window)\n"
         "  --headless             no window: needs --script FILE or --demo\n"
         "  --script FILE          run a scenario file (format: docs/runner.md); exits 0 when\n"
         "                         every expectation held, 1 at the first that did not\n"
         "  --demo                 run the built-in demo: menu to level 1, drive, report\n"
         "  --verify-replay FILE   drive a replay again; prints \"finish SECONDS\" and exits 0\n"
         "                         when it reaches the finish at its recorded time, else 1\n"
         "  --save-dir DIR         keep the save store in DIR/prefs.db (default: "
         "$XDG_DATA_HOME/stuntcar\n"
         "                         or ~/.local/share/stuntcar)\n"
         "  --fresh                delete the save store in --save-dir first (needs --save-dir)\n"
         "  --seed N               seed the game's random numbers (runs repeat exactly)\n"
         "  --render-scale F       draw the 3D view at F (0.25 to 1) of the window's size and\n"
         "                         scale it up, the interface at full size (slow GPUs)\n"
         "  --verbose              echo the engine log to stderr\n"
         "  --exit-after-first-frame  in the window: show the first frame, print \"first frame\n"
         "                         MS NS\" (milliseconds since the start, system clock in\n"
         "                         nanoseconds) and exit\n"
         "  --help                 show this text\n";
}

// Works in two passes: the loop takes the options one by one, then the checks below it refuse
// combinations, so the order in which options are given does not matter to those checks. A value
// option given twice keeps its last value. On false, `out` may be partly filled and only `error`
// is meaningful.
bool parse_command_line(int argc, const char* const* argv, CommandLine& out, std::string& error) {
  out = CommandLine{};
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Moves `i` on to the option's value, so the loop does not read that value as an option. The
    // next argument is taken as it stands, even with leading dashes: `--script --demo` names a
    // script file called `--demo`.
    auto value = [&](std::string& dst) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      dst = argv[++i];
      return true;
    };
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--demo") {
      out.demo = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--fresh") {
      out.fresh = true;
    } else if (a == "--verbose") {
      out.verbose = true;
    } else if (a == "--exit-after-first-frame") {
      out.exit_after_first_frame = true;
    } else if (a == "--script") {
      if (!value(out.script)) return false;
      if (out.script.empty()) {
        error = "--script needs a file name, not an empty one";
        return false;
      }
    } else if (a == "--verify-replay") {
      if (!value(out.verify_replay)) return false;
    } else if (a == "--save-dir") {
      if (!value(out.save_dir)) return false;
      // An empty name would fall back to the player's own save folder.
      if (out.save_dir.empty()) {
        error = "--save-dir needs a folder name, not an empty one";
        return false;
      }
    } else if (a == "--seed") {
      std::string s;
      if (!value(s)) return false;
      std::uint64_t n = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
      // The number must use up the whole argument: `12abc` parses as 12 but stops at `a` and is
      // refused. A minus sign, an empty value and a number too large for 64 bits come back as an
      // error code.
      if (ec != std::errc() || p != s.data() + s.size()) {
        error = "--seed takes a whole number, not '" + s + "'";
        return false;
      }
      out.seed = n;
    } else if (a == "--render-scale") {
      std::string s;
      if (!value(s)) return false;
      float f = 0.f;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
      // Written as a negated range test so that NaN, which from_chars accepts and which fails both
      // comparisons, is refused too. The ends 0.25 and 1 are allowed.
      if (ec != std::errc() || p != s.data() + s.size() || !(f >= 0.25f && f <= 1.f)) {
        error = "--render-scale takes a number from 0.25 to 1, not '" + s + "'";
        return false;
      }
      out.render_scale = f;
    } else {
      error = "unknown option '" + std::string(a) + "'";
      return false;
    }
  }
  // Help skips the combination checks, so `--headless --help` succeeds, but an unknown option
  // anywhere on the line has already failed in the loop.
  if (out.help) return true;
  if (!out.script.empty() && out.demo) {
    error = "--script and --demo cannot be used together";
    return false;
  }
  if (!out.verify_replay.empty() && (!out.script.empty() || out.demo)) {
    error = "--verify-replay cannot be used with --script or --demo";
    return false;
  }
  if (out.headless && out.script.empty() && !out.demo && out.verify_replay.empty()) {
    error = "--headless needs --script FILE or --demo (or --verify-replay FILE)";
    return false;
  }
  if (out.exit_after_first_frame && (out.headless || !out.script.empty() || out.demo)) {
    error = "--exit-after-first-frame is for the game in its window, without a script";
    return false;
  }
  // The store may be deleted only in a folder named on the command line; without this check
  // run_command_line would apply --fresh to the default save folder.
  if (out.fresh && out.save_dir.empty()) {
    error = "--fresh needs --save-dir DIR (it never deletes the player's own save)";
    return false;
  }
  if (out.demo && !out.save_dir.empty()) {
    error = "--demo runs on a save store in memory and takes no --save-dir";
    return false;
  }
  return true;
}

namespace {

// Called while the session is still alive, after the demo script has run, whether or not the
// script succeeded.
void print_demo_summary(Session& session, std::ostream& out) {
  engine::Engine& eng = session.engine();
  // A variable the game does not know prints as `?` rather than ending the summary.
  auto var = [&](std::string_view name) {
    auto v = session.binding().read_var(eng, name);
    return v ? *v : std::string("?");
  };
  out << "demo: scene " << eng.active_scene_index() << ", mode " << var("myMode") << ", level "
      << var("levelNo") << ", car " << var("carNumber") << ", coins "
      << session.store().get_int("coins") << ", level coins " << var("LevelCoins") << "\n";
  const auto& lines = session.log_lines();
  // Capped by the number of lines held, which keeps the unsigned subtraction in the loop from
  // wrapping: with 20 lines it starts at 12, with 3 lines it starts at 0.
  const std::size_t shown = std::min<std::size_t>(lines.size(), 8);
  out << "demo: " << session.log_line_count() << " log lines, the last " << shown << ":\n";
  for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) out << "  " << lines[i] << "\n";
}

/// The game in its window at real speed until the window is closed or the game quits.
void play_windowed(Session& session, bool first_frame_only) {
  using clock = std::chrono::steady_clock;
  const auto frame = std::chrono::microseconds(16667);
  // `last` measures how long the previous frame took, while `next` is the deadline that paces the
  // loop. Deadlines advance by a fixed 16667 microseconds, so small sleep errors do not add up.
  auto last = clock::now();
  auto next = last + frame;
  while (!session.engine().platform().quit_requested()) {
    const auto now = clock::now();
    // Limits what one step may advance: after a stall of 2 seconds the game moves on by 0.1
    // second, not by the whole gap.
    const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.f, 0.1f);
    last = now;
    if (!session.step(dt)) break;
    if (first_frame_only) {
      // The system clock too, for a caller that timed the exec (bench/startup.sh).
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::printf("first frame %.1f %lld\n", startup_ms(),
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
      // Stdout is buffered when it goes to a pipe, so the flush lets a waiting caller read the
      // line before shutdown begins.
      std::fflush(stdout);
      return;
    }
    std::this_thread::sleep_until(next);
    next += frame;
    // `next` is already one frame ahead here, so the resync starts about six frames (100 ms) after
    // the deadline just waited for. Without it the loop would run frames without sleeping until it
    // had made up all the lost time.
    if (clock::now() > next + 5 * frame) next = clock::now() + frame;  // fell behind: resync
  }
}

}  // namespace

// Runs in a fixed order: parse, start the level check, load the script, open the window, collect
// the check's result, open the store, then run the session. The window and script come before the
// check's result so that they use the time it takes. A scenario's own result becomes the exit
// code, while play in the window returns 0.
int run_command_line(int argc, const char* const* argv) {
  startup_mark("main");
  // Declared outside the try block so that the handler can still close the window after an
  // exception.
  std::unique_ptr<Frontend> frontend;
  // Every input is read inside this handler: a file that cannot be held in memory, or any other
  // failure, ends the run with one line and exit code 1.
  try {
    CommandLine cl;
    std::string error;
    if (!parse_command_line(argc, argv, cl, error)) {
      std::cerr << "stuntcar: " << error << "\n\n";
      print_usage(std::cerr);
      return 2;
    }
    if (cl.help) {
      print_usage(std::cout);
      return 0;
    }
    // Always headless: the proof needs no window and no save store.
    if (!cl.verify_replay.empty())
      return verify_replay_file(cl.verify_replay, cl.verbose, std::cout, std::cerr);

    // The levels ship with the game: a missing or broken one is a broken install, refused
    // before the game is installed rather than met later as an empty level. The check reads
    // and parses every level file, so it runs beside the window's opening.
    std::future<std::string> level_check = std::async(std::launch::async, [] {
      std::string why;
      return level_track::check_levels(game::content_dir(), why) ? std::string() : why;
    });
    // get() empties the future, so this may run only once. The call in the failed-script branch
    // returns straight after, which keeps the later call from being a second one. An exception
    // thrown by the check comes out here and reaches the handler below.
    auto levels_broken = [&level_check] {
      const std::string why = level_check.get();
      startup_mark("levels checked");
      if (why.empty()) return false;
      std::cerr << "stuntcar: the game's level content is broken: " << why << "\n";
      return true;
    };

    Script script;
    const bool scripted = !cl.script.empty();
    if (scripted && !load_script(cl.script, script, error)) {
      if (levels_broken()) return 1;  // the content's fault is told first, as it comes first
      std::cerr << error << "\n";
      return 1;
    }

    // A window that cannot be opened is not fatal: the front-end is dropped and the run goes on
    // headless. A script still runs that way, since it does not need a window.
    if (!cl.headless) {
      frontend = make_frontend();
      if (frontend && !frontend->open(error)) {
        std::cerr << "stuntcar: no window (" << error << "); running headless\n";
        frontend.reset();
      } else if (frontend) {
        frontend->set_render_scale(cl.render_scale);
      } else if (!frontend) {
        std::cerr << "stuntcar: this build has no window front-end; running headless\n";
      }
      startup_mark("window open");
      if (!frontend && cl.exit_after_first_frame) return 1;  // nothing to measure
      if (!frontend && !scripted) {
        // Without a window or script there is nothing to play, so the demo takes over. This
        // happens after parsing, so its rule against --save-dir is not applied: the demo uses the
        // memory store, and neither the named folder nor --fresh has an effect.
        cl.demo = true;
        std::cerr << "stuntcar: the demo runs on a save store in memory\n";
      }
    }
    // Covers both the demo asked for and the one chosen just above, which is why it comes after
    // the window is tried. `script` is still empty here, as a script file and the demo exclude
    // each other.
    if (cl.demo && !parse_script(demo_script(), "demo", script, error)) {
      std::cerr << error << "\n";
      return 1;
    }
    if (levels_broken()) {
      if (frontend) frontend->close();
      return 1;
    }

    // Declared before `store` so that it is destroyed after it, since the SQLite store is given a
    // pointer to this log. It is needed before any session exists, because opening the store can
    // already log.
    engine::Log store_log;
    store_log.set_echo(true);
    // The demo plays on a store of its own: it never writes the player's progress.
    std::unique_ptr<engine::SaveStore> store;
    if (cl.demo) {
      store = std::make_unique<engine::MemorySaveStore>();
    } else {
      const std::string dir = cl.save_dir.empty() ? engine::default_save_dir() : cl.save_dir;
      const std::string path = (fs::path(dir) / "prefs.db").string();
      if (cl.fresh) {
        std::error_code ec;
        // SQLite keeps recent writes in the `-wal` file and its index in `-shm`; they go with the
        // database so that old data does not meet a new file. The error_code overloads report
        // failures in `ec` instead of throwing.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix, ec);
        fs::remove_all(fs::path(dir) / "replays", ec);  // the best replays belong to the store
      }
      store = engine::SqliteSaveStore::open(path, &store_log);
    }

    SessionOptions opts;
    opts.seed = cl.seed;
    // Tests whether a seed was given, not its value, so `--seed 0` stays 0.
    if (!opts.seed) opts.seed = std::random_device{}();
    opts.echo_log = cl.verbose;
    opts.frontend = frontend.get();
    int code = 0;
    {
      // This inner block ends the session before the window closes. An exception keeps the same
      // order, because the block is unwound before the handler runs.
      Session session(game_binding(), *store, opts);
      // Passes on what the store logged while it was opened; the listener set next forwards
      // whatever comes later, so the session's log has both.
      for (const auto& line : store_log.lines()) session.add_log_line(line.text);
      store_log.set_listener(
          [&session](const engine::Log::Line& l) { session.add_log_line(l.text); });
      // The listener goes before the session, also when the run ends in an exception.
      struct DetachListener {
        // Needed because the listener refers to `session`, while `store_log` lives on after it.
        // Declared after the session, this object is destroyed first.
        engine::Log& log;
        ~DetachListener() { log.set_listener(nullptr); }
      } detach{store_log};
      session.launch();
      startup_mark("game installed");
      if (scripted || cl.demo) {
        ScenarioRunner runner(session, std::cout);
        code = runner.run(script);
        if (cl.demo) print_demo_summary(session, std::cout);
      } else {
        // Reached only with a window: --headless requires a script, demo or replay, and a failed
        // window without a script has turned into the demo.
        play_windowed(session, cl.exit_after_first_frame && frontend);
      }
    }  // the engine goes (and detaches from the window) before the window closes
    if (frontend) frontend->close();
    return code;
  } catch (const std::exception& e) {
    std::cerr << "stuntcar: " << e.what() << "\n";
    if (frontend) frontend->close();
    return 1;
  }
}

}  // namespace runner
