// The day-long car unlock in the showroom: granting it from a watched video, the 24-hour span
// on the local clock, a clock set back, unreadable times, bought cars and which car is lent.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "game/rewards/RewardedVideoComponent.h"
#include "game/rewards/UnlockCarForADay.h"
#include "tests/game/ads_fixture.h"
#include "tests/game/menu_fixture.h"

namespace {

using namespace std::chrono;
using engine::GameObject;
using engine::Handle;

// 04:30 UTC on a device five and a half hours ahead: 10:00 local.
const sys_seconds kGrantUtc = sys_days{2026y / December / 23} + 4h + 30min;
constexpr long kOffset = 5 * 3600 + 30 * 60;

/// What the showroom offers for car 2.
struct CarTwo {
  bool unlocked, watch_shown, buy_shown;
  std::string price;
  bool operator==(const CarTwo&) const = default;
};
const CarTwo kLent{true, false, false, ""};
const CarTwo kOffered{false, true, true, "450$"};

// GoogleTest finds this by argument-dependent lookup, so it must stay in CarTwo's namespace to be
// used for failure messages.
void PrintTo(const CarTwo& c, std::ostream* os) {
  *os << "{unlocked " << c.unlocked << ", watch " << c.watch_shown << ", buy " << c.buy_shown
      << ", price '" << c.price << "'}";
}

// Builds the showroom around a pinned clock and reads back what it offers. The stored flag and
// grant time outlive a restart of the menu, which is how a test grants an unlock, reopens later
// and sees whether it still holds. The unlock components do not, so open_showroom_at adds them
// anew.
class UnlockCarTest : public menu_test::MenuFixture {
 protected:
  /// (Re)starts the menu with the clock at `utc`, adds the two unlock components to the
  /// showroom and opens it.
  void open_showroom_at(sys_seconds utc) {
    // A second call restarts the game on the same prefs_, so the unlock is then judged from stored
    // values.
    if (engine_)
      relaunch({});
    else
      launch();
    engine_->clock().set_fixed_utc(utc);
    engine_->clock().set_utc_offset_seconds(kOffset);
    sdk::provide(*engine_, &services_);
    GameObject& showroom = *menu().panel(MenuPanel::Showroom);
    // The ids run one behind the car numbers: "car1" is car 2 and "car2" is car 3.
    unlock2_ = add_unlock(showroom, "car1", menu().tryCarWithAd1, menu().purchase1);
    unlock3_ = add_unlock(showroom, "car2", menu().tryCarWithAd2, menu().purchase2);
    menu().MenuSelection("play");
    frame();
  }
  UnlockCarForADay& add_unlock(GameObject& showroom, const char* car,
                               const Handle<GameObject>& watch, const Handle<GameObject>& buy) {
    GameObject& holder = eng().create_object(std::string("UnlockCarForADay_") + car, &showroom);
    auto& u = holder.add_component<UnlockCarForADay>();
    u.carID = car;
    u.watchAdButton = watch;
    u.purchaseButton = buy;
    return u;
  }
  void show_car(int k) {
    MainMenu::carNumber = k;
    menu().SelectCar();
  }
  // Selects car 2 first, since the price label follows the car on show; calling this therefore
  // changes the selection.
  CarTwo car_two() {
    show_car(2);
    return {menu().secondCarUnlocked, shown(menu().tryCarWithAd1), shown(menu().purchase1),
            menu().CoinsCars->text()};
  }
  ads_test::FakeMediation fake_;
  sdk::Services services_{fake_, sdk::null_services().remote_config};
  Handle<UnlockCarForADay> unlock2_, unlock3_;
};

TEST_F(UnlockCarTest, WatchedVideoLendsCarTwoAndRecordsTheLocalTime) {
  open_showroom_at(kGrantUtc);
  EXPECT_EQ(car_two(), kOffered);
  // The watch-a-video control as the scene wires it.
  fake_.rewarded_available = true;
  menu().tryCarWithAd1->add_component<engine::Button>();
  auto& video = menu().tryCarWithAd1->add_component<RewardedVideoComponent>();
  video.rewardType = RewardType::UNLOCK_CAR_AD;
  // The callback holds its own copy of the handle, not the fixture's member, which a reopening
  // reassigns.
  Handle<UnlockCarForADay> unlock = unlock2_;
  video.onReward.push_back([unlock] { unlock->UnlockForADay(); });
  frame();

  video.ShowAd("UnlockCar");
  // Plays the part of the ad service reporting a watched video; the reward then reaches
  // UnlockForADay through onReward.
  fake_.fire(&sdk::MediationEvents::rewarded_rewarded,
             std::optional<sdk::Placement>(sdk::Placement{"UnlockCar", "coins", 1}));
  EXPECT_TRUE(eng().log().contains("RewardedType UNLOCK_CAR_AD50"));
  EXPECT_EQ(prefs_.get_int("UnlockedCarForADaycar1"), 1);
  // 04:30 UTC plus 5:30 is stored as local 10:00, month first.
  EXPECT_EQ(prefs_.get_string("CarUnlockedTimecar1"), "12/23/2026 10:00:00");
  EXPECT_EQ(car_two(), kLent);
  EXPECT_TRUE(select_button_->is_interactable());  // may be taken into a level
  EXPECT_FALSE(menu().thirdCarUnlocked);

  menu().MenuSelection("backfromcar");  // leaving the showroom hides the control itself
  EXPECT_FALSE(menu().tryCarWithAd1->active_self());
}

TEST_F(UnlockCarTest, UnlockRunsForStrictlyLessThanADayOnTheLocalClock) {
  struct Case {
    const char* what;
    seconds later;
    bool lent;
  };
  // Elapsed time since the grant is measured against 24 hours: 23:59:59 is lent, 24:00:00 is not.
  // A clock set back gives a negative span, which counts as under a day.
  const Case cases[] = {
      {"a second before", 23h + 59min + 59s, true},
      {"exactly a day", 24h, false},
      {"two days", 48h, false},
      {"clock set back an hour", -1h, true},
      {"clock set back a month", -days(30), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored values survive the restart, so the flag of the case before is cleared first.
    prefs_.set_int("UnlockedCarForADaycar1", 0);
    open_showroom_at(kGrantUtc);
    unlock2_->UnlockForADay();

    open_showroom_at(kGrantUtc + c.later);
    EXPECT_EQ(car_two(), c.lent ? kLent : kOffered);
    // Reopening the showroom after expiry is what resets the flag to 0.
    EXPECT_EQ(prefs_.get_int("UnlockedCarForADaycar1"), c.lent ? 1 : 0);
    EXPECT_EQ(prefs_.get_string("CarUnlockedTimecar1"), "12/23/2026 10:00:00");  // kept
  }
}

TEST_F(UnlockCarTest, UnreadableTimeHidesTheUnlockButKeepsTheFlag) {
  // Each text breaks the expected form or names an impossible time: month 23, missing seconds, 30
  // February, hour 24, a trailing space. Unlike an expiry, an unreadable time leaves the flag at
  // 1.
  for (const char* text : {"", "yesterday", "23/12/2026 10:00:00", "12/23/2026 10:00",
                           "02/30/2026 10:00:00", "12/23/2026 24:00:00", "12/23/2026 10:00:00 "}) {
    SCOPED_TRACE(text);
    prefs_.set_int("UnlockedCarForADaycar1", 1);
    prefs_.set_string("CarUnlockedTimecar1", text);
    open_showroom_at(kGrantUtc);
    EXPECT_EQ(car_two(), kOffered);
    EXPECT_EQ(prefs_.get_int("UnlockedCarForADaycar1"), 1);
  }
}

TEST_F(UnlockCarTest, BoughtCarNeverOffersTheVideoAgain) {
  prefs_.set_int("car1", 1);
  prefs_.set_int("UnlockedCarForADaycar1", 1);
  // Granted an hour before the showroom opens, so the loan would still run if the car were not
  // bought.
  prefs_.set_string("CarUnlockedTimecar1", "12/23/2026 09:00:00");
  open_showroom_at(kGrantUtc);
  EXPECT_FALSE(shown(menu().tryCarWithAd1));
  EXPECT_FALSE(menu().secondCarUnlocked);  // owned, not lent
  show_car(2);
  EXPECT_EQ(menu().CoinsCars->text(), "");
  // Car 3 is not bought, so its video offer is untouched by owning car 2.
  EXPECT_TRUE(shown(menu().tryCarWithAd2));
}

TEST_F(UnlockCarTest, CarThreeSetsOnlyItsOwnFlag) {
  open_showroom_at(kGrantUtc);
  unlock3_->UnlockForADay();
  EXPECT_TRUE(menu().thirdCarUnlocked);
  EXPECT_FALSE(menu().secondCarUnlocked);
  EXPECT_EQ(prefs_.get_int("UnlockedCarForADaycar2"), 1);
  EXPECT_EQ(prefs_.get_int("UnlockedCarForADaycar1"), 0);
  EXPECT_FALSE(shown(menu().tryCarWithAd2));
  EXPECT_FALSE(shown(menu().purchase2));
  // Car 2 stays on offer, which shows that the two components share neither stored keys nor
  // buttons.
  EXPECT_EQ(car_two(), kOffered);
}

}  // namespace
