/*
 * Parses scenario text strictly and compares two values by the first kind that fits both: number,
 * boolean, boolean against 0 or 1, then exact text. A parser takes the whole text or returns
 * nullopt, so "12x" is compared as text.
 */
#include "app/runner/values.h"

#include <charconv>
#include <cmath>
#include <string>

namespace runner {

std::optional<double> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view t = text;
  // from_chars accepts no leading plus, so one is stripped; "+-5" is refused below, as it would
  // otherwise read as -5.
  const bool plus = t.front() == '+';
  if (plus) t.remove_prefix(1);
  if (t.empty() || (plus && t.front() == '-')) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  // The fixed format leaves the "e5" of "1e5" unread, which fails the end check; isfinite turns
  // away "inf" and "nan".
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<bool> parse_bool(std::string_view text) {
  auto lower_equals = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  if (lower_equals("true")) return true;
  if (lower_equals("false")) return false;
  return std::nullopt;
}

std::optional<int> parse_int(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

bool values_equal(std::string_view expected, std::string_view actual) {
  auto en = parse_number(expected), an = parse_number(actual);
  if (en && an) return *en == *an;
  auto eb = parse_bool(expected), ab = parse_bool(actual);
  if (eb && ab) return *eb == *ab;
  // "true" equals "1" and "1.0", while "true" against "2" falls through to the text comparison and
  // differs.
  if (eb && an && (*an == 0 || *an == 1)) return *eb == (*an == 1);
  if (ab && en && (*en == 0 || *en == 1)) return *ab == (*en == 1);
  return expected == actual;
}

}  // namespace runner
