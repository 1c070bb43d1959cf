// Argument checks shared by the sandboxes' steer() members ("sdk NAME EVENT ARGS").
#pragma once

#include <string>
#include <vector>

namespace sdk::steer_args {

/// Exactly one of "on" / "off".
bool on_off(const std::vector<std::string>& args, bool& out, std::string& error);
/// No arguments at all.
bool none(const std::vector<std::string>& args, std::string& error);
/// A message of one or more words; a scenario may quote it or not, so the words are joined
/// with single spaces.
bool message(const std::vector<std::string>& args, std::string& out, std::string& error);
/// Like message(), but no words is allowed (out stays empty).
std::string optional_message(const std::vector<std::string>& args);

}  // namespace sdk::steer_args
