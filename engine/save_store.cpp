// The save store.
//
// What it must do: keep integer and string keys across application restarts and crashes, never
// report a value as stored before it is committed, keep keys that belong together in one
// commit, never throw away a healthy save, and never hold the main thread for long.
//
// How: one SQLite database in WAL mode with synchronous=NORMAL (a committed transaction survives
// an application crash; only power loss can drop the last commits). Three maps: `stored_` is
// what is committed in the file, `pending_` what the game wrote that is not committed yet, and
// `mirror_` (what the game reads) is the two together. A write goes to the mirror and to the
// pending map, then every pending key is committed in one transaction (at once, or at the end
// of the outermost `transaction`). When that fails the keys stay pending and are tried again at
// the next write, scene load, pause and close; the busy timeout is a few milliseconds, so a
// lock held by another process costs a retry later, not a frozen frame.
//
// Opening tells damage from trouble. Damage (not a database, failed integrity_check, a schema of
// something else), seen twice, moves the file aside with its -wal and -shm files and the store
// starts empty. Trouble (busy, permission, read-only, disk full, I/O errors) leaves the files as
// they are: the store reads what it can (read-only, or nothing) and writes once it can open the
// file for writing again, provided the file still holds what was read; otherwise it leaves it
// alone for the rest of the session.
//
// Data: table prefs(key TEXT PRIMARY KEY, ivalue INTEGER, svalue TEXT); an integer key has
// ivalue set and svalue NULL, a string key the other way round.
#include "engine/save_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/services.h"

namespace engine {

namespace fs = std::filesystem;

// --- shared helpers ---------------------------------------------------------------------------

namespace {

int int_or(const SaveStore::Value* v, int fallback) {
  if (v == nullptr) return fallback;
  if (const int* i = std::get_if<int>(v)) return *i;
  return fallback;
}

std::string string_or(const SaveStore::Value* v, std::string_view fallback) {
  if (v == nullptr) return std::string(fallback);
  if (const std::string* s = std::get_if<std::string>(v)) return *s;
  return std::string(fallback);
}

template <class Map>
const SaveStore::Value* find_value(const Map& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

template <class Map>
void put_value(Map& map, std::string_view key, SaveStore::Value value) {
  auto it = map.find(key);
  if (it == map.end())
    map.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

template <class Map>
std::vector<std::pair<std::string, SaveStore::Value>> all_values(const Map& map) {
  return {map.begin(), map.end()};
}

void report(Log* log, LogLevel level, const std::string& text) {
  if (log != nullptr)
    log->write(level, text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

// --- MemorySaveStore --------------------------------------------------------------------------

int MemorySaveStore::get_int(std::string_view key, int fallback) const {
  return int_or(find_value(values_, key), fallback);
}
std::string MemorySaveStore::get_string(std::string_view key, std::string_view fallback) const {
  return string_or(find_value(values_, key), fallback);
}
void MemorySaveStore::set_int(std::string_view key, int value) { put_value(values_, key, value); }
void MemorySaveStore::set_string(std::string_view key, std::string_view value) {
  put_value(values_, key, std::string(value));
}
bool MemorySaveStore::has_key(std::string_view key) const {
  return values_.find(key) != values_.end();
}
std::vector<std::pair<std::string, SaveStore::Value>> MemorySaveStore::all() const {
  return all_values(values_);
}
std::optional<SaveStore::Value> MemorySaveStore::read_stored(std::string_view key) const {
  // Inside a transaction the values of before it are the stored ones.
  const Map& stored = depth_ > 0 ? before_ : values_;
  const Value* v = find_value(stored, key);
  if (v == nullptr) return std::nullopt;
  return *v;
}
void MemorySaveStore::begin_transaction() {
  if (depth_++ == 0) before_ = values_;
}
void MemorySaveStore::commit_transaction() {
  if (--depth_ == 0) before_.clear();
}
void MemorySaveStore::abandon_transaction() {
  if (--depth_ == 0) values_ = std::move(before_);
}

// --- SQLite helpers ---------------------------------------------------------------------------

namespace {

using Map = std::map<std::string, SaveStore::Value, std::less<>>;

// Long enough for another launch to finish creating the schema; opening runs before the first
// frame. Every later wait stays well inside a frame.
constexpr int kOpenBusyMs = 250;
constexpr int kBusyMs = 4;

constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, ivalue, svalue) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET ivalue = excluded.ivalue, svalue = excluded.svalue";

std::string db_error(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

/// Only these say the file itself is bad; every other failure is about reaching it.
bool is_damage_code(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// Why an open did not give a usable database.
enum class Failure { None, Damaged, Unavailable };

struct Problem {
  Failure failure = Failure::None;
  std::string text;
  bool busy = false;  ///< another connection is in the way: worth trying again shortly
};

Problem from_code(sqlite3* db, int rc, std::string text = {}) {
  const int primary = rc & 0xff;
  return {is_damage_code(rc) ? Failure::Damaged : Failure::Unavailable,
          text.empty() ? db_error(db) : std::move(text),
          primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

bool exec(sqlite3* db, const char* sql, Problem& p) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return true;
  p = from_code(db, rc, msg != nullptr ? msg : "");
  sqlite3_free(msg);
  return false;
}

/// First column of the first row of a query as text ("" for no row); nullopt when it fails.
std::optional<std::string> query_text(sqlite3* db, const char* sql, Problem& p) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    p = from_code(db, rc);
    return std::nullopt;
  }
  std::optional<std::string> out;
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out = t != nullptr ? reinterpret_cast<const char*>(t) : "";
  } else if (rc == SQLITE_DONE) {
    out = "";
  } else {
    p = from_code(db, rc);
  }
  sqlite3_finalize(st);
  return out;
}

/// Checks that the prefs table has exactly the columns the store writes.
bool schema_matches(sqlite3* db, Problem& p) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    p = from_code(db, rc);
    return false;
  }
  struct Column {
    const char* name;
    const char* type;
    int pk;
  };
  static constexpr Column kExpected[] = {
      {"key", "TEXT", 1}, {"ivalue", "INTEGER", 0}, {"svalue", "TEXT", 0}};
  std::size_t n = 0;
  bool ok = true;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (n >= std::size(kExpected)) {
      ok = false;
      break;
    }
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(st, col);
      return std::string_view(t != nullptr ? reinterpret_cast<const char*>(t) : "");
    };
    const Column& want = kExpected[n++];
    if (text(0) != want.name || text(1) != want.type || sqlite3_column_int(st, 2) != want.pk)
      ok = false;
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    p = from_code(db, rc);
    sqlite3_finalize(st);
    return false;
  }
  sqlite3_finalize(st);
  if (!ok || n != std::size(kExpected)) {
    p = {Failure::Damaged, "the prefs table has an unexpected layout"};
    return false;
  }
  return true;
}

/// Every row of the prefs table.
bool load_rows(sqlite3* db, Map& out, Problem& p) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, ivalue, svalue FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    p = from_code(db, rc);
    return false;
  }
  out.clear();
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string k(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    if (sqlite3_column_type(st, 1) != SQLITE_NULL) {
      const sqlite3_int64 v = sqlite3_column_int64(st, 1);
      constexpr sqlite3_int64 lo = std::numeric_limits<int>::min();
      constexpr sqlite3_int64 hi = std::numeric_limits<int>::max();
      out[k] = static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
    } else {
      const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      out[k] =
          std::string(s != nullptr ? s : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    p = from_code(db, rc);
    return false;
  }
  return true;
}

/// The prefs table is there (true), absent from an empty database (false), or something else
/// is (nullopt with the problem).
std::optional<bool> has_prefs_table(sqlite3* db, Problem& p) {
  auto tables = query_text(db, "SELECT count(*) FROM sqlite_schema", p);
  if (!tables) return std::nullopt;
  auto prefs = query_text(
      db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", p);
  if (!prefs) return std::nullopt;
  if (*prefs == "1") {
    if (!schema_matches(db, p)) return std::nullopt;
    return true;
  }
  if (*tables != "0") {
    p = {Failure::Damaged, "it holds other data and no prefs table"};
    return std::nullopt;
  }
  return false;
}

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

/// "file:" URI of a path, for the query parameters.
std::string file_uri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      uri += buf;
    } else {
      uri += c;
    }
  }
  return uri;
}

/// The rows of a file that cannot be opened for writing, without writing anything: a normal
/// read-only open, then, when the shared-memory file cannot be made (disk full, read-only
/// folder), the database file alone.
bool read_rows_only(const std::string& path, Map& out) {
  for (const bool immutable : {false, true}) {
    sqlite3* db = nullptr;
    const std::string name = immutable ? file_uri(path) + "?immutable=1" : path;
    int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
    bool ok = sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK;
    if (ok) {
      sqlite3_busy_timeout(db, kBusyMs);
      Problem p;
      auto has = has_prefs_table(db, p);
      ok = has.has_value() && (!*has || load_rows(db, out, p));
      if (ok && !*has) out.clear();
    }
    sqlite3_close_v2(db);
    if (ok) return true;
  }
  return false;
}

/// A missing or empty file is a new store; anything else must start with SQLite's magic.
Problem check_header(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) return {};
  if (ec) return {Failure::Unavailable, ec.message()};
  if (st.type() != fs::file_type::regular) return {Failure::Damaged, "it is not a regular file"};
  const auto size = fs::file_size(path, ec);
  if (ec) return {Failure::Unavailable, ec.message()};
  if (size == 0) return {};
  static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  char head[16] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {Failure::Unavailable, std::strerror(errno)};
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  const bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (read_error) return {Failure::Unavailable, "a read error"};
  if (n != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0)
    return {Failure::Damaged, "file is not a database"};
  return {};
}

/// Renames `path` (and its -wal/-shm companions) to the first free "<path>.damaged-<n>".
/// Returns the new name, or "" (with the reason in `err`) when it could not be moved.
std::string move_aside(const std::string& path, std::string& err) {
  std::error_code ec;
  for (int n = 1; n < 10000; ++n) {
    const std::string aside = path + ".damaged-" + std::to_string(n);
    if (fs::exists(aside, ec) || fs::exists(aside + "-wal", ec)) continue;
    if (ec) {
      err = ec.message();
      return "";
    }
    fs::rename(path, aside, ec);
    if (ec) {
      err = ec.message();
      return "";
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      std::error_code ec2;
      if (fs::exists(path + suffix, ec2)) fs::rename(path + suffix, aside + suffix, ec2);
    }
    return aside;
  }
  err = "no free name to move it to";
  return "";
}

std::string keys_text(const Map& keys) {
  std::string s;
  for (const auto& [k, v] : keys) {
    if (!s.empty()) s += ", ";
    s += "\"" + k + "\"";
  }
  return s;
}

}  // namespace

// --- the connection ---------------------------------------------------------------------------

struct SqliteSaveStore::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  FileId main_file, wal_file;  ///< as they were when the connection was made

  ~Db() {
    sqlite3_finalize(upsert);
    sqlite3_close_v2(db);  // checkpoints the WAL on a clean close
  }

  /// Opens `path` for writing, creating the schema if the file is new, and reads every row.
  /// On failure says whether the file is damaged or only out of reach now.
  static std::unique_ptr<Db> open(const std::string& path, int busy_ms, Map& rows, Problem& p);
};

std::unique_ptr<SqliteSaveStore::Db> SqliteSaveStore::Db::open(const std::string& path, int busy_ms,
                                                               Map& rows, Problem& p) {
  p = check_header(path);
  // Not opened at all: SQLite would change a -wal/-shm next to a file it cannot read.
  if (p.failure != Failure::None) return nullptr;

  auto d = std::make_unique<Db>();
  int rc =
      sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    p = from_code(d->db, rc);
    return nullptr;
  }
  sqlite3_extended_result_codes(d->db, 1);
  sqlite3_busy_timeout(d->db, busy_ms);
  // Until the file is known to be good, closing must not fold a -wal into it.
  sqlite3_db_config(d->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // The full check: quick_check does not compare indexes with their tables, and a damaged key
  // index can hide a write that then seems to have landed. The save is a few rows: cheap.
  auto check = query_text(d->db, "PRAGMA integrity_check", p);
  if (!check) return nullptr;
  if (*check != "ok") {
    p = {Failure::Damaged, "integrity_check failed: " + *check};
    return nullptr;
  }
  // Checked before anything is written, so a file moved aside keeps its bytes as they were.
  auto has_prefs = has_prefs_table(d->db, p);
  if (!has_prefs) return nullptr;
  if (sqlite3_db_readonly(d->db, "main") == 1) {
    p = {Failure::Unavailable, "the file is read-only"};
    return nullptr;
  }

  auto mode = query_text(d->db, "PRAGMA journal_mode=WAL", p);
  if (!mode) return nullptr;
  if (*mode != "wal") {
    p = {Failure::Unavailable, "could not switch to WAL mode (got '" + *mode + "')"};
    return nullptr;
  }
  if (!exec(d->db, "PRAGMA synchronous=NORMAL", p)) return nullptr;
  if (!*has_prefs) {
    // Another launch may be creating it at this moment: whoever comes second finds it there.
    if (!exec(d->db, "BEGIN IMMEDIATE", p)) return nullptr;
    Problem ignored;
    if (!exec(d->db,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, ivalue INTEGER, svalue TEXT)",
              p) ||
        !exec(d->db, "COMMIT", p)) {
      if (sqlite3_get_autocommit(d->db) == 0) exec(d->db, "ROLLBACK", ignored);
      return nullptr;
    }
    if (!schema_matches(d->db, p)) return nullptr;
  }
  if (!load_rows(d->db, rows, p)) return nullptr;

  rc = sqlite3_prepare_v3(d->db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &d->upsert, nullptr);
  if (rc != SQLITE_OK) {
    p = from_code(d->db, rc);
    return nullptr;
  }
  sqlite3_busy_timeout(d->db, kBusyMs);
  sqlite3_db_config(d->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  d->main_file = file_id(path).value_or(FileId{});
  d->wal_file = file_id(path + "-wal").value_or(FileId{});
  p = {};
  return d;
}

// --- opening ----------------------------------------------------------------------------------

std::unique_ptr<SqliteSaveStore> SqliteSaveStore::open(const std::string& path, Log* log) {
  std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore());
  store->path_ = path;
  store->log_ = log;

  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  std::string folder_problem;
  if (!parent.empty() && !fs::create_directories(parent, ec) && ec) {
    std::error_code ec2;
    const bool is_file = fs::exists(parent, ec2) && !fs::is_directory(parent, ec2);
    folder_problem = "the save folder " + parent.string() +
                     (is_file ? " is a file, not a folder" : " cannot be made: " + ec.message());
  }

  Map rows;
  Problem p;
  // Two launches switching a new file to WAL at the same moment see each other as a deadlock,
  // which SQLite answers at once with "busy" rather than waiting: try again for a while.
  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + std::chrono::milliseconds(kOpenBusyMs);
  auto ms_left = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
    return static_cast<int>(std::max<long long>(1, left.count()));
  };
  while (!(store->db_ = Db::open(path, ms_left(), rows, p)) && p.busy && Clock::now() < give_up)
    sqlite3_sleep(1);
  if (p.failure == Failure::Damaged) {
    // Looked at once more: a file caught halfway through another launch's first write is not
    // damaged, and only a file that is really damaged is moved.
    store->db_ = Db::open(path, kOpenBusyMs, rows, p);
  }
  if (store->db_) {
    store->access_ = Access::Writable;
    store->stored_ = rows;
    store->mirror_ = std::move(rows);
    return store;
  }

  store->failing_ = true;  // the one line below covers this session's failures until it writes
  if (p.failure == Failure::Unavailable) {
    const std::string why = folder_problem.empty() ? p.text : folder_problem;
    if (read_rows_only(path, rows)) {
      store->access_ = Access::ReadOnly;
      store->stored_ = rows;
      store->mirror_ = std::move(rows);
      report(log, LogLevel::Error,
             "Save store: cannot write " + path + " (" + why +
                 "); playing on the saved progress, but progress cannot be saved right now");
    } else {
      store->access_ = Access::Memory;
      report(log, LogLevel::Error,
             "Save store: cannot read " + path + " (" + why +
                 "); playing from empty progress, and progress cannot be saved right now");
    }
    return store;
  }

  std::string move_err;
  const std::string aside = move_aside(path, move_err);
  if (aside.empty()) {
    store->access_ = Access::Memory;
    report(log, LogLevel::Error,
           "Save store: " + path + " is damaged (" + p.text + ") and could not be moved (" +
               move_err + "); playing from empty progress, and progress cannot be saved right now");
    return store;
  }
  Problem fresh;
  store->db_ = Db::open(path, kOpenBusyMs, rows, fresh);
  if (store->db_) {
    store->access_ = Access::Writable;
    store->failing_ = false;
    store->stored_ = rows;
    store->mirror_ = std::move(rows);
    report(log, LogLevel::Error,
           "Save store: " + path + " was damaged (" + p.text + "); moved it to " + aside +
               " and started with empty progress");
  } else {
    store->access_ = Access::Memory;
    report(log, LogLevel::Error,
           "Save store: " + path + " was damaged (" + p.text + "); moved it to " + aside +
               ", but a new store could not be created (" + fresh.text +
               "); progress cannot be saved right now");
  }
  return store;
}

SqliteSaveStore::~SqliteSaveStore() {
  depth_ = 0;
  if (!pending_.empty()) flush();
  if (!pending_.empty())
    report(log_, LogLevel::Error,
           "Save store: closing with progress that never reached " + path_ + ": " +
               keys_text(pending_));
}

// --- reading ----------------------------------------------------------------------------------

int SqliteSaveStore::get_int(std::string_view key, int fallback) const {
  return int_or(find_value(mirror_, key), fallback);
}
std::string SqliteSaveStore::get_string(std::string_view key, std::string_view fallback) const {
  return string_or(find_value(mirror_, key), fallback);
}
bool SqliteSaveStore::has_key(std::string_view key) const {
  return mirror_.find(key) != mirror_.end();
}
std::vector<std::pair<std::string, SaveStore::Value>> SqliteSaveStore::all() const {
  return all_values(mirror_);
}

bool SqliteSaveStore::can_save() const { return access_ == Access::Writable && !failing_; }

std::vector<std::string> SqliteSaveStore::pending_keys() const {
  std::vector<std::string> keys;
  keys.reserve(pending_.size());
  for (const auto& [k, v] : pending_) keys.push_back(k);
  return keys;
}

bool SqliteSaveStore::is_pending(std::string_view key) const {
  return pending_.find(key) != pending_.end();
}

std::optional<SaveStore::Value> SqliteSaveStore::read_stored(std::string_view key) const {
  sqlite3* db = nullptr;
  std::optional<Value> out;
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyMs);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ivalue, svalue FROM prefs WHERE key = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_NULL) {
          const sqlite3_int64 v = sqlite3_column_int64(st, 0);
          constexpr sqlite3_int64 lo = std::numeric_limits<int>::min();
          constexpr sqlite3_int64 hi = std::numeric_limits<int>::max();
          out = static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
        } else {
          const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
          out = std::string(s != nullptr ? s : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        }
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return out;
}

// --- writing ----------------------------------------------------------------------------------

void SqliteSaveStore::set_int(std::string_view key, int value) { write(key, value); }

void SqliteSaveStore::set_string(std::string_view key, std::string_view value) {
  write(key, std::string(value));
}

void SqliteSaveStore::write(std::string_view key, Value value) {
  put_value(mirror_, key, value);
  put_value(pending_, key, std::move(value));
  if (depth_ == 0) flush();
}

void SqliteSaveStore::begin_transaction() {
  if (depth_++ > 0) return;
  mirror_before_ = mirror_;
  pending_before_ = pending_;
}

void SqliteSaveStore::commit_transaction() {
  if (--depth_ > 0) return;
  mirror_before_.clear();
  pending_before_.clear();
  flush();
}

void SqliteSaveStore::abandon_transaction() {
  if (--depth_ > 0) return;
  mirror_ = std::move(mirror_before_);
  pending_ = std::move(pending_before_);
  mirror_before_.clear();
  pending_before_.clear();
}

void SqliteSaveStore::retry_pending() {
  if (depth_ > 0) return;
  check_files();
  if (access_ == Access::ReadOnly || access_ == Access::Memory) {
    std::string err;
    if (!reconnect(err)) return;
  }
  flush();
}

namespace {

/// Binds one upsert and runs it; SQLITE_DONE on success.
int write_row(sqlite3_stmt* st, std::string_view key, const SaveStore::Value& value) {
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(st, 2, *i);
    sqlite3_bind_null(st, 3);
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_null(st, 2);
    sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc;
}

}  // namespace

bool SqliteSaveStore::flush() {
  if (depth_ > 0) return false;
  if (pending_.empty()) return true;
  if (access_ == Access::Detached) return false;
  if (access_ != Access::Writable) {
    std::string err;
    if (!reconnect(err)) {
      note_failure(err);
      return false;
    }
    if (pending_.empty()) return true;
  }
  sqlite3* db = db_->db;
  std::string err;
  Problem p;
  if (!exec(db, "BEGIN IMMEDIATE", p)) {
    err = p.text;
  } else {
    for (const auto& [key, value] : pending_) {
      if (write_row(db_->upsert, key, value) != SQLITE_DONE) {
        err = db_error(db);
        break;
      }
    }
    if (err.empty() && !exec(db, "COMMIT", p)) err = p.text;
    Problem ignored;
    if (!err.empty() && sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK", ignored);
  }
  if (!err.empty()) {
    note_failure(err);
    return false;
  }
  for (auto& [key, value] : pending_) put_value(stored_, key, std::move(value));
  pending_.clear();
  note_success();
  // A file deleted under the connection has just taken this commit with it: write it back.
  if (check_files()) return flush();
  return true;
}

bool SqliteSaveStore::reconnect(std::string& err) {
  if (access_ == Access::Detached) {
    err = "the file changed while it could not be written";
    return false;
  }
  Map rows;
  Problem p;
  auto db = Db::open(path_, kBusyMs, rows, p);
  if (!db) {
    err = p.text;
    return false;
  }
  if (rows != stored_) {
    if (!pending_.empty()) {
      // Written over what this session never read, the pending values would undo progress
      // made elsewhere (another launch, a restored file): the file is left alone.
      access_ = Access::Detached;
      failing_ = true;
      report(log_, LogLevel::Error,
             "Save store: " + path_ +
                 " holds other progress than this session started from; this session's "
                 "progress is not saved over it");
      err = "the file changed while it could not be written";
      return false;
    }
    // Nothing written yet: the game simply goes on with what the file holds.
    mirror_ = rows;
    stored_ = std::move(rows);
  }
  db_ = std::move(db);
  access_ = Access::Writable;
  if (pending_.empty()) note_success();
  return true;
}

bool SqliteSaveStore::check_files() {
  if (access_ != Access::Writable || !db_) return false;
  const auto main_now = file_id(path_);
  const auto wal_now = file_id(path_ + "-wal");
  if (db_->wal_file == FileId{} && wal_now) db_->wal_file = *wal_now;  // made after the open
  const bool main_gone = !main_now || *main_now != db_->main_file;
  const bool wal_gone = !main_gone && (!wal_now || *wal_now != db_->wal_file);
  if (!main_gone && !wal_gone) return false;

  if (wal_gone) {
    // The open connection still reaches the deleted journal: fold it into the database file.
    Problem ignored;
    exec(db_->db, "PRAGMA wal_checkpoint(TRUNCATE)", ignored);
  }
  sqlite3_db_config(db_->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  db_.reset();
  if (main_gone) {
    // Journals of the vanished file would be replayed into the new one.
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(path_ + suffix, ec);
  }
  report(log_, LogLevel::Error,
         "Save store: " + (main_gone ? path_ : path_ + "-wal") +
             " was deleted while the game ran; writing the progress back into " + path_);

  Map rows;
  Problem p;
  db_ = Db::open(path_, kBusyMs, rows, p);
  // Whatever the file lacks of what was committed goes back to pending and is written again.
  for (const auto& [key, value] : stored_) {
    const Value* on_disk = db_ ? find_value(rows, key) : nullptr;
    if ((on_disk == nullptr || *on_disk != value) && pending_.find(key) == pending_.end())
      put_value(pending_, key, value);
  }
  if (db_) {
    stored_ = std::move(rows);
    access_ = Access::Writable;
  } else {
    stored_.clear();
    access_ = Access::Memory;
    failing_ = true;
  }
  return true;
}

void SqliteSaveStore::note_failure(const std::string& reason) {
  if (failing_) return;
  failing_ = true;
  report(log_, LogLevel::Error,
         "Save store: could not write " + keys_text(pending_) + " to " + path_ + ": " + reason +
             "; the game keeps it and saves it when the file can be written");
}

void SqliteSaveStore::note_success() {
  if (!failing_) return;
  failing_ = false;
  report(log_, LogLevel::Info, "Save store: " + path_ + " can be written again; progress is saved");
}

std::string default_save_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "stuntcar").string();
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0')
    return (fs::path(home) / ".local" / "share" / "stuntcar").string();
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ((ec ? fs::path(".") : here) / "stuntcar-data").string();
}

}  // namespace engine
