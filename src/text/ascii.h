// ASCII letter case, the way the exports, the settings and the list compare names: only A-Z and
// a-z have a case; every other byte (the code page's accented letters included) is itself, and
// no locale is asked.
#pragma once

#include <cstddef>
#include <string_view>

namespace velto::ascii {

constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace velto::ascii
