// What the scan knows of an application text export's lines: the header that leads to the
// global data, the sections that end it, the kinds of a declaration's lines, the label and
// the type of a declaration line, the structures that group declarations, and how a line of
// the data takes its new number. Its tests are the scan's (extraction_test.cc) and the
// judging's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/byte_range.h"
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

// The header's lines as a message names them: "[PROGRAM], [COMMON], FROM ABC ABC or FROM
// Clarion Clarion, [DATA]".
std::string headerLines();

// Where the scan found the program's global data: the "[DATA]" line (from its first byte to
// the first byte of the line after it) and where the line that ends the data begins, or the
// end of the file when no line did; and where the "[PROGRAM]" line of its header begins. No
// data section: `line.at` < 0.
struct DataSection {
  ByteRange line{-1, -1};
  std::int64_t end = -1;
  std::int64_t program = 0;
  bool found() const { return line.at >= 0; }
};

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

// What a line of a declaration is, by its first characters: its attributes ("!!", which end
// the declaration unless a structure is open in it), a control line or a comment ("!"), a
// block of the declaration ("[SCREENCONTROLS]", "[REPORTCONTROLS]", ...), or a line of the
// declaration itself, which names it and may open or close a structure.
enum class LineKind : std::uint8_t { kAttributes, kRemark, kBlock, kDeclaration };

// Whether the line begins with "!": attributes, a control line or a comment.
constexpr bool beginsWithBang(std::string_view line) { return !line.empty() && line[0] == '!'; }
// Whether the line is attributes: every line of the data is asked, most are told by their
// first byte.
constexpr bool isAttributeLine(std::string_view line) {
  return beginsWithBang(line) && line.size() > 1 && line[1] == '!';
}

// Whether the line is a block of a declaration.
constexpr bool isBlockLine(std::string_view line) { return !line.empty() && line[0] == '['; }

constexpr LineKind lineKindOf(std::string_view line) {
  if (beginsWithBang(line)) return isAttributeLine(line) ? LineKind::kAttributes : LineKind::kRemark;
  return isBlockLine(line) ? LineKind::kBlock : LineKind::kDeclaration;
}

// A declaration line split into its label, the line's first word (up to a space; none when
// the line begins with one), and its type, which begins after the spaces that follow: where
// each ends or begins, the line's size for none. A label stands in column 1, so the type is
// the second word of a line that begins with one and the first of a line that begins with a
// space. Every declaration line is split here, for its structure and for its judging, as the
// list takes its label (labelAt): the reader has made any tab spaces.
struct DeclarationSplit {
  std::size_t labelEnd = 0;
  std::size_t typeStart = 0;
};
DeclarationSplit splitDeclaration(std::string_view line);
inline std::size_t typeStart(std::string_view line) { return splitDeclaration(line).typeStart; }

// The declaration's type: the word where the split says, up to "(", ",", a space or the
// line's end ("QUEUE" of "Q QUEUE(T),PRE(Q)", "&WINDOW" of "Ref &WINDOW").
std::string_view typeAt(std::string_view line, std::size_t typeStart);
inline std::string_view declarationType(std::string_view line) {
  return typeAt(line, typeStart(line));
}

enum class Nesting { kNone, kOpens, kCloses };

// What a data line that does not begin with "!" does to the structures open around it. A
// structure (GROUP, QUEUE, RECORD, CLASS, INTERFACE, ITEMIZE, FILE, VIEW, in any letter case,
// with "(...)" and attributes or without) lists its members and ends with END or ".", in the
// place of the type (typeStart). A reference ("&QUEUE") or a LIKE(...) opens nothing, and
// neither does a bracketed line, which is a block of a declaration ("[SCREENCONTROLS]"), never
// one itself. This runs for every declaration line: most types are told apart by their first
// letter.
Nesting nestingOf(std::string_view line);
// The same, with the split it made of a line that is no block (`split` left as it was for
// one): the scan keeps it for the line that names the declaration.
Nesting nestingOf(std::string_view line, DeclarationSplit& split);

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
    if (!isAttributeLine(line)) return {};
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
