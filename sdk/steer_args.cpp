/*
 * Turns the words after a steering command into a value or an error; a checker that returns false
 * has set error, so callers can return its result directly.
 */
#include "sdk/steer_args.h"

namespace sdk::steer_args {

bool on_off(const std::vector<std::string>& args, bool& out, std::string& error) {
  if (args.size() == 1 && (args[0] == "on" || args[0] == "off")) {
    out = args[0] == "on";
    return true;
  }
  error = "expected on or off";
  return false;
}

bool none(const std::vector<std::string>& args, std::string& error) {
  if (args.empty()) return true;
  error = "takes no arguments";
  return false;
}

bool message(const std::vector<std::string>& args, std::string& out, std::string& error) {
  out = optional_message(args);
  if (!out.empty()) return true;
  error = "expected a message";
  return false;
}

std::string optional_message(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) {
    // Empty words add no separator: {"a", "", "b"} gives "a b", and {""} counts as no message.
    if (a.empty()) continue;
    if (!out.empty()) out += ' ';
    out += a;
  }
  return out;
}

}  // namespace sdk::steer_args
