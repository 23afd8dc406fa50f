#include "convert/extraction.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/export_grammar.h"
#include "convert/line_search.h"
#include "text/line_end.h"
#include "text/placed_text.h"

namespace velto {

namespace {

using namespace std::string_view_literals;
using grammar::endsData;
using grammar::following;
using grammar::LineKind;
using grammar::Nesting;
using grammar::Renumbering;
using grammar::renumberLine;
using grammar::renumberingOf;
using line_search::holdsIdent;
using line_search::plainLineEnd;

constexpr std::string_view kNoName = "????"sv;

// A line as the scan has read it, for placeLine.
struct ReadLine {
  bool asInFile;              // it is the file's own `length` bytes from `at` (from 0), then its end
  std::int64_t at;
  std::uint64_t length;
  std::string_view text;      // as read
  std::size_t clippedLength;  // without trailing spaces
  std::int64_t end;           // where its bytes end in the file, its line end included
  std::uint8_t lineEnd;       // the bytes of that end, as the file has it (line_end::endOfBytes)
};

// The item being read, as a place in the export, for as long as its text is the export's own
// bytes: lines taken as they stand and without trailing spaces, one after the other with
// their line ends, at most one of them renumbered.
// Returns false, leaving `place` as it was, for a line that cannot be added that way.
// Inline: its line is then never built in memory for the many that take the short way.
inline __attribute__((always_inline)) bool placeLine(SourceText& place, bool first,
                                                   const ReadLine& line, const Renumbering& how,
                                                   std::int32_t number) {
  if (!line.asInFile) return false;
  if (line.clippedLength != line.length) return false;
  if (!first && line.at != placeEnd(place) + place.lineEnd) return false;

  if (!how) {
    if (first) {
      place = placeOfLine(line.at, line.length, line.lineEnd);
    } else {
      growPlace(place, line.length, line.lineEnd);
    }
    return true;
  }
  if (place.numbered && !first) return false;
  // As renumbering builds it: the kept characters must be the line's own, its rest near them.
  if (!grammar::renumbersInPlace(how, line.length)) return false;
  const NumberedLine numbered{line.length, how.keep, how.from,
                              how.kind == Renumbering::kGuidLine, number, line.lineEnd};
  if (first) {
    place = placeOfNumberedLine(line.at, numbered);
  } else {
    growPlaceNumbered(place, numbered);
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
  // Takes as many plain data lines of an item kept by place as the read buffer holds.
  bool takePlacedRun();
  // What every data line is given, whether lines are taken one at a time or many (`inRun`).
  // `pending` is where the number the line is still to be given in the record goes. False,
  // with nothing done, for a line of a run that cannot be placed.
  inline bool takeDataLine(std::string_view line, const ReadLine& read, const Renumbering& how,
                           bool inRun, std::optional<std::int32_t>& pending)
      __attribute__((always_inline));
  // How every data line ends once its item has it.
  inline void endLine(std::string_view line) __attribute__((always_inline));
  // What becomes of the item the data left open.
  void finishOpenItem();
  // Adds the bytes from unchecked_ up to `end` to the check of place_.
  void settleCheck(const char* end) {
    if (unchecked_) place_.check.add(unchecked_, static_cast<std::size_t>(end - unchecked_));
    unchecked_ = nullptr;
  }
  // Adds the bytes the line just read consumed, as the file holds them, to copyCheck_.
  void checkConsumed();
  // The check of the item's bytes up to the end of its last line so far, whichever way it
  // is kept (by place: once its check is settled).
  PlaceCheck checkSoFar() const {
    if (!placing_) return copyCheck_;
    PlaceCheck check = place_.check;
    const std::string_view end = line_end::endOfBytes(place_.lineEnd);
    check.add(end.data(), end.size());
    return check;
  }
  // The item so far, kept by place until now, as the text the list would give back for it,
  // into the item buffer, where it goes on as a copy: its lines end with CR LF there, and
  // where it had some with LF alone, what points into it moves with them. False when it
  // could not be read.
  bool takeTextOfPlace();
  // Where the item being read came from, for the list's copy of it.
  void noteReadFrom(std::int64_t end, const PlaceCheck& check) {
    queue_.readFrom = {{itemAt_, end}, checked_ ? check.kept() : 0};
  }
  // The naming line of the item being read, for its judging once the item is in the list: a
  // view where it lasts (the lines of a run stay in the read buffer until the run ends),
  // else a copy.
  void keepNamingLine() {
    if (!named_ || namingLine_.data() == namingCopy_.data()) return;
    namingCopy_.assign(namingLine_);
    namingLine_ = namingCopy_;
  }
  // The item just appended judged, as the list will name it.
  void judgeAppended();

  LineFile& file_;
  LineFile::Record& record_;  // TXA:DATO
  MiQueue& queue_;
  ScanState& state_;
  Redisplay redisplay_;
  std::string renumbered_;  // the last line renumbered, whole

  // Texts that stand in the export as the list keeps them are not copied: the list reads
  // them again from the export when they are asked for.
  bool byPlace_ = false;
  SourceText place_;
  bool placing_ = false;  // the item so far is place_; MIQ_EXTRADATA is not kept up
  // Whether texts kept by place get the checksum an export checks them by, and where the
  // bytes of place_ that its check has not had yet begin, in the read buffer, while many
  // lines are taken at a time: they go into it in one piece (settleCheck).
  bool checked_ = true;
  const char* unchecked_ = nullptr;

  // Where the item being read stands in the file: from its first line's first byte to the end
  // of its last line so far, line end included. Every entry remembers it, a copy too, so
  // that a marked one can be checked against the file and taken out of it; for an item built
  // as text, copyCheck_ is the check of those bytes as the file held them.
  std::int64_t itemAt_ = -1;
  std::int64_t itemEnd_ = -1;
  PlaceCheck copyCheck_;
  std::vector<char> consumedScratch_;

  // A structure and its members are one item, named by the structure's own line: depth_
  // counts the structures open in the item being read, structure_ says it holds one, and
  // throughLastAttributes_ is its length up to its last "!!" line, which is where it is cut
  // should the data end before its END.
  int depth_ = 0;
  bool structure_ = false;
  std::optional<std::uint64_t> throughLastAttributes_;
  std::int64_t lastAttributesEnd_ = -1;  // where that line ends in the file
  PlaceCheck lastAttributesCheck_;       // and the check of the item up to there

  // The judging of every entry (null: none), and the line that names the item being read,
  // with where its type begins once the line is split (namingSplit_).
  Judging* judging_ = nullptr;
  bool named_ = false;
  std::string_view namingLine_;
  std::string namingCopy_;
  bool namingSplit_ = false;
  std::size_t namingLabelEnd_ = 0;
  std::size_t namingTypeStart_ = 0;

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
  if (pending_) {
    renumberLine(raw_, renumberingOf(raw_, holdsIdent(raw_)), *pending_, renumbered_);
    record_.assign(renumbered_);
  } else if (!inRecord_) {
    record_.assign(raw_);
  }
  inRecord_ = true;
  pending_.reset();
}

bool Scanner::findHeader() {
  while (!file_.EOF_()) {
    // A header line that fails its test is consumed: the search goes on after it.
    if (next() != grammar::kProgram) continue;
    const std::int64_t programAt = file_.lineStart() - 1;
    if (nextUntested() != grammar::kCommon) continue;
    if (const std::string_view from = nextUntested();
        from != grammar::kFromAbc && from != grammar::kFromClarion) {
      continue;
    }
    std::string_view section = nextUntested();
    state_.IDENTS = 3;
    // The program's common part may say more (the IDE writes when it was last changed there):
    // what it says goes up to the next bracketed line, which is where "[DATA]" must stand.
    while (!grammar::isBlockLine(section)) {
      if (file_.EOF_()) break;  // the search's own end test then ends it
      section = next();
    }
    if (section == grammar::kData) {
      const std::int64_t at = file_.lineStart() - 1;
      state_.data.program = programAt;
      state_.data.line = {at, at + file_.lineLength()};
      state_.data.end = state_.data.line.end;
      return true;
    }
  }
  return false;
}

inline void Scanner::startItem() {
  state_.PRIMERO = 1;
  queue_.MIQ_EXTRADATA.clear();
  queue_.MIQ_VARIABLE.assign(kNoName);
  queue_.namingLineStart = MiQueue::kNoNamingLine;
  named_ = false;
  namingSplit_ = false;
  placing_ = byPlace_;
  depth_ = 0;
  structure_ = false;
  throughLastAttributes_.reset();
  itemAt_ = -1;
  copyCheck_ = {};
}

// Attributes close the item (unless a structure is open in it); a line that is not a remark
// names it (unless the item is a structure, named by its own line), and a declaration line may
// open or close a structure. `line` is the line as the item has it. Both readings, one line
// and many at a time, end lines here, so it is kept inline.
void Scanner::endLine(std::string_view line) {
  const LineKind kind = grammar::lineKindOf(line);
  if (kind == LineKind::kAttributes) {
    if (depth_ > 0) {
      // Attributes of a member, or of the structure itself: the item goes on.
      throughLastAttributes_ = placing_ ? placedLength(place_) : queue_.MIQ_EXTRADATA.size();
      lastAttributesEnd_ = placing_ ? placeEnd(place_) + place_.lineEnd : itemEnd_;
      if (checked_) {
        if (placing_) settleCheck(line.data() + line.size());
        lastAttributesCheck_ = checkSoFar();
      }
      return;
    }
    bool appended;
    if (placing_) {
      settleCheck(line.data() + line.size());
      appended = queue_.appendItem(place_);
    } else {
      noteReadFrom(itemEnd_, copyCheck_);
      appended = queue_.appendItem();
    }
    if (appended && judging_) judgeAppended();
    startItem();
    return;
  }
  if (kind == LineKind::kRemark) return;
  // The judging needs the line that names the item, and its split (a list never exported,
  // nothing of either).
  const bool naming = !structure_;
  if (naming) {
    queue_.MIQ_VARIABLE.assign(line);
    // The line is the last the item has so far.
    queue_.namingLineStart =
        (placing_ ? placedLength(place_) : queue_.MIQ_EXTRADATA.size()) - line.size();
    if (judging_) {
      named_ = true;
      namingLine_ = line;
      namingSplit_ = false;
    }
  }
  if (kind == LineKind::kBlock) return;
  Nesting nesting;
  if (naming && judging_) {
    grammar::DeclarationSplit split;
    nesting = grammar::nestingOf(line, split);
    namingLabelEnd_ = split.labelEnd;
    namingTypeStart_ = split.typeStart;
    namingSplit_ = true;
  } else {
    nesting = grammar::nestingOf(line);
  }
  switch (nesting) {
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

// The steps are the same for every data line: the item takes the line (by its place while it
// is kept so, else as text, built in place: each line without its trailing spaces, CR LF
// between lines; an item is never cut, however long), the line takes its number, then come
// the redisplay and what the line does to the item. A line taken with others from the read
// buffer stays there until the run ends, so its bytes go into the check with the run's; a line
// read alone goes in at once, before its renumbering can change the record it may be in.
bool Scanner::takeDataLine(std::string_view line, const ReadLine& read, const Renumbering& how,
                           bool inRun, std::optional<std::int32_t>& pending) {
  const bool first = state_.PRIMERO == 1;
  LongText& text = queue_.MIQ_EXTRADATA;
  // A run is only taken while the item is kept by place, and its items all are.
  bool placed = inRun || placing_;
  const std::uint8_t separator = place_.lineEnd;  // the end of the item's last line so far
  if (placed) {
    if (inRun && !first && !how) {
      growPlace(place_, read.length, read.lineEnd);  // it follows the item's last line in the file
    } else if (!placeLine(place_, first, read, how, state_.IDENTS)) {
      if (inRun) return false;
      // From here on the item is built as text, starting with what it has so far. A read
      // that fails leaves it without those lines; the list's source status then tells.
      if (!first && checked_) copyCheck_ = checkSoFar();
      placing_ = placed = false;
      if (!first && !takeTextOfPlace()) text.clear();
    }
  }
  if (first) itemAt_ = read.at;
  if (!placed) {
    // (An item kept by place knows its end by its place: nothing is noted for the many lines
    // that take the short way.)
    itemEnd_ = read.end;
    if (checked_) checkConsumed();
  }
  if (placed && checked_ && !unchecked_) {
    if (!first) {
      const std::string_view end = line_end::endOfBytes(separator);
      place_.check.add(end.data(), end.size());
    }
    unchecked_ = read.text.data();
  }
  if (!inRun && placed) settleCheck(read.text.data() + read.length);
  if (how) {
    // The renumbered line keeps its first characters, so a placed one that begins with "!"
    // is not looked at again: it is put into the record only if it stays the last.
    if (placed && grammar::beginsWithBang(line)) {
      pending = state_.IDENTS;
    } else {
      // Whole, however long it grows; the record shows what it can of it.
      renumberLine(read.text, how, state_.IDENTS, renumbered_);
      record_.assign(renumbered_);
      inRecord_ = true;
      pending_.reset();
      line = clip(renumbered_);
    }
    state_.IDENTS = following(state_.IDENTS);
  } else {
    pending.reset();
  }
  if (!placed) {
    if (first) {
      text.assign(line.data(), line.size());
    } else {
      text.resize(clip(text).size());
      text.append(line_end::kCrLf);
      text.append(line);
    }
  }

  redisplay_();

  state_.PRIMERO = 0;
  endLine(line);
  if (!inRun && judging_) keepNamingLine();
  return true;
}

void Scanner::judgeAppended() {
  const std::string_view name(queue_.MIQ_VARIABLE.data(), MiQueue::kVariableLength);
  // As the list gives them: no line, or one begun too far into a long text, names it by
  // its 20 characters alone.
  const bool lined = named_ && MiQueue::keepsNamingLine(queue_.namingLineStart);
  const std::string_view line = lined ? namingLine_ : name;
  // The label ends where the split found the line's first space (MiQueue::labelIn's rule for a
  // line that begins with none).
  const std::string_view label = lined && namingSplit_ && !line.empty() && line[0] != ' '
                                     ? line.substr(0, namingLabelEnd_)
                                     : MiQueue::labelIn(name, lined ? &line : nullptr);
  judging_->judgeLast(queue_, label, MiQueue::lineText(line), itemAt_,
                      lined && namingSplit_ ? &namingTypeStart_ : nullptr);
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
    std::uint8_t lineEnd;
    const char* const end = plainLineEnd(begin, &ident, &lineEnd);
    if (!end) break;
    const std::string_view line(begin, static_cast<std::size_t>(end - begin));
    if (!line.empty() && (line.back() == ' ' || (grammar::isBlockLine(line) && endsData(line)))) break;
    const Renumbering how = renumberingOf(line, ident);
    if (how && !grammar::beginsWithBang(line)) break;  // renumbered in the record at once
    const std::int64_t lineAt = run.offset + static_cast<std::int64_t>(at);
    const ReadLine read{true,        lineAt, line.size(),
                        line,        line.size(),
                        lineAt + static_cast<std::int64_t>(line.size() + lineEnd), lineEnd};
    if (!takeDataLine(line, read, how, true, lastNumber)) break;
    last = at;
    at += line.size() + lineEnd;
  }
  if (at == 0) return false;
  // The run ends with a LF; with a CR before it, the last line's end was CR LF (a line ended
  // by LF alone never ends with a CR).
  const std::size_t lastEnd = at - last >= line_end::kCrLfBytes && run.bytes[at - line_end::kCrLfBytes] == line_end::kCR
                                  ? line_end::kCrLfBytes
                                  : line_end::kLoneLfBytes;
  settleCheck(run.bytes + at - lastEnd);
  if (judging_) keepNamingLine();
  file_.takePlainRun(at, last);
  raw_ = std::string_view(run.bytes + last, at - last - lastEnd);
  inRecord_ = false;
  pending_ = lastNumber;
  return true;
}

bool Scanner::takeLine() {
  const std::string_view line = next();
  // A read the disk refused ends the data where it happened; the caller reports it.
  if (file_.readError() != 0) return false;
  if (endsData(line)) {
    state_.FIN = 1;
    state_.data.end = file_.lineStart() - 1;
    return false;
  }
  const std::int64_t lineAt = file_.lineStart() - 1;
  const auto lineEnd = static_cast<std::uint8_t>(file_.lineEnd());
  const ReadLine read{file_.lineAsInFile(),        lineAt,
                      static_cast<std::uint64_t>(file_.lineLength() - lineEnd), raw_,
                      line.size(),                 lineAt + file_.lineLength(), lineEnd};
  return takeDataLine(line, read, renumberingOf(raw_, holdsIdent(raw_)), false, pending_);
}

void Scanner::checkConsumed() {
  const std::string_view bytes = file_.consumedBytes();
  if (!bytes.empty() || file_.lineLength() <= 0) {
    copyCheck_.add(bytes.data(), bytes.size());
    return;
  }
  // A cut line whose lost rest went past the read buffer: read again, a piece at a time.
  os::File* const source = file_.osFile();
  if (!source) return;
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  consumedScratch_.resize(kPiece);
  const std::int64_t end = file_.lineStart() - 1 + file_.lineLength();
  for (std::int64_t at = file_.lineStart() - 1; at < end;) {
    std::size_t got = 0;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - at, kPiece));
    if (source->readAt(at, consumedScratch_.data(), want, &got) != 0 || got == 0) return;
    copyCheck_.add(consumedScratch_.data(), got);
    at += static_cast<std::int64_t>(got);
  }
}

bool Scanner::takeTextOfPlace() {
  LongText& text = queue_.MIQ_EXTRADATA;
  if (!queue_.sourceBytes(place_, text)) return false;
  if (place_.lineFeeds) {
    if (queue_.namingLineStart != MiQueue::kNoNamingLine) {
      queue_.namingLineStart = offsetWithCrLf(text, queue_.namingLineStart);
    }
    if (throughLastAttributes_) {
      throughLastAttributes_ = offsetWithCrLf(text, static_cast<std::size_t>(*throughLastAttributes_));
    }
    std::string withCrLf;
    lineFeedsToCrLf(text, withCrLf);
    text.swap(withCrLf);
  }
  return true;
}

void Scanner::readData() {
  startItem();
  while (!file_.EOF_()) {
    if (placing_ && takePlacedRun()) continue;
    if (!takeLine()) break;
  }
  // The data that no section line ended end with the last line read.
  if (state_.FIN != 1) state_.data.end = file_.lineStart() - 1 + file_.lineLength();
  finishOpenItem();
}

void Scanner::finishOpenItem() {
  // An item left open keeps its text in the item buffer, as the scan built it.
  bool textRead = true;
  if (placing_ && state_.PRIMERO != 1 && !takeTextOfPlace()) {
    queue_.MIQ_EXTRADATA.clear();
    textRead = false;
  }
  // A structure left open still is what its lines up to its last "!!" line declared.
  if (depth_ > 0 && throughLastAttributes_ && textRead) {
    queue_.MIQ_EXTRADATA.resize(
        std::min<std::size_t>(*throughLastAttributes_, queue_.MIQ_EXTRADATA.size()));
    noteReadFrom(lastAttributesEnd_, lastAttributesCheck_);
    if (queue_.appendItem() && judging_) judgeAppended();
    startItem();
  }
}

void Scanner::run() {
  state_.FIN = 0;
  state_.dataFound = false;
  state_.readError = 0;
  state_.data = {};
  queue_.clearItems();
  queue_.readFrom = {};
  os::File* const source = file_.osFile();
  byPlace_ = source && queue_.useSource(*source, file_.name());
  checked_ = state_.forExport;
  state_.judging.clear();
  judging_ = state_.forExport ? &state_.judging : nullptr;

  file_.SET(1);
  while (findHeader()) {
    state_.dataFound = true;
    readData();
    if (state_.FIN == 1 || file_.readError() != 0) break;
    // Otherwise the file has ended; the search's own end test stops it.
  }
  intoRecord();
  state_.readError = file_.readError();
  if (judging_) judging_->scanEnded(queue_);

  redisplay_();
}

}  // namespace

void ExtractGlobals(LineFile& ArchivoTXA, MiQueue& queue, ScanState& state, Redisplay redisplay) {
  Scanner(ArchivoTXA, queue, state, redisplay).run();
}

}  // namespace velto
