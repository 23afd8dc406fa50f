#include "cli/pattern.h"

#include <cstddef>

namespace velto {

namespace {

// Matches the set that opens at pattern[p] ("[") against `c`. Returns the position after the
// closing "]", or 0 when the set is not closed (then "[" is an ordinary character).
std::size_t matchSet(std::string_view pattern, std::size_t p, unsigned char c, bool* matched) {
  std::size_t i = p + 1;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool hit = false;
  bool first = true;
  while (i < pattern.size()) {
    if (pattern[i] == ']' && !first) {
      *matched = hit != negate;
      return i + 1;
    }
    first = false;
    unsigned char lo = static_cast<unsigned char>(pattern[i]);
    if (lo == '\\' && i + 1 < pattern.size()) lo = static_cast<unsigned char>(pattern[++i]);
    ++i;
    unsigned char hi = lo;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      hi = static_cast<unsigned char>(pattern[i + 1]);
      if (hi == '\\' && i + 2 < pattern.size()) {
        hi = static_cast<unsigned char>(pattern[i + 2]);
        ++i;
      }
      i += 2;
    }
    if (lo <= c && c <= hi) hit = true;
  }
  return 0;
}

}  // namespace

bool MatchPattern(std::string_view pattern, std::string_view text) {
  // Backtracking to the last "*" only: each star takes one more character at a time, so the
  // cost stays at most pattern length times text length.
  std::size_t p = 0, t = 0;
  std::size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        starP = ++p;
        starT = t;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++t;
        continue;
      }
      if (pc == '[') {
        bool matched = false;
        if (std::size_t after =
                matchSet(pattern, p, static_cast<unsigned char>(text[t]), &matched)) {
          if (matched) {
            p = after;
            ++t;
            continue;
          }
        } else if (text[t] == '[') {
          ++p;
          ++t;
          continue;
        }
      } else {
        char want = pc;
        std::size_t next = p + 1;
        if (pc == '\\' && p + 1 < pattern.size()) {
          want = pattern[p + 1];
          next = p + 2;
        }
        if (text[t] == want) {
          p = next;
          ++t;
          continue;
        }
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace velto
