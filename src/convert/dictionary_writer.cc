#include "convert/dictionary_writer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/declaration_judging.h"
#include "convert/field_place.h"
#include "convert/use_renaming.h"
#include "text/ascii.h"
#include "text/placed_text.h"

namespace velto {

namespace {

using namespace std::string_view_literals;

// The dates are part of the format our users' tools expect: every export carries them.
constexpr std::string_view kOpening[] = {
    "[DICTIONARY]"sv,
    "VERSION '1.0'"sv,
    "CREATED '28 MAR 2013' ' 1:58:26PM'"sv,
    "MODIFIED '28 MAR 2013' ' 1:59:26PM'"sv,
    ""sv,
    "[FILES]"sv,
};
constexpr std::string_view kRecord = "Record                   RECORD"sv;
constexpr std::string_view kClosing[] = {
    "                                      END"sv,  // the record
    "                                  END"sv,      // the file
};

int addFixed(LineFile& Output, std::string_view text) {
  Output.record().assign(text);
  return Output.ADD();
}

// Why the list could not give a text back: its source changed or could not be read.
int sourceFailure(MiQueue& queue) {
  const int err = queue.sourceStatus();
  return err ? err : os::kReadFault;
}

// The Global tables of the export after `globales`, one per prefix (case ignored), in the order
// of each one's first field, and which of them each of their fields goes to.
class OtherTables {
 public:
  // Notes the marked entry at `position`, whose field goes to the table of `prefix`.
  void add(std::int32_t position, std::string_view prefix) {
    std::string key(prefix);
    for (char& c : key) c = ascii::upper(c);
    auto [it, added] = index_.try_emplace(std::move(key), static_cast<std::uint32_t>(prefixes_.size()));
    if (added) prefixes_.emplace_back(prefix);
    fields_.push_back({position, it->second});
  }
  // The fields, table by table, each table's in the list's order.
  void order() {
    std::stable_sort(fields_.begin(), fields_.end(),
                     [](const Field& a, const Field& b) { return a.table < b.table; });
  }
  struct Field {
    std::int32_t position;
    std::uint32_t table;
  };
  const std::vector<Field>& fields() const { return fields_; }
  const std::vector<std::string>& prefixes() const { return prefixes_; }

 private:
  std::unordered_map<std::string, std::uint32_t> index_;
  std::vector<std::string> prefixes_;  // as the first field of each spells it
  std::vector<Field> fields_;
};

int addTableHead(LineFile& Output, std::string_view prefix, std::int32_t ident) {
  const std::string_view pre = prefix.empty() ? kGlobalPrefix : prefix;
  const std::string head[] = {
      std::string(),
      TableName(prefix) + " FILE,DRIVER('TOPSPEED'),PRE(" + std::string(pre) + "),CREATE,THREAD",
      "!!> " + std::string(kIdent) + std::to_string(ident) + "),USAGE(Global)",
      std::string(kRecord),
  };
  for (const std::string& line : head) {
    if (int err = Output.ADD(line)) return err;
  }
  return 0;
}

int addTableEnd(LineFile& Output) {
  for (std::string_view closing : kClosing) {
    if (int err = addFixed(Output, closing)) return err;
  }
  return 0;
}

// The bytes of a piece of text (which begins at `at` in it) from `lo` to `hi` of the text, as
// up to three views.
struct Slice {
  std::string_view a, b, c;
  bool empty() const { return a.empty() && b.empty() && c.empty(); }
};
Slice slice(const MiQueue::TextParts& text, std::uint64_t at, std::uint64_t lo, std::uint64_t hi) {
  // Mostly the range lies in the head, before any renumbered digits. Otherwise the parts one
  // by one, no bound checked twice: every entry is sliced up to four times, and a loop over
  // an array of the parts, each cut with substr, was 7 % of an export's instructions.
  if (lo >= at && hi <= at + text.head.size()) {
    return {lo < hi ? std::string_view(text.head.data() + (lo - at), hi - lo) : std::string_view(),
            {}, {}};
  }
  auto cut = [lo, hi, &at](std::string_view part) {
    const std::uint64_t begin = std::max(lo, at), end = std::min(hi, at + part.size());
    std::string_view piece;
    if (begin < end) piece = std::string_view(part.data() + (begin - at), end - begin);
    at += part.size();
    return piece;
  };
  Slice out;
  out.a = cut(text.head);
  out.b = cut(text.digits());
  out.c = cut(text.tail);
  return out;
}

// Whether `s` holds the bytes of `text`, in order.
bool sliceEquals(const Slice& s, std::string_view text) {
  for (std::string_view part : {s.a, s.b, s.c}) {
    if (text.substr(0, part.size()) != part) return false;
    text.remove_prefix(part.size());
  }
  return text.empty();
}

// One entry on its way: the prefix its label loses (a view of its label, empty for none) and
// where that begins in its text.
struct EntryPlan {
  std::string_view prefix;
  std::uint64_t cutAt = 0;
};

// The text's lines as the file must have them: where they end with LF alone (a text kept by
// place in an export with LF line ends), with CR LF.
int addLine(LineFile& Output, const MiQueue::TextParts& text, std::string_view a,
            std::string_view b, std::string_view c) {
  return text.lineFeeds ? Output.ADDWithCrLf(a, b, c) : Output.ADD(a, b, c);
}
int addPart(LineFile& Output, const MiQueue::TextParts& text, std::string_view a,
            std::string_view b, std::string_view c) {
  return text.lineFeeds ? Output.ADDPartWithCrLf(a, b, c) : Output.ADDPart(a, b, c);
}

// Nearly every entry: its text in one piece whose head (the bytes before a renumbered number,
// which comes on a later line) holds its label's prefix. Written with no slice; false, with
// nothing done, for any other entry.
bool addFromHead(LineFile& Output, const MiQueue::TextParts& text, const EntryPlan& plan,
                 int& err) {
  const std::string_view head = text.head;
  if (text.more) return false;
  if (plan.prefix.empty()) {
    err = addLine(Output, text, head, text.digits(), text.tail);
    return true;
  }
  const std::size_t cutAt = static_cast<std::size_t>(plan.cutAt);
  if (cutAt + plan.prefix.size() > head.size()) return false;
  if (head.substr(cutAt, plan.prefix.size()) == plan.prefix) {
    if (cutAt > 0) err = addPart(Output, text, head.substr(0, cutAt), {}, {});
    if (!err) {
      err = addLine(Output, text, head.substr(cutAt + plan.prefix.size()), text.digits(), text.tail);
    }
  } else {
    err = addLine(Output, text, head, text.digits(), text.tail);
  }
  return true;
}

// Writes one piece of an entry's text (from `from` on), its label's prefix left out where the
// piece holds it.
int addPiece(LineFile& Output, const MiQueue::TextParts& text, std::uint64_t from,
             const EntryPlan& plan) {
  // The part of the prefix that this piece holds (all of it, but for a piece boundary that
  // falls inside the label).
  const std::uint64_t cutEnd = plan.cutAt + plan.prefix.size();
  const std::uint64_t lo = std::max(from, plan.cutAt), hi = std::min(text.next, cutEnd);
  if (lo < hi && sliceEquals(slice(text, from, lo, hi),
                             plan.prefix.substr(static_cast<std::size_t>(lo - plan.cutAt),
                                                static_cast<std::size_t>(hi - lo)))) {
    const Slice before = slice(text, from, from, lo);
    const Slice after = slice(text, from, hi, text.next);
    int err = 0;
    if (!before.empty()) err = addPart(Output, text, before.a, before.b, before.c);
    if (err) return err;
    return text.more ? addPart(Output, text, after.a, after.b, after.c)
                     : addLine(Output, text, after.a, after.b, after.c);
  }
  return text.more ? addPart(Output, text, text.head, text.digits(), text.tail)
                   : addLine(Output, text, text.head, text.digits(), text.tail);
}

// The bytes of `whole` with kRenamePrefix before each of `inserts` and the stretches
// `removes` (position, length) left out, both ascending and apart.
std::string edited(std::string_view whole, const std::vector<std::size_t>& inserts,
                   const std::vector<std::pair<std::size_t, std::size_t>>& removes) {
  std::string out;
  out.reserve(whole.size() + inserts.size() * kRenamePrefix.size());
  auto insert = inserts.begin();
  auto remove = removes.begin();
  std::size_t at = 0;
  for (;;) {
    const std::size_t nextInsert = insert != inserts.end() ? *insert : whole.size();
    const std::size_t nextRemove = remove != removes.end() ? remove->first : whole.size();
    const std::size_t next = std::min({nextInsert, nextRemove, whole.size()});
    out.append(whole.substr(at, next - at));
    at = next;
    if (insert != inserts.end() && *insert == next) {
      out.append(kRenamePrefix);
      ++insert;
    } else if (remove != removes.end() && remove->first == next) {
      at = next + remove->second;
      ++remove;
    } else {
      break;
    }
  }
  return out;
}

// The naming line where `whole` holds it at `naming`, without its line end; false when it
// holds none there.
bool namingLineIn(std::string_view whole, std::size_t naming, std::string_view& line) {
  if (naming == MiQueue::kNoNamingLine || naming >= whole.size()) return false;
  line = whole.substr(naming);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

// An entry the dictionary wants changed beyond its label's prefix (a plain label's control
// lines, a naming line's EXTERNAL): its text taken whole, changed, and written. Few entries
// are, so the text is held whole. `cut` is the length of the label's prefix and its colon.
int addEdited(LineFile& Output, MiQueue& queue, std::int32_t position, std::string_view label,
              std::size_t cut, bool plain, bool& sourceFailed) {
  std::string whole;
  MiQueue::TextParts text;
  std::uint64_t from = 0;
  bool lineFeeds = false;  // its lines end with LF alone, as the source has them
  do {
    if (!queue.textPartsAt(position, text, from)) {
      sourceFailed = true;
      return sourceFailure(queue);
    }
    whole.append(text.head).append(text.digits()).append(text.tail);
    lineFeeds = lineFeeds || text.lineFeeds;
    from = text.next;
  } while (text.more);
  std::vector<std::size_t> inserts;
  if (plain) inserts = ControlLineUses(whole, label);
  std::vector<std::pair<std::size_t, std::size_t>> removes;
  const std::size_t naming = queue.namingLineOffsetAt(position);
  if (std::string_view line; namingLineIn(whole, naming, line)) {
    // The prefix goes only where the text holds it, as for any other entry.
    if (cut && std::string_view(whole).substr(naming, cut) == label.substr(0, cut)) {
      removes.emplace_back(naming, cut);
    }
    for (const auto& [begin, end] : ExternalAttributes(line)) {
      removes.emplace_back(naming + begin, end - begin);
    }
  }
  std::string out = edited(whole, inserts, removes);
  // (Few entries come this way: their LFs are made CR LF here, in one pass.)
  if (lineFeeds) {
    std::string crlf;
    lineFeedsToCrLf(out, crlf);
    out.swap(crlf);
  }
  return Output.ADD(out);
}

// Writes the marked entry at `position`, whose label has the form `form`, whole, its label
// without a prefix that names its table: an entry longer than the record keeps every one of
// its lines, and a long one kept by place comes in pieces, the last of which ends the line.
// The text goes from the list to the file without passing through the item buffer. The prefix
// goes only where the text holds it: a text stored since the scan with another first line
// keeps what it has. `label` is room for the label (a view of it lasts only until the list
// reads the text).
int addEntry(LineFile& Output, MiQueue& queue, std::int32_t position, LabelForm form,
             const MarkedVerdicts& verdicts, std::string& label, bool& sourceFailed) {
  label.clear();  // then appended: assign takes a slower path, for text that may overlap
  std::size_t cut = 0;
  if (form != LabelForm::kOther) {
    label.append(queue.labelAt(position));
    // GLO in any case, and its colon.
    cut = form == LabelForm::kGlobal ? kGlobalPrefix.size() + 1 : PlaceOfForm(label, form).cut;
  }
  // A plain label's own controls are the dictionary's, which name the global GLO:LABEL; the
  // dictionary's field is never EXTERNAL.
  const bool plain = form == LabelForm::kPlain;
  if (plain || verdicts.externalAt(position)) {
    return addEdited(Output, queue, position, label, cut, plain, sourceFailed);
  }
  EntryPlan plan;
  if (const std::size_t naming = queue.namingLineOffsetAt(position);
      cut && naming != MiQueue::kNoNamingLine) {
    plan.prefix = std::string_view(label).substr(0, cut);
    plan.cutAt = naming;
  }
  MiQueue::TextParts text;
  std::uint64_t from = 0;
  do {
    if (!queue.textPartsAt(position, text, from)) {
      sourceFailed = true;
      return sourceFailure(queue);
    }
    int err = 0;
    if (from == 0 && addFromHead(Output, text, plan, err)) return err;
    err = addPiece(Output, text, from, plan);
    if (err) return err;
    from = text.next;
  } while (text.more);
  return 0;
}

// Every marked entry the list holds as a copy read again where it was read from, as the
// others are when their texts are: a changed declaration is told whatever the export's line
// ends. 0, or kFileChanged or the error of a read.
int recheckMarked(MiQueue& queue) {
  queue.forgetSourceReads();  // what the window read for itself may be older than the file
  if (int err = queue.sourceStatus()) return err;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!queue.isMarked(i)) continue;
    if (int err = queue.recheckAt(i)) return err;
  }
  return 0;
}

int writeDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE, std::int32_t IDENTS,
                    const MarkedVerdicts& verdicts, const EntryTold& told, bool& sourceFailed) {
  // Texts the list reads again from the export must still be the ones it was made from;
  // otherwise OUTPUT.TXD stays as it is.
  sourceFailed = true;
  if (int err = recheckMarked(queue)) return err;
  // Writing over that export itself would take the texts from under the list.
  if (os::File* target = Output.osFile(); target && queue.sourceIs(*target)) {
    if (!queue.copySourceTexts()) {
      const int err = queue.sourceStatus();
      return err ? err : os::kNotEnoughMemory;
    }
  }

  sourceFailed = false;
  if (int err = Output.EMPTY()) return err;
  for (std::string_view text : kOpening) {
    if (int err = addFixed(Output, text)) return err;
  }

  // Only the entries with findings are told: nearly none.
  const bool telling = static_cast<bool>(told);
  auto tell = [&](std::int32_t position) {
    if (!telling || !verdicts.hasFindingsAt(position)) return;
    const std::vector<Finding> findings = verdicts.findingsAt(position);
    told(position, queue.labelAt(position), findings);
  };
  // `globales` first, with the fields of no other table; the others after it.
  const std::int32_t n = queue.itemCount();
  OtherTables others;
  std::string label;
  if (int err = addTableHead(Output, {}, 2)) return err;
  for (INDICE = 1; INDICE <= n; ++INDICE) {
    if (!queue.isMarked(INDICE)) continue;
    const LabelForm form = verdicts.formAt(INDICE);
    if (form == LabelForm::kPrefixed) {
      others.add(INDICE, PlaceOfForm(queue.labelAt(INDICE), form).prefix);
      continue;
    }
    if (int err = addEntry(Output, queue, INDICE, form, verdicts, label, sourceFailed)) {
      return err;
    }
    tell(INDICE);
  }
  if (int err = addTableEnd(Output)) return err;

  // Their IDENTs follow the export's own, which the scan numbered up to IDENTS - 1.
  others.order();
  const auto& fields = others.fields();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::uint32_t table = fields[f].table;
    if (f == 0 || fields[f - 1].table != table) {
      const std::int32_t ident = IDENTS + static_cast<std::int32_t>(table);
      if (int err = addTableHead(Output, others.prefixes()[table], ident)) return err;
    }
    const std::int32_t position = fields[f].position;
    if (int err = addEntry(Output, queue, position, LabelForm::kPrefixed, verdicts, label,
                           sourceFailed)) {
      return err;
    }
    tell(position);
    if (f + 1 == fields.size() || fields[f + 1].table != table) {
      if (int err = addTableEnd(Output)) return err;
    }
  }
  // The export changed while it was being copied: what was written cannot be trusted.
  if (int err = queue.sourceStatus()) {
    sourceFailed = true;
    return err;
  }
  // Writes are buffered: only now do we know they reached the file.
  return Output.flush();
}

// The judging of a list whose caller has none: every entry judged as it is asked for.
const Judging& judgingOr(const Judging* judging) {
  static const Judging none;
  return judging ? *judging : none;
}

WriteResult writeWith(LineFile& Output, MiQueue& queue, std::int32_t& INDICE, std::int32_t IDENTS,
                      const MarkedVerdicts& verdicts, const EntryTold& told) {
  WriteResult result;
  result.errorCode =
      writeDictionary(Output, queue, INDICE, IDENTS, verdicts, told, result.sourceFailed);
  if (!result.errorCode) result.sourceFailed = false;
  return result;
}

}  // namespace

WriteResult WriteDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                            std::int32_t IDENTS, const Judging* judging, const EntryTold& told) {
  const MarkedVerdicts verdicts(queue, judgingOr(judging));
  return writeWith(Output, queue, INDICE, IDENTS, verdicts, told);
}

namespace {

ExportResult failure(ExportResult::Failure why, int errorCode) {
  ExportResult result;
  result.failure = why;
  result.errorCode = errorCode;
  return result;
}

// The file that `result`'s failure concerns, as messages call it: OUTPUT.TXD for its write;
// for the texts, the export the list was read from; OUTPUT.TXA for its own.
ExportResult named(ExportResult result, const LineFile& Output, const MiQueue& queue,
                   const ApplicationOutput& application) {
  switch (result.failure) {
    case ExportResult::Failure::kNone:
      break;
    case ExportResult::Failure::kWrite:
      result.fileName = Output.name();
      break;
    case ExportResult::Failure::kSourceRead:
    case ExportResult::Failure::kSourceChanged:
      result.fileName = application.source ? application.source->name() : queue.sourceName();
      break;
    case ExportResult::Failure::kApplicationWrite:
    case ExportResult::Failure::kApplicationLeftOld:
      if (application.file) result.fileName = application.file->name();
      break;
  }
  return result;
}

// A text of the export that could not be read again as it was read, or not at all.
ExportResult sourceFailed(int err) {
  return failure(err == os::kFileChanged ? ExportResult::Failure::kSourceChanged
                                         : ExportResult::Failure::kSourceRead,
                 err);
}

// OUTPUT.TXA, begun, made from `source` beside the old one and ready to take its place; the
// failure, if any, and otherwise the places left for the user to check.
ExportResult makeApplication(MiQueue& queue, const MarkedVerdicts& verdicts,
                             const Judging& judging, const ApplicationOutput& application,
                             os::File& source) {
  // A caller that read no program declarations has the judging know none: they are read here,
  // so that a global the program declares again stays where the judging said.
  LabelSet readHere;
  std::optional<MarkedVerdicts> withRead;
  if (!judging.programDeclarations() && application.data.found()) {
    int err = 0;
    readHere = ReadProgramDeclarations(source, application.data.end, &err);
    if (err) return failure(ExportResult::Failure::kSourceRead, err);
    withRead.emplace(queue, judging, &readHere);
  }
  const ApplicationPlan plan =
      PlanApplication(queue, source, application.data, withRead ? *withRead : verdicts);
  if (plan.renaming.readError) return sourceFailed(plan.renaming.readError);
  // The program's code declares a label again that it did not when the list was judged.
  if (!plan.renaming.declaredAgain.empty()) {
    return failure(ExportResult::Failure::kSourceChanged, os::kFileChanged);
  }
  ReplacementFile& to = *application.file;
  const CopyResult copied = CopyWithout(source, plan.leftOut, to, &plan.renaming);
  if (copied.changed) return failure(ExportResult::Failure::kSourceChanged, os::kFileChanged);
  if (copied.readError) return failure(ExportResult::Failure::kSourceRead, copied.readError);
  if (copied.writeError) {
    return failure(ExportResult::Failure::kApplicationWrite, copied.writeError);
  }
  // The bytes copied are the file as it is now: the moved ones must still be those read.
  if (int err = queue.sourceStatus()) return sourceFailed(err);
  if (int err = to.ready()) return failure(ExportResult::Failure::kApplicationWrite, err);
  ExportResult made;
  made.usesToCheck = plan.renaming.told;
  return made;
}

// The export as it is named now. One saved under its name since it was read (as editors save,
// a new file in the old one's place) is not the file the list was read from: its marked
// declarations are checked against the new one, which OUTPUT.TXA is made from.
int currentSource(MiQueue& queue, LineFile& read, std::unique_ptr<os::File>* out) {
  os::File* const file = read.osFile();
  if (!file) return os::kFileNotOpen;
  const std::string name = file->fullName();
  if (name.empty() || os::isFileNamed(name, *file)) return 0;
  if (int err = os::openFile(name, os::Access::kReadOnly, os::Share::kDenyNone, out)) return err;
  if (!queue.useSource(**out, read.name())) return os::kFileChanged;
  return 0;
}

// The marked texts held in memory while an export takes them in another order than the
// file's: the list's order, the judging's and OUTPUT.TXA's all read them from there.
class MarkedTextsHeld {
 public:
  explicit MarkedTextsHeld(MiQueue& queue) : queue_(queue) { queue_.holdMarkedTexts(); }
  ~MarkedTextsHeld() { queue_.releaseHeld(); }
  MarkedTextsHeld(const MarkedTextsHeld&) = delete;
  MarkedTextsHeld& operator=(const MarkedTextsHeld&) = delete;

 private:
  MiQueue& queue_;
};

ExportResult checkMarkedSource(MiQueue& queue, LineFile& source) {
  std::unique_ptr<os::File> renamed;
  if (int err = currentSource(queue, source, &renamed)) {
    return failure(ExportResult::Failure::kSourceRead, err);
  }
  if (int err = recheckMarked(queue)) return sourceFailed(err);
  // A text kept by place is checked as it is read, a piece at a time.
  MiQueue::TextParts text;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!queue.isMarked(i)) continue;
    std::uint64_t from = 0;
    do {
      if (!queue.textPartsAt(i, text, from)) return sourceFailed(sourceFailure(queue));
      from = text.next;
    } while (text.more);
  }
  if (int err = queue.sourceStatus()) return sourceFailed(err);
  return {};
}

// ExportDictionary, but for the name of the file a failure concerns.
ExportResult exportMove(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                        std::int32_t IDENTS, const Judging* judging, const EntryTold& told,
                        const ApplicationOutput& application) {
  std::unique_ptr<os::File> renamed;
  if (application.file && application.source) {
    if (int err = currentSource(queue, *application.source, &renamed)) {
      Output.discard();
      return failure(ExportResult::Failure::kSourceRead, err);
    }
  }
  // An OUTPUT.TXA that may not be written is refused before anything is: both files stay.
  if (application.file) {
    if (int err = application.file->begin()) {
      Output.discard();
      return failure(ExportResult::Failure::kApplicationWrite, err);
    }
  }
  const MarkedTextsHeld held(queue);
  // The marks are as they are now for both files: their second fields are found once.
  const MarkedVerdicts verdicts(queue, judgingOr(judging));
  const WriteResult written = writeWith(Output, queue, INDICE, IDENTS, verdicts, told);
  if (written.failed()) {
    // A failed export keeps the previous OUTPUT.TXD: what was written of the new one goes.
    Output.discard();
    return failure(!written.sourceFailed                  ? ExportResult::Failure::kWrite
                   : written.errorCode == os::kFileChanged ? ExportResult::Failure::kSourceChanged
                                                           : ExportResult::Failure::kSourceRead,
                   written.errorCode);
  }
  if (!application.file) {
    if (int closed = Output.close()) return failure(ExportResult::Failure::kWrite, closed);
    return {};
  }

  // Both files whole and on the disk before either moves: a failure up to here leaves both
  // as they were.
  os::File* const source = renamed                ? renamed.get()
                           : application.source ? application.source->osFile()
                                                : nullptr;
  ExportResult made = source ? makeApplication(queue, verdicts, judgingOr(judging), application,
                                               *source)
                              : failure(ExportResult::Failure::kSourceRead, os::kFileNotOpen);
  if (made.failed()) {
    application.file->discard();
    Output.discard();
    return made;
  }
  if (int err = Output.ready()) {
    application.file->discard();
    Output.discard();
    return failure(ExportResult::Failure::kWrite, err);
  }
  if (int closed = Output.close()) {
    application.file->discard();
    return failure(ExportResult::Failure::kWrite, closed);
  }
  // The export may be the very file OUTPUT.TXA replaces (the second pass of a move): it is read
  // no more, and held open it could not be replaced where the system moves nothing over a
  // file in use.
  if (os::isFileNamed(application.file->name(), *source)) {
    queue.releaseSource();
    renamed.reset();
    if (application.source) application.source->close();
  }
  if (int err = application.file->putInPlace()) {
    return failure(ExportResult::Failure::kApplicationLeftOld, err);
  }
  return made;
}

}  // namespace

ExportResult CheckMarkedSource(MiQueue& queue, LineFile& source) {
  ExportResult result = checkMarkedSource(queue, source);
  if (result.failed()) result.fileName = source.name();
  return result;
}

ExportResult ExportDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                              std::int32_t IDENTS, const Judging* judging, const EntryTold& told,
                              const ApplicationOutput& application) {
  return named(exportMove(Output, queue, INDICE, IDENTS, judging, told, application), Output,
               queue, application);
}

}  // namespace velto
