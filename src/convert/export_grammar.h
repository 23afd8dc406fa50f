// What the scan knows of an application text export's lines: the header that leads to the
// global data, the sections that end it, the structures that group declarations, and how a
// line of the data takes its new number. Its tests are the scan's (extraction_test.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/line_file.h"

namespace velto::grammar {

using namespace std::string_view_literals;

// The header before the global data, one line each.
inline constexpr std::string_view kProgram = "[PROGRAM]"sv;
inline constexpr std::string_view kCommon = "[COMMON]"sv;
// The template chain the program is built with: ABC, or the legacy Clarion chain, which
// lays out its global data the same way.
inline constexpr std::string_view kFromAbc = "FROM ABC ABC"sv;
inline constexpr std::string_view kFromClarion = "FROM Clarion Clarion"sv;
inline constexpr std::string_view kData = "[DATA]"sv;

// The export's own section lines that can follow the global data, any of which ends it:
// Clarion 6 writes the program's prompts next, later versions its embedded source, its end,
// or the first module. Every other bracketed line ("[SCREENCONTROLS]", "[REPORTCONTROLS]",
// "[LONGDESC]", "[USEROPTION]", ...) belongs to a declaration, and two of those come with
// every declaration: the test is by length first.
inline bool endsData(std::string_view line) {
  if (line.size() < 5 || line[0] != '[') return false;
  switch (line.size()) {
    case 5:
      return line == "[END]"sv;
    case 7:
      return line == "[EMBED]"sv || line == "[FILES]"sv;
    case 8:
      return line == "[MODULE]"sv;
    case 9:
      return line == "[PROMPTS]"sv || line == "[PROGRAM]"sv || line == "[PROJECT]"sv;
    case 11:
      return line == "[PROCEDURE]"sv;
    case 13:
      return line == "[APPLICATION]"sv;
    default:
      return false;
  }
}

enum class Nesting { kNone, kOpens, kCloses };

// What a data line that does not begin with "!" does to the structures open around it. A
// structure (GROUP, QUEUE, RECORD, CLASS, INTERFACE, ITEMIZE, FILE, VIEW, in any letter case,
// with "(...)" and attributes or without) lists its members and ends with END or ".". A label
// stands in column 1, so the type is the second word of a line that begins with one and the
// first word of a line that begins with a space. A reference ("&QUEUE") or a LIKE(...) opens
// nothing, and neither does a bracketed line, which is a block of a declaration
// ("[SCREENCONTROLS]"), never one itself. This runs for every declaration line: most types
// are told apart by their first letter.
Nesting nestingOf(std::string_view line);

// How a line of the data takes its new number: a line holding "IDENT(" keeps its first ten
// characters, gets the number, then the line again from its first ")" (from its start when
// it has none); an attribute line (beginning "!!") without one but with a GUID('...') has
// that GUID replaced by IDENT(n). Both are spliced the same way: the line's first `keep`
// characters, the number (after "IDENT(" for a GUID) and the line from `from` on.
struct Renumbering {
  enum Kind : std::uint8_t { kNone, kIdentLine, kGuidLine };
  Kind kind = kNone;
  std::size_t keep = 0;
  std::size_t from = 0;
  explicit operator bool() const { return kind != kNone; }
};

// The GUID of an attribute line that holds no "IDENT(": from "GUID('" through the next "')",
// as the line's first `keep` characters and the rest from `from` (the ")" of the "')", which
// then closes the IDENT). None when the line does not begin with "!!" or has no whole GUID.
Renumbering guidOf(std::string_view line);

// How `line` is renumbered, when `ident` says whether it holds "IDENT(". Asked of every line:
// most are told apart by their first two characters.
inline Renumbering renumberingOf(std::string_view line, bool ident) {
  constexpr std::size_t kKeptPrefix = 10;  // what stays of a renumbered line before its number
  if (!ident) {
    if (line.size() < 2 || line[0] != '!' || line[1] != '!') return {};
    return guidOf(line);
  }
  const std::size_t close = line.find(')');
  return {Renumbering::kIdentLine, kKeptPrefix, close == std::string_view::npos ? 0 : close};
}

// Whether the line of `length` bytes, renumbered as `how` says, keeps its first characters as
// they are and takes up its rest within a line's reach of them (the most a text kept by place
// can skip or go back), so that a place can say it.
bool renumbersInPlace(const Renumbering& how, std::uint64_t length);

// Puts into `out` `line` (as read, whole) with its new number `value`, as `how` says: none
// when it takes none. Nothing is cut: a line grows by the number as much as it needs.
void renumberLine(std::string_view line, const Renumbering& how, std::int32_t value,
                  std::string& out);

// The number after n, wrapping round as a 32-bit counter does.
inline std::int32_t following(std::int32_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
}

}  // namespace velto::grammar
