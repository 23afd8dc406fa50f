#include "convert/export_grammar.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/ascii.h"
#include "text/placed_text.h"

namespace velto::grammar {

namespace {

constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

// splitDeclaration on the line's bytes.
inline DeclarationSplit splitBytes(const char* begin, const char* end) {
  const char* const labelEnd = begin != end && *begin != ' ' ? findSpace(begin, end) : begin;
  return {static_cast<std::size_t>(labelEnd - begin),
          static_cast<std::size_t>(skipSpaces(labelEnd, end) - begin)};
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

std::string headerLines() {
  return std::string(kProgram) + ", " + std::string(kCommon) + ", " + std::string(kFromAbc) +
         " or " + std::string(kFromClarion) + ", " + std::string(kData);
}

DeclarationSplit splitDeclaration(std::string_view line) {
  return splitBytes(line.data(), line.data() + line.size());
}

std::string_view typeAt(std::string_view line, std::size_t typeStart) {
  if (typeStart >= line.size()) return {};
  // The bytes that end a type word, looked up: every declaration line's type is read.
  static constexpr auto kEndsType = [] {
    std::array<bool, 256> ends{};
    for (unsigned char c : {' ', '(', ','}) ends[c] = true;
    return ends;
  }();
  const char* const begin = line.data() + typeStart;
  const char* const end = line.data() + line.size();
  const char* p = begin;
  while (p < end && !kEndsType[static_cast<unsigned char>(*p)]) ++p;
  return {begin, static_cast<std::size_t>(p - begin)};
}

namespace {

// nestingOf, and the split into `split` when there is one to give.
inline __attribute__((always_inline)) Nesting nestingAt(std::string_view line,
                                                   DeclarationSplit* split) {
  if (isBlockLine(line)) return Nesting::kNone;
  const char* const end = line.data() + line.size();
  const DeclarationSplit parts = splitBytes(line.data(), end);
  if (split) *split = parts;
  const char* const p = line.data() + parts.typeStart;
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
  if (ascii::sameIgnoringCase(word, "END"sv)) {
    return endsStatementAt(q, end) ? Nesting::kCloses : Nesting::kNone;
  }
  if (!endsStatementAt(q, end) && *q != ',' && *q != '(') return Nesting::kNone;
  for (std::string_view type : {"GROUP"sv, "QUEUE"sv, "RECORD"sv, "CLASS"sv, "INTERFACE"sv,
                                "ITEMIZE"sv, "FILE"sv, "VIEW"sv}) {
    if (ascii::sameIgnoringCase(word, type)) return Nesting::kOpens;
  }
  return Nesting::kNone;
}

}  // namespace

Nesting nestingOf(std::string_view line) { return nestingAt(line, nullptr); }

Nesting nestingOf(std::string_view line, DeclarationSplit& split) {
  return nestingAt(line, &split);
}

Renumbering guidOf(std::string_view line) {
  if (!isAttributeLine(line)) return {};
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
