// The daily prize calendar on screen: the package's seven prizes, today's marked, the claim
// button open only while a prize can be claimed, and when the next one comes.
#pragma once

#include <array>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class DailyRewardCalendar final : public engine::Behaviour {
 public:
  static constexpr int kDays = 7;
  /// One cell per prize, in calendar order; each holds an Image (its background), a child
  /// "Amount" Text and a child "Today" marker (a Text: "TODAY" to claim, "NEXT" after a claim).
  std::array<engine::Handle<engine::GameObject>, kDays> days;
  engine::Handle<engine::Button> claimButton;
  engine::Handle<engine::Text> status;

  /// The claim button's operation: the package's daily claim (it pays and logs through the
  /// game's hooks).
  void Claim();
  /// Redraws the cells, the button and the status.
  void Refresh();

  void OnEnable() override;
  void Update() override;

 private:
  int shown_today_ = -1;
  long shown_seconds_ = -1;
};
