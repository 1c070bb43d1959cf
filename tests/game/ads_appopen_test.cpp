// The app-open ad over the sandbox second ad SDK, whose answers arrive on its own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/ads/AdmobAppOpen.h"
#include "sandbox_scene_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using std::chrono::hours;
using std::chrono::minutes;

// These texts are compared whole and in order with the game's log, so a change of wording in the
// component must be repeated here.
constexpr const char* kBack = "AdmobAppOpen --> OnApplicationPause: going to the background";
constexpr const char* kReturn = "AdmobAppOpen --> OnApplicationPause: back from the background";
constexpr const char* kNoOtherAd = "AdmobAppOpen --> no other full-screen ad was shown";
constexpr const char* kShowing = "AdmobAppOpen --> showing the app-open ad if one is available";
constexpr const char* kSkipped =
    "AdmobAppOpen --> another full-screen ad was shown: no app-open ad on this return";

// Launches the component with automatic answers off, then plays the SDK's part step by step. The
// helpers run the game for a moment after steering, because an answer comes from another thread
// and takes effect only when the main thread handles it.
class AppOpenTest : public sandbox_scene_test::SandboxSceneFixture {
 public:
  /// The scene holds the component (and, with `copy_in_scene_1`, a second copy in scene 1);
  /// the SDK answers only when steered. Runs the first frame (Start).
  void launch(bool testing = false, bool copy_in_scene_1 = false) {
    // With the clock pinned, an ad's age changes by what advance_clock adds and not by how long
    // the test takes.
    engine_->clock().set_fixed_utc(std::chrono::system_clock::time_point(hours(480000)));
    steer("appopen", "auto", {"off"});
    auto add = [testing](engine::Scene& s) {
      s.engine().create_object("AdmobAppOpen").add_component<AdmobAppOpen>().isTesting = testing;
    };
    if (copy_in_scene_1) scene(1, add);
    scene(0, add);
    frame();
  }
  // Valid only after launch, since the component sets the instance.
  AdmobAppOpen& app() { return *AdmobAppOpen::instance; }
  void init_done() {
    steer("appopen", "init-done");
    run(0.1);
  }
  void load_ok() {
    steer("appopen", "load-ok");
    run(0.1);
  }
  void close() {
    steer("appopen", "close");
    run(0.1);
  }
  // Counts calls made to the SDK, including a show that then fails.
  long shows() const { return calls("appopen", "show"); }
  long loads() const { return calls("appopen", "load"); }
  /// Start-up ad shown and closed, the next one (return unit) loaded and waiting.
  void return_ad_waiting() {
    launch();
    init_done();
    load_ok();
    close();
    // Answers the load that the close started, so the order of these steps matters.
    load_ok();
  }
  std::vector<std::string> units() const {
    std::vector<std::string> out;
    for (const auto& [unit, orientation] : sandboxes_->app_ads().app_open_requests())
      out.push_back(unit);
    return out;
  }
  void advance_clock(std::chrono::seconds by) { engine_->clock().advance(by); }
};

// The parameter is an index into kResumeCases.
class AppOpenResumeTest : public AppOpenTest, public ::testing::WithParamInterface<int> {};

const Lines kShownEvents = {"Displayedappopenad", "Recorded ad impression",
                            "Received paid event. (currency: USD, value: 1500"};

TEST_F(AppOpenTest, StartUpShowsTheFirstAdAsSoonAsItHasLoaded) {
  launch();
  EXPECT_EQ(game_lines_since(0), (Lines{"Test 1", "Test 8"}));
  EXPECT_EQ(calls("appopen", "init"), 1);
  run(2.0);
  // Initialisation has been asked for but not answered, so even two seconds of frames must not
  // start a load.
  EXPECT_EQ(loads(), 0) << "no load before the SDK reports its initialisation";
  EXPECT_FALSE(app().isinit);

  std::size_t mark = log_mark();
  init_done();
  EXPECT_TRUE(app().isinit);
  EXPECT_EQ(game_lines_since(mark), (Lines{"threadistrue", "Test 2", "LOADING THE AD"}));
  ASSERT_EQ(sandboxes_->app_ads().app_open_requests().size(), 1u);
  EXPECT_EQ(sandboxes_->app_ads().app_open_requests()[0],
            std::make_pair(std::string("unit-start"), sdk::ScreenOrientation::LandscapeLeft));
  run(1.0);
  EXPECT_EQ(shows(), 0);

  mark = log_mark();
  load_ok();
  EXPECT_EQ(game_lines_since(mark), (Lines{"Test 3", "Test 5", "Test 9", "ShowADifAvailable",
                                           "Test 7", "Displayedappopenad", "Recorded ad impression",
                                           "Received paid event. (currency: USD, value: 1500"}));
  EXPECT_EQ(shows(), 1);
  EXPECT_TRUE(sandboxes_->app_ads().app_open_showing());
  EXPECT_TRUE(app().isAppOpenAdShown);
  EXPECT_TRUE(app().startAppopen);
  run(2.0);
  EXPECT_EQ(shows(), 1) << "the start-up sequence shows once";
}

TEST_F(AppOpenTest, BeforeTheFirstShowAReturnShowsNothingEvenWithAnAdLoaded) {
  launch();
  init_done();
  std::size_t mark = log_mark();
  resume_from_background();
  EXPECT_EQ(game_lines_since(mark), Lines{});

  // The player leaves in the very frame the ad arrives: the return comes after the ad is
  // stored and before the start-up sequence shows it.
  steer("appopen", "load-ok");
  frame();  // the answer is posted
  // Queued behind the load answer already posted, so one frame handles the answer first and then
  // the return.
  engine_->main_thread().post([this] { resume_from_background(); });
  mark = log_mark();
  frame();
  // Neither background line appears: the return was ignored, and the single show comes from the
  // start-up sequence.
  EXPECT_EQ(game_lines_since(mark),
            (Lines{"Test 3", "Test 5", "Test 9", "ShowADifAvailable", "Test 7"}));
  EXPECT_EQ(shows(), 1);
}

// Each case starts with the return ad loaded (or the start-up ad on screen) and resumes once
// per entry of `shows_per_resume`, how many shows that resume starts.
struct ResumeCase {
  const char* name;
  std::function<void(AppOpenTest&)> arrange;
  // The length sets how many times the case resumes: {0, 1} means two returns, with only the
  // second showing an ad.
  std::vector<long> shows_per_resume;
  Lines first_resume_lines;
};

Lines concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first two rows pin the age limit from both sides: at 3 h 59 min the ad is still shown, at
// exactly 4 h it is not.
const ResumeCase kResumeCases[] = {
    {"ThreeHoursFiftyNineOld",
     [](AppOpenTest& t) {
       t.return_ad_waiting();
       t.advance_clock(hours(3) + minutes(59));
     },
     {1},
     concat({kBack, kReturn, kNoOtherAd, kShowing, "ShowADifAvailable", "Test 7"}, kShownEvents)},
    {"FourHoursOld",
     [](AppOpenTest& t) {
       t.return_ad_waiting();
       // Two returns are tried to show that the expired ad stays unshown on the second as well.
       t.advance_clock(hours(4));
     },
     {0, 0},
     {kBack, kReturn, kNoOtherAd, kShowing, "ShowADifAvailable", "Test 6"}},
    {"AfterAnotherFullScreenAd",
     [](AppOpenTest& t) {
       t.return_ad_waiting();
       // The flag suppresses one return and is cleared by it, so the waiting ad appears on the
       // second.
       AdmobAppOpen::isshowingad = true;  // as the mediation facade does
     },
     {0, 1},
     {kBack, kReturn, kSkipped}},
    {"WhileTheStartUpAdIsOnScreen",
     [](AppOpenTest& t) {
       // Stops before the close, so the ad is still on screen when the player returns and no
       // second show may start.
       t.launch();
       t.init_done();
       t.load_ok();
     },
     {0},
     {kBack, kReturn, kNoOtherAd, kShowing, "ShowADifAvailable", "Test 6"}},
};

TEST_P(AppOpenResumeTest, AReturnFromTheBackground) {
  const ResumeCase& c = kResumeCases[GetParam()];
  c.arrange(*this);
  for (std::size_t i = 0; i < c.shows_per_resume.size(); ++i) {
    // Compared as a difference because the start-up show is already counted. After another
    // full-screen ad, the total goes 1, 1, 2, giving the expected 0 and 1.
    const long before = shows();
    const std::size_t mark = log_mark();
    resume_from_background();
    run(0.1);
    EXPECT_EQ(shows() - before, c.shows_per_resume[i]) << "resume " << i + 1;
    if (i == 0) {
      EXPECT_EQ(game_lines_since(mark), c.first_resume_lines);
    }
    EXPECT_FALSE(AdmobAppOpen::isshowingad) << "cleared by the first return";
  }
}

// The range follows the table's size, so a new row becomes a test by itself. Row names become test
// names, so they must be unique and hold only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, AppOpenResumeTest,
                         ::testing::Range(0, static_cast<int>(std::size(kResumeCases))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kResumeCases[info.param].name);
                         });

TEST_F(AppOpenTest, AClosedAdIsReplacedByOneLoadOfTheReturnUnitOnTheNextFrame) {
  launch();
  init_done();
  load_ok();
  EXPECT_EQ(app().APPOPEN_AD_UNIT_ID, "unit-return") << "switched by the first show";
  steer("appopen", "close");
  // Steps frame by frame because the close arrives from another thread after an unfixed number of
  // frames. Until it is logged the load count must stay at 1; the limit of 30 keeps a lost answer
  // from hanging the test.
  for (int i = 0; i < 30 && count("Closedappopenad") == 0; ++i) {
    EXPECT_EQ(loads(), 1);
    frame();
  }
  ASSERT_EQ(count("Closedappopenad"), 1u);
  EXPECT_EQ(loads(), 2) << "the frame that hears of the close starts the load";
  EXPECT_FALSE(app().isAppOpenAdShown);
  EXPECT_EQ(app().appOpenAd, nullptr);
  // More frames show that the close asks for one load, not one per frame.
  run(3.0);
  EXPECT_EQ(loads(), 2);
  EXPECT_EQ(units(), (std::vector<std::string>{"unit-start", "unit-return"}));
}

TEST_F(AppOpenTest, TwoLoadRequestsBeforeTheNextFrameMakeOneLoad) {
  launch();
  init_done();
  steer("appopen", "load-ok");
  while (shows() == 0) frame();
  // Back before the opened event has arrived: the ad on screen is shown again, which fails;
  // then the player closes it. Both answers reach the game in the same frame.
  resume_from_background();
  // The failed second show counts here too, as the call did reach the SDK.
  EXPECT_EQ(shows(), 2);
  steer("appopen", "close");
  run(0.2);
  EXPECT_EQ(count("Failedtopresenttheadreason: The ad has already been shown)"), 1u);
  EXPECT_EQ(count("Closedappopenad"), 1u);
  // One load from start-up plus one replacement. The failed show and the close each ask for a new
  // ad, so a third load would mean the requests were not merged.
  EXPECT_EQ(loads(), 2);
  run(2.0);
  EXPECT_EQ(loads(), 2);
}

TEST_F(AppOpenTest, AnAdThatFailsToPresentIsDroppedAndReplaced) {
  launch();
  init_done();
  // Steered before the load answer, because the start-up sequence shows the ad within the same
  // short run that delivers it.
  steer("appopen", "present-fail", {"no", "window"});
  const std::size_t mark = log_mark();
  load_ok();
  EXPECT_EQ(game_lines_since(mark),
            (Lines{"Test 3", "Test 5", "Test 9", "ShowADifAvailable", "Test 7",
                   "Failedtopresenttheadreason: no window)", "Test 2", "LOADING THE AD"}));
  EXPECT_EQ(app().appOpenAd, nullptr);
  // The failure starts the replacement load itself, without waiting for a close that will not
  // come.
  EXPECT_EQ(loads(), 2);
}

TEST_F(AppOpenTest, WhileTestingEveryLoadUsesTheTestUnit) {
  launch(/*testing=*/true);
  init_done();
  load_ok();
  close();
  // The second load would use the return unit in a normal launch; testing overrides both units.
  EXPECT_EQ(units(), (std::vector<std::string>{"unit-test", "unit-test"}));
}

TEST_F(AppOpenTest, AFailedLoadIsNotRetried) {
  launch();
  init_done();
  const std::size_t mark = log_mark();
  steer("appopen", "load-fail", {"no", "fill"});
  run(0.1);
  EXPECT_EQ(game_lines_since(mark),
            (Lines{"Test 3", "Test 4", "Failed to load the ad. (reason: no fill)"}));
  EXPECT_FALSE(app().isAppOpenAdLoaded);
  run(5.0);
  // Still the one start-up load after five more seconds, so a failure leaves the game without an
  // ad.
  EXPECT_EQ(loads(), 1);
  const std::size_t after = log_mark();
  resume_from_background();
  run(0.1);
  // A return does not restart loading either, since the start-up show it depends on never
  // happened.
  EXPECT_EQ(game_lines_since(after), Lines{}) << "no first show, so returns do nothing";
  EXPECT_EQ(shows(), 0);
}

TEST_F(AppOpenTest, ASecondCopyDestroysItselfAndInitialisesNothing) {
  launch(false, /*copy_in_scene_1=*/true);
  // Kept to prove by address that the original outlives the scene change and that the newcomer is
  // the one destroyed.
  AdmobAppOpen* first = &app();
  engine_->load_scene(1);
  run(0.5);
  std::vector<AdmobAppOpen*> live;
  engine_->find_objects_of_type<AdmobAppOpen>(live, true);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], first);
  EXPECT_EQ(AdmobAppOpen::instance.get(), first);
  EXPECT_EQ(calls("appopen", "init"), 1);
  // One of each start-up line means the second copy was gone before it ran any of that sequence.
  EXPECT_EQ(count("Test 1"), 1u);
  EXPECT_EQ(count("Test 8"), 1u);
}

}  // namespace
