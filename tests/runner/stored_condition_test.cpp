// The runner's view of writes that have not reached the disk: `pref` shows what the game sees,
// `stored` what the file holds, and `print` marks the difference.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "app/runner/scenario_parser.h"
#include "app/runner/scenario_runner.h"
#include "engine/save_store.h"
#include "tests/engine/save_store_support.h"
#include "tests/runner/fixture_game.h"

namespace runner {
namespace {

TEST(StoredCondition, ReadsTheFileWhilePrefAndPrintShowThePendingWrite) {
  store_test::TempDir tmp;
  const std::string path = tmp.file("prefs.db");
  engine::Log log;
  auto store = engine::SqliteSaveStore::open(path, &log);
  fixture::reset();
  SessionOptions opts;
  opts.seed = 1;
  Session session(fixture::binding(), *store, opts);
  session.launch();
  auto run = [&](const std::string& text, std::ostringstream& out) {
    Script script;
    std::string err;
    EXPECT_TRUE(parse_script(text, "s.scn", script, err)) << err;
    ScenarioRunner runner(session, out);
    return runner.run(script);
  };

  // Another process holds the write lock: the write stays pending.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::ostringstream out;
  EXPECT_EQ(run("set pref coins 5\nexpect pref coins 5\nexpect stored coins 0\nprint\n", out), 0)
      << out.str();
  EXPECT_NE(out.str().find("coins = 5  (pending: not saved yet)\n"), std::string::npos)
      << out.str();
  std::ostringstream failed;
  EXPECT_EQ(run("expect stored coins 5\n", failed), 1);
  EXPECT_NE(failed.str().find("found stored coins not stored"), std::string::npos) << failed.str();

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  std::ostringstream later;
  EXPECT_EQ(run("pause-app\nresume-app\nexpect stored coins 5\nprint\n", later), 0) << later.str();
  EXPECT_NE(later.str().find("coins = 5\n"), std::string::npos) << later.str();
}

}  // namespace
}  // namespace runner
