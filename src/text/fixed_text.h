// Fixed-width text fields and the text operations everything in velto is built on.
//
// A character is one byte of the Windows ANSI code page: nothing here folds case, decodes
// multi-byte sequences or converts code pages. Order is by unsigned byte value.
//
// A field of length N always holds exactly N characters, padded with spaces. An intermediate
// text (the result of an operation) is a plain byte string of any length, never padded.
// Operations take their operands as std::string_view; a field converts to the view of its
// whole width, trailing spaces included, just as a field used as an operand does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace velto {

// An intermediate text: owns its bytes, any length.
using Text = std::string;

// A text field without a fixed width. It holds exactly what was assigned to it; where the
// fixed-width rules would cut a long value, this one keeps all of it.
using LongText = std::string;

template <std::size_t N>
class FixedText {
  static_assert(N > 0, "a field holds at least one character");

 public:
  static constexpr std::size_t kLength = N;

  FixedText() { std::memset(data_, ' ', N); }
  FixedText(const FixedText& other) { *this = other; }
  FixedText& operator=(const FixedText& other) {
    if (this != &other) assign(other.view().substr(0, other.dirty_));
    return *this;
  }

  // Copies the first min(N, size) characters of `text` and pads the rest with spaces.
  // `text` may overlap this field.
  void assign(std::string_view text) {
    const std::size_t n = text.size() < N ? text.size() : N;
    if (n) std::memmove(data_, text.data(), n);
    // Positions from dirty_ on are already spaces; only the stretch between the new text and
    // the old dirty mark needs padding.
    if (dirty_ > n) std::memset(data_ + n, ' ', dirty_ - n);
    dirty_ = n;
  }

  // All N characters.
  std::string_view view() const { return {data_, N}; }
  operator std::string_view() const { return view(); }

  // The content without its trailing spaces.
  std::string_view clipped() const {
    std::size_t n = dirty_;
    while (n > 0 && data_[n - 1] == ' ') --n;
    return {data_, n};
  }

  // Every position from here on holds a space; everything before may hold anything.
  std::size_t dirtyLength() const { return dirty_; }

  const char* data() const { return data_; }

 private:
  char data_[N];
  std::size_t dirty_ = 0;
};

// --- the eight operations -------------------------------------------------------------------

template <std::size_t N>
inline void assign(FixedText<N>& field, std::string_view text) {
  field.assign(text);
}
// Past its dirty mark the source holds only spaces, which the padding gives anyway.
template <std::size_t N, std::size_t M>
inline void assign(FixedText<N>& field, const FixedText<M>& source) {
  field.assign(source.view().substr(0, source.dirtyLength()));
}
inline void assign(LongText& field, std::string_view text) {
  field.assign(text.data(), text.size());
}

// The text without its trailing spaces (byte 32 only).
inline std::string_view clip(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}
template <std::size_t N>
inline std::string_view clip(const FixedText<N>& field) {
  return field.clipped();
}

// At most `length` characters from the 1-based `start`. Start 0 acts as 1, a negative start
// counts from the end, a start past the end gives the empty text. Never padded.
std::string_view substring(std::string_view text, std::int64_t start, std::int64_t length);

// 1-based position of the first occurrence of `needle` in `text`; 0 when there is none or the
// needle is empty.
std::size_t find(std::string_view needle, std::string_view text);
template <std::size_t N>
inline std::size_t find(std::string_view needle, const FixedText<N>& field) {
  // Past the dirty mark there are only spaces: no match can begin later than that mark
  // unless the needle is all spaces, and then one begins at the mark at the latest.
  const std::size_t reach = field.dirtyLength() + needle.size();
  return find(needle, field.view().substr(0, reach < N ? reach : N));
}

// a followed by b (and so on); no limit on the length.
Text concat(std::string_view a, std::string_view b);
Text concat(std::string_view a, std::string_view b, std::string_view c);

// Equal once the shorter is padded with spaces: trailing spaces never matter.
bool equals(std::string_view a, std::string_view b);
template <std::size_t N>
inline bool equals(const FixedText<N>& a, std::string_view b) {
  return equals(a.clipped(), b);
}

// <0, 0 or >0: the shorter text padded with spaces, first differing byte decides, unsigned.
int compare(std::string_view a, std::string_view b);

// Decimal digits of a signed 32-bit value, minus sign in front when negative.
Text numberText(std::int32_t value);
// The same into `digits` without making a text; returns how many there are (at most 11).
std::size_t numberDigits(std::int32_t value, char (&digits)[16]);

}  // namespace velto
