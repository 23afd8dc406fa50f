// The byte searches of the scan's busiest loops: where a line read from the buffer ends and
// whether it holds "IDENT(". Each has a plain form, built everywhere, and one for processors
// with SSE2 (all x86-64 ones), which the scan uses where it is built; the tests hold the two
// to the same answers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/line_end.h"
#include "text/line_file.h"
#include "text/placed_text.h"

namespace velto::line_search {

// Whether "IDENT(" begins at c (six readable bytes).
inline bool identAt(const char* c) {
  return c[0] == 'I' && c[1] == 'D' && c[2] == 'E' && c[3] == 'N' && c[4] == 'T' && c[5] == '(';
}

// Whether "IDENT(" occurs in the line's bytes, one place after the other.
inline bool holdsIdentBytewise(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (; end - p >= static_cast<std::ptrdiff_t>(kIdent.size()); ++p) {
    if (identAt(p)) return true;
  }
  return false;
}

// The end of a line that begins at `begin` in a read buffer, when it is one that NEXTInPlace
// takes as the file holds it (CR LF or a lone LF before any tab, Ctrl-Z or lone CR), with
// whether "IDENT(" occurs in it and how many bytes its line end takes: its CR (2 bytes), or
// its LF where it ends with LF alone (1). Null for any other line, and for one of kPlainReach bytes or more, which are
// left to the line-by-line reading. The line's whole window (the record's length and CR LF)
// must be readable from `begin`.
inline constexpr std::size_t kPlainReach = LineFile::kRecordLength - 40;

inline const char* plainLineEndBytewise(const char* begin, bool* ident, std::uint8_t* endBytes) {
  *ident = false;
  const char* const end = line_end::findSpecial(begin, begin + kPlainReach);
  if (end == begin + kPlainReach ||
      (end[0] != line_end::kLF && (end[0] != line_end::kCR || end[1] != line_end::kLF))) {
    return nullptr;
  }
  *endBytes = end[0] == line_end::kLF ? 1 : 2;
  *ident = holdsIdentBytewise(std::string_view(begin, static_cast<std::size_t>(end - begin)));
  return end;
}

#if defined(__SSE2__)
// Which of the sixteen places from p begin an "ID" pair, as bits from the lowest (17 bytes
// are read). Few lines hold one anywhere but in the attribute.
inline unsigned identPairs(const char* p) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('I')), _mm_cmpeq_epi8(b, _mm_set1_epi8('D')))));
}

// holdsIdentBytewise, sixteen places at a time for "ID". The 17 bytes from the line's start
// must be readable even when the line is shorter (they are: the line is in the record, or in
// the read buffer with its whole window).
inline bool holdsIdentSse2(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  constexpr std::ptrdiff_t kSize = static_cast<std::ptrdiff_t>(kIdent.size());
  // A round tries the 16 places from p, reading 17 bytes; each place needs 6 bytes in the
  // line. The last round goes back so as to end at the line's end: places are tried twice
  // rather than read past it.
  constexpr std::ptrdiff_t kRound = 16 + kSize - 1;
  if (end - p < kRound) {
    // A short line: one round, counting only the places that lie in the line.
    if (end - p < kSize) return false;
    unsigned mask = identPairs(p) & ((1u << (end - p - kSize + 1)) - 1);
    for (; mask != 0; mask &= mask - 1) {
      if (identAt(p + std::countr_zero(mask))) return true;
    }
    return false;
  }
  for (;;) {
    for (unsigned mask = identPairs(p); mask != 0; mask &= mask - 1) {
      if (identAt(p + std::countr_zero(mask))) return true;
    }
    if (end - p == kRound) return false;
    p = end - (p + 16) >= kRound ? p + 16 : end - kRound;
  }
}

// plainLineEndBytewise in one pass over the line's bytes for both answers, thirty-two at a
// time: one mask marks the control bytes and the letters "I", and only those are looked at.
inline const char* plainLineEndSse2(const char* begin, bool* ident, std::uint8_t* endBytes) {
  *ident = false;
  const __m128i letter = _mm_set1_epi8('I');
  const __m128i top = _mm_set1_epi8(31);
  auto marks = [&](const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A control byte is one that clamping to 31 leaves as it is.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, top), v);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, letter))));
  };
  bool found = false;
  // A round reads 32 bytes from p, and a candidate "I" 5 more: within the window.
  for (const char* p = begin; p < begin + kPlainReach; p += 32) {
    for (unsigned mask = marks(p) | marks(p + 16) << 16; mask != 0; mask &= mask - 1) {
      const char* c = p + std::countr_zero(mask);
      if (*c == 'I') {
        // "IDENT(" holds no control byte, so a match lies before the line's end.
        found = found || identAt(c);
        continue;
      }
      if (!line_end::special(*c)) continue;
      if (c[0] == line_end::kLF) {
        *endBytes = 1;
      } else if (c[0] == line_end::kCR && c[1] == line_end::kLF) {
        *endBytes = 2;
      } else {
        return nullptr;
      }
      if (c >= begin + kPlainReach) return nullptr;  // the last round looked further
      *ident = found;
      return c;
    }
  }
  return nullptr;
}
#endif

// The forms the scan uses.
inline bool holdsIdent(std::string_view line) {
#if defined(__SSE2__)
  return holdsIdentSse2(line);
#else
  return holdsIdentBytewise(line);
#endif
}

inline const char* plainLineEnd(const char* begin, bool* ident, std::uint8_t* endBytes) {
#if defined(__SSE2__)
  return plainLineEndSse2(begin, ident, endBytes);
#else
  return plainLineEndBytewise(begin, ident, endBytes);
#endif
}

}  // namespace velto::line_search
