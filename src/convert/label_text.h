// The bytes of labels and of the code around them, as the judging and the renaming read them:
// ASCII letters in either case, blanks, and the strings of code ('...', '' a quote inside).
#pragma once

#include <cstddef>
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
