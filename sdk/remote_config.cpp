/*
 * Converts config values to and from text, and simulates a remote-config service whose answers
 * steer() sets. A value travels in stages: steer() puts it in steering_.server_values, a
 * successful fetch copies the whole set to fetched_, and activation moves that to active_, where
 * raw_value() finds it ahead of the defaults. Until activation a fetched value stays invisible to
 * readers. Callbacks are handed to calls_ with a delay, and a fetch takes its result from
 * steering_ when it finishes, not when it starts.
 */
#include "sdk/remote_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

namespace sdk {

std::string_view dependency_status_name(DependencyStatus status) {
  // Indexed by enumerator value; steer() also matches its argument against these names, so a
  // changed spelling changes the accepted input.
  static constexpr std::array<std::string_view, 8> kNames = {
      "Available",           "UnavailableDisabled",   "UnavailableInvalid",
      "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
      "UnavailableUpdating", "UnavailableOther"};
  return kNames[static_cast<std::size_t>(status)];
}

namespace {
// The result is a view into the caller's text. The casts matter: std::isspace is undefined for
// negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
bool iequals(std::string_view a, std::string_view b) {
  // The size test must come first, since std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// Ignores case and outer spaces, so " Yes " is true; everything not listed is false, including "2"
// and empty text.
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
  // The whole text must be used up, so "12abc" is not taken as 12. What is no plain integer is
  // tried as a double: "3.7" gives 3, "1e3" gives 1000 and "12abc" ends as 0.
  if (ec == std::errc() && p == text.data() + text.size()) return v;
  const double d = config_to_double(text);
  // Casting a double outside the range of long is undefined, so such values give 0, as do
  // infinities and NaN. The comparison is >= because the largest 64-bit long rounds up to 2^63 as
  // a double, which no longer fits.
  if (!std::isfinite(d) || d >= static_cast<double>(std::numeric_limits<long>::max()) ||
      d <= static_cast<double>(std::numeric_limits<long>::min()))
    return 0;
  return static_cast<long>(d);
}

double config_to_double(std::string_view text) {
  text = trim(text);
  double v = 0.0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing characters, empty text and out-of-range numbers such as "1e999" all give 0.0. So does
  // "+5", because std::from_chars takes no leading plus sign.
  return ec == std::errc() && p == text.data() + text.size() ? v : 0.0;
}

std::string config_to_text(const ConfigValue& value) {
  struct {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(long l) const { return std::to_string(l); }
    // Writes the shortest digits that read back as the same double, independent of locale: 0.1
    // becomes "0.1", and config_to_double restores it exactly.
    std::string operator()(double d) const {
      std::array<char, 64> buf{};
      auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
      return ec == std::errc() ? std::string(buf.data(), p) : std::string("0");
    }
    std::string operator()(const std::string& s) const { return s; }
  } visitor;
  return std::visit(visitor, value);
}

std::string_view fetch_status_name(FetchStatus status) {
  static constexpr std::array<std::string_view, 5> kNames = {"success", "throttled", "error",
                                                             "invalid", "pending"};
  return kNames[static_cast<std::size_t>(status)];
}

// An unknown name gives -1, which sets it apart from a known call that was never made (0).
long RemoteConfigSteering::calls(std::string_view call) const {
  if (call == "dependency") return counts.dependency;
  if (call == "defaults") return counts.defaults;
  if (call == "fetch") return counts.fetch;
  if (call == "activate") return counts.activate;
  return -1;
}

// --- sandbox ---------------------------------------------------------------------------------

namespace {

// Both spellings are accepted as input; task_outcome_name() writes "cancelled".
constexpr std::pair<std::string_view, TaskOutcome> kOutcomeWords[] = {
    {"completed", TaskOutcome::Completed},
    {"faulted", TaskOutcome::Faulted},
    {"cancelled", TaskOutcome::Canceled},
    {"canceled", TaskOutcome::Canceled}};

constexpr std::string_view task_outcome_name(TaskOutcome outcome) {
  return outcome == TaskOutcome::Completed ? "completed"
         : outcome == TaskOutcome::Faulted ? "faulted"
                                           : "cancelled";
}

}  // namespace

// calls_ takes its clock from host_, since the parameter has been moved from by then; host_ must
// therefore be declared before calls_.
SandboxRemoteConfig::SandboxRemoteConfig(SandboxHost host, RemoteConfigSteering& steering)
    : host_(std::move(host)), steering_(steering), calls_(host_.now) {}

void SandboxRemoteConfig::log(const std::string& text) const {
  if (host_.log) host_.log("SandboxRemoteConfig --> " + text);
}

void SandboxRemoteConfig::check_dependencies(std::function<void(DependencyStatus)> done) {
  ++steering_.counts.dependency;
  // Read at the time of the call, so steering the dependency afterwards does not alter an answer
  // already on its way.
  const DependencyStatus status = steering_.dependency;
  log("dependency check: " + std::string(dependency_status_name(status)));
  calls_.add(0.0, [done = std::move(done), status] {
    if (done) done(status);
  });
}

void SandboxRemoteConfig::set_report_uncaught_exceptions_as_fatal(bool on) {
  fatal_exceptions_ = on;
  log(std::string("crash reporter: uncaught exceptions fatal ") + (on ? "on" : "off"));
}

void SandboxRemoteConfig::set_defaults(
    const std::vector<std::pair<std::string, ConfigValue>>& defaults, std::function<void()> done) {
  ++steering_.counts.defaults;
  // Merges into the earlier defaults: a repeated key is overwritten, others stay. raw_value() sees
  // the new defaults at once, before done runs.
  for (const auto& [key, value] : defaults) defaults_[key] = config_to_text(value);
  calls_.add(0.0, [done = std::move(done)] {
    if (done) done();
  });
}

void SandboxRemoteConfig::fetch(std::chrono::seconds cache_expiration,
                                std::function<void(TaskOutcome)> done) {
  ++steering_.counts.fetch;
  start_fetch(cache_expiration, std::move(done));
}

void SandboxRemoteConfig::start_fetch(std::chrono::seconds cache_expiration,
                                      std::function<void(TaskOutcome)> done) {
  // With an expiration of 3600 s and a success 100 s ago, the fetch completes without contacting
  // the steered server or touching info_. An expiration of zero always starts a real fetch.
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

// The task outcome and the last-fetch status are steered separately, so a task may complete while
// the status reports a failure.
void SandboxRemoteConfig::finish_fetch(std::function<void(TaskOutcome)> done) {
  const auto wall = host_.wall ? host_.wall() : std::chrono::system_clock::now();
  switch (steering_.fetch_status) {
    case FetchStatus::Success:
      // Replaces any snapshot still waiting for activation. Only this case stores values or
      // restarts the cache period; the failures leave an earlier snapshot and its success time in
      // place.
      fetched_ = Values(steering_.server_values.begin(), steering_.server_values.end());
      info_.status = LastFetchStatus::Success;
      info_.fetch_time = wall;
      last_success_at_ = calls_.now();
      break;
    case FetchStatus::Throttled:
      info_.status = LastFetchStatus::Failure;
      info_.failure_reason = FetchFailureReason::Throttled;
      info_.throttled_end_time = wall + kThrottleFor;
      break;
    case FetchStatus::Error:
      info_.status = LastFetchStatus::Failure;
      info_.failure_reason = FetchFailureReason::Error;
      break;
    case FetchStatus::Invalid:
      info_.status = LastFetchStatus::Failure;
      info_.failure_reason = FetchFailureReason::Invalid;
      break;
    // The status stays pending, yet done still runs below with the steered outcome.
    case FetchStatus::Pending:
      info_.status = LastFetchStatus::Pending;
      break;
  }
  const TaskOutcome outcome = steering_.fetch_outcome;
  log("fetch " + std::string(task_outcome_name(outcome)) + ", last fetch " +
      std::string(fetch_status_name(steering_.fetch_status)));
  if (done) done(outcome);
}

void SandboxRemoteConfig::activate(std::function<void(bool)> done) {
  ++steering_.counts.activate;
  start_activate(std::move(done));
}

void SandboxRemoteConfig::start_activate(std::function<void(bool)> done) {
  calls_.add(0.0, [this, done = std::move(done)] {
    // Checked when the queued call runs, so a fetch that finishes before then is included.
    // Activating again without a new successful fetch reports false.
    const bool changed = fetched_.has_value();
    if (changed) {
      // The active set is replaced, not merged: a key the new snapshot lacks falls back to its
      // default.
      active_ = std::move(*fetched_);
      fetched_.reset();
    }
    if (done) done(changed);
  });
}

void SandboxRemoteConfig::fetch_and_activate(std::function<void(TaskOutcome, bool)> done) {
  // One call that asks for both: counted under fetch and under activate.
  ++steering_.counts.fetch;
  // Counted even if the fetch then fails and nothing is activated. The start_ functions are used
  // below because fetch() and activate() would count again.
  ++steering_.counts.activate;
  start_fetch(std::chrono::seconds(0), [this, done = std::move(done)](TaskOutcome outcome) mutable {
    // Only the task outcome decides. A completed task whose status is a failure still goes on to
    // activation, which reports false unless an earlier snapshot was waiting.
    if (outcome != TaskOutcome::Completed) {
      if (done) done(outcome, false);
      return;
    }
    start_activate([outcome, done = std::move(done)](bool changed) {
      if (done) done(outcome, changed);
    });
  });
}

// An active value hides the default, even when it is empty text; nullopt means that neither set
// has the key.
std::optional<std::string> SandboxRemoteConfig::raw_value(std::string_view key) const {
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return std::nullopt;
}

// Returns false and fills error when the event or its arguments are not understood; error is left
// untouched on success. Only steering_ changes, so values already fetched or active stay as they
// are.
bool SandboxRemoteConfig::steer(std::string_view event, const std::vector<std::string>& args,
                                std::string& error) {
  if (event == "set") {
    if (args.size() != 2) {
      error = "expected KEY VALUE";
      return false;
    }
    steering_.server_values[args[0]] = args[1];
    return true;
  }
  if (event == "unset") {
    if (args.size() != 1) {
      error = "expected KEY";
      return false;
    }
    // Erasing an absent key is accepted too. Readers keep the old value until another successful
    // fetch is activated.
    steering_.server_values.erase(args[0]);
    return true;
  }
  if (event == "dependency") {
    // "fail" alone answers UnavailableMissing; a status name may say which failure.
    if (args.size() == 1 && args[0] == "ok") {
      steering_.dependency = DependencyStatus::Available;
      return true;
    }
    if (!args.empty() && args.size() <= 2 && args[0] == "fail") {
      if (args.size() == 1) {
        steering_.dependency = DependencyStatus::UnavailableMissing;
        return true;
      }
      // Starts at 1 to leave out Available, so "fail Available" is refused.
      for (int i = 1; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i)
        if (dependency_status_name(static_cast<DependencyStatus>(i)) == args[1]) {
          steering_.dependency = static_cast<DependencyStatus>(i);
          return true;
        }
    }
    error = "expected ok, or fail [UnavailableMissing|UnavailableDisabled|...]";
    return false;
  }
  if (event == "fetch") {
    // The earlier one-word forms stay: ok, fail, throttle.
    static constexpr std::tuple<std::string_view, TaskOutcome, FetchStatus> kShort[] = {
        {"ok", TaskOutcome::Completed, FetchStatus::Success},
        {"fail", TaskOutcome::Faulted, FetchStatus::Error},
        {"throttle", TaskOutcome::Faulted, FetchStatus::Throttled}};
    // One word sets both halves: "throttle" gives a faulted task and a throttled status.
    if (args.size() == 1)
      for (const auto& [word, outcome, status] : kShort)
        if (args[0] == word) {
          steering_.fetch_outcome = outcome;
          steering_.fetch_status = status;
          return true;
        }
    // Two words set the halves freely, as in "completed throttled". If either word is unknown,
    // nothing is changed and control falls through to the error.
    if (args.size() == 2)
      for (const auto& [word, outcome] : kOutcomeWords)
        if (args[0] == word)
          for (int i = 0; i <= static_cast<int>(FetchStatus::Pending); ++i)
            if (fetch_status_name(static_cast<FetchStatus>(i)) == args[1]) {
              steering_.fetch_outcome = outcome;
              steering_.fetch_status = static_cast<FetchStatus>(i);
              return true;
            }
    error =
        "expected completed|faulted|cancelled success|throttled|error|invalid|pending, or ok, "
        "fail, throttle";
    return false;
  }
  error = "unknown remoteconfig event '" + std::string(event) + "'";
  return false;
}

}  // namespace sdk
