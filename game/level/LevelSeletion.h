// Activates the chosen level object, seeds the timed run and draws the sky.
#pragma once

#include <memory>
#include <vector>

#include "engine/behaviour.h"

namespace engine {
class Material;
}  // namespace engine

class LevelSeletion final : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> levels;  ///< 0..19 checkpoint, 20..29 challenging
  engine::Handle<engine::GameObject> TimerLevel;
  engine::Handle<engine::GameObject> _bonusLevel;
  engine::Handle<engine::GameObject> TimerLvlTxt;
  std::vector<float> timerValue{150.f};
  int LevelCoins = 0;
  std::shared_ptr<engine::Material> sky1, sky2, sky3, sky4;

  static engine::Handle<LevelSeletion> Instance;

  void Selection_Sky();
  void selectLevel();
  /// The object selectLevel activates for the current mode and level number (levels entry,
  /// TimerLevel or _bonusLevel); nullptr in free mode or for a level outside its list.
  engine::GameObject* selected_level_object() const;
  void Awake() override;
  void Start() override;
};
