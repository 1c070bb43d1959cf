#include "sdk/remote_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "sdk/sandbox_ledger.h"

namespace sdk {

std::string_view dependency_status_name(DependencyStatus status) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "Available",           "UnavailableDisabled",   "UnavailableInvalid",
      "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
      "UnavailableUpdating", "UnavailableOther"};
  return kNames[static_cast<std::size_t>(status)];
}

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

bool config_to_bool(std::string_view text) {
  text = trim(text);
  for (std::string_view t : {"1", "true", "t", "yes", "y", "on"})
    if (iequals(text, t)) return true;
  return false;
}

long config_to_long(std::string_view text) {
  text = trim(text);
  long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc() && p == text.data() + text.size()) return v;
  const double d = config_to_double(text);
  if (!std::isfinite(d) || d >= static_cast<double>(std::numeric_limits<long>::max()) ||
      d <= static_cast<double>(std::numeric_limits<long>::min()))
    return 0;
  return static_cast<long>(d);
}

double config_to_double(std::string_view text) {
  text = trim(text);
  double v = 0.0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && p == text.data() + text.size() ? v : 0.0;
}

std::string config_to_text(const ConfigValue& value) {
  struct {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(long l) const { return std::to_string(l); }
    std::string operator()(double d) const {
      std::array<char, 64> buf{};
      auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
      return ec == std::errc() ? std::string(buf.data(), p) : std::string("0");
    }
    std::string operator()(const std::string& s) const { return s; }
  } visitor;
  return std::visit(visitor, value);
}

SandboxRemoteConfig::SandboxRemoteConfig(SandboxHost host, const SandboxLedger& ledger)
    : host_(std::move(host)), ledger_(ledger), calls_(host_.now) {}

void SandboxRemoteConfig::check_dependencies(std::function<void(DependencyStatus)> done) {
  calls_.add(0.0, [done = std::move(done)] {
    if (done) done(DependencyStatus::Available);
  });
}

void SandboxRemoteConfig::set_defaults(
    const std::vector<std::pair<std::string, ConfigValue>>& defaults, std::function<void()> done) {
  for (const auto& [key, value] : defaults) defaults_[key] = config_to_text(value);
  calls_.add(0.0, [done = std::move(done)] {
    if (done) done();
  });
}

void SandboxRemoteConfig::fetch(std::chrono::seconds cache_expiration,
                                std::function<void(TaskOutcome)> done) {
  const bool cache_fresh =
      last_success_at_ && cache_expiration.count() > 0 &&
      calls_.now() - *last_success_at_ < static_cast<double>(cache_expiration.count());
  if (cache_fresh) {
    calls_.add(0.0, [done = std::move(done)] {
      if (done) done(TaskOutcome::Completed);
    });
    return;
  }
  ++fetches_;
  info_.status = LastFetchStatus::Pending;
  calls_.add(kFetchSeconds, [this, done = std::move(done)]() mutable { finish_fetch(done); });
}

void SandboxRemoteConfig::finish_fetch(std::function<void(TaskOutcome)> done) {
  const SandboxLedger& ledger = ledger_;
  const auto wall = host_.wall ? host_.wall() : std::chrono::system_clock::now();
  TaskOutcome outcome = TaskOutcome::Completed;
  switch (ledger.fetch_outcome) {
    case FetchOutcome::Ok:
      fetched_ = Values(ledger.server_values.begin(), ledger.server_values.end());
      info_.status = LastFetchStatus::Success;
      info_.fetch_time = wall;
      last_success_at_ = calls_.now();
      break;
    case FetchOutcome::Fail:
      info_.status = LastFetchStatus::Failure;
      info_.failure_reason = FetchFailureReason::Error;
      outcome = TaskOutcome::Faulted;
      break;
    case FetchOutcome::Throttle:
      info_.status = LastFetchStatus::Failure;
      info_.failure_reason = FetchFailureReason::Throttled;
      info_.throttled_end_time = wall + kThrottleFor;
      outcome = TaskOutcome::Faulted;
      break;
  }
  if (done) done(outcome);
}

void SandboxRemoteConfig::activate(std::function<void(bool)> done) {
  calls_.add(0.0, [this, done = std::move(done)] {
    const bool changed = fetched_.has_value();
    if (changed) {
      active_ = std::move(*fetched_);
      fetched_.reset();
    }
    if (done) done(changed);
  });
}

void SandboxRemoteConfig::fetch_and_activate(std::function<void(TaskOutcome, bool)> done) {
  fetch(std::chrono::seconds(0), [this, done = std::move(done)](TaskOutcome outcome) mutable {
    if (outcome != TaskOutcome::Completed) {
      if (done) done(outcome, false);
      return;
    }
    activate([outcome, done = std::move(done)](bool changed) {
      if (done) done(outcome, changed);
    });
  });
}

std::optional<std::string> SandboxRemoteConfig::raw_value(std::string_view key) const {
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return std::nullopt;
}

}  // namespace sdk
