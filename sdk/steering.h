// Steering of the sandbox SDKs for tests and the scenario runner ("sdk NAME EVENT [ARGS]").
// Every command is listed in docs/sandbox.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sdk {

class SandboxLedger;
class Sandboxes;

/// Applies one steering command; false with `error` set when it is unknown, malformed or has
/// nothing to act on. Events it causes reach the game on the next frame.
bool steer(Sandboxes& sandboxes, std::string_view name, std::string_view event,
           const std::vector<std::string>& args, std::string& error);

/// How often the mediation SDK received `call` (init, load_banner, display_banner,
/// hide_banner, destroy_banner, load_interstitial, show_interstitial, load_rewarded,
/// show_rewarded) since the ledger was made, across relaunches; -1 for an unknown call name.
long call_count(const SandboxLedger& ledger, std::string_view call);

/// How often SDK (mediation, appopen, native, consent, remoteconfig, dailyrewards) received
/// CALL since the ledger was made (docs/sandbox.md lists the calls); -1 for an unknown pair.
long call_count(const SandboxLedger& ledger, std::string_view sdk, std::string_view call);

}  // namespace sdk
