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

class SandboxLedger;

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

/// Test-mode service: the "server" values and how fetches end come from the SandboxLedger
/// (steered by tests and scenarios); a fetch takes kFetchSeconds of real time.
class SandboxRemoteConfig final : public RemoteConfig {
 public:
  static constexpr double kFetchSeconds = 0.3;
  static constexpr std::chrono::hours kThrottleFor{1};

  /// `ledger` (the server's values and how fetches end) must outlive the sandbox.
  SandboxRemoteConfig(SandboxHost host, const SandboxLedger& ledger);

  void check_dependencies(std::function<void(DependencyStatus)> done) override;
  void set_report_uncaught_exceptions_as_fatal(bool on) override { fatal_exceptions_ = on; }
  void set_defaults(const std::vector<std::pair<std::string, ConfigValue>>& defaults,
                    std::function<void()> done = {}) override;
  void fetch(std::chrono::seconds cache_expiration,
             std::function<void(TaskOutcome)> done = {}) override;
  void activate(std::function<void(bool)> done = {}) override;
  void fetch_and_activate(std::function<void(TaskOutcome, bool)> done = {}) override;
  FetchInfo info() const override { return info_; }
  std::optional<std::string> raw_value(std::string_view key) const override;

  void tick() { calls_.tick(); }
  bool reports_uncaught_exceptions_as_fatal() const { return fatal_exceptions_; }
  int fetch_count() const { return fetches_; }

 private:
  using Values = std::map<std::string, std::string, std::less<>>;
  void finish_fetch(std::function<void(TaskOutcome)> done);

  SandboxHost host_;
  const SandboxLedger& ledger_;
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
