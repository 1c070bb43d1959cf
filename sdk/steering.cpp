/*
 * Routes a text command to the sandbox it names, and reads back how often an SDK was called.
 * steer() picks the sandbox; mediation commands are parsed here, while the other sandboxes parse
 * their own event and arguments. A mediation command either changes a setting in the ledger or
 * acts on the running SandboxMediation. call_count() reads only the ledger, so it needs no live
 * sandboxes.
 */
#include "sdk/steering.h"

#include <charconv>
#include <optional>
#include <utility>

#include "sdk/sandbox_ledger.h"
#include "sdk/sandbox_mediation.h"
#include "sdk/sandboxes.h"
#include "sdk/steer_args.h"

namespace sdk {

namespace {

// The whole text must be a number: "12x" stops from_chars at the x, leaving ptr short of end;
// empty text and values too large for int are reported in ec; "-1" parses but fails the sign test.
std::optional<int> parse_amount(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
  return value;
}

bool steer_mediation(Sandboxes& sandboxes, std::string_view event,
                     const std::vector<std::string>& args, std::string& error) {
  SandboxLedger& ledger = sandboxes.ledger();
  // Settings go into the ledger, so a relaunch on the same ledger keeps them. A malformed argument
  // leaves the old value in place.
  if (event == "fill") return steer_args::on_off(args, ledger.fill, error);
  if (event == "auto") return steer_args::on_off(args, ledger.auto_complete, error);
  if (event == "reward-amount") {
    if (args.size() == 1)
      if (auto n = parse_amount(args[0])) {
        ledger.reward_amount = *n;
        return true;
      }
    error = "expected a whole number of 0 or more";
    return false;
  }

  using Action = bool (SandboxMediation::*)(bool, std::string&);
  // flag is passed on as filled by the load rows and as watched by the finish_rewarded rows.
  // close_interstitial takes no flag, so it is handled outside the table.
  struct Row {
    std::string_view event;
    Action action;
    bool flag;
  };
  static constexpr Row kRows[] = {
      {"banner-loaded", &SandboxMediation::complete_banner_load, true},
      {"banner-failed", &SandboxMediation::complete_banner_load, false},
      {"interstitial-ready", &SandboxMediation::complete_interstitial_load, true},
      {"interstitial-failed", &SandboxMediation::complete_interstitial_load, false},
      {"rewarded-ready", &SandboxMediation::complete_rewarded_load, true},
      {"rewarded-failed", &SandboxMediation::complete_rewarded_load, false},
      {"rewarded-complete", &SandboxMediation::finish_rewarded, true},
      {"rewarded-close", &SandboxMediation::finish_rewarded, false},
  };
  SandboxMediation& m = sandboxes.mediation();
  if (event == "interstitial-close")
    return steer_args::none(args, error) && m.close_interstitial(error);
  // Arguments are checked first, so a command with stray words fails before it touches the
  // sandbox.
  for (const Row& r : kRows)
    if (r.event == event) return steer_args::none(args, error) && (m.*r.action)(r.flag, error);
  error = "unknown mediation event '" + std::string(event) + "'";
  return false;
}

}  // namespace

bool steer(Sandboxes& sandboxes, std::string_view name, std::string_view event,
           const std::vector<std::string>& args, std::string& error) {
  error.clear();
  bool known = true;
  bool ok = false;
  if (name == "mediation")
    ok = steer_mediation(sandboxes, event, args, error);
  else if (name == "remoteconfig")
    ok = sandboxes.remote_config().steer(event, args, error);
  else if (name == "appopen")
    ok = sandboxes.app_ads().steer_app_open(event, args, error);
  else if (name == "native")
    ok = sandboxes.app_ads().steer_native(event, args, error);
  else if (name == "consent")
    ok = sandboxes.consent().steer(event, args, error);
  else if (name == "dailyrewards")
    ok = sandboxes.daily_rewards().steer(event, args, error);
  else
    known = false;
  if (ok) return true;
  // A failure in a known SDK gets the command put before its reason, as in "sdk mediation fill:
  // expected on or off".
  if (!known)
    error = "unknown SDK '" + std::string(name) +
            "' (mediation, remoteconfig, appopen, native, consent or dailyrewards)";
  else
    error = "sdk " + std::string(name) + " " + std::string(event) + ": " + error;
  return false;
}

long call_count(const SandboxLedger& ledger, std::string_view call) {
  auto c = mediation_call_from_name(call);
  // -1 keeps an unknown name apart from a known call that was never made.
  return c ? ledger.calls(*c) : -1;
}

long call_count(const SandboxLedger& ledger, std::string_view sdk, std::string_view call) {
  if (sdk == "mediation") return call_count(ledger, call);
  if (sdk == "appopen") return ledger.app_ads.app_open_calls(call);
  if (sdk == "native") return ledger.app_ads.native_calls(call);
  if (sdk == "consent") return ledger.consent.calls(call);
  if (sdk == "remoteconfig") return ledger.remote_config.calls(call);
  if (sdk == "dailyrewards") return ledger.daily_rewards.calls(call);
  return -1;
}

}  // namespace sdk
