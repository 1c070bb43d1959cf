/*
 * Exercises the consent sandbox by making requests, steering it with text events and stepping a
 * fake clock. Answers come through callbacks that append a line to `answers_`, and take() empties
 * that list, so a check sees what arrived since the last one. No answer may come inside the call
 * that asks for it, so the tests advance frames first. `steering_` belongs to the fixture and
 * outlives the sandbox, which lets a test replace `sdk_` to act out a relaunch under the same
 * steering.
 */
#include "sdk/sandbox_consent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/sdk/sandbox_fixture.h"

namespace {

using sdk::ConsentStatus;
using sdk::SandboxConsent;
using Answers = std::vector<std::string>;

class SandboxConsentTest : public sdk_test::SandboxClockFixture {
 protected:
  void SetUp() override {
    SandboxClockFixture::SetUp();
    sdk_ = std::make_unique<SandboxConsent>(host(), steering_);
  }
  // These two hide the fixture's templates of the same name, so the base versions have to be named
  // in full.
  void run(double s) { SandboxClockFixture::run(*sdk_, s); }
  void frame() { SandboxClockFixture::frame(*sdk_); }
  bool steer(std::string_view event, std::vector<std::string> args = {}) {
    return sdk_->steer(event, args, error_);
  }
  // Records one answer as "NAME" or "NAME code: message".
  sdk::ConsentSdk::Done record(const char* name) {
    // Keeps the bare pointer, so `name` must outlive the answer; the tests pass string literals.
    return [this, name](std::optional<sdk::ConsentError> e) {
      std::string line(name);
      if (e) line.append(" ").append(e->to_string());
      answers_.push_back(line);
    };
  }
  Answers take() { return std::exchange(answers_, {}); }
  void update() {
    sdk::ConsentRequestParameters p;
    p.debug_settings.geography = sdk::DebugGeography::Eea;
    p.debug_settings.test_device_hashed_ids = {"TEST-DEVICE-HASH"};
    sdk_->update_consent_info(p, record("updated"));
  }

  sdk::ConsentSteering steering_;
  std::unique_ptr<SandboxConsent> sdk_;
  Answers answers_;
  std::string error_;
};

TEST_F(SandboxConsentTest, UpdateAnswersLaterAndRecordsTheDebugSettings) {
  update();
  EXPECT_TRUE(take().empty()) << "answered inside the call";
  // Stops two frames short of the delay, then runs the two that reach it, so an early answer and a
  // late one both fail.
  run(SandboxConsent::kUpdateSeconds - 2.0 / 60.0);
  EXPECT_TRUE(take().empty()) << "answered early";
  run(2.0 / 60.0);
  EXPECT_EQ(take(), Answers{"updated"});
  EXPECT_EQ(sdk_->consent_status(), ConsentStatus::NotRequired);

  ASSERT_TRUE(sdk_->last_request());
  const auto& debug = sdk_->last_request()->debug_settings;
  EXPECT_EQ(debug.geography, sdk::DebugGeography::Eea);
  EXPECT_EQ(debug.test_device_hashed_ids, std::vector<std::string>{"TEST-DEVICE-HASH"});
  EXPECT_FALSE(sdk_->last_request()->tag_for_under_age_of_consent);
  EXPECT_NE(log_.front().find("debug geography eea, test devices TEST-DEVICE-HASH"),
            std::string::npos);
}

TEST_F(SandboxConsentTest, UpdateErrorAnswersTheUpdateInFlightAndLaterOnes) {
  update();
  run(0.1);
  ASSERT_TRUE(steer("update-error", {"network", "down"})) << error_;
  frame();
  EXPECT_EQ(take(), Answers{"updated 1: network down"});
  // Passes the moment the original answer was due, which the steered one must have cancelled.
  run(1.0);
  EXPECT_TRUE(take().empty()) << "the timed answer came as well";
  EXPECT_EQ(sdk_->consent_status(), ConsentStatus::Unknown) << "a failed update changes nothing";

  update();  // steering stays in force, across a relaunch too
  // Destroys the sandbox with an update still pending, so two requests lead to one answer below.
  sdk_ = std::make_unique<SandboxConsent>(host(), steering_);
  update();
  run(1.0);
  EXPECT_EQ(take(), Answers{"updated 1: network down"}) << "the first died with its SDK";

  ASSERT_TRUE(steer("update-ok")) << error_;
  update();
  run(1.0);
  EXPECT_EQ(take(), Answers{"updated"});
  // Four across both sandboxes, including the update whose answer was lost.
  EXPECT_EQ(sdk_->calls("update"), 4);
}

TEST_F(SandboxConsentTest, RequiredFormShowsUntilDismissed) {
  struct Case {
    std::vector<std::string> dismiss_args;
    const char* answer;
    ConsentStatus after;
  };
  const Case cases[] = {
      {{}, "dismissed", ConsentStatus::Obtained},
      {{"form", "unavailable"}, "dismissed 2: form unavailable", ConsentStatus::Required},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // A new sandbox per row: consent obtained in the first would leave the second with no form to
    // show.
    sdk_ = std::make_unique<SandboxConsent>(host(), steering_);
    ASSERT_TRUE(steer("form-required", {"on"})) << error_;
    update();
    run(1.0);
    take();
    EXPECT_TRUE(sdk_->form_required());

    sdk_->load_and_show_form_if_required(record("dismissed"));
    EXPECT_FALSE(sdk_->form_showing()) << "the form loads first";
    run(SandboxConsent::kFormLoadSeconds);
    EXPECT_TRUE(sdk_->form_showing());
    run(30.0);
    EXPECT_TRUE(take().empty()) << "the form waits for the player";

    // The form is gone as soon as the event is accepted, but its callback waits for the next tick.
    ASSERT_TRUE(steer("dismiss", c.dismiss_args)) << error_;
    EXPECT_FALSE(sdk_->form_showing());
    EXPECT_TRUE(take().empty());
    frame();
    EXPECT_EQ(take(), Answers{c.answer});
    EXPECT_EQ(sdk_->consent_status(), c.after);
    EXPECT_FALSE(steer("dismiss"));
    EXPECT_EQ(error_, "no consent form showing");
  }
}

TEST_F(SandboxConsentTest, FormStepWithoutAFormAnswersOnTheNextTick) {
  struct Case {
    const char* name;
    bool update_first;
    bool required;
    const char* answer;
  };
  // The second row has the requirement on and still gets error 3, because without an update the
  // request never reaches the form.
  const Case cases[] = {
      {"not required", true, false, "dismissed"},
      {"before any update", false, true, "dismissed 3: Consent information has not been updated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdk_ = std::make_unique<SandboxConsent>(host(), steering_);
    steering_.form_required = c.required;
    if (c.update_first) {
      update();
      run(1.0);
      take();
    }
    sdk_->load_and_show_form_if_required(record("dismissed"));
    EXPECT_TRUE(take().empty());
    frame();
    EXPECT_EQ(take(), Answers{c.answer});
    run(2.0);
    EXPECT_FALSE(sdk_->form_showing());
    EXPECT_TRUE(take().empty());
  }
}

TEST_F(SandboxConsentTest, ObtainedConsentNeedsNoSecondFormAndASecondRequestIsTurnedAway) {
  steering_.form_required = true;
  update();
  run(1.0);
  sdk_->load_and_show_form_if_required(record("first"));
  // The first form is still loading here, which is enough for this request to be refused with
  // error 4.
  sdk_->load_and_show_form_if_required(record("second"));
  run(1.0);
  // `first` is absent because its form is up and waiting to be dismissed. The outer parentheses
  // keep the comma in the list from splitting the macro's arguments.
  EXPECT_EQ(take(), (Answers{"updated", "second 4: A consent form is already in progress"}));
  ASSERT_TRUE(steer("dismiss")) << error_;
  update();
  run(1.0);
  EXPECT_EQ(sdk_->consent_status(), ConsentStatus::Obtained);
  // The requirement is still on, but the obtained status survived the second update, so this
  // answers without a form.
  sdk_->load_and_show_form_if_required(record("third"));
  run(1.0);
  EXPECT_EQ(take(), (Answers{"first", "updated", "third"}));
  EXPECT_FALSE(sdk_->form_showing());
  // The refused request counts too, while an unknown name such as `show` gives -1 rather than 0.
  EXPECT_EQ(sdk_->calls("form"), 3);
  EXPECT_EQ(sdk_->calls("update"), 2);
  EXPECT_EQ(sdk_->calls("show"), -1);
}

TEST_F(SandboxConsentTest, MalformedSteeringFailsWithAReason) {
  struct Case {
    const char* event;
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {"update-error", {}, "expected a message"},
      {"update-ok", {"please"}, "takes no arguments"},
      {"form-required", {"yes"}, "expected on or off"},
      {"dismiss", {}, "no consent form showing"},
      {"accept", {}, "unknown consent event 'accept'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_FALSE(steer(c.event, c.args));
    EXPECT_EQ(error_, c.reason);
  }
  // A rejected event must leave the steering as it was.
  EXPECT_FALSE(steering_.update_error);
  EXPECT_FALSE(steering_.form_required);
}

}  // namespace
