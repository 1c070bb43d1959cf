// Native ads over the sandbox second ad SDK: loads answered on its own thread, the panel's
// registrations, collider sizes and animations, and the show / hide buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "game/ads/AdmobAppOpen.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Animate.h"
#include "game/ads/ButtonOnClickInteractWithNativeAds.h"
#include "game/ads/NativeAds.h"
#include "game/ads/TarvelloNativeAdsDiplayer.h"
#include "sandbox_scene_fixture.h"

namespace {

using engine::GameObject;
using Lines = std::vector<std::string>;
using Interaction = ButtonOnClickInteractWithNativeAds::InteractionWithNativeAd;

// The collider size every part starts with. It differs from all the sizes set on registration, so
// an untouched collider can be told from a changed one.
const glm::vec3 kStartSize{10.f, 20.f, 2.f};
// The panel is scaled, so the logged world size differs from the local size.
const glm::vec3 kPanelScale{2.f, 3.f, 1.f};
// Start size times panel scale, per axis: 10 * 2, 20 * 3 and 2 * 1.
const char* const kStartWorldSize = "(20.0, 60.0, 2.0)";

// Builds the panel, camera and buttons by hand and steers the sandbox SDK from the test. Two
// things must be released separately: init_done() lets the start-up request go out, and load()
// answers a request already made.
class NativeAdsTest : public sandbox_scene_test::SandboxSceneFixture {
 protected:
  void SetUp() override {
    SandboxSceneFixture::SetUp();
    // Must come before the scene starts: it holds back the SDK's start-up answer, so the test
    // decides when the SDK becomes ready.
    steer("appopen", "auto", {"off"});
    scene(0, [this](engine::Scene& s) { build(s.engine()); });
    frame();
  }

  void build(engine::Engine& e) {
    e.create_object("AdmobAppOpen").add_component<AdmobAppOpen>();
    native_ = &e.create_object("NativeAds").add_component<NativeAds>();
    AdsManager& ads = e.create_object("AdsManager").add_component<AdsManager>();

    panel_ = &e.create_object("NativeAdPanel");
    panel_->transform().set_local_scale(kPanelScale);
    panel_->add_component<engine::CanvasGroup>();
    animator_ = &panel_->add_component<engine::Animator>();
    animator_->states = {{"NativeAd_Showing", 1.f, 0.f}, {"NativeAd_Hide", 0.f, 0.f}};
    // Gives each registrable part its own collider. The button's text is created apart from this,
    // as a child without one, because the button is what gets registered.
    auto part = [&](const char* name, GameObject* parent) -> GameObject& {
      GameObject& o = e.create_object(name, parent);
      o.add_component<engine::BoxCollider>().size = kStartSize;
      return o;
    };
    display_ = &panel_->add_component<TarvelloNativeAdsDiplayer>();
    display_->animator = animator_;
    display_->Title = &part("Title", panel_).add_component<engine::Text>();
    display_->AdIcon = &part("AdIcon", panel_).add_component<engine::RawImage>();
    display_->Advertiser = &part("Advertiser", panel_).add_component<engine::Text>();
    GameObject& cta = part("CTAButton", panel_);
    display_->CTAButton = &cta.add_component<engine::Button>();
    display_->CTAButtonText = &e.create_object("CTAButtonText", &cta).add_component<engine::Text>();
    GameObject& close = e.create_object("CloseButton", panel_);
    close_animator_ = &close.add_component<engine::Animator>();
    display_->CloseButtonPanel = &close.add_component<Animate>();
    display_->closeButtonFadeInAnimationName = "CloseFadeIn";
    // Starts hidden so that the show button's effect can be seen. The display handlers below run
    // on the panel's component whether the panel is active or not.
    panel_->set_active(false);

    camera_ = &e.create_object("NativeAdsCamera");
    camera_->set_active(false);
    // This field takes the panel object to show and hide, not the NativeAds component that does
    // the loading.
    ads.NativeAds = panel_;
    ads.NativeAdsCamera = camera_;

    engine::Handle<TarvelloNativeAdsDiplayer> shown(display_);
    native_->onAdLoadedDisplay.push_back([shown] { shown->DisplayAd(); });
    // A subscriber of its own, so raises of the event are counted apart from what DisplayAd() does
    // with them.
    native_->onAdLoadedDisplay.push_back([this] { ++displays_raised_; });
    native_->onHideRequested.push_back([shown] { shown->HideNativeAd(); });

    show_ = button(e, "btn_ShowNative", Interaction::SHOW);
    hide_ = button(e, "btn_HideNative", Interaction::HIDE);
  }
  static engine::Button* button(engine::Engine& e, const char* name, Interaction action) {
    GameObject& o = e.create_object(name);
    engine::Button& b = o.add_component<engine::Button>();
    // The action is set while the scene is being built, before the fixture runs its first frame.
    o.add_component<ButtonOnClickInteractWithNativeAds>().actionWithNativeAd = action;
    return &b;
  }

  void init_done() {
    steer("appopen", "init-done");
    // The answer comes on the SDK's own thread, so frames have to run before the game has acted on
    // it.
    run(0.1);
  }
  // Answers one request: after two show presses it has to be called twice. The arguments go to the
  // steering event, so {"no", "fill"} ends up as the reason "no fill".
  void load(const char* event = "load-ok", std::vector<std::string> args = {}) {
    steer("native", event, std::move(args));
    run(0.1);
  }
  long native_calls(const char* call) const { return calls("native", call); }
  engine::BoxCollider& collider(const char* name) {
    // The name must be a descendant of the panel with a box collider, as the parts made in build()
    // are; the lookups are dereferenced directly.
    return *panel_->find_descendant(name)->get_component<engine::BoxCollider>();
  }

  NativeAds* native_ = nullptr;
  GameObject* panel_ = nullptr;
  GameObject* camera_ = nullptr;
  engine::Animator* animator_ = nullptr;
  engine::Animator* close_animator_ = nullptr;
  TarvelloNativeAdsDiplayer* display_ = nullptr;
  engine::Button* show_ = nullptr;
  engine::Button* hide_ = nullptr;
  int displays_raised_ = 0;
};

TEST_F(NativeAdsTest, StartUpWaitsForTheSdkAndThenRequestsOnce) {
  // Two seconds without the SDK's answer must bring no request. The same wait after the answer
  // shows that the request isn't repeated.
  run(2.0);
  EXPECT_EQ(native_calls("load"), 0);
  EXPECT_EQ(count("Requesting Native Ad"), 0u);
  init_done();
  EXPECT_EQ(native_calls("load"), 1);
  EXPECT_EQ(sandboxes_->app_ads().native_requests(), (std::vector<std::string>{"unit-native"}));
  EXPECT_EQ(count("Requesting Native Ad"), 1u);
  run(2.0);
  EXPECT_EQ(native_calls("load"), 1);
}

TEST_F(NativeAdsTest, TwoShowPressesLoadTwiceAndEachLoadIsDisplayed) {
  init_done();
  load();  // the start-up request
  ASSERT_EQ(displays_raised_, 1);
  EXPECT_TRUE(show_->click());
  EXPECT_TRUE(show_->click());
  EXPECT_TRUE(panel_->active_self());
  EXPECT_TRUE(camera_->active_self());
  // One start-up request plus one for each of the two presses; the second press is not merged with
  // the first.
  EXPECT_EQ(native_calls("load"), 3);
  load();
  load();
  EXPECT_EQ(displays_raised_, 3);
  EXPECT_EQ(count("Trying to display Native Ad"), 3u);
  EXPECT_EQ(count("NativeAd: Trying to register text"), 3u);
  // The current ad is the one that arrived last, not the one the first press asked for.
  EXPECT_EQ(native_->GetCurrentAd(), sandboxes_->app_ads().last_native_ad());
  EXPECT_EQ(native_calls("destroy"), 0) << "a replaced ad is not destroyed";
}

// Each case refuses one part (or none); that part keeps its collider and the rest of the
// display goes on.
TEST_F(NativeAdsTest, RegistrationsSetExactColliderSizesOnlyWhenAccepted) {
  struct Part {
    const char* refuse;  // steering name
    sdk::NativePart part;
    const char* object;
    glm::vec3 size;
    const char* trying;
    const char* success;
    const char* fail;
  };
  const Part parts[] = {
      {"headline",
       sdk::NativePart::Headline,
       "Title",
       {173.f, 114.f, 1.f},
       "NativeAd: Trying to register text",
       "NativeAd: register text SUCCESS. Collider size: ",
       "NativeAd: register text FAIL"},
      {"icon",
       sdk::NativePart::Icon,
       "AdIcon",
       {196.f, 186.f, 6.f},
       "NativeAd: Trying to register adicon",
       "NativeAd: register adicon SUCCESS Collider size: ",
       "NativeAd: register adicon FAIL"},
      {"advertiser",
       sdk::NativePart::Advertiser,
       "Advertiser",
       {173.f, 50.f, 1.f},
       "NativeAd: Trying to register anouncer",
       "NativeAd: register anouncer SUCCESS Collider size: ",
       "NativeAd: register anouncer FAIL"},
      {"cta",
       sdk::NativePart::CallToAction,
       "CTAButton",
       {403.f, 62.f, 1.f},
       "NativeAd: Trying to register Button",
       "NativeAd: register Button SUCCESS Collider size: ",
       "NativeAd: register Button FAIL"},
  };
  init_done();
  load();
  // The pass with -1 matches no index, so every part is accepted; passes 0 to 3 each refuse the
  // part at that index.
  for (int refused = -1; refused < 4; ++refused) {
    SCOPED_TRACE(refused < 0 ? "none refused" : parts[refused].refuse);
    Lines expected;
    for (int i = 0; i < 4; ++i) {
      // The previous pass left the accepted sizes behind. Without this reset a refused part could
      // not show that its collider was left alone.
      collider(parts[i].object).size = kStartSize;
      // Both outcomes are steered on each pass, because a refusal from the pass before must be
      // lifted again.
      steer("native", i == refused ? "refuse" : "accept", {parts[i].refuse});
      expected.push_back(parts[i].trying);
      // The success line carries the size from before the change: the headline logs (20.0, 60.0,
      // 2.0) although its collider ends at 173 by 114 by 1.
      expected.push_back(i == refused ? parts[i].fail
                                      : std::string(parts[i].success) + kStartWorldSize);
    }
    expected.push_back("Trying to display Native Ad");
    // The start-up load already played the animation, so the count is compared with this value and
    // not with zero.
    const int plays = animator_->play_count();
    native_->RequestNativeAd();
    // Taken after the request, so that its own log line stays out of the comparison and only the
    // lines of the display remain.
    const std::size_t mark = log_mark();
    load();
    EXPECT_EQ(game_lines_since(mark), expected);
    const auto ad = sandboxes_->app_ads().last_native_ad();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(collider(parts[i].object).size, i == refused ? kStartSize : parts[i].size)
          << parts[i].object;
      EXPECT_EQ(static_cast<bool>(ad->registered(parts[i].part)), i != refused) << parts[i].object;
    }
    EXPECT_EQ(animator_->play_count(), plays + 1);
    EXPECT_EQ(animator_->current_state(), "NativeAd_Showing");
    EXPECT_EQ(close_animator_->current_state(), "CloseFadeIn");
  }
}

TEST_F(NativeAdsTest, ThePanelShowsTheTextsAndIconOfTheCurrentAd) {
  init_done();
  load();
  const auto ad = sandboxes_->app_ads().last_native_ad();
  EXPECT_EQ(display_->Title->text(), ad->headline());
  EXPECT_EQ(display_->Advertiser->text(), ad->advertiser());
  EXPECT_EQ(display_->CTAButtonText->text(), ad->call_to_action());
  const auto icon = display_->AdIcon->texture;
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, ad->icon().width);
  EXPECT_EQ(icon->height, ad->icon().height);
  EXPECT_EQ(icon->rgba, ad->icon().rgba);
  // Displays again without a new load. The texture must be the same object, while the new ad
  // loaded further down must bring another one.
  display_->DisplayAd();
  EXPECT_EQ(display_->AdIcon->texture, icon) << "the same ad keeps its texture";
  native_->RequestNativeAd();
  load();
  EXPECT_NE(display_->AdIcon->texture, icon);
}

TEST_F(NativeAdsTest, HidingWithoutAnAdDestroysNothing) {
  // The SDK's start-up is never reported done here, so the only request is the one made by this
  // press, and it is still unanswered when hide is pressed.
  EXPECT_TRUE(show_->click());
  EXPECT_TRUE(hide_->click());
  EXPECT_FALSE(panel_->active_self());
  EXPECT_FALSE(camera_->active_self());
  EXPECT_EQ(animator_->current_state(), "NativeAd_Hide") << "onHideRequested was raised";
  EXPECT_EQ(native_calls("destroy"), 0);

  load();  // the show press's request
  // The panel is already hidden, but an ad has arrived in the meantime, so this second press has
  // something to destroy.
  EXPECT_TRUE(hide_->click());
  EXPECT_EQ(native_calls("destroy"), 1);
  EXPECT_TRUE(sandboxes_->app_ads().last_native_ad()->destroyed());
}

TEST_F(NativeAdsTest, AFailedLoadLogsOneErrorAndChangesNothing) {
  init_done();
  load("load-fail", {"no", "fill"});
  // The reason is the error's code and message: the steered words "no" and "fill" become "3: no
  // fill".
  EXPECT_EQ(errors(), (Lines{"Native Ad Failed to load. Reason: 3: no fill"}));
  EXPECT_EQ(native_->GetCurrentAd(), nullptr);
  EXPECT_EQ(animator_->play_count(), 0);
  EXPECT_EQ(displays_raised_, 0);
  // Three more seconds must bring no second request: a failed load isn't retried by itself.
  run(3.0);
  EXPECT_EQ(native_calls("load"), 1);
}

}  // namespace
