/*
 * Cuts, searches, joins and compares byte strings and turns numbers into text, keeping no state
 * between calls. Operands come in as views, so a field takes part with its padding. What substring
 * returns points into its argument and lasts no longer than that text, while concat and numberText
 * hand out bytes of their own.
 */
#include "text/fixed_text.h"

#include <algorithm>
#include <charconv>

namespace velto {

std::string_view substring(std::string_view text, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (start == 0) start = 1;
  // In a text of 6, -2 becomes 5 and selects the last two characters; -7 becomes 0 and is raised
  // to 1.
  if (start < 0) start = std::max<std::int64_t>(size + start + 1, 1);
  if (start > size || length <= 0) return {};
  const std::int64_t from = start - 1;
  // Measured against what is left, because start + length could overflow for a huge length.
  const std::int64_t count = std::min(length, size - from);
  return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

std::size_t find(std::string_view needle, std::string_view text) {
  // The view's own find places an empty needle at offset 0, which would come out as position 1.
  if (needle.empty() || text.size() < needle.size()) return 0;
  const std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

Text concat(std::string_view a, std::string_view b) {
  Text out;
  out.reserve(a.size() + b.size());
  out.append(a).append(b);
  return out;
}

Text concat(std::string_view a, std::string_view b, std::string_view c) {
  Text out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

namespace {

bool allSpaces(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

bool equals(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  return b.compare(0, a.size(), a) == 0 && allSpaces(b.substr(a.size()));
}

int compare(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  // memcmp compares as unsigned char, which is the order we want.
  if (common > 0) {
    if (int c = std::memcmp(a.data(), b.data(), common); c != 0) return c < 0 ? -1 : 1;
  }
  // The shorter one is padded with spaces.
  const bool aLonger = a.size() > b.size();
  std::string_view rest = aLonger ? a.substr(common) : b.substr(common);
  for (char ch : rest) {
    const auto u = static_cast<unsigned char>(ch);
    // For "ab" against "ab\t", b is the longer and 9 < 32, so the result is 1.
    if (u != ' ') return (u > ' ') == aLonger ? 1 : -1;
  }
  return 0;
}

std::size_t numberDigits(std::int32_t value, char (&digits)[16]) {
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  return static_cast<std::size_t>(end - digits);
}

Text numberText(std::int32_t value) {
  char buf[16];
  return Text(buf, numberDigits(value, buf));
}

}  // namespace velto
