// ASCII letter case: the bytes around the letters, and the code page's own letters, are never
// folded, whatever a shortcut (c | 0x20) or the locale would make of them.
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velto::ascii {
namespace {

TEST(Ascii, OnlyTheTwentySixLettersHaveACase) {
  const struct {
    char c, upper, lower;
  } cases[] = {
      {'a', 'A', 'a'},       {'z', 'Z', 'z'},       {'A', 'A', 'a'},       {'Z', 'Z', 'z'},
      {'m', 'M', 'm'},       {'@', '@', '@'},       {'[', '[', '['},       {'`', '`', '`'},
      {'{', '{', '{'},       {'_', '_', '_'},       {'9', '9', '9'},       {'\0', '\0', '\0'},
      // Windows-1252's letters: a and A acute, n and N tilde, s and S caron, y diaeresis.
      {'\xE1', '\xE1', '\xE1'}, {'\xC1', '\xC1', '\xC1'}, {'\xF1', '\xF1', '\xF1'},
      {'\xD1', '\xD1', '\xD1'}, {'\x9A', '\x9A', '\x9A'}, {'\x8A', '\x8A', '\x8A'},
      {'\xFF', '\xFF', '\xFF'},
  };
  for (const auto& c : cases) {
    const int byte = static_cast<unsigned char>(c.c);
    EXPECT_EQ(upper(c.c), c.upper) << byte;
    EXPECT_EQ(lower(c.c), c.lower) << byte;
  }
  static_assert(upper('q') == 'Q' && lower('Q') == 'q', "usable where a constant is needed");
}

TEST(Ascii, SameIgnoringCase) {
  const struct {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"GLO:Pathname", "glo:PATHNAME", true},
      {"", "", true},
      {"glo", "GLO ", false},           // a trailing blank is a byte like any other
      {"glo", "gl", false},
      {"@", "`", false},                // one bit apart, not letters
      {"[x]", "{X}", false},
      {"Se\xF1or", "SE\xD1OR", false},  // n tilde and N tilde are two bytes here
      {"Se\xF1or", "sE\xF1OR", true},
      {std::string_view("a\0b", 3), std::string_view("A\0B", 3), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(sameIgnoringCase(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace velto::ascii
