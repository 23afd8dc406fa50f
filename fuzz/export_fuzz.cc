// Arbitrary bytes as an application text export, through the line reader, the scan and the
// writer, all in memory. Beside "nothing crashed", every run checks:
// - the reader consumes every byte exactly once (reader_check.h);
// - the list is what a plain, line-by-line reading of the scan's rules gives (GUIDs of
//   attribute lines replaced by IDENTs included);
// - the verdict the scan keeps of each entry is the judging of the entry as the list gives it,
//   and, every entry marked, the second fields are the entries whose keys another has;
// - the export is what the plain rules give (a label GLO:NAME or P:NAME loses its prefix, a
//   table per other prefix after globales, a plain label's control lines name GLO:LABEL, a
//   naming line loses EXTERNAL and DLL); it begins with the ten opening lines and ends
//   with the two closing ones, every table's entries end with a line beginning "!!", every
//   line is whole however long, and within a table the numbers after "!!> IDENT(" go up;
// - on a disk with room for only part of it, the writer says so and what reached the file is
//   the beginning of the export, never anything else;
// - the application export (every entry marked) differs from the export only by the
//   stretches of the declarations that leave and "GLO:" before the uses of the labels renamed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/application_export.h"
#include "convert/dictionary_writer.h"
#include "convert/export_text_testing.h"
#include "convert/extraction.h"
#include "convert/declaration_judging.h"
#include "convert/field_key.h"
#include "convert/field_place.h"
#include "convert/use_renaming.h"
#include "fuzz_check.h"
#include "os/os_file.h"
#include "reader_check.h"
#include "text/item_list.h"
#include "text/line_file.h"

namespace {

using namespace std::string_view_literals;
using velto::LineFile;
using velto::MiQueue;

using velto::testing::kExportClosing;
using velto::testing::kExportOpening;

std::string_view clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

struct Item {
  std::string variable;  // 20 characters, padded
  std::string text;      // without trailing spaces
  std::string label;     // the first word of the naming line, whole
  std::string namingLine;
  std::size_t namingAt = std::string::npos;  // where the naming line begins in the text
};

// A naming line as what it says: without the spaces and carriage returns it ends with.
std::string lineText(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// An entry's label and naming line as the list gives them, from its naming line (if any).
void nameItem(Item& item, const std::string* line) {
  const std::string name(clipped(item.variable));
  if (!line) {
    item.label = name;
    item.namingLine = lineText(name);
    return;
  }
  item.namingLine = lineText(*line);
  item.label = line->empty() || (*line)[0] == ' ' ? name : line->substr(0, line->find(' '));
}

struct Scan {
  std::vector<Item> items;
  std::int32_t idents = 0;
  int fin = 0;
  // What the scan leaves behind: the record (without padding) and the item buffer.
  std::string record;
  std::string itemText;
  std::string variable;
};

// What a line that does not begin with "!" does to the open structures: 1 when it opens one,
// -1 when it closes one, 0 otherwise. Its type is the word after the label (a line that does
// not begin with a space begins with one), read up to a space, comma, parenthesis, "!" or ";".
int nestingOf(const std::string& line) {
  // A bracketed line is a block of a declaration ("[SCREENCONTROLS]"), never one itself.
  if (!line.empty() && line[0] == '[') return 0;
  std::size_t p = 0;
  if (!line.empty() && line[0] != ' ') {
    p = line.find(' ');
    if (p == std::string::npos) return 0;
  }
  p = line.find_first_not_of(' ', p);
  if (p == std::string::npos) return 0;
  const std::size_t q = line.find_first_of(" ,(!;", p);
  std::string word = line.substr(p, q == std::string::npos ? std::string::npos : q - p);
  const char delimiter = q == std::string::npos ? ' ' : line[q];
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  if (word == "END" || word == ".") {
    return delimiter == ' ' || delimiter == '!' || delimiter == ';' ? -1 : 0;
  }
  static const std::vector<std::string> kOpen = {"GROUP", "QUEUE",   "RECORD", "CLASS",
                                                 "INTERFACE", "ITEMIZE", "FILE", "VIEW"};
  return std::find(kOpen.begin(), kOpen.end(), word) != kOpen.end() ? 1 : 0;
}

// Finds the header as one reads it, from record i on: "[PROGRAM]", "[COMMON]", the template
// chain, the common part's further lines, "[DATA]". False when the records end first. The
// header's later lines are read without a test for the end (`ctrlZ`: the records end at a
// Ctrl-Z, which a read there empties the record for).
bool plainHeader(const std::vector<std::string>& rec, bool ctrlZ, Scan& s, std::size_t& i) {
  const std::size_t n = rec.size();
  auto next = [&]() -> const std::string& {
    if (i < n) {
      s.record = rec[i++];
    } else if (ctrlZ) {
      s.record.clear();
    }
    return s.record;
  };
  while (i < n) {
    if (next() != "[PROGRAM]") continue;
    if (next() != "[COMMON]") continue;
    const std::string from = next();
    if (from != "FROM ABC ABC" && from != "FROM Clarion Clarion") continue;
    s.idents = 3;
    next();
    // The rest of the common part, up to a bracketed line.
    while ((s.record.empty() || s.record[0] != '[') && i < n) s.record = rec[i++];
    if (s.record == "[DATA]") return true;
  }
  return false;
}

// The line with its new number when it takes one: a line holding "IDENT(" keeps ten
// characters, then the number and the line from its first ")"; an attribute line's GUID gives
// way to an IDENT. The record then shows it, and s.idents counts it.
std::string plainRenumbered(std::string line, Scan& s) {
  std::string renumbered;
  if (line.find("IDENT(") != std::string::npos) {
    const std::size_t close = line.find(')');
    std::string head = line.substr(0, 10);
    head.resize(10, ' ');
    renumbered = head + std::to_string(s.idents) +
                 line.substr(close == std::string::npos ? 0 : close);
  } else if (line.compare(0, 2, "!!") == 0 && line.find("GUID('") != std::string::npos &&
             line.find("')", line.find("GUID('") + 6) != std::string::npos) {
    const std::size_t open = line.find("GUID('");
    const std::size_t close = line.find("')", open + 6);
    renumbered = line.substr(0, open) + "IDENT(" + std::to_string(s.idents) +
                 line.substr(close + 1);
  } else {
    return line;
  }
  line = clipped(renumbered);
  s.record = line;
  ++s.idents;
  return line;
}

// The item being read, a line at a time: a line beginning "!!" ends it (unless a structure is
// open in it), one not beginning with "!" names it (unless it is a structure, named by its own
// line) and may open or close a structure.
struct PlainItem {
  bool first = true;
  std::string text;
  std::string variable = "????";
  std::string naming;        // the line that named the item
  std::size_t namingAt = 0;  // where it begins in the item's text
  bool named = false;
  int depth = 0;           // structures open in the item
  bool structure = false;  // the item is one, named by its first line
  std::size_t cut = 0;     // its text up to its last "!!" line, 0 for none yet

  void add(const std::string& line, Scan& s) {
    if (first) {
      first = false;
      text = line;
    } else {
      text.resize(clipped(text).size());  // in place: an item may have many thousand lines
      text.append("\r\n").append(line);
    }
    if (line.compare(0, 2, "!!") == 0) {
      if (depth > 0) {
        cut = text.size();
        return;
      }
      end(s, text);
      *this = PlainItem();
      return;
    }
    if (!line.empty() && line[0] == '!') return;
    if (!structure) {
      variable = line.substr(0, MiQueue::kVariableLength);
      naming = line;
      namingAt = text.size() - line.size();
      named = true;
    }
    const int nesting = nestingOf(line);
    if (nesting > 0) {
      ++depth;
      structure = true;
    } else if (nesting < 0 && depth > 0) {
      --depth;
    }
  }

  // An entry of `entryText`, named as the item is.
  void end(Scan& s, const std::string& entryText) {
    variable.resize(MiQueue::kVariableLength, ' ');
    s.items.push_back({variable, std::string(clipped(entryText)), {}, {}});
    nameItem(s.items.back(), named ? &naming : nullptr);
    if (named) s.items.back().namingAt = namingAt;
  }

  // What the data left open: a structure with an attribute line is cut there and kept; the
  // item buffer holds the rest.
  void leftOpen(Scan& s) {
    if (depth > 0 && cut > 0) {
      end(s, text.substr(0, cut));
      text.clear();
      variable = "????";
    }
    s.itemText = clipped(text);
    s.variable = variable;
    s.variable.resize(MiQueue::kVariableLength, ' ');
  }
};

// The scan's rules applied to the records one after the other, the way one reads them. A
// record is kept without its padding: the literals and needles hold no trailing space, so
// nothing the rules look at lies in it.
// `ctrlZ`: the records end at a Ctrl-Z, which a read there empties the record for.
Scan plainScan(const std::vector<std::string>& rec, bool ctrlZ) {
  Scan s;
  s.variable.assign(MiQueue::kVariableLength, ' ');  // a new item buffer's
  std::size_t i = 0;
  if (!plainHeader(rec, ctrlZ, s, i)) return s;
  static const std::vector<std::string> kEnds = {"[PROMPTS]", "[EMBED]",     "[FILES]",
                                                 "[END]",     "[MODULE]",    "[PROCEDURE]",
                                                 "[PROGRAM]", "[APPLICATION]", "[PROJECT]"};
  PlainItem item;
  while (i < rec.size()) {
    const std::string& line = rec[i++];
    s.record = line;
    if (std::find(kEnds.begin(), kEnds.end(), line) != kEnds.end()) {
      s.fin = 1;
      break;
    }
    item.add(plainRenumbered(line, s), s);
  }
  item.leftOpen(s);
  return s;
}

// A file that cannot give a second handle: the list then copies every text it keeps.
class PlainFile : public velto::os::MemoryFile {
 public:
  using MemoryFile::MemoryFile;
  std::unique_ptr<velto::os::File> reopen() override { return nullptr; }
};

// Where a label sends its field: the prefix of its table in upper case ("GLO" for
// globales), the prefix as spelt, and how many bytes of the label go (0: the label stays,
// in globales). A prefix is a letter or underscore and then letters, digits or underscores;
// after its one colon comes a name with no colon of its own.
struct Place {
  std::string key = "GLO";
  std::string spelt;
  std::size_t cut = 0;
};
Place placeOf(const std::string& label) {
  Place place;
  const std::size_t colon = label.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == label.size() ||
      label.find(':', colon + 1) != std::string::npos) {
    return place;
  }
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(label[0])) return place;
  for (std::size_t i = 1; i < colon; ++i) {
    if (!letter(label[i]) && !(label[i] >= '0' && label[i] <= '9')) return place;
  }
  place.spelt = label.substr(0, colon);
  place.key = place.spelt;
  for (char& c : place.key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  place.cut = colon + 1;
  return place;
}

// The export as it must come out, for entries marked as `marked` says, and the lines (from 0)
// where its tables' FILE lines stand.
struct Export {
  std::string text;
  std::vector<std::size_t> tableLines;
};
// An entry's text as the dictionary wants it: a plain label's own control lines name GLO:LABEL,
// the naming line's EXTERNAL and DLL go, and the label loses its table's prefix. Where each
// goes is the core's own (ControlLineUses, ExternalAttributes, tested on their own): what is
// checked here is that the writer makes the text so, however it holds it.
std::string dictionaryText(const Item& item, const Place& place) {
  std::vector<std::pair<std::size_t, std::string>> inserts;
  std::vector<std::pair<std::size_t, std::size_t>> removes;  // [from, to)
  const bool plain = place.cut == 0 && velto::FormOf(item.label) == velto::LabelForm::kPlain;
  if (plain) {
    for (std::size_t at : velto::ControlLineUses(item.text, item.label)) inserts.emplace_back(at, "GLO:");
  }
  if (item.namingAt != std::string::npos) {
    if (place.cut > 0) removes.emplace_back(item.namingAt, item.namingAt + place.cut);
    const std::string line = item.text.substr(item.namingAt, item.text.find('\n', item.namingAt) - item.namingAt);
    for (const auto& [from, to] : velto::ExternalAttributes(clipped(line.back() == '\r' ? line.substr(0, line.size() - 1) : line))) {
      removes.emplace_back(item.namingAt + from, item.namingAt + to);
    }
  }
  std::string out;
  for (std::size_t i = 0; i <= item.text.size(); ++i) {
    for (const auto& [at, what] : inserts) {
      if (at == i) out += what;
    }
    bool gone = false;
    for (const auto& [from, to] : removes) gone = gone || (i >= from && i < to);
    if (!gone && i < item.text.size()) out += item.text[i];
  }
  return out;
}

Export plainExport(const Scan& s, const std::vector<bool>& marked) {
  std::vector<std::string> keys = {"GLO"}, spelt = {""};
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    if (!marked[i]) continue;
    const Item& item = s.items[i];
    const Place place = placeOf(item.label);
    const std::string text = dictionaryText(item, place);
    std::size_t t = std::find(keys.begin(), keys.end(), place.key) - keys.begin();
    if (t == keys.size()) {
      keys.push_back(place.key);
      spelt.push_back(place.spelt);
      fields.emplace_back();
    }
    fields[t].append(text).append("\r\n");
  }
  Export out;
  out.text = kExportOpening + fields[0] + kExportClosing;
  auto lineCount = [](const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  out.tableLines.push_back(7);
  for (std::size_t t = 1; t < keys.size(); ++t) {
    out.tableLines.push_back(lineCount(out.text) + 1);
    out.text += "\r\nglobales_" + spelt[t] + " FILE,DRIVER('TOPSPEED'),PRE(" + spelt[t] +
                "),CREATE,THREAD\r\n!!> IDENT(" + std::to_string(s.idents + static_cast<std::int32_t>(t) - 1) +
                "),USAGE(Global)\r\nRecord                   RECORD\r\n" + fields[t] + kExportClosing;
  }
  return out;
}

// A disk with room for `room` bytes: a write that does not fit writes what fits, then fails
// the way a full disk does.
class SmallDisk : public velto::os::File {
 public:
  explicit SmallDisk(std::size_t room) : room_(room) {}
  std::int64_t size() override { return static_cast<std::int64_t>(data_.size()); }
  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (offset < 0 || static_cast<std::size_t>(offset) >= data_.size()) return 0;
    *got = std::min(n, data_.size() - static_cast<std::size_t>(offset));
    std::copy_n(data_.data() + offset, *got, buffer);
    return 0;
  }
  int append(const char* d, std::size_t n) override {
    const std::size_t fits = std::min(n, room_ - data_.size());
    data_.append(d, fits);
    return fits == n ? 0 : velto::os::kDiskFull;
  }
  int writeAt(std::int64_t offset, const char* d, std::size_t n) override {
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t fits = at >= room_ ? 0 : std::min(n, room_ - at);
    if (data_.size() < at + fits) data_.resize(at + fits);
    data_.replace(at, fits, d, fits);
    return fits == n ? 0 : velto::os::kDiskFull;
  }
  int truncate(std::int64_t size) override {
    if (static_cast<std::size_t>(size) < data_.size()) data_.resize(static_cast<std::size_t>(size));
    return 0;
  }
  int flush() override { return 0; }
  std::string data_;

 private:
  std::size_t room_;
};

// Runs the writer onto `file`; returns its result.
int write(MiQueue& queue, std::int32_t idents, std::unique_ptr<velto::os::File> file,
          std::string* out) {
  LineFile::Record record;
  LineFile output(record, 0, 2000);
  auto* disk = dynamic_cast<SmallDisk*>(file.get());
  std::unique_ptr<velto::os::MemoryFile> bytes;  // outlives the export's own handle
  if (auto* mem = dynamic_cast<velto::os::MemoryFile*>(file.get())) bytes = mem->share();
  output.attach(std::move(file), velto::os::Access::kReadWrite, velto::os::Share::kDenyWrite);
  std::int32_t INDICE = 0;
  if (disk) {  // written in place: what reached it is looked at before it is closed
    const int rc = velto::WriteDictionary(output, queue, INDICE, idents).errorCode;
    output.flush();
    *out = disk->data_;
    output.close();
    return rc;
  }
  const int rc = velto::ExportDictionary(output, queue, INDICE, idents).errorCode;
  if (bytes) *out = bytes->contents();
  return rc;
}

// What must hold of any export, whatever went into it: each table (its FILE line at one of
// `tableLines`) has its IDENT line, its record and the two END lines, and its fields' IDENTs
// go up in file order.
void checkShape(std::string_view file, const std::vector<std::size_t>& tableLines) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < file.size()) {
    const std::size_t end = file.find("\r\n", pos);
    FUZZ_CHECK(end != std::string_view::npos, "the export does not end with CR LF");
    lines.push_back(file.substr(pos, end - pos));
    pos = end + 2;
  }
  FUZZ_CHECK(lines.size() >= 12, "%zu lines", lines.size());
  FUZZ_CHECK(file.substr(0, kExportOpening.size()) == kExportOpening, "opening lines");
  FUZZ_CHECK(file.substr(file.size() - kExportClosing.size()) == kExportClosing, "closing lines");
  for (std::size_t t = 0; t < tableLines.size(); ++t) {
    const std::size_t head = tableLines[t];
    // Its fields end at the record's END, before the empty line of the next table.
    const std::size_t end = t + 1 < tableLines.size() ? tableLines[t + 1] - 3 : lines.size() - 2;
    FUZZ_CHECK(head + 3 <= end && end + 2 <= lines.size(), "table %zu misplaced", t);
    FUZZ_CHECK(lines[head].substr(0, 8) == "globales", "table %zu: no FILE line", t);
    FUZZ_CHECK(lines[head + 1].substr(0, 10) == "!!> IDENT(", "table %zu: no IDENT", t);
    FUZZ_CHECK(lines[head - 1].empty(), "table %zu: no empty line before it", t);
    FUZZ_CHECK(lines[end] == kExportClosing.substr(0, 41), "table %zu: record not ended", t);
    std::int64_t last = 2;  // the file's own IDENT(2)
    for (std::size_t i = head + 3; i < end; ++i) {
      const std::string_view line = lines[i];
      if (line.substr(0, 10) == "!!> IDENT(") {
        std::int64_t n = 0;
        std::size_t d = 10;
        while (d < line.size() && d < 20 && line[d] >= '0' && line[d] <= '9') n = n * 10 + (line[d++] - '0');
        FUZZ_CHECK(d > 10, "line %zu has no number after IDENT(", i + 1);
        FUZZ_CHECK(n > last, "IDENT(%lld) after IDENT(%lld)", static_cast<long long>(n),
                   static_cast<long long>(last));
        last = n;
      }
    }
    // The entries end where the record's END begins: the last line before it ends an entry.
    if (end > head + 3) {
      FUZZ_CHECK(lines[end - 1].substr(0, 2) == "!!", "the last entry of table %zu does not end with a \"!!\" line", t);
    }
  }
}

// The lines a plain reading of the bytes gives, whole as the scan takes them, up to a Ctrl-Z;
// `ctrlZ` says one ended them.
std::vector<std::string> plainRecords(std::string_view bytes, bool* ctrlZ) {
  std::vector<std::string> records;
  std::size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] != 26) {
    velto::fuzz::PlainLine line = velto::fuzz::plainLine(bytes, pos, std::string::npos);
    records.emplace_back(clipped(line.text));
    pos = line.next;
  }
  *ctrlZ = pos < bytes.size();
  return records;
}

// Texts kept by place and texts copied must be the same texts; with a small read buffer the
// lines straddle refills, and the record ends as `record` does.
void checkCopiesAgree(std::string_view bytes, MiQueue& queue, const LineFile::Record& after) {
  LineFile::Record record;
  LineFile plain(record, 0, 2000);
  plain.attach(std::make_unique<PlainFile>(std::string(bytes)), velto::os::Access::kReadOnly,
               velto::os::Share::kDenyNone);
  MiQueue copies;
  velto::ScanState copyState;
  velto::ExtractGlobals(plain, copies, copyState);
  FUZZ_CHECK(!copies.hasSource(), "a file without a second handle became a source");
  FUZZ_CHECK(copies.itemCount() == queue.itemCount(), "copied: %d entries, by place: %d",
             copies.itemCount(), queue.itemCount());
  for (std::int32_t p = 1; p <= copies.itemCount(); ++p) {
    FUZZ_CHECK(copies.extraDataAt(p) == queue.extraDataAt(p), "entry %d: copy and place differ", p);
    FUZZ_CHECK(copies.namingLineAt(p) == queue.namingLineAt(p), "entry %d: naming lines differ", p);
  }
  FUZZ_CHECK(record.view() == after.view(), "the record differs with a small buffer");
}

// The verdict the scan kept of each entry is the judging of the entry as the list gives it,
// and every entry whose field key another entry shares is among those it found may.
void checkJudging(MiQueue& queue, const velto::ScanState& state) {
  std::vector<std::string> keys;
  for (std::int32_t p = 1; p <= queue.itemCount(); ++p) {
    const std::string label(queue.labelAt(p));
    const velto::Judgement fresh = velto::JudgeDeclaration(label, queue.namingLineAt(p));
    const velto::Judgement kept = state.judging.judgementAt(queue, p);
    FUZZ_CHECK(queue.judgementAt(p) != 0, "entry %d: the scan kept no verdict", p);
    FUZZ_CHECK(kept.form == fresh.form && kept.kinds == fresh.kinds && kept.detail == fresh.detail,
               "entry %d: the scan's verdict is not the entry's judging", p);
    const velto::FieldPlace place = velto::PlaceField(label);
    std::string key = std::string(place.prefix) + ":" + std::string(place.field);
    for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    keys.push_back(key);
  }
  // Every entry marked, the second fields are exactly the entries whose key another has.
  for (std::int32_t p = 1; p <= queue.itemCount(); ++p) queue.setTransAt(p, "SI");
  const velto::MarkedVerdicts verdicts(queue, state.judging);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool twin = std::count(keys.begin(), keys.end(), keys[i]) > 1;
    FUZZ_CHECK(verdicts.secondFieldAt(static_cast<std::int32_t>(i + 1)) == twin,
               "entry %zu: second field %d", i + 1, twin ? 1 : 0);
  }
  for (std::int32_t p = 1; p <= queue.itemCount(); ++p) queue.setTransAt(p, "");
}

// The list and the scan's counters are what the plain reading gives.
void checkEntries(MiQueue& queue, const velto::ScanState& state, const Scan& want) {
  FUZZ_CHECK(state.IDENTS == want.idents, "IDENTS %d, expected %d", state.IDENTS, want.idents);
  FUZZ_CHECK(state.FIN == want.fin, "FIN %d, expected %d", state.FIN, want.fin);
  FUZZ_CHECK(queue.itemCount() == static_cast<std::int32_t>(want.items.size()),
             "%d entries, expected %zu", queue.itemCount(), want.items.size());
  for (std::size_t i = 0; i < want.items.size(); ++i) {
    const std::int32_t p = static_cast<std::int32_t>(i + 1);
    FUZZ_CHECK(queue.variableAt(p) == want.items[i].variable, "entry %d: name", p);
    FUZZ_CHECK(queue.transAt(p) == "  ", "entry %d: marked by the scan", p);
    FUZZ_CHECK(queue.extraDataAt(p) == want.items[i].text, "entry %d: text differs", p);
    FUZZ_CHECK(queue.labelAt(p) == want.items[i].label, "entry %d: label", p);
    FUZZ_CHECK(queue.namingLineAt(p) == want.items[i].namingLine, "entry %d: naming line", p);
  }
  checkJudging(queue, state);
}

// Nothing marked, everything marked, every other entry marked: each export is the plain one,
// and on a disk that fills up somewhere inside it what reached the disk is its beginning.
void checkExports(MiQueue& queue, const Scan& want, std::string_view bytes) {
  const std::size_t n = want.items.size();
  for (int pattern = 0; pattern < 3; ++pattern) {
    std::vector<bool> marked(n);
    for (std::size_t i = 0; i < n; ++i) {
      marked[i] = pattern == 1 || (pattern == 2 && i % 2 == 0);
      queue.fetchItem(static_cast<std::int32_t>(i + 1));
      queue.MIQ_TRANS.assign(marked[i] ? "SI"sv : ""sv);
      FUZZ_CHECK(queue.storeItem(), "storeItem failed");
    }
    const Export model = plainExport(want, marked);
    const std::string& expected = model.text;
    std::string got;
    const int rc = write(queue, want.idents,
                         std::make_unique<velto::os::MemoryFile>("old contents\r\n"), &got);
    FUZZ_CHECK(rc == 0, "the writer failed with %d", rc);
    FUZZ_CHECK(got == expected, "pattern %d: the export differs (%zu bytes, expected %zu)",
               pattern, got.size(), expected.size());
    if (pattern == 0) {
      FUZZ_CHECK(got.size() == 315, "an export without entries of %zu bytes", got.size());
    }
    checkShape(got, model.tableLines);

    const std::size_t room =
        bytes.empty() ? 0
                      : (static_cast<unsigned char>(bytes[0]) * 7919u + bytes.size()) %
                            (expected.size() + 1);
    std::string partial;
    const int full = write(queue, want.idents, std::make_unique<SmallDisk>(room), &partial);
    if (room >= expected.size()) {
      FUZZ_CHECK(full == 0 && partial == expected, "an export that fits was not written whole");
    } else {
      FUZZ_CHECK(full == velto::os::kDiskFull, "a full disk gave %d, room %zu of %zu", full,
                 room, expected.size());
      FUZZ_CHECK(expected.compare(0, partial.size(), partial) == 0,
                 "what reached a full disk is not the beginning of the export");
    }
  }
}

// Whether `text` at `at` begins a name token (a letter or an underscore, then letters, digits,
// underscores and colons, with no such byte before it) that is one of `labels`, case ignored.
bool labelTokenAt(std::string_view text, std::size_t at, const std::vector<std::string>& labels) {
  auto nameByte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':';
  };
  if (at >= text.size() || (at > 0 && nameByte(text[at - 1])) || (text[at] >= '0' && text[at] <= '9') ||
      !nameByte(text[at]) || text[at] == ':') {
    return false;
  }
  std::size_t end = at;
  while (end < text.size() && nameByte(text[end])) ++end;
  std::string token(text.substr(at, end - at));
  for (char& c : token) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  for (std::string label : labels) {
    for (char& c : label) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (label == token) return true;
  }
  return false;
}

// OUTPUT.TXA of every entry marked differs from the export only by the stretches of the
// declarations that leave, taken out, and "GLO:" put in before name tokens that are the labels
// renamed: walked side by side, nothing else may differ.
void checkApplication(LineFile& input, MiQueue& queue, velto::ScanState& state,
                      std::string_view bytes) {
  if (!state.data.found()) return;
  for (std::int32_t p = 1; p <= queue.itemCount(); ++p) queue.setTransAt(p, "SI");
  velto::os::File& source = *input.osFile();
  int err = 0;
  velto::LabelSet declared = velto::ReadProgramDeclarations(source, state.data.end, &err);
  FUZZ_CHECK(err == 0, "reading the program's declarations failed with %d", err);
  state.judging.setProgramDeclarations(queue, std::move(declared));
  const velto::MarkedVerdicts verdicts(queue, state.judging);
  const velto::ApplicationPlan plan = velto::PlanApplication(queue, source, state.data, verdicts);
  FUZZ_CHECK(plan.renaming.readError == 0, "the renaming's read failed");
  FUZZ_CHECK(plan.renaming.declaredAgain.empty(), "a label declared again was to be renamed");
  std::string out;
  const velto::CopyResult copied = velto::CopyWithout(
      source, plan.leftOut, &plan.renaming, [&out](std::string_view b) {
        out.append(b);
        return 0;
      });
  FUZZ_CHECK(!copied.failed(), "the copy failed (changed %d)", copied.changed ? 1 : 0);
  // What leaves is what the judging lets leave, each with its lines whole.
  std::vector<velto::ByteRange> spans;
  for (std::int32_t p : plan.leaving.positions) spans.push_back(queue.spanAt(p));
  FUZZ_CHECK(velto::StretchesLeftOut(spans, state.data) == plan.leftOut, "the stretches left out");
  std::size_t i = 0, j = 0, inserted = 0;
  auto gone = plan.leftOut.begin();
  while (i < bytes.size() || j < out.size()) {
    if (gone != plan.leftOut.end() && static_cast<std::int64_t>(i) == gone->at) {
      FUZZ_CHECK(gone->end > gone->at && static_cast<std::size_t>(gone->end) <= bytes.size(),
                 "a stretch left out beyond the export");
      i = static_cast<std::size_t>(gone->end);
      ++gone;
      continue;
    }
    if (out.compare(j, 4, "GLO:") == 0 && labelTokenAt(bytes, i, plan.leaving.renamed)) {
      j += 4;
      ++inserted;
      continue;
    }
    FUZZ_CHECK(i < bytes.size() && j < out.size() && bytes[i] == out[j],
               "OUTPUT.TXA differs from the export at byte %zu of it (%zu of OUTPUT.TXA)", i, j);
    ++i;
    ++j;
  }
  FUZZ_CHECK(inserted == plan.renaming.insertAt.size(), "%zu prefixes put in, %zu found", inserted,
             plan.renaming.insertAt.size());
}

// The export written over the very file it was read from, every entry marked.
void checkExportOverItsSource(LineFile& input, MiQueue& queue, const Scan& want) {
  std::vector<bool> all(want.items.size(), true);
  for (std::int32_t p = 1; p <= queue.itemCount(); ++p) queue.setTransAt(p, "SI");
  {
    LineFile::Record record;
    LineFile self(record, 0, 2000);
    self.attach(input.osFile()->reopen(), velto::os::Access::kReadWrite,
                velto::os::Share::kDenyWrite);
    std::int32_t INDICE = 0;
    FUZZ_CHECK(!velto::WriteDictionary(self, queue, INDICE, want.idents).failed(),
               "writing over the source failed");
    self.close();
  }
  std::string over(static_cast<std::size_t>(input.osFile()->size()), '\0');
  std::size_t got = 0;
  input.osFile()->readAt(0, over.data(), over.size(), &got);
  FUZZ_CHECK(over == plainExport(want, all).text, "the export written over its source differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velto::fuzz::checkReader(bytes, 0);

  bool ctrlZ = false;
  const std::vector<std::string> records = plainRecords(bytes, &ctrlZ);
  const Scan want = plainScan(records, ctrlZ);

  LineFile::Record TXA_DATO;
  LineFile input(TXA_DATO, 1024000, 2000);
  input.attach(std::make_unique<velto::os::MemoryFile>(std::string(bytes)),
               velto::os::Access::kReadWrite, velto::os::Share::kDenyNone);
  MiQueue queue;
  velto::ScanState state;
  std::size_t redisplays = 0;
  auto count = [&] { ++redisplays; };
  velto::ExtractGlobals(input, queue, state, velto::Redisplay(count));
  // The record holds what it can of the last line.
  FUZZ_CHECK(TXA_DATO.clipped() == clipped(std::string_view(want.record).substr(0, LineFile::kRecordLength)),
             "the record after the scan differs");
  FUZZ_CHECK(queue.MIQ_EXTRADATA == want.itemText, "the item buffer's text after the scan");
  FUZZ_CHECK(queue.MIQ_VARIABLE.view() == want.variable, "the item buffer's name after the scan");
  FUZZ_CHECK(queue.sourceStatus() == 0, "the scan's source looks changed");
  FUZZ_CHECK(redisplays >= 1, "no redisplay at the end");

  checkCopiesAgree(bytes, queue, TXA_DATO);
  checkEntries(queue, state, want);
  checkExports(queue, want, bytes);
  checkApplication(input, queue, state, bytes);
  checkExportOverItsSource(input, queue, want);
  return 0;
}
