/*
 * Answers consent requests on timers, with outcomes taken from the steering record that the owner
 * shares. A request only queues work in calls_, so the owner must keep calling tick() for an
 * update to finish, a form to appear or a callback to run. An update settles status_, which
 * decides whether a form request loads a form or is answered without one. Steering can finish an
 * update before its timer or end a form while it loads, so ids and a generation count mark the
 * queued timers that no longer apply.
 */
#include "sdk/sandbox_consent.h"

#include <algorithm>
#include <utility>

#include "sdk/steer_args.h"

namespace sdk {

long ConsentSteering::calls(std::string_view call) const {
  if (call == "update") return counts.update;
  if (call == "form") return counts.form;
  return -1;
}

SandboxConsent::SandboxConsent(SandboxHost host, ConsentSteering& steering)
    : host_(std::move(host)), steering_(steering), calls_(host_.now) {}

void SandboxConsent::log(const std::string& text) const {
  if (host_.log) host_.log("SandboxConsent --> " + text);
}

// A zero delay still goes through the queue, so the callback runs from a tick and not inside the
// call that caused it. finish_update() calls its callback directly because it already runs from a
// tick.
void SandboxConsent::answer(Done done, std::optional<ConsentError> error) {
  if (!done) return;
  calls_.add(0.0, [done = std::move(done), error = std::move(error)] { done(error); });
}

void SandboxConsent::update_consent_info(const ConsentRequestParameters& parameters, Done done) {
  ++steering_.counts.update;
  last_request_ = parameters;
  std::string ids;
  for (const auto& id : parameters.debug_settings.test_device_hashed_ids)
    ids += (ids.empty() ? "" : ",") + id;
  log("update consent info (debug geography " +
      std::string(debug_geography_name(parameters.debug_settings.geography)) + ", test devices " +
      (ids.empty() ? "none" : ids) + ")");
  const std::uint64_t id = ++next_id_;
  pending_updates_.push_back({id, std::move(done)});
  calls_.add(kUpdateSeconds, [this, id] { finish_update(id); });
}

void SandboxConsent::finish_update(std::uint64_t id) {
  auto it = std::find_if(pending_updates_.begin(), pending_updates_.end(),
                         [id](const PendingUpdate& p) { return p.id == id; });
  if (it == pending_updates_.end()) return;  // answered early by steering
  // Taken out and erased before it is called: the callback may ask for another update, and that
  // changes pending_updates_ and can invalidate `it`.
  Done done = std::move(it->done);
  pending_updates_.erase(it);
  // Steering is read when the update ends, not when it was asked for, so a change made in between
  // counts.
  if (steering_.update_error) {
    const ConsentError err{kUpdateErrorCode, *steering_.update_error};
    log("update failed: " + err.to_string());
    if (done) done(err);
    return;
  }
  if (status_ != ConsentStatus::Obtained)
    status_ = steering_.form_required ? ConsentStatus::Required : ConsentStatus::NotRequired;
  log("consent status " + std::string(consent_status_name(status_)));
  if (done) done(std::nullopt);
}

void SandboxConsent::set_update_outcome(std::optional<std::string> error_message) {
  steering_.update_error = std::move(error_message);
  // The entries stay listed until the tick. The 0.4 s timer of each update later finds its id gone
  // and does nothing.
  for (const PendingUpdate& p : pending_updates_)
    calls_.add(0.0, [this, id = p.id] { finish_update(id); });
}

void SandboxConsent::load_and_show_form_if_required(Done dismissed) {
  ++steering_.counts.form;
  if (form_ != Form::None) return answer(std::move(dismissed), kFormBusy);
  if (status_ == ConsentStatus::Unknown) return answer(std::move(dismissed), kNotUpdated);
  if (status_ != ConsentStatus::Required) {
    log("no consent form needed");
    return answer(std::move(dismissed), std::nullopt);
  }
  form_ = Form::Loading;
  form_done_ = std::move(dismissed);
  const unsigned gen = ++form_gen_;
  log("loading consent form");
  // If form 1 is dismissed with an error after 0.2 s and another is asked for at 0.3 s, form_gen_
  // has gone from 1 to 3. The first timer, due at 0.5 s, still holds 1 and is ignored, so the
  // second form shows at 0.8 s and not early.
  calls_.add(kFormLoadSeconds, [this, gen] {
    if (gen != form_gen_ || form_ != Form::Loading) return;
    form_ = Form::Showing;
    log("consent form showing");
  });
}

bool SandboxConsent::dismiss_form(std::optional<std::string> form_error, std::string& error) {
  if (form_ == Form::None) {
    error = "no consent form showing";
    return false;
  }
  form_ = Form::None;
  ++form_gen_;
  std::optional<ConsentError> err;
  if (form_error) err = ConsentError{kFormErrorCode, *form_error};
  status_ = err ? ConsentStatus::Required : ConsentStatus::Obtained;
  log(err ? "consent form dismissed with " + err->to_string() : "consent form dismissed");
  answer(std::exchange(form_done_, {}), std::move(err));
  return true;
}

bool SandboxConsent::steer(std::string_view event, const std::vector<std::string>& args,
                           std::string& error) {
  std::string msg;
  if (event == "update-ok") {
    if (!steer_args::none(args, error)) return false;
    set_update_outcome(std::nullopt);
    return true;
  }
  if (event == "update-error") {
    if (!steer_args::message(args, msg, error)) return false;
    set_update_outcome(msg);
    return true;
  }
  if (event == "form-required") return steer_args::on_off(args, steering_.form_required, error);
  if (event == "dismiss") {
    msg = steer_args::optional_message(args);
    return dismiss_form(msg.empty() ? std::nullopt : std::optional<std::string>(msg), error);
  }
  error = "unknown consent event '" + std::string(event) + "'";
  return false;
}

}  // namespace sdk
