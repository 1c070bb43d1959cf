// The consent flow over the sandbox consent SDK: one pass per start, nothing waits for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/AdMobCMPInitializer.h"
#include "game/ads/AdmobAppOpen.h"
#include "sandbox_scene_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class ConsentTest : public sandbox_scene_test::SandboxSceneFixture {
 protected:
  /// The consent component beside the app-open component, which starts the second ad SDK.
  void launch() {
    scene(0, [](engine::Scene& s) {
      s.engine().create_object("AdMobCMPInitializer").add_component<AdMobCMPInitializer>();
      s.engine().create_object("AdmobAppOpen").add_component<AdmobAppOpen>();
    });
    frame();
  }
  /// The game's consent lines (the second ad SDK's and the sandboxes' left out).
  Lines consent_lines() const {
    Lines out;
    for (const std::string& l : game_lines_since(0))
      if (l.rfind("consentofadmob", 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(ConsentTest, EveryRequestCarriesTheDebugSettings) {
  launch();
  const auto& request = sandboxes_->consent().last_request();
  ASSERT_TRUE(request.has_value());
  EXPECT_FALSE(request->tag_for_under_age_of_consent);
  EXPECT_EQ(request->debug_settings.geography, sdk::DebugGeography::Eea);
  EXPECT_EQ(request->debug_settings.test_device_hashed_ids, Lines{"device-hash-1"});
}

TEST_F(ConsentTest, AnUpdateErrorLogsOneErrorAndShowsNoForm) {
  steer("consent", "form-required", {"on"});
  steer("consent", "update-error", {"offline"});
  launch();
  run(2.0);
  EXPECT_EQ(errors(), Lines{"1: offline"});
  EXPECT_EQ(calls("consent", "form"), 0);
  EXPECT_EQ(consent_lines(), Lines{});
  // The game goes on: the second ad SDK started and loaded regardless.
  EXPECT_EQ(calls("appopen", "init"), 1);
  EXPECT_EQ(calls("appopen", "load"), 1);
}

TEST_F(ConsentTest, TheFormStepEndsWithItsDismissalLines) {
  struct Case {
    const char* name;
    bool form_required;
    std::vector<std::string> form_error;  ///< given to the dismissal (empty: none)
    Lines lines;
  };
  const Case cases[] = {
      {"form dismissed", true, {}, {"consentofadmobmain"}},
      {"form error",
       true,
       {"closed", "early"},
       {"consentofadmobmain", "consentofadmob2: closed early"}},
      {"no form needed", false, {}, {"consentofadmobmain"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const long forms = calls("consent", "form");  // the ledger outlives launches
    steer("consent", "form-required", {c.form_required ? "on" : "off"});
    launch();
    run(1.0);
    EXPECT_EQ(calls("consent", "form"), forms + 1);
    EXPECT_EQ(sandboxes_->consent().form_showing(), c.form_required);
    if (c.form_required) {
      EXPECT_EQ(consent_lines(), Lines{}) << "nothing before the dismissal";
      steer("consent", "dismiss", c.form_error);
      run(0.1);
    }
    EXPECT_EQ(consent_lines(), c.lines);
    EXPECT_EQ(errors(), Lines{});
  }
}

}  // namespace
