// Time and log for the sandbox SDKs, and the calls they answer later.
//
// A real SDK answers on a later frame; the sandboxes keep a list of due calls and run them
// from tick(), which the engine calls once per frame on the main thread. Due times are real
// (unscaled) seconds, so a paused or slowed game does not slow the ad network down.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace sdk {

/// What a sandbox needs from its surroundings. Tests pass a hand-driven clock.
struct SandboxHost {
  std::function<double()> now;  ///< real seconds, monotonic
  std::function<std::chrono::system_clock::time_point()> wall;
  std::function<void(std::string_view)> log;
};

/// Calls due at a real time, run in due order (then in the order they were added).
class DelayedCalls {
 public:
  explicit DelayedCalls(std::function<double()> now) : now_(std::move(now)) {}

  /// Runs `f` from the first tick at least `delay` seconds from now (never from inside add).
  void add(double delay, std::function<void()> f);
  /// Runs what is due. Calls added while running wait for the next tick.
  void tick();
  std::size_t pending() const { return pending_.size(); }
  double now() const { return now_ ? now_() : 0.0; }

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    std::function<void()> f;
  };
  std::function<double()> now_;
  std::vector<Entry> pending_;
  std::vector<Entry> running_;
  std::uint64_t next_seq_ = 0;
};

}  // namespace sdk
