/*
 * Animates a car's dashboard from one number, rotateNeedles, without reading any real speed or
 * engine state. A coroutine begun in Start flips the two light flags together. While blink is set,
 * Update applies the flags to the light objects and adds or subtracts the frame time, depending on
 * the front lights. The needles, steering wheel, front wheels and read-outs then all follow that
 * number.
 */
#include "game/level/CarComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"
#include "engine/ui.h"

void CarComponents::Start() {
  blink = true;
  frontLightsOn = true;
  brakeEffectsOn = true;
  if (engine::GameObject* n = SpeedNeedle.get()) SpeedEulers = n->transform().local_euler_angles();
  if (engine::GameObject* n = RpmNeedle.get()) RpmdEulers = n->transform().local_euler_angles();
  lights_ = start_coroutine(WaitLights(2.f));
}

// Waits before the first flip, so the lights stay on for one full waitTime after Start.
engine::Task CarComponents::WaitLights(float waitTime) {
  co_await engine::wait_for_seconds(waitTime);
  for (;;) {
    frontLightsOn = !frontLightsOn;
    brakeEffectsOn = !brakeEffectsOn;
    co_await engine::wait_for_seconds(waitTime);
  }
}

void CarComponents::TurnOnFrontLights() {
  if (engine::GameObject* o = frontLightEffects.get()) o->set_active(frontLightsOn);
  const float dt = engine().time().delta_time();
  // With a flip every 2 seconds the value climbs to about 2 and falls back to about 0.
  rotateNeedles += frontLightsOn ? dt : -dt;
}

void CarComponents::TurnOnBackLights() {
  if (engine::GameObject* o = brakeEffects.get()) o->set_active(brakeEffectsOn);
}

void CarComponents::move_needle(engine::GameObject& needle, glm::vec2 range, glm::vec3 start_euler,
                                float f) {
  // Clamped so the needle stays within its range: for a range of 0 to 90, a value of 0.5 gives 45
  // and 1.6 gives 90.
  const float z = glm::mix(range.x, range.y, std::clamp(rotateNeedles, 0.f, 1.f));
  const glm::vec3 current = needle.transform().local_euler_angles();
  const glm::vec3 target{start_euler.x, start_euler.y, z};
  needle.transform().set_local_euler_angles(current + (target - current) * f);
}

void CarComponents::Update() {
  const float dt = engine().time().delta_time();
  if (blink) {
    TurnOnFrontLights();
    TurnOnBackLights();
  }
  // Capped at 1 so that a long frame lands on the target instead of overshooting it.
  const float f = std::clamp(dt * _NeedleSmoothing, 0.f, 1.f);
  if (engine::GameObject* n = SpeedNeedle.get())
    move_needle(*n, SpeedNeedleRotateRange, SpeedEulers, f);
  if (engine::GameObject* n = RpmNeedle.get()) move_needle(*n, RpmNeedleRotateRange, RpmdEulers, f);

  if (engine::GameObject* sw = steeringWheel.get()) {
    const float s = std::clamp(dt * 2.5f, 0.f, 1.f);
    const glm::vec3 a = sw->transform().local_euler_angles();
    engine::GameObject* fl = wheel_FL.get();
    const glm::vec3 b = fl ? fl->transform().local_euler_angles() : glm::vec3(0.f);
    const glm::quat sw_target = engine::quat_from_euler_deg({a.x, a.y, 15.f * rotateNeedles});
    sw->transform().set_local_rotation(glm::slerp(sw->transform().local_rotation(), sw_target, s));
    // Both front wheels share this target, built from wheel_FL's x and z angles, or from zeros
    // without that wheel.
    const glm::quat wheel_target = engine::quat_from_euler_deg({b.x, -15.f * rotateNeedles, b.z});
    if (fl)
      fl->transform().set_local_rotation(
          glm::slerp(fl->transform().local_rotation(), wheel_target, s));
    if (engine::GameObject* fr = wheel_FR.get())
      fr->transform().set_local_rotation(
          glm::slerp(fr->transform().local_rotation(), wheel_target, s));
  }

  // The cast drops the fraction: 0.256 shows as 25.
  if (engine::Text* t = txtSpeed.get()) t->set_int(static_cast<long long>(rotateNeedles * 100.f));
  if (engine::Text* t = txtRPM.get()) t->set_int(static_cast<long long>(rotateNeedles * 1000.f));
  if (engine::Slider* s = sliderRPM.get()) s->set_value(rotateNeedles * 1000.f);
}
