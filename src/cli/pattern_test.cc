/*
 * Checks MatchPattern in two ways: a table of pattern, text and expected answer run as one
 * parameterized test, and a separate test of its cost on a long text. Each row becomes its own
 * test, named after its pattern and text, so a failure points at the row.
 */
#include "cli/pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/case_names_testing.h"

namespace velto {
namespace {

struct PatternCase {
  // Both strings reach MatchPattern as string_views built up to the first NUL, so a row cannot
  // hold a NUL byte.
  const char* pattern;
  const char* text;
  bool matches;
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, MatchesTheWholeLabel) {
  EXPECT_EQ(MatchPattern(GetParam().pattern, GetParam().text), GetParam().matches)
      << "pattern \"" << GetParam().pattern << "\" text \"" << GetParam().text << "\"";
}

// In "xaxxbxxcxc" the last star first stops at the "c" at index 7; text is left over, so it
// retries from index 8 and ends on the "c" at 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pattern,
    ::testing::Values(
        PatternCase{"GLO:Contador", "GLO:Contador", true},
        PatternCase{"GLO:Contador", "GLO:Contadores", false},
        PatternCase{"GLO:Contador", "glo:contador", false},  // case counts
        PatternCase{"GLO:*", "GLO:Contador", true}, PatternCase{"GLO:*", "GLO:", true},
        PatternCase{"GLO:*", "LOC:Contador", false}, PatternCase{"*", "", true},
        PatternCase{"", "", true}, PatternCase{"", "a", false}, PatternCase{"?", "", false},
        PatternCase{"GLO:?ombre", "GLO:Nombre", true},
        PatternCase{"GLO:?ombre", "GLO:ombre", false},
        PatternCase{"*Total", "GLO:ImporteTotal", true},
        PatternCase{"*Total", "GLO:Totales", false}, PatternCase{"*a*b*c", "xaxxbxxcxc", true},
        PatternCase{"*a*b*c", "xaxxbxx", false}, PatternCase{"**", "abc", true},
        PatternCase{"a*b*", "ab", true}, PatternCase{"GLO:[CN]*", "GLO:Nombre", true},
        PatternCase{"GLO:[CN]*", "GLO:Fecha", false}, PatternCase{"[a-c]x", "bx", true},
        PatternCase{"[a-c]x", "dx", false}, PatternCase{"[!a-c]x", "dx", true},
        PatternCase{"[^a-c]x", "ax", false}, PatternCase{"[]]", "]", true},
        PatternCase{"[!]]", "]", false}, PatternCase{"[a-]", "-", true},
        PatternCase{"[", "[", true}, PatternCase{"[abc", "[abc", true},
        PatternCase{"\\*", "*", true}, PatternCase{"\\*", "a", false},
        PatternCase{"a\\?", "a?", true}, PatternCase{"a\\?", "ab", false},
        PatternCase{"[\\]]", "]", true}, PatternCase{"GLO:Compa\xf1ia", "GLO:Compa\xf1ia", true},
        PatternCase{"GLO:Compa?ia", "GLO:Compa\xf1ia", true},  // one byte is one character
        PatternCase{"[\xe0-\xff]*", "\xf1o", true}, PatternCase{"[a-z]*", "\xf1o", false}),
    [](const auto& instance) {
      // GoogleTest needs unique test names, so no pattern and text pair may appear twice.
      return velto::testing::spelledName(instance.param.pattern) + "_" +
             velto::testing::spelledName(instance.param.text);
    });

TEST(Pattern, ManyStarsStayCheap) {
  // Would take ages with naive backtracking at every star.
  const std::string text(5000, 'a');
  // Eight stars settle on the first eight letters; only the ninth then moves, from index 8 to
  // 5000, without finding a "b".
  EXPECT_FALSE(MatchPattern("*a*a*a*a*a*a*a*a*b", text));
  EXPECT_TRUE(MatchPattern("*a*a*a*a*a*a*a*a*", text));
}

}  // namespace
}  // namespace velto
