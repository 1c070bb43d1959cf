// Idle dashboard and light animation of a car: blinking lights, sweeping needles, turning
// steering wheel and front wheels, speed and rev read-outs.
#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

class CarComponents final : public engine::Behaviour {
 public:
  // While false, Update leaves the light objects and rotateNeedles alone, though the coroutine
  // keeps flipping the flags.
  bool blink = true;
  // Also sets the direction of rotateNeedles: up while true, down while false.
  bool frontLightsOn = true;
  bool brakeEffectsOn = true;
  engine::Handle<engine::GameObject> brakeEffects;
  engine::Handle<engine::GameObject> frontLightEffects;
  engine::Handle<engine::GameObject> SpeedNeedle;
  // The needle's z angle at animation value 0 (x) and at 1 or more (y).
  glm::vec2 SpeedNeedleRotateRange{0.f};
  engine::Handle<engine::GameObject> RpmNeedle;
  glm::vec2 RpmNeedleRotateRange{0.f};
  // Share of the remaining angle closed per second, scaled by each frame's time.
  float _NeedleSmoothing = 1.f;
  engine::Handle<engine::GameObject> steeringWheel;
  engine::Handle<engine::GameObject> wheel_FR, wheel_FL;
  engine::Handle<engine::Text> txtSpeed, txtRPM;
  engine::Handle<engine::Slider> sliderRPM;

  void TurnOnFrontLights();
  void TurnOnBackLights();
  engine::Task WaitLights(float waitTime);
  float animation_value() const { return rotateNeedles; }

  void Start() override;
  void Update() override;

 private:
  void move_needle(engine::GameObject& needle, glm::vec2 range, glm::vec3 start_euler, float f);
  // Needle angles recorded in Start; only x and y are used, as z comes from the range.
  glm::vec3 SpeedEulers{0.f};
  glm::vec3 RpmdEulers{0.f};
  float rotateNeedles = 0.f;
  engine::CoroutineId lights_;
};
