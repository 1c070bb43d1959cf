// Services reached through the engine context: time, log, analytics, platform, wall clock,
// random numbers and the main-thread queue. Each is a plain class with a test-friendly surface;
// the desktop app plugs real behaviour in through the small hook interfaces.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Frame time. Game time is real time multiplied by the time scale.
class Time {
 public:
  float delta_time() const { return delta_time_; }                    ///< scaled, this frame
  float unscaled_delta_time() const { return unscaled_delta_time_; }  ///< real, this frame
  double time() const { return time_; }  ///< scaled seconds since start
  double unscaled_time() const { return unscaled_time_; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0.f ? 0.f : s; }
  float fixed_delta_time() const { return fixed_delta_time_; }  ///< 1/60 s
  std::uint64_t frame_count() const { return frame_count_; }
  /// True while FixedUpdate and physics run (delta_time() then reads the fixed step).
  bool in_fixed_step() const { return in_fixed_step_; }

 private:
  friend class Engine;
  float delta_time_ = 0.f;
  float unscaled_delta_time_ = 0.f;
  double time_ = 0.0;
  double unscaled_time_ = 0.0;
  float time_scale_ = 1.f;
  float fixed_delta_time_ = 1.f / 60.f;
  double fixed_accumulator_ = 0.0;
  std::uint64_t frame_count_ = 0;
  bool in_fixed_step_ = false;
};

enum class LogLevel { Debug, Info, Warning, Error };

/// The engine log. The most recent lines are kept (for tests and the scenario runner) and, when
/// echo is on, printed to stderr. Older lines are dropped, so a long session's memory stays
/// flat; the listener sees every line as it is written.
class Log {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  static constexpr std::size_t kDefaultCapacity = 2000;

  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void debug(std::string_view text) { write(LogLevel::Debug, text); }
  void write(LogLevel level, std::string_view text);

  /// The kept lines, oldest first (at most capacity()).
  const std::deque<Line>& lines() const { return lines_; }
  /// True if any kept line contains `needle`.
  bool contains(std::string_view needle) const;
  std::size_t count(std::string_view needle) const;
  void clear() { lines_.clear(); }
  std::size_t capacity() const { return capacity_; }
  /// Keeps at most `n` lines (at least one), dropping the oldest at once if there are more.
  void set_capacity(std::size_t n);
  /// Lines written since the log was made, the dropped and cleared ones included.
  std::uint64_t written() const { return written_; }
  void set_echo(bool echo) { echo_ = echo; }
  /// Extra listener (the scenario runner keeps lines across relaunches through it).
  void set_listener(std::function<void(const Line&)> f) { listener_ = std::move(f); }

 private:
  std::deque<Line> lines_;
  std::size_t capacity_ = kDefaultCapacity;
  std::uint64_t written_ = 0;
  bool echo_ = false;
  std::function<void(const Line&)> listener_;
};

/// Analytics sink: custom events and the standard level-complete event, counted and, when a
/// path is set, appended to a file as JSON lines. The most recent lines are also kept in memory
/// (the counts are kept for every event).
class Analytics {
 public:
  void custom_event(std::string_view name);
  void level_complete(std::string_view level_name, int level_index);
  std::size_t custom_count(std::string_view name) const;
  std::size_t level_complete_count() const { return level_completes_; }
  void set_output_path(std::string path) { path_ = std::move(path); }
  static constexpr std::size_t kKeptLines = 2000;
  /// The last kKeptLines lines, oldest first.
  const std::deque<std::string>& json_lines() const { return lines_; }

 private:
  void emit(std::string line);
  std::deque<std::string> lines_;
  std::vector<std::pair<std::string, std::size_t>> customs_;
  std::size_t level_completes_ = 0;
  std::string path_;
};

/// Network reachability as mobile engines report it.
enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

/// Device services. The desktop app installs hooks for URL opening and quitting; headless runs
/// only record what was asked.
class Platform {
 public:
  void open_url(std::string_view url);
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }
  void set_url_opener(std::function<void(const std::string&)> f) { url_opener_ = std::move(f); }

  Reachability reachability() const { return reachability_; }
  void set_reachability(Reachability r) { reachability_ = r; }

  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  /// Screen sleep: true = never dim or sleep.
  void set_never_sleep(bool v) { never_sleep_ = v; }
  bool never_sleep() const { return never_sleep_; }

  void set_cursor_visible(bool v) { cursor_visible_ = v; }
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_locked(bool v) { cursor_locked_ = v; }
  bool cursor_locked() const { return cursor_locked_; }

  /// The device back key (Escape on desktop), as held during this frame.
  bool back_key_held() const { return back_key_held_; }
  void set_back_key_held(bool v) { back_key_held_ = v; }

  /// Whether the application is in the background.
  bool paused() const { return paused_; }

 private:
  friend class Engine;
  std::vector<std::string> opened_urls_;
  std::function<void(const std::string&)> url_opener_;
  Reachability reachability_ = Reachability::ViaLocalAreaNetwork;
  bool quit_requested_ = false;
  bool never_sleep_ = false;
  bool cursor_visible_ = true;
  bool cursor_locked_ = false;
  bool back_key_held_ = false;
  bool paused_ = false;
};

/// The device's wall clock with a settable offset (tests move it forward and back).
class WallClock {
 public:
  using time_point = std::chrono::system_clock::time_point;
  /// Current UTC time including the offset.
  time_point now_utc() const;
  /// Offset of local time from UTC, in seconds (from the system zone unless set).
  long utc_offset_seconds() const;
  void set_utc_offset_seconds(long s) { utc_offset_override_ = s; }
  /// Shifts the device clock.
  void advance(std::chrono::seconds s) { offset_ += s; }
  /// Freezes the clock at a given UTC time (deterministic tests); nullopt = follow the system.
  void set_fixed_utc(std::optional<time_point> t) { fixed_ = t; }

 private:
  std::chrono::seconds offset_{0};
  std::optional<time_point> fixed_;
  std::optional<long> utc_offset_override_;
};

/// Seedable uniform random integers.
class Random {
 public:
  void seed(std::uint64_t s) {
    seed_ = s;
    gen_.seed(s);
  }
  /// The last seed given (replays record it with the run).
  std::uint64_t seed_value() const { return seed_; }
  /// Uniform integer in [min, max_exclusive); returns min if the range is empty.
  int range(int min, int max_exclusive);
  float value01();

 private:
  std::uint64_t seed_ = 12345;
  std::mt19937_64 gen_{12345};
};

/// Work posted from other threads, run on the main thread at the start of the next frame.
class MainThreadQueue {
 public:
  void post(std::function<void()> f);
  /// Runs and removes everything posted so far. Main thread only.
  void drain();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;
};

}  // namespace engine
