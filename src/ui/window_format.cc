/*
 * Parses a list's column format string into column records, and prepares cell text, grouped
 * numbers and code page 1252 text for display. Parsing is one left-to-right pass: parseListFormat
 * drives a Reader whose position moves past each accepted piece, and readAlign shares that Reader.
 * A failure anywhere discards the whole format, so callers never get a partial set of columns. The
 * other functions keep no state; cellText uses the pictureLength that parsing stored, and both
 * code page directions rely on cp1252ToUnicode, so one table serves them.
 */
#include "ui/window_format.h"

#include <cctype>

#include "text/ascii.h"

namespace velto::ui {

namespace {

// Holds only a view, so the text must outlive the Reader and whatever upTo returns.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  char peek() const { return done() ? '\0' : text_[pos_]; }
  // Does not check the end: call it only after peek has matched a real character.
  void skip() { ++pos_; }

  std::optional<int> number() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + (peek() - '0');
      // Checking after each digit keeps the next multiplication far from overflow: 100000 is
      // accepted, 100001 gives nothing.
      if (value > 100000) return std::nullopt;
      skip();
    }
    return static_cast<int>(value);
  }

  // Everything up to the next `end`, which is consumed; nothing when there is none.
  std::optional<std::string_view> upTo(char end) {
    const std::size_t close = text_.find(end, pos_);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view result = text_.substr(pos_, close - pos_);
    pos_ = close + 1;
    return result;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<Align> alignOf(char c) {
  switch (ascii::upper(c)) {
    case 'L': return Align::kLeft;
    case 'C': return Align::kCenter;
    case 'R': return Align::kRight;
    default: return std::nullopt;
  }
}

// An alignment letter and its optional "(offset)". False on a malformed offset.
bool readAlign(Reader& in, Align* align, int* offset, bool* present) {
  *present = false;
  auto a = alignOf(in.peek());
  // A missing letter is not a failure: *align and *offset keep the caller's values, and *present
  // tells the cases apart.
  if (!a) return true;
  in.skip();
  *align = *a;
  *present = true;
  if (in.peek() != '(') return true;
  in.skip();
  auto n = in.number();
  if (!n || in.peek() != ')') return false;
  in.skip();
  *offset = *n;
  return true;
}

}  // namespace

std::optional<std::vector<ColumnFormat>> parseListFormat(std::string_view format) {
  std::vector<ColumnFormat> columns;
  Reader in(format);
  while (!in.done()) {
    ColumnFormat column;
    auto width = in.number();
    if (!width) return std::nullopt;
    column.width = *width;
    bool present = false;
    if (!readAlign(in, &column.align, &column.offset, &present) || !present) return std::nullopt;
    // Must precede the loop below, so that a heading without its own alignment inherits the
    // column's.
    column.headingAlign = column.align;
    column.headingOffset = column.offset;
    // Dividers and headings may come in any order and repeat; the last heading's text wins.
    for (;;) {
      const char c = in.peek();
      if (c == '|') {
        in.skip();
        column.rightDivider = true;
      } else if (c == '~') {
        in.skip();
        auto heading = in.upTo('~');
        if (!heading) return std::nullopt;
        column.heading = std::string(*heading);
        if (!readAlign(in, &column.headingAlign, &column.headingOffset, &present)) {
          return std::nullopt;
        }
      } else {
        break;
      }
    }
    if (in.peek() == '@') {
      in.skip();
      auto picture = in.upTo('@');
      if (!picture || picture->empty()) return std::nullopt;
      column.picture = std::string(*picture);
      // For "s20" the second Reader sees "20" and yields 20; "s" and "s20x" are rejected. Other
      // pictures leave pictureLength at 0.
      if (ascii::upper(column.picture[0]) == 'S') {
        Reader digits(std::string_view(column.picture).substr(1));
        auto n = digits.number();
        if (!n || !digits.done()) return std::nullopt;
        column.pictureLength = *n;
      }
    }
    // Anything else here belongs to no column.
    if (!in.done() && !std::isdigit(static_cast<unsigned char>(in.peek()))) return std::nullopt;
    columns.push_back(std::move(column));
  }
  if (columns.empty()) return std::nullopt;
  return columns;
}

// Cuts before trimming, since the cut can expose blanks: "ab  cd" at length 4 becomes "ab  ", then
// "ab". The result is a view into `text`.
std::string_view cellText(const ColumnFormat& column, std::string_view text) {
  if (column.pictureLength > 0 && text.size() > static_cast<std::size_t>(column.pictureLength)) {
    text = text.substr(0, static_cast<std::size_t>(column.pictureLength));
  }
  return withoutTrailingBlanks(text);
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Digits come out lowest first, so the string is built backwards and reversed at the end: 1234567
// gives "1,234,567", or "########" when width is 8.
std::string groupedNumber(std::int64_t value, int width) {
  const bool negative = value < 0;
  // Through unsigned so that the smallest value has a magnitude too.
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string reversed;
  int digits = 0;
  // Runs at least once, so that zero yields "0".
  do {
    if (digits > 0 && digits % 3 == 0) reversed.push_back(',');
    reversed.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  if (negative) reversed.push_back('-');
  // The size counts commas and the sign; a negative width gives an empty string instead of a huge
  // count.
  if (static_cast<int>(reversed.size()) > width) return std::string(width > 0 ? width : 0, '#');
  return std::string(reversed.rbegin(), reversed.rend());
}

char32_t cp1252ToUnicode(unsigned char byte) {
  // 0x80 to 0x9F; 0 marks the bytes the code page leaves undefined.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
  };
  if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
  return byte;
}

std::u16string decodeCp1252(std::string_view bytes) {
  std::u16string result;
  // Each byte becomes exactly one UTF-16 unit, so positions match on both sides.
  result.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    result[i] = static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(bytes[i])));
  }
  return result;
}

std::string encodeCp1252(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char16_t c : text) {
    char byte = '?';
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      byte = static_cast<char>(c);
    } else {
      // Searches the table in reverse: 0x20AC is found at byte 0x80. U+0081 finds itself, while
      // U+0080 matches no byte and stays "?". A surrogate pair becomes two "?".
      for (int b = 0x80; b <= 0x9F; ++b) {
        if (cp1252ToUnicode(static_cast<unsigned char>(b)) == c) {
          byte = static_cast<char>(b);
          break;
        }
      }
    }
    bytes += byte;
  }
  return bytes;
}

}  // namespace velto::ui
