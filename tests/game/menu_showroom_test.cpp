// The showroom: browsing, prices, purchases, notices, the select control, the rim panel and
// the day-long unlock flags.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs.h"
#include "menu_fixture.h"

namespace menu_test {
namespace {

class Showroom : public MenuFixture {
 protected:
  void open_showroom() {
    launch();
    menu().MenuSelection("play");
  }
  void show_car(int k) {
    MainMenu::carNumber = k;
    menu().SelectCar();
  }
  std::string price() { return menu().CoinsCars->text(); }
  Handle<GameObject> purchase(int car) {
    const Handle<GameObject>* p[7] = {&menu().purchase1, &menu().purchase2, &menu().purchase3,
                                      &menu().purchase4, &menu().purchase5, &menu().purchase6,
                                      &menu().purchase7};
    return *p[car - 2];
  }
  bool select_offered() { return select_button_->is_interactable(); }
};

TEST_F(Showroom, PricesOfCarsNotOwned) {
  open_showroom();
  const char* labels[9] = {"", "", "450$", "550$", "600$", "700$", "750$", "850$", "1000$"};
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    show_car(k);
    EXPECT_EQ(price(), labels[k]);
    for (int j = 1; j <= 8; ++j) {
      EXPECT_EQ(shown(cars_[j - 1]), j == k);
      const Handle<GameObject>* d[8] = {&menu().progress_1, &menu().progress_2, &menu().progress_3,
                                        &menu().progress_4, &menu().progress_5, &menu().progress_6,
                                        &menu().progress_7, &menu().progress_8};
      EXPECT_EQ(shown(*d[j - 1]), j == k);
    }
    if (k >= 2) {
      EXPECT_TRUE(shown(purchase(k)));
    }
    EXPECT_EQ(select_offered(), k == 1);
  }
}

TEST_F(Showroom, OwnedCarsShowNoPriceAndNoBuyControl) {
  for (int k = 2; k <= 8; ++k) prefs_.set_int("car" + std::to_string(k - 1), 1);
  open_showroom();
  for (int k = 2; k <= 8; ++k) {
    SCOPED_TRACE(k);
    show_car(k);
    EXPECT_EQ(price(), "");
    EXPECT_FALSE(shown(purchase(k)));
    EXPECT_TRUE(select_offered());
  }
}

TEST_F(Showroom, CarNumberOutsideTheRangeShowsNothingNew) {
  open_showroom();
  show_car(9);
  EXPECT_TRUE(shown(cars_[0]));
  show_car(0);
  EXPECT_TRUE(shown(cars_[0]));
}

TEST_F(Showroom, PurchaseAtTheExactPriceAndOneCoinShort) {
  struct Case {
    int car;
    int coins;
    bool bought;
  };
  for (const Case& c : {Case{2, 450, true}, Case{2, 449, false}, Case{8, 1000, true},
                        Case{8, 999, false}, Case{5, 5000, true}}) {
    SCOPED_TRACE(testing::Message() << "car " << c.car << " coins " << c.coins);
    prefs_ = engine::MemorySaveStore{};
    prefs_.set_int("coins", c.coins);
    relaunch({});
    menu().MenuSelection("play");
    show_car(c.car);
    const std::string key = "car" + std::to_string(c.car - 1);
    menu().BuyMethod();
    EXPECT_EQ(clicks(), 2u);
    if (c.bought) {
      EXPECT_EQ(prefs_.get_int("coins"), c.coins - (c.car == 2 ? 450 : c.car == 8 ? 1000 : 700));
      EXPECT_EQ(prefs_.get_int(key), 1);
      EXPECT_EQ(price(), "");
      EXPECT_FALSE(shown(purchase(c.car)));
      EXPECT_TRUE(shown(menu().successMsg));
      EXPECT_FALSE(shown(menu().notEnoughMsg));
      EXPECT_TRUE(select_offered());
    } else {
      EXPECT_EQ(prefs_.get_int("coins"), c.coins);
      EXPECT_FALSE(prefs_.has_key(key));
      EXPECT_TRUE(shown(purchase(c.car)));
      EXPECT_TRUE(shown(menu().notEnoughMsg));
      EXPECT_FALSE(shown(menu().successMsg));
      EXPECT_FALSE(select_offered());
    }
    run(2.1f);
    EXPECT_FALSE(shown(menu().successMsg));
    EXPECT_FALSE(shown(menu().notEnoughMsg));
  }
}

TEST_F(Showroom, BuyingCarEightWritesCarSeven) {
  prefs_.set_int("coins", 1000);
  open_showroom();
  show_car(8);
  menu().BuyMethod();
  EXPECT_EQ(prefs_.get_int("car7"), 1);
  EXPECT_FALSE(prefs_.has_key("car8"));
  show_car(1);
  show_car(8);
  EXPECT_EQ(price(), "");
}

TEST_F(Showroom, BuyingCarsTwoAndThreeHidesTheirVideoControl) {
  prefs_.set_int("coins", 2000);
  open_showroom();
  show_car(2);
  menu().BuyMethod();
  EXPECT_FALSE(shown(menu().tryCarWithAd1));
  EXPECT_TRUE(shown(menu().tryCarWithAd2));
  show_car(3);
  menu().BuyMethod();
  EXPECT_FALSE(shown(menu().tryCarWithAd2));
}

TEST_F(Showroom, BuyOnCarOneOnlyHidesTheVideoControls) {
  prefs_.set_int("coins", 2000);
  open_showroom();
  menu().BuyMethod();
  EXPECT_FALSE(shown(menu().tryCarWithAd1));
  EXPECT_FALSE(shown(menu().tryCarWithAd2));
  EXPECT_EQ(prefs_.get_int("coins"), 2000);
  EXPECT_FALSE(shown(menu().successMsg));
  EXPECT_FALSE(shown(menu().notEnoughMsg));
}

TEST_F(Showroom, NoticesLastTwoSecondsAndOverlap) {
  open_showroom();
  menu().coinsMsgShow();
  EXPECT_TRUE(shown(menu().coinsMsg));
  run(1.f);
  menu().coinsMsgShow();
  run(1.1f);  // the first notice's hide step hides the second one's notice
  EXPECT_FALSE(shown(menu().coinsMsg));
}

TEST_F(Showroom, BrowsingWrapsAroundAndEntersFromTheSide) {
  open_showroom();
  show_car(8);
  menu().CarNumberIncrease();
  EXPECT_EQ(MainMenu::carNumber, 1);
  EXPECT_TRUE(shown(cars_[0]));
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(car(k).transform().position(), glm::vec3(10.f, 0, 0));
  frame();
  EXPECT_NEAR(car(1).transform().position().x, 8.f, 1e-4f);
  EXPECT_EQ(car(2).transform().position().x, 10.f);  // only the shown car slides

  menu().CarNumberDecrease();
  EXPECT_EQ(MainMenu::carNumber, 8);
  EXPECT_TRUE(shown(cars_[7]));
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(car(k).transform().position(), glm::vec3(-10.f, 0, 0));
  EXPECT_EQ(clicks(), 3u);  // play + two browses

  MainMenu::carNumber = 0;
  menu().CarNumberDecrease();
  EXPECT_EQ(MainMenu::carNumber, 8);
  MainMenu::carNumber = 3;
  menu().CarNumberIncrease();
  EXPECT_EQ(MainMenu::carNumber, 4);
  menu().CarNumberDecrease();
  menu().CarNumberDecrease();
  EXPECT_EQ(MainMenu::carNumber, 2);
}

TEST_F(Showroom, DayLongUnlockOnlyForCarsTwoAndThree) {
  open_showroom();
  show_car(3);
  EXPECT_FALSE(select_offered());
  menu().UnlockCarFor24h("car2");
  EXPECT_EQ(price(), "");
  EXPECT_FALSE(menu().secondCarUnlocked);
  EXPECT_TRUE(menu().thirdCarUnlocked);
  EXPECT_TRUE(select_offered());
  show_car(3);
  EXPECT_EQ(price(), "");
  EXPECT_FALSE(shown(menu().purchase2));
  show_car(2);
  EXPECT_EQ(price(), "450$");
  EXPECT_FALSE(select_offered());

  for (const char* id : {"car3", "Car1", "car1 ", ""}) menu().UnlockCarFor24h(id);
  EXPECT_FALSE(menu().secondCarUnlocked);
  menu().UnlockCarFor24h("car1");
  EXPECT_TRUE(menu().secondCarUnlocked);
  show_car(4);  // never uses the day-long flags
  EXPECT_EQ(price(), "600$");
  EXPECT_FALSE(select_offered());
}

TEST_F(Showroom, DayLongFlagsStartClearAtEveryMenuLoad) {
  open_showroom();
  menu().UnlockCarFor24h("car1");
  relaunch({});
  EXPECT_FALSE(menu().secondCarUnlocked);
  menu().MenuSelection("play");
  show_car(2);
  EXPECT_EQ(price(), "450$");
}

TEST_F(Showroom, RimPanelOpensInPlaceOfTheBrowseControls) {
  for (const int k : {1, 5}) {
    SCOPED_TRACE(k);
    relaunch({});
    menu().MenuSelection("play");
    show_car(k);
    menu().RimsButtonClick();
    for (auto* h : {&menu().RimsButton, &menu().tryCarWithAd1, &menu().tryCarWithAd2, &menu().left,
                    &menu().right})
      EXPECT_FALSE(shown(*h));
    EXPECT_TRUE(shown(menu().RimPanel));
    EXPECT_TRUE(shown(menu().RimPanelBack));
    menu().RimsBackButtonClick();
    EXPECT_EQ(shown(menu().tryCarWithAd1), k != 1);
    EXPECT_EQ(shown(menu().tryCarWithAd2), k != 1);
    for (auto* h : {&menu().RimsButton, &menu().left, &menu().right}) EXPECT_TRUE(shown(*h));
    EXPECT_FALSE(shown(menu().RimPanel));
    EXPECT_FALSE(shown(menu().RimPanelBack));
  }
}

TEST_F(Showroom, BuyingWithTheRimPanelOpenClosesOnlyThePanel) {
  prefs_.set_int("coins", 600);
  open_showroom();
  show_car(4);
  menu().RimsButtonClick();
  menu().BuyMethod();
  EXPECT_FALSE(shown(menu().RimPanel));
  EXPECT_TRUE(shown(menu().RimPanelBack));
  EXPECT_FALSE(shown(menu().left));
  EXPECT_FALSE(shown(menu().right));
  EXPECT_EQ(prefs_.get_int("car3"), 1);
}

}  // namespace
}  // namespace menu_test
