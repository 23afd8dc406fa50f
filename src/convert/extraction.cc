#include "convert/extraction.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kProgram = "[PROGRAM]"sv;
constexpr std::string_view kCommon = "[COMMON]"sv;
// The template chain the program is built with: ABC, or the legacy Clarion chain, which
// lays out its global data the same way.
constexpr std::string_view kFromAbc = "FROM ABC ABC"sv;
constexpr std::string_view kFromClarion = "FROM Clarion Clarion"sv;
constexpr std::string_view kData = "[DATA]"sv;
constexpr std::string_view kIdent = "IDENT("sv;
constexpr std::string_view kLineBreak = "\r\n"sv;
constexpr std::string_view kNoName = "????"sv;
constexpr std::size_t kKeptPrefix = 10;  // what stays of a renumbered line before its number
// A first guess at the room the list needs: declarations in real exports take a few hundred
// bytes each. Room that is never used costs address space only.
constexpr std::int64_t kBytesPerItemGuess = 128;

// The export's own section lines that can follow the global data, any of which ends it:
// Clarion 6 writes the program's prompts next, later versions its embedded source, its end,
// or the first module. Every other bracketed line ("[SCREENCONTROLS]", "[REPORTCONTROLS]",
// "[LONGDESC]", "[USEROPTION]", ...) belongs to a declaration, and two of those come with
// every declaration: the test is by length first.
bool endsData(std::string_view line) {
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

enum class Nesting { kNone, kOpens, kCloses };

// What a data line that does not begin with "!" does to the structures open around it. A
// structure (GROUP, QUEUE, RECORD, CLASS, INTERFACE, ITEMIZE, FILE, VIEW, in any letter case,
// with "(...)" and attributes or without) lists its members and ends with END or ".". A label
// stands in column 1, so the type is the second word of a line that begins with one and the
// first word of a line that begins with a space. A reference ("&QUEUE") or a LIKE(...) opens
// nothing, and neither does a bracketed line, which is a block of a declaration
// ("[SCREENCONTROLS]"), never one itself. This runs for every declaration line: most types
// are told apart by their first letter.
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

// Whether "IDENT(" begins at c (six readable bytes).
inline bool identAt(const char* c) {
  return c[0] == 'I' && c[1] == 'D' && c[2] == 'E' && c[3] == 'N' && c[4] == 'T' && c[5] == '(';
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
#endif

// Whether "IDENT(" occurs in the line's bytes. This runs for every line read one at a time:
// where the processor has them, sixteen places are tried at once for "ID". The 17 bytes from
// the line's start must be readable even when the line is shorter (they are: the line is in
// the record, or in the read buffer with its whole window).
bool holdsIdent(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  constexpr std::ptrdiff_t kSize = static_cast<std::ptrdiff_t>(kIdent.size());
#if defined(__SSE2__)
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
#endif
  for (; end - p >= kSize; ++p) {
    if (identAt(p)) return true;
  }
  return false;
}

// The end of a line that begins at `begin` in a read buffer, when it is one that NEXTInPlace
// takes as the file holds it (CR LF before any tab, Ctrl-Z or lone CR), with whether "IDENT("
// occurs in it: both found in one pass over its bytes, thirty-two at a time where the
// processor can. Null for any other line, and for one of kPlainReach bytes or more, which are
// left to the line-by-line reading. The line's whole window (the record's length and CR LF)
// must be readable from `begin`.
constexpr std::size_t kPlainReach = LineFile::kRecordLength - 40;

const char* plainLineEnd(const char* begin, bool* ident) {
  *ident = false;
#if defined(__SSE2__)
  using line_end::controlMask;
  bool found = false;
  // Thirty-two places a round; a round reads 33 bytes from p and looks 5 further at a
  // candidate: within the window.
  for (const char* p = begin; p < begin + kPlainReach; p += 32) {
    unsigned control = controlMask(p) | controlMask(p + 16) << 16;
    unsigned pairs = identPairs(p) | identPairs(p + 16) << 16;
    if ((control | pairs) == 0) continue;  // most of a line
    const char* end = nullptr;
    for (; control != 0; control &= control - 1) {
      const char* c = p + std::countr_zero(control);
      if (line_end::special(*c)) {
        if (c[0] != line_end::kCR || c[1] != line_end::kLF) return nullptr;
        end = c;
        break;
      }
    }
    if (pairs != 0 && !found) {
      if (end) pairs &= (std::uint64_t{1} << (end - p)) - 1;  // only those before the CR
      // "IDENT(" holds no CR, so a match found from here lies within the line.
      for (; pairs != 0 && !found; pairs &= pairs - 1) found = identAt(p + std::countr_zero(pairs));
    }
    if (end) {
      *ident = found;
      return end;
    }
  }
  return nullptr;
#else
  const char* const end = line_end::findSpecial(begin, begin + kPlainReach);
  if (end == begin + kPlainReach || end[0] != line_end::kCR || end[1] != line_end::kLF) {
    return nullptr;
  }
  *ident = holdsIdent(std::string_view(begin, static_cast<std::size_t>(end - begin)));
  return end;
#endif
}

// The decimal digits of a new number.
struct Number {
  char digits[16];
  std::size_t size = 0;
  explicit Number(std::int32_t value) : size(numberDigits(value, digits)) {}
};
constexpr std::size_t kMostDigits = 11;  // of a 32-bit number, with its sign

// Replaces the number of an IDENT( line: its first ten characters, the new number, then the
// line again from its first ")" (from its start when it has none), cut to the record.
void renumber(LineFile::Record& line, std::int32_t value,
              char (&scratch)[LineFile::kRecordLength]) {
  const Number number(value);
  const std::string_view all = line.view();
  const std::size_t close = find(")"sv, line);
  std::size_t n = 0;
  std::memcpy(scratch, all.data(), kKeptPrefix);
  n += kKeptPrefix;
  std::memcpy(scratch + n, number.digits, number.size);
  n += number.size;
  // The tail runs to the end of the record; past the dirty mark it is spaces only, which the
  // assignment pads back in, so it is enough to copy up to the mark.
  const std::size_t from = close == 0 ? 0 : close - 1;
  const std::size_t dirty = line.dirtyLength();
  if (dirty > from) {
    const std::size_t tail = std::min(dirty - from, LineFile::kRecordLength - n);
    std::memmove(scratch + n, all.data() + from, tail);
    n += tail;
  }
  line.assign(std::string_view(scratch, n));
}

// The number after n, wrapping round as a 32-bit counter does.
std::int32_t following(std::int32_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
}

// Adds the line of `length` bytes that follows an item kept by place in the file.
void growPlace(MiQueue::SourceText& place, std::uint64_t length) {
  (place.numbered ? place.tail : place.head) += 2 + length;
}

// The length of the text an item kept by place gives back.
std::uint64_t placedLength(const MiQueue::SourceText& place) {
  return place.numbered ? place.head + Number(place.number).size + place.tail : place.head;
}

// The item being read, as a place in the export, for as long as its text is the export's own
// bytes: lines taken as they stand and without trailing spaces, one after the other with
// their CR LF, at most one of them renumbered (which stays in the record, so it fits).
// Returns false, leaving `place` as it was, for a line that cannot be added that way.
// `line` is the line as read, `clippedLength` its length without trailing spaces; `asInFile`
// says whether it is the file's own `length` bytes from `at` (from 0), then CR LF.
bool placeLine(MiQueue::SourceText& place, bool first, bool asInFile, std::int64_t at,
               std::uint64_t length, std::string_view line, std::size_t clippedLength,
               bool numbered, std::int32_t number) {
  if (!asInFile) return false;
  if (clippedLength != length) return false;

  std::int64_t end;  // where the item so far ends in the file
  if (first) {
    end = -1;
  } else if (place.numbered) {
    end = place.at + static_cast<std::int64_t>(place.head) + place.shift +
          static_cast<std::int64_t>(place.tail);
  } else {
    end = place.at + static_cast<std::int64_t>(place.head);
  }
  if (!first && at != end + 2) return false;

  if (!numbered) {
    if (first) {
      place = {at, length, false, 0, 0, 0, {}};
    } else {
      growPlace(place, length);
    }
    return true;
  }
  if (place.numbered && !first) return false;
  // As renumbering builds it: the first ten characters, the number, the line from its first
  // ")" (from its start when it has none); the kept characters must be the line's own, and
  // the whole must fit the record uncut.
  if (length < kKeptPrefix) return false;
  const std::size_t close = line.find(')');
  const std::uint64_t from = close == std::string_view::npos ? 0 : close;
  // (The digits are only counted for a line long enough for them to matter.)
  const std::uint64_t rest = length - from;
  if (kKeptPrefix + kMostDigits + rest > LineFile::kRecordLength &&
      kKeptPrefix + Number(number).size + rest > LineFile::kRecordLength) {
    return false;
  }
  const std::int32_t shift = static_cast<std::int32_t>(from) - static_cast<std::int32_t>(kKeptPrefix);
  if (first) {
    place = {at, kKeptPrefix, true, number, shift, length - from, {}};
  } else {
    place.head += 2 + kKeptPrefix;
    place.numbered = true;
    place.number = number;
    place.shift = shift;
    place.tail = length - from;
  }
  return true;
}

}  // namespace

void ExtractGlobals(LineFile& ArchivoTXA, MiQueue& queue, ScanState& state, Redisplay redisplay) {
  LineFile::Record& TXA_DATO = ArchivoTXA.record();
  char scratch[LineFile::kRecordLength];

  state.FIN = 0;
  state.dataFound = false;
  state.readError = 0;
  queue.clearItems();
  // Texts that stand in the export as the list keeps them are not copied: the list reads
  // them again from the export when they are asked for.
  os::File* const source = ArchivoTXA.osFile();
  const bool byPlace = source && queue.useSource(*source);
  queue.reserveItems(static_cast<std::size_t>(std::max<std::int64_t>(ArchivoTXA.size(), 0) /
                                              kBytesPerItemGuess));
  MiQueue::SourceText place;
  bool placing = false;  // the item so far is `place`; MIQ_EXTRADATA is not kept up
  // Where the bytes of `place` that its check has not had yet begin, in the read buffer, while
  // many lines are taken at a time: they go into it in one piece (settleCheck).
  const char* unchecked = nullptr;
  const bool checked = state.forExport;
  auto settleCheck = [&](const char* end) {
    if (unchecked) place.check.add(unchecked, static_cast<std::size_t>(end - unchecked));
    unchecked = nullptr;
  };

  // A structure and its members are one item, named by the structure's own line: `depth`
  // counts the structures open in the item being read, `structure` says it holds one, and
  // `throughLastAttributes` is its length up to its last "!!" line, which is where it is cut
  // should the data end before its END.
  int depth = 0;
  bool structure = false;
  std::optional<std::uint64_t> throughLastAttributes;

  // Lines are looked at where the file has them; the record is filled only when something
  // needs it there (renumbering) and at the end, so that it holds the last line read.
  std::string_view raw;  // the last line read, as it was read
  bool inRecord = true;  // whether the record already shows it
  std::optional<std::int32_t> pending;  // the number it is still to be given there
  auto next = [&] {
    ArchivoTXA.NEXTInPlace(&raw);
    inRecord = raw.data() == TXA_DATO.data();
    pending.reset();
    return clip(raw);
  };
  auto intoRecord = [&] {
    if (!inRecord) TXA_DATO.assign(raw);
    inRecord = true;
    if (pending) renumber(TXA_DATO, *pending, scratch);
    pending.reset();
  };

  // The header's later lines are read without a test for the end: a read past it fails and
  // leaves the record as it was, so the record must show the last line by then.
  auto nextUntested = [&] {
    intoRecord();
    return next();
  };

  // The item buffer and the scan's state for an item that has no line yet.
  auto startItem = [&] {
    state.PRIMERO = 1;
    queue.MIQ_EXTRADATA.clear();
    queue.MIQ_VARIABLE.assign(kNoName);
    placing = byPlace;
    depth = 0;
    structure = false;
    throughLastAttributes.reset();
  };
  // How every data line ends once its item has it: a line beginning "!!" closes the item
  // (unless a structure is open in it), one not beginning with "!" names it (unless the item
  // is a structure, named by its own line) and may open or close a structure. `line` is the
  // line as the item has it. Both readings, one line and many at a time, end lines here, so
  // it is kept inline.
  auto endLine = [&](std::string_view line) __attribute__((always_inline)) {
    // The record's first two characters; a short line is padded with spaces.
    const char first = line.empty() ? ' ' : line[0];
    const char second = line.size() < 2 ? ' ' : line[1];
    if (first == '!' && second == '!') {
      if (depth > 0) {
        // Attributes of a member, or of the structure itself: the item goes on.
        throughLastAttributes = placing ? placedLength(place) : queue.MIQ_EXTRADATA.size();
        return;
      }
      if (placing) {
        settleCheck(line.data() + line.size());
        queue.appendItem(place);
      } else {
        queue.appendItem();
      }
      startItem();
      return;
    }
    if (first == '!') return;
    if (!structure) queue.MIQ_VARIABLE.assign(line);
    if (first == '[') return;  // a block of the declaration ("[SCREENCONTROLS]", ...)
    switch (nestingOf(line)) {
      case Nesting::kOpens:
        ++depth;
        structure = true;
        break;
      case Nesting::kCloses:
        if (depth > 0) --depth;
        break;
      case Nesting::kNone:
        break;
    }
  };

  // The usual data line, taken many at a time where the read buffer holds them: a line of an
  // item kept by place that needs no more than its place noted, its name kept and perhaps
  // its number. Each gets what the line-by-line reading below would give it, redisplay
  // included. Stops before any other line ("[PROMPTS]", trailing spaces, a renumbered line
  // that the record must show or that cannot be placed, anything NEXTInPlace would not take
  // as the file holds it), which that reading then takes. True when it took any.
  auto takePlacedRun = [&] {
    const LineFile::PlainRun run = ArchivoTXA.plainRun();
    std::size_t at = 0;    // where the next line begins in the run
    std::size_t last = 0;  // where the last one taken begins
    std::optional<std::int32_t> lastNumber;
    while (at < run.starts) {
      const char* const begin = run.bytes + at;
      bool numbered;
      const char* const end = plainLineEnd(begin, &numbered);
      if (!end) break;
      const std::string_view line(begin, static_cast<std::size_t>(end - begin));
      if (!line.empty() && (line.back() == ' ' || (line[0] == '[' && endsData(line)))) break;
      const bool first = state.PRIMERO == 1;
      if (numbered && line[0] != '!') break;  // renumbered in the record at once
      if (!first && !numbered) {
        growPlace(place, line.size());  // it follows the item's last line in the file
      } else if (!placeLine(place, first, true, run.offset + static_cast<std::int64_t>(at),
                            line.size(), line, line.size(), numbered, state.IDENTS)) {
        break;
      }
      if (checked && !unchecked) {
        if (!first) place.check.add(kLineBreak.data(), kLineBreak.size());
        unchecked = begin;
      }
      if (numbered) {
        lastNumber = state.IDENTS;
        state.IDENTS = following(state.IDENTS);
      } else {
        lastNumber.reset();
      }
      last = at;
      at += line.size() + 2;

      redisplay();

      if (first) state.PRIMERO = 0;
      endLine(line);
    }
    if (at == 0) return false;
    settleCheck(run.bytes + at - 2);
    ArchivoTXA.takePlainRun(at, last);
    raw = std::string_view(run.bytes + last, at - last - 2);
    inRecord = false;
    pending = lastNumber;
    return true;
  };

  ArchivoTXA.SET(1);
  while (!ArchivoTXA.EOF_()) {
    // A header line that fails its test is consumed: the search goes on after it.
    if (next() != kProgram) continue;
    if (nextUntested() != kCommon) continue;
    if (const std::string_view from = nextUntested(); from != kFromAbc && from != kFromClarion) {
      continue;
    }
    std::string_view section = nextUntested();
    state.IDENTS = 3;
    // The program's common part may say more (the IDE writes when it was last changed there):
    // what it says goes up to the next bracketed line, which is where "[DATA]" must stand.
    while (section.empty() || section[0] != '[') {
      if (ArchivoTXA.EOF_()) break;  // the search's own end test then ends it
      section = next();
    }
    if (section != kData) continue;
    state.dataFound = true;

    startItem();
    while (!ArchivoTXA.EOF_()) {
      if (placing && takePlacedRun()) continue;
      std::string_view line = next();
      // A read the disk refused ends the data where it happened; the caller reports it.
      if (ArchivoTXA.readError() != 0) break;
      if (endsData(line)) {
        state.FIN = 1;
        break;
      }

      const bool numbered = holdsIdent(raw);
      LongText& text = queue.MIQ_EXTRADATA;
      if (placing &&
          !placeLine(place, state.PRIMERO == 1, ArchivoTXA.lineAsInFile(),
                     ArchivoTXA.lineStart() - 1,
                     static_cast<std::uint64_t>(ArchivoTXA.lineLength() - 2), raw, line.size(),
                     numbered, state.IDENTS)) {
        // From here on the item is built as text, starting with what it has so far. A read
        // that fails leaves it without those lines; the list's source status then tells.
        placing = false;
        if (state.PRIMERO != 1 && !queue.readSourceText(place, text)) text.clear();
      }
      if (placing && checked) {
        if (state.PRIMERO != 1) place.check.add(kLineBreak.data(), kLineBreak.size());
        place.check.add(raw.data(), static_cast<std::size_t>(ArchivoTXA.lineLength() - 2));
      }
      if (numbered) {
        // The renumbered line keeps its first characters, so a placed one that begins with
        // "!" is not looked at again: it is put into the record only if it stays the last.
        if (placing && raw[0] == '!') {
          pending = state.IDENTS;
        } else {
          intoRecord();
          renumber(TXA_DATO, state.IDENTS, scratch);
          line = TXA_DATO.clipped();
        }
        state.IDENTS = following(state.IDENTS);
      }

      redisplay();

      // The item's text is built in place: each line without its trailing spaces, CR LF
      // between lines. An item is never cut, however long.
      if (state.PRIMERO == 1) {
        state.PRIMERO = 0;
        if (!placing) text.assign(line.data(), line.size());
      } else if (!placing) {
        text.resize(clip(text).size());
        text.append(kLineBreak);
        text.append(line);
      }

      endLine(line);
    }
    // An item left open keeps its text in the item buffer, as the scan built it.
    bool textRead = true;
    if (placing && state.PRIMERO != 1 && !queue.readSourceText(place, queue.MIQ_EXTRADATA)) {
      queue.MIQ_EXTRADATA.clear();
      textRead = false;
    }
    // A structure left open still is what its lines up to its last "!!" line declared.
    if (depth > 0 && throughLastAttributes && textRead) {
      queue.MIQ_EXTRADATA.resize(
          std::min<std::size_t>(*throughLastAttributes, queue.MIQ_EXTRADATA.size()));
      queue.appendItem();
      startItem();
    }
    if (state.FIN == 1 || ArchivoTXA.readError() != 0) break;
    // Otherwise the file has ended; the search's own end test stops it.
  }
  intoRecord();
  state.readError = ArchivoTXA.readError();

  redisplay();
}

}  // namespace velto
