// Value comparison of scenario expectations.
#include "app/runner/values.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

// Numbers match by value, so -100 equals -100.0 and .5 equals 0.5, and true and false also match 1
// and 0. Other text must match exactly, which is why 1e3 differs from 1000 and a trailing space
// makes "3 " differ from 3.
TEST(ValuesEqual, NumbersBooleansAndText) {
  struct Case {
    const char* expected;
    const char* actual;
    bool equal;
  };
  const Case cases[] = {
      {"-100", "-100.0", true}, {"-100", "-100.5", false},
      {"0.5", ".5", true},      {"+3", "3", true},
      {"450", "450", true},     {"450", "451", false},
      {"true", "True", true},   {"false", "true", false},
      {"true", "1", true},      {"0", "false", true},
      {"true", "2", false},     {"abc", "abc", true},
      {"abc", "ABC", false},    {"", "", true},
      {"", "0", false},         {"1e3", "1000", false},
      {"3 ", "3", false},       {"nan", "nan", true},
      {"+-1", "-1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values_equal(c.expected, c.actual), c.equal)
        << "'" << c.expected << "' vs '" << c.actual << "'";
  }
}

// The whole text must be an integer that fits: 7.0 and 12ab are refused, not cut short, and
// 99999999999 is not wrapped.
TEST(ParseInt, WholeTextOnly) {
  EXPECT_EQ(parse_int("-20"), -20);
  EXPECT_EQ(parse_int("7"), 7);
  EXPECT_FALSE(parse_int("7.0"));
  EXPECT_FALSE(parse_int("99999999999"));
  EXPECT_FALSE(parse_int(""));
  EXPECT_FALSE(parse_int("12ab"));
}

}  // namespace
}  // namespace runner
