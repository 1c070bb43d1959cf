// Scenario parsing: a line is split into words, the first word picks the command, and each
// command checks its own arguments, so that a mistyped file fails before it runs.
#include "app/runner/scenario_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/runner/values.h"

namespace runner {

long frames_for_seconds(double seconds) { return std::lround(seconds * 60.0); }

// The parser refuses a `var` name that is not listed here, so a new variable has to be added
// before a script can ask about it. The list is built on the first call and lives as long as the
// program, so callers may keep the reference.
const std::vector<std::string>& known_vars() {
  static const std::vector<std::string> names = {
      "levelNo",     "carNumber", "myMode",       "soundNo",       "isNext",
      "isMenu",      "isCheck",   "isCheckpoint", "timeRemaining", "PreviousCar",
      "lockLevelNo", "timeScale", "volume",       "LevelCoins"};
  return names;
}

// This list also serves as the `mediation` row of known_sdk_calls, so a change here affects both
// `ads` and `calls mediation`.
const std::vector<std::string>& known_ad_calls() {
  static const std::vector<std::string> calls = {
      "init",           "load_banner",       "display_banner",    "hide_banner",
      "destroy_banner", "load_interstitial", "show_interstitial", "load_rewarded",
      "show_rewarded"};
  return calls;
}

// The calls each sandbox SDK counts, for `calls SDK CALL N`.
const std::vector<std::pair<std::string, std::vector<std::string>>>& known_sdk_calls() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> calls = {
      {"mediation", known_ad_calls()},
      {"appopen", {"init", "load", "show"}},
      {"native", {"load", "register", "destroy"}},
      {"consent", {"update", "form"}},
      {"remoteconfig", {"dependency", "defaults", "fetch", "activate"}},
      {"dailyrewards", {"claim_daily", "claim_timed"}}};
  return calls;
}

// Walks the line once, with `i` at the next unread character. When it fails, `out` may already
// hold the words before the bad one, so the result must be checked before the words are used.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
  out.clear();
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    Token t;
    // Tested only where a word begins, so `A/#2` stays whole without quotes.
    if (line[i] == '#') break;  // comment
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Just these two escapes exist. A backslash before another character is kept, so `\n`
        // stays a backslash and an n. The bounds test comes first because a backslash may be the
        // last character of the line.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        t.text.push_back(c);
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
      // Without this, `"a"b` would silently become two words and shift the arguments after it.
      if (i < line.size() && !blank(line[i])) {
        error = "a quoted word must be followed by a blank";
        return false;
      }
    } else {
      while (i < line.size() && !blank(line[i])) t.text.push_back(line[i++]);
    }
    out.push_back(std::move(t));
  }
  return true;
}

namespace {

// Puts the quotes back but not the escapes, so the result suits messages and is not meant to be
// tokenized again.
std::string show(const Token& t) { return t.quoted ? "\"" + t.text + "\"" : t.text; }

// Joins the half-open range [from, to). Runs of blanks shrink to one space and comments are gone,
// so the result can differ from the line in the file.
std::string join(const std::vector<Token>& toks, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to; ++i) {
    if (!s.empty()) s += ' ';
    s += show(toks[i]);
  }
  return s;
}

// Quoting turns a keyword into plain data: `"within"` does not match `within`. This lets a script
// use such a word as an expected value.
bool is_word(const Token& t, std::string_view w) { return !t.quoted && t.text == w; }

// Counts the words in [from, to); with `from` at 1 the command word itself is left out.
bool want_args(std::size_t from, std::size_t to, std::size_t n, const std::string& usage,
               std::string& err) {
  if (to - from == n) return true;
  err = "expected `" + usage + "`";
  return false;
}

// The number is read as a floating-point value first, and the floor comparison then turns away
// fractions such as 2.5. The upper limit of 1e9 keeps the cast in range even where long has 32
// bits.
bool parse_count(const Token& t, long& out, std::string& err, const char* what) {
  auto n = parse_number(t.text);
  if (!n || *n < 0 || std::floor(*n) != *n || *n > 1e9) {
    err = std::string(what) + " must be a whole number >= 0, not '" + t.text + "'";
    return false;
  }
  out = static_cast<long>(*n);
  return true;
}

// The upper limit of 1e6 s comes to 60,000,000 frames in frames_for_seconds, which fits a 32-bit
// long.
bool parse_seconds(const Token& t, double& out, std::string& err) {
  auto n = parse_number(t.text);
  if (!n || *n < 0 || *n > 1e6) {
    err = "seconds must be a number >= 0, not '" + t.text + "'";
    return false;
  }
  out = *n;
  return true;
}

bool parse_path(const Token& t, ObjectPath& out, std::string& err) {
  return parse_object_path(t.text, out, err);
}

// Reads the condition in toks[from, to); the explicit end lets `until` keep its `within S` out of
// it. Names that come from a fixed list are checked here, so a misspelled one stops the script
// while it is parsed and not halfway through a run. After a failure `c` may be partly filled.
bool parse_condition(const std::vector<Token>& toks, std::size_t from, std::size_t to, Condition& c,
                     std::string& err) {
  if (from >= to) {
    err = "missing condition";
    return false;
  }
  c.source = join(toks, from, to);
  const std::string& w = toks[from].text;
  const std::size_t n = to - from - 1;
  // Has to succeed before toks[from + 1] or a later word is read, which is why it stands first in
  // the && chains below: `scene` with nothing after it must end in a usage message, not in a read
  // past the range.
  auto args = [&](std::size_t want, const char* usage) {
    if (n == want) return true;
    err = std::string("expected `") + usage + "`";
    return false;
  };
  struct PathCond {
    const char* word;
    ConditionKind kind;
  };
  static constexpr PathCond kPathConds[] = {{"active", ConditionKind::Active},
                                            {"inactive", ConditionKind::Inactive},
                                            {"interactable", ConditionKind::Interactable},
                                            {"not-interactable", ConditionKind::NotInteractable}};
  for (const auto& pc : kPathConds) {
    if (w == pc.word) {
      c.kind = pc.kind;
      // The temporary usage string lives until the end of the full expression, and args copies it
      // into `err`, so no pointer to it is kept.
      return args(1, (std::string(pc.word) + " PATH").c_str()) &&
             parse_path(toks[from + 1], c.path, err);
    }
  }
  if (w == "text") {
    c.kind = ConditionKind::Text;
    if (!args(2, "text PATH \"TEXT\"")) return false;
    c.value = toks[from + 2].text;
    // The value is stored before the path is parsed, so the path's own error message is the one
    // that reaches the caller.
    return parse_path(toks[from + 1], c.path, err);
  }
  if (w == "pref" || w == "stored") {
    c.kind = w == "pref" ? ConditionKind::Pref : ConditionKind::Stored;
    if (!args(2, (w + " KEY VALUE").c_str())) return false;
    c.key = toks[from + 1].text;
    c.value = toks[from + 2].text;
    return true;
  }
  if (w == "scene") {
    c.kind = ConditionKind::Scene;
    return args(1, "scene N") && parse_count(toks[from + 1], c.number, err, "scene index");
  }
  if (w == "var") {
    c.kind = ConditionKind::Var;
    if (!args(2, "var NAME VALUE")) return false;
    c.key = toks[from + 1].text;
    c.value = toks[from + 2].text;
    const auto& vars = known_vars();
    if (std::find(vars.begin(), vars.end(), c.key) == vars.end()) {
      err = "unknown var '" + c.key + "'";
      return false;
    }
    return true;
  }
  if (w == "log" || w == "no-log") {
    c.kind = w == "log" ? ConditionKind::Log : ConditionKind::NoLog;
    if (!args(1, (w + " \"TEXT\"").c_str())) return false;
    // The text goes into `key`, not `value`, because parse_script collects `key` into log_texts.
    c.key = toks[from + 1].text;
    return true;
  }
  if (w == "ads") {
    c.kind = ConditionKind::Ads;
    if (!args(2, "ads CALL N")) return false;
    c.key = toks[from + 1].text;
    const auto& calls = known_ad_calls();
    if (std::find(calls.begin(), calls.end(), c.key) == calls.end()) {
      err = "unknown ads call '" + c.key + "'";
      return false;
    }
    return parse_count(toks[from + 2], c.number, err, "call count");
  }
  if (w == "analytics") {
    c.kind = ConditionKind::Analytics;
    if (!args(2, "analytics \"NAME\" N")) return false;
    c.key = toks[from + 1].text;
    return parse_count(toks[from + 2], c.number, err, "event count");
  }
  if (w == "calls") {
    c.kind = ConditionKind::Calls;
    if (!args(3, "calls SDK CALL N")) return false;
    c.sdk = toks[from + 1].text;
    c.key = toks[from + 2].text;
    // Finds the SDK first and then the call within it, so `calls native show 1` is reported as an
    // unknown native call, not an unknown SDK. The names in the message below the loop are written
    // out by hand and must follow known_sdk_calls.
    for (const auto& [sdk, calls] : known_sdk_calls()) {
      if (sdk != c.sdk) continue;
      if (std::find(calls.begin(), calls.end(), c.key) == calls.end()) {
        err = "unknown " + c.sdk + " call '" + c.key + "'";
        return false;
      }
      return parse_count(toks[from + 3], c.number, err, "call count");
    }
    err = "unknown SDK '" + c.sdk + "' (mediation, appopen, native, consent, remoteconfig or " +
          "dailyrewards)";
    return false;
  }
  if (w == "url") {
    c.kind = ConditionKind::Url;
    if (!args(2, "url \"TEXT\" N")) return false;
    c.key = toks[from + 1].text;
    return parse_count(toks[from + 2], c.number, err, "count");
  }
  err = "unknown condition '" + w + "'";
  return false;
}

// An optional minus sign and decimal digits: what `set pref` stores as an integer.
bool looks_like_integer(std::string_view s) {
  // Judges the form only: `-12` and `007` qualify, while `+5`, `1.0`, a lone `-` and an empty word
  // do not. Whether the number fits an int is left to parse_int in the caller.
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Scenario files are UTF-8 text: no control bytes but tabs and line ends, no broken sequences.
bool check_text(std::string_view line, std::string& err) {
  std::size_t i = 0;
  while (i < line.size()) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x80) {
      // The caller has already cut the text at each newline, so none arrives here. A carriage
      // return is let through for files with CRLF line ends, and tokenize treats it as a blank.
      if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02x", c);
        err = std::string("not a text file (control byte ") + buf + ")";
        return false;
      }
      ++i;
      continue;
    }
    // The lead byte gives the length of the sequence. Continuation bytes standing alone, 0xc0 and
    // 0xc1 (which could only start overlong forms) and bytes from 0xf5 up get 0 and are refused.
    // For example, C3 A9 gives n = 2, and A9 passes the loop below because A9 & C0 is 80.
    const std::size_t n = c >= 0xc2 && c < 0xe0   ? 2
                          : c >= 0xe0 && c < 0xf0 ? 3
                          : c >= 0xf0 && c < 0xf5 ? 4
                                                  : 0;
    // The length test comes before any continuation byte is read, so a sequence cut off by the end
    // of the line fails without reading past it.
    bool ok = n != 0 && i + n <= line.size();
    for (std::size_t k = 1; ok && k < n; ++k)
      ok = (static_cast<unsigned char>(line[i + k]) & 0xc0) == 0x80;
    if (ok && n >= 3) {
      const auto c1 = static_cast<unsigned char>(line[i + 1]);
      // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
      ok = !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0) && !(c == 0xf0 && c1 < 0x90) &&
           !(c == 0xf4 && c1 >= 0x90);
    }
    if (!ok) {
      err = "not UTF-8 text";
      return false;
    }
    i += n;
  }
  return true;
}

bool parse_clock(const Token& t, long& seconds, std::string& err) {
  const std::string& s = t.text;
  auto bad = [&] {
    err = "expected `clock +H:MM` or `clock -H:MM`, not '" + s + "'";
    return false;
  };
  // The shortest valid form, `+1:30`, has five characters. This test also makes the reads of s[0]
  // and s[1] valid.
  if (s.size() < 5 || (s[0] != '+' && s[0] != '-')) return bad();
  std::size_t colon = s.find(':');
  // The colon needs at least one character between it and the sign, and exactly two after it. In
  // `+1:30` it sits at index 2 and 5 - 2 is 3; `+1:5` and `+1:300` fail.
  if (colon == std::string::npos || colon < 2 || s.size() - colon != 3) return bad();
  auto h = parse_int(std::string_view(s).substr(1, colon - 1));
  auto m = parse_int(std::string_view(s).substr(colon + 1));
  // The sign belongs in front only. The range tests alone would not stop a second one, as in
  // `+1:-0`, where the minutes would still count as 0.
  if (!h || !m || *h < 0 || *m < 0 || *m > 59 || s[1] == '+' || s[1] == '-' ||
      s[colon + 1] == '+' || s[colon + 1] == '-')
    return bad();
  // `-1:30` becomes (1 * 3600 + 30 * 60) * -1 = -5400. The sign is applied to the whole sum, so
  // the minutes count backwards along with the hours.
  seconds = (static_cast<long>(*h) * 3600 + *m * 60) * (s[0] == '-' ? -1 : 1);
  return true;
}

// Needs at least one word, since toks[0] is read unchecked; parse_script skips blank and comment
// lines before it calls this. `cmd` is filled along the way and is complete only when the result
// is true.
bool parse_command(const std::vector<Token>& toks, Command& cmd, std::string& err) {
  const std::size_t end = toks.size();
  const Token& head = toks[0];
  if (head.quoted) {
    err = "a command cannot be quoted";
    return false;
  }
  const std::string& w = head.text;
  // Sets cmd.flag for the commands that switch something, and repeats the usage text when the one
  // argument is neither word. A quoted "on" is refused, as is_word asks for a bare one.
  auto on_off = [&](const char* usage) {
    if (!want_args(1, end, 1, usage, err)) return false;
    if (is_word(toks[1], "on")) {
      cmd.flag = true;
      return true;
    }
    if (is_word(toks[1], "off")) {
      cmd.flag = false;
      return true;
    }
    err = std::string("expected `") + usage + "`";
    return false;
  };
  if (w == "run") {
    cmd.kind = CommandKind::Run;
    return want_args(1, end, 1, "run S", err) && parse_seconds(toks[1], cmd.seconds, err);
  }
  if (w == "frames") {
    cmd.kind = CommandKind::Frames;
    return want_args(1, end, 1, "frames N", err) &&
           parse_count(toks[1], cmd.frames, err, "frame count");
  }
  if (w == "until") {
    cmd.kind = CommandKind::Until;
    // The time limit when the line has no `within S`.
    cmd.seconds = 30;
    std::size_t cond_end = end;
    // Four words are the least that can hold `until`, a condition word, `within` and S. In `until
    // scene 2 within 5` end is 5, toks[3] is `within` and cond_end becomes 3, so the condition is
    // `scene 2`.
    if (end >= 4 && is_word(toks[end - 2], "within")) {
      if (!parse_seconds(toks[end - 1], cmd.seconds, err)) return false;
      cond_end = end - 2;
    }
    return parse_condition(toks, 1, cond_end, cmd.cond, err);
  }
  if (w == "expect") {
    cmd.kind = CommandKind::Expect;
    return parse_condition(toks, 1, end, cmd.cond, err);
  }
  if (w == "menu") {
    cmd.kind = CommandKind::Menu;
    if (!want_args(1, end, 1, "menu WORD", err)) return false;
    cmd.word = toks[1].text;
    return true;
  }
  if (w == "click") {
    cmd.kind = CommandKind::Click;
    return want_args(1, end, 1, "click PATH", err) && parse_path(toks[1], cmd.path, err);
  }
  if (w == "input") {
    cmd.kind = CommandKind::Input;
    if (!want_args(1, end, 2, "input NAME VALUE", err)) return false;
    struct Channel {
      const char* name;
      InputChannel channel;
      float lo, hi;
    };
    static constexpr Channel kChannels[] = {{"throttle", InputChannel::Throttle, 0.f, 1.f},
                                            {"brake", InputChannel::Brake, 0.f, 1.f},
                                            {"steer", InputChannel::Steer, -1.f, 1.f},
                                            {"nitro", InputChannel::Nitro, 0.f, 1.f}};
    for (const auto& ch : kChannels) {
      if (toks[1].text != ch.name) continue;
      cmd.input = ch.channel;
      auto v = parse_number(toks[2].text);
      // The test of `v` must come first, as the others read its value. Nitro is a switch although
      // it shares the numeric field: 0.5 lies inside its range and is still refused.
      if (!v || *v < ch.lo || *v > ch.hi ||
          (ch.channel == InputChannel::Nitro && *v != 0 && *v != 1)) {
        err = "input " + toks[1].text + " takes " +
              (ch.channel == InputChannel::Nitro
                   ? std::string("0 or 1")
                   : (ch.lo < 0 ? std::string("-1 .. 1") : std::string("0 .. 1"))) +
              ", not '" + toks[2].text + "'";
        return false;
      }
      cmd.input_value = static_cast<float>(*v);
      return true;
    }
    err = "unknown input '" + toks[1].text + "' (throttle, brake, steer, nitro)";
    return false;
  }
  if (w == "key") {
    cmd.kind = CommandKind::KeyBack;
    if (end == 2 && is_word(toks[1], "back")) return true;
    err = "expected `key back`";
    return false;
  }
  if (w == "autopilot") {
    cmd.kind = CommandKind::Autopilot;
    return on_off("autopilot on|off");
  }
  if (w == "network") {
    cmd.kind = CommandKind::Network;
    return on_off("network on|off");
  }
  if (w == "draw") {
    cmd.kind = CommandKind::Draw;
    return on_off("draw on|off");
  }
  struct Bare {
    const char* word;
    CommandKind kind;
  };
  static constexpr Bare kBare[] = {{"pause-app", CommandKind::PauseApp},
                                   {"resume-app", CommandKind::ResumeApp},
                                   {"relaunch", CommandKind::Relaunch},
                                   {"print", CommandKind::Print}};
  for (const auto& b : kBare) {
    if (w == b.word) {
      cmd.kind = b.kind;
      // These commands take no arguments, so an extra word is an error and is not ignored.
      return want_args(1, end, 0, b.word, err);
    }
  }
  if (w == "clock") {
    cmd.kind = CommandKind::Clock;
    return want_args(1, end, 1, "clock +H:MM", err) && parse_clock(toks[1], cmd.clock_seconds, err);
  }
  if (w == "set") {
    cmd.kind = CommandKind::SetPref;
    // The count is tested before toks[1] is looked at, so a bare `set` ends in the usage message.
    if (end != 4 || !is_word(toks[1], "pref")) {
      err = "expected `set pref KEY VALUE`";
      return false;
    }
    cmd.word = toks[2].text;
    cmd.value = toks[3].text;
    // Quotes decide the stored type: `set pref K 5` stores the integer 5 and `set pref K "5"` the
    // text 5. A bare word that is not a whole number, such as 1.5, is stored as text.
    if (!toks[3].quoted && looks_like_integer(cmd.value)) {
      // An integer the store cannot hold is a mistake, not a text to store instead.
      auto i = parse_int(cmd.value);
      if (!i) {
        err = "'" + cmd.value +
              "' is outside the integer range -2147483648 .. 2147483647 (quote it to store it "
              "as text)";
        return false;
      }
      cmd.value_is_int = true;
      cmd.int_value = *i;
    }
    return true;
  }
  if (w == "sdk") {
    cmd.kind = CommandKind::Sdk;
    // Only the number of words is checked here. NAME, EVENT and the arguments are judged by the
    // game's sdk_steer when the command runs, so a misspelled one fails at that point of the
    // script.
    if (end < 3) {
      err = "expected `sdk NAME EVENT [ARGS]`";
      return false;
    }
    cmd.word = toks[1].text;
    cmd.value = toks[2].text;
    for (std::size_t i = 3; i < end; ++i) cmd.args.push_back(toks[i].text);
    return true;
  }
  if (w == "screenshot") {
    cmd.kind = CommandKind::Screenshot;
    if (!want_args(1, end, 1, "screenshot FILE", err)) return false;
    cmd.word = toks[1].text;
    return true;
  }
  err = "unknown command '" + w + "'";
  return false;
}

}  // namespace

// `out` is cleared first and filled line by line, so after a failure it still holds the commands
// before the bad line and must not be run.
bool parse_script(std::string_view text, const std::string& file, Script& out, std::string& error) {
  out = Script{};
  out.file = file;
  if (text.size() > kMaxScriptBytes) {
    error = file + ": larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) +
            " MiB, too large for a scenario file";
    return false;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
  int line_no = 0;
  std::vector<Token> toks;
  while (!text.empty() || line_no == 0) {
    ++line_no;
    std::size_t nl = text.find('\n');
    // On a last line without a newline nl is npos, and substr then takes all that is left. A
    // newline at the very end of the text does not start another line.
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    std::string err;
    if (!check_text(line, err) || !tokenize(line, toks, err)) {
      error = file + ":" + std::to_string(line_no) + ": " + err;
      return false;
    }
    if (toks.empty()) {
      if (text.empty()) break;
      continue;
    }
    Command cmd;
    cmd.line = line_no;
    cmd.source = join(toks, 0, toks.size());
    if (!parse_command(toks, cmd, err)) {
      error = file + ":" + std::to_string(line_no) + ": " + err + " in `" + cmd.source + "`";
      return false;
    }
    if (cmd.kind == CommandKind::Until || cmd.kind == CommandKind::Expect) {
      const ConditionKind k = cmd.cond.kind;
      // Picks the list the condition's key must join; the other kinds need no tracking and get a
      // null pointer. ScenarioRunner::run hands both lists to the session before the first
      // command, so a new kind of condition that counts things from the start has to be added here
      // as well.
      auto* names = k == ConditionKind::Analytics                          ? &out.analytics_names
                    : k == ConditionKind::Log || k == ConditionKind::NoLog ? &out.log_texts
                                                                           : nullptr;
      if (names && std::find(names->begin(), names->end(), cmd.cond.key) == names->end())
        names->push_back(cmd.cond.key);
    }
    out.commands.push_back(std::move(cmd));
    if (text.empty()) break;
  }
  return true;
}

bool load_script(const std::string& path, Script& out, std::string& error) {
  std::error_code ec;
  // Asked first because some platforms let a folder be opened as a stream. With `ec` the call does
  // not throw; if it fails it returns false, and opening the file below reports the problem.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder, not a scenario file";
    return false;
  }
  // Read at most one byte past the limit: a device or a huge file is never held in memory.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the scenario file";
    return false;
  }
  // The one extra byte reveals a file that is too large: 1048576 bytes pass, while a longer file
  // fills the buffer to 1048577 and parse_script refuses it by size.
  std::string text(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end-of-file and fail bits, which is the normal case
  // here. Only the bad bit means that reading went wrong, so testing `!in` would refuse ordinary
  // files.
  if (in.bad()) {
    error = path + ": cannot read the scenario file";
    return false;
  }
  // Cuts the buffer to what was read; otherwise the zero bytes behind the text would be refused by
  // check_text as control bytes.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse_script(text, path, out, error);
}

}  // namespace runner
