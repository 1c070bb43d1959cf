/*
 * Runs the start-up of remote configuration as a chain of callbacks: the dependency check leads to
 * registering the defaults, then to a fetch, and the end of the fetch to activation. Each step is
 * started by the one before it, so a failed check ends the chain with an error in the log. The
 * component keeps just the status of the check; the values stay in the service, where other code
 * reads them by key.
 */
#include "game/ads/RemoteConfig_FB_Script.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "sdk/services.h"

namespace {

sdk::RemoteConfig& service(engine::Engine& engine) { return sdk::services(engine).remote_config; }

// "2024-05-01 12:34:56 UTC": the service's times are wall-clock instants.
std::string utc_text(std::chrono::system_clock::time_point t) {
  // Fractions of a second are dropped. The text is 23 characters long, which fits the 32-byte
  // buffer; strftime returns 0 when a text does not fit, which would give an empty string.
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return std::string(buf, n);
}

}  // namespace

void RemoteConfig_FB_Script::Start() {
  engine().log().info("Starging");
  // Continuations hold a weak handle: a copy destroyed meanwhile is not called.
  engine::Handle<RemoteConfig_FB_Script> self(this);
  service(engine()).check_dependencies([self](sdk::DependencyStatus status) {
    if (RemoteConfig_FB_Script* s = self.get()) s->dependencies_checked(status);
  });
  engine().dont_destroy_on_load(game_object());
}

void RemoteConfig_FB_Script::dependencies_checked(sdk::DependencyStatus status) {
  dependencyStatus = status;
  if (status != sdk::DependencyStatus::Available) {
    engine().log().error(
        "RemoteConfig_FB_Script --> could not resolve all remote-config dependencies: " +
        std::string(sdk::dependency_status_name(status)));
    return;
  }
  engine().log().info("RemoteConfig_FB_Script --> remote-config service is ready");
  service(engine()).set_report_uncaught_exceptions_as_fatal(true);
  configure();
}

void RemoteConfig_FB_Script::configure() {
  engine::Log& log = engine().log();
  sdk::RemoteConfig& rc = service(engine());
  log.info("RemoteConfig !");
  // The second key is the one remotevaluehandlerbytimer waits for: it holds its countdown until
  // the key has a value, so without this default the timer would stay idle until a fetched value
  // arrived.
  const std::vector<std::pair<std::string, sdk::ConfigValue>> defaults = {
      {"TLX572_play_interstitial", false},
      {"TLX572_interstitial_countdown", 60.0},
  };
  log.info("RemoteConfig configured and ready22222222!");
  rc.set_defaults(defaults);
  log.info("RemoteConfig configured and ready!");
  log.info("Fetching data...");
  engine::Handle<RemoteConfig_FB_Script> self(this);
  rc.fetch(std::chrono::seconds(0), [self](sdk::TaskOutcome outcome) {
    if (RemoteConfig_FB_Script* s = self.get()) s->fetch_ended(outcome);
  });
}

void RemoteConfig_FB_Script::fetch_ended(sdk::TaskOutcome outcome) {
  engine::Log& log = engine().log();
  sdk::RemoteConfig& rc = service(engine());
  switch (outcome) {
    case sdk::TaskOutcome::Canceled:
      log.info("Fetch canceled.");
      break;
    case sdk::TaskOutcome::Faulted:
      log.info("Fetch encountered an error.");
      break;
    case sdk::TaskOutcome::Completed:
      log.info("Fetch completed successfully!");
      break;
  }
  // The outcome only picks a log line; the service's own record of the last fetch decides whether
  // values are activated. A Canceled outcome with a Success status would therefore still activate.
  const sdk::FetchInfo info = rc.info();
  switch (info.status) {
    case sdk::LastFetchStatus::Success:
      rc.fetch_and_activate();
      log.info("Remote data loaded and ready (last fetch time " + utc_text(info.fetch_time) + ").");
      break;
    case sdk::LastFetchStatus::Failure:
      switch (info.failure_reason) {
        case sdk::FetchFailureReason::Throttled:
          log.info("Fetch throttled until " + utc_text(info.throttled_end_time));
          break;
        case sdk::FetchFailureReason::Error:
          log.info("Fetch failed for unknown reason");
          break;
        case sdk::FetchFailureReason::Invalid:
          break;
      }
      break;
    case sdk::LastFetchStatus::Pending:
      log.info("Latest Fetch call still pending.");
      break;
  }
}
