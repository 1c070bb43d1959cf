// The consent SDK as the game sees it: consent-information update, then the consent form if
// the SDK says one is required. Callbacks run on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

struct ConsentError {
  int code = 0;
  std::string message;
  std::string to_string() const;  ///< "code: message"
};

/// Where a debug request pretends the device is.
enum class DebugGeography { Disabled, Eea, NotEea };
std::string_view debug_geography_name(DebugGeography geography);  ///< "disabled", "eea", ...

struct ConsentDebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  std::vector<std::string> test_device_hashed_ids;
};

struct ConsentRequestParameters {
  bool tag_for_under_age_of_consent = false;
  ConsentDebugSettings debug_settings;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
std::string_view consent_status_name(ConsentStatus status);  ///< "unknown", "not-required", ...

class ConsentSdk {
 public:
  using Done = std::function<void(std::optional<ConsentError>)>;
  virtual ~ConsentSdk() = default;

  /// Refreshes the consent information; `done` runs once, with an error or with none.
  virtual void update_consent_info(const ConsentRequestParameters& parameters, Done done) = 0;
  /// As the last successful update left it (Unknown before one).
  virtual ConsentStatus consent_status() const = 0;
  /// Loads the form and shows it if consent is required; `dismissed` runs once when the form
  /// step is over (at once when no form is needed), with a form error or with none.
  virtual void load_and_show_form_if_required(Done dismissed) = 0;

  bool form_required() const { return consent_status() == ConsentStatus::Required; }
};

/// No consent SDK in this build: both calls answer at once, inside the call, with kUnavailable
/// (each promises exactly one answer); the status stays Unknown.
class NullConsent final : public ConsentSdk {
 public:
  static inline const ConsentError kUnavailable{0, "No consent SDK in this build"};

  void update_consent_info(const ConsentRequestParameters&, Done done) override {
    if (done) done(kUnavailable);
  }
  ConsentStatus consent_status() const override { return ConsentStatus::Unknown; }
  void load_and_show_form_if_required(Done dismissed) override {
    if (dismissed) dismissed(kUnavailable);
  }
};

}  // namespace sdk
