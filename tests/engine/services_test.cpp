// Log, analytics, platform, wall clock, random numbers and the main-thread queue.
#include "engine/services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

using namespace engine;

namespace {

// Matching is by case-sensitive substring: "coins" is found in "coins low" but "Coins" is not. The
// count takes both lines holding "Switch Control", whatever their level, and clear() empties what
// contains() searches.
TEST(LogTest, KeepsLinesWithLevelsAndCountsMatches) {
  Log log;
  log.info("Switch Control");
  log.warning("coins low");
  log.error("Switch Control failed");
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[1].level, LogLevel::Warning);
  EXPECT_TRUE(log.contains("coins"));
  EXPECT_FALSE(log.contains("Coins"));
  EXPECT_EQ(log.count("Switch Control"), 2u);
  log.clear();
  EXPECT_FALSE(log.contains("coins"));
}

TEST(LogTest, ListenerSeesEveryLineAndMayLogItself) {
  Log log;
  std::vector<std::string> seen;
  // Logging from inside the listener calls it again before the outer call returns. Pushing to
  // `seen` first gives the order outer, inner, and the text check ends the recursion, since
  // "inner" logs nothing more.
  log.set_listener([&](const Log::Line& l) {
    seen.push_back(l.text);
    if (l.text == "outer") log.info("inner");
  });
  log.info("outer");
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner"}));
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(LogTest, KeepsTheMostRecentLinesUpToItsCapacity) {
  Log log;
  std::size_t heard = 0;
  log.set_listener([&](const Log::Line&) { ++heard; });
  // Three capacities plus 7 pushes well past the limit and stops off a multiple of it, so the
  // oldest line kept is number 2 * capacity + 7.
  const std::size_t total = Log::kDefaultCapacity * 3 + 7;
  for (std::size_t i = 0; i < total; ++i) log.info("line " + std::to_string(i));
  ASSERT_EQ(log.lines().size(), Log::kDefaultCapacity);
  EXPECT_EQ(log.lines().front().text, "line " + std::to_string(total - Log::kDefaultCapacity));
  EXPECT_EQ(log.lines().back().text, "line " + std::to_string(total - 1));
  EXPECT_FALSE(log.contains("line 0"));
  EXPECT_EQ(log.written(), total);
  EXPECT_EQ(heard, total);  // the listener still sees every line

  // Lowering the capacity trims the stored lines at once and keeps the newest three.
  log.set_capacity(3);
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines().front().text, "line " + std::to_string(total - 3));
  log.set_capacity(0);  // one line at least
  log.error("last");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
}

TEST(AnalyticsTest, KeepsTheMostRecentLinesAndEveryCount) {
  Analytics a;
  // With the level event below, 11 lines more than the limit are written. The per-name count must
  // not be derived from the kept lines, or it would fall short here.
  for (std::size_t i = 0; i < Analytics::kKeptLines + 10; ++i) a.custom_event("tick");
  a.level_complete("last", 1);
  EXPECT_EQ(a.json_lines().size(), Analytics::kKeptLines);
  EXPECT_EQ(a.custom_count("tick"), Analytics::kKeptLines + 10);
  EXPECT_NE(a.json_lines().back().find("last"), std::string::npos);
}

TEST(AnalyticsTest, EventsAreCountedAndWrittenAsJsonLines) {
  // The process id keeps test processes running side by side from sharing a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("analytics_" + std::to_string(::getpid()) + ".jsonl");
  std::filesystem::remove(path);
  Analytics a;
  a.set_output_path(path.string());
  a.custom_event("Levels_complete_3");
  a.custom_event("Levels_complete_3");
  // Unescaped quotes would make the parse below throw.
  a.custom_event("name with \"quotes\"");
  a.level_complete("level", 3);
  EXPECT_EQ(a.custom_count("Levels_complete_3"), 2u);
  EXPECT_EQ(a.custom_count("Levels_complete_4"), 0u);
  EXPECT_EQ(a.level_complete_count(), 1u);

  // `a` is still alive here, so each event must reach the file without waiting for the destructor.
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(a.json_lines().size(), 4u);
  EXPECT_EQ(lines[0]["event"], "custom");
  EXPECT_EQ(lines[0]["name"], "Levels_complete_3");
  EXPECT_EQ(lines[2]["name"], "name with \"quotes\"");
  EXPECT_EQ(lines[3]["event"], "level_complete");
  EXPECT_EQ(lines[3]["level_name"], "level");
  EXPECT_EQ(lines[3]["level_index"], 3);
  std::filesystem::remove(path);
}

TEST(PlatformTest, UrlsAreRecordedAndHandedToTheOpener) {
  Platform p;
  std::string opened;
  p.set_url_opener([&](const std::string& u) { opened = u; });
  p.open_url("https://example.org/privacy");
  EXPECT_EQ(opened, "https://example.org/privacy");
  ASSERT_EQ(p.opened_urls().size(), 1u);
  EXPECT_FALSE(p.quit_requested());
  // Quitting only raises a flag that the owner of the loop can read; the process carries on.
  p.quit();
  EXPECT_TRUE(p.quit_requested());
}

TEST(WallClockTest, FixedTimeAdvancesByTheOffset) {
  WallClock c;
  const auto t0 = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
  c.set_fixed_utc(t0);
  EXPECT_EQ(c.now_utc(), t0);
  c.advance(std::chrono::hours(25));
  EXPECT_EQ(c.now_utc(), t0 + std::chrono::hours(25));
  // Advances add up: 25 hours minus 30 leaves the clock 5 hours before t0.
  c.advance(-std::chrono::hours(30));
  EXPECT_EQ(c.now_utc(), t0 - std::chrono::hours(5));
  c.set_utc_offset_seconds(3600);
  EXPECT_EQ(c.utc_offset_seconds(), 3600);
  // Dropping the fixed time returns to the system clock but keeps the accumulated offset of -5
  // hours. The 3600 s UTC offset must not shift now_utc(). The tolerance covers the time between
  // the two clock reads.
  c.set_fixed_utc(std::nullopt);
  const auto real = std::chrono::system_clock::now() - std::chrono::hours(5);
  EXPECT_LT(std::chrono::abs(c.now_utc() - real), std::chrono::seconds(5));
}

TEST(RandomTest, SameSeedSameSequenceAndValuesInRange) {
  Random a, b, c;
  a.seed(7);
  b.seed(7);
  c.seed(8);
  std::vector<int> va, vb, vc;
  for (int i = 0; i < 50; ++i) {
    va.push_back(a.range(0, 100));
    vb.push_back(b.range(0, 100));
    vc.push_back(c.range(0, 100));
  }
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
  for (int v : va) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 100);
  }
  // The upper bound is exclusive, so range(3, 5) yields 3 or 4, and 200 draws are ample to meet
  // both.
  bool saw_low = false, saw_high = false;
  for (int i = 0; i < 200; ++i) {
    const int v = a.range(3, 5);
    saw_low |= v == 3;
    saw_high |= v == 4;
    ASSERT_TRUE(v == 3 || v == 4);
  }
  EXPECT_TRUE(saw_low && saw_high);
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(a.range(9, 2), 9);
  const float f = a.value01();
  EXPECT_GE(f, 0.f);
  EXPECT_LT(f, 1.f);
}

TEST(MainThreadQueueTest, PostsFromManyThreadsAllRunOnDrain) {
  MainThreadQueue q;
  std::atomic<int> ran{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) q.post([&] { ran.fetch_add(1); });
    });
  // Joining first puts all 4 * 250 posts in the queue before the single drain.
  for (auto& t : threads) t.join();
  const auto main_id = std::this_thread::get_id();
  bool on_main = false;
  // Records which thread runs the work: it must be the one calling drain(), not the one that
  // posted.
  q.post([&] { on_main = std::this_thread::get_id() == main_id; });
  q.drain();
  EXPECT_EQ(ran.load(), 1000);
  EXPECT_TRUE(on_main);
}

TEST(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  MainThreadQueue q;
  int second = 0;
  // The outer task posts the inner one during the first drain. Were drain() to run until the queue
  // is empty, a task that reposts itself would never let it return.
  q.post([&] { q.post([&] { ++second; }); });
  q.drain();
  EXPECT_EQ(second, 0);
  q.drain();
  EXPECT_EQ(second, 1);
}

}  // namespace
