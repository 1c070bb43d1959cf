// The player car's triggers: coins, the halfway marker, fire, fail zones and the finish show.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class AudioSource;
class Collider;
struct Collision;
class Text;
}  // namespace engine

namespace vehicle {
class ButtonControl;
}  // namespace vehicle

namespace fx {
class ParticlePool;
}  // namespace fx

class PlayerScript final : public engine::Behaviour {
 public:
  engine::Handle<vehicle::ButtonControl> BreakBtn;
  engine::Handle<engine::GameObject> GamePlayButtons;
  engine::Handle<engine::GameObject> Cam;      ///< finish camera
  engine::Handle<engine::GameObject> mainCam;  ///< driving camera
  engine::Handle<engine::GameObject> FireSound;
  engine::Handle<engine::GameObject> myExplosion;
  engine::Handle<engine::GameObject> myParticals;
  engine::Handle<engine::AudioSource> explosionSound;
  engine::Handle<engine::AudioSource> coinSound;
  engine::Handle<fx::ParticlePool> coinSparkles;  ///< a taken coin bursts into these
  engine::Handle<engine::GameObject> arrow1, arrow2;
  engine::Handle<engine::Text> Coins;

  bool Once = false;     ///< a failure has been reported for this car
  bool isCoins = false;  ///< the balance display is live

  /// True once this level load's finish sequence has started.
  bool finishing() const;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

  engine::Task enableCoins();
  engine::Task onTrigger(engine::Handle<engine::GameObject> other);
  engine::Task finishSequence();

 private:
  void report_fail();
  /// The effect of a tag whose handling does not wait.
  void dispatch_now(engine::GameObject& other);
  bool finish_started_ = false;
};
