// Spins every coin disc of one coin group about the vertical: one component for the whole
// group works out the turn of the frame once, and each disc takes it as a camera is about to
// draw it, so coins out of every view cost nothing per frame.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/behaviour.h"

namespace fx {

class CoinSpin final : public engine::Behaviour {
 public:
  float degrees_per_second = 180.f;

  void Update() override;
  /// The turn every disc shows this frame, from its own rest pose.
  const glm::quat& turn() const { return turn_; }

 private:
  float angle_ = 0.f;  ///< degrees turned since the group started, kept below a full turn
  glm::quat turn_{1.f, 0.f, 0.f, 0.f};
};

/// On each drawn part of a coin: poses the coin's spinning part with its group's turn of this
/// frame before a camera draws it. Always the turn since the start, never a step on the last
/// pose, so a coin that comes into view shows the same angle as one seen all along.
class CoinSpinPart final : public engine::Behaviour {
 public:
  CoinSpinPart() { no_frame_hooks(); }
  engine::Handle<CoinSpin> group;
  engine::Handle<engine::GameObject> spin;  ///< the part that turns
  glm::quat rest{1.f, 0.f, 0.f, 0.f};       ///< its local rotation before any turn

  void OnWillRenderObject() override;
};

}  // namespace fx
