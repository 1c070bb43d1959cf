// Reads scenario files into commands. Every problem is reported as "FILE:LINE: what is wrong"
// before anything runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/runner/scenario.h"

namespace runner {

/// A word of a scenario line; `quoted` when it was written in double quotes.
struct Token {
  std::string text;
  bool quoted = false;
};

/// The largest scenario text parse_script and load_script take.
inline constexpr std::size_t kMaxScriptBytes = 1024 * 1024;

/// Splits one line into words: blanks separate, "double quotes" keep spaces (a backslash escapes
/// a quote or a backslash inside), an unquoted word starting with # begins a comment.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error);

/// Parses a whole script; false with `error` = "FILE:LINE: message" for the first bad line
/// (or "FILE: ..." for a text larger than kMaxScriptBytes).
bool parse_script(std::string_view text, const std::string& file, Script& out, std::string& error);

/// Reads and parses a file; false with `error` set (a folder, an unreadable or too large file,
/// a line that is not text, a bad line).
bool load_script(const std::string& path, Script& out, std::string& error);

/// The names `var NAME` accepts.
const std::vector<std::string>& known_vars();
/// The calls `ads CALL` accepts.
const std::vector<std::string>& known_ad_calls();

}  // namespace runner
