#include "convert/export_grammar.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/placed_text.h"

namespace velto::grammar {

namespace {

// Whether `word` is `upper` in any letter case.
bool sameWordAnyCase(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
  }
  return true;
}

inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What may follow END or ".": the end of the line, a space, a comment or another statement.
inline bool endsStatementAt(const char* p, const char* end) {
  return p == end || *p == ' ' || *p == '!' || *p == ';';
}

// The first space at or after p, or end; then the first byte after p that is not a space, or
// end. Eight bytes at a time: a declaration line pads its label to a column with spaces.
inline const char* findSpace(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      w ^= kOnes * ' ';
      // The lowest marked byte is a true space (a borrow only marks higher ones).
      if (const std::uint64_t zero = (w - kOnes) & ~w & kHigh; zero != 0) {
        return p + std::countr_zero(zero) / 8;
      }
    }
  }
  while (p < end && *p != ' ') ++p;
  return p;
}

inline const char* skipSpaces(const char* p, const char* end) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020u;
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (w != kSpaces) return p + std::countr_zero(w ^ kSpaces) / 8;
    }
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

// Later versions of the IDE mark an attribute line with GUID('...') where older ones had an
// IDENT(n); a dictionary wants the IDENT, so the GUID gives way to one.
constexpr std::string_view kGuidOpen = "GUID('"sv;
constexpr std::string_view kGuidClose = "')"sv;

// The decimal digits of a new number.
struct Number {
  char digits[16];
  std::size_t size = 0;
  explicit Number(std::int32_t value) : size(numberDigits(value, digits)) {}
};
// How far a renumbered line's rest may lie from what it keeps, in the place that says it.
constexpr std::int64_t kMostShiftBack = INT16_MIN;
constexpr std::int64_t kMostShiftAhead = INT16_MAX;

}  // namespace

Nesting nestingOf(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  if (p == end || *p == '[') return Nesting::kNone;
  if (*p != ' ') p = findSpace(p, end);
  p = skipSpaces(p, end);
  if (p == end) return Nesting::kNone;
  if (*p == '.') return endsStatementAt(p + 1, end) ? Nesting::kCloses : Nesting::kNone;
  switch (*p) {
    case 'E': case 'e': case 'G': case 'g': case 'Q': case 'q': case 'R': case 'r':
    case 'C': case 'c': case 'I': case 'i': case 'F': case 'f': case 'V': case 'v':
      break;
    default:
      return Nesting::kNone;
  }
  const char* q = p;
  while (q < end && isLetter(*q)) ++q;
  const std::string_view word(p, static_cast<std::size_t>(q - p));
  if (sameWordAnyCase(word, "END"sv)) {
    return endsStatementAt(q, end) ? Nesting::kCloses : Nesting::kNone;
  }
  if (!endsStatementAt(q, end) && *q != ',' && *q != '(') return Nesting::kNone;
  for (std::string_view type : {"GROUP"sv, "QUEUE"sv, "RECORD"sv, "CLASS"sv, "INTERFACE"sv,
                                "ITEMIZE"sv, "FILE"sv, "VIEW"sv}) {
    if (sameWordAnyCase(word, type)) return Nesting::kOpens;
  }
  return Nesting::kNone;
}

Renumbering guidOf(std::string_view line) {
  if (line.size() < 2 || line[0] != '!' || line[1] != '!') return {};
  const std::size_t open = line.find(kGuidOpen);
  if (open == std::string_view::npos) return {};
  const std::size_t close = line.find(kGuidClose, open + kGuidOpen.size());
  if (close == std::string_view::npos) return {};
  return {Renumbering::kGuidLine, open, close + 1};
}

bool renumbersInPlace(const Renumbering& how, std::uint64_t length) {
  if (length < how.keep || length < how.from) return false;
  const auto shift = static_cast<std::int64_t>(how.from) - static_cast<std::int64_t>(how.keep);
  return shift >= kMostShiftBack && shift <= kMostShiftAhead;
}

void renumberLine(std::string_view line, const Renumbering& how, std::int32_t value,
                  std::string& out) {
  out.assign(line);
  if (!how) return;
  const Number number(value);
  out.resize(how.keep, ' ');  // a line shorter than what it keeps is padded, as a record is
  if (how.kind == Renumbering::kGuidLine) out.append(kIdent);
  out.append(number.digits, number.size);
  if (how.from < line.size()) out.append(line.substr(how.from));
}

}  // namespace velto::grammar
