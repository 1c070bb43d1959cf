// A sandbox SDK on a hand-driven clock, advanced in frames of 1/60 s like the engine does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/sandbox_clock.h"
#include "sdk/sandbox_ledger.h"

namespace sdk_test {

class SandboxClockFixture : public ::testing::Test {
 protected:
  sdk::SandboxHost host() {
    sdk::SandboxHost h;
    h.now = [this] { return now_; };
    h.wall = [this] { return wall_; };
    h.log = [this](std::string_view line) { log_.emplace_back(line); };
    return h;
  }

  /// Advances whole frames covering `seconds`, ticking after each (the engine's float steps).
  template <class Sandbox>
  void run(Sandbox& s, double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) frame(s);
  }
  template <class Sandbox>
  void frame(Sandbox& s) {
    now_ += static_cast<double>(1.f / 60.f);
    s.tick();
  }

  double now_ = 100.0;  // not zero: due times must be relative to the request
  std::chrono::system_clock::time_point wall_ =
      std::chrono::system_clock::time_point(std::chrono::hours(480000));
  std::vector<std::string> log_;
  sdk::SandboxLedger ledger_;
};

}  // namespace sdk_test
