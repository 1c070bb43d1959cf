// Lends a showroom car for 24 hours after a watched rewarded video. One per car (cars 2 and 3);
// the scene wires the car's watch-a-video button (kind UNLOCK_CAR_AD) so that its onReward
// calls UnlockForADay. Put the component on an object of the showroom content that stays
// active while the showroom is shown (not on watchAdButton itself, which it hides).
#pragma once

#include <chrono>
#include <string>

#include "engine/behaviour.h"

class UnlockCarForADay final : public engine::Behaviour {
 public:
  /// How long an unlock runs, on the device's local clock.
  static constexpr std::chrono::hours kUnlockSpan{24};

  /// Ownership key of the car: "car1" for car 2, "car2" for car 3.
  std::string carID;
  engine::Handle<engine::GameObject> watchAdButton;   ///< tryCarWithAd1 / tryCarWithAd2
  engine::Handle<engine::GameObject> purchaseButton;  ///< purchase1 / purchase2

  /// The video was watched: unlocks the car now and records the time.
  void UnlockForADay();
  /// Applies an unlock to the showroom: no watch or buy control, the menu treats the car as
  /// owned for this visit.
  void UnlockCar();

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string flag_key() const { return "UnlockedCarForADay" + carID; }
  std::string time_key() const { return "CarUnlockedTime" + carID; }
};
