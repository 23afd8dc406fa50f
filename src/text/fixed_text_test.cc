/*
 * Checks the text operations on plain strings and on fields, where the padding and the dirty mark
 * come into play. Most tests run a table of cases or overwrite one field several times, so that
 * bytes of an earlier value would show if the padding missed them. The last test drives one field
 * through a long random sequence beside a plain string that follows the same rules, and compares
 * the two after every step.
 */
#include "text/fixed_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velto {
namespace {

using namespace std::string_literals;

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// Builds the expected content of a field from a string alone, without a dirty mark, so a mistake
// in the field's partial padding cannot repeat itself here.
template <std::size_t N>
std::string padded(std::string_view text) {
  std::string out(text.substr(0, N));
  out.resize(N, ' ');
  return out;
}

// Everything from the dirty mark on must be spaces, or find and clip on the field lie.
template <std::size_t N>
void expectDirtyMarkHolds(const FixedText<N>& f) {
  // Comes first because with a mark beyond N the subtraction below would wrap around and substr
  // would throw. A failure here leaves only this helper; the calling test goes on.
  ASSERT_LE(f.dirtyLength(), N);
  EXPECT_EQ(f.view().substr(f.dirtyLength()), spaces(N - f.dirtyLength()));
}

// --- assign -------------------------------------------------------------------------------

TEST(FixedTextAssign, CutsOrPadsToTheWidth) {
  struct Case {
    std::string text;
    std::string field;
  };
  // The s suffix matters for texts with NULs: made from a plain literal, the string would end at
  // the first NUL and the case would test an empty text.
  const Case cases[] = {
      {"", "     "},
      {"a", "a    "},
      {"abc", "abc  "},
      {"abcde", "abcde"},
      {"abcdefgh", "abcde"},
      {"  ab", "  ab "},
      {"a\tb\r\n", "a\tb\r\n"},
      {"\0\0"s, "\0\0   "s},
      {"\xff\x80", "\xff\x80   "},
  };
  for (const Case& c : cases) {
    FixedText<5> f;
    assign(f, c.text);
    EXPECT_EQ(f.view(), c.field) << '"' << c.text << '"';
    expectDirtyMarkHolds(f);
  }
}

TEST(FixedTextAssign, NewFieldIsAllSpaces) {
  FixedText<7> f;
  EXPECT_EQ(f.view(), spaces(7));
  EXPECT_EQ(clip(f), "");
  FixedText<1000> big;
  EXPECT_EQ(big.view(), spaces(1000));
}

TEST(FixedTextAssign, ShortAfterLongLeavesNoStaleBytes) {
  // One field is used throughout, because each assign pads only up to the mark the previous one
  // left. After the 1000 x the mark is 1000, so "ab" has to blank positions 2 to 999, counted from
  // 0.
  FixedText<1000> f;
  assign(f, std::string(1000, 'x'));
  assign(f, "ab");
  EXPECT_EQ(f.view(), padded<1000>("ab"));
  expectDirtyMarkHolds(f);
  // The mark now stands at 2, so 600 characters need no padding at all; the 300 that follow must
  // blank offsets 300 to 599.
  assign(f, std::string(600, 'y'));
  assign(f, std::string(300, 'z'));
  EXPECT_EQ(f.view(), padded<1000>(std::string(300, 'z')));
  assign(f, "");
  EXPECT_EQ(f.view(), spaces(1000));
  expectDirtyMarkHolds(f);
}

TEST(FixedTextAssign, TextWithTrailingSpacesThenShorterText) {
  FixedText<10> f;
  assign(f, "abcdefgh  ");
  assign(f, "abcdefghij");
  // The mark goes to 10 here although only one character is visible. Were it set to the clipped
  // length instead, the field would still read the same, so the checks below look at content only.
  assign(f, "x         ");  // the tail is spaces by content, not by padding
  assign(f, "");
  EXPECT_EQ(f.view(), spaces(10));
  assign(f, "abcdefghij");
  assign(f, "x         ");
  assign(f, "yz");
  EXPECT_EQ(f.view(), "yz        ");
}

TEST(FixedTextAssign, FieldToWiderFieldPadsWithSpaces) {
  FixedText<1000> line;
  assign(line, "!!> IDENT(2),USAGE(Global)");
  FixedText<2000> wide;
  assign(wide, std::string(2000, '#'));
  // Only the 26 characters before the mark of line are copied; the other 1974 positions of wide
  // are blanked because its own mark stood at 2000.
  assign(wide, line);
  EXPECT_EQ(wide.view(), padded<2000>("!!> IDENT(2),USAGE(Global)"));
  EXPECT_EQ(clip(wide), "!!> IDENT(2),USAGE(Global)");
  EXPECT_EQ(clip(wide).size(), 26u);
}

TEST(FixedTextAssign, WiderFieldToNarrowerKeepsTheFirstCharacters) {
  std::string text;
  // Neighbouring characters differ, so a copy shifted by one position would not compare equal.
  for (int i = 0; i < 2000; ++i) text.push_back(static_cast<char>('a' + i % 26));
  FixedText<2000> wide;
  assign(wide, text);
  FixedText<1000> line;
  assign(line, wide);
  EXPECT_EQ(line.view(), text.substr(0, 1000));
}

TEST(FixedTextAssign, LineEndAcrossTheLastPositionLeavesTheCR) {
  // The CR is character 1000 and the LF character 1001, so the cut falls between the two and the
  // field ends in a lone CR.
  const std::string text = std::string(999, 'a') + "\r\n" + std::string(999, 'b');
  ASSERT_EQ(text.size(), 2000u);
  FixedText<1000> line;
  assign(line, text);
  EXPECT_EQ(line.view().back(), '\r');
  EXPECT_EQ(line.view().substr(0, 999), std::string(999, 'a'));
}

TEST(FixedTextAssign, FromItselfAndOverlappingParts) {
  FixedText<20> f;
  assign(f, "0123456789abcdefghij");
  // The source is a view into the field itself, offsets 2 to 11, and is moved to offsets 0 to 9.
  // That needs memmove, and the padding from offset 10 on must wait until the move is done, or it
  // would wipe the last two source characters.
  assign(f, substring(f, 3, 10));
  EXPECT_EQ(f.view(), padded<20>("23456789ab"));
  expectDirtyMarkHolds(f);

  assign(f, "0123456789");
  // Picks the overload for two fields, here of the same width, and moves the ten characters before
  // the mark onto themselves.
  assign(f, f);
  EXPECT_EQ(f.view(), padded<20>("0123456789"));
  FixedText<20>& same = f;  // self-assignment through another name
  f = same;
  EXPECT_EQ(f.view(), padded<20>("0123456789"));

  // A tail taken from the padding: the source reaches past the dirty mark.
  assign(f, substring(f, 8, 6));
  // Offsets 7 to 12 were taken, three digits and three spaces of padding. The mark is therefore 6
  // while the clipped length is 3.
  EXPECT_EQ(f.view(), padded<20>("789   "));
  EXPECT_EQ(clip(f), "789");

  assign(f, "abcdefghijklmnopqrst");
  // In 20 characters, -5 means position 20 - 5 + 1 = 16, which is the p.
  assign(f, substring(f, -5, 5));
  EXPECT_EQ(f.view(), padded<20>("pqrst"));
}

TEST(FixedTextAssign, CopiesAreIndependent) {
  FixedText<8> a;
  assign(a, "abcdefgh");
  FixedText<8> b(a);
  FixedText<8> c;
  assign(c, "zz");
  c = a;
  assign(a, "x");
  EXPECT_EQ(b.view(), "abcdefgh");
  EXPECT_EQ(c.view(), "abcdefgh");
  EXPECT_EQ(a.view(), "x       ");
  assign(b, "q");
  // c still holds eight characters, so taking over the single one from b has to blank the seven
  // behind it.
  c = b;
  EXPECT_EQ(c.view(), "q       ");
  expectDirtyMarkHolds(c);
}

TEST(FixedTextAssign, LongTextKeepsEverything) {
  LongText t;
  assign(t, std::string(5000, 'k'));
  EXPECT_EQ(t.size(), 5000u);
  assign(t, "ab  ");
  EXPECT_EQ(t, "ab  ");
  FixedText<4> f;
  assign(f, "wxyz");
  assign(t, f);
  EXPECT_EQ(t, "wxyz");
  // The view points into t, the string being assigned to; characters 2 and 3 of "wxyz" must
  // survive being moved to its front.
  assign(t, substring(t, 2, 2));
  EXPECT_EQ(t, "xy");
}

// --- clip ---------------------------------------------------------------------------------

TEST(FixedTextClip, RemovesTrailingSpacesOnly) {
  struct Case {
    std::string text;
    std::string clipped;
  };
  // Only byte 32 is trimmed. A tab, NUL, line end or byte 0xA0 at the end stops the trimming and
  // also protects the spaces in front of it.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"ab  ", "ab"},
      {"  ab", "  ab"},
      {"  ab  ", "  ab"},
      {"a b ", "a b"},
      {"ab\t", "ab\t"},
      {"ab\t ", "ab\t"},
      {"ab\0"s, "ab\0"s},
      {"ab\0 "s, "ab\0"s},
      {"ab\r\n", "ab\r\n"},
      {"ab\xa0", "ab\xa0"},
      {" ", ""},
      {"x", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clip(c.text), c.clipped) << '"' << c.text << '"';
    FixedText<10> f;
    assign(f, c.text);
    // The overload for fields starts at the dirty mark instead of the end of the width. For "ab  "
    // the mark is 4 and the loop steps back to 2, the same answer the plain text gives.
    EXPECT_EQ(clip(f), c.clipped) << "field \"" << c.text << '"';
  }
}

TEST(FixedTextClip, FullFieldWithoutSpaces) {
  FixedText<4> f;
  assign(f, "abcdef");
  EXPECT_EQ(clip(f), "abcd");
  // The fourth character is a space from the text itself, so the mark equals the width and
  // clipping still has to step back once.
  assign(f, "abc ");
  EXPECT_EQ(clip(f), "abc");
}

// --- substring ----------------------------------------------------------------------------

TEST(FixedTextSubstring, StartAndLengthRules) {
  // The extreme values stand for arithmetic that could overflow: 6 + kMin + 1 stays in range and
  // is raised to 1, and kMax as a length is cut to the characters left.
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::string text;
    std::int64_t start;
    std::int64_t length;
    std::string result;
  };
  // A negative start before the beginning is raised to 1 without shortening the length: -100 with
  // length 3 gives "abc", not the empty text. In an empty text even position 1 lies past the end.
  const Case cases[] = {
      {"abcdef", 1, 3, "abc"},
      {"abcdef", 0, 3, "abc"},
      {"abcdef", 2, 1, "b"},
      {"abcdef", 6, 1, "f"},
      {"abcdef", 7, 1, ""},
      {"abcdef", 100, 5, ""},
      {"abcdef", 4, 100, "def"},
      {"abcdef", 1, 6, "abcdef"},
      {"abcdef", 3, 0, ""},
      {"abcdef", 3, -2, ""},
      {"abcdef", -1, 1, "f"},
      {"abcdef", -1, 5, "f"},
      {"abcdef", -2, 5, "ef"},
      {"abcdef", -6, 2, "ab"},
      {"abcdef", -7, 2, "ab"},
      {"abcdef", -100, 3, "abc"},
      {"abcdef", kMin, 2, "ab"},
      {"abcdef", kMax, 2, ""},
      {"abcdef", 2, kMax, "bcdef"},
      {"abcdef", 1, kMin, ""},
      {"ab  ", 2, 5, "b  "},
      {"", 0, 1, ""},
      {"", 1, 1, ""},
      {"", -1, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(substring(c.text, c.start, c.length), c.result)
        << '"' << c.text << "\" " << c.start << ' ' << c.length;
  }
  EXPECT_EQ(substring("abcdefgh", 0, 5), substring("abcdefgh", 1, 5));
}

TEST(FixedTextSubstring, FieldIsItsFullWidth) {
  FixedText<1000> f;
  assign(f, "!");
  EXPECT_EQ(substring(f, 1, 2), "! ");
  EXPECT_EQ(substring(f, 1001, 1), "");
  // Position 995 of 1000 leaves six characters, whatever larger length is asked for.
  EXPECT_EQ(substring(f, 995, 2000), spaces(6));
  EXPECT_EQ(substring(f, -1, 1), " ");
  // Bytes of a longer earlier value must not show through.
  assign(f, std::string(1000, 'q'));
  assign(f, "!");
  EXPECT_EQ(substring(f, 2, 999), spaces(999));
}

// --- find ---------------------------------------------------------------------------------

TEST(FixedTextFind, PlainTexts) {
  struct Case {
    std::string needle;
    std::string text;
    std::size_t at;
  };
  // Positions count from 1, which leaves 0 free to mean not found. An empty needle gives 0 too,
  // even in an empty text.
  const Case cases[] = {
      {"IDENT(", "x IDENT(1) IDENT(2)", 3},
      {")", "IDENT(3", 0},
      {"", "abc", 0},
      {"", "", 0},
      {"ab", "", 0},
      {"abcd", "abc", 0},
      {"abc", "abc", 1},
      {"c", "abc", 3},
      {"A", "abc", 0},
      {"aa", "aaa", 1},
      {"ab", "aab", 2},
      {" ", "ab", 0},
      {"\xe9", "caf\xe9", 4},
      {"\0"s, "a\0b"s, 2},
      {"b\tc", "ab\tc", 2},
      {"\r\n", "a\rb\r\nc", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.needle, c.text), c.at) << '"' << c.needle << "\" in \"" << c.text << '"';
  }
}

TEST(FixedTextFind, FieldSearchesItsWholeWidthAroundTheDirtyMark) {
  struct Case {
    std::string needle;
    std::size_t at;
  };
  // The field holds "ab" and eight spaces.
  const Case cases[] = {
      {" ", 3},
      {"  ", 3},
      {"b ", 2},
      {"b  ", 2},
      {"b" + spaces(8), 2},
      {"b" + spaces(9), 0},
      {spaces(8), 3},
      {spaces(9), 0},
      {"ab" + spaces(8), 1},
      {"ab" + spaces(9), 0},
      {"a", 1},
      {"c", 0},
      {" a", 0},
  };
  for (const Case& c : cases) {
    FixedText<10> f;
    // Filled to the full width first, so that letters of the old value would be found if they were
    // still behind the mark.
    assign(f, "abcdefghij");
    assign(f, "ab");
    EXPECT_EQ(find(c.needle, f), c.at) << '"' << c.needle << '"';
    // Searching the whole view is the reference: the shortened search on the field must give the
    // same position.
    EXPECT_EQ(find(c.needle, f.view()), c.at) << '"' << c.needle << '"';
  }
}

TEST(FixedTextFind, FieldEdges) {
  FixedText<10> f;
  // In a new field the mark is 0, so the search covers exactly as many characters as the needle
  // has, and spaces match at once. Eleven spaces exceed the width and cannot match.
  EXPECT_EQ(find(" ", f), 1u);
  EXPECT_EQ(find(spaces(10), f), 1u);
  EXPECT_EQ(find(spaces(11), f), 0u);
  assign(f, "abcdefghij");
  EXPECT_EQ(find(" ", f), 0u);
  EXPECT_EQ(find("j", f), 10u);
  EXPECT_EQ(find("ij", f), 9u);
  assign(f, "xy");
  // Both letters were in the previous value, c right behind the new text and j in the last
  // position.
  EXPECT_EQ(find("j", f), 0u);
  EXPECT_EQ(find("c", f), 0u);
  // Spaces the text itself holds, before the padding.
  assign(f, "ab   c");
  EXPECT_EQ(find("   c", f), 3u);
  EXPECT_EQ(find("c ", f), 6u);
  assign(f, "ab  ");
  EXPECT_EQ(find("b ", f), 2u);
  // The text's own two spaces put the mark at 4, yet the run of eight begins at position 3, before
  // the mark, and ends with the field.
  EXPECT_EQ(find(spaces(8), f), 3u);
}

// --- concat -------------------------------------------------------------------------------

TEST(FixedTextConcat, LengthsAddUp) {
  EXPECT_EQ(concat("", ""), "");
  EXPECT_EQ(concat("ab", ""), "ab");
  EXPECT_EQ(concat("", "ab"), "ab");
  EXPECT_EQ(concat("ab ", " cd"), "ab  cd");
  EXPECT_EQ(concat("a\0"s, "\0b"s), "a\0\0b"s);
  EXPECT_EQ(concat("a", "b", "c"), "abc");

  FixedText<2000> big;
  assign(big, "x");
  FixedText<2> two;
  assign(two, "SI");
  FixedText<1000> line;
  // Each field joins with its whole width, 2000 + 2 + 1000 characters, so "SI" begins at offset
  // 2000 however short the text in big is.
  const Text joined = concat(big, two, line);
  EXPECT_EQ(joined.size(), 3002u);
  EXPECT_EQ(joined.substr(0, 1), "x");
  EXPECT_EQ(joined.substr(2000, 2), "SI");
  EXPECT_EQ(joined.substr(2002), spaces(1000));
}

TEST(FixedTextConcat, ResultIsAValueOfItsOwn) {
  FixedText<4> f;
  assign(f, "ab");
  const Text t = concat(f, "!");
  // Overwriting the field afterwards must not reach t, which would happen if concat returned a
  // view of its operands.
  assign(f, "zzzz");
  EXPECT_EQ(t, "ab  !");
}

// --- equals -------------------------------------------------------------------------------

TEST(FixedTextEquals, TrailingSpacesNeverMatter) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  const Case cases[] = {
      {"[PROGRAM]", "[PROGRAM]", true},
      {" [PROGRAM]", "[PROGRAM]", false},
      {"[program]", "[PROGRAM]", false},
      {"ab", "ab   ", true},
      {"", "", true},
      {"", "   ", true},
      {"a", "", false},
      {"ab", "abc", false},
      {"ab\t", "ab", false},
      {"ab\0"s, "ab"s, false},
      {"  ab", "ab", false},
      {"a b", "a  b", false},
      {"\xe9", "\xc9", false},
      {"\xe9  ", "\xe9", true},
  };
  for (const Case& c : cases) {
    // Each pair is compared in both orders, because the shorter text may be on either side, and
    // then as a clipped view and as a field. A field on the left is clipped first; on the right it
    // takes part with all 20 characters.
    EXPECT_EQ(equals(c.a, c.b), c.equal) << '"' << c.a << "\" \"" << c.b << '"';
    EXPECT_EQ(equals(c.b, c.a), c.equal) << '"' << c.b << "\" \"" << c.a << '"';
    EXPECT_EQ(equals(clip(c.a), c.b), c.equal) << "clipped \"" << c.a << '"';
    FixedText<20> f;
    assign(f, c.a);
    EXPECT_EQ(equals(f, c.b), c.equal) << "field \"" << c.a << "\" \"" << c.b << '"';
    EXPECT_EQ(equals(c.b, f), c.equal) << "\"" << c.b << "\" field \"" << c.a << '"';
  }
}

TEST(FixedTextEquals, Fields) {
  FixedText<2> mark;
  EXPECT_TRUE(equals(mark, ""));
  assign(mark, "SI");
  EXPECT_FALSE(equals(mark, ""));
  EXPECT_TRUE(equals(mark, "SI"));
  assign(mark, "");
  EXPECT_TRUE(equals(mark, ""));

  FixedText<1000> line;
  FixedText<2000> wide;
  assign(line, "[DATA]");
  assign(wide, "[DATA]");
  // The left field is clipped to six characters, and the 1994 left over in the other one must all
  // be spaces.
  EXPECT_TRUE(equals(line, wide));
  EXPECT_TRUE(equals(wide, line));
  assign(wide, "[DATA]x");
  EXPECT_FALSE(equals(line, wide));

  // A value with its own trailing spaces sets the dirty mark past the text.
  assign(line, "abc    ");
  EXPECT_TRUE(equals(line, "abc"));
  assign(line, std::string(1000, 'a'));
  // The field is full, so the other text is longer than the field's width; its surplus may be
  // spaces but nothing else.
  EXPECT_TRUE(equals(line, std::string(1000, 'a') + "  "));
  EXPECT_FALSE(equals(line, std::string(1000, 'a') + " b"));
}

// --- compare ------------------------------------------------------------------------------

int sign(int v) { return (v > 0) - (v < 0); }

TEST(FixedTextCompare, UnsignedBytesShorterPaddedWithSpaces) {
  struct Case {
    std::string a;
    std::string b;
    int order;
  };
  // What follows the common part is measured against a space, so a longer text is not always the
  // greater one: a tab or NUL at the end makes it smaller, "!" makes it greater. Equal spaces are
  // skipped until a byte differs, as in "ab \x80".
  const Case cases[] = {
      {"abc", "abd", -1},
      {"abc", "abc", 0},
      {"abc", "abc  ", 0},
      {"", "", 0},
      {"", "  ", 0},
      {"", "a", -1},
      {"ab", "abc", -1},
      {"ab", "ab\x01", 1},     // the padding space is greater than byte 1
      {"ab", "ab\t", 1},
      {"ab", "ab!", -1},
      {"a\0"s, "a", -1},
      {"A", "a", -1},
      {"Z", "a", -1},
      {"\x80", "z", 1},
      {"\xff", "\x7f", 1},
      {"\xe9", "e", 1},
      {"caf\xe9", "cafe", 1},
      {"ab \x80", "ab", 1},
      {"ab \x01", "ab", -1},
      {" b", "a", -1},
  };
  for (const Case& c : cases) {
    // Only the sign of compare is promised, so it is reduced to -1, 0 or 1; the swapped call must
    // then give exactly the negated value.
    EXPECT_EQ(sign(compare(c.a, c.b)), c.order) << '"' << c.a << "\" \"" << c.b << '"';
    EXPECT_EQ(sign(compare(c.b, c.a)), -c.order) << '"' << c.b << "\" \"" << c.a << '"';
  }
}

TEST(FixedTextCompare, FieldsOfDifferentWidths) {
  FixedText<20> a;
  FixedText<2000> b;
  assign(a, "x");
  assign(b, "x");
  EXPECT_EQ(compare(a, b), 0);
  // The second byte decides, 0xC0 against a padding space; taken as signed it would be negative
  // and the order would turn round.
  assign(b, "x\xc0");
  EXPECT_LT(compare(a, b), 0);
  assign(a, "y");
  EXPECT_GT(compare(a, b), 0);
}

// --- numberText ---------------------------------------------------------------------------

TEST(FixedTextNumberText, Digits) {
  struct Case {
    std::int32_t value;
    std::string text;
  };
  // The smallest value has 11 characters, the longest result there is, and no positive counterpart
  // in 32 bits.
  const Case cases[] = {
      {0, "0"},
      {3, "3"},
      {12, "12"},
      {10, "10"},
      {-1, "-1"},
      {-7, "-7"},
      {1000000, "1000000"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text);
}

// --- against a plain model ----------------------------------------------------------------

// Simple, slow versions of the rules, to check the field against on random sequences.
std::size_t modelFind(std::string_view needle, std::string_view text) {
  if (needle.empty()) return 0;
  // Written as a sum, since text.size() - needle.size() would wrap around for a needle longer than
  // the text.
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (text.substr(i, needle.size()) == needle) return i + 1;
  }
  return 0;
}

// Takes copies because it really pads both to the longer length, which equals avoids by looking at
// the surplus alone.
bool modelEquals(std::string a, std::string b) {
  const std::size_t n = std::max(a.size(), b.size());
  a.resize(n, ' ');
  b.resize(n, ' ');
  return a == b;
}

TEST(FixedTextModel, RandomAssignmentsAndQueries) {
  constexpr std::size_t N = 24;
  // The fixed seed makes each run go through the same steps, so a step number from a failure can
  // be reached again.
  std::mt19937 rng(12345);
  // With just four characters, spaces at the end and needles that match turn up often.
  const std::string alphabet = "ab \t";
  auto randomText = [&](std::size_t maxLen) {
    std::string s(rng() % (maxLen + 1), ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };

  FixedText<N> f;
  std::string model = spaces(N);
  for (int step = 0; step < 20000; ++step) {
    switch (rng() % 4) {
      case 0:
      case 1: {
        // Up to 30 characters for a width of 24, so that cutting is exercised as well as padding.
        const std::string t = randomText(N + 6);
        assign(f, t);
        model = padded<N>(t);
        break;
      }
      case 2: {
        // Runs from -2 to 25: counted from the end, 0, every position of the field and the first
        // one past it.
        const auto start = static_cast<std::int64_t>(rng() % (N + 4)) - 2;
        const auto length = static_cast<std::int64_t>(rng() % (N + 2));
        // The model goes through the same substring, so this step tests assigning a field a part
        // of itself, not the rules for start and length.
        const std::string expect(substring(model, start, length));
        assign(f, substring(f, start, length));
        model = padded<N>(expect);
        break;
      }
      case 3: {
        FixedText<N> copy(f);
        f = copy;
        break;
      }
    }
    // Stops at the first difference, because every later step builds on the field as this one left
    // it.
    ASSERT_EQ(f.view(), model) << "step " << step;
    expectDirtyMarkHolds(f);
    ASSERT_EQ(clip(f), clip(model)) << "step " << step;
    const std::string needle = randomText(6);
    ASSERT_EQ(find(needle, f), modelFind(needle, model))
        << "step " << step << " needle \"" << needle << "\" in \"" << model << '"';
    // May be two characters longer than the field, which brings in surplus beyond its width.
    const std::string other = randomText(N + 2);
    ASSERT_EQ(equals(f, other), modelEquals(model, other)) << "step " << step;
  }
}

}  // namespace
}  // namespace velto
