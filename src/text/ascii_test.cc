// ASCII letter case: the bytes around the letters, and the code page's own letters, are never
// folded, whatever a shortcut (c | 0x20) or the locale would make of them.
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

// Eight bytes at once must be what upper() makes of each, whatever its neighbours: every
// byte value in every place, beside bytes that borrow or carry ('`', '{', 0x7f, 0xff, 0).
TEST(Ascii, UpperEightIsUpperOfEachByte) {
  for (int c = 0; c < 256; ++c) {
    for (unsigned char around : {0x00, 0x60, 0x7b, 0x7f, 0xe1, 0xff, 0x61, 0x7a}) {
      for (std::size_t place = 0; place < 8; ++place) {
        unsigned char bytes[8];
        std::memset(bytes, around, sizeof bytes);
        bytes[place] = static_cast<unsigned char>(c);
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        const std::uint64_t up = upperEight(word);
        unsigned char got[8];
        std::memcpy(got, &up, 8);
        for (std::size_t i = 0; i < 8; ++i) {
          ASSERT_EQ(got[i], static_cast<unsigned char>(upper(static_cast<char>(bytes[i]))))
              << "byte " << c << " at " << place << " among " << int{around};
        }
      }
    }
  }
}

}  // namespace
}  // namespace velto::ascii
