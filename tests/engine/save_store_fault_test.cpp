// The save store under trouble: writes that cannot reach the disk, files that cannot be opened
// for writing, folders that cannot be read, two launches at once, journals deleted mid-run.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/save_store.h"
#include "engine/services.h"
#include "tests/engine/save_store_support.h"
#include "tests/support/fault_vfs.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::SaveStore;
using engine::SqliteSaveStore;
using store_test::error_lines;
using store_test::read_file;
using store_test::TempDir;
using store_test::write_file;

namespace {

using Plan = fault_vfs::Plan;

// Base of the tests here. Faults are injected below SQLite through a plan that stays in force
// until it is replaced or cleared, so TearDown clears it; otherwise a test that fails halfway
// would leave its fault to the next one. The tests compare two views of a store: get_int, which
// shows what the game sees, and read_stored, which shows what is on disk.
class StoreFault : public testing::Test {
 protected:
  void SetUp() override { fault_vfs::install(); }
  void TearDown() override { fault_vfs::clear(); }
};

// Fails the first write after the plan is set and all that follow, until the plan is cleared.
// SQLite reports it as a full disk.
Plan disk_full_from_now() {
  Plan p;
  p.write = Plan::Write::Fail;
  p.at = 1;
  p.count = fault_vfs::kForever;
  p.error = SQLITE_FULL;
  return p;
}

// Goes through read_stored, so a value that is merely pending does not show up. An absent key
// gives nullopt, which tells it apart from a stored 0. A key stored as a string makes std::get
// throw.
std::optional<int> stored_int(const SaveStore& s, const char* key) {
  auto v = s.read_stored(key);
  if (!v) return std::nullopt;
  return std::get<int>(*v);
}

// Counts lines, not occurrences: a line holding the text twice adds one.
std::size_t info_lines_with(const engine::Log& log, const std::string& text) {
  std::size_t n = 0;
  for (const auto& l : log.lines())
    if (l.level == LogLevel::Info && l.text.find(text) != std::string::npos) ++n;
  return n;
}

// --- writes that cannot reach the disk -----------------------------------------------------------

TEST_F(StoreFault, AWriteThatCannotReachTheDiskIsPendingNotStoredAndLandsWhenTheDiskHasRoom) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  // This write lands before the fault begins and gives the disk a value, 100, that differs from
  // all later ones.
  s->set_int("coins", 100);

  fault_vfs::set_plan(disk_full_from_now());
  s->set_int("coins", 105);
  // The same key fails twice. The newer value replaces the older one, so coins is pending once,
  // with 110.
  s->set_int("coins", 110);
  s->set_int("car1", 1);
  s->retry_pending();  // a scene load while the disk is still full
  // The game goes on with what the player did; nothing of it counts as stored.
  EXPECT_EQ(s->get_int("coins"), 110);
  EXPECT_EQ(s->get_int("car1"), 1);
  EXPECT_EQ(stored_int(*s, "coins"), 100);
  // car1 has no earlier value on disk, so it reads as absent rather than as 0.
  EXPECT_EQ(stored_int(*s, "car1"), std::nullopt);
  // The pending keys come sorted by name, not in the order of the writes: coins was set first.
  EXPECT_EQ(s->pending_keys(), (std::vector<std::string>{"car1", "coins"}));
  EXPECT_FALSE(s->can_save());
  // Three writes and a retry have failed by now, yet they share one error line. The ASSERT also
  // guards the back() call below.
  ASSERT_EQ(error_lines(log), 1u) << "one line for the whole episode";
  EXPECT_NE(log.lines().back().text.find(path), std::string::npos);

  fault_vfs::clear();
  // Clearing the plan writes nothing by itself; this call is what brings the pending values to
  // disk.
  s->retry_pending();
  EXPECT_TRUE(s->pending_keys().empty());
  EXPECT_TRUE(s->can_save());
  EXPECT_EQ(stored_int(*s, "coins"), 110);
  EXPECT_EQ(stored_int(*s, "car1"), 1);
  // The end of the episode is logged once as well, at Info level, so the error count stays at 1.
  EXPECT_EQ(info_lines_with(log, "can be written again"), 1u);

  // A new episode gets its own line.
  fault_vfs::set_plan(disk_full_from_now());
  s->set_int("coins", 120);
  EXPECT_EQ(error_lines(log), 2u);
  fault_vfs::clear();
  // The plan must be cleared before this line. 120 is still pending, and the attempt made while
  // closing is its last chance to land.
  s.reset();  // closing tries once more

  engine::Log log2;
  auto again = SqliteSaveStore::open(path, &log2);
  EXPECT_EQ(again->get_int("coins"), 120);
  EXPECT_EQ(again->get_int("car1"), 1);
  // The reopened store has nothing to report, so the failed writes left no trace that an open
  // would complain about.
  EXPECT_TRUE(log2.lines().empty());
}

// The plan is still in force when the store closes, so the last attempt fails too. That makes two
// error lines: one when the write first failed, and one from closing that names the key whose
// value is lost.
TEST_F(StoreFault, ClosingWithWritesThatNeverLandedNamesThem) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  fault_vfs::set_plan(disk_full_from_now());
  s->set_int("coins", 5);
  s.reset();
  ASSERT_EQ(error_lines(log), 2u);
  EXPECT_NE(log.lines().back().text.find("\"coins\""), std::string::npos);
  // Cleared before reopening, so that the 0 read below means an absent key and not a fault during
  // the open.
  fault_vfs::clear();
  EXPECT_EQ(SqliteSaveStore::open(path, &log)->get_int("coins"), 0);
}

// Every write point of a transaction's commit, failed once: after each the keys are both on
// disk or both pending, and the next write lands them together.
TEST_F(StoreFault, AFailedCommitKeepsTheKeysOfATransactionTogether) {
  // A purchase: coins drop from 650 to 50 and car3 becomes owned. If one key landed without the
  // other, the player would lose the coins or get the car for nothing.
  auto buy = [](SaveStore& s) {
    s.transaction([](SaveStore& t) {
      t.set_int("coins", 50);
      t.set_int("car3", 1);
    });
  };
  long points = 0;
  {
    TempDir tmp;
    auto s = SqliteSaveStore::open(tmp.file("prefs.db"), nullptr);
    s->set_int("coins", 650);
    fault_vfs::clear();
    buy(*s);
    // The number of write points in one undisturbed purchase becomes the upper bound of the loop
    // below, so the failure is tried at one point after another.
    points = fault_vfs::write_points();
  }
  ASSERT_GT(points, 0);
  for (const int error : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    // Write points are counted from 1. A fresh folder and store per round keep one failure from
    // affecting the next.
    for (long at = 1; at <= points; ++at) {
      SCOPED_TRACE("error " + std::to_string(error) + " at write point " + std::to_string(at));
      TempDir tmp;
      const std::string path = tmp.file("prefs.db");
      engine::Log log;
      auto s = SqliteSaveStore::open(path, &log);
      s->set_int("coins", 650);
      Plan p;
      p.write = Plan::Write::Fail;
      p.at = at;
      p.error = error;
      fault_vfs::set_plan(p);
      // The plan is set after the 650 has landed, so the failure hits the purchase and not the
      // setup.
      buy(*s);
      const auto coins = stored_int(*s, "coins");
      const auto car = stored_int(*s, "car3");
      // A failure at some write point may still leave the commit in place, so the test accepts
      // both outcomes and derives the other checks from the one it finds.
      const bool landed = coins == 50;
      // Comparing an optional with 1 is false when the key is absent. If coins is still 650, car3
      // must therefore not be stored as 1.
      EXPECT_EQ(car == 1, landed) << "coins " << coins.value_or(-1);
      if (!landed) {
        // Not landed must mean the old value, not a third one or a missing key.
        EXPECT_EQ(coins, 650);
      }
      EXPECT_EQ(s->is_pending("coins"), !landed);
      EXPECT_EQ(s->is_pending("car3"), !landed);
      // The plan is not cleared: its one failure is used up. Writing an unrelated key must carry
      // the two pending ones to disk with it.
      s->set_int("levels", 2);
      EXPECT_EQ(stored_int(*s, "coins"), 50);
      EXPECT_EQ(stored_int(*s, "car3"), 1);
      EXPECT_TRUE(s->can_save());
    }
  }
}

// BEGIN IMMEDIATE takes SQLite's write lock at once but changes nothing. The store's write is
// refused while reading still works, which is why stored_int can report the key as absent.
TEST_F(StoreFault, AWriteUnderAnotherProcesssLockIsRetriedLater) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  s->set_int("coins", 10);
  EXPECT_TRUE(s->is_pending("coins"));
  EXPECT_EQ(stored_int(*s, "coins"), std::nullopt);
  // Rolling back frees the lock and leaves the file as it was, so the 10 found later can come only
  // from the retry.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  s->retry_pending();
  EXPECT_EQ(stored_int(*s, "coins"), 10);
  EXPECT_EQ(error_lines(log), 1u);
}

// --- opening a file that is fine but out of reach ------------------------------------------------

struct Trouble {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // The fault in force while the store is opened for the second time. A default Plan injects
  // nothing; that row relies on a real lock instead.
  Plan plan;
  bool locked_elsewhere;  ///< another connection holds the file exclusively
  bool reads_saved;       ///< the saved progress can still be read
};

// Lets a table row build its plan in place. The parameter is a plain function pointer, so the
// lambdas passed in cannot capture anything.
Plan with(void (*set)(Plan&)) {
  Plan p;
  set(p);
  return p;
}

// The last column decides the expected numbers. With true the session starts from the saved 450,
// adds 5 and ends with 455 on disk. With false it starts from 0, holds a pending 5, and the disk
// must keep 450.
const Trouble kTroubles[] = {
    {"CannotOpen", with([](Plan& p) { p.open_error = SQLITE_CANTOPEN; }), false, false},
    {"NoPermission", with([](Plan& p) { p.open_error = SQLITE_PERM; }), false, false},
    {"ReadErrors", with([](Plan& p) { p.read_error = SQLITE_IOERR_READ; }), false, false},
    {"ReadOnlyFile", with([](Plan& p) { p.read_only = true; }), false, true},
    {"NoRoomForTheIndex", with([](Plan& p) { p.shm_error = SQLITE_IOERR_SHMSIZE; }), false, true},
    {"LockedByAnotherProcess", Plan{}, true, true},
};

// StoreFault already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class OpenTrouble : public StoreFault, public testing::WithParamInterface<Trouble> {};

// Saves progress in a healthy store, opens it again under the trouble, writes, ends the trouble
// and retries. Throughout, the file must not be taken for a damaged one, and a session that could
// not read the progress must not overwrite it.
TEST_P(OpenTrouble, LeavesTheFileAloneSaysSoOnceAndSavesOnlyOverWhatItRead) {
  const Trouble& t = GetParam();
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  {
    auto s = SqliteSaveStore::open(path, nullptr);
    s->set_int("coins", 450);
    s->set_int("car1", 1);
  }
  // Taken after the block above has closed the store. Closing the last connection moves the
  // journal's content into the database file, so these bytes hold the saved progress.
  const std::string bytes = read_file(path);

  sqlite3* holder = nullptr;
  if (t.locked_elsewhere) {
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // In exclusive locking mode SQLite keeps its locks after COMMIT. The holder thus blocks others
    // without an open transaction, until it is closed.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  // Set after the healthy session, so the trouble meets the second open and not the first.
  fault_vfs::set_plan(t.plan);
  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string line = log.lines()[0].text;
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(line.find(path), std::string::npos) << line;
  // Such trouble must not be described or handled as damage, because moving the file away would
  // take intact progress from the player.
  EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
  EXPECT_EQ(line.find("moved"), std::string::npos) << line;
  EXPECT_FALSE(fs::exists(path + ".damaged-1"));
  EXPECT_FALSE(s->can_save());
  EXPECT_EQ(s->get_int("coins"), t.reads_saved ? 450 : 0);
  EXPECT_EQ(s->get_int("car1"), t.reads_saved ? 1 : 0);

  // Gives 455 where the progress was read and 5 where it was not.
  s->set_int("coins", s->get_int("coins") + 5);
  EXPECT_TRUE(s->is_pending("coins"));
  EXPECT_EQ(log.lines().size(), 1u);
  // EXPECT_TRUE on the comparison avoids printing two binary files when they differ.
  EXPECT_TRUE(read_file(path) == bytes) << "the file was changed";

  // The trouble ends; the next retry saves, unless the session never saw the saved progress:
  // its writes would undo that progress, so the file stays as it is.
  fault_vfs::clear();
  // For the lock row this ends the trouble; clear() has no effect on a real lock.
  if (holder != nullptr) sqlite3_close(holder);
  s->retry_pending();
  EXPECT_EQ(s->can_save(), t.reads_saved);
  // Without the progress read at open, the session's 5 must not replace the 450, even though the
  // file can now be written.
  EXPECT_EQ(stored_int(*s, "coins"), t.reads_saved ? 455 : 450);
  EXPECT_EQ(stored_int(*s, "car1"), 1);
  // Closing tries pending writes again, so the file is opened once more to show that this did not
  // overwrite the 450 either.
  s.reset();
  engine::Log log2;
  auto again = SqliteSaveStore::open(path, &log2);
  EXPECT_EQ(again->get_int("coins"), t.reads_saved ? 455 : 450);
  EXPECT_EQ(again->get_int("car1"), 1);
  EXPECT_TRUE(log2.lines().empty());
}

// The generator appends the row's name, giving tests such as Kinds/OpenTrouble followed by the
// test name and CannotOpen.
INSTANTIATE_TEST_SUITE_P(Kinds, OpenTrouble, testing::ValuesIn(kTroubles),
                         [](const testing::TestParamInfo<Trouble>& info) {
                           return std::string(info.param.name);
                         });

// The counterpart of the rows above that could not read the file: there a save existed and was
// protected, here there is none to lose.
TEST_F(StoreFault, AFileThatCannotBeWrittenAtOpenTakesTheFirstWritesOnceItCan) {
  // Nothing was saved yet: the session starts from nothing, so what it writes may go to disk.
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  Plan p;
  p.open_error = SQLITE_CANTOPEN;
  fault_vfs::set_plan(p);
  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  EXPECT_FALSE(s->can_save());
  s->set_int("coins", 5);
  fault_vfs::clear();
  // No retry_pending is called. An ordinary write is enough to open the file and bring the earlier
  // coins along.
  s->set_int("uiTutorialShown", 1);
  EXPECT_TRUE(s->can_save());
  EXPECT_EQ(stored_int(*s, "coins"), 5);
  EXPECT_EQ(stored_int(*s, "uiTutorialShown"), 1);
  EXPECT_EQ(error_lines(log), 1u);
}

// --- folders
// ---------------------------------------------------------------------------------------

/// Runs `body` in a child process that cannot read `dir` (as root: as the user nobody);
/// returns its exit status.
int run_without_access_to(const fs::path& dir, const std::function<int()>& body) {
  // With no permission bits left, the folder can be neither listed nor entered. The bits are put
  // back below, or the temporary folder could not be removed.
  chmod(dir.c_str(), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // Root ignores permission bits, so the child gives up that identity. The group must change
    // first: once the user is no longer root, setgid would be refused. Exit code 90 marks a
    // failure here.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    // _exit skips the destructors of the objects copied from the parent, so the child does not
    // delete the parent's temporary folder.
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  chmod(dir.c_str(), 0700);
  // A child killed by a signal gives 100 plus the signal number, for instance 111 for signal 11,
  // which cannot be confused with the body's own small codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(StoreFault, AnUnreadableSaveFolderStartsFromEmptyProgressAndKeepsTheSave) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "save";
  const std::string path = (dir / "prefs.db").string();
  // The temporary store is destroyed at the end of this statement, so the file is closed before
  // the folder is locked.
  SqliteSaveStore::open(path, nullptr)->set_int("coins", 450);

  // A failed EXPECT in the child would not reach the parent's test result. The body returns a
  // different number for each check instead, and the status names the first that failed.
  const int status = run_without_access_to(dir, [&] {
    try {
      engine::Log log;
      auto s = SqliteSaveStore::open(path, &log);
      if (log.lines().size() != 1 || log.lines()[0].level != LogLevel::Error) return 1;
      if (log.lines()[0].text.find("cannot read " + path) == std::string::npos) return 2;
      if (s->can_save() || s->get_int("coins") != 0) return 3;
      s->set_int("coins", 5);
      if (!s->is_pending("coins") || s->get_int("coins") != 5) return 4;
      // The session's 5 is visible to the game, but nothing can be read from disk, so a value here
      // would be wrong.
      if (s->read_stored("coins")) return 5;
      return 0;
    } catch (...) {
      return 6;
    }
  });
  EXPECT_EQ(status, 0);
  // Access is back, and the 450 is still there: the child's 5 did not replace it.
  EXPECT_EQ(SqliteSaveStore::open(path, nullptr)->get_int("coins"), 450);
  EXPECT_FALSE(fs::exists(path + ".damaged-1"));
}

// The parent of the database path is a regular file, so no folder can be created there. The
// message must name that file, and its content must stay.
TEST_F(StoreFault, ASaveFolderThatIsAFileIsReportedAsSuchAndNothingIsMoved) {
  TempDir tmp;
  const std::string folder = tmp.file("save");
  write_file(folder, "not a folder");
  engine::Log log;
  auto s = SqliteSaveStore::open(folder + "/prefs.db", &log);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string line = log.lines()[0].text;
  EXPECT_NE(line.find(folder + " is a file, not a folder"), std::string::npos) << line;
  EXPECT_EQ(line.find("moved"), std::string::npos) << line;
  EXPECT_EQ(read_file(folder), "not a folder");
  EXPECT_FALSE(s->can_save());
  s->set_int("coins", 5);
  EXPECT_EQ(s->get_int("coins"), 5);
  EXPECT_TRUE(s->is_pending("coins"));
}

// --- two processes ------------------------------------------------------------------------------

// Two launches opening a fresh folder at the same moment both get the one store; neither takes
// the other's half-made file for damage.
TEST_F(StoreFault, TwoLaunchesOnAFreshFolderShareOneStore) {
  TempDir tmp;
  // Whether the two opens collide depends on timing, so the race is repeated, each time in a new
  // folder.
  constexpr int kRounds = 60;
  int clean = 0;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path dir = tmp.path() / ("round" + std::to_string(round));
    const std::string path = (dir / "prefs.db").string();
    // The pipe is a starting gate: both children block on reading one byte, and the parent
    // releases them with a single write of two.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
      pids[i] = fork();
      ASSERT_GE(pids[i], 0);
      if (pids[i] == 0) {
        // Without closing its own copy of the write end, a child would wait forever if the parent
        // died, because the pipe would not reach its end.
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 1) _exit(20);
        engine::Log log;
        auto s = SqliteSaveStore::open(path, &log);
        if (!log.lines().empty() || !s->can_save()) _exit(1);
        // The children write different keys, launch0 = 1 and launch1 = 2, so either one missing at
        // the end shows whose write was lost.
        s->set_int("launch" + std::to_string(i), i + 1);
        // The other launch may hold the write lock this moment: later scene loads retry.
        for (int tries = 0; tries < 200 && !s->pending_keys().empty(); ++tries) {
          // Up to 200 rounds of 2 ms, so about 0.4 s of sleeping before the child gives up with
          // code 2.
          usleep(2000);
          s->retry_pending();
        }
        // Leaves without destroying the store, so its closing attempt cannot help: the value must
        // already have landed.
        _exit(s->pending_keys().empty() ? 0 : 2);
      }
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    int codes[2];
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      waitpid(pids[i], &status, 0);
      codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    engine::Log log;
    auto s = SqliteSaveStore::open(path, &log);
    EXPECT_EQ(s->get_int("launch0"), 1);
    EXPECT_EQ(s->get_int("launch1"), 2);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    // Adds 1 for a round in which both children succeeded and the final open logged nothing.
    clean += codes[0] == 0 && codes[1] == 0 && log.lines().empty();
  }
  EXPECT_EQ(clean, kRounds);
}

// --- files deleted under the running game ---------------------------------------------------

struct Deletion {
  const char* name;
  const char* suffix;       ///< the file deleted: "" the database, "-wal" its journal
  bool noticed_by_a_write;  ///< else by a scene load (retry_pending)
};

// Both files are deleted once before a write and once before a scene load, since the store has to
// notice the loss on either path.
const Deletion kDeletions[] = {
    {"JournalThenWrite", "-wal", true},
    {"JournalThenSceneLoad", "-wal", false},
    {"DatabaseThenWrite", "", true},
    {"DatabaseThenSceneLoad", "", false},
};

class DeletedFile : public StoreFault, public testing::WithParamInterface<Deletion> {};

// The child deletes a file of its own open store and then exits abruptly; the parent judges what
// is left. An unlinked file stays usable for whoever has it open, so without noticing, the store
// would go on writing to a file that nobody can open again.
TEST_P(DeletedFile, IsNoticedWithOneLineAndTheProgressSurvivesACrash) {
  const Deletion& d = GetParam();
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  // The child's log lives in its own memory, so it hands the lines to the parent through this
  // file.
  const std::string log_file = tmp.file("log.txt");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    engine::Log log;
    auto s = SqliteSaveStore::open(path, &log);
    s->set_int("coins", 450);
    // Sets coins to 0 and car1 to 1 together. A later 450 would show that only the older state was
    // recovered.
    s->transaction([](SaveStore& t) {
      t.set_int("coins", 0);
      t.set_int("car1", 1);
    });
    std::error_code ec;
    // The error_code overload does not throw, so a failed removal cannot end the child with an
    // exception.
    fs::remove(path + d.suffix, ec);
    if (d.noticed_by_a_write)
      s->set_int("coins", 5);
    else
      s->retry_pending();
    std::string lines;
    for (const auto& l : log.lines())
      lines += (l.level == LogLevel::Error ? "E " : "I ") + l.text + "\n";
    write_file(log_file, lines);
    _exit(0);  // a crash: no destructor, no clean close
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  const std::string lines = read_file(log_file);
  // One newline was written per log line, so this counts the lines.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  // rfind from position 0 matches only at the start: the line must be an error.
  EXPECT_EQ(lines.rfind("E ", 0), 0u) << lines;
  EXPECT_NE(lines.find(path + d.suffix + " was deleted"), std::string::npos) << lines;

  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  // The write that noticed the deletion set 5; a scene load changes nothing, so the transaction's
  // 0 remains.
  EXPECT_EQ(s->get_int("coins"), d.noticed_by_a_write ? 5 : 0);
  EXPECT_EQ(s->get_int("car1"), 1);
  EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DeletedFile, testing::ValuesIn(kDeletions),
                         [](const testing::TestParamInfo<Deletion>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
