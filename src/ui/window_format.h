// What a window needs to turn stored values into shown text: the column format of a list, the
// number picture of a string control, and the code page of the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::ui {

enum class Align { kLeft, kCenter, kRight };

// One column of a list format such as "133L(2)|~Variable~@s20@": width 133 dialog units, left
// aligned with an indent of 2, a divider on its right, the heading "Variable", and the picture
// "s20" (a string of 20 characters).
struct ColumnFormat {
  int width = 0;  // dialog units
  Align align = Align::kLeft;
  int offset = 0;  // dialog units: the indent for left, the shift right for centre, the margin
                   // for right
  bool rightDivider = false;
  std::string heading;
  Align headingAlign = Align::kLeft;
  int headingOffset = 0;
  std::string picture;  // between the @ signs, e.g. "s20"
  // Characters of a string picture ("s20" -> 20); 0 when the picture sets no length.
  int pictureLength = 0;
};

// The columns of `format`, or nothing when it does not follow the grammar: per column a width,
// an alignment letter (L, C, R) with an optional "(offset)", any of "|" and "~heading~" (which
// may carry its own alignment and offset), then "@picture@".
std::optional<std::vector<ColumnFormat>> parseListFormat(std::string_view format);

// What a list's cell shows of `text`: no more characters than the column's picture holds, and
// no trailing blanks (the list's rows are fixed-width text, padded to their picture).
std::string_view cellText(const ColumnFormat& column, std::string_view text);
// `text` without the blanks it ends with: a cell's text, or a row's tip.
std::string_view withoutTrailingBlanks(std::string_view text);

// `value` as a whole number with its thousands grouped by commas, in at most `width`
// characters; a number that needs more is shown as `width` "#" signs, as a picture does.
std::string groupedNumber(std::int64_t value, int width);
// Every character groupedNumber shows: a control as wide as `width` of the widest of them
// shows all it gives, the overflow mark included.
inline constexpr std::string_view kNumberPictureCharacters = "0123456789,-#";

// The Unicode code point of a byte of the Windows ANSI code page (1252). The five bytes that
// code page leaves undefined map to the control characters of the same value.
char32_t cp1252ToUnicode(unsigned char byte);
// The bytes decoded as UTF-16.
std::u16string decodeCp1252(std::string_view bytes);
// Back to the code page's bytes: what a toolkit hands over in UTF-16 (a typed letter); a
// character the code page does not have becomes "?".
std::string encodeCp1252(std::u16string_view text);

}  // namespace velto::ui
