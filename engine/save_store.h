// The save store on SQLite in WAL mode, and the user's data directory. The interface the game
// uses is engine/prefs.h.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs.h"

namespace engine {

class Log;

/// SQLite store in WAL mode.
///
/// Opening: a file that is damaged (not a database, corrupt pages, a schema of something else)
/// is moved aside (to "<file>.damaged-<n>") and the store starts empty. A file that is fine
/// but cannot be used now (busy, permission, read-only, disk full, I/O errors) is left as it
/// is: the store plays on what it can read (read-only, or empty in memory) and keeps the
/// game's writes pending until it can write again. Either way one error line goes to the log.
class SqliteSaveStore final : public SaveStore {
 public:
  /// `path` is the database file; its directory is created if missing.
  static std::unique_ptr<SqliteSaveStore> open(const std::string& path, Log* log);
  /// Tries the pending writes a last time; logs an error line naming any that are lost.
  ~SqliteSaveStore() override;

  int get_int(std::string_view key, int fallback = 0) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
  void set_int(std::string_view key, int value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  std::vector<std::pair<std::string, Value>> all() const override;

  bool can_save() const override;
  std::vector<std::string> pending_keys() const override;
  bool is_pending(std::string_view key) const override;
  void retry_pending() override;
  std::optional<Value> read_stored(std::string_view key) const override;

  const std::string& path() const { return path_; }

 protected:
  void begin_transaction() override;
  void commit_transaction() override;
  void abandon_transaction() override;

 private:
  struct Db;
  using Map = std::map<std::string, Value, std::less<>>;
  /// How far the store can reach its file.
  enum class Access {
    Writable,  ///< open for writing
    ReadOnly,  ///< the saved values were read, writing is not possible yet
    Memory,    ///< nothing could be read: the session started from empty progress
    Detached,  ///< the file changed while the store could not write: nothing more is written
  };

  SqliteSaveStore() = default;
  void write(std::string_view key, Value value);
  /// Commits every pending key in one transaction; false (pending kept) when it failed.
  bool flush();
  /// From ReadOnly or Memory: opens the file for writing if it still holds what was read.
  bool reconnect(std::string& err);
  /// Notices a database or journal file that was deleted under the open connection, reopens
  /// the file and makes pending whatever it lacks; true when it did.
  bool check_files();
  void note_failure(const std::string& reason);
  void note_success();

  std::unique_ptr<Db> db_;
  std::string path_;
  Log* log_ = nullptr;
  Access access_ = Access::Memory;
  Map mirror_;   ///< what the game reads: the stored values with the pending ones over them
  Map stored_;   ///< what is known to be committed in the file
  Map pending_;  ///< written by the game, not committed yet
  Map mirror_before_, pending_before_;  ///< at the start of the outermost transaction
  int depth_ = 0;
  bool failing_ = false;  ///< the current failure episode has been logged
};

/// The user's data directory for the game ($XDG_DATA_HOME/stuntcar or ~/.local/share/stuntcar).
std::string default_save_dir();

}  // namespace engine
