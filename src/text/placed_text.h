// A text kept by its place in the export: where its bytes stand in the source and how its
// parts are reckoned, for the scan that places texts and the list that reads them back.
//
// A placed text is the export's own bytes, lines one after the other with their line ends as
// the export has them (CR LF, or LF alone), at most one of them renumbered: that line keeps
// its first characters, then comes its new number, then the rest of the line from where its
// old number ended. A text whose lines end with LF alone is given as it stands, and its
// reader puts CR LF in their place (lineFeedsToCrLf), as a copy of it has them. Everything that adds to such a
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
  // The bytes of its last line's end in the source, which the text does not hold: 2 for
  // CR LF, 1 for LF alone.
  std::uint8_t lineEnd = 2;
  // Whether a line before its last ends with LF alone: the text then holds that LF.
  bool lineFeeds = false;
};

// How a renumbered line of `length` bytes stands in a placed text: its first `keep` bytes,
// the number (after "IDENT(" when `withIdent`), then the line from its byte `from` on; its
// line end is `lineEnd` bytes.
struct NumberedLine {
  std::uint64_t length;
  std::size_t keep;
  std::size_t from;
  bool withIdent;
  std::int32_t number;
  std::uint8_t lineEnd = 2;
};

// The longest digits a placed text shows for its number: "IDENT(", a sign and ten digits.
inline constexpr std::size_t kMostPlacedDigits = kIdent.size() + 11;

// The text of one line, `length` bytes from `at`, its line end `lineEnd` bytes.
inline SourceText placeOfLine(std::int64_t at, std::uint64_t length, std::uint8_t lineEnd = 2) {
  SourceText place;
  place.at = at;
  place.head = length;
  place.lineEnd = lineEnd;
  return place;
}

// Adds the line of `length` bytes that follows the text in the source, after the line end of
// its last line; the new line's own end is `lineEnd` bytes.
inline void growPlace(SourceText& place, std::uint64_t length, std::uint8_t lineEnd = 2) {
  (place.numbered ? place.tail : place.head) += place.lineEnd + length;
  place.lineFeeds = place.lineFeeds || place.lineEnd == 1;
  place.lineEnd = lineEnd;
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
  place.lineEnd = line.lineEnd;
  return place;
}

// Adds the renumbered line that follows a text which has none yet, after the line end of its
// last line.
inline void growPlaceNumbered(SourceText& place, const NumberedLine& line) {
  const SourceText added = placeOfNumberedLine(0, line);
  place.head += place.lineEnd + added.head;
  place.lineFeeds = place.lineFeeds || place.lineEnd == 1;
  place.lineEnd = added.lineEnd;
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

// Whether the LF at `at` of `text` ends its line alone, `before` being the byte before the
// text (a text begins where a line does).
inline bool loneLineFeed(std::string_view text, std::size_t at, char before = '\n') {
  return (at > 0 ? text[at - 1] : before) != '\r';
}

// `text` with CR LF where it has LF alone, into `out`. A line ended by LF alone cannot end with
// a CR (the two would be one CR LF), so every CR LF is one the text already had.
inline void lineFeedsToCrLf(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t at = 0;;) {
    const std::size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) {
      out.append(text.substr(at));
      return;
    }
    out.append(text.substr(at, lf - at));
    if (loneLineFeed(text, lf)) out.push_back('\r');
    out.push_back('\n');
    at = lf + 1;
  }
}

// Where byte `offset` of `text` stands once its lone LFs are CR LF.
inline std::size_t offsetWithCrLf(std::string_view text, std::size_t offset) {
  std::size_t moved = offset;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos && lf < offset;
       lf = text.find('\n', lf + 1)) {
    if (loneLineFeed(text, lf)) ++moved;
  }
  return moved;
}

}  // namespace velto
