// How a line file finds where a line ends: the bytes that end or change a line, looked for
// many at a time. Shared by the line file's reading and its inline fast path.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto::line_end {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kTab = 9;
constexpr char kCtrlZ = 26;

// A line's end as an export has it: CR LF, or LF alone (exports checked out of version
// control). A line kept by its place remembers which by the number of its bytes.
inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kLoneLf = "\n";
inline constexpr std::uint8_t kCrLfBytes = static_cast<std::uint8_t>(kCrLf.size());
inline constexpr std::uint8_t kLoneLfBytes = static_cast<std::uint8_t>(kLoneLf.size());

// The line end that takes `bytes` bytes.
constexpr std::string_view endOfBytes(std::uint8_t bytes) {
  return bytes == kLoneLfBytes ? kLoneLf : kCrLf;
}

// Bytes that interrupt a plain copy of a line: the two that end one (CR LF, or LF alone, as
// in exports checked out of version control with LF line ends), a tab and Ctrl-Z.
inline constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> t{};
  t[static_cast<unsigned char>(kCR)] = true;
  t[static_cast<unsigned char>(kLF)] = true;
  t[static_cast<unsigned char>(kTab)] = true;
  t[static_cast<unsigned char>(kCtrlZ)] = true;
  return t;
}();

inline bool special(char c) { return kSpecial[static_cast<unsigned char>(c)]; }

#if defined(__SSE2__)
// Which of the sixteen bytes at p are control characters, as bits from the lowest: a byte is
// one when clamping it to 31 leaves it unchanged.
inline unsigned controlMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v)));
}
#endif

// The first special byte in [p, limit), or limit, eight bytes at a time: every special byte
// is a control character, and a word without any byte below 32 is passed over whole.
inline const char* findSpecialByWords(const char* p, const char* limit) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  while (limit - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t low = (w - kOnes * 32) & ~w & kHigh;
    if (low == 0) {
      p += 8;
      continue;
    }
    if constexpr (std::endian::native == std::endian::little) {
      // The lowest marked byte is a true control character (a borrow only marks higher ones).
      const char* c = p + std::countr_zero(low) / 8;
      if (special(*c)) return c;
      p = c + 1;
    } else {
      for (int i = 0; i < 8; ++i) {
        if (special(p[i])) return p + i;
      }
      p += 8;
    }
  }
  while (p < limit && !special(*p)) ++p;
  return p;
}

#if defined(__SSE2__)
// The same, sixteen bytes at a time, the rest eight at a time.
inline const char* findSpecialSse2(const char* p, const char* limit) {
  while (limit - p >= 16) {
    unsigned mask = controlMask(p);
    while (mask != 0) {
      const char* c = p + std::countr_zero(mask);
      if (special(*c)) return c;
      mask &= mask - 1;
    }
    p += 16;
  }
  return findSpecialByWords(p, limit);
}
#endif

// The form the line file uses: the widest the processor has.
inline const char* findSpecial(const char* p, const char* limit) {
#if defined(__SSE2__)
  return findSpecialSse2(p, limit);
#else
  return findSpecialByWords(p, limit);
#endif
}

}  // namespace velto::line_end
