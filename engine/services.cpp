// Log, analytics, platform, wall clock, random numbers and the main-thread queue.
#include "engine/services.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

// --- Log ------------------------------------------------------------------------------------

namespace {
const char* level_name(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  // Reached only when the value is none of the four enumerators, for example one cast from an
  // integer.
  return "info";
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  Line line{level, std::string(text)};
  if (echo_) std::fprintf(stderr, "[%s] %s\n", level_name(level), line.text.c_str());
  // The listener sees the line before it is kept, so a listener that logs cannot invalidate it.
  if (listener_) listener_(line);
  // Counted after the listener returns, so a listener that reads written() does not find the
  // current line in it yet. If the listener logs, its own line is counted and kept ahead of this
  // one.
  ++written_;
  lines_.push_back(std::move(line));
  while (lines_.size() > capacity_) lines_.pop_front();
}

void Log::set_capacity(std::size_t n) {
  // Zero is raised to one, so the trimming in write() always leaves the newest line in place.
  capacity_ = n < 1 ? 1 : n;
  while (lines_.size() > capacity_) lines_.pop_front();
}

bool Log::contains(std::string_view needle) const {
  for (const Line& l : lines_)
    if (l.text.find(needle) != std::string::npos) return true;
  return false;
}

// Counts matching lines, not occurrences: a line holding the needle twice adds one. Dropped and
// cleared lines are not searched.
std::size_t Log::count(std::string_view needle) const {
  std::size_t n = 0;
  for (const Line& l : lines_)
    if (l.text.find(needle) != std::string::npos) ++n;
  return n;
}

// --- Analytics ------------------------------------------------------------------------------

void Analytics::custom_event(std::string_view name) {
  bool found = false;
  // Linear search over the distinct names. These totals are separate from lines_, so trimming old
  // JSON lines never lowers a count.
  for (auto& [n, count] : customs_)
    if (n == name) {
      ++count;
      found = true;
      break;
    }
  if (!found) customs_.emplace_back(std::string(name), 1);
  nlohmann::json j;
  j["event"] = "custom";
  j["name"] = std::string(name);
  emit(j.dump());
}

void Analytics::level_complete(std::string_view level_name, int level_index) {
  ++level_completes_;
  nlohmann::json j;
  j["event"] = "level_complete";
  j["level_name"] = std::string(level_name);
  j["level_index"] = level_index;
  emit(j.dump());
}

std::size_t Analytics::custom_count(std::string_view name) const {
  for (auto& [n, count] : customs_)
    if (n == name) return count;
  return 0;
}

void Analytics::emit(std::string line) {
  if (!path_.empty()) {
    // Opened and closed for each event, so the line is flushed before emit() returns. If the file
    // cannot be opened, the event is still kept in memory.
    std::ofstream out(path_, std::ios::app);
    if (out) out << line << '\n';
  }
  // The move empties `line`, so it has to follow the file write.
  lines_.push_back(std::move(line));
  while (lines_.size() > kKeptLines) lines_.pop_front();
}

// --- Platform -------------------------------------------------------------------------------

void Platform::open_url(std::string_view url) {
  opened_urls_.emplace_back(url);
  if (url_opener_) url_opener_(opened_urls_.back());
}

// --- WallClock ------------------------------------------------------------------------------

WallClock::time_point WallClock::now_utc() const {
  const time_point base = fixed_ ? *fixed_ : std::chrono::system_clock::now();
  // The offset also applies to a frozen clock: fixed at 12:00 and advanced by 3600 seconds, it
  // reads 13:00.
  return base + offset_;
}

long WallClock::utc_offset_seconds() const {
  if (utc_offset_override_) return *utc_offset_override_;
  // Uses the shifted time, so advancing the clock across a daylight saving change can alter the
  // result.
  const std::time_t t = std::chrono::system_clock::to_time_t(now_utc());
  std::tm local{};
  localtime_r(&t, &local);
  // Seconds east of UTC: 7200 for a zone two hours ahead.
  return local.tm_gmtoff;
}

// --- Random ---------------------------------------------------------------------------------

int Random::range(int min, int max_exclusive) {
  // An empty range draws nothing, so the generator's sequence does not advance.
  if (max_exclusive <= min) return min;
  // The distribution includes both ends, hence the minus one: range(0, 3) yields 0, 1 or 2.
  std::uniform_int_distribution<long long> d(min, static_cast<long long>(max_exclusive) - 1);
  return static_cast<int>(d(gen_));
}

float Random::value01() {
  // Shares gen_ with range(), so for a given seed the results depend on the order of calls to
  // both.
  std::uniform_real_distribution<float> d(0.f, 1.f);
  return d(gen_);
}

// --- MainThreadQueue ------------------------------------------------------------------------

void MainThreadQueue::post(std::function<void()> f) {
  // Calling an empty std::function throws, so it is refused here rather than failing later in
  // drain().
  if (!f) return;
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back(std::move(f));
}

void MainThreadQueue::drain() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty()) return;
    // The swap takes the whole batch in posting order and leaves pending_ with the emptied vector,
    // so the lock is held only briefly.
    running_.swap(pending_);
  }
  // Run outside the lock: a job may post more work (it runs next frame).
  for (auto& f : running_) f();
  running_.clear();
}

}  // namespace engine
