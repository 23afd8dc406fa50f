/*
 * Checks the text conversions with literal input and whole expected results, without a window or
 * toolkit. The cell text cases take their columns from parseListFormat, so they fail too when the
 * parser does. The loops over case tables print the input of a failing case, which tells the cases
 * apart.
 */
#include "ui/window_format.h"

#include <gtest/gtest.h>

namespace velto::ui {
namespace {

TEST(ListFormat, ParsesTheSelectionList) {
  // No sign separates the columns: the 4 after the closing @ starts the second one, because a
  // digit there can only be a width.
  auto columns = parseListFormat("133L(2)|~Variable~@s20@4C(2)|~Exportar~@s2@");
  ASSERT_TRUE(columns);
  ASSERT_EQ(columns->size(), 2u);
  const ColumnFormat& first = (*columns)[0];
  EXPECT_EQ(first.width, 133);
  EXPECT_EQ(first.align, Align::kLeft);
  EXPECT_EQ(first.offset, 2);
  EXPECT_TRUE(first.rightDivider);
  EXPECT_EQ(first.heading, "Variable");
  EXPECT_EQ(first.headingAlign, Align::kLeft);
  EXPECT_EQ(first.picture, "s20");
  EXPECT_EQ(first.pictureLength, 20);
  const ColumnFormat& second = (*columns)[1];
  EXPECT_EQ(second.width, 4);
  EXPECT_EQ(second.align, Align::kCenter);
  EXPECT_EQ(second.offset, 2);
  EXPECT_TRUE(second.rightDivider);
  EXPECT_EQ(second.heading, "Exportar");
  EXPECT_EQ(second.pictureLength, 2);
}

TEST(ListFormat, HeadingMayCarryItsOwnAlignment) {
  // C(3) applies to the heading alone, the column stays right aligned with offset 0. The second
  // column goes from its letter straight to its picture, so its heading stays empty.
  auto columns = parseListFormat("50R~Total~C(3)@n9@20L@s5@");
  ASSERT_TRUE(columns);
  ASSERT_EQ(columns->size(), 2u);
  EXPECT_EQ((*columns)[0].align, Align::kRight);
  EXPECT_EQ((*columns)[0].offset, 0);
  EXPECT_FALSE((*columns)[0].rightDivider);
  EXPECT_EQ((*columns)[0].headingAlign, Align::kCenter);
  EXPECT_EQ((*columns)[0].headingOffset, 3);
  EXPECT_EQ((*columns)[0].pictureLength, 0);
  EXPECT_EQ((*columns)[1].width, 20);
  EXPECT_EQ((*columns)[1].heading, "");
}

TEST(ListFormat, RejectsWhatIsNotAFormat) {
  // In order: nothing at all, no width, no letter, an offset left open, an offset that is no
  // number, a heading and a picture without their closing sign, a string picture without a number,
  // and a sign that belongs to no column.
  for (const char* bad : {"", "L(2)", "133", "133L(2", "133L(x)", "133L~Open", "133L@s20",
                          "133L@sx@", "133L%"}) {
    EXPECT_FALSE(parseListFormat(bad)) << bad;
  }
}

TEST(CellText, KeepsWhatThePictureHoldsWithoutTrailingBlanks) {
  const auto columns = parseListFormat("60L(2)|~Nombre~@s10@4C(2)|~Exportar~@s2@30L@n9@");
  ASSERT_TRUE(columns);
  // These references, and the ones in the cases, point into columns, which therefore has to stay
  // unchanged until the loop is done.
  const ColumnFormat& name = (*columns)[0];
  const ColumnFormat& mark = (*columns)[1];
  const ColumnFormat& number = (*columns)[2];  // no string picture: no length to cut to
  struct Case {
    const ColumnFormat& column;
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {name, "GLO:Cont            ", "GLO:Cont"},
      {name, "ABCDEFGHIJKLMN", "ABCDEFGHIJ"},  // cut to the picture
      {name, "ABCDEFGHI   KLM", "ABCDEFGHI"},  // cut, then the blanks it ends with dropped
      {name, "  alfa", "  alfa"},              // leading blanks are text
      {name, "a b", "a b"},
      {name, "          ", ""},
      {name, "", ""},
      {mark, "SI", "SI"},
      {mark, "  ", ""},
      {mark, "SIX", "SI"},
      {number, "1,234,567,890  ", "1,234,567,890"},
  };
  for (const Case& c : cases) EXPECT_EQ(cellText(c.column, c.text), c.shown) << c.text;
}

TEST(GroupedNumber, GroupsThousandsWithinTheWidth) {
  struct Case {
    std::int64_t value;
    int width;
    // The limits lie close together: -1,234 fills its 6 characters exactly, 100,000 needs 7.
    // INT64_MIN has no positive counterpart in its own type, which makes it the hard case for the
    // magnitude.
    const char* shown;
  } cases[] = {
      {0, 6, "0"},          {5, 6, "5"},           {999, 6, "999"},       {1000, 6, "1,000"},
      {1234, 6, "1,234"},   {99999, 6, "99,999"},  {100000, 6, "######"}, {-1234, 6, "-1,234"},
      {-12345, 6, "######"}, {1234567, 9, "1,234,567"},
      {INT64_MIN, 30, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(groupedNumber(c.value, c.width), c.shown) << c.value;
}

TEST(Cp1252, EncodesWhatItDecodesAndMarksTheRest) {
  std::string every;
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  EXPECT_EQ(encodeCp1252(decodeCp1252(every)), every);
  // The literal is split after \x80 because the escape would otherwise take the b as one more
  // hexadecimal digit.
  EXPECT_EQ(encodeCp1252(u"a\u20ACb\u4E2D"), "a\x80" "b?");
}

TEST(Cp1252, DecodesTheHighHalf) {
  EXPECT_EQ(cp1252ToUnicode(241), U'\u00F1');  // ñ
  EXPECT_EQ(cp1252ToUnicode(186), U'\u00BA');  // º
  EXPECT_EQ(cp1252ToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(cp1252ToUnicode(0x8A), U'\u0160');
  EXPECT_EQ(cp1252ToUnicode(0x93), U'\u201C');
  EXPECT_EQ(cp1252ToUnicode(0x9F), U'\u0178');
  for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(cp1252ToUnicode(undefined), char32_t{undefined});
  }
  EXPECT_EQ(cp1252ToUnicode('A'), U'A');
  EXPECT_EQ(cp1252ToUnicode(0xA0), U'\u00A0');
  // These escapes need no split: neither the blank nor the o is a hexadecimal digit.
  EXPECT_EQ(decodeCp1252("1\xBA Se\xF1or"), u"1\u00BA Se\u00F1or");
}

}  // namespace
}  // namespace velto::ui
