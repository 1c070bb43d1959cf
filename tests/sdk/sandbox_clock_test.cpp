/*
 * Drives the delayed-call queue with a local `now` that its clock lambda reads by reference, so
 * assigning to it moves time, and checks which callbacks each tick() runs.
 */
#include "sdk/sandbox_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DelayedCalls, RunInDueOrderThenInOrderAddedAndNeverEarly) {
  double now = 10.0;
  sdk::DelayedCalls calls([&] { return now; });
  std::string order;
  // Due at 10.5, 10.2, 10.5, 10.2 and 12.0, so the tick at 10.6 must put the 0.2 pair ahead of the
  // 0.5 pair.
  calls.add(0.5, [&] { order += "c"; });
  calls.add(0.2, [&] { order += "a"; });
  calls.add(0.5, [&] { order += "d"; });
  calls.add(0.2, [&] { order += "b"; });
  calls.add(2.0, [&] { order += "z"; });
  calls.tick();
  EXPECT_EQ(order, "") << "nothing runs from the tick it was added in unless due";
  now = 10.19;
  calls.tick();
  EXPECT_EQ(order, "");
  now = 10.6;
  calls.tick();
  EXPECT_EQ(order, "abcd");
  EXPECT_EQ(calls.pending(), 1u);
}

TEST(DelayedCalls, CallsAddedWhileRunningWaitForTheNextTick) {
  double now = 0.0;
  sdk::DelayedCalls calls([&] { return now; });
  int runs = 0;
  // Captures itself by reference to add itself again; a tick that also ran new calls would never
  // end.
  std::function<void()> again = [&] {
    ++runs;
    calls.add(0.0, again);
  };
  calls.add(0.0, again);
  calls.tick();
  EXPECT_EQ(runs, 1);
  calls.tick();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(calls.pending(), 1u);
}

TEST(DelayedCalls, FloatFrameStepsReachTheDueTime) {
  // A 0.5 s delay is thirty frames of 1/60 s, however the steps round.
  double now = 0.0;
  sdk::DelayedCalls calls([&] { return now; });
  bool ran = false;
  calls.add(0.5, [&] { ran = true; });
  int frames = 0;
  while (!ran && frames < 100) {
    // The float step is slightly above 1/60, so thirty of them land just past 0.5.
    now += static_cast<double>(1.f / 60.f);
    ++frames;
    calls.tick();
  }
  EXPECT_EQ(frames, 30);
}

}  // namespace
