// Turns what the car touches into level events. Failures are reported once per car; the finish
// show runs once per level load (a second "complete" entry while or after it runs starts nothing).
#include "game/level/PlayerScript.h"

#include <climits>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "game/fx/ParticlePool.h"
#include "game/fx/effects_setup.h"
#include "game/level/EndPointsController.h"
#include "game/level/GamePlay.h"
#include "game/level/LevelSeletion.h"
#include "game/menu/MainMenu.h"
#include "game/replay/ReplayRecorder.h"
#include "game/rewards/coin_credit.h"
#include "game/track/level_util.h"
#include "vehicle/vehicle.h"

using level_util::set_shown;

namespace {
constexpr int kCoinValue = 5;
constexpr float kFinishCameraLift = 6.f;
}  // namespace

bool PlayerScript::finishing() const {
  if (finish_started_) return true;
  GamePlay* gp = GamePlay::Instance.get();
  return gp && gp->finishStarted;
}

void PlayerScript::Start() {
  isCoins = false;
  start_coroutine(enableCoins());
}

engine::Task PlayerScript::enableCoins() {
  co_await engine::wait_for_seconds(1.f);
  isCoins = true;
}

void PlayerScript::Update() {
  if (!isCoins) return;
  if (engine::Text* t = Coins.get()) t->set_int(engine().prefs().get_int("coins"));
}

void PlayerScript::report_fail() {
  if (Once) return;
  Once = true;
  if (GamePlay* gp = GamePlay::Instance.get()) gp->LevelFail();
}

void PlayerScript::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.game_object && collision.game_object->compare_tag("fail")) report_fail();
}

void PlayerScript::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.game_object();
  // Only fire and the finish wait; the other tags finish in their first step, so they run here
  // at once (the same effect as a sequence, without allocating one per coin).
  if (o.compare_tag("fire") || o.compare_tag("complete"))
    start_coroutine(onTrigger(engine::Handle<engine::GameObject>(o)));
  else
    dispatch_now(o);
}

void PlayerScript::dispatch_now(engine::GameObject& o) {
  if (o.compare_tag("fail")) {
    report_fail();
  } else if (o.compare_tag("coin")) {
    // A coin already taken this step (a second collider of the car) pays nothing.
    if (!o.active_self()) return;
    o.set_active(false);
    fx::coin_sparkle(coinSparkles.get(), o.transform().position());
    level_util::play(coinSound);
    // Both sums saturate: a balance near the int range must never wrap to negative.
    if (LevelSeletion* sel = LevelSeletion::Instance.get())
      sel->LevelCoins =
          sel->LevelCoins > INT_MAX - kCoinValue ? INT_MAX : sel->LevelCoins + kCoinValue;
    coin_credit::add(engine().prefs(), kCoinValue);
  } else if (o.compare_tag("half")) {
    set_shown(arrow1, false);
    set_shown(arrow2, true);
  }
}

engine::Task PlayerScript::onTrigger(engine::Handle<engine::GameObject> other) {
  engine::GameObject* o = other.get();
  if (!o) co_return;
  if (o->compare_tag("complete")) {
    if (finishing()) co_return;
    co_await finishSequence();
  } else if (o->compare_tag("fire")) {
    level_util::play(explosionSound);
    set_shown(myExplosion, true);
    co_await engine::wait_for_seconds(1.f);
    set_shown(myParticals, true);
    co_await engine::wait_for_seconds(2.f);
    report_fail();
  } else {
    dispatch_now(*o);
  }
}

engine::Task PlayerScript::finishSequence() {
  finish_started_ = true;
  if (GamePlay* gp = GamePlay::Instance.get()) gp->finishStarted = true;
  engine::Engine& eng = engine();
  ReplayRecorder::finish_reached(eng);

  if (vehicle::ButtonControl* brake = BreakBtn.get()) brake->set_held_by_code(true);
  eng.time().set_time_scale(0.5f);
  set_shown(GamePlayButtons, false);
  if (engine::GameObject* fw = eng.find_with_tag("fireworks"))
    for (std::size_t i = 0; i < 4 && i < fw->child_count(); ++i) fw->child(i)->set_active(true);

  co_await engine::wait_for_seconds(0.5f);

  if (engine::RigidBody* body = game_object().get_component<engine::RigidBody>())
    body->set_kinematic(true);
  engine::GameObject* anchor = nullptr;
  if (EndPointsController* ep = EndPointsController::Instance.get())
    anchor = ep->anchor_for(MainMenu::myMode, MainMenu::levelNo);
  if (engine::GameObject* cam = Cam.get(); cam && anchor) {
    cam->set_parent(nullptr, true);
    cam->transform().set_position(anchor->transform().position() +
                                  glm::vec3(0.f, kFinishCameraLift, 0.f));
    cam->transform().set_rotation(anchor->transform().rotation());
  }
  set_shown(Cam, true);
  set_shown(mainCam, false);

  co_await engine::wait_for_seconds(1.f);
  if (engine::GameObject* fs = FireSound.get())
    if (engine::AudioSource* s = fs->get_component<engine::AudioSource>()) s->play();
  co_await engine::wait_for_seconds(2.5f);

  if (GamePlay* gp = GamePlay::Instance.get()) {
    gp->LevelComplete();
    if (MainMenu::myMode == MainMenu::TimerMode) gp->TimerLevelLeague();
  }
}
