#include "convert/extraction.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "convert/line_search.h"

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
// Later versions of the IDE mark an attribute line with GUID('...') where older ones had an
// IDENT(n); a dictionary wants the IDENT, so the GUID gives way to one.
constexpr std::string_view kGuidOpen = "GUID('"sv;
constexpr std::string_view kGuidClose = "')"sv;
constexpr std::string_view kLineBreak = "\r\n"sv;
constexpr std::string_view kNoName = "????"sv;
constexpr std::size_t kKeptPrefix = 10;  // what stays of a renumbered line before its number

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

using line_search::holdsIdent;
using line_search::plainLineEnd;

// The decimal digits of a new number.
struct Number {
  char digits[16];
  std::size_t size = 0;
  explicit Number(std::int32_t value) : size(numberDigits(value, digits)) {}
};
constexpr std::size_t kMostDigits = 11;  // of a 32-bit number, with its sign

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
  // What comes before the digits: nothing for an IDENT line, "IDENT(" for a GUID line.
  std::string_view opening() const { return kind == kGuidLine ? kIdent : std::string_view(); }
};

// The GUID of an attribute line that holds no "IDENT(": from "GUID('" through the next "')",
// as the line's first `keep` characters and the rest from `from` (the ")" of the "')", which
// then closes the IDENT). None when the line does not begin with "!!" or has no whole GUID.
Renumbering guidOf(std::string_view line) {
  if (line.size() < 2 || line[0] != '!' || line[1] != '!') return {};
  const std::size_t open = line.find(kGuidOpen);
  if (open == std::string_view::npos) return {};
  const std::size_t close = line.find(kGuidClose, open + kGuidOpen.size());
  if (close == std::string_view::npos) return {};
  return {Renumbering::kGuidLine, open, close + 1};
}

// How `line` is renumbered, when `ident` says whether it holds "IDENT(". Asked of every line:
// most are told apart by their first two characters.
inline Renumbering renumberingOf(std::string_view line, bool ident) {
  if (!ident) {
    if (line.size() < 2 || line[0] != '!' || line[1] != '!') return {};
    return guidOf(line);
  }
  const std::size_t close = line.find(')');
  return {Renumbering::kIdentLine, kKeptPrefix, close == std::string_view::npos ? 0 : close};
}

// Gives the line in the record its new number (see Renumbering), cut to the record.
void renumber(LineFile::Record& line, std::int32_t value,
              char (&scratch)[LineFile::kRecordLength]) {
  const Number number(value);
  const std::string_view all = line.view();
  const Renumbering how = renumberingOf(line.clipped(), find(kIdent, line) != 0);
  if (!how) return;
  std::size_t n = 0;
  auto add = [&](const char* bytes, std::size_t count) {
    count = std::min(count, LineFile::kRecordLength - n);
    std::memmove(scratch + n, bytes, count);
    n += count;
  };
  add(all.data(), how.keep);
  if (how.kind == Renumbering::kGuidLine) add(kIdent.data(), kIdent.size());
  add(number.digits, number.size);
  // The tail runs to the end of the record; past the dirty mark it is spaces only, which the
  // assignment pads back in, so it is enough to copy up to the mark.
  const std::size_t dirty = line.dirtyLength();
  if (dirty > how.from) add(all.data() + how.from, dirty - how.from);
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
  if (!place.numbered) return place.head;
  return place.head + (place.withIdent ? kIdent.size() : 0) + Number(place.number).size +
         place.tail;
}

// A line as the scan has read it, for placeLine.
struct ReadLine {
  bool asInFile;              // it is the file's own `length` bytes from `at` (from 0), then CR LF
  std::int64_t at;
  std::uint64_t length;
  std::string_view text;      // as read
  std::size_t clippedLength;  // without trailing spaces
};

// The item being read, as a place in the export, for as long as its text is the export's own
// bytes: lines taken as they stand and without trailing spaces, one after the other with
// their CR LF, at most one of them renumbered (which stays in the record, so it fits).
// Returns false, leaving `place` as it was, for a line that cannot be added that way.
bool placeLine(MiQueue::SourceText& place, bool first, const ReadLine& line,
               const Renumbering& how, std::int32_t number) {
  if (!line.asInFile) return false;
  if (line.clippedLength != line.length) return false;

  std::int64_t end;  // where the item so far ends in the file
  if (first) {
    end = -1;
  } else if (place.numbered) {
    end = place.at + static_cast<std::int64_t>(place.head) + place.shift +
          static_cast<std::int64_t>(place.tail);
  } else {
    end = place.at + static_cast<std::int64_t>(place.head);
  }
  if (!first && line.at != end + 2) return false;

  if (!how) {
    if (first) {
      place = {line.at, line.length, false, false, 0, 0, 0, {}};
    } else {
      growPlace(place, line.length);
    }
    return true;
  }
  if (place.numbered && !first) return false;
  // As renumbering builds it: the kept characters must be the line's own, and the whole must
  // fit the record uncut.
  if (line.length < how.keep || line.length < how.from) return false;
  const std::uint64_t rest = line.length - how.from;
  const std::uint64_t fixed = how.keep + how.opening().size() + rest;
  // (The digits are only counted for a line long enough for them to matter.)
  if (fixed + kMostDigits > LineFile::kRecordLength &&
      fixed + Number(number).size > LineFile::kRecordLength) {
    return false;
  }
  const std::int32_t shift =
      static_cast<std::int32_t>(how.from) - static_cast<std::int32_t>(how.keep);
  const bool withIdent = how.kind == Renumbering::kGuidLine;
  if (first) {
    place = {line.at, how.keep, true, withIdent, number, shift, rest, {}};
  } else {
    place.head += 2 + how.keep;
    place.numbered = true;
    place.withIdent = withIdent;
    place.number = number;
    place.shift = shift;
    place.tail = rest;
  }
  return true;
}

// One run of the scan over an open export into the list: the state its steps share.
class Scanner {
 public:
  Scanner(LineFile& file, MiQueue& queue, ScanState& state, Redisplay redisplay)
      : file_(file), record_(file.record()), queue_(queue), state_(state), redisplay_(redisplay) {}

  void run();

 private:
  // Reads the next line where the file has it; its text without trailing spaces.
  std::string_view next();
  // Makes the record show the last line read, with its new number if it has one.
  void intoRecord();
  // The header's later lines are read without a test for the end: a read past it fails and
  // leaves the record as it was, so the record must show the last line by then.
  std::string_view nextUntested() {
    intoRecord();
    return next();
  }
  // Finds the next header, up to and including its "[DATA]" line. False at the end of the file.
  bool findHeader();
  // The item buffer and the scan's state for an item that has no line yet.
  inline void startItem();
  // Reads the data lines up to the end of the data, of the file, or a read that failed.
  void readData();
  // Takes the next data line one at a time. False when it ended the data instead.
  bool takeLine();
  // How every data line ends once its item has it.
  inline void endLine(std::string_view line) __attribute__((always_inline));
  // Takes as many plain data lines of an item kept by place as the read buffer holds.
  bool takePlacedRun();
  // What becomes of the item the data left open.
  void finishOpenItem();
  // Adds the bytes from unchecked_ up to `end` to the check of place_.
  void settleCheck(const char* end) {
    if (unchecked_) place_.check.add(unchecked_, static_cast<std::size_t>(end - unchecked_));
    unchecked_ = nullptr;
  }

  LineFile& file_;
  LineFile::Record& record_;  // TXA:DATO
  MiQueue& queue_;
  ScanState& state_;
  Redisplay redisplay_;
  char scratch_[LineFile::kRecordLength];

  // Texts that stand in the export as the list keeps them are not copied: the list reads
  // them again from the export when they are asked for.
  bool byPlace_ = false;
  MiQueue::SourceText place_;
  bool placing_ = false;  // the item so far is place_; MIQ_EXTRADATA is not kept up
  // Whether texts kept by place get the checksum an export checks them by, and where the
  // bytes of place_ that its check has not had yet begin, in the read buffer, while many
  // lines are taken at a time: they go into it in one piece (settleCheck).
  bool checked_ = true;
  const char* unchecked_ = nullptr;

  // A structure and its members are one item, named by the structure's own line: depth_
  // counts the structures open in the item being read, structure_ says it holds one, and
  // throughLastAttributes_ is its length up to its last "!!" line, which is where it is cut
  // should the data end before its END.
  int depth_ = 0;
  bool structure_ = false;
  std::optional<std::uint64_t> throughLastAttributes_;

  // Lines are looked at where the file has them; the record is filled only when something
  // needs it there (renumbering) and at the end, so that it holds the last line read.
  std::string_view raw_;  // the last line read, as it was read
  bool inRecord_ = true;  // whether the record already shows it
  std::optional<std::int32_t> pending_;  // the number it is still to be given there
};

std::string_view Scanner::next() {
  file_.NEXTInPlace(&raw_);
  inRecord_ = raw_.data() == record_.data();
  pending_.reset();
  return clip(raw_);
}

void Scanner::intoRecord() {
  if (!inRecord_) record_.assign(raw_);
  inRecord_ = true;
  if (pending_) renumber(record_, *pending_, scratch_);
  pending_.reset();
}

bool Scanner::findHeader() {
  while (!file_.EOF_()) {
    // A header line that fails its test is consumed: the search goes on after it.
    if (next() != kProgram) continue;
    if (nextUntested() != kCommon) continue;
    if (const std::string_view from = nextUntested(); from != kFromAbc && from != kFromClarion) {
      continue;
    }
    std::string_view section = nextUntested();
    state_.IDENTS = 3;
    // The program's common part may say more (the IDE writes when it was last changed there):
    // what it says goes up to the next bracketed line, which is where "[DATA]" must stand.
    while (section.empty() || section[0] != '[') {
      if (file_.EOF_()) break;  // the search's own end test then ends it
      section = next();
    }
    if (section == kData) return true;
  }
  return false;
}

inline void Scanner::startItem() {
  state_.PRIMERO = 1;
  queue_.MIQ_EXTRADATA.clear();
  queue_.MIQ_VARIABLE.assign(kNoName);
  queue_.namingLineStart = MiQueue::kNoNamingLine;
  placing_ = byPlace_;
  depth_ = 0;
  structure_ = false;
  throughLastAttributes_.reset();
}

// A line beginning "!!" closes the item (unless a structure is open in it), one not beginning
// with "!" names it (unless the item is a structure, named by its own line) and may open or
// close a structure. `line` is the line as the item has it. Both readings, one line and many
// at a time, end lines here, so it is kept inline.
void Scanner::endLine(std::string_view line) {
  // The record's first two characters; a short line is padded with spaces.
  const char first = line.empty() ? ' ' : line[0];
  const char second = line.size() < 2 ? ' ' : line[1];
  if (first == '!' && second == '!') {
    if (depth_ > 0) {
      // Attributes of a member, or of the structure itself: the item goes on.
      throughLastAttributes_ = placing_ ? placedLength(place_) : queue_.MIQ_EXTRADATA.size();
      return;
    }
    if (placing_) {
      settleCheck(line.data() + line.size());
      queue_.appendItem(place_);
    } else {
      queue_.appendItem();
    }
    startItem();
    return;
  }
  if (first == '!') return;
  if (!structure_) {
    queue_.MIQ_VARIABLE.assign(line);
    // The line is the last the item has so far.
    queue_.namingLineStart =
        (placing_ ? placedLength(place_) : queue_.MIQ_EXTRADATA.size()) - line.size();
  }
  if (first == '[') return;  // a block of the declaration ("[SCREENCONTROLS]", ...)
  switch (nestingOf(line)) {
    case Nesting::kOpens:
      ++depth_;
      structure_ = true;
      break;
    case Nesting::kCloses:
      if (depth_ > 0) --depth_;
      break;
    case Nesting::kNone:
      break;
  }
}

// The usual data line, taken many at a time where the read buffer holds them: a line of an
// item kept by place that needs no more than its place noted, its name kept and perhaps its
// number. Each gets what the line-by-line reading would give it, redisplay included. Stops
// before any other line ("[PROMPTS]", trailing spaces, a renumbered line that the record must
// show or that cannot be placed, anything NEXTInPlace would not take as the file holds it),
// which that reading then takes. True when it took any.
bool Scanner::takePlacedRun() {
  const LineFile::PlainRun run = file_.plainRun();
  std::size_t at = 0;    // where the next line begins in the run
  std::size_t last = 0;  // where the last one taken begins
  std::optional<std::int32_t> lastNumber;
  while (at < run.starts) {
    const char* const begin = run.bytes + at;
    bool ident;
    const char* const end = plainLineEnd(begin, &ident);
    if (!end) break;
    const std::string_view line(begin, static_cast<std::size_t>(end - begin));
    if (!line.empty() && (line.back() == ' ' || (line[0] == '[' && endsData(line)))) break;
    const bool first = state_.PRIMERO == 1;
    const Renumbering how = renumberingOf(line, ident);
    if (how && line[0] != '!') break;  // renumbered in the record at once
    if (!first && !how) {
      growPlace(place_, line.size());  // it follows the item's last line in the file
    } else if (!placeLine(place_, first,
                          {true, run.offset + static_cast<std::int64_t>(at), line.size(), line,
                           line.size()},
                          how, state_.IDENTS)) {
      break;
    }
    if (checked_ && !unchecked_) {
      if (!first) place_.check.add(kLineBreak.data(), kLineBreak.size());
      unchecked_ = begin;
    }
    if (how) {
      lastNumber = state_.IDENTS;
      state_.IDENTS = following(state_.IDENTS);
    } else {
      lastNumber.reset();
    }
    last = at;
    at += line.size() + 2;

    redisplay_();

    if (first) state_.PRIMERO = 0;
    endLine(line);
  }
  if (at == 0) return false;
  settleCheck(run.bytes + at - 2);
  file_.takePlainRun(at, last);
  raw_ = std::string_view(run.bytes + last, at - last - 2);
  inRecord_ = false;
  pending_ = lastNumber;
  return true;
}

bool Scanner::takeLine() {
  std::string_view line = next();
  // A read the disk refused ends the data where it happened; the caller reports it.
  if (file_.readError() != 0) return false;
  if (endsData(line)) {
    state_.FIN = 1;
    return false;
  }

  const Renumbering how = renumberingOf(raw_, holdsIdent(raw_));
  LongText& text = queue_.MIQ_EXTRADATA;
  if (placing_ &&
      !placeLine(place_, state_.PRIMERO == 1,
                 {file_.lineAsInFile(), file_.lineStart() - 1,
                  static_cast<std::uint64_t>(file_.lineLength() - 2), raw_, line.size()},
                 how, state_.IDENTS)) {
    // From here on the item is built as text, starting with what it has so far. A read that
    // fails leaves it without those lines; the list's source status then tells.
    placing_ = false;
    if (state_.PRIMERO != 1 && !queue_.readSourceText(place_, text)) text.clear();
  }
  if (placing_ && checked_) {
    if (state_.PRIMERO != 1) place_.check.add(kLineBreak.data(), kLineBreak.size());
    place_.check.add(raw_.data(), static_cast<std::size_t>(file_.lineLength() - 2));
  }
  if (how) {
    // The renumbered line keeps its first characters, so a placed one that begins with "!"
    // is not looked at again: it is put into the record only if it stays the last.
    if (placing_ && raw_[0] == '!') {
      pending_ = state_.IDENTS;
    } else {
      intoRecord();
      renumber(record_, state_.IDENTS, scratch_);
      line = record_.clipped();
    }
    state_.IDENTS = following(state_.IDENTS);
  }

  redisplay_();

  // The item's text is built in place: each line without its trailing spaces, CR LF between
  // lines. An item is never cut, however long.
  if (state_.PRIMERO == 1) {
    state_.PRIMERO = 0;
    if (!placing_) text.assign(line.data(), line.size());
  } else if (!placing_) {
    text.resize(clip(text).size());
    text.append(kLineBreak);
    text.append(line);
  }

  endLine(line);
  return true;
}

void Scanner::readData() {
  startItem();
  while (!file_.EOF_()) {
    if (placing_ && takePlacedRun()) continue;
    if (!takeLine()) break;
  }
  finishOpenItem();
}

void Scanner::finishOpenItem() {
  // An item left open keeps its text in the item buffer, as the scan built it.
  bool textRead = true;
  if (placing_ && state_.PRIMERO != 1 && !queue_.readSourceText(place_, queue_.MIQ_EXTRADATA)) {
    queue_.MIQ_EXTRADATA.clear();
    textRead = false;
  }
  // A structure left open still is what its lines up to its last "!!" line declared.
  if (depth_ > 0 && throughLastAttributes_ && textRead) {
    queue_.MIQ_EXTRADATA.resize(
        std::min<std::size_t>(*throughLastAttributes_, queue_.MIQ_EXTRADATA.size()));
    queue_.appendItem();
    startItem();
  }
}

void Scanner::run() {
  state_.FIN = 0;
  state_.dataFound = false;
  state_.readError = 0;
  queue_.clearItems();
  os::File* const source = file_.osFile();
  byPlace_ = source && queue_.useSource(*source);
  checked_ = state_.forExport;

  file_.SET(1);
  while (findHeader()) {
    state_.dataFound = true;
    readData();
    if (state_.FIN == 1 || file_.readError() != 0) break;
    // Otherwise the file has ended; the search's own end test stops it.
  }
  intoRecord();
  state_.readError = file_.readError();

  redisplay_();
}

}  // namespace

void ExtractGlobals(LineFile& ArchivoTXA, MiQueue& queue, ScanState& state, Redisplay redisplay) {
  Scanner(ArchivoTXA, queue, state, redisplay).run();
}

}  // namespace velto
