// The bytes of labels and of the code around them, as the judging and the renaming read them:
// ASCII letters in either case, blanks, and the strings of code ('...', '' a quote inside).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/ascii.h"

namespace velto::label_text {

using ascii::sameIgnoringCase;
using ascii::upper;

// What a label word begins with: a letter or an underscore.
constexpr bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where `c` first stands in `text` from `from` on, or npos: eight bytes at a time (the last
// eight overlapping the ones before), for the short texts judged by the thousand (labels,
// declaration lines), where a call of memchr costs more than the search.
inline std::size_t findByte(std::string_view text, char c, std::size_t from = 0) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::size_t n = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (from < n && n - from >= 8) {
      // The lowest marked byte of a word is a true match (a borrow only marks higher ones).
      auto matchIn = [&](std::size_t at) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + at, 8);
        w ^= kOnes * static_cast<unsigned char>(c);
        return (w - kOnes) & ~w & kHigh;
      };
      for (std::size_t at = from;; at += 8) {
        if (at + 8 > n) at = n - 8;
        if (const std::uint64_t zero = matchIn(at); zero != 0) {
          return at + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
        }
        if (at + 8 == n) return std::string_view::npos;
      }
    }
  }
  for (std::size_t at = from; at < n; ++at) {
    if (text[at] == c) return at;
  }
  return std::string_view::npos;
}

inline std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Where the string opened by the quote at `open` ends: at its closing quote, or at the text's
// end when it has none.
inline std::size_t stringEnd(std::string_view text, std::size_t open) {
  std::size_t i = open + 1;
  for (; i < text.size(); ++i) {
    if (text[i] != '\'') continue;
    if (i + 1 < text.size() && text[i + 1] == '\'') {
      ++i;
      continue;
    }
    break;
  }
  return i;
}

}  // namespace velto::label_text
