/*
 * Drives a fixed game session against a save store and turns store contents, live or on disk, into
 * comparable text. A private driver builds an engine on the caller's store, feeds it menu choices,
 * coins and frames, and calls the observer after each step; once the observer returns false, the
 * remaining steps do nothing. The disk side reads the file through SQLite directly, bypassing the
 * store, and yields the same text format. The crash check then compares such a text with the
 * states recorded from a clean run.
 */
#include "tests/fault/store_play.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/process_state.h"
#include "game/game.h"
#include "game/level/CheckpointController.h"
#include "game/level/GamePlay.h"
#include "game/level/PlayerScript.h"
#include "game/menu/MainMenu.h"
#include "game/state/scene_index.h"
#include "sdk/sandbox_ledger.h"
#include "sdk/sandboxes.h"

namespace store_play {

// Tags each value with its type, so the integer 5 ("=i5") and the text "5" ("=s5") stay different;
// coins at 3000 becomes "coins=i3000;". Entries keep the order they come in, so two texts compare
// equal only if both callers pass the same key order.
std::string state_text(const std::vector<std::pair<std::string, engine::SaveStore::Value>>& all) {
  std::string out;
  for (const auto& [key, value] : all) {
    out += key;
    if (const int* i = std::get_if<int>(&value))
      out += "=i" + std::to_string(*i);
    else
      out += "=s" + std::get<std::string>(value);
    out += ';';
  }
  return out;
}

namespace {

/// Every row of an open database as state text; nullopt when it cannot be read.
std::optional<std::string> rows_text(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  // Asks for the table first because selecting from a missing one would fail just like an
  // unreadable file. count(*) gives a row whenever the schema can be read, so anything else means
  // nullopt.
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", -1, &st,
                         nullptr) != SQLITE_OK ||
      sqlite3_step(st) != SQLITE_ROW) {
    sqlite3_finalize(st);
    return std::nullopt;
  }
  const bool has_table = sqlite3_column_int(st, 0) == 1;
  sqlite3_finalize(st);
  if (!has_table) return std::string();  // made, not written yet
  if (sqlite3_prepare_v2(db, "SELECT key, ivalue, svalue FROM prefs ORDER BY key", -1, &st,
                         nullptr) != SQLITE_OK)
    return std::nullopt;
  std::vector<std::pair<std::string, engine::SaveStore::Value>> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    // A NULL ivalue marks a text row, whose value is in svalue.
    if (sqlite3_column_type(st, 1) != SQLITE_NULL)
      rows.emplace_back(key, sqlite3_column_int(st, 1));
    else
      rows.emplace_back(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(st, 2))));
  }
  sqlite3_finalize(st);
  // The loop also ends on an error; without this check a partly read table would pass for a
  // complete, shorter state.
  if (rc != SQLITE_DONE) return std::nullopt;
  return state_text(rows);
}

/// Opens with the plain VFS (no faults, no write points counted) and reads every row.
std::optional<std::string> read_with(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  if (sqlite3_open_v2(path.c_str(), &db, flags, "unix") == SQLITE_OK) out = rows_text(db);
  // Closed even when the open failed, since SQLite normally hands back a handle then too.
  sqlite3_close(db);
  return out;
}

}  // namespace

std::optional<std::string> disk_state(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::string();
  if (auto direct = read_with(path, SQLITE_OPEN_READONLY)) return direct;
  // A journal left hot by a failed write is rolled back by the next launch; a read-only
  // connection cannot, so the files are looked at as that launch would, on a copy.
  const std::string copy = path + ".look";
  for (const char* suffix : {"", "-wal", "-journal"}) {
    // A journal left from an earlier look would otherwise be applied to the new copy.
    std::filesystem::remove(copy + suffix, ec);
    if (std::filesystem::exists(path + suffix, ec))
      std::filesystem::copy_file(path + suffix, copy + suffix, ec);
  }
  // Read-write lets SQLite roll the journal back; without the create flag, a copy that failed
  // gives nullopt instead of a new empty database.
  auto out = read_with(copy, SQLITE_OPEN_READWRITE);
  for (const char* suffix : {"", "-wal", "-journal", "-shm"})
    std::filesystem::remove(copy + suffix, ec);
  return out;
}

// With states A, A, B, B, C and last_saved 1, the disk may hold A or B but not C. With -1 the
// saved state is the empty text, and the search for the next different state starts at index 0.
bool Reference::allows(const std::string& disk, long last_saved) const {
  const std::string saved =
      last_saved < 0 ? std::string() : states[static_cast<std::size_t>(last_saved)];
  if (disk == saved) return true;
  for (std::size_t i = static_cast<std::size_t>(last_saved + 1); i < states.size(); ++i)
    if (states[i] != saved) return disk == states[i];
  return false;
}

namespace {

constexpr float kFrame = 1.f / 60.f;

// Keeps references to the store and the observer, so both must outlive it.
class Player {
 public:
  Player(engine::SaveStore& store, const std::function<bool()>& observe)
      : store_(store), observe_(observe) {}

  void run() {
    engine::reset_process_state();
    sdk::SandboxLedger ledger;
    auto eng = std::make_unique<engine::Engine>();
    eng_ = eng.get();
    eng->set_prefs(&store_);
    // A fixed seed, with the process state reset before it, helps repeated runs go through the
    // same states, which comparing by observation index relies on.
    eng->random().seed(1);
    auto sandboxes = std::make_unique<sdk::Sandboxes>(*eng, ledger);
    // Called on both the normal and the throwing path, so a failed play does not leave process
    // state behind for the next one.
    auto finish = [&] {
      eng.reset();  // before the sandboxes it uses
      sandboxes.reset();
      engine::reset_process_state();
    };
    try {
      game::install(*eng);
      going_ = observe_();
      script();
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }

 private:
  void script() {
    frames(1);
    act([&] { store_.set_int("coins", 3000); });
    act([&] {
      game::menu_selection(*eng_, "agree");
      game::menu_selection(*eng_, "play");
    });
    buy(2);
    buy(5);
    act([&] {
      for (const char* word : {"select", "checkpoint", "level1"}) game::menu_selection(*eng_, word);
    });
    // At 60 frames a second, 600 frames allow ten seconds of game time for the level to load.
    frames_until([&] { return eng_->active_scene_index() == game::kLevelSceneIndex; }, 600);
    frames(2);
    for (int i = 0; i < 3; ++i) pick_coin();
    complete();
    act([&] { level().Next(); });
    frames(2);
    for (int i = 0; i < 2; ++i) pick_coin();
    act([&] {
      CheckpointController::isCheckpoint = true;
      level().SetPositionsOfPlayer();
    });
    frames(2);
    pick_coin();
    complete();
    act([&] { level().Menu(); });
    frames_until([&] { return eng_->active_scene_index() == game::kMenuSceneIndex; }, 10);
    frames(1);
    act([&] { game::menu_selection(*eng_, "play"); });
    buy(3);
    frames(1);
  }

  // Looked up on each use and not kept, because the script changes scenes in between.
  GamePlay& level() {
    GamePlay* g = GamePlay::Instance.get();
    if (!g) throw std::runtime_error("no level controller");
    return *g;
  }

  // Selection and purchase share one act, so the observer sees the store only after both.
  void buy(int car) {
    act([&] {
      MainMenu* menu = MainMenu::Instance.get();
      if (!menu) throw std::runtime_error("no menu");
      MainMenu::carNumber = car;
      menu->SelectCar();
      menu->BuyMethod();
    });
  }

  // Calls the car's trigger handler directly, so the pickup does not depend on driving the car
  // into the coin.
  void pick_coin() {
    act([&] {
      auto* car = eng_->find_object_of_type<PlayerScript>();
      engine::GameObject* coin = eng_->find_with_tag("coin");
      engine::Collider* c = coin ? coin->get_component<engine::Collider>() : nullptr;
      if (!car || !c) throw std::runtime_error("no car or no coin");
      car->OnTriggerEnter(*c);
    });
  }

  void complete() {
    act([&] { level().LevelComplete(); });
    frames_until(
        [&] {
          engine::GameObject* panel = level().levelCompletePanel.get();
          return panel && panel->active_in_hierarchy();
        },
        600);
    frames(2);
  }

  // The change is skipped entirely once the play has stopped, so its lookups cannot throw then;
  // otherwise one observation follows it.
  template <class F>
  void act(F&& f) {
    if (!going_) return;
    f();
    going_ = observe_();
  }
  void frames(int n) {
    for (int i = 0; i < n && going_; ++i) {
      eng_->step_frame(kFrame);
      going_ = observe_();
    }
  }
  // The condition is tested before each frame, so one already met costs none. Running out of
  // frames throws, but a stop asked for by the observer does not.
  template <class Pred>
  void frames_until(Pred done, int limit) {
    for (int i = 0; i < limit && going_ && !done(); ++i) frames(1);
    if (going_ && !done()) throw std::runtime_error("the script's wait did not end");
  }

  engine::SaveStore& store_;
  const std::function<bool()>& observe_;
  engine::Engine* eng_ = nullptr;
  bool going_ = true;
};

}  // namespace

void play(engine::SaveStore& store, const std::function<bool()>& observe) {
  Player(store, observe).run();
}

}  // namespace store_play
