/*
 * Stands between SQLite and its default VFS, forwarding calls to the real one unless the current
 * plan answers first. Opening a file builds a small shim whose method table points back here, with
 * the real file placed behind it in the same block. Writes, truncates and syncs pass through one
 * counter that decides whether they go on, fail or vanish. The plan, the count and the crash flag
 * are process-wide and unlocked, so change the plan while no other thread is using SQLite. Install
 * before opening the database under test, because a connection keeps the VFS it was opened with.
 */
#include "tests/support/fault_vfs.h"

#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace fault_vfs {

namespace {

// Null until install() runs, so it doubles as the installed flag.
sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointer it is given at registration, so this must live as long as the process.
sqlite3_vfs g_vfs;
Plan g_plan;
long g_points = 0;
bool g_crashed = false;

// SQLite hands back a sqlite3_file pointer that is cast to this type, so base must stay the first
// member.
struct File {
  sqlite3_file base;
  // Points into the same allocation, so it is never freed separately.
  sqlite3_file* real;
  bool main_db;
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
bool is_main(sqlite3_file* f) { return reinterpret_cast<File*>(f)->main_db; }

/// Counts a write point and says what to do with it: SQLITE_OK to do it, -1 to drop it
/// (crashed), or the error to return.
int next_write_point() {
  // Points after the crash are neither delayed nor counted, so the count stops at the one that
  // crashed.
  if (g_crashed) return -1;
  if (g_plan.delay_us > 0) usleep(static_cast<useconds_t>(g_plan.delay_us));
  const long n = ++g_points;
  if (g_plan.at <= 0 || n < g_plan.at) return SQLITE_OK;
  switch (g_plan.write) {
    case Plan::Write::Normal:
      return SQLITE_OK;
    case Plan::Write::Crash:
      g_crashed = true;
      return -1;
    case Plan::Write::Fail:
      // With at = 3 and count = 2, points 3 and 4 give 0 and 1 and fail, while point 5 gives 2 and
      // passes. Subtracting avoids the overflow that at + count could hit with a huge count.
      return n - g_plan.at < g_plan.count ? g_plan.error : SQLITE_OK;
  }
  return SQLITE_OK;
}

int x_close(sqlite3_file* f) {
  sqlite3_file* r = real_of(f);
  return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int x_read(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  if (is_main(f) && g_plan.read_error != 0) return g_plan.read_error;
  return real_of(f)->pMethods->xRead(real_of(f), buf, amt, off);
}
int x_write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  const int what = next_write_point();
  // A dropped write reports success, so SQLite carries on while the file keeps its old contents.
  if (what == -1) return SQLITE_OK;
  if (what != SQLITE_OK) return what;
  return real_of(f)->pMethods->xWrite(real_of(f), buf, amt, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  const int what = next_write_point();
  if (what == -1) return SQLITE_OK;
  // A full disk is passed on as it is; other codes become the I/O error specific to truncation, so
  // SQLITE_IOERR_WRITE arrives as SQLITE_IOERR_TRUNCATE.
  if (what != SQLITE_OK) return what == SQLITE_FULL ? what : SQLITE_IOERR_TRUNCATE;
  return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
  const int what = next_write_point();
  if (what == -1) return SQLITE_OK;
  if (what != SQLITE_OK) return what == SQLITE_FULL ? what : SQLITE_IOERR_FSYNC;
  return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
  return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int x_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int x_unlock(sqlite3_file* f, int level) {
  return real_of(f)->pMethods->xUnlock(real_of(f), level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
  return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  if (g_plan.shm_error != 0) return g_plan.shm_error;
  return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int x_shm_unmap(sqlite3_file* f, int delete_flag) {
  return real_of(f)->pMethods->xShmUnmap(real_of(f), delete_flag);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
  return real_of(f)->pMethods->xFetch(real_of(f), off, amt, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return real_of(f)->pMethods->xUnfetch(real_of(f), off, p);
}

// Entries are positional and must follow the order of sqlite3_io_methods. Version 3 promises
// shared memory and xFetch, which are forwarded unchecked, so the wrapped VFS must have them.
const sqlite3_io_methods kMethods = {
    3,           x_close,   x_read,     x_write,          x_truncate,     x_sync,
    x_file_size, x_lock,    x_unlock,   x_check_reserved, x_file_control, x_sector_size,
    x_device,    x_shm_map, x_shm_lock, x_shm_barrier,    x_shm_unmap,    x_fetch,
    x_unfetch,
};

// Rounded up to 16 to keep the real file aligned: a 24-byte File gives 39 / 16 * 16 = 32.
constexpr std::size_t kRealOffset = (sizeof(File) + 15) / 16 * 16;

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  File* file = reinterpret_cast<File*>(f);
  // SQLite calls xClose after a failed open if this is set, so it must be null before the early
  // return below.
  file->base.pMethods = nullptr;
  file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
  file->main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  if (file->main_db && g_plan.open_error != 0) return g_plan.open_error;
  // CREATE is only valid with READWRITE, so both go together.
  if (g_plan.read_only && (flags & SQLITE_OPEN_READWRITE) != 0) {
    flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    flags |= SQLITE_OPEN_READONLY;
  }
  const int rc = g_real->xOpen(g_real, name, file->real, flags, out_flags);
  // Tests the real method table, not rc: a failed open that still set it needs its close
  // forwarded.
  if (file->real->pMethods != nullptr) file->base.pMethods = &kMethods;
  return rc;
}
int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
  // A journal deleted after the crash must survive for recovery to find. Deletes are not write
  // points.
  if (g_crashed) return SQLITE_OK;
  return g_real->xDelete(g_real, name, sync_dir);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_real->xAccess(g_real, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void x_dl_error(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*x_dl_sym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return g_real->xDlSym(g_real, h, sym);
}
void x_dl_close(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int x_randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int x_sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int x_current_time(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int x_last_error(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int x_current_time64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_real->xCurrentTimeInt64(g_real, out);
}
int x_set_syscall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr p) {
  return g_real->xSetSystemCall(g_real, name, p);
}
sqlite3_syscall_ptr x_get_syscall(sqlite3_vfs*, const char* name) {
  return g_real->xGetSystemCall(g_real, name);
}
const char* x_next_syscall(sqlite3_vfs*, const char* name) {
  return g_real->xNextSystemCall(g_real, name);
}

}  // namespace

void install() {
  // A second pass would find this wrapper as the default and make it forward to itself endlessly.
  if (g_real != nullptr) return;
  g_real = sqlite3_vfs_find(nullptr);
  std::memset(&g_vfs, 0, sizeof g_vfs);
  g_vfs.iVersion = 3;
  // SQLite allocates this many bytes per file, which must hold the shim and the real file behind
  // it.
  g_vfs.szOsFile = static_cast<int>(kRealOffset) + g_real->szOsFile;
  g_vfs.mxPathname = g_real->mxPathname;
  g_vfs.zName = "fault";
  g_vfs.xOpen = x_open;
  g_vfs.xDelete = x_delete;
  g_vfs.xAccess = x_access;
  g_vfs.xFullPathname = x_full_pathname;
  g_vfs.xDlOpen = x_dl_open;
  g_vfs.xDlError = x_dl_error;
  g_vfs.xDlSym = x_dl_sym;
  g_vfs.xDlClose = x_dl_close;
  g_vfs.xRandomness = x_randomness;
  g_vfs.xSleep = x_sleep;
  g_vfs.xCurrentTime = x_current_time;
  g_vfs.xGetLastError = x_last_error;
  g_vfs.xCurrentTimeInt64 = x_current_time64;
  g_vfs.xSetSystemCall = x_set_syscall;
  g_vfs.xGetSystemCall = x_get_syscall;
  g_vfs.xNextSystemCall = x_next_syscall;
  sqlite3_vfs_register(&g_vfs, 1);
}

void set_plan(const Plan& plan) {
  // Files already open follow the new plan too, except for what is decided at open. Clearing the
  // crash lets their writes through again, so close a crashed connection first.
  g_plan = plan;
  g_points = 0;
  g_crashed = false;
}

long write_points() { return g_points; }
bool crashed() { return g_crashed; }

}  // namespace fault_vfs
