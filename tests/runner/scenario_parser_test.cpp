// Scenario parsing: words, commands with their arguments, and errors that name file and line.
#include "app/runner/scenario_parser.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

// The quoted flag is checked beside the text because the script parser depends on it: a quoted
// number stays text, and a quoted command word is an error. An empty pair of quotes must still
// yield a word, otherwise a comparison with empty text could not be written.
TEST(Tokenize, SplitsOnBlanksKeepsQuotedSpacesAndStopsAtComments) {
  struct Case {
    const char* line;
    std::vector<std::pair<std::string, bool>> words;  // text, quoted
  };
  const Case cases[] = {
      {"run 1.5", {{"run", false}, {"1.5", false}}},
      {"  \tmenu   \"level 1\"  ", {{"menu", false}, {"level 1", true}}},
      {"text A/B \"say \\\"hi\\\" \\\\ ok\"",
       {{"text", false}, {"A/B", false}, {"say \"hi\" \\ ok", true}}},
      {"click Canvas/#2/Play # press it", {{"click", false}, {"Canvas/#2/Play", false}}},
      {"# a whole comment", {}},
      {"log \"# not a comment\"", {{"log", false}, {"# not a comment", true}}},
      {"expect text T \"\"", {{"expect", false}, {"text", false}, {"T", false}, {"", true}}},
      {"print\r", {{"print", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<Token> toks;
    std::string err;
    ASSERT_TRUE(tokenize(c.line, toks, err)) << err;
    // Must stop the test on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(toks.size(), c.words.size());
    for (std::size_t i = 0; i < toks.size(); ++i) {
      EXPECT_EQ(toks[i].text, c.words[i].first);
      EXPECT_EQ(toks[i].quoted, c.words[i].second);
    }
  }
}

TEST(Tokenize, RejectsUnterminatedQuotes) {
  std::vector<Token> toks;
  std::string err;
  EXPECT_FALSE(tokenize("log \"open", toks, err));
  EXPECT_NE(err.find("quote"), std::string::npos);
  // A closing quote has to end the word; text directly after it is an error and does not start a
  // new word or extend the old one.
  EXPECT_FALSE(tokenize("log \"a\"b", toks, err));
}

// Parses a line that must hold exactly one command. It returns a value, so the fatal ASSERT macros
// cannot be used here; on a wrong count it records a failure and hands back a default Command,
// which keeps the caller from indexing an empty list.
Command parse_one(const std::string& line) {
  Script s;
  std::string err;
  EXPECT_TRUE(parse_script(line, "t.scn", s, err)) << err;
  if (s.commands.size() != 1) {
    ADD_FAILURE() << "expected one command from `" << line << "`";
    return Command{};
  }
  return s.commands[0];
}

TEST(ParseScript, TimeCommands) {
  // Seconds become frames at 60 per second: 2.5 * 60 = 150.
  EXPECT_EQ(frames_for_seconds(parse_one("run 2.5").seconds), 150);
  EXPECT_EQ(parse_one("frames 7").frames, 7);
  Command u = parse_one("until scene 1");
  EXPECT_EQ(u.kind, CommandKind::Until);
  // Without "within", an until waits at most 30 seconds.
  EXPECT_EQ(u.seconds, 30);
  EXPECT_EQ(u.cond.kind, ConditionKind::Scene);
  EXPECT_EQ(u.cond.number, 1);
  Command w = parse_one("until active Canvas/Panel within 4.5");
  EXPECT_EQ(w.seconds, 4.5);
  EXPECT_EQ(w.cond.kind, ConditionKind::Active);
  EXPECT_EQ(w.cond.path.text, "Canvas/Panel");
  // The source text leaves out the "within" part, so a message can quote the condition and add the
  // time limit itself.
  EXPECT_EQ(w.cond.source, "active Canvas/Panel");
}

TEST(ParseScript, ActionCommands) {
  Command m = parse_one("menu \" Play \"");
  EXPECT_EQ(m.kind, CommandKind::Menu);
  // Blanks inside the quotes belong to the word and are not trimmed.
  EXPECT_EQ(m.word, " Play ");

  Command in = parse_one("input steer -0.5");
  EXPECT_EQ(in.input, InputChannel::Steer);
  EXPECT_FLOAT_EQ(in.input_value, -0.5f);
  EXPECT_EQ(parse_one("input nitro 1").input, InputChannel::Nitro);

  // The offset is hours and minutes in seconds: +2:30 is 7200 + 1800 = 9000. The hours may exceed
  // a day, and a minus sign applies to the whole offset.
  EXPECT_EQ(parse_one("clock +2:30").clock_seconds, 2 * 3600 + 30 * 60);
  EXPECT_EQ(parse_one("clock -25:00").clock_seconds, -25 * 3600);
  EXPECT_TRUE(parse_one("autopilot on").flag);
  EXPECT_FALSE(parse_one("network off").flag);
  EXPECT_EQ(parse_one("draw off").kind, CommandKind::Draw);
  EXPECT_FALSE(parse_one("draw off").flag);
  EXPECT_TRUE(parse_one("draw on").flag);
  EXPECT_EQ(parse_one("key back").kind, CommandKind::KeyBack);

  // An unquoted whole number is stored as an integer, sign included. Quotes or a decimal point
  // make the value text, which decides how the runner writes it to the store.
  Command si = parse_one("set pref coins -20");
  EXPECT_TRUE(si.value_is_int);
  EXPECT_EQ(si.int_value, -20);
  Command ss = parse_one("set pref \"Car Time\" \"12/23/2026 10:00:00\"");
  EXPECT_FALSE(ss.value_is_int);
  EXPECT_EQ(ss.word, "Car Time");
  EXPECT_EQ(ss.value, "12/23/2026 10:00:00");
  EXPECT_FALSE(parse_one("set pref name \"12\"").value_is_int);  // quoted keeps it text
  EXPECT_FALSE(parse_one("set pref name 1.5").value_is_int);

  // The first word names the sandbox and the second the event. The rest is passed on as plain
  // strings, so "3" is not converted.
  Command sdk = parse_one("sdk mediation fill rewarded no-fill 3");
  EXPECT_EQ(sdk.word, "mediation");
  EXPECT_EQ(sdk.value, "fill");
  EXPECT_EQ(sdk.args, (std::vector<std::string>{"rewarded", "no-fill", "3"}));
}

// Shows which fields each condition fills. A pref or var keeps its expected value as text, while
// counting conditions put the count in number and what they count in key. For "calls", key holds
// the call and not the SDK name.
TEST(ParseScript, Conditions) {
  struct Case {
    const char* line;
    ConditionKind kind;
    const char* key;
    const char* value;
    long number;
  };
  const Case cases[] = {
      {"expect inactive A", ConditionKind::Inactive, "", "", 0},
      {"expect interactable A/#0", ConditionKind::Interactable, "", "", 0},
      {"expect not-interactable A", ConditionKind::NotInteractable, "", "", 0},
      {"expect text A \"450 coins\"", ConditionKind::Text, "", "450 coins", 0},
      {"expect pref car7 1", ConditionKind::Pref, "car7", "1", 0},
      {"expect var timeRemaining -100", ConditionKind::Var, "timeRemaining", "-100", 0},
      {"expect log \"Switch Control\"", ConditionKind::Log, "Switch Control", "", 0},
      {"expect no-log \"8888888888888\"", ConditionKind::NoLog, "8888888888888", "", 0},
      {"expect ads show_interstitial 2", ConditionKind::Ads, "show_interstitial", "", 2},
      {"expect analytics \"Levels_complete_3\" 1", ConditionKind::Analytics, "Levels_complete_3",
       "", 1},
      {"expect url \"id=com.example\" 2", ConditionKind::Url, "id=com.example", "", 2},
      {"expect calls native register 4", ConditionKind::Calls, "register", "", 4},
      {"expect calls dailyrewards claim_daily 1", ConditionKind::Calls, "claim_daily", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Command cmd = parse_one(c.line);
    EXPECT_EQ(cmd.kind, CommandKind::Expect);
    EXPECT_EQ(cmd.cond.kind, c.kind);
    EXPECT_EQ(cmd.cond.key, c.key);
    // Compared for every case, so a field that a condition does not use must stay empty.
    EXPECT_EQ(cmd.cond.value, c.value);
    EXPECT_EQ(cmd.cond.number, c.number);
  }
}

TEST(ParseScript, KeepsLineNumbersAndCollectsAnalyticsNames) {
  Script s;
  std::string err;
  const char* text =
      "\xEF\xBB\xBF# boot\n"
      "\n"
      "run 1\r\n"
      "   # indented comment\n"
      "expect analytics \"A\" 0\n"
      "until analytics \"B\" 1 within 2\n"
      "expect analytics \"A\" 0\n"
      "print";
  ASSERT_TRUE(parse_script(text, "x.scn", s, err)) << err;
  ASSERT_EQ(s.commands.size(), 5u);
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[1].line, 5);
  EXPECT_EQ(s.commands[4].line, 8);
  // A is used twice but listed once, in order of first use, and names from until conditions are
  // collected as well as those from expect.
  EXPECT_EQ(s.analytics_names, (std::vector<std::string>{"A", "B"}));
}

// Both log and no-log texts are collected, without repeats; the text of a "text" condition is not.
// The session can watch for these texts while lines arrive, so a condition still works after the
// line itself was dropped.
TEST(ParseScript, CollectsTheTextsOfLogConditions) {
  Script s;
  std::string err;
  ASSERT_TRUE(
      parse_script("until log \"L\" within 1\nexpect no-log \"M\"\nexpect log \"L\"\n"
                   "expect text T \"N\"\n",
                   "x.scn", s, err))
      << err;
  EXPECT_EQ(s.log_texts, (std::vector<std::string>{"L", "M"}));
}

// Covers both ends of the 32-bit range and the first value beyond the upper one. An unquoted
// integer that does not fit is an error instead of silently becoming text; quotes ask for text
// explicitly and are accepted. The minimum is written as -2147483647 - 1 because 2147483648 alone
// does not fit an int.
TEST(ParseScript, SetPrefIntegersMustFitTheStore) {
  struct Case {
    const char* value;
    bool ok;
    bool is_int;
    int int_value;
  };
  const Case cases[] = {
      {"2147483647", true, true, 2147483647}, {"-2147483648", true, true, -2147483647 - 1},
      {"2147483648", false, false, 0},        {"99999999999", false, false, 0},
      {"-99999999999", false, false, 0},      {"\"99999999999\"", true, false, 0},
      {"99999999999.5", true, false, 0},  // not an integer: text, as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Script s;
    std::string err;
    const bool ok = parse_script(std::string("print\nset pref coins ") + c.value, "p.scn", s, err);
    ASSERT_EQ(ok, c.ok) << err;
    if (!ok) {
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(err.rfind("p.scn:2: ", 0), 0u) << err;
      EXPECT_NE(err.find("outside the integer range"), std::string::npos) << err;
      continue;
    }
    EXPECT_EQ(s.commands[1].value_is_int, c.is_int);
    if (c.is_int) {
      EXPECT_EQ(s.commands[1].int_value, c.int_value);
    }
  }
}

// Each needle is the part of the message that tells the script's writer what to change: the usage
// of the command, the allowed range, or the unknown word. Names of vars, ads calls and SDKs are
// checked while parsing, so a misspelt one fails before any command runs.
TEST(ParseScript, ErrorsNameFileLineAndProblem) {
  struct Case {
    const char* line;
    const char* needle;
  };
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"run", "run S"},
      {"run -1", "seconds"},
      {"frames 2.5", "whole number"},
      {"until scene 1 within soon", "seconds"},
      {"expect", "missing condition"},
      {"expect shiny A", "unknown condition 'shiny'"},
      {"expect var money 3", "unknown var 'money'"},
      {"expect ads show_banner 1", "unknown ads call 'show_banner'"},
      {"expect calls native show 1", "unknown native call 'show'"},
      {"expect calls billing buy 1", "unknown SDK 'billing'"},
      {"expect calls appopen load", "calls SDK CALL N"},
      {"expect text A", "text PATH"},
      {"input throttle 2", "0 .. 1"},
      {"input steer -1.5", "-1 .. 1"},
      {"input nitro 0.5", "0 or 1"},
      {"input horn 1", "unknown input 'horn'"},
      {"key home", "key back"},
      {"autopilot maybe", "autopilot on|off"},
      {"clock 2:00", "clock +H:MM"},
      {"clock +2:75", "clock +H:MM"},
      {"set coins 3", "set pref KEY VALUE"},
      {"sdk mediation", "sdk NAME EVENT"},
      {"click A//B", "empty name"},
      {"click /#2", "starts with a child position"},
      {"click A/#x", "bad child position"},
      {"relaunch now", "relaunch"},
      {"\"run\" 1", "cannot be quoted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Script s;
    std::string err;
    // The bad line comes third, after a command and a comment, so the reported line must count
    // both.
    const std::string text = std::string("print\n# two\n") + c.line + "\nprint\n";
    ASSERT_FALSE(parse_script(text, "dir/f.scn", s, err));
    EXPECT_EQ(err.rfind("dir/f.scn:3: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.needle), std::string::npos) << err;
  }
}

TEST(LoadScript, ReportsAnUnreadableFile) {
  Script s;
  std::string err;
  EXPECT_FALSE(load_script("/nonexistent/dir/x.scn", s, err));
  // The message must contain the path, as there is no line number to point to when the file cannot
  // be opened.
  EXPECT_NE(err.find("/nonexistent/dir/x.scn"), std::string::npos);
}

}  // namespace
}  // namespace runner
