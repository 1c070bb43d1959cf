// The persistent key-value store: string keys, integer or string values.
//
// Never-written keys read as 0 or "". Every write is committed before the call returns. The
// SQLite store keeps an in-memory mirror so that per-frame reads cost nothing, and every write
// goes to disk first, then to the mirror, so no reader ever sees a value that is not stored.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Log;

class SaveStore {
 public:
  virtual ~SaveStore() = default;
  virtual int get_int(std::string_view key, int fallback = 0) const = 0;
  virtual std::string get_string(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual bool has_key(std::string_view key) const = 0;
  /// Every key with its value, sorted by key (for the scenario runner's dump).
  using Value = std::variant<int, std::string>;
  virtual std::vector<std::pair<std::string, Value>> all() const = 0;
};

/// Volatile store for unit tests.
class MemorySaveStore final : public SaveStore {
 public:
  int get_int(std::string_view key, int fallback = 0) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
  void set_int(std::string_view key, int value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  std::vector<std::pair<std::string, Value>> all() const override;

 private:
  std::map<std::string, Value, std::less<>> values_;
};

/// SQLite store in WAL mode. Opening a damaged or unreadable file moves it aside
/// (to "<file>.damaged-<n>"), writes one error line to the log and starts from defaults.
class SqliteSaveStore final : public SaveStore {
 public:
  /// `path` is the database file; its directory is created if missing.
  static std::unique_ptr<SqliteSaveStore> open(const std::string& path, Log* log);
  ~SqliteSaveStore() override;

  int get_int(std::string_view key, int fallback = 0) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
  void set_int(std::string_view key, int value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  std::vector<std::pair<std::string, Value>> all() const override;

  const std::string& path() const { return path_; }

 private:
  struct Db;
  SqliteSaveStore() = default;
  std::unique_ptr<Db> db_;
  std::string path_;
  Log* log_ = nullptr;
  std::map<std::string, Value, std::less<>> mirror_;
};

/// The user's data directory for the game ($XDG_DATA_HOME/stuntcar or ~/.local/share/stuntcar).
std::string default_save_dir();

}  // namespace engine
