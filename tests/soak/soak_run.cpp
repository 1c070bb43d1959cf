/*
 * Plays the game with a random player for a set number of frames and fails when the game state or
 * the process's resource use goes wrong. Each frame, act() makes the player's choices, the engine
 * steps once, release_due() lets go of held buttons, and check_frame() tests the saved progress
 * and the scene. check_figures() compares memory, descriptors and threads with warm-up highs at
 * intervals. The save store, the SDK ledger and the clock offset survive relaunches, while engine
 * and sandboxes are rebuilt. A failed check or an exception ends the loop, and report() sums up
 * either way.
 */
#include "tests/soak/soak_run.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/runner/game_binding.h"
#include "engine/engine.h"
#include "engine/save_store.h"
#include "engine/ui.h"
#include "game/level/CarSelection.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "game/replay/ReplayViewer.h"
#include "game/state/scene_index.h"
#include "game/track/autopilot.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandboxes.h"
#include "tests/soak/process_figures.h"

namespace soak {

namespace {

namespace fs = std::filesystem;

// A fixed step keeps game time independent of how fast the machine runs the soak.
constexpr float kFrameSeconds = 1.f / 60.f;
constexpr std::size_t kActionsKept = 40;
constexpr std::size_t kLogLinesKept = 20;

double mb(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The values are doubles, so formats must use %f-style conversions. Arguments beyond those the
// format names are ignored, and output longer than the buffer is cut off.
std::string fmt(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, a, b, c, d);
  return buf;
}

// Builds the name from the object up to its root, giving text such as "Root/Panel/Button" for the
// action list.
std::string path_of(const engine::GameObject& o) {
  std::string p = o.name();
  for (const engine::GameObject* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

// A temporary save folder, removed at the end of the run.
struct TempDir {
  std::string path;
  TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/stuntcar-soak-XXXXXX";
    // mkdtemp writes the chosen name over the XXXXXX in place. On failure the path is emptied,
    // which open_store() reports and the destructor takes as nothing to remove.
    if (mkdtemp(path.data()) == nullptr) path.clear();
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

struct Sample {
  long frame = 0;
  ProcessFigures figures;
};

// A weighted word of the main menu (MainMenu::MenuSelection).
struct Word {
  const char* text;
  // Share of the draw relative to the sum of the weights, which is 67: "level" with 10 comes up in
  // about 15 of 100 words.
  int weight;
};
constexpr std::array<Word, 28> kMenuWords{{
    {"play", 8},          {"select", 6},         {"backfromcar", 2},
    {"backfrommode", 2},  {"checkpoint", 5},     {"challenging", 4},
    {"backfromlevel", 2}, {"backfromlevel2", 2}, {"backfromtimer", 1},
    {"timermode", 2},     {"bonus", 2},          {"free", 2},
    {"setting", 2},       {"cont", 2},           {"tilt", 1},
    {"touch", 1},         {"steer", 1},          {"soundon", 1},
    {"soundoff", 1},      {"exit", 2},           {"no", 2},
    {"yes", 1},           {"agree", 1},          {"missions", 1},
    {"policy", 1},        {"rateus", 1},         {"more", 1},
    {"level", 10},
}};

// Holds one run: the simulated player, the process it plays in, and what the checks remember
// between frames. The player's choices are drawn from rng_, so adding or removing a draw shifts
// the later choices for a given seed.
class Soak {
 public:
  Soak(const SoakOptions& options, std::ostream& out)
      : options_(options), out_(out), rng_(options.seed), binding_(runner::game_binding()) {}

  // Goes through shutdown() because plain member destruction would drop sandboxes_ before engine_,
  // the reverse of the order wanted. After a normal run the engine is already gone and this does
  // nothing.
  ~Soak() { shutdown(); }

  int run();

 private:
  // --- the process ----------------------------------------------------------------------------
  bool open_store();
  void launch();
  void shutdown();
  void relaunch(const char* why);

  // --- the player -----------------------------------------------------------------------------
  bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
  // Both ends are included, so an index draw must pass size - 1.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  void act(long frame);
  void tap(long frame);
  void release_due(long frame);
  void menu_word();
  void drive();
  void sdk_event();
  void move_clock();
  void note(std::string what);
  void note_error(const std::string& text);

  // --- the checks -----------------------------------------------------------------------------
  bool check_frame(long frame);
  bool check_figures(long frame);
  bool fail(long frame, const std::string& what);
  void report(long frames_run, double seconds);

  // Only a reference, so the caller's options must outlive this object.
  const SoakOptions& options_;
  std::ostream& out_;
  std::mt19937_64 rng_;
  runner::GameBinding binding_;

  TempDir temp_;
  // Declared before store_, which is opened with a pointer to it, so the log is destroyed after
  // the store.
  engine::Log store_log_;
  std::unique_ptr<engine::SaveStore> store_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;  ///< destroyed after the engine
  // Seconds the player has moved the device clock in total. Each new engine is advanced by it, so
  // a relaunch does not undo the moves.
  long clock_offset_ = 0;
  bool network_ = true;
  bool paused_ = false;
  std::vector<std::pair<engine::Handle<engine::Button>, long>> held_;  ///< button, release frame

  // What the checks remember.
  int levels_ = 0, levels2_ = 0;
  // Progress found in the store at the start, kept for the report.
  int first_levels_ = 0, first_levels2_ = 0;
  int coins_min_ = 0, coins_max_ = 0;
  // The level controller last seen by check_frame(). A different one means that the level scene
  // was loaded again.
  engine::ObjectRef level_instance_;
  // The level controller for which drive() has already chosen between autopilot and manual input.
  engine::ObjectRef driven_level_;
  MainMenu::mode mode_at_load_ = MainMenu::checkpoint;
  std::vector<Sample> samples_;
  // Empty until the first check_figures(), then raised through the warm-up and fixed after it.
  std::optional<Sample> baseline_;

  // Context for a failure report.
  std::deque<std::string> actions_;
  std::deque<std::string> log_tail_;
  long frame_ = 0;

  // Counts for the report.
  long launches_ = 0, relaunches_ = 0, quits_ = 0;
  long taps_ = 0, words_ = 0, sdk_ok_ = 0, sdk_refused_ = 0, pauses_ = 0, clock_moves_ = 0;
  long network_changes_ = 0, autopilot_switches_ = 0, input_changes_ = 0;
  long level_loads_ = 0, completions_ = 0, error_lines_ = 0;
  std::map<std::string, long> first_errors_;
};

// Opens the store once for the whole run, so saves carry over from launch to launch. A named
// folder takes the place of the temporary one. False ends the run before anything is launched.
bool Soak::open_store() {
  if (options_.memory_store) {
    store_ = std::make_unique<engine::MemorySaveStore>();
    return true;
  }
  const std::string dir = options_.save_dir.empty() ? temp_.path : options_.save_dir;
  if (dir.empty()) {
    out_ << "soak: could not make a temporary save folder\n";
    return false;
  }
  // The store outlives the engines and so has a log of its own. Its errors join the same count as
  // theirs.
  store_log_.set_listener([this](const engine::Log::Line& line) {
    if (line.level == engine::LogLevel::Error) note_error(line.text);
  });
  store_ = engine::SqliteSaveStore::open((fs::path(dir) / "prefs.db").string(), &store_log_);
  return store_ != nullptr;
}

// As runner::Session::launch, with a log listener that keeps only a short tail: the soak must
// not grow by itself.
void Soak::launch() {
  // The old engine has to be gone before a new one is built, since shutdown() also resets the
  // process-wide state.
  shutdown();
  engine_ = std::make_unique<engine::Engine>();
  engine::Engine& e = *engine_;
  e.log().set_listener([this](const engine::Log::Line& line) {
    if (options_.verbose) std::fprintf(stderr, "log: %s\n", line.text.c_str());
    log_tail_.push_back(line.text);
    if (log_tail_.size() > kLogLinesKept) log_tail_.pop_front();
    if (line.level == engine::LogLevel::Error) note_error(line.text);
  });
  e.set_prefs(store_.get());
  // launches_ is raised further down, so the first launch uses the seed itself and the third uses
  // seed + 2. Relaunches then differ from each other but repeat from run to run.
  e.random().seed(options_.seed + static_cast<std::uint64_t>(launches_));
  e.clock().advance(std::chrono::seconds(clock_offset_));
  // A new engine has to be told the current network state, or a relaunch would silently end an
  // outage.
  e.platform().set_reachability(network_ ? engine::Reachability::ViaLocalAreaNetwork
                                         : engine::Reachability::NotReachable);
  e.set_rendering_enabled(false);
  sandboxes_ = std::make_unique<sdk::Sandboxes>(e, ledger_);
  binding_.install(e);
  ++launches_;
  paused_ = false;
  // Cleared so that the first level of the new launch is taken as a fresh load.
  level_instance_ = {};
}

void Soak::shutdown() {
  if (!engine_) return;
  // The held buttons belong to the engine about to be destroyed, so their releases are dropped.
  held_.clear();
  engine_.reset();
  sandboxes_.reset();
  // Otherwise the throttle or steering last set by drive() would carry into the next launch.
  binding_.driver_input() = vehicle::DriverInput{};
  binding_.reset_process_state();
}

// Serves both the random restarts and the game's own exit, so relaunches_ includes those counted
// in quits_.
void Soak::relaunch(const char* why) {
  note(std::string("relaunch (") + why + ")");
  ++relaunches_;
  launch();
}

// Error lines are counted; the first few distinct texts are kept for the report.
void Soak::note_error(const std::string& text) {
  ++error_lines_;
  // Once ten texts are held, a new one raises error_lines_ alone, while a known one still raises
  // its own count.
  if (first_errors_.size() < 10 || first_errors_.count(text)) ++first_errors_[text];
}

// Stamps the action with the current frame and drops the oldest beyond the limit, so memory stays
// bounded however long the run is.
void Soak::note(std::string what) {
  actions_.push_back("frame " + std::to_string(frame_) + ": " + std::move(what));
  if (actions_.size() > kActionsKept) actions_.pop_front();
}

// --- the player ---------------------------------------------------------------------------------

void Soak::act(long frame) {
  engine::Engine& e = *engine_;
  // Read once, so the branches below agree on the scene even if a tap asks for another one. The
  // chances are per frame: at 60 frames a second, 1/25 is more than two taps a second and 1/900 is
  // one in about 15 seconds.
  const bool in_level = e.active_scene_index() == game::kLevelSceneIndex;
  if (paused_) {
    // In the background nobody taps; the ad networks and the clock go on.
    if (chance(1.0 / 90)) {
      note("resume");
      e.set_application_paused(false);
      paused_ = false;
    }
  } else {
    // Fewer taps while driving, so that levels also get finished.
    if (chance(in_level ? 1.0 / 900 : 1.0 / 25)) tap(frame);
    if (!in_level && chance(1.0 / 150)) menu_word();
    if (in_level) drive();
    if (chance(1.0 / 3000)) {
      note("pause");
      ++pauses_;
      e.set_application_paused(true);
      paused_ = true;
    }
  }
  // Outside the pause branch, so SDK events, clock moves and network changes also happen in the
  // background.
  if (chance(1.0 / 90)) sdk_event();
  if (chance(1.0 / 6000)) move_clock();
  if (chance(1.0 / 5000)) {
    network_ = !network_;
    ++network_changes_;
    note(network_ ? "network on" : "network off");
    e.platform().set_reachability(network_ ? engine::Reachability::ViaLocalAreaNetwork
                                           : engine::Reachability::NotReachable);
  }
  // Has to come last: it replaces the engine that e refers to. A mean of 0 turns random relaunches
  // off, and otherwise they come on average once in that many frames.
  if (options_.relaunch_mean > 0 && chance(1.0 / static_cast<double>(options_.relaunch_mean)))
    relaunch("random");
}

// Picks evenly among the buttons that are active, enabled and interactable, so hidden or disabled
// ones are never tapped. With none left, the frame passes without a tap.
void Soak::tap(long frame) {
  std::vector<engine::Button*> buttons;
  engine_->find_objects_of_type(buttons);
  std::erase_if(buttons, [](engine::Button* b) {
    return !b->is_active_and_enabled() || !b->is_interactable();
  });
  if (buttons.empty()) return;
  engine::Button& b =
      *buttons[static_cast<std::size_t>(pick(0, static_cast<int>(buttons.size()) - 1))];
  // Players seldom confirm the exit question; a quit every few thousand frames would keep every
  // launch short.
  const engine::GameObject* parent = b.game_object().parent();
  // Nine of ten such picks are dropped before they are counted or noted.
  if (b.name() == "btn_yes" && parent && parent->name() == "ExitPanel" && !chance(0.1)) return;
  ++taps_;
  note("tap " + path_of(b.game_object()));
  if (!b.on_pointer_down.empty() || !b.on_pointer_up.empty()) {
    // A hold control: pressed now, let go a moment later.
    b.pointer_down();
    // Let go 5 to 120 frames later, at most two seconds. A handle is kept instead of a pointer
    // because the button may be destroyed in the meantime.
    held_.emplace_back(engine::Handle<engine::Button>(b), frame + pick(5, 120));
  } else {
    b.click();
  }
}

// Runs after the frame has stepped. A button pressed in frame 100 with a delay of 5 is released at
// the end of frame 105.
void Soak::release_due(long frame) {
  for (std::size_t i = 0; i < held_.size();) {
    if (held_[i].second > frame) {
      ++i;
      continue;
    }
    // An empty handle means that the button went away while held, so the entry is just removed.
    // The release comes before the click that completes the tap.
    if (engine::Button* b = held_[i].first.get()) {
      b->pointer_up();
      b->click();
    }
    // The index stays put, because the next entry has moved into this place.
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Soak::menu_word() {
  // Words reach the menu controller whatever is on screen. Once the loading panel (the menu
  // object's first child, docs/scenes.md) is up a player can only wait, so the soak waits too.
  if (MainMenu* menu = MainMenu::Instance.get()) {
    const engine::GameObject* loading =
        menu->game_object().child(static_cast<std::size_t>(MenuPanel::Loading));
    if (loading != nullptr && loading->active_self()) return;
  }
  int total = 0;
  for (const Word& w : kMenuWords) total += w.weight;
  // The draw is walked down the table by subtracting weights. With r = 10, "play" (8) leaves 2,
  // which is below the 6 of "select", so "select" is sent.
  int r = pick(0, total - 1);
  std::string word;
  for (const Word& w : kMenuWords) {
    if (r < w.weight) {
      word = w.text;
      break;
    }
    r -= w.weight;
  }
  if (word == "level") {
    // A level of the list the menu shows, among those open; often the newest.
    const bool challenging = MainMenu::myMode == MainMenu::challenging;
    const int open = store_->get_int(challenging ? "levels2" : "levels");
    // The clamp gives at least level 1 when nothing is saved and stops at the end of the list.
    // With 7 open, half the draws give "level7" outright and the rest pick from 1 to 7.
    const int last = std::clamp(open, 1, challenging ? 10 : 20);
    word += std::to_string(chance(0.5) ? last : pick(1, last));
  }
  ++words_;
  note("menu " + word);
  binding_.menu_selection(*engine_, word);
}

// Decides who drives and, without the autopilot, what the controls are. It is called on unpaused
// frames of the level scene.
void Soak::drive() {
  engine::Engine& e = *engine_;
  if (const LevelSeletion* level = LevelSeletion::Instance.get();
      level && !(level->ref() == driven_level_)) {
    // A new level: most of them on the autopilot, which can finish them.
    driven_level_ = level->ref();
    const bool on = chance(0.6);
    note(on ? "autopilot on" : "autopilot off");
    game::set_autopilot(e, on);
  } else if (chance(1.0 / 3000)) {
    const bool on = chance(0.7);
    ++autopilot_switches_;
    note(on ? "autopilot on" : "autopilot off");
    game::set_autopilot(e, on);
  }
  // Manual input changes on average every 40 frames and is held in between, so the car gets steady
  // stretches of driving. On autopilot it is left alone.
  if (game::autopilot_on(e) || !chance(1.0 / 40)) return;
  vehicle::DriverInput in;
  // Full throttle 70% of the time, half 15% and none 15%.
  in.throttle = chance(0.7) ? 1.f : (chance(0.5) ? 0.5f : 0.f);
  in.brake = chance(0.1) ? 1.f : 0.f;
  in.steer = chance(0.4) ? 0.f : std::uniform_real_distribution<float>(-1.f, 1.f)(rng_);
  in.nitro = chance(0.1);
  ++input_changes_;
  binding_.driver_input() = in;
}

// One steering command of docs/sandbox.md with random, valid arguments.
void Soak::sdk_event() {
  // An SDK is drawn first, evenly, and then one of its entries. A repeated entry is drawn more
  // often: "auto on" is three times as likely as "auto off" for mediation, so loads mostly
  // complete by themselves.
  static const std::vector<std::pair<const char*, std::vector<const char*>>> kEvents = {
      {"mediation",
       {"fill on", "fill on", "fill off", "auto on", "auto on", "auto on", "auto off",
        "reward-amount", "banner-loaded", "banner-failed", "interstitial-ready",
        "interstitial-failed", "interstitial-close", "rewarded-ready", "rewarded-failed",
        "rewarded-complete", "rewarded-close"}},
      {"appopen",
       {"auto on", "auto on", "auto off", "init-done", "load-ok", "load-fail", "close", "close",
        "click", "present-fail"}},
      {"native",
       {"load-ok", "load-fail", "refuse headline", "refuse icon", "refuse advertiser", "refuse cta",
        "accept headline", "accept icon", "accept advertiser", "accept cta"}},
      {"consent",
       {"update-ok", "update-ok", "update-error", "form-required on", "form-required off",
        "dismiss", "dismiss"}},
      {"remoteconfig",
       {"set", "set", "unset", "dependency ok", "dependency fail", "fetch ok", "fetch ok",
        "fetch fail", "fetch throttle", "fetch"}},
  };
  static const std::vector<const char*> kConfigKeys = {"TLX572_play_interstitial",
                                                       "TLX572_interstitial_countdown"};
  // Includes negative and non-numeric text, so the game also meets values that fit neither a flag
  // nor a count.
  static const std::vector<const char*> kConfigValues = {"true", "false", "1",  "0",   "5",
                                                         "60",   "600",   "-3", "yes", "abc"};
  static const std::vector<const char*> kStatuses = {
      "UnavailableDisabled",   "UnavailableInvalid",        "UnavailableMissing",
      "UnavailablePermission", "UnavailableUpdaterequired", "UnavailableUpdating",
      "UnavailableOther"};
  static const std::vector<const char*> kOutcomes = {"completed", "faulted", "cancelled"};
  static const std::vector<const char*> kFetchStatuses = {"success", "throttled", "error",
                                                          "invalid", "pending"};
  auto any = [this](const std::vector<const char*>& v) {
    return std::string(v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))]);
  };

  const auto& [name, events] =
      kEvents[static_cast<std::size_t>(pick(0, static_cast<int>(kEvents.size()) - 1))];
  std::string line = any(events);
  std::vector<std::string> words;
  // Splits at single spaces: "refuse icon" becomes "refuse" and "icon". After the last word at
  // becomes npos, which ends the loop.
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t space = line.find(' ', at);
    words.push_back(line.substr(at, space == std::string::npos ? space : space - at));
    at = space == std::string::npos ? space : space + 1;
  }
  const std::string event = words.front();
  std::vector<std::string> args(words.begin() + 1, words.end());
  if (event == "reward-amount") {
    // Mostly small; now and then as large as a whole number may be.
    args.push_back(std::to_string(chance(0.9) ? pick(0, 500) : pick(0, 2147483647)));
  } else if (event == "load-fail" || event == "present-fail" || event == "update-error") {
    args.push_back("soak failure");
  } else if (event == "dismiss" && chance(0.5)) {
    args.push_back("soak dismissed");
  } else if (event == "set") {
    args.push_back(any(kConfigKeys));
    args.push_back(any(kConfigValues));
  } else if (event == "unset") {
    args.push_back(any(kConfigKeys));
  } else if (event == "dependency" && args.front() == "fail" && chance(0.5)) {
    // Half of the failures name a status and the others leave it out, so both forms of the command
    // are used.
    args.push_back(any(kStatuses));
  } else if (event == "fetch" && args.empty()) {
    // Only the bare "fetch" entry gets here. It needs the outcome first and the status second.
    args.push_back(any(kOutcomes));
    args.push_back(any(kFetchStatuses));
  }
  std::string shown = std::string("sdk ") + name + " " + event;
  for (const auto& a : args) shown += " " + a;
  note(shown);
  // The reason for a refusal is not kept. Only the count reaches the report.
  std::string error;
  if (binding_.sdk_steer(*sandboxes_, name, event, args, error))
    ++sdk_ok_;
  else
    ++sdk_refused_;  // nothing to act on: fine, a real network is not always mid-request either
}

// Four of five moves go forward by 1 to 30 hours, the others back by 1 to 48. That averages about
// 7.5 hours forward per move, so long runs drift into the future.
void Soak::move_clock() {
  long seconds = 0;
  if (chance(0.8))
    seconds = 3600L * pick(1, 30);
  else
    seconds = -3600L * pick(1, 48);  // the player sets the device clock back
  ++clock_moves_;
  note("clock " + std::to_string(seconds / 3600) + " h");
  // Both are needed: the offset is for later launches, and the advance below is for the engine now
  // running.
  clock_offset_ += seconds;
  engine_->clock().advance(std::chrono::seconds(seconds));
}

// --- the checks ---------------------------------------------------------------------------------

bool Soak::fail(long frame, const std::string& what) {
  // Prints the seed and the recent context, then returns false so that a check can end with
  // "return fail(...)".
  out_ << "soak: FAIL at frame " << frame << " (seed " << options_.seed << "): " << what << "\n";
  out_ << "soak: the player's last actions:\n";
  for (const auto& a : actions_) out_ << "  " << a << "\n";
  out_ << "soak: the last log lines:\n";
  for (const auto& l : log_tail_) out_ << "  " << l << "\n";
  return false;
}

// Tests what must hold after any frame: coins never negative, saved progress never lower, and in
// the level scene the right number of level and car objects active. The first breach ends the run.
bool Soak::check_frame(long frame) {
  engine::Engine& e = *engine_;
  const int coins = store_->get_int("coins");
  coins_min_ = std::min(coins_min_, coins);
  coins_max_ = std::max(coins_max_, coins);
  if (coins < 0) return fail(frame, "the coin balance is negative (" + std::to_string(coins) + ")");
  for (auto [key, last] :
       {std::pair<const char*, int*>{"levels", &levels_}, {"levels2", &levels2_}}) {
    const int now = store_->get_int(key);
    if (now < *last)
      return fail(frame, std::string("progress \"") + key + "\" went down from " +
                             std::to_string(*last) + " to " + std::to_string(now));
    // A rise counts as one step however large it is.
    if (now > *last) ++completions_;
    *last = now;
  }

  if (e.active_scene_index() != game::kLevelSceneIndex) return true;
  LevelSeletion* selection = LevelSeletion::Instance.get();
  if (selection == nullptr) return fail(frame, "the level scene has no LevelSeletion");
  if (!(selection->ref() == level_instance_)) {
    // A new load of the level scene: the mode it was loaded for decides what it shows.
    level_instance_ = selection->ref();
    // Kept from the moment of loading, so a later change of MainMenu::myMode does not alter what
    // this level is expected to show.
    mode_at_load_ = MainMenu::myMode;
    ++level_loads_;
  }
  std::vector<engine::GameObject*> level_objects;
  for (const auto& h : selection->levels) level_objects.push_back(h.get());
  level_objects.push_back(selection->TimerLevel.get());
  level_objects.push_back(selection->_bonusLevel.get());
  int active_levels = 0;
  std::string names;
  // Empty handles are skipped. An object below an inactive parent does not count as active either.
  for (engine::GameObject* o : level_objects)
    if (o != nullptr && o->active_in_hierarchy()) {
      ++active_levels;
      names += " " + o->name();
    }
  // Free mode shows no level object. Any other mode shows exactly one, whether from the list, the
  // timer level or the bonus level.
  const int want_levels = mode_at_load_ == MainMenu::free ? 0 : 1;
  if (active_levels != want_levels)
    return fail(frame, std::to_string(active_levels) + " level objects active (" +
                           (names.empty() ? std::string(" none") : names) + " ), mode " +
                           std::to_string(static_cast<int>(mode_at_load_)) + " wants " +
                           std::to_string(want_levels));

  CarSelection* cars = e.find_object_of_type<CarSelection>();
  if (cars == nullptr) return fail(frame, "the level scene has no CarSelection");
  int active_cars = 0;
  for (const auto* h : {&cars->car1, &cars->car2, &cars->car3, &cars->car4, &cars->car5,
                        &cars->car6, &cars->car7, &cars->car8})
    if (engine::GameObject* car = h->get(); car != nullptr && car->active_in_hierarchy())
      ++active_cars;
  // Watching a replay, the run's car drives on its recorded poses and no car of the player's is
  // out.
  const int want_cars = ReplayViewer::watching() ? 0 : 1;
  if (active_cars != want_cars)
    return fail(frame,
                std::to_string(active_cars) + " cars active, want " + std::to_string(want_cars));
  return true;
}

// Samples the process and either raises the baseline, during the warm-up, or holds the sample
// against it.
bool Soak::check_figures(long frame) {
  const Sample s{frame, read_process_figures()};
  samples_.push_back(s);
  // Without an explicit value this is a tenth of the run, but at least 5000 frames: 200000 frames
  // give 20000, and 10000 give 5000.
  const long warmup =
      options_.warmup >= 0 ? options_.warmup : std::max(5000L, options_.frames / 10);
  if (frame <= warmup || !baseline_) {
    // The baseline is the highest of the warm-up: it has seen both scenes and their caches.
    if (!baseline_) baseline_ = s;
    ProcessFigures& b = baseline_->figures;
    baseline_->frame = frame;
    b.rss_bytes = std::max(b.rss_bytes, s.figures.rss_bytes);
    b.heap_bytes = std::max(b.heap_bytes, s.figures.heap_bytes);
    b.open_fds = std::max(b.open_fds, s.figures.open_fds);
    b.threads = std::max(b.threads, s.figures.threads);
    return true;
  }
  const ProcessFigures& b = baseline_->figures;
  // Growth is measured from the warm-up high, not from the previous sample, so a slow leak adds up
  // until it crosses the bound. With a high of 100 MB and a bound of 20, anything above 120 MB
  // fails.
  if (kMemoryFiguresMeaningful && mb(s.figures.rss_bytes) > mb(b.rss_bytes) + options_.rss_bound_mb)
    return fail(frame, fmt("resident memory grew from %.1f MB to %.1f MB (bound +%.1f MB)",
                           mb(b.rss_bytes), mb(s.figures.rss_bytes), options_.rss_bound_mb));
  if (kMemoryFiguresMeaningful &&
      mb(s.figures.heap_bytes) > mb(b.heap_bytes) + options_.heap_bound_mb)
    return fail(frame, fmt("heap in use grew from %.1f MB to %.1f MB (bound +%.1f MB)",
                           mb(b.heap_bytes), mb(s.figures.heap_bytes), options_.heap_bound_mb));
  if (s.figures.open_fds > b.open_fds + options_.fd_bound)
    return fail(frame, "open files grew from " + std::to_string(b.open_fds) + " to " +
                           std::to_string(s.figures.open_fds));
  // Threads get no allowance: one more than the warm-up high is a failure.
  if (s.figures.threads > b.threads)
    return fail(frame, "threads grew from " + std::to_string(b.threads) + " to " +
                           std::to_string(s.figures.threads));
  return true;
}

void Soak::report(long frames_run, double seconds) {
  // The floor on seconds keeps the rate from dividing by zero.
  out_ << "soak: " << frames_run << " frames (seed " << options_.seed << ") in "
       << fmt("%.1f s (%.0f frames/s)", seconds, frames_run / std::max(seconds, 1e-9)) << ", "
       << launches_ << " launches (" << relaunches_ << " relaunches, " << quits_
       << " of them the game's own exit)\n";
  out_ << "soak: player: " << taps_ << " taps, " << words_ << " menu words, " << input_changes_
       << " driving inputs, " << autopilot_switches_ << " autopilot switches, "
       << sdk_ok_ + sdk_refused_ << " sdk commands (" << sdk_refused_
       << " with nothing to act on), " << pauses_ << " pauses, " << clock_moves_ << " clock moves, "
       << network_changes_ << " network changes\n";
  out_ << "soak: game: " << level_loads_ << " level loads, " << completions_
       << " progress steps (levels " << first_levels_ << " -> " << levels_ << ", levels2 "
       << first_levels2_ << " -> " << levels2_ << "), coins " << coins_min_ << " .. " << coins_max_
       << ", " << error_lines_ << " error log lines\n";
  for (const auto& [text, count] : first_errors_)
    out_ << "soak:   " << count << " x " << text << "\n";
  // A run that stopped before its first figures check has no samples, so the resource lines are
  // left out.
  if (samples_.empty()) return;
  const Sample& last = samples_.back();
  std::size_t rss_max = 0, heap_max = 0;
  int fds_max = 0, threads_max = 0;
  for (const Sample& s : samples_) {
    // The maxima cover the samples after the warm-up only. If the run ended within it, they stay
    // 0.
    if (baseline_ && s.frame <= baseline_->frame) continue;
    rss_max = std::max(rss_max, s.figures.rss_bytes);
    heap_max = std::max(heap_max, s.figures.heap_bytes);
    fds_max = std::max(fds_max, s.figures.open_fds);
    threads_max = std::max(threads_max, s.figures.threads);
  }
  const Sample& base = baseline_ ? *baseline_ : samples_.front();
  out_ << "soak: warm-up highs to frame " << base.frame << ", then to frame " << last.frame << ": ";
  if (kMemoryFiguresMeaningful)
    out_ << fmt("resident %.2f -> %.2f MB (max %.2f, bound +%.1f), ", mb(base.figures.rss_bytes),
                mb(last.figures.rss_bytes), mb(rss_max), options_.rss_bound_mb)
         << fmt("heap %.2f -> %.2f MB (max %.2f, bound +%.1f), ", mb(base.figures.heap_bytes),
                mb(last.figures.heap_bytes), mb(heap_max), options_.heap_bound_mb);
  else
    out_ << "memory not measured under AddressSanitizer, ";
  out_ << "open files " << base.figures.open_fds << " -> " << last.figures.open_fds << " (max "
       << fds_max << "), threads " << base.figures.threads << " -> " << last.figures.threads
       << " (max " << threads_max << ")\n";
}

// Returns the process exit code: 0 for a pass, 1 if the store could not be opened or the run
// failed.
int Soak::run() {
  if (!open_store()) return 1;
  const auto t0 = std::chrono::steady_clock::now();
  long done = 0;  // frames stepped
  bool ok = true;
  try {
    launch();
    // The starting values come from the store, so a save folder with earlier progress does not
    // count as steps made in this run.
    levels_ = first_levels_ = store_->get_int("levels");
    levels2_ = first_levels2_ = store_->get_int("levels2");
    coins_min_ = coins_max_ = store_->get_int("coins");
    while (ok && done < options_.frames) {
      // Frames count from 1. frame_ holds the same number for note() and for the exception
      // handler, which cannot see the loop's own variable.
      const long frame = frame_ = done + 1;
      act(frame);
      engine_->step_frame(kFrameSeconds);
      // Set after the step, so a frame that throws is not reported as run.
      done = frame;
      release_due(frame);
      ok = check_frame(frame);
      if (ok && frame % options_.check_every == 0) ok = check_figures(frame);
      if (ok && options_.progress_every > 0 && frame % options_.progress_every == 0) {
        const ProcessFigures f = read_process_figures();
        out_ << "soak: frame " << frame << ", " << launches_ << " launches, " << level_loads_
             << " level loads, levels " << levels_ << "/" << levels2_
             << fmt(", resident %.1f MB, heap %.1f MB", mb(f.rss_bytes), mb(f.heap_bytes)) << ", "
             << f.open_fds << " open files" << std::endl;
      }
      // Looked at after the checks, so the frame in which the game quit is still tested before its
      // engine is replaced.
      if (ok && engine_->platform().quit_requested()) {
        ++quits_;
        relaunch("the game quit");
      }
    }
  } catch (const std::exception& e) {
    ok = fail(frame_, std::string("exception: ") + e.what());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  report(done, seconds);
  // Torn down before the verdict is printed, so a crash while the engine closes leaves no PASS
  // line.
  shutdown();
  out_ << (ok ? "soak: PASS\n" : "soak: FAILED\n");
  return ok ? 0 : 1;
}

}  // namespace

int run_soak(const SoakOptions& options, std::ostream& out) {
  Soak soak(options, out);
  return soak.run();
}

}  // namespace soak
