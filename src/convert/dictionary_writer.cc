#include "convert/dictionary_writer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/field_names.h"
#include "convert/use_renaming.h"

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
    for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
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
      "!!> IDENT(" + std::to_string(ident) + "),USAGE(Global)",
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

// What copying one entry needs besides the list and the file: room for its label (a view of
// it lasts only until the list reads the text) and its naming line, and whom to tell.
struct EntryCopy {
  std::string label;
  std::string namingLine;
  const EntryWritten* written = nullptr;
};

// One entry on its way: where its naming line begins in its text (kNoNamingLine for none
// known, or none asked for), and the prefix its label loses with where that begins (empty
// for none).
struct EntryPlan {
  std::size_t naming = MiQueue::kNoNamingLine;
  std::string_view prefix;  // of EntryCopy::label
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

// Adds to `line` the bytes of the piece from `at` up to the end of the line (its LF included);
// true once that end is there.
bool collectLine(const MiQueue::TextParts& text, std::uint64_t from, std::uint64_t at,
                 std::string& line) {
  const Slice rest = slice(text, from, std::max(from, at), text.next);
  for (std::string_view part : {rest.a, rest.b, rest.c}) {
    const std::size_t lf = part.find('\n');
    line.append(part.substr(0, lf == std::string_view::npos ? part.size() : lf + 1));
    if (lf != std::string_view::npos) return true;
  }
  return false;
}

// Tells `copy.written` of the entry just copied, with its naming line `line` as the copy read
// it, or, where it could not (no line known, or a text stored since that no longer holds it
// there), as the list gives it.
void tellWritten(MiQueue& queue, std::int32_t position, bool lineRead, std::string_view line,
                 const EntryCopy& copy) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::string_view seen = clip(line);
  // Its first characters give the entry its name, padded with spaces: mostly the line is the
  // longer, and they are the same bytes.
  const std::string_view start = seen.substr(0, MiQueue::kVariableLength);
  const std::string_view name = queue.variableAt(position);
  if (!lineRead || !(start.size() == name.size() ? start == name : equals(start, name))) {
    seen = queue.namingLineAt(position);
  }
  (*copy.written)(position, copy.label, seen);
}

// Nearly every entry: its text in one piece whose head (the bytes before a renumbered number,
// which comes on a later line) holds its whole naming line. Written, and told of, with no
// slice or copy of the line; false, with nothing done, for any other entry.
bool addFromHead(LineFile& Output, MiQueue& queue, std::int32_t position,
                 const MiQueue::TextParts& text, const EntryPlan& plan, const EntryCopy& copy,
                 int& err) {
  const std::string_view head = text.head;
  const bool named = plan.naming != MiQueue::kNoNamingLine;
  if (text.more || (named && plan.naming > head.size())) return false;
  std::string_view line;
  if (named) {
    const std::size_t lf = head.find('\n', plan.naming);
    if (lf == std::string_view::npos) return false;
    line = head.substr(plan.naming, lf - plan.naming);
  }
  const std::size_t cutAt = static_cast<std::size_t>(plan.cutAt);
  if (!plan.prefix.empty() && cutAt + plan.prefix.size() > head.size()) return false;
  if (!plan.prefix.empty() && head.substr(cutAt, plan.prefix.size()) == plan.prefix) {
    if (cutAt > 0) err = addPart(Output, text, head.substr(0, cutAt), {}, {});
    if (!err) {
      err = addLine(Output, text, head.substr(cutAt + plan.prefix.size()), text.digits(), text.tail);
    }
  } else {
    err = addLine(Output, text, head, text.digits(), text.tail);
  }
  if (!err && copy.written) tellWritten(queue, position, named, line, copy);
  return true;
}

// Writes one piece of an entry's text (from `from` on), its label's prefix left out where the
// piece holds it, and adds to the copy's naming line what the piece holds of it. `lineRead`
// turns true once that line's end has been seen.
int addPiece(LineFile& Output, const MiQueue::TextParts& text, std::uint64_t from,
             const EntryPlan& plan, EntryCopy& copy, bool& lineRead) {
  if (!lineRead && text.next > plan.naming) {
    lineRead = collectLine(text, from, plan.naming, copy.namingLine);
  }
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
// are, so the text is held whole. `copy.label` holds its label.
int addEdited(LineFile& Output, MiQueue& queue, std::int32_t position, std::size_t cut,
              bool plain, EntryCopy& copy, bool& sourceFailed) {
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
  const std::string_view label = copy.label;
  std::vector<std::size_t> inserts;
  if (plain) inserts = ControlLineUses(whole, label);
  std::vector<std::pair<std::size_t, std::size_t>> removes;
  const std::size_t naming = queue.namingLineOffsetAt(position);
  std::string_view line;
  const bool lineRead = namingLineIn(whole, naming, line);
  if (lineRead) {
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
    crlf.reserve(out.size() + out.size() / 16);
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) crlf.push_back('\r');
      crlf.push_back(out[i]);
    }
    out.swap(crlf);
  }
  if (int err = Output.ADD(out)) return err;
  if (copy.written) tellWritten(queue, position, lineRead, line, copy);
  return 0;
}

// Whether the entry, whose first piece is `text`, is one addEdited writes: its naming line has
// EXTERNAL. Mostly that line lies whole in the head; otherwise it is read from the list,
// after which `text` must be asked for again (`reread`).
bool namesExternal(MiQueue& queue, std::int32_t position, std::size_t naming,
                   const MiQueue::TextParts& text, bool& reread) {
  reread = false;
  if (naming == MiQueue::kNoNamingLine) return false;
  if (!text.more && naming < text.head.size()) {
    const std::size_t lf = text.head.find('\n', naming);
    if (lf != std::string_view::npos) {
      const std::string_view line = text.head.substr(naming, lf - naming);
      return MayBeExternal(line) && !ExternalAttributes(clip(line)).empty();
    }
  }
  reread = true;
  return !ExternalAttributes(std::string(queue.namingLineAt(position))).empty();
}

// Writes the entry's text whole, its label without a prefix that names its table: an entry
// longer than the record keeps every one of its lines, and a long one kept by place comes in
// pieces, the last of which ends the line. The text goes from the list to the file without
// passing through the item buffer. The prefix goes only where the text holds it: a text stored
// since the scan with another first line keeps what it has. `cut` is the length of that
// prefix and its colon at the start of `label` (0 for none).
int addEntry(LineFile& Output, MiQueue& queue, std::int32_t position, std::string_view label,
             std::size_t cut, EntryCopy& copy, bool& sourceFailed) {
  EntryPlan plan;
  const std::size_t naming = queue.namingLineOffsetAt(position);
  plan.naming = naming;
  copy.label.clear();  // then appended: assign takes a slower path, for text that may overlap
  copy.label.append(label);
  // A plain label's own controls are the dictionary's, which name the global GLO:LABEL.
  if (cut == 0 && IsPlainLabel(label)) {
    return addEdited(Output, queue, position, cut, true, copy, sourceFailed);
  }
  if (cut && plan.naming != MiQueue::kNoNamingLine) {
    plan.prefix = std::string_view(copy.label).substr(0, cut);
    plan.cutAt = plan.naming;
  }
  if (!copy.written) plan.naming = MiQueue::kNoNamingLine;  // no line to read
  MiQueue::TextParts text;
  std::uint64_t from = 0;
  bool lineRead = plan.naming == MiQueue::kNoNamingLine;  // nothing to read
  copy.namingLine.clear();
  do {
    if (!queue.textPartsAt(position, text, from)) {
      sourceFailed = true;
      return sourceFailure(queue);
    }
    int err = 0;
    if (from == 0) {
      bool reread = false;
      if (namesExternal(queue, position, naming, text, reread)) {
        return addEdited(Output, queue, position, cut, false, copy, sourceFailed);
      }
      // The line's read took the piece's views: the same piece again.
      if (reread && !queue.textPartsAt(position, text, from)) {
        sourceFailed = true;
        return sourceFailure(queue);
      }
      if (addFromHead(Output, queue, position, text, plan, copy, err)) return err;
    }
    err = addPiece(Output, text, from, plan, copy, lineRead);
    if (err) return err;
    from = text.next;
  } while (text.more);
  if (copy.written) {
    // A line that runs to the text's end has no line end to find.
    const bool read = plan.naming != MiQueue::kNoNamingLine && (lineRead || from > plan.naming);
    tellWritten(queue, position, read, copy.namingLine, copy);
  }
  return 0;
}

bool isMarked(MiQueue& queue, std::int32_t position) {
  // The mark is 2 characters: equal to "SI" once padded only when it is "SI".
  return queue.transAt(position) == "SI"sv;
}

// Every marked entry the list holds as a copy read again where it was read from, as the
// others are when their texts are: a changed declaration is told whatever the export's line
// ends. 0, or kFileChanged or the error of a read.
int recheckMarked(MiQueue& queue) {
  queue.forgetSourceReads();  // what the window read for itself may be older than the file
  if (int err = queue.sourceStatus()) return err;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!isMarked(queue, i)) continue;
    if (int err = queue.recheckAt(i)) return err;
  }
  return 0;
}

int writeDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE, std::int32_t IDENTS,
                    const EntryWritten& written, bool& sourceFailed) {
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

  // `globales` first, with the fields of no other table; the others after it.
  const std::int32_t n = queue.itemCount();
  OtherTables others;
  EntryCopy copy;
  if (written) copy.written = &written;
  if (int err = addTableHead(Output, {}, 2)) return err;
  for (INDICE = 1; INDICE <= n; ++INDICE) {
    if (!isMarked(queue, INDICE)) continue;
    const std::string_view label = queue.labelAt(INDICE);
    const FieldPlace place = PlaceField(label);
    if (!place.inGlobales()) {
      others.add(INDICE, place.prefix);
      continue;
    }
    if (int err = addEntry(Output, queue, INDICE, label, place.cut, copy, sourceFailed)) {
      return err;
    }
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
    const std::string_view label = queue.labelAt(fields[f].position);
    const std::size_t cut = PlaceField(label).cut;
    if (int err = addEntry(Output, queue, fields[f].position, label, cut, copy, sourceFailed)) {
      return err;
    }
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

}  // namespace

WriteResult WriteDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                            std::int32_t IDENTS) {
  return WriteDictionary(Output, queue, INDICE, IDENTS, {});
}

WriteResult WriteDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                            std::int32_t IDENTS, const EntryWritten& written) {
  WriteResult result;
  result.errorCode = writeDictionary(Output, queue, INDICE, IDENTS, written, result.sourceFailed);
  if (!result.errorCode) result.sourceFailed = false;
  return result;
}

namespace {

ExportResult failure(ExportResult::Failure why, int errorCode) {
  ExportResult result;
  result.failure = why;
  result.errorCode = errorCode;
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
ExportResult makeApplication(MiQueue& queue, const ApplicationOutput& application,
                             os::File& source) {
  // A caller that read no program declarations has the judging know none: they are read here,
  // so that a global the program declares again stays where the judging said.
  LabelSet readHere;
  const LabelSet* declared = application.declaredInProgram;
  if (!declared && application.data.found()) {
    int err = 0;
    readHere = ReadProgramDeclarations(source, application.data.end, &err);
    if (err) return failure(ExportResult::Failure::kSourceRead, err);
    declared = &readHere;
  }
  const ApplicationPlan plan = PlanApplication(queue, source, application.data, declared);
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
  if (!queue.useSource(**out)) return os::kFileChanged;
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

}  // namespace

ExportResult CheckMarkedSource(MiQueue& queue, LineFile& source) {
  std::unique_ptr<os::File> renamed;
  if (int err = currentSource(queue, source, &renamed)) {
    return failure(ExportResult::Failure::kSourceRead, err);
  }
  if (int err = recheckMarked(queue)) return sourceFailed(err);
  // A text kept by place is checked as it is read, a piece at a time.
  MiQueue::TextParts text;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!isMarked(queue, i)) continue;
    std::uint64_t from = 0;
    do {
      if (!queue.textPartsAt(i, text, from)) return sourceFailed(sourceFailure(queue));
      from = text.next;
    } while (text.more);
  }
  if (int err = queue.sourceStatus()) return sourceFailed(err);
  return {};
}

ExportResult ExportDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                              std::int32_t IDENTS, const EntryWritten& told,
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
      ExportResult refused = failure(ExportResult::Failure::kApplicationWrite, err);
      refused.applicationName = application.file->name();
      return refused;
    }
  }
  const MarkedTextsHeld held(queue);
  const WriteResult written = WriteDictionary(Output, queue, INDICE, IDENTS, told);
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
  ExportResult made = source ? makeApplication(queue, application, *source)
                              : failure(ExportResult::Failure::kSourceRead, os::kFileNotOpen);
  if (made.failed()) {
    application.file->discard();
    Output.discard();
    made.applicationName = application.file->name();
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
    ExportResult left = failure(ExportResult::Failure::kApplicationLeftOld, err);
    left.applicationName = application.file->name();
    return left;
  }
  return made;
}

}  // namespace velto
