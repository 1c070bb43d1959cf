/*
 * Drives the app-open and native ad sandbox on a simulated clock and checks which callbacks
 * arrive, when, and on which thread. Loads are answered by a timer or earlier by a steering
 * command, and in both cases the callback runs on the sandbox's own thread once a frame passes. A
 * recorder collects those callbacks under a lock, and the tests drain it after running the clock.
 * Steering and call counts are kept outside the sandbox object, so they survive replacing it,
 * while ads from the old object go dead.
 */
#include "sdk/sandbox_app_ads.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "tests/sdk/sandbox_fixture.h"

namespace {

using sdk::NativePart;
using sdk::SandboxAppAds;
using Events = std::vector<std::string>;

// What the callbacks saw. They run on the sandbox's thread, so everything goes through a lock,
// as game code must hand callback results over.
struct Recorder {
  // Guards the four members below, which the callback thread writes and the test thread reads.
  std::mutex mutex;
  Events events;
  std::set<std::thread::id> threads;
  std::shared_ptr<sdk::AppOpenAd> app_open;
  std::shared_ptr<sdk::NativeAd> native;

  // Also notes the calling thread, so tests can prove where callbacks ran. The lock is released on
  // return, so a caller may take it again afterwards, but must not hold it while calling.
  void add(std::string e) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(e));
    threads.insert(std::this_thread::get_id());
  }
  // Hands over the events and leaves the list empty, so each check sees just what came since the
  // last take.
  Events take() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
  std::set<std::thread::id> take_threads() {
    std::lock_guard lock(mutex);
    return std::exchange(threads, {});
  }

  sdk::AppOpenLoadCallbacks app_open_callbacks() {
    return {[this](std::shared_ptr<sdk::AppOpenAd> ad) {
              // Must come before the lock below: add takes the same non-recursive mutex and would
              // deadlock under it. It also reads the ad before the pointer is moved away.
              add("appopen loaded " + ad->unit_id());
              std::lock_guard lock(mutex);
              app_open = std::move(ad);
            },
            [this](const sdk::AppAdError& e) { add("appopen failed " + e.to_string()); }};
  }
  sdk::NativeLoadCallbacks native_callbacks() {
    return {[this](std::shared_ptr<sdk::NativeAd> ad) {
              // Logged before locking for the same reason as in the app-open callback.
              add("native loaded");
              std::lock_guard lock(mutex);
              native = std::move(ad);
            },
            [this](const sdk::AppAdError& e) { add("native failed " + e.to_string()); }};
  }
  // Turns each event of a shown ad into one line of text, so order and content can be compared as
  // a list.
  sdk::FullScreenEvents full_screen() {
    sdk::FullScreenEvents e;
    e.presented = [this] { add("presented"); };
    e.failed_to_present = [this](const sdk::AppAdError& err) {
      add("failed_to_present " + err.to_string());
    };
    e.dismissed = [this] { add("dismissed"); };
    e.impression = [this] { add("impression"); };
    e.clicked = [this] { add("clicked"); };
    e.paid = [this](const sdk::AdValue& v) {
      add("paid " + std::to_string(v.micros) + " " + v.currency_code);
    };
    return e;
  }
  // Gives up the recorder's reference, so the caller decides how long the ad lives; null if no
  // load succeeded.
  std::shared_ptr<sdk::AppOpenAd> take_app_open() {
    std::lock_guard lock(mutex);
    return std::exchange(app_open, nullptr);
  }
  std::shared_ptr<sdk::NativeAd> take_native() {
    std::lock_guard lock(mutex);
    return std::exchange(native, nullptr);
  }
};

// The sandbox works on steering_, which the fixture owns and declares first, so it outlives sdk_
// and can be passed to a second sandbox.
class SandboxAppAdsTest : public sdk_test::SandboxClockFixture {
 protected:
  void SetUp() override {
    SandboxClockFixture::SetUp();
    sdk_ = std::make_unique<SandboxAppAds>(host(), steering_);
  }
  void run(double s) { SandboxClockFixture::run(*sdk_, s); }
  void frame() { SandboxClockFixture::frame(*sdk_); }
  bool steer_app_open(std::string_view event, std::vector<std::string> args = {}) {
    return sdk_->steer_app_open(event, args, error_);
  }
  bool steer_native(std::string_view event, std::vector<std::string> args = {}) {
    return sdk_->steer_native(event, args, error_);
  }
  // Loads with the automatic timer, drops the "loaded" event so a test starts with an empty list,
  // and attaches the show events. Returns null if no ad came, as happens when automatic answers
  // are off.
  std::shared_ptr<sdk::AppOpenAd> load_app_open() {
    sdk_->load_app_open("unit-start", sdk::ScreenOrientation::LandscapeLeft,
                        rec_.app_open_callbacks());
    run(1.0);
    rec_.take();
    auto ad = rec_.take_app_open();
    if (ad) ad->set_events(rec_.full_screen());
    return ad;
  }
  // The native counterpart, which has no show events to attach.
  std::shared_ptr<sdk::NativeAd> load_native() {
    sdk_->load_native("unit-native", rec_.native_callbacks());
    run(1.0);
    rec_.take();
    return rec_.take_native();
  }

  sdk::AppAdsSteering steering_;
  std::unique_ptr<SandboxAppAds> sdk_;
  Recorder rec_;
  std::string error_;
};

TEST_F(SandboxAppAdsTest, AutoCompletesWithinASecondOnTheCallbackThread) {
  sdk_->initialize([this] { rec_.add("initialised"); });
  sdk_->load_native("unit-native", rec_.native_callbacks());
  sdk_->load_app_open("unit-start", sdk::ScreenOrientation::LandscapeLeft,
                      rec_.app_open_callbacks());
  EXPECT_TRUE(rec_.take().empty()) << "answered inside the call";

  // Each answer arrives in the frame its delay ends, not one earlier.
  std::map<std::string, int> arrived;
  // Runs well past the last expected answer in frame 48. emplace refuses a key it already holds,
  // so a callback that came twice is reported.
  for (int f = 1; f <= 90; ++f) {
    frame();
    for (const auto& e : rec_.take()) EXPECT_TRUE(arrived.emplace(e, f).second) << "twice: " << e;
  }
  const std::map<std::string, int> expected = {
      {"initialised", 30}, {"native loaded", 36}, {"appopen loaded unit-start", 48}};
  EXPECT_EQ(arrived, expected);
  EXPECT_TRUE(sdk_->initialised());

  // The set covers every recorded callback: one thread, not the test's own, and the one the
  // sandbox names as its callback thread.
  const auto threads = rec_.take_threads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
  EXPECT_EQ(*threads.begin(), sdk_->callback_thread_id());

  ASSERT_EQ(sdk_->app_open_requests().size(), 1u);
  EXPECT_EQ(sdk_->app_open_requests()[0].first, "unit-start");
  EXPECT_EQ(sdk_->app_open_requests()[0].second, sdk::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(sdk_->native_requests(), std::vector<std::string>{"unit-native"});
}

TEST_F(SandboxAppAdsTest, AutoOffWaitsForSteeringAndAnswersEachRequestOnce) {
  // The switch is given through the app-open commands but holds back native loads and
  // initialisation too.
  ASSERT_TRUE(steer_app_open("auto", {"off"})) << error_;
  sdk_->initialize([this] { rec_.add("initialised"); });
  sdk_->load_app_open("unit-a", sdk::ScreenOrientation::LandscapeLeft, rec_.app_open_callbacks());
  sdk_->load_app_open("unit-b", sdk::ScreenOrientation::LandscapeLeft, rec_.app_open_callbacks());
  sdk_->load_native("unit-native", rec_.native_callbacks());
  run(30.0);
  EXPECT_TRUE(rec_.take().empty());
  EXPECT_FALSE(sdk_->initialised());

  ASSERT_TRUE(steer_app_open("init-done")) << error_;
  // Requests are answered oldest first, so this fails unit-a and the load-ok below goes to unit-b.
  // The separate words are joined with a space into "no fill".
  ASSERT_TRUE(steer_app_open("load-fail", {"no", "fill"})) << error_;  // the oldest load
  ASSERT_TRUE(steer_app_open("load-ok")) << error_;
  ASSERT_TRUE(steer_native("load-fail", {"network timeout"})) << error_;
  EXPECT_TRUE(rec_.take().empty()) << "answered inside the steering call";
  // The four steered answers are queued and come out together in one frame, in the order they were
  // steered.
  frame();
  EXPECT_EQ(rec_.take(), (Events{"initialised", "appopen failed 3: no fill",
                                 "appopen loaded unit-b", "native failed 3: network timeout"}));

  struct Case {
    bool app_open;
    const char* event;
    const char* reason;
  };
  // Every request has been answered, so a further answer is refused with a reason instead of
  // firing a callback twice.
  const Case nothing_left[] = {{true, "init-done", "no initialisation pending"},
                               {true, "load-ok", "no app-open load pending"},
                               {true, "close", "no app-open ad showing"},
                               {false, "load-ok", "no native load pending"}};
  for (const Case& c : nothing_left) {
    SCOPED_TRACE(c.event);
    EXPECT_FALSE(c.app_open ? steer_app_open(c.event) : steer_native(c.event));
    EXPECT_EQ(error_, c.reason);
  }
  run(5.0);
  EXPECT_TRUE(rec_.take().empty());
}

TEST_F(SandboxAppAdsTest, SteeringAnswersAnAutomaticLoadEarlyAndItsTimerStaysSilent) {
  sdk_->load_app_open("unit-a", sdk::ScreenOrientation::LandscapeLeft, rec_.app_open_callbacks());
  sdk_->load_native("unit-native", rec_.native_callbacks());
  // At 0.2 s neither timer has run out, so both loads are still open to steering.
  run(0.2);
  ASSERT_TRUE(steer_app_open("load-fail", {"boom"})) << error_;
  ASSERT_TRUE(steer_native("load-ok")) << error_;
  frame();
  EXPECT_EQ(rec_.take(), (Events{"appopen failed 3: boom", "native loaded"}));
  // Runs beyond the moment both timers would have fired; a request already answered must not be
  // answered again.
  run(3.0);
  EXPECT_TRUE(rec_.take().empty()) << "the timed answer came as well";
}

TEST_F(SandboxAppAdsTest, ShownAdReportsItsEventsAndStaysUntilClosed) {
  auto ad = load_app_open();
  ASSERT_TRUE(ad);
  ad->show();
  // The showing state changes inside the call, while the events wait for the next frame. Closing
  // works the same way further down.
  EXPECT_TRUE(sdk_->app_open_showing());
  EXPECT_TRUE(rec_.take().empty());
  frame();
  EXPECT_EQ(rec_.take(), (Events{"presented", "impression", "paid 1500 USD"}));
  run(60.0);
  EXPECT_TRUE(sdk_->app_open_showing()) << "an app-open ad waits for the player";

  ASSERT_TRUE(steer_app_open("click")) << error_;
  ASSERT_TRUE(steer_app_open("close")) << error_;
  EXPECT_FALSE(sdk_->app_open_showing());
  frame();
  EXPECT_EQ(rec_.take(), (Events{"clicked", "dismissed"}));
  // Covers the load as well as the show, because the threads were not drained before.
  EXPECT_FALSE(rec_.take_threads().count(std::this_thread::get_id()));

  ad->show();  // an app-open ad is good for one show
  frame();
  EXPECT_EQ(rec_.take(), Events{"failed_to_present 1: The ad has already been shown"});
  EXPECT_FALSE(sdk_->app_open_showing());
  // The refused second show is counted too.
  EXPECT_EQ(sdk_->app_open_calls("show"), 2);
}

TEST_F(SandboxAppAdsTest, PresentFailuresReachTheAdsHandlers) {
  // Steered: the next show fails with the message, and only that one.
  ASSERT_TRUE(steer_app_open("present-fail", {"renderer lost"})) << error_;
  // The failure was steered before this ad existed: it waits in the steering for the next show,
  // whichever ad that is, and is then used up, so the later shows succeed.
  auto first = load_app_open();
  first->show();
  EXPECT_FALSE(sdk_->app_open_showing());
  frame();
  EXPECT_EQ(rec_.take(), Events{"failed_to_present 0: renderer lost"});

  auto second = load_app_open();
  auto third = load_app_open();
  second->show();
  // Refused because the screen is taken, but this does not use the ad up: it is shown successfully
  // at the end of the test.
  third->show();  // while the second is on screen
  frame();
  EXPECT_EQ(rec_.take(), (Events{"presented", "impression", "paid 1500 USD",
                                 "failed_to_present 2: Another full-screen ad is showing"}));

  // Destroyed on screen: gone without a dismissed event; a destroyed ad cannot be shown.
  second->destroy();
  EXPECT_FALSE(sdk_->app_open_showing());
  // Showing a destroyed ad produces no event, not even failed_to_present, unlike showing an ad
  // twice.
  second->show();
  run(1.0);
  EXPECT_TRUE(rec_.take().empty());
  // Works now because destroying the second ad freed the screen.
  third->show();
  frame();
  EXPECT_EQ(rec_.take(), (Events{"presented", "impression", "paid 1500 USD"}));
}

// Adds one game object per native part. The part's enum value is the index into views_, so the
// array must keep the order of the enum. engine_ is declared before the objects built on it, so it
// is destroyed after them.
class SandboxNativeAdsTest : public SandboxAppAdsTest {
 protected:
  // The fixture keeps ownership; callers get a handle.
  engine::Handle<engine::GameObject> view(NativePart part) {
    return views_[static_cast<std::size_t>(part)].get();
  }
  // Results are stored in the order of kNativeParts and read back by enum value, so the two orders
  // must agree.
  bool register_all(sdk::NativeAd& ad, std::vector<bool>& results) {
    results.clear();
    for (NativePart p : sdk::kNativeParts) results.push_back(ad.register_part(p, view(p)));
    return true;
  }

  engine::Engine engine_;
  std::unique_ptr<engine::GameObject> views_[4] = {
      std::make_unique<engine::GameObject>(engine_, "Title"),
      std::make_unique<engine::GameObject>(engine_, "AdIcon"),
      std::make_unique<engine::GameObject>(engine_, "Advertiser"),
      std::make_unique<engine::GameObject>(engine_, "CTAButton")};
};

TEST_F(SandboxNativeAdsTest, LoadedAdCarriesTextsAndADrawableIcon) {
  auto ad = load_native();
  ASSERT_TRUE(ad);
  EXPECT_EQ(sdk_->last_native_ad(), ad);
  EXPECT_FALSE(ad->headline().empty());
  EXPECT_FALSE(ad->advertiser().empty());
  EXPECT_FALSE(ad->call_to_action().empty());
  const sdk::AdImage& icon = ad->icon();
  ASSERT_EQ(icon.width, SandboxAppAds::kIconSize);
  ASSERT_EQ(icon.height, SandboxAppAds::kIconSize);
  // Four bytes per pixel, with alpha as the fourth, so index 3 is the alpha of the first pixel.
  ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(icon.width * icon.height * 4));
  EXPECT_EQ(icon.rgba[3], 0) << "corner is cut away";
  // Byte offset of the pixel in row 32, column 32: 32 full rows plus 32 pixels, times 4. Adding 3
  // reaches its alpha, which must be opaque.
  const std::size_t centre = static_cast<std::size_t>((32 * icon.width + 32) * 4);
  EXPECT_EQ(icon.rgba[centre + 3], 255);

  auto next = load_native();
  EXPECT_EQ(sdk_->last_native_ad(), next);
  // Ads loaded one after the other differ in text and picture, so a view that was not refreshed
  // can be noticed.
  EXPECT_NE(next->headline(), ad->headline()) << "a new ad looks new";
  EXPECT_NE(next->icon().rgba, ad->icon().rgba);
}

TEST_F(SandboxNativeAdsTest, RefusedPartsAreRefusedAloneUntilAccepted) {
  auto ad = load_native();
  ASSERT_TRUE(ad);
  // A plain pointer to the sandbox's own type, which can tell what was registered and whether the
  // ad is destroyed. It stays valid because ad shares the same object.
  auto* sandbox_ad = sdk_->last_native_ad().get();
  std::vector<bool> results;
  for (NativePart refused : sdk::kNativeParts) {
    const std::string name(sdk::native_part_name(refused));
    SCOPED_TRACE(name);
    ASSERT_TRUE(steer_native("refuse", {name})) << error_;
    register_all(*ad, results);
    for (NativePart p : sdk::kNativeParts)
      EXPECT_EQ(results[static_cast<std::size_t>(p)], p != refused) << sdk::native_part_name(p);
    // Lifts the refusal before the next round; otherwise two parts would be refused there and the
    // comparison would fail.
    ASSERT_TRUE(steer_native("accept", {name})) << error_;
    EXPECT_TRUE(ad->register_part(refused, view(refused)));
    EXPECT_EQ(sandbox_ad->registered(refused), view(refused));
  }
  EXPECT_FALSE(ad->register_headline(nullptr)) << "no object to register";

  ad->destroy();
  EXPECT_TRUE(sandbox_ad->destroyed());
  register_all(*ad, results);
  EXPECT_EQ(results, std::vector<bool>(4, false)) << "a destroyed ad takes no registrations";
  // Four rounds of five calls, the null one and four after destroy make 25. Refused calls count
  // like accepted ones.
  EXPECT_EQ(sdk_->native_calls("register"), 4 * 5 + 1 + 4);
  EXPECT_EQ(sdk_->native_calls("destroy"), 1);
  EXPECT_EQ(sdk_->native_calls("load"), 1);
}

TEST_F(SandboxNativeAdsTest, CallsFromTheCallbackThreadAreIgnoredAndLogged) {
  // Starts at -1 so that a callback that never ran differs from a refused registration, which
  // gives 0. Atomic because the callback thread writes it and the test thread reads it.
  std::atomic<int> registered{-1};
  sdk_->load_native("unit-native",
                    {[&](std::shared_ptr<sdk::NativeAd> ad) {
                       // Wrong: a callback calling straight back into the SDK.
                       registered = ad->register_headline(view(NativePart::Headline)) ? 1 : 0;
                       sdk_->load_app_open("unit-x", sdk::ScreenOrientation::Portrait, {});
                     },
                     {}});
  run(1.0);
  EXPECT_EQ(registered, 0);
  // Calls made on the callback thread are dropped before counting, so both counts stay 0. The log
  // sums up the two in a single line.
  EXPECT_EQ(sdk_->native_calls("register"), 0);
  EXPECT_EQ(sdk_->app_open_calls("load"), 0);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(),
            "SandboxAppAds --> ignored 2 call(s) made on the callback thread; call the SDK on "
            "the main thread");
}

TEST_F(SandboxNativeAdsTest, CountsAndSteeringOutliveARelaunchButAdsDoNot) {
  sdk_->initialize({});
  auto app_open = load_app_open();
  auto native = load_native();
  ASSERT_TRUE(steer_native("refuse", {"icon"})) << error_;
  ASSERT_TRUE(steer_app_open("auto", {"off"})) << error_;

  // The new sandbox is built before the old one is destroyed, and both use the same steering_. The
  // test still holds the old ads.
  sdk_ = std::make_unique<SandboxAppAds>(host(), steering_);  // a relaunch
  // Ads of the old SDK are inert: no events, no registrations, nothing counted.
  app_open->show();
  EXPECT_FALSE(native->register_headline(view(NativePart::Headline)));
  // Has no effect on the counts: "destroy" is still 0 at the end.
  native->destroy();
  run(1.0);
  EXPECT_TRUE(rec_.take().empty());

  sdk_->load_native("unit-native", rec_.native_callbacks());
  run(5.0);
  EXPECT_TRUE(rec_.take().empty()) << "auto off carried over";
  // The automatic switch is still off, so the load waits for this command.
  ASSERT_TRUE(steer_native("load-ok")) << error_;
  frame();
  auto fresh = rec_.take_native();
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->register_icon(view(NativePart::Icon))) << "refusal carried over";

  // The load came before the relaunch, and the show on the dead ad does not count. A name the
  // sandbox does not count gives -1, as "destroy" does for app-open ads and "show" for native
  // ones.
  const std::pair<const char*, long> app_open_counts[] = {
      {"init", 1}, {"load", 1}, {"show", 0}, {"destroy", -1}};
  for (const auto& [call, n] : app_open_counts) EXPECT_EQ(sdk_->app_open_calls(call), n) << call;
  // One load on either side of the relaunch makes two. The single "register" is the refused icon
  // on the new ad; the call on the old ad left no trace.
  const std::pair<const char*, long> native_counts[] = {
      {"load", 2}, {"register", 1}, {"destroy", 0}, {"show", -1}};
  for (const auto& [call, n] : native_counts) EXPECT_EQ(sdk_->native_calls(call), n) << call;
}

TEST_F(SandboxAppAdsTest, MalformedSteeringFailsWithAReason) {
  struct Case {
    bool app_open;
    const char* event;
    std::vector<std::string> args;
    const char* reason;
  };
  // The reasons are compared in full. App-open and native ads have separate command sets, so
  // "close" is unknown for native ads.
  const Case cases[] = {
      {true, "auto", {}, "expected on or off"},
      {true, "auto", {"sometimes"}, "expected on or off"},
      {true, "load-fail", {}, "expected a message"},
      {true, "present-fail", {}, "expected a message"},
      {true, "init-done", {"now"}, "takes no arguments"},
      {true, "explode", {}, "unknown appopen event 'explode'"},
      {false, "refuse", {"title"}, "expected headline, icon, advertiser or cta"},
      {false, "accept", {}, "expected headline, icon, advertiser or cta"},
      {false, "load-ok", {"x"}, "takes no arguments"},
      {false, "close", {}, "unknown native event 'close'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_FALSE(c.app_open ? steer_app_open(c.event, c.args) : steer_native(c.event, c.args));
    EXPECT_EQ(error_, c.reason);
  }
  // Rejected commands leave the steering as it was: "auto sometimes" does not switch automatic
  // answers off, and "present-fail" without a message does not arm a failure.
  EXPECT_TRUE(steering_.auto_complete);
  EXPECT_FALSE(steering_.present_fail);
}

}  // namespace
