/*
 * Moves the cars of the selection and the chase camera onto one start pose. The pose comes from
 * the start object inside the selected level, or from `freeStart` when there is no level object or
 * it has no such descendant. Without a pose or a car selection nothing moves, the camera included.
 */
#include "game/scenes/start_placement.h"

#include "engine/physics.h"
#include "game/level/CarSelection.h"
#include "game/level/LevelSeletion.h"
#include "game/scenes/level_tracks.h"

namespace game {

engine::GameObject* StartPlacement::start_point() const {
  if (LevelSeletion* sel = levelSelection.get())
    if (engine::GameObject* level = sel->selected_level_object())
      if (engine::GameObject* start = level->find_descendant(kStartPointName)) return start;
  return freeStart.get();
}

void StartPlacement::Awake() {
  engine::GameObject* start = start_point();
  CarSelection* cars = carSelection.get();
  if (!start || !cars) return;
  const glm::vec3 position = start->transform().position();
  const glm::quat rotation = start->transform().rotation();
  const engine::Handle<engine::GameObject>* all[8] = {&cars->car1, &cars->car2, &cars->car3,
                                                      &cars->car4, &cars->car5, &cars->car6,
                                                      &cars->car7, &cars->car8};
  for (const auto* h : all) {
    engine::GameObject* car = h->get();
    if (!car) continue;
    if (auto* body = car->get_component<engine::RigidBody>())
      body->move_to(position, rotation);
    else {
      car->transform().set_position(position);
      car->transform().set_rotation(rotation);
    }
  }
  if (engine::GameObject* cam = chaseCamera.get()) {
    // The start's backward direction, so the camera trails the car whatever its heading: an
    // unrotated start at the origin puts it at (0, 2.6, -7), looking along +z.
    const glm::vec3 back = -(rotation * glm::vec3(0.f, 0.f, 1.f));
    cam->transform().set_position(position + back * 7.f + glm::vec3(0.f, 2.6f, 0.f));
    cam->transform().set_rotation(rotation);
  }
}

}  // namespace game
