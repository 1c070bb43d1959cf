// How scenario values compare: as numbers where both sides are numbers (-100 equals -100.0),
// as booleans where both are true/false (or one is a boolean and the other 0 or 1), else as
// exact text.
#pragma once

#include <optional>
#include <string_view>

namespace runner {

/// The whole text as a decimal number (no spaces, no trailing characters).
std::optional<double> parse_number(std::string_view text);
/// "true" / "false" in any letter case.
std::optional<bool> parse_bool(std::string_view text);
/// The whole text as an int (no fraction, in range).
std::optional<int> parse_int(std::string_view text);

bool values_equal(std::string_view expected, std::string_view actual);

}  // namespace runner
