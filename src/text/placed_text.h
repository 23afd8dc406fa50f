// A text kept by its place in the export: where its bytes stand in the source and how its
// parts are reckoned, for the scan that places texts and the list that reads them back.
//
// A placed text is the export's own bytes, lines one after the other with their CR LF, at most
// one of them renumbered: that line keeps its first characters, then comes its new number,
// then the rest of the line from where its old number ended. Everything that adds to such a
// place, or measures it, is here, so that the one who writes a place and the one who reads
// it reckon alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/fixed_text.h"
#include "text/place_check.h"

namespace velto {

// What opens the number of a line the dictionary identifies its declarations by, and what a
// number that replaced a GUID is written after.
inline constexpr std::string_view kIdent = "IDENT(";

// Where a text stands in the source: `head` bytes from `at`, then, for a renumbered line, the
// digits of `number` (after "IDENT(" when `withIdent`: a GUID it replaced) and `tail` bytes from
// `at + head + shift` (the rest of that line and any lines after it; `shift` may go back into
// the head's last ten bytes, and stays within a line's length).
// `check` is the checksum of the text's bytes in the source as the scan read them (from `at`
// to the end of its last line): a text whose bytes differ when read back for an export fails
// it.
struct SourceText {
  std::int64_t at = 0;
  std::uint64_t head = 0;
  bool numbered = false;
  bool withIdent = false;
  std::int32_t number = 0;
  std::int32_t shift = 0;
  std::uint64_t tail = 0;
  PlaceCheck check;
};

// How a renumbered line of `length` bytes stands in a placed text: its first `keep` bytes,
// the number (after "IDENT(" when `withIdent`), then the line from its byte `from` on.
struct NumberedLine {
  std::uint64_t length;
  std::size_t keep;
  std::size_t from;
  bool withIdent;
  std::int32_t number;
};

// The longest digits a placed text shows for its number: "IDENT(", a sign and ten digits.
inline constexpr std::size_t kMostPlacedDigits = kIdent.size() + 11;

// The text of one line, `length` bytes from `at`.
inline SourceText placeOfLine(std::int64_t at, std::uint64_t length) {
  SourceText place;
  place.at = at;
  place.head = length;
  return place;
}

// Adds the line of `length` bytes that follows the text in the source, after a CR LF.
inline void growPlace(SourceText& place, std::uint64_t length) {
  (place.numbered ? place.tail : place.head) += 2 + length;
}

// The text of one renumbered line from `at`.
inline SourceText placeOfNumberedLine(std::int64_t at, const NumberedLine& line) {
  SourceText place;
  place.at = at;
  place.head = line.keep;
  place.numbered = true;
  place.withIdent = line.withIdent;
  place.number = line.number;
  place.shift = static_cast<std::int32_t>(line.from) - static_cast<std::int32_t>(line.keep);
  place.tail = line.length - line.from;
  return place;
}

// Adds the renumbered line that follows a text which has none yet, after a CR LF.
inline void growPlaceNumbered(SourceText& place, const NumberedLine& line) {
  const SourceText added = placeOfNumberedLine(0, line);
  place.head += 2 + added.head;
  place.numbered = true;
  place.withIdent = added.withIdent;
  place.number = added.number;
  place.shift = added.shift;
  place.tail = added.tail;
}

// Where the tail begins in the source (for a text without a number: where its head ends).
inline std::int64_t tailStart(const SourceText& place) {
  const std::int64_t headEnd = place.at + static_cast<std::int64_t>(place.head);
  return place.numbered ? headEnd + place.shift : headEnd;
}

// Where the text's bytes end in the source: the end of its head or of its tail, whichever
// lies further. The tail may go back into the head's last ten bytes, so its end alone could
// leave some of the head out; a tail that would begin before the text is taken from its start.
inline std::int64_t placeEnd(const SourceText& place) {
  const std::int64_t headEnd = place.at + static_cast<std::int64_t>(place.head);
  if (!place.numbered) return headEnd;
  return std::max(headEnd, std::max(place.at, tailStart(place)) +
                               static_cast<std::int64_t>(place.tail));
}

// The digits of a renumbered text as the text shows them, into `out`, which has room for
// kMostPlacedDigits; how many there are.
inline std::size_t placedDigits(const SourceText& place, char* out) {
  std::size_t n = 0;
  if (place.withIdent) {
    std::memcpy(out, kIdent.data(), kIdent.size());
    n = kIdent.size();
  }
  char digits[16];
  const std::size_t count = numberDigits(place.number, digits);
  std::memcpy(out + n, digits, count);
  return n + count;
}

// The length of the text the place gives back.
inline std::uint64_t placedLength(const SourceText& place) {
  if (!place.numbered) return place.head;
  char digits[16];
  return place.head + (place.withIdent ? kIdent.size() : 0) +
         numberDigits(place.number, digits) + place.tail;
}

}  // namespace velto
