/*
 * Turns one scenario condition into an Evaluation by reading the running game through the session:
 * its objects, save store, log, counters and game variables. Each kind of condition fetches its
 * actual value, compares it with the expected one and describes what it found. There are three
 * outcomes: it holds, it does not hold, or it is unresolved because there was nothing to compare.
 * The two small helpers build these results, so a lookup that failed is not mistaken for a plain
 * mismatch.
 */
#include "app/runner/conditions.h"

#include "app/runner/values.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ui.h"

namespace runner {

namespace {

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// `holds` stays false, so a caller that looks only at that field does not take an unresolved
// condition for a success.
Evaluation unresolved(std::string why) {
  Evaluation e;
  e.unresolved = true;
  e.found = std::move(why);
  return e;
}

Evaluation result(bool holds, std::string found) {
  Evaluation e;
  e.holds = holds;
  e.found = std::move(found);
  return e;
}

// Gives the value as the game sees it, including writes not saved yet. `expected` matters only for
// a key never written, where it picks the default: checked against 5 the key reads as `0`, checked
// against `abc` as an empty text. `written` lets the caller's message tell such a default from a
// real value.
std::string store_value_text(const engine::SaveStore& store, const std::string& key,
                             const std::string& expected, bool& written) {
  written = store.has_key(key);
  if (written) {
    // A string key never reads back as this fallback, an integer key always does.
    static constexpr std::string_view kNotText = "\x01not-text\x01";
    std::string s = store.get_string(key, kNotText);
    return s == kNotText ? std::to_string(store.get_int(key)) : s;
  }
  // Never written: reads as 0 for an integer key, "" for a string key.
  return parse_number(expected) ? "0" : "";
}

}  // namespace

Evaluation evaluate(const Condition& c, Session& session) {
  engine::Engine& eng = session.engine();
  switch (c.kind) {
    case ConditionKind::Active:
    case ConditionKind::Inactive: {
      std::string err;
      engine::GameObject* o = resolve_object(eng, c.path, err);
      if (!o) return unresolved(err);
      const bool active = o->active_in_hierarchy();
      // One comparison serves both kinds: for Inactive the right side is false, so an inactive
      // object gives false == false and the condition holds. The text reports the real state in
      // either case.
      return result(active == (c.kind == ConditionKind::Active), active ? "active" : "inactive");
    }
    case ConditionKind::Interactable:
    case ConditionKind::NotInteractable: {
      std::string err;
      engine::GameObject* o = resolve_object(eng, c.path, err);
      if (!o) return unresolved(err);
      // The button must sit on the named object itself, whereas the Text condition below also
      // searches the object's children.
      auto* b = o->get_component<engine::Button>();
      if (!b) return unresolved("'" + c.path.text + "' has no button");
      const bool yes = b->is_interactable();
      return result(yes == (c.kind == ConditionKind::Interactable),
                    yes ? "interactable" : "not interactable");
    }
    case ConditionKind::Text: {
      std::string err;
      engine::GameObject* o = resolve_object(eng, c.path, err);
      if (!o) return unresolved(err);
      auto* t = o->get_component_in_children<engine::Text>(true);
      if (!t) return unresolved("'" + c.path.text + "' has no text");
      return result(values_equal(c.value, t->text()), "text " + quote(t->text()));
    }
    case ConditionKind::Pref: {
      bool written = false;
      std::string actual = store_value_text(session.store(), c.key, c.value, written);
      // Only adds to the message; a pending value is compared like a saved one. The Stored
      // condition is the one that tests what has reached the file.
      const char* pending = session.store().is_pending(c.key) ? " (not saved yet)" : "";
      return result(values_equal(c.value, actual),
                    "pref " + c.key + " " + (written ? actual : "never written") + pending);
    }
    case ConditionKind::Stored: {
      // What a relaunch would read: the file, not what the game sees.
      const auto v = session.store().read_stored(c.key);
      std::string actual;
      // A missing value takes the same default as an unwritten key in store_value_text, so this
      // can hold without anything stored. The message still says that nothing was read.
      if (!v)
        actual = parse_number(c.value) ? "0" : "";
      else if (const int* i = std::get_if<int>(&*v))
        actual = std::to_string(*i);
      else
        actual = std::get<std::string>(*v);
      return result(
          values_equal(c.value, actual),
          "stored " + c.key + " " + (v ? actual : "not stored (or the file cannot be read)"));
    }
    case ConditionKind::Scene: {
      const int idx = eng.active_scene_index();
      return result(idx == c.number, "scene " + std::to_string(idx));
    }
    case ConditionKind::Var: {
      // The binding's functions may be left empty, and calling an empty std::function throws. An
      // absent reader is therefore treated like an unknown name; the Ads and Calls cases do the
      // same with -1.
      auto v = session.binding().read_var ? session.binding().read_var(eng, c.key) : std::nullopt;
      if (!v) return unresolved("var " + c.key + " is not known to the game");
      return result(values_equal(c.value, *v), "var " + c.key + " " + *v);
    }
    case ConditionKind::Log:
    case ConditionKind::NoLog: {
      const std::optional<std::string> hit = session.first_log_line_with(c.key);
      if (c.kind == ConditionKind::Log)
        return result(hit.has_value(), hit ? "log line " + quote(*hit) : "no such log line");
      // The message quotes the offending line, which is what someone needs when a forbidden line
      // has appeared.
      return result(!hit, hit ? "log line " + quote(*hit) : "no such log line");
    }
    case ConditionKind::Ads: {
      long n = session.binding().sdk_call_count
                   ? session.binding().sdk_call_count(session.ledger(), c.key)
                   : -1;
      if (n < 0) return unresolved("the mediation SDK does not count '" + c.key + "'");
      return result(n == c.number, "ads " + c.key + " " + std::to_string(n));
    }
    case ConditionKind::Calls: {
      long n = session.binding().sdk_calls
                   ? session.binding().sdk_calls(session.ledger(), c.sdk, c.key)
                   : -1;
      if (n < 0) return unresolved("the " + c.sdk + " SDK does not count '" + c.key + "'");
      return result(n == c.number, "calls " + c.sdk + " " + c.key + " " + std::to_string(n));
    }
    case ConditionKind::Url: {
      // Counts opened URLs that contain the key, each at most once however often the key occurs in
      // it. The count must match exactly: two matching URLs fail a condition that expects 1.
      long n = 0;
      for (const std::string& url : session.opened_urls())
        n += url.find(c.key) != std::string::npos;
      return result(n == c.number, "url " + quote(c.key) + " " + std::to_string(n));
    }
    case ConditionKind::Analytics: {
      const std::size_t n = session.analytics_count(c.key);
      return result(static_cast<long>(n) == c.number,
                    "analytics " + quote(c.key) + " " + std::to_string(n));
    }
  }
  // Every case above returns, so this is reached only by a kind that has no case.
  return unresolved("unknown condition");
}

}  // namespace runner
