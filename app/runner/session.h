// One scenario's life: the save store, the engine of the current "process", relaunches, and
// what is counted across relaunches (log lines, analytics events, the device clock and network).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/runner/frontend.h"
#include "app/runner/game_binding.h"
#include "sdk/sandbox_ledger.h"

namespace engine {
class Engine;
class SaveStore;
}  // namespace engine

namespace sdk {
class Sandboxes;
}  // namespace sdk

namespace runner {

struct SessionOptions {
  std::optional<std::uint64_t> seed;  ///< engine.random().seed(N) at every launch
  bool echo_log = false;              ///< engine log lines to stderr
  Frontend* frontend = nullptr;       ///< windowed runs; headless runs skip rendering
};

class Session {
 public:
  /// Real time of one frame.
  static constexpr float kFrameSeconds = 1.f / 60.f;

  Session(GameBinding binding, engine::SaveStore& store, SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Starts the "process": a new engine on the save store, the game installed (build index 0).
  void launch();
  /// Ends the process (engine destroyed, process-wide state reset) and launches again.
  void relaunch();
  /// Advances one frame of `real_dt` seconds of real time; false once the window was closed.
  bool step(float real_dt = kFrameSeconds);

  engine::Engine& engine() { return *engine_; }
  /// This launch's sandbox SDKs (new at every launch).
  sdk::Sandboxes& sandboxes() { return *sandboxes_; }
  /// What the sandboxes were asked and how they are steered, across relaunches.
  sdk::SandboxLedger& ledger() { return ledger_; }
  const GameBinding& binding() const { return binding_; }
  engine::SaveStore& store() { return store_; }
  Frontend* frontend() const { return options_.frontend; }

  /// Log lines kept across relaunches: the most recent kKeptLogLines, oldest first.
  static constexpr std::size_t kKeptLogLines = 10000;
  const std::deque<std::string>& log_lines() const { return log_lines_; }
  /// Every log line written since the session began, the dropped ones included.
  std::uint64_t log_line_count() const { return log_line_count_; }
  /// A line logged outside the engine (the save store's own log).
  void add_log_line(std::string text);
  /// Watches for lines containing each text: the kept lines now and every line from now on,
  /// so that the `log` conditions of a long run see lines that are no longer kept.
  void track_log_texts(const std::vector<std::string>& texts);
  /// The first line since the session began that contains `text` (for a text passed to
  /// track_log_texts; otherwise the first such line still kept), or nullopt.
  std::optional<std::string> first_log_line_with(std::string_view text) const;
  /// Custom analytics events of that name since the session began, across relaunches (for the
  /// names passed to track_analytics before a relaunch).
  std::size_t analytics_count(std::string_view name) const;
  void track_analytics(const std::vector<std::string>& names);
  /// Every address the game asked the platform to open since the session began, across
  /// relaunches, in order.
  std::vector<std::string> opened_urls() const;

  /// Windowed runs: whether frames are drawn and shown (the game steps the same either way;
  /// headless runs never draw). Kept across relaunches.
  void set_drawing(bool on);
  /// A frame was drawn and shown since drawing last came on (or since the start).
  bool frame_drawn() const { return frame_drawn_; }

  /// The device wall clock and network, which outlive the process.
  void move_clock(long seconds);
  void set_network(bool on);

 private:
  void shutdown();

  GameBinding binding_;
  engine::SaveStore& store_;
  SessionOptions options_;
  sdk::SandboxLedger ledger_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<sdk::Sandboxes> sandboxes_;  ///< destroyed after the engine
  std::deque<std::string> log_lines_;
  std::uint64_t log_line_count_ = 0;
  /// Tracked texts and the first line that contained each (empty optional while none did).
  std::vector<std::pair<std::string, std::optional<std::string>>> tracked_log_;
  std::vector<std::pair<std::string, std::size_t>> carried_analytics_;
  std::vector<std::string> carried_urls_;  ///< opened by the launches before this one
  long clock_offset_ = 0;
  bool network_ = true;
  bool stepped_ = false;  ///< a frame was stepped (start-up trace)
  bool drawing_ = true;
  bool frame_drawn_ = false;
};

}  // namespace runner
