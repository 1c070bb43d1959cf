// The persistent key-value store as the game sees it: string keys, integer or string values.
// The SQLite store behind it is engine/save_store.h; code that only reads and writes keys
// includes this header, so a change to the store's implementation rebuilds none of it.
//
// Never-written keys read as 0 or "". Reads see what the game has written this session. A write
// that could not reach the disk (disk full, a lock held elsewhere, a read-only file) is kept
// pending: the game goes on with the value, it is retried at the next write, scene load,
// application pause and on close, and it is never reported as stored until it has been
// committed (is_pending, read_stored). Several keys that must hold together are written in one
// transaction: all of them reach the disk or none does.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Log;

class SaveStore {
 public:
  using Value = std::variant<int, std::string>;

  virtual ~SaveStore() = default;
  virtual int get_int(std::string_view key, int fallback = 0) const = 0;
  virtual std::string get_string(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual bool has_key(std::string_view key) const = 0;
  /// Every key with its value, sorted by key (for the scenario runner's dump).
  virtual std::vector<std::pair<std::string, Value>> all() const = 0;

  /// Runs `body(*this)` and commits every key it writes at once, after it returns: all of them
  /// reach the disk or none does (they then stay pending together). A transaction inside
  /// another joins it. If `body` throws, its writes are dropped and the exception goes on.
  template <class Body>
  void transaction(Body&& body) {
    begin_transaction();
    try {
      body(*this);
    } catch (...) {
      abandon_transaction();
      throw;
    }
    commit_transaction();
  }

  /// False while writes cannot reach the disk: the store was opened read-only or in memory
  /// only, or the last attempt to write failed and has not succeeded since.
  virtual bool can_save() const = 0;
  /// Keys written this session whose value is not on disk yet, sorted.
  virtual std::vector<std::string> pending_keys() const = 0;
  virtual bool is_pending(std::string_view key) const = 0;
  /// Tries the pending writes again now and checks that the files are still in place (the
  /// engine calls this after each scene load and when the application is paused). Costs at
  /// most a few milliseconds: a store that is busy elsewhere is retried later, not waited for.
  virtual void retry_pending() = 0;
  /// The value as a relaunch would read it, read from the disk now (not from what the game
  /// sees); nullopt when the key is not stored or the file cannot be read.
  virtual std::optional<Value> read_stored(std::string_view key) const = 0;

 protected:
  virtual void begin_transaction() = 0;
  virtual void commit_transaction() = 0;
  virtual void abandon_transaction() = 0;
};

/// Volatile store for unit tests: every write is "stored" at once.
class MemorySaveStore final : public SaveStore {
 public:
  int get_int(std::string_view key, int fallback = 0) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
  void set_int(std::string_view key, int value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  std::vector<std::pair<std::string, Value>> all() const override;

  bool can_save() const override { return true; }
  std::vector<std::string> pending_keys() const override { return {}; }
  bool is_pending(std::string_view) const override { return false; }
  void retry_pending() override {}
  std::optional<Value> read_stored(std::string_view key) const override;

 protected:
  void begin_transaction() override;
  void commit_transaction() override;
  void abandon_transaction() override;

 private:
  using Map = std::map<std::string, Value, std::less<>>;
  Map values_;
  Map before_;  ///< the values when the outermost transaction began
  int depth_ = 0;
};

}  // namespace engine
