// The checksum of a text kept by place in the export: taken line by line while the scan reads
// it, and again over the same bytes when they are read back for the export, so that a
// declaration changed in between is told from one that is as it was read.
//
// It tells changes made by other programs, not by an adversary: the words of each line are
// summed twice over (a running sum and the sum of the running sums, as Fletcher's checksum does
// with bytes), which a change of any byte, and a move of bytes within the line, alters; the
// lines are chained with a multiplication, which an exchange of two lines alters. It costs a
// few additions per eight bytes of a line that the scan has just looked at anyway.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velto::place_check {

// The check of a text with no line yet.
inline constexpr std::uint64_t kStart = 0;

// The check after one more line (its bytes without the line end).
inline std::uint64_t addLine(std::uint64_t check, std::string_view line) {
  const char* p = line.data();
  std::size_t n = line.size();
  std::uint64_t sum = n;
  std::uint64_t sums = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    sum += word;
    sums += sum;
  }
  if (n > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    sum += word;
    sums += sum;
  }
  return (check ^ sum ^ (sums * 0x9E3779B97F4A7C15u)) * 0x100000001B3u;
}

// What an entry of the list keeps of a check: its 24 best-mixed bits.
inline std::uint32_t kept(std::uint64_t check) {
  return static_cast<std::uint32_t>((check * 0xD6E8FEB86659FD93u) >> 40);
}

// Adds every line of `text` that ends in it (in LF, after a CR as a rule); *rest is what
// follows the last of them: a text read a piece at a time goes on there.
inline std::uint64_t addEndedLines(std::uint64_t check, std::string_view text,
                                   std::string_view* rest) {
  for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
    const std::size_t end = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
    check = addLine(check, text.substr(0, end));
    text.remove_prefix(lf + 1);
  }
  *rest = text;
  return check;
}

// The check of a text as it stands in the file: lines joined by CR LF, without a last line end.
inline std::uint64_t ofText(std::string_view text, std::uint64_t check = kStart) {
  std::string_view last;
  check = addEndedLines(check, text, &last);
  return addLine(check, last);
}

}  // namespace velto::place_check
