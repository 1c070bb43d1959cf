// The consent SDK in test mode: an update takes 0.4 s and ends as steering says; a required
// form loads for 0.5 s, then stays on screen until dismissed (the player's button on the
// desktop, `sdk consent dismiss [ERR]` in a scenario). Answers arrive on a later tick, on the
// main thread, never inside the call that caused them.
//
// Status after a successful update: Required when steering asks for a form (unless consent was
// obtained in this run), else NotRequired. A form dismissed without an error obtains consent;
// with one, consent stays required. A failed update leaves the status as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/consent.h"
#include "sdk/sandbox_clock.h"

namespace sdk {

/// What steering set and what the SDK was asked; the owner keeps it across relaunches.
struct ConsentSteering {
  /// Later updates fail with this message; empty = they succeed.
  std::optional<std::string> update_error;
  bool form_required = false;

  struct Counts {
    long update = 0, form = 0;
  } counts;

  /// "update", "form"; -1 for any other name.
  long calls(std::string_view call) const;
};

class SandboxConsent final : public ConsentSdk {
 public:
  static constexpr double kUpdateSeconds = 0.4;
  static constexpr double kFormLoadSeconds = 0.5;
  static constexpr int kUpdateErrorCode = 1;  ///< with the message steering gave
  static constexpr int kFormErrorCode = 2;    ///< with the message of `dismiss ERR`
  static inline const ConsentError kNotUpdated{3, "Consent information has not been updated"};
  static inline const ConsentError kFormBusy{4, "A consent form is already in progress"};

  SandboxConsent(SandboxHost host, ConsentSteering& steering);

  void update_consent_info(const ConsentRequestParameters& parameters, Done done) override;
  ConsentStatus consent_status() const override { return status_; }
  void load_and_show_form_if_required(Done dismissed) override;

  /// Delivers what is due (once per frame, main thread).
  void tick() { calls_.tick(); }

  // --- what the desktop front-end draws and tests look at ----------------------------------
  bool form_showing() const { return form_ == Form::Showing; }
  /// The parameters of the last update asked for.
  const std::optional<ConsentRequestParameters>& last_request() const { return last_request_; }

  // --- steering: `sdk consent EVENT ARGS` ----------------------------------------------------
  bool steer(std::string_view event, const std::vector<std::string>& args, std::string& error);
  long calls(std::string_view call) const { return steering_.calls(call); }

  /// Later updates end like this, and so do the ones in flight (on the next tick).
  void set_update_outcome(std::optional<std::string> error_message);
  /// Ends the form step (loading or showing), with a form error when `form_error` is given.
  bool dismiss_form(std::optional<std::string> form_error, std::string& error);

 private:
  enum class Form { None, Loading, Showing };
  struct PendingUpdate {
    std::uint64_t id;
    Done done;
  };

  void log(const std::string& text) const;
  void finish_update(std::uint64_t id);
  void answer(Done done, std::optional<ConsentError> error);

  SandboxHost host_;
  ConsentSteering& steering_;
  DelayedCalls calls_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  std::optional<ConsentRequestParameters> last_request_;
  std::uint64_t next_id_ = 0;
  std::vector<PendingUpdate> pending_updates_;
  Form form_ = Form::None;
  unsigned form_gen_ = 0;  // a dismissal makes the load timer of that form stale
  Done form_done_;
};

}  // namespace sdk
