// The remote-configuration service as the game sees it, and its sandbox back-end.
//
// Values live as text, as the service keeps them; the typed getters convert with the
// service's own rules (config_to_bool and friends). Reads answer the activated fetched value,
// else the registered default, else the type's zero. Continuations run on the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sdk/sandbox_clock.h"

namespace sdk {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther
};
std::string_view dependency_status_name(DependencyStatus status);

/// How the last fetch ended. Pending until the first fetch ends and while one is running.
enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
/// How an asynchronous task ended.
enum class TaskOutcome { Completed, Faulted, Canceled };

struct FetchInfo {
  LastFetchStatus status = LastFetchStatus::Pending;
  FetchFailureReason failure_reason = FetchFailureReason::Invalid;
  std::chrono::system_clock::time_point fetch_time{};  ///< of the last successful fetch
  std::chrono::system_clock::time_point throttled_end_time{};
};

/// A default as the game registers it.
using ConfigValue = std::variant<bool, long, double, std::string>;

/// The service's conversions from its stored text.
bool config_to_bool(std::string_view text);      ///< "true", "1", "yes", "on", ... (any case)
long config_to_long(std::string_view text);      ///< integer; a decimal is cut toward zero; else 0
double config_to_double(std::string_view text);  ///< else 0
std::string config_to_text(const ConfigValue& value);

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;

  /// Checks the service's platform dependencies; `done` gets the status.
  virtual void check_dependencies(std::function<void(DependencyStatus)> done) = 0;
  /// The crash reporter's option that reports uncaught exceptions as fatal.
  virtual void set_report_uncaught_exceptions_as_fatal(bool on) = 0;
  /// Registers defaults (in force at once); `done` runs later.
  virtual void set_defaults(const std::vector<std::pair<std::string, ConfigValue>>& defaults,
                            std::function<void()> done = {}) = 0;
  /// Fetches the server's values without activating them. A cache younger than
  /// `cache_expiration` answers instead of the server.
  virtual void fetch(std::chrono::seconds cache_expiration,
                     std::function<void(TaskOutcome)> done = {}) = 0;
  /// Makes the last fetched values the ones read; `done(true)` if anything new was activated.
  virtual void activate(std::function<void(bool)> done = {}) = 0;
  /// Fetch (no cache) then activate.
  virtual void fetch_and_activate(std::function<void(TaskOutcome, bool)> done = {}) = 0;
  virtual FetchInfo info() const = 0;

  /// The stored text for a key, if the key has a value or default.
  virtual std::optional<std::string> raw_value(std::string_view key) const = 0;

  bool get_bool(std::string_view key) const { return config_to_bool(raw_value(key).value_or("")); }
  long get_long(std::string_view key) const { return config_to_long(raw_value(key).value_or("")); }
  double get_double(std::string_view key) const {
    return config_to_double(raw_value(key).value_or(""));
  }
  std::string get_string(std::string_view key) const { return raw_value(key).value_or(""); }
};

/// How the sandbox's fetches end, as the last-fetch information then reads: success,
/// failure with reason throttled / error / invalid, or still pending.
enum class FetchStatus { Success, Throttled, Error, Invalid, Pending };
std::string_view fetch_status_name(FetchStatus status);  ///< "success", "throttled", ...

/// What steering set and what the service was asked; the owner keeps it across relaunches
/// (it stands for the config server, not for the device).
struct RemoteConfigSteering {
  /// The values the server hands out.
  std::map<std::string, std::string, std::less<>> server_values;
  /// What the dependency check answers.
  DependencyStatus dependency = DependencyStatus::Available;
  /// How later fetches end: the task's outcome and the last-fetch status they leave.
  TaskOutcome fetch_outcome = TaskOutcome::Completed;
  FetchStatus fetch_status = FetchStatus::Success;

  struct Counts {
    long dependency = 0, defaults = 0, fetch = 0, activate = 0;
  } counts;

  /// "dependency", "defaults", "fetch", "activate"; -1 for any other name.
  long calls(std::string_view call) const;
};

/// No remote-configuration service in this build: it records nothing (every key reads as
/// absent: false, 0, "") and every asynchronous call answers at once, inside the call, with the
/// failing outcome (dependencies UnavailableMissing, fetches Faulted, activations false), so no
/// caller waits for an answer that never comes.
class NullRemoteConfig final : public RemoteConfig {
 public:
  void check_dependencies(std::function<void(DependencyStatus)> done) override {
    if (done) done(DependencyStatus::UnavailableMissing);
  }
  void set_report_uncaught_exceptions_as_fatal(bool) override {}
  void set_defaults(const std::vector<std::pair<std::string, ConfigValue>>&,
                    std::function<void()> done = {}) override {
    if (done) done();
  }
  void fetch(std::chrono::seconds, std::function<void(TaskOutcome)> done = {}) override {
    if (done) done(TaskOutcome::Faulted);
  }
  void activate(std::function<void(bool)> done = {}) override {
    if (done) done(false);
  }
  void fetch_and_activate(std::function<void(TaskOutcome, bool)> done = {}) override {
    if (done) done(TaskOutcome::Faulted, false);
  }
  FetchInfo info() const override {
    FetchInfo i;
    i.status = LastFetchStatus::Failure;
    i.failure_reason = FetchFailureReason::Error;
    return i;
  }
  std::optional<std::string> raw_value(std::string_view) const override { return std::nullopt; }
};

/// Test-mode service: the "server" values and how calls end come from a RemoteConfigSteering
/// (steered by tests and scenarios); a fetch takes kFetchSeconds of real time. The task
/// outcome decides what the continuation gets; the fetch status decides the last-fetch
/// information and whether the server values were taken (success only). Fetch-and-activate
/// activates only after a completed fetch. Continuations run from tick(), never inside the
/// call.
class SandboxRemoteConfig final : public RemoteConfig {
 public:
  static constexpr double kFetchSeconds = 0.3;
  static constexpr std::chrono::hours kThrottleFor{1};

  /// `steering` (the server's values, how calls end, the counts) must outlive the sandbox.
  SandboxRemoteConfig(SandboxHost host, RemoteConfigSteering& steering);

  void check_dependencies(std::function<void(DependencyStatus)> done) override;
  void set_report_uncaught_exceptions_as_fatal(bool on) override;
  void set_defaults(const std::vector<std::pair<std::string, ConfigValue>>& defaults,
                    std::function<void()> done = {}) override;
  void fetch(std::chrono::seconds cache_expiration,
             std::function<void(TaskOutcome)> done = {}) override;
  void activate(std::function<void(bool)> done = {}) override;
  void fetch_and_activate(std::function<void(TaskOutcome, bool)> done = {}) override;
  FetchInfo info() const override { return info_; }
  std::optional<std::string> raw_value(std::string_view key) const override;

  void tick() { calls_.tick(); }
  /// The crash reporter's option as the game last set it (false until set).
  bool reports_uncaught_exceptions_as_fatal() const { return fatal_exceptions_; }
  /// Fetches this instance sent to the server (answers from the cache not included).
  int fetch_count() const { return fetches_; }

  // --- steering: `sdk remoteconfig EVENT ARGS` -----------------------------------------------
  bool steer(std::string_view event, const std::vector<std::string>& args, std::string& error);
  long calls(std::string_view call) const { return steering_.calls(call); }

 private:
  using Values = std::map<std::string, std::string, std::less<>>;
  void log(const std::string& text) const;
  void start_fetch(std::chrono::seconds cache_expiration, std::function<void(TaskOutcome)> done);
  void finish_fetch(std::function<void(TaskOutcome)> done);
  void start_activate(std::function<void(bool)> done);

  SandboxHost host_;
  RemoteConfigSteering& steering_;
  DelayedCalls calls_;
  Values defaults_;
  Values active_;
  std::optional<Values> fetched_;  ///< fetched and not yet activated
  FetchInfo info_;
  std::optional<double> last_success_at_;  ///< real seconds, for the cache expiry
  bool fatal_exceptions_ = false;
  int fetches_ = 0;
};

}  // namespace sdk
