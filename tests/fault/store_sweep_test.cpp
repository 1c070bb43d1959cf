// The scripted play with a fault at every write point it makes (SQLite's own crash-test way):
// a crash there, a write that fails once there (disk full, I/O error), and a disk that is full
// from there on. After each, the store opens cleanly, nothing reported saved is missing, and
// what is on disk is a state the game really went through: coins paid always come with what
// they bought. The game itself sees the same values as in a clean run throughout.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/save_store.h"
#include "engine/services.h"
#include "tests/engine/save_store_support.h"
#include "tests/fault/store_play.h"
#include "tests/support/fault_vfs.h"

namespace {

using engine::SqliteSaveStore;
using fault_vfs::Plan;
using store_play::state_text;
using store_test::error_lines;
using store_test::TempDir;

struct Figures {
  long tried = 0, survived = 0, lost = 0;
  void count(bool ok) {
    ++tried;
    (ok ? survived : lost) += 1;
  }
  void print(const char* what) const {
    std::printf("%s: tried %ld, survived %ld, lost %ld\n", what, tried, survived, lost);
  }
};

class StoreSweep : public testing::Test {
 protected:
  void SetUp() override {
    fault_vfs::install();
    fault_vfs::clear();
    reference_ = {};
    const std::string path = tmp_.file("reference.db");
    engine::Log log;
    {
      auto store = SqliteSaveStore::open(path, &log);
      store_play::play(*store, [&] {
        reference_.states.push_back(state_text(store->all()));
        return true;
      });
    }
    points_ = fault_vfs::write_points();
    ASSERT_TRUE(log.lines().empty());
    ASSERT_EQ(store_play::disk_state(path), reference_.states.back());
    ASSERT_GT(points_, 20);
  }
  void TearDown() override { fault_vfs::clear(); }

  /// One play under `plan` on a fresh file. Checks at every observation that the game sees
  /// what it saw in the clean run, and (when `check_disk`) that the file holds a state of the
  /// clean run no older than the last one reported saved. Returns that last observation.
  long play_under(const Plan& plan, const std::string& path, engine::Log& log, bool check_disk) {
    fault_vfs::set_plan(plan);
    long seen = -1, last_saved = -1, points = -1;
    bool same_view = true, disk_ok = true;
    {
      auto store = SqliteSaveStore::open(path, &log);
      store_play::play(*store, [&] {
        ++seen;
        if (fault_vfs::crashed()) return false;  // the process is gone from here on
        same_view = same_view &&
                    state_text(store->all()) == reference_.states[static_cast<std::size_t>(seen)];
        if (store->pending_keys().empty()) last_saved = seen;
        if (check_disk && fault_vfs::write_points() != points) {
          points = fault_vfs::write_points();
          const auto disk = store_play::disk_state(path);
          bool found = false;
          for (long j = last_saved; disk && j <= seen && !found; ++j)
            found =
                *disk == (j < 0 ? std::string() : reference_.states[static_cast<std::size_t>(j)]);
          disk_ok = disk_ok && found;
        }
        return true;
      });
    }
    EXPECT_TRUE(same_view) << "the game saw other values than in the clean run";
    EXPECT_TRUE(disk_ok) << "the file held a state the game never had, or lost a saved one";
    fault_vfs::clear();
    return last_saved;
  }

  /// Opens the file after the run: cleanly, holding what `ok` accepts.
  template <class Accept>
  bool reopens_with(const std::string& path, Accept ok) {
    engine::Log log;
    auto store = SqliteSaveStore::open(path, &log);
    const std::string disk = state_text(store->all());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    EXPECT_TRUE(ok(disk)) << "on disk: " << disk;
    return log.lines().empty() && ok(disk);
  }

  TempDir tmp_;
  store_play::Reference reference_;
  long points_ = 0;
};

TEST_F(StoreSweep, ACrashAtEveryWritePointLosesNothingReportedSaved) {
  Figures f;
  for (long n = 1; n <= points_; ++n) {
    SCOPED_TRACE("crash at write point " + std::to_string(n));
    const std::string path = tmp_.file("crash" + std::to_string(n) + ".db");
    engine::Log log;
    Plan plan;
    plan.write = Plan::Write::Crash;
    plan.at = n;
    const long last_saved = play_under(plan, path, log, false);
    f.count(reopens_with(
        path, [&](const std::string& disk) { return reference_.allows(disk, last_saved); }));
  }
  f.print("crash at each write point");
  EXPECT_EQ(f.lost, 0);
}

TEST_F(StoreSweep, AWriteFailingOnceAtEveryPointIsSavedLaterAndNeverShownSavedBefore) {
  Figures f;
  for (const int error : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    for (long n = 1; n <= points_; ++n) {
      SCOPED_TRACE("error " + std::to_string(error) + " at write point " + std::to_string(n));
      const std::string path =
          tmp_.file("fail" + std::to_string(error) + "-" + std::to_string(n) + ".db");
      engine::Log log;
      Plan plan;
      plan.write = Plan::Write::Fail;
      plan.at = n;
      plan.error = error;
      play_under(plan, path, log, true);
      EXPECT_LE(error_lines(log), 1u) << "one line per failure episode";
      f.count(reopens_with(
          path, [&](const std::string& disk) { return disk == reference_.states.back(); }));
    }
  }
  f.print("one failed write at each write point");
  EXPECT_EQ(f.lost, 0);
}

TEST_F(StoreSweep, ADiskFullFromEveryPointOnKeepsWhatWasSavedAndNothingHalfDone) {
  Figures f;
  for (long n = 1; n <= points_; ++n) {
    SCOPED_TRACE("disk full from write point " + std::to_string(n));
    const std::string path = tmp_.file("full" + std::to_string(n) + ".db");
    engine::Log log;
    Plan plan;
    plan.write = Plan::Write::Fail;
    plan.at = n;
    plan.count = fault_vfs::kForever;
    const long last_saved = play_under(plan, path, log, true);
    // One line when the episode began, one on closing naming what never landed.
    EXPECT_LE(error_lines(log), 2u);
    f.count(reopens_with(
        path, [&](const std::string& disk) { return reference_.allows(disk, last_saved); }));
  }
  f.print("disk full from each write point");
  EXPECT_EQ(f.lost, 0);
}

}  // namespace
