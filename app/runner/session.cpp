/*
 * Keeps at most one engine alive and carries across launches what must outlive it. launch builds
 * an engine and applies the session's seed, clock offset, network and drawing settings to it.
 * shutdown collects analytics counts and opened addresses before destroying it, so the queries can
 * add carried totals to the live engine's. launch must have run before step, which dereferences
 * the engine.
 */
#include "app/runner/session.h"

#include <chrono>
#include <cstdio>

#include "app/runner/startup_trace.h"
#include "engine/engine.h"
#include "engine/services.h"
#include "sdk/sandboxes.h"
#include "vehicle/vehicle.h"

namespace runner {

Session::Session(GameBinding binding, engine::SaveStore& store, SessionOptions options)
    : binding_(std::move(binding)), store_(store), options_(options) {}

Session::~Session() { shutdown(); }

void Session::launch() {
  shutdown();
  engine_ = std::make_unique<engine::Engine>();
  engine::Engine& e = *engine_;
  // Set before the other set-up steps so that lines they log are caught too.
  e.log().set_listener([this](const engine::Log::Line& line) {
    add_log_line(line.text);
    if (options_.echo_log) std::fprintf(stderr, "log: %s\n", line.text.c_str());
  });
  e.set_prefs(&store_);
  if (options_.seed) e.random().seed(*options_.seed);
  // A new engine has seen none of the earlier moves, so their sum is applied: moves of 60 and 30
  // seconds give 90 here.
  e.clock().advance(std::chrono::seconds(clock_offset_));
  e.platform().set_reachability(network_ ? engine::Reachability::ViaLocalAreaNetwork
                                         : engine::Reachability::NotReachable);
  e.set_rendering_enabled(options_.frontend != nullptr && drawing_);
  sandboxes_ = std::make_unique<sdk::Sandboxes>(e, ledger_);
  startup_mark("engine and sandboxes");
  if (options_.frontend) options_.frontend->attach(e, *sandboxes_);
  startup_mark("front-end attached");
  // The game is installed last, so it finds the store, seed, clock, network and sandboxes already
  // in place.
  if (binding_.install) binding_.install(e);
}

void Session::shutdown() {
  // With no engine this does nothing, so the destructor, launch and relaunch can all call it.
  if (!engine_) return;
  // Must run before the reset below, since the counts are read from the engine; only tracked names
  // have an entry to add to.
  for (auto& [name, count] : carried_analytics_) count += engine_->analytics().custom_count(name);
  const auto& urls = engine_->platform().opened_urls();
  carried_urls_.insert(carried_urls_.end(), urls.begin(), urls.end());
  if (options_.frontend) options_.frontend->detach(*engine_);
  // Default member destruction would take sandboxes_ first, as it is declared later; these
  // explicit resets make the engine go first.
  engine_.reset();
  sandboxes_.reset();
  if (binding_.driver_input) binding_.driver_input() = vehicle::DriverInput{};
  if (binding_.reset_process_state) binding_.reset_process_state();
}

void Session::relaunch() {
  shutdown();
  launch();
}

bool Session::step(float real_dt) {
  Frontend* f = options_.frontend;
  // A false poll returns before the engine steps, so no frame is run or shown for it.
  if (f && !f->poll(*engine_)) return false;
  engine_->step_frame(real_dt);
  // stepped_ is not cleared by a relaunch, so the marks cover the session's first frame only.
  if (!stepped_) startup_mark("first frame stepped");
  if (f && drawing_) {
    f->present(*engine_);
    frame_drawn_ = true;
  }
  if (!stepped_) startup_mark("first frame presented");
  stepped_ = true;
  return true;
}

void Session::add_log_line(std::string text) {
  ++log_line_count_;
  // Checked before the line can be dropped from the kept ones; a text that already has its first
  // line keeps it.
  for (auto& [needle, first] : tracked_log_)
    if (!first && text.find(needle) != std::string::npos) first = text;
  log_lines_.push_back(std::move(text));
  while (log_lines_.size() > kKeptLogLines) log_lines_.pop_front();
}

void Session::track_log_texts(const std::vector<std::string>& texts) {
  for (const auto& t : texts) {
    bool known = false;
    for (const auto& [needle, first] : tracked_log_) known = known || needle == t;
    if (known) continue;
    // Lines kept from before the tracking began count too, oldest first.
    std::optional<std::string> first;
    for (const auto& line : log_lines_)
      if (line.find(t) != std::string::npos) {
        first = line;
        break;
      }
    tracked_log_.emplace_back(t, std::move(first));
  }
}

std::optional<std::string> Session::first_log_line_with(std::string_view text) const {
  for (const auto& [needle, first] : tracked_log_)
    if (needle == text) return first;
  for (const auto& line : log_lines_)
    if (line.find(text) != std::string::npos) return line;
  return std::nullopt;
}

void Session::track_analytics(const std::vector<std::string>& names) {
  for (const auto& n : names) {
    bool known = false;
    for (const auto& [name, count] : carried_analytics_) known = known || name == n;
    if (!known) carried_analytics_.emplace_back(n, 0);
  }
}

std::size_t Session::analytics_count(std::string_view name) const {
  std::size_t n = engine_ ? engine_->analytics().custom_count(name) : 0;
  // Two events carried from earlier launches and one in this engine give 3; an untracked name gets
  // the live count alone.
  for (const auto& [carried_name, count] : carried_analytics_)
    if (carried_name == name) n += count;
  return n;
}

std::vector<std::string> Session::opened_urls() const {
  std::vector<std::string> all = carried_urls_;
  if (engine_) {
    const auto& urls = engine_->platform().opened_urls();
    all.insert(all.end(), urls.begin(), urls.end());
  }
  return all;
}

void Session::set_drawing(bool on) {
  // Repeating the current setting leaves the flag alone; only a real change makes frame_drawn wait
  // for a new frame.
  if (on != drawing_) frame_drawn_ = false;
  drawing_ = on;
  if (engine_) engine_->set_rendering_enabled(options_.frontend != nullptr && drawing_);
}

void Session::move_clock(long seconds) {
  // The offset serves later launches, the advance below the running engine, so no engine gets a
  // move twice.
  clock_offset_ += seconds;
  if (engine_) engine_->clock().advance(std::chrono::seconds(seconds));
}

void Session::set_network(bool on) {
  network_ = on;
  if (engine_)
    engine_->platform().set_reachability(on ? engine::Reachability::ViaLocalAreaNetwork
                                            : engine::Reachability::NotReachable);
}

}  // namespace runner
