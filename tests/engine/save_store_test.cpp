// The save store: values, persistence, crash safety and damaged files.
#include "engine/save_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/services.h"
#include "tests/engine/save_store_support.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::MemorySaveStore;
using engine::SaveStore;
using engine::SqliteSaveStore;

namespace {

using store_test::error_lines;
using store_test::read_file;
using store_test::TempDir;
using store_test::write_file;

// --- behaviour shared by both stores ------------------------------------------------------------

struct StoreKind {
  const char* name;
  // Builds the store under test; the caller keeps the log alive for as long as the store.
  std::function<std::unique_ptr<SaveStore>(const std::string& path, engine::Log&)> make;
};

// Runs the same tests on both stores through the SaveStore interface. The member order matters:
// store_ is built from tmp_ and log_, and is destroyed before them, so closing still finds its
// folder and log.
class AnyStore : public testing::TestWithParam<StoreKind> {
 protected:
  TempDir tmp_;
  engine::Log log_;
  std::unique_ptr<SaveStore> store_ = GetParam().make(tmp_.file("prefs.db"), log_);
};

// Covers the built-in defaults, 0 and the empty string, as well as a caller's fallback. Reading
// with a fallback must not create the key, as the last two checks show.
TEST_P(AnyStore, NeverWrittenKeysReadAsDefaults) {
  EXPECT_EQ(store_->get_int("coins"), 0);
  EXPECT_EQ(store_->get_int("coins", 7), 7);
  EXPECT_EQ(store_->get_string("CarUnlockedTimecar1"), "");
  EXPECT_EQ(store_->get_string("CarUnlockedTimecar1", "none"), "none");
  EXPECT_FALSE(store_->has_key("coins"));
  EXPECT_TRUE(store_->all().empty());
}

TEST_P(AnyStore, ValuesRoundTripAndOverwrite) {
  store_->set_int("coins", 450);
  store_->set_int("levels", -3);
  store_->set_string("name", "first");
  EXPECT_EQ(store_->get_int("coins"), 450);
  EXPECT_EQ(store_->get_int("levels"), -3);
  EXPECT_EQ(store_->get_string("name"), "first");
  store_->set_int("coins", 445);
  store_->set_string("name", "second");
  EXPECT_EQ(store_->get_int("coins"), 445);
  EXPECT_EQ(store_->get_string("name"), "second");
  EXPECT_TRUE(store_->has_key("coins"));
}

// Reading a key as the other type gives the fallback and converts nothing: even the text "12" does
// not read as the number 12.
TEST_P(AnyStore, IntAndStringKeysDoNotReadAsEachOther) {
  store_->set_int("n", 5);
  store_->set_string("s", "12");
  EXPECT_EQ(store_->get_string("n", "fb"), "fb");
  EXPECT_EQ(store_->get_int("s", -1), -1);
  // Rewriting a key with the other type replaces it.
  store_->set_string("n", "text");
  EXPECT_EQ(store_->get_int("n", -1), -1);
  EXPECT_EQ(store_->get_string("n"), "text");
}

// The keys are written as b, a, c, so the order checked here comes from sorting and not from
// insertion.
TEST_P(AnyStore, AllListsEveryKeySortedWithItsValue) {
  store_->set_int("b", 2);
  store_->set_string("a", "x");
  store_->set_int("c", 3);
  auto all = store_->all();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].first, "a");
  EXPECT_EQ(std::get<std::string>(all[0].second), "x");
  EXPECT_EQ(all[1].first, "b");
  EXPECT_EQ(std::get<int>(all[1].second), 2);
  EXPECT_EQ(all[2].first, "c");
}

TEST_P(AnyStore, ATransactionIsSeenByTheGameAtOnceAndStoredWhenItEnds) {
  store_->set_int("coins", 600);
  store_->transaction([](SaveStore& s) {
    s.set_int("coins", 0);
    // Inside the transaction the two views differ: the game already reads 0 while the stored value
    // is still 600.
    EXPECT_EQ(s.get_int("coins"), 0);
    EXPECT_EQ(s.read_stored("coins"), SaveStore::Value(600));
    // An inner transaction joins the outer one.
    s.transaction([](SaveStore& inner) { inner.set_int("car3", 1); });
    // The end of the inner transaction stores nothing by itself; car3 has to wait for the outer
    // one.
    EXPECT_FALSE(s.read_stored("car3").has_value());
  });
  EXPECT_EQ(store_->read_stored("coins"), SaveStore::Value(0));
  EXPECT_EQ(store_->read_stored("car3"), SaveStore::Value(1));
  EXPECT_TRUE(store_->pending_keys().empty());
  EXPECT_TRUE(store_->can_save());
}

// The exception must reach the caller, and both views must go back: coins to 600, and name, which
// did not exist before, to absent rather than empty.
TEST_P(AnyStore, ATransactionThatThrowsLeavesEveryKeyAsItWas) {
  store_->set_int("coins", 600);
  EXPECT_THROW(store_->transaction([](SaveStore& s) {
    s.set_int("coins", 0);
    s.set_string("name", "half");
    throw std::runtime_error("interrupted");
  }),
               std::runtime_error);
  EXPECT_EQ(store_->get_int("coins"), 600);
  EXPECT_FALSE(store_->has_key("name"));
  EXPECT_EQ(store_->read_stored("coins"), SaveStore::Value(600));
  EXPECT_FALSE(store_->read_stored("name").has_value());
}

// Each AnyStore test runs twice. The memory store ignores the path and the log, so the shared
// tests cannot rely on a file.
INSTANTIATE_TEST_SUITE_P(Stores, AnyStore,
                         testing::Values(StoreKind{"Memory",
                                                   [](const std::string&, engine::Log&) {
                                                     return std::unique_ptr<SaveStore>(
                                                         new MemorySaveStore());
                                                   }},
                                         StoreKind{"Sqlite",
                                                   [](const std::string& path, engine::Log& log) {
                                                     return std::unique_ptr<SaveStore>(
                                                         SqliteSaveStore::open(path, &log));
                                                   }}),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                           return std::string(info.param.name);
                         });

// --- the SQLite store
// ------------------------------------------------------------------------------

TEST(SqliteSaveStore, ValuesSurviveReopen) {
  TempDir tmp;
  engine::Log log;
  const std::string path = tmp.file("sub/dir/prefs.db");  // directories are created
  {
    auto s = SqliteSaveStore::open(path, &log);
    s->set_int("coins", 1234);
    s->set_int("car7", 1);
    s->set_string("CarUnlockedTimecar1", "12/23/2026 02:10:00");
    // Overwrites the 1234 from above, so three keys remain after four writes.
    s->set_int("coins", 1239);
  }
  // The first store went out of scope with the block, so this one takes its values from the file.
  auto s = SqliteSaveStore::open(path, &log);
  EXPECT_EQ(s->get_int("coins"), 1239);
  EXPECT_EQ(s->get_int("car7"), 1);
  EXPECT_EQ(s->get_string("CarUnlockedTimecar1"), "12/23/2026 02:10:00");
  EXPECT_EQ(s->all().size(), 3u);
  EXPECT_EQ(error_lines(log), 0u);
  EXPECT_FALSE(fs::exists(path + ".damaged-1"));
}

TEST(SqliteSaveStore, WritesAreOnDiskBeforeTheCallReturns) {
  TempDir tmp;
  engine::Log log;
  const std::string path = tmp.file("prefs.db");
  auto s = SqliteSaveStore::open(path, &log);
  s->set_int("coins", 77);
  // A second connection sees the value while the store is still open.
  sqlite3* db = nullptr;
  // Opened read-only, so this connection can observe the file but not change its content.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT ivalue FROM prefs WHERE key = 'coins'", -1, &st, nullptr),
      SQLITE_OK);
  // A row must exist before its column is read; the ASSERT stops the test otherwise.
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 77);
  // The statement goes first, because sqlite3_close refuses to close a connection that still has
  // one.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(SqliteSaveStore, KeysAndValuesWithQuotesAndSqlAreStoredVerbatim) {
  // Texts that would break SQL built by joining strings, along with an empty one, control
  // characters and UTF-8. The last needs its explicit length of 10, since a plain C string would
  // end after "nul".
  const std::vector<std::string> texts = {
      "it's",
      "\"quoted\"",
      "x'); DROP TABLE prefs; --",
      "a' OR '1'='1",
      "100%_like",
      "",
      "multi\nline\ttab",
      "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
      std::string("nul\0inside", 10),
  };
  TempDir tmp;
  engine::Log log;
  const std::string path = tmp.file("prefs.db");
  {
    auto s = SqliteSaveStore::open(path, &log);
    int i = 0;
    for (const auto& t : texts) {
      // Each text serves as a key and as a value. The "s:" prefix keeps the string entry apart
      // from the int entry stored under the text itself.
      s->set_string("s:" + t, t);
      s->set_int(t, ++i);
    }
  }
  auto s = SqliteSaveStore::open(path, &log);
  int i = 0;
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(s->get_string("s:" + t), t);
    EXPECT_EQ(s->get_int(t), ++i);
  }
  // Nine texts with two entries each make 18 keys; fewer would mean that two keys were treated as
  // one.
  EXPECT_EQ(s->all().size(), 2 * texts.size());
  EXPECT_EQ(error_lines(log), 0u);
}

// A child writes without pause and reports each number through a pipe after its writes have
// returned. The parent kills it at some point, reopens the file and requires every reported value
// to be there.
TEST(SqliteSaveStore, EveryValueReportedCommittedSurvivesSigkill) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  // The trials share one file, so later ones also open a store that was killed before.
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      auto s = SqliteSaveStore::open(path, nullptr);
      for (int i = 0;; ++i) {
        // The offset keeps the keys of the trials apart: trial 2 starts at 2000000.
        const int key = trial * 1000000 + i;
        s->set_int(std::string("k").append(std::to_string(key)), key);
        s->set_string("last" + std::to_string(trial), std::to_string(i));
        // The report must come after both writes, since it claims that they are on disk. Code 3
        // means that the pipe failed.
        if (write(fds[1], &key, sizeof key) != sizeof key) _exit(3);
      }
    }
    // The parent has to give up its copy of the write end, or the reading loop below would not see
    // the end of the pipe once the child is dead.
    close(fds[1]);
    // Kill at a varying point after some writes have been reported.
    const int kill_after = 40 + trial * 73;
    // The kill points are 40, 113, 186 and 259 reports for the four trials.
    std::vector<int> reported;
    int v;
    // Goes on reading after the kill, because numbers already in the pipe were reported too and
    // must be checked.
    while (read(fds[0], &v, sizeof v) == sizeof v) {
      reported.push_back(v);
      if (static_cast<int>(reported.size()) == kill_after) kill(pid, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must have died from the signal; a normal exit would mean that its own write to the
    // pipe failed.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(static_cast<int>(reported.size()), kill_after);

    engine::Log log;
    auto s = SqliteSaveStore::open(path, &log);
    EXPECT_EQ(error_lines(log), 0u);
    for (int key : reported)
      ASSERT_EQ(s->get_int(std::string("k").append(std::to_string(key)), -1), key);
    // The string written before the last reported int is there too, at least as new.
    const int last_index = reported.back() - trial * 1000000;
    // At least, not equal: the child may have stored a newer string before the kill without
    // reporting it. If the last report of trial 1 is 1000115, "last1" must hold 115 or more.
    EXPECT_GE(std::stoi(s->get_string("last" + std::to_string(trial), "-1")), last_index);
  }
}

// --- damaged files
// ---------------------------------------------------------------------------------

struct Damage {
  const char* name;
  // Leaves a file at the path that the store cannot use.
  std::function<void(const std::string& path)> make;
};

// With 400 keys the values alone take 80,000 bytes, so the file spans many pages. The store is
// closed on return, which makes the file complete before a caller damages it.
void make_valid_store(const std::string& path, int keys) {
  auto s = SqliteSaveStore::open(path, nullptr);
  for (int i = 0; i < keys; ++i)
    s->set_string("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
}

// An ASSERT in a helper returns from the helper only; the calling test goes on, marked as failed.
void run_sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Three kinds of unusable file: bytes that are no database, databases broken after the fact, and
// healthy SQLite files whose tables are not the store's. The last two rows open without an error
// in SQLite, so the store has to look at the tables as well.
const Damage kDamages[] = {
    {"GarbageBytes",
     [](const std::string& p) {
       std::string junk;
       // The bytes follow a formula, so a failure can be repeated with the same file.
       for (int i = 0; i < 8192; ++i) junk.push_back(static_cast<char>((i * 131 + 7) % 251));
       write_file(p, junk);
     }},
    {"TextFile", [](const std::string& p) { write_file(p, "coins=100000\n"); }},
    {"TruncatedDatabase",
     [](const std::string& p) {
       make_valid_store(p, 400);
       // The first half stays, header included, so the file still begins like a database.
       fs::resize_file(p, fs::file_size(p) / 2);
     }},
    {"CorruptedPages",
     [](const std::string& p) {
       make_valid_store(p, 400);
       std::string bytes = read_file(p);
       // Keep the header, scribble over the b-tree pages.
       for (std::size_t i = 4096; i + 64 < bytes.size(); i += 1024)
         for (std::size_t j = 0; j < 64; ++j) bytes[i + j] = static_cast<char>(0xA5);
       // From byte 4096 on, the first 64 bytes of each 1024 were overwritten. The length is
       // unchanged, so the size does not give the damage away.
       write_file(p, bytes);
     }},
    {"WrongColumns",
     [](const std::string& p) { run_sql(p, "CREATE TABLE prefs(key TEXT, value BLOB)"); }},
    {"OtherDatabase",
     [](const std::string& p) { run_sql(p, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
};

class DamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsMovedAsideWithOneErrorLineAndTheStoreStartsEmpty) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  GetParam().make(path);
  // Read after the damage was made, since the copy set aside must match the damaged file and not a
  // healthy one.
  const std::string original = read_file(path);

  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find(path + ".damaged-1"), std::string::npos)
      << log.lines()[0].text;
  // Nothing may be repaired or written before the move, so the player's old file stays available
  // byte for byte.
  EXPECT_TRUE(read_file(path + ".damaged-1") == original) << "the moved file was changed";

  EXPECT_TRUE(s->all().empty());
  EXPECT_EQ(s->get_int("coins"), 0);
  // The replacement has to be a working store, not just an empty one; the reopening below proves
  // that this value was saved.
  s->set_int("coins", 5);
  s.reset();

  engine::Log log2;
  s = SqliteSaveStore::open(path, &log2);
  EXPECT_EQ(s->get_int("coins"), 5);
  // The damage was dealt with at the first open and must not be reported again.
  EXPECT_TRUE(log2.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return std::string(info.param.name);
                         });

TEST(SqliteSaveStore, TheWalAndShmFilesGoAsideWithTheDamagedFile) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  write_file(path, std::string(4096, 'x'));
  // A journal left beside the new database could be taken for its own, so the companions have to
  // move too.
  write_file(path + "-wal", "old wal");
  write_file(path + "-shm", "old shm");
  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  EXPECT_EQ(error_lines(log), 1u);
  // The suffix follows the number, so the moved files still belong together under SQLite's naming
  // rule.
  EXPECT_EQ(read_file(path + ".damaged-1-wal"), "old wal");
  EXPECT_EQ(read_file(path + ".damaged-1-shm"), "old shm");
  s->set_int("coins", 9);
  s.reset();
  EXPECT_EQ(SqliteSaveStore::open(path, &log)->get_int("coins"), 9);
  // The count is still 1, so opening the replacement added no error.
  EXPECT_EQ(error_lines(log), 1u);
}

TEST(SqliteSaveStore, EachDamagedFileGetsItsOwnName) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  engine::Log log;
  write_file(path, "first junk, long enough to not be a database header at all......");
  // The store is closed at once, so the next line overwrites the fresh database with new junk and
  // no connection has it open.
  SqliteSaveStore::open(path, &log).reset();
  write_file(path, "second junk, long enough to not be a database header at all.....");
  SqliteSaveStore::open(path, &log).reset();
  EXPECT_EQ(read_file(path + ".damaged-1").substr(0, 5), "first");
  // The number goes up because the first name is taken; reusing it would destroy the file set
  // aside earlier.
  EXPECT_EQ(read_file(path + ".damaged-2").substr(0, 6), "second");
  EXPECT_EQ(error_lines(log), 2u);
}

TEST(SqliteSaveStore, AFailedWriteIsLoggedAndTheSessionKeepsTheValue) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  engine::Log log;
  auto s = SqliteSaveStore::open(path, &log);
  s->set_int("coins", 1);

  // Another connection holds the write lock, so the store's write fails after its busy wait.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The store gives up on this write, but the call returns normally and the game reads its 2.
  s->set_int("coins", 2);
  EXPECT_EQ(error_lines(log), 1u);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines().back().text.find("coins"), std::string::npos);
  EXPECT_EQ(s->get_int("coins"), 2);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // The lock is gone, so 3 goes to disk and replaces the pending 2. The error count stays at 1,
  // and the reopened store confirms the value.
  s->set_int("coins", 3);
  EXPECT_EQ(error_lines(log), 1u);
  s.reset();
  EXPECT_EQ(SqliteSaveStore::open(path, &log)->get_int("coins"), 3);
}

TEST(DefaultSaveDir, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;  // nullptr = unset
    const char* home;
    std::string expected;
  };
  // An absolute XDG_DATA_HOME wins. Unset, empty and relative values all fall back to HOME with
  // .local/share.
  const Case cases[] = {
      {"/tmp/xdg-data", "/home/p", "/tmp/xdg-data/stuntcar"},
      {nullptr, "/home/p", "/home/p/.local/share/stuntcar"},
      {"", "/home/p", "/home/p/.local/share/stuntcar"},
      {"relative/dir", "/home/p", "/home/p/.local/share/stuntcar"},
  };
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  // Copied because setenv may invalidate the pointers from getenv. Afterwards the pointers serve
  // only to tell whether a variable was set.
  std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
  for (const Case& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(engine::default_save_dir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  // Puts the environment back for the tests that follow in the same process. A variable that was
  // unset is removed again, as an empty one would be a different state.
  if (old_xdg)
    setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
