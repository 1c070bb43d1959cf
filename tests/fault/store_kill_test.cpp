// The scripted play in a child process killed with SIGKILL at random moments. The child reports
// every observation (the store as the game sees it, and whether it was all saved) through a
// pipe; after each kill the store must open cleanly and hold the last state reported saved or
// the change that was under way, never a half of one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/save_store.h"
#include "engine/services.h"
#include "tests/engine/save_store_support.h"
#include "tests/fault/store_play.h"
#include "tests/support/fault_vfs.h"

namespace {

using engine::SqliteSaveStore;
using store_play::state_text;
using store_test::TempDir;

constexpr int kKills = 200;
constexpr int kWriteMicros = 300;

struct Report {
  std::uint32_t index = 0;
  bool saved = false;
  std::string state;
};

bool write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool read_all(int fd, void* data, std::size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

std::optional<Report> read_report(int fd) {
  Report r;
  std::uint8_t saved = 0;
  std::uint32_t len = 0;
  if (!read_all(fd, &r.index, sizeof r.index) || !read_all(fd, &saved, 1) ||
      !read_all(fd, &len, sizeof len))
    return std::nullopt;
  r.saved = saved != 0;
  r.state.resize(len);
  if (len > 0 && !read_all(fd, r.state.data(), len)) return std::nullopt;
  return r;
}

/// The child: plays on the store at `path`, reporting every observation to `fd`.
[[noreturn]] void play_and_report(const std::string& path, int fd) {
  // A slow disk: the commits last long enough for random kills to land inside them.
  fault_vfs::install();
  fault_vfs::Plan slow;
  slow.delay_us = kWriteMicros;
  fault_vfs::set_plan(slow);
  int code = 0;
  try {
    auto store = SqliteSaveStore::open(path, nullptr);
    std::uint32_t index = 0;
    store_play::play(*store, [&] {
      const std::string state = state_text(store->all());
      const std::uint8_t saved = store->pending_keys().empty() ? 1 : 0;
      const auto len = static_cast<std::uint32_t>(state.size());
      const bool sent = write_all(fd, &index, sizeof index) && write_all(fd, &saved, 1) &&
                        write_all(fd, &len, sizeof len) && write_all(fd, state.data(), len);
      ++index;
      return sent;
    });
  } catch (...) {
    code = 3;
  }
  _exit(code);
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
};

Child start(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    play_and_report(path, fds[1]);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

TEST(StoreKill, RandomKillsDuringPlayLoseNothingReportedSaved) {
  TempDir tmp;
  // A run to the end gives the states the game goes through.
  store_play::Reference reference;
  {
    Child c = start(tmp.file("reference.db"));
    ASSERT_GT(c.pid, 0);
    while (auto r = read_report(c.fd)) reference.states.push_back(r->state);
    close(c.fd);
    int status = 0;
    waitpid(c.pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(reference.states.size(), 100u);
  }

  // Most kills aim at the report just before a change (its commit follows within a moment),
  // the others at any report.
  std::vector<std::size_t> before_change;
  for (std::size_t i = 0; i + 1 < reference.states.size(); ++i)
    if (reference.states[i + 1] != reference.states[i]) before_change.push_back(i);
  ASSERT_GT(before_change.size(), 10u);
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> any(0, reference.states.size() - 2);
  std::uniform_int_distribution<std::size_t> change(0, before_change.size() - 1);
  std::uniform_int_distribution<int> extra_us(0, 4 * kWriteMicros);
  long tried = 0, killed = 0, survived = 0, lost = 0;
  while (killed < kKills && tried < 2 * kKills) {
    ++tried;
    const std::string path = tmp.file("kill" + std::to_string(tried) + ".db");
    const std::size_t target = rng() % 4 != 0 ? before_change[change(rng)] : any(rng);
    const int delay = extra_us(rng);
    Child c = start(path);
    ASSERT_GT(c.pid, 0);
    long last_saved = -1;
    bool same_as_reference = true, sent = false;
    while (auto r = read_report(c.fd)) {
      same_as_reference = same_as_reference && r->index < reference.states.size() &&
                          r->state == reference.states[r->index];
      if (r->saved) last_saved = static_cast<long>(r->index);
      if (!sent && r->index >= target) {
        usleep(static_cast<useconds_t>(delay));
        kill(c.pid, SIGKILL);
        sent = true;
      }
    }
    close(c.fd);
    int status = 0;
    waitpid(c.pid, &status, 0);
    if (!WIFSIGNALED(status)) continue;  // it finished first: not a kill
    ++killed;
    SCOPED_TRACE("kill " + std::to_string(killed) + " after report " + std::to_string(target));
    EXPECT_TRUE(same_as_reference) << "the game took another course than in the clean run";

    engine::Log log;
    auto store = SqliteSaveStore::open(path, &log);
    const std::string disk = state_text(store->all());
    const bool ok = log.lines().empty() && reference.allows(disk, last_saved);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    EXPECT_TRUE(reference.allows(disk, last_saved)) << "on disk: " << disk;
    (ok ? survived : lost) += 1;
  }
  std::printf("random kills: tried %ld, killed %ld, survived %ld, lost %ld\n", tried, killed,
              survived, lost);
  EXPECT_EQ(killed, kKills);
  EXPECT_EQ(lost, 0);
}

}  // namespace
