// ASCII letter case, the way the exports, the settings and the list compare names: only A-Z and
// a-z have a case; every other byte (the code page's accented letters included) is itself, and
// no locale is asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velto::ascii {

constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Eight bytes at once, each as upper() makes it: for hashes of names, where a byte at a time
// took three times the instructions. `lower` has the top bit of each byte from a to z set: its
// low seven bits are at least 'a' and not past 'z' (the sums carry no bit into the next byte),
// and its own top bit is clear.
constexpr std::uint64_t upperEight(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t low7 = x & (0x7f * kOnes);
  const std::uint64_t fromA = low7 + (0x80 - 'a') * kOnes;
  const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
  const std::uint64_t lower = fromA & ~pastZ & ~x & (0x80 * kOnes);
  return x - (lower >> 2);  // 0x20 off each of them
}

constexpr bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace velto::ascii
