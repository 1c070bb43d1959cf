// The save store.
//
// What it must do: keep integer and string keys across application restarts and crashes, with
// every write committed before the call returns, and reads cheap enough for every frame.
//
// How: one SQLite database in WAL mode with synchronous=NORMAL (a committed transaction survives
// an application crash; only power loss can drop the last commits). Each write is one
// autocommitted upsert through a prepared statement with bound parameters, then the in-memory
// mirror is updated; reads come from the mirror only. A file that SQLite cannot use (not a
// database, failed quick_check, a schema of something else) is moved aside together with its
// -wal and -shm files and the store starts empty, so the game still runs.
//
// Data: table prefs(key TEXT PRIMARY KEY, ivalue INTEGER, svalue TEXT); an integer key has
// ivalue set and svalue NULL, a string key the other way round.
#include "engine/save_store.h"

#include <sqlite3.h>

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

void report_error(Log* log, const std::string& text) {
  if (log != nullptr)
    log->error(text);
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

// --- SqliteSaveStore --------------------------------------------------------------------------

struct SqliteSaveStore::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;

  ~Db() {
    sqlite3_finalize(upsert);
    sqlite3_close_v2(db);  // checkpoints the WAL on a clean close
  }

  /// Opens `path` and prepares it for use, filling `mirror`; on any problem returns nullptr
  /// with a reason in `err` (the caller decides whether the file is moved aside).
  static std::unique_ptr<Db> open(const std::string& path,
                                  std::map<std::string, Value, std::less<>>& mirror,
                                  std::string& err);
};

namespace {

constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, ivalue, svalue) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET ivalue = excluded.ivalue, svalue = excluded.svalue";

std::string db_error(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

bool exec(sqlite3* db, const char* sql, std::string& err) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  err = msg != nullptr ? msg : db_error(db);
  sqlite3_free(msg);
  return false;
}

/// First column of the first row of a query as text; nullopt (with err) when it fails.
std::optional<std::string> query_text(sqlite3* db, const char* sql, std::string& err) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    err = db_error(db);
    return std::nullopt;
  }
  std::optional<std::string> out;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out = t != nullptr ? reinterpret_cast<const char*>(t) : "";
  } else if (rc == SQLITE_DONE) {
    out = "";
  } else {
    err = db_error(db);
  }
  sqlite3_finalize(st);
  return out;
}

/// Checks that an existing prefs table has exactly the columns the store writes.
bool schema_matches(sqlite3* db, std::string& err) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid",
                         -1, &st, nullptr) != SQLITE_OK) {
    err = db_error(db);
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
  int rc;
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
    err = db_error(db);
    sqlite3_finalize(st);
    return false;
  }
  sqlite3_finalize(st);
  if (!ok || n != std::size(kExpected)) {
    err = "the prefs table has an unexpected layout";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<SqliteSaveStore::Db> SqliteSaveStore::Db::open(
    const std::string& path, std::map<std::string, Value, std::less<>>& mirror, std::string& err) {
  auto d = std::make_unique<Db>();
  int rc =
      sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    err = db_error(d->db);
    return nullptr;
  }
  sqlite3_extended_result_codes(d->db, 1);
  sqlite3_busy_timeout(d->db, 2000);

  auto check = query_text(d->db, "PRAGMA quick_check", err);
  if (!check) return nullptr;
  if (*check != "ok") {
    err = "quick_check failed: " + *check;
    return nullptr;
  }

  // Checked before anything is written, so a file moved aside keeps its bytes as they were.
  auto tables = query_text(d->db, "SELECT count(*) FROM sqlite_schema", err);
  auto has_prefs = query_text(
      d->db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", err);
  if (!tables || !has_prefs) return nullptr;
  if (*has_prefs == "1") {
    if (!schema_matches(d->db, err)) return nullptr;
  } else if (*tables != "0") {
    err = "it holds other data and no prefs table";
    return nullptr;
  }

  auto mode = query_text(d->db, "PRAGMA journal_mode=WAL", err);
  if (!mode) return nullptr;
  if (*mode != "wal") {
    err = "could not switch to WAL mode (got '" + *mode + "')";
    return nullptr;
  }
  if (!exec(d->db, "PRAGMA synchronous=NORMAL", err)) return nullptr;
  if (*has_prefs != "1" &&
      !exec(d->db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, ivalue INTEGER, svalue TEXT)", err))
    return nullptr;

  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d->db, "SELECT key, ivalue, svalue FROM prefs", -1, &st, nullptr) !=
      SQLITE_OK) {
    err = db_error(d->db);
    return nullptr;
  }
  std::map<std::string, SaveStore::Value, std::less<>> loaded;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string k(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    if (sqlite3_column_type(st, 1) != SQLITE_NULL) {
      sqlite3_int64 v = sqlite3_column_int64(st, 1);
      constexpr sqlite3_int64 lo = std::numeric_limits<int>::min();
      constexpr sqlite3_int64 hi = std::numeric_limits<int>::max();
      loaded[k] = static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
    } else {
      const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      loaded[k] =
          std::string(s != nullptr ? s : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    err = db_error(d->db);
    return nullptr;
  }

  if (sqlite3_prepare_v3(d->db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &d->upsert, nullptr) !=
      SQLITE_OK) {
    err = db_error(d->db);
    return nullptr;
  }
  mirror = std::move(loaded);
  return d;
}

namespace {

/// Renames `path` (and its -wal/-shm companions) to the first free "<path>.damaged-<n>".
/// Returns the new name, or "" when it could not be moved.
std::string move_aside(const std::string& path, std::string& err) {
  std::error_code ec;
  for (int n = 1; n < 10000; ++n) {
    std::string aside = path + ".damaged-" + std::to_string(n);
    if (fs::exists(aside, ec) || fs::exists(aside + "-wal", ec)) continue;
    fs::rename(path, aside, ec);
    if (ec && fs::exists(path)) {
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

/// A missing or empty file is a new store; anything else must start with SQLite's magic.
bool has_database_header(const std::string& path, std::string& err) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  if (!fs::is_regular_file(path, ec)) {
    err = "it is not a regular file";
    return false;
  }
  if (fs::file_size(path, ec) == 0 && !ec) return true;
  static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  char head[16] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    err = "it cannot be read";
    return false;
  }
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0) {
    err = "file is not a database";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<SqliteSaveStore> SqliteSaveStore::open(const std::string& path, Log* log) {
  std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore());
  store->path_ = path;
  store->log_ = log;

  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);

  std::string err;
  if (!has_database_header(path, err)) {
    // Not opened at all: SQLite would delete a -wal/-shm next to a file it cannot read.
  } else {
    store->db_ = Db::open(path, store->mirror_, err);
    if (store->db_) return store;
  }

  std::string move_err;
  std::string aside = move_aside(path, move_err);
  if (aside.empty()) {
    report_error(log, "Save store: " + path + " is unusable (" + err +
                          ") and could not be moved (" + move_err +
                          "); progress will not be saved this session");
    return store;
  }
  std::string fresh_err;
  store->mirror_.clear();
  store->db_ = Db::open(path, store->mirror_, fresh_err);
  if (store->db_) {
    report_error(log, "Save store: " + path + " was damaged (" + err + "); moved it to " + aside +
                          " and started with empty progress");
  } else {
    report_error(log, "Save store: " + path + " was damaged (" + err + "); moved it to " + aside +
                          ", but a new store could not be created (" + fresh_err +
                          "); progress will not be saved this session");
  }
  return store;
}

SqliteSaveStore::~SqliteSaveStore() = default;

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

namespace {

/// One autocommitted upsert; returns "" on success, else the reason.
std::string write_row(sqlite3_stmt* st, sqlite3* db, std::string_view key, const int* ivalue,
                      std::string_view svalue) {
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (ivalue != nullptr) {
    sqlite3_bind_int(st, 2, *ivalue);
    sqlite3_bind_null(st, 3);
  } else {
    sqlite3_bind_null(st, 2);
    sqlite3_bind_text(st, 3, svalue.data(), static_cast<int>(svalue.size()), SQLITE_STATIC);
  }
  int rc = sqlite3_step(st);
  std::string err = rc == SQLITE_DONE ? "" : db_error(db);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return err;
}

}  // namespace

// A failed write is logged and the value still goes to the mirror: the session goes on with
// what the player did, and the error line says it was not kept.
void SqliteSaveStore::set_int(std::string_view key, int value) {
  std::string err = db_ ? write_row(db_->upsert, db_->db, key, &value, {}) : "no database";
  if (!err.empty())
    report_error(
        log_, "Save store: could not write \"" + std::string(key) + "\" to " + path_ + ": " + err);
  put_value(mirror_, key, value);
}

void SqliteSaveStore::set_string(std::string_view key, std::string_view value) {
  std::string err = db_ ? write_row(db_->upsert, db_->db, key, nullptr, value) : "no database";
  if (!err.empty())
    report_error(
        log_, "Save store: could not write \"" + std::string(key) + "\" to " + path_ + ": " + err);
  put_value(mirror_, key, std::string(value));
}

std::string default_save_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "stuntcar").string();
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0')
    return (fs::path(home) / ".local" / "share" / "stuntcar").string();
  return (fs::current_path() / "stuntcar-data").string();
}

}  // namespace engine
