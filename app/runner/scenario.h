// A parsed scenario: the commands of a script file with their line numbers. The format is
// described in docs/runner.md.
#pragma once

#include <string>
#include <vector>

#include "app/runner/object_path.h"

namespace runner {

enum class ConditionKind {
  Active,
  Inactive,
  Interactable,
  NotInteractable,
  Text,       ///< text PATH "TEXT"
  Pref,       ///< pref KEY VALUE
  Stored,     ///< stored KEY VALUE (read from the disk)
  Scene,      ///< scene N
  Var,        ///< var NAME VALUE
  Log,        ///< log "TEXT"
  NoLog,      ///< no-log "TEXT"
  Ads,        ///< ads CALL N
  Analytics,  ///< analytics "NAME" N
  Url,        ///< url "TEXT" N
  Calls,      ///< calls SDK CALL N
};

struct Condition {
  ConditionKind kind = ConditionKind::Scene;
  ObjectPath path;     ///< the object conditions
  std::string key;     ///< pref key, var name, ads call, analytics event, log text
  std::string sdk;     ///< calls: the SDK
  std::string value;   ///< expected text or value
  long number = 0;     ///< scene index, call or event count
  std::string source;  ///< the condition as written, for messages
};

enum class CommandKind {
  Run,
  Frames,
  Until,
  Menu,
  Click,
  Input,
  KeyBack,
  Autopilot,
  PauseApp,
  ResumeApp,
  Relaunch,
  Clock,
  Network,
  SetPref,
  Sdk,
  Expect,
  Print,
  Screenshot,
  Draw,
};

/// A driving input the `input` command holds.
enum class InputChannel { Throttle, Brake, Steer, Nitro };

struct Command {
  CommandKind kind = CommandKind::Print;
  int line = 0;
  std::string source;      ///< the line as written (trimmed)
  double seconds = 0;      ///< run S, until ... within S
  long frames = 0;         ///< frames N
  long clock_seconds = 0;  ///< clock +H:MM (negative for -H:MM)
  bool flag = false;       ///< autopilot on, network on, draw on
  InputChannel input = InputChannel::Throttle;
  float input_value = 0.f;
  std::string word;  ///< menu word, pref key, sdk name, screenshot file
  ObjectPath path;   ///< click
  /// set pref: the value as text and whether it is stored as an integer; sdk: event + args.
  std::string value;
  bool value_is_int = false;
  int int_value = 0;
  std::vector<std::string> args;
  Condition cond;  ///< until, expect
};

struct Script {
  std::string file;
  std::vector<Command> commands;
  /// Every event name an `analytics` condition asks about (counted across relaunches).
  std::vector<std::string> analytics_names;
  /// Every text a `log` or `no-log` condition looks for (watched across relaunches).
  std::vector<std::string> log_texts;
};

/// Frames of 1/60 s that `seconds` of real time take (rounded to the nearest frame).
long frames_for_seconds(double seconds);

}  // namespace runner
