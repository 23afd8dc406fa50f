#include "convert/dictionary_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/extraction.h"
#include "os/os_file.h"
#include "convert/export_text_testing.h"
#include "convert/declaration_judging.h"
#include "text/ascii.h"
#include "convert/names_fixture_testing.h"

namespace velto {
namespace {

const std::string& kOpening = testing::kExportOpening;
const std::string& kClosing = testing::kExportClosing;

// A disk that takes `room` bytes and then fails every write as full.
class SmallDisk : public os::File {
 public:
  explicit SmallDisk(std::size_t room) : room_(room) {}
  std::int64_t size() override { return static_cast<std::int64_t>(data_.size()); }
  int readAt(std::int64_t, char*, std::size_t, std::size_t* got) override {
    *got = 0;
    return 0;
  }
  int append(const char* data, std::size_t n) override {
    if (data_.size() + n > room_) return os::kDiskFull;
    data_.append(data, n);
    return 0;
  }
  int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
    const auto at = static_cast<std::size_t>(offset);
    if (at + n > room_) return os::kDiskFull;
    if (data_.size() < at + n) data_.resize(at + n);
    data_.replace(at, n, data, n);
    return 0;
  }
  int truncate(std::int64_t size) override {
    if (static_cast<std::size_t>(size) < data_.size()) data_.resize(static_cast<std::size_t>(size));
    return 0;
  }
  int flush() override { return 0; }

 private:
  std::size_t room_;
  std::string data_;
};

// Output over a file in memory that already holds an older, longer export.
class Writer : public ::testing::Test {
 protected:
  Writer() : output(record, 1 << 12, 2000) {
    auto owned = std::make_unique<os::MemoryFile>(std::string(5000, 'o') + "\r\n");
    kept = owned->share();
    file = kept.get();
    output.attach(std::move(owned), os::Access::kReadWrite, os::Share::kDenyWrite);
  }
  void add(std::string_view text, std::string_view mark) {
    queue.MIQ_VARIABLE.assign(text.substr(0, text.find('\r')));
    queue.MIQ_TRANS.assign(mark);
    queue.MIQ_EXTRADATA.assign(text);
    ASSERT_TRUE(queue.appendItem());
  }
  // An export closes the file: a second one opens it again, as the next Listo would.
  int write() {
    if (!output.isOpen()) output.attach(file->share(), os::Access::kReadWrite, os::Share::kDenyWrite);
    return ExportDictionary(output, queue, INDICE, IDENTS).errorCode;
  }

  LineFile::Record record;
  LineFile output;
  std::unique_ptr<os::MemoryFile> kept;  // the bytes, after the export has closed its handle
  os::MemoryFile* file;
  MiQueue queue;
  std::int32_t INDICE = 0;
  std::int32_t IDENTS = 3;  // as the scan of these entries would have left it
};

TEST_F(Writer, WorkedExampleBothMarked) {
  add("Contador LONG\r\n!!> IDENT(3)", "SI");
  add("Nombre STRING(30)\r\n!!> IDENT(4)", "SI");
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(file->contents(), kOpening +
                                  "Contador LONG\r\n!!> IDENT(3)\r\n"
                                  "Nombre STRING(30)\r\n!!> IDENT(4)\r\n" +
                                  kClosing);
  EXPECT_EQ(file->contents().size(), 377u);
  EXPECT_EQ(INDICE, 3);
}

TEST_F(Writer, WorkedExampleSecondUnmarked) {
  add("Contador LONG\r\n!!> IDENT(3)", "SI");
  add("Nombre STRING(30)\r\n!!> IDENT(4)", "");
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(file->contents(), kOpening + "Contador LONG\r\n!!> IDENT(3)\r\n" + kClosing);
  EXPECT_EQ(file->contents().size(), 344u);
}

TEST_F(Writer, NothingMarkedGivesTheTwelveFixedLines) {
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(file->contents(), kOpening + kClosing);
  EXPECT_EQ(file->contents().size(), 315u);
  for (const char* mark : {"", "si", "Si", "S", " S", "XX", "NO"}) {
    add("A LONG\r\n!!> IDENT(3)", mark);
  }
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(file->contents().size(), 315u) << "only \"SI\" marks an entry";
}

TEST_F(Writer, ListOrderAfterASortWithGaps) {
  add("Zeta LONG\r\n!!> IDENT(3)", "SI");
  add("alfa LONG\r\n!!> IDENT(4)", "SI");
  add("Beta LONG\r\n!!> IDENT(5)", "SI");
  add("Gamma LONG\r\n!!> IDENT(6)", "");
  queue.sortItems();
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(file->contents(), kOpening +
                                  "Beta LONG\r\n!!> IDENT(5)\r\n"
                                  "Zeta LONG\r\n!!> IDENT(3)\r\n"
                                  "alfa LONG\r\n!!> IDENT(4)\r\n" +
                                  kClosing);
}

TEST_F(Writer, AnEntryLongerThanTheRecordIsWrittenWhole) {
  std::string big = "GLO:Grande GROUP";
  for (int i = 0; i < 100; ++i) big += "\r\nCampo" + std::to_string(i) + "   STRING(20)";
  big += "\r\n   END\r\n!!> IDENT(3)";
  ASSERT_GT(big.size(), 2000u);
  add(big, "SI");
  add("B LONG\r\n!!> IDENT(4)", "SI");
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(file->contents(), kOpening + big + "\r\nB LONG\r\n!!> IDENT(4)\r\n" + kClosing);
}

TEST_F(Writer, EmptyLinesInsideAnEntryStay) {
  add("A LONG\r\n\r\n!!> IDENT(3)", "SI");
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(file->contents(), kOpening + "A LONG\r\n\r\n!!> IDENT(3)\r\n" + kClosing);
}

TEST_F(Writer, ReadOnlyOutputIsLeftAloneAndSaysSo) {
  output.attach(std::make_unique<os::MemoryFile>("old export\r\n"), os::Access::kReadOnly,
                os::Share::kDenyWrite);
  add("A LONG\r\n!!> IDENT(3)", "SI");
  EXPECT_EQ(write(), os::kAccessDenied);
}

TEST_F(Writer, FailingDiskIsReported) {
  file->failWritesWith(os::kDiskFull);
  add("A LONG\r\n!!> IDENT(3)", "SI");
  EXPECT_EQ(write(), os::kDiskFull);
}

// A disk that fills up after the first few lines: the write fails and says so, whatever the
// buffering kept back, and closing the file does not hide it.
TEST_F(Writer, DiskFillingUpMidway) {
  class FillingDisk : public os::MemoryFile {
   public:
    int append(const char* data, std::size_t n) override {
      if (written_ + n > 100) return os::kDiskFull;
      written_ += n;
      return MemoryFile::append(data, n);
    }
    int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
      if (static_cast<std::size_t>(offset) + n > 100) return os::kDiskFull;
      return MemoryFile::writeAt(offset, data, n);
    }

    // The new export goes beside the old one, on the same disk.
    int createReplacement(std::unique_ptr<os::File>* out) override {
      *out = std::make_unique<FillingDisk>();
      return os::kNoError;
    }

   private:
    std::size_t written_ = 0;
  };
  add("GLO:Contador             LONG\r\n!!> IDENT(3)", "SI");
  add("GLO:Nombre STRING(60)\r\n!!> IDENT(4)", "SI");
  output.attach(std::make_unique<FillingDisk>(), os::Access::kReadWrite, os::Share::kDenyWrite);
  EXPECT_EQ(WriteDictionary(output, queue, INDICE, 5).errorCode, os::kDiskFull);
  EXPECT_EQ(output.close(), os::kDiskFull) << "closing must not hide the failed write";
}

// The disk fills up at different points: in the opening lines, among the entries, in the last
// buffered bytes that only the final flush writes out. Every one is reported.
TEST_F(Writer, DiskFullAnywhereIsReported) {
  for (int i = 0; i < 200; ++i) add("GLO:V" + std::to_string(i) + " LONG\r\n!!> IDENT(3)", "SI");
  ASSERT_EQ(write(), 0);
  const std::size_t total = file->contents().size();
  ASSERT_GT(total, 3 * 2000u) << "the writes must pass through the buffer more than once";
  for (std::size_t room : {std::size_t{0}, std::size_t{100}, total / 2, total - 1}) {
    output.attach(std::make_unique<SmallDisk>(room), os::Access::kReadWrite, os::Share::kDenyWrite);
    EXPECT_EQ(write(), os::kDiskFull) << room;
  }
}

// The export of `queue` into a new file in memory: its bytes, or a failure of the test and
// "export failed". The loop index ends in *INDICE when asked for.
std::string exportInMemory(MiQueue& queue, std::int32_t IDENTS, std::int32_t* INDICE = nullptr,
                           const Judging* judging = nullptr, const EntryTold& told = {}) {
  LineFile::Record out;
  LineFile output(out, 1 << 12, 2000);
  auto owned = std::make_unique<os::MemoryFile>();
  const std::unique_ptr<os::MemoryFile> file = owned->share();
  output.attach(std::move(owned), os::Access::kReadWrite, os::Share::kDenyWrite);
  std::int32_t index = 0;
  const int err = ExportDictionary(output, queue, index, IDENTS, judging, told).errorCode;
  if (INDICE) *INDICE = index;
  if (err != 0) {
    ADD_FAILURE() << "export failed with " << err;
    return "export failed";
  }
  return file->contents();
}

// Whatever the declarations and their line ends, an export of every entry holds every data
// line of the global section in file order, renumbered and without trailing spaces. (Their labels have no prefix
// of a table, which the line naming an entry would lose: LabelsLoseThePrefixOfTheirTable.)
TEST(RoundTrip, ExportOfAllEntriesHoldsEveryLineInOrder) {
  std::mt19937 random(20130328);
  const std::vector<std::string> pieces = {"[SCREENCONTROLS]",
                                           "! PROMPT('Nº:'),USE(?GLO:N:Prompt)",
                                           "[REPORTCONTROLS]",
                                           "! STRING(@n-14),USE(GLO:N)",
                                           "",
                                           "   END",
                                           "Compa\xf1ia STRING(20)   ",
                                           "Grupo GROUP,PRE(GRP)",
                                           "! IDENT(77) in a comment"};
  for (int round = 0; round < 30; ++round) {
    // Lines end with CR LF, with LF alone, or with either from line to line; the export's
    // with CR LF.
    const int ends = round % 3;
    auto end = [&] { return ends == 0 || (ends == 2 && random() % 2) ? "\r\n" : "\n"; };
    std::string input = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
    std::string expected;
    std::int32_t next = 3;
    const int items = static_cast<int>(random() % 40);
    // A group and what it holds, up to the attributes after its END, are one entry.
    int entries = 0;
    int depth = 0;
    for (int i = 0; i < items; ++i) {
      const int lines = static_cast<int>(random() % 8);
      for (int l = 0; l < lines; ++l) {
        std::string line = pieces[random() % pieces.size()];
        // Lines longer than a record come out whole.
        if (random() % 10 == 0) line = std::string(1000 + random() % 5000, 'L');
        if (line.find(" GROUP,") != std::string::npos) ++depth;
        if (line == "   END" && depth > 0) --depth;
        input += line + end();
        std::string seen = line;
        if (seen.find("IDENT(") != std::string::npos) {
          seen = seen.substr(0, 10) + std::to_string(next++) + seen.substr(seen.find(')'));
        }
        expected += std::string(clip(seen)) + "\r\n";
      }
      input += "!!> IDENT(" + std::to_string(random() % 1000) + "),PROMPT('x')" + end();
      expected += "!!> IDENT(" + std::to_string(next++) + "),PROMPT('x')\r\n";
      if (depth == 0) ++entries;
    }
    if (depth > 0) ++entries;  // a group still open keeps its lines up to its last "!!" line
    input += "[PROMPTS]\r\nB LONG\r\n!!> IDENT(1)\r\n";

    LineFile::Record in;
    LineFile txa(in, 1 << 12, 2000);
    txa.attach(std::make_unique<os::MemoryFile>(input), os::Access::kReadWrite,
               os::Share::kDenyNone);
    MiQueue queue;
    ScanState state;
    ExtractGlobals(txa, queue, state);
    ASSERT_EQ(queue.itemCount(), entries);
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
      queue.fetchItem(i);
      queue.MIQ_TRANS.assign("SI");
      queue.storeItem();
    }

    EXPECT_EQ(exportInMemory(queue, state.IDENTS), kOpening + expected + kClosing)
        << "round " << round;
  }
}

// A scan whose texts the list keeps by place in an export the test can change afterwards,
// as another program would, everything marked.
struct PlacedScan {
  explicit PlacedScan(const std::string& input, std::string name = {}) : txa(in, 1 << 12, 2000) {
    auto owned = std::make_unique<os::MemoryFile>(input);
    source = owned.get();
    txa.attach(std::move(owned), os::Access::kReadWrite, os::Share::kDenyNone, std::move(name));
    ExtractGlobals(txa, queue, state);
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) queue.setTransAt(i, "SI");
  }
  LineFile::Record in;
  LineFile txa;
  os::MemoryFile* source;
  MiQueue queue;
  ScanState state;
};

const std::string kTwoDeclarations =
    "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\nA LONG\r\n!!> IDENT(7)\r\n"
    "B STRING(20)\r\n!!> IDENT(8)\r\n[PROMPTS]\r\n";
const std::string kTwoExported = "A LONG\r\n!!> IDENT(3)\r\nB STRING(20)\r\n!!> IDENT(4)\r\n";

// An export whose second handles count the reads made through them: the list's reads of
// the texts it keeps by place.
class CountedReads : public os::MemoryFile {
 public:
  CountedReads(std::string contents, std::shared_ptr<int> reads)
      : MemoryFile(std::move(contents)), reads_(std::move(reads)) {}
  std::unique_ptr<os::File> reopen() override {
    struct Counted : os::File {
      std::unique_ptr<os::MemoryFile> file;
      std::shared_ptr<int> reads;
      std::int64_t size() override { return file->size(); }
      int readAt(std::int64_t at, char* to, std::size_t n, std::size_t* got) override {
        ++*reads;
        return file->readAt(at, to, n, got);
      }
      int append(const char*, std::size_t) override { return os::kWriteFault; }
      int writeAt(std::int64_t, const char*, std::size_t) override { return os::kWriteFault; }
      int truncate(std::int64_t) override { return os::kWriteFault; }
      int flush() override { return 0; }
      os::Stamp stamp() override { return file->stamp(); }
    };
    auto counted = std::make_unique<Counted>();
    counted->file = share();
    counted->reads = reads_;
    return counted;
  }

 private:
  std::shared_ptr<int> reads_;
};

// A sorted list is written in its order from one reading of the export in the export's own
// order: the texts are not read one at a time all over the file (which a system that serves
// each read through a server takes seconds for), and each is still checked against what the
// scan read.
TEST_F(Writer, ASortedListIsWrittenFromOneReadingInTheFilesOrder) {
  std::string input = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  std::string sorted;
  constexpr int kCount = 3000;
  for (int i = 0; i < kCount; ++i) {
    // Labels in the reverse of their order in the file: the list's read-ahead, which serves
    // the texts that follow the one read, serves none of them.
    const std::string label = "GLO:V" + std::to_string(100000 + kCount - i);
    input += label + " STRING(20)\r\n!!> IDENT(" + std::to_string(i) + "),PROMPT('x')\r\n";
    sorted.insert(0, label.substr(4) + " STRING(20)\r\n!!> IDENT(" + std::to_string(i + 3) +
                         "),PROMPT('x')\r\n");
  }
  input += "[PROMPTS]\r\n";
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed since the scan" : "as read");
    auto reads = std::make_shared<int>(0);
    LineFile::Record in;
    LineFile txa(in, 1 << 16, 2000);
    auto owned = std::make_unique<CountedReads>(input, reads);
    CountedReads* source = owned.get();
    txa.attach(std::move(owned), os::Access::kReadWrite, os::Share::kDenyNone);
    MiQueue list;
    ScanState state;
    ExtractGlobals(txa, list, state);
    ASSERT_EQ(list.itemCount(), kCount);
    for (std::int32_t i = 1; i <= kCount; ++i) list.setTransAt(i, "SI");
    list.sortItems();
    if (changed) source->writeAt(static_cast<std::int64_t>(input.size() / 2), "#", 1);
    *reads = 0;
    if (!output.isOpen()) output.attach(file->share(), os::Access::kReadWrite, os::Share::kDenyWrite);
    const ExportResult result = ExportDictionary(output, list, INDICE, state.IDENTS);
    EXPECT_LE(*reads, 3);
    if (changed) {
      EXPECT_EQ(result.failure, ExportResult::Failure::kSourceChanged);
      continue;
    }
    EXPECT_EQ(result.errorCode, 0);
    EXPECT_EQ(file->contents(), kOpening + sorted + kClosing);
    // Held only for the export.
    list.forgetSourceReads();
    *reads = 0;
    EXPECT_NE(list.namingLineAt(1), "");
    EXPECT_EQ(*reads, 1);
  }
}

TEST_F(Writer, TextsKeptByPlaceAreWrittenAsRead) {
  PlacedScan scan(kTwoDeclarations);
  ASSERT_TRUE(scan.queue.hasSource());
  scan.queue.MIQ_EXTRADATA = "kept";
  EXPECT_EQ(ExportDictionary(output, scan.queue, INDICE, scan.state.IDENTS).errorCode, 0);
  EXPECT_EQ(file->contents(), kOpening + kTwoExported + kClosing);
  EXPECT_EQ(scan.queue.MIQ_EXTRADATA, "kept") << "the texts do not pass through the item buffer";
}

// Declarations far longer than the list's read-back buffer, before and after their renumbered
// line, come out whole and in order, however the pieces fall.
TEST_F(Writer, LongTextsKeptByPlaceAreWrittenWhole) {
  std::string input = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  std::string expected;
  std::int32_t number = 3;
  for (int lines : {4000, 3277, 1, 9000}) {  // about 150 to 330 KB on each side
    std::string item;
    for (int i = 0; i < lines; ++i) item += "Campo" + std::to_string(i) + " STRING(20)\r\n";
    std::string after;
    for (int i = 0; i < lines; ++i) after += "   ! despues " + std::to_string(i) + "\r\n";
    input += item + "GLO:X LONG,IDENT(99)),OVER\r\n" + after + "!! fin\r\n";
    // The first ten characters, the number, the line from its first ")".
    expected += item + "GLO:X LONG" + std::to_string(number++) + ")),OVER\r\n" + after + "!! fin\r\n";
  }
  input += "[PROMPTS]\r\n";
  PlacedScan scan(input);
  ASSERT_TRUE(scan.queue.hasSource());
  ASSERT_EQ(scan.queue.itemCount(), 4);
  EXPECT_EQ(ExportDictionary(output, scan.queue, INDICE, scan.state.IDENTS).errorCode, 0);
  // Compared as a whole, not printed: the texts run to megabytes.
  EXPECT_TRUE(file->contents() == kOpening + expected + kClosing);
  // The same texts read back whole.
  std::string whole;
  for (std::int32_t i = 1; i <= 4; ++i) whole += scan.queue.extraDataAt(i) + "\r\n";
  EXPECT_TRUE(whole == expected);
}

// Someone changed the export after it was read. What counts is whether the marked texts
// are still the bytes that were read: if one is not, nothing is written and OUTPUT.TXD keeps
// what it had (the notice says why: see ProcesarTest); lines added, or a change to a text
// nobody marked, leave the export as good as it was.
TEST_F(Writer, AnExportChangedSinceTheScanIsJudgedByTheMarkedTexts) {
  const std::string& in = kTwoDeclarations;
  const std::size_t b = in.find("B STRING(20)");
  std::string bChanged = in, aChanged = in, renumbered = in;
  bChanged.replace(b, 12, "B STRING(21)");
  aChanged.replace(in.find("A LONG"), 6, "A BYTE");
  renumbered.replace(in.find("!!> IDENT(7)"), 12, "!!> IDENT(9)");
  const struct {
    const char* what;
    std::string changed;
    bool markB;  // only A is marked otherwise
    int expected;
  } cases[] = {
      {"cut short", in.substr(0, 40), false, os::kFileChanged},
      {"every byte written over", std::string(in.size(), 'x'), false, os::kFileChanged},
      {"emptied", std::string(), false, os::kFileChanged},
      {"a marked text changed, same length", aChanged, false, os::kFileChanged},
      {"lines added at the end", in + "[END]\r\nmore\r\n", true, 0},
      {"an unmarked text changed", bChanged, false, 0},
      {"only a marked text's old number changed", renumbered, false, os::kFileChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlacedScan scan(in);
    scan.queue.setTransAt(2, c.markB ? "SI" : "");
    scan.source->replaceContents(c.changed);
    if (!output.isOpen()) output.attach(file->share(), os::Access::kReadWrite, os::Share::kDenyWrite);
    const std::string before = file->contents();
    EXPECT_EQ(ExportDictionary(output, scan.queue, INDICE, scan.state.IDENTS).errorCode, c.expected);
    if (c.expected) {
      EXPECT_EQ(file->contents(), before);
    } else {
      EXPECT_EQ(file->contents(), kOpening + (c.markB ? kTwoExported : "A LONG\r\n!!> IDENT(3)\r\n") +
                                     kClosing);
    }
  }
}

// Each failure names the file it concerns as the file was opened: OUTPUT.TXD for a write that
// fails, the export for a marked text that is no longer as it was read, told before the export
// and while it writes. A success names none.
TEST_F(Writer, EachFailureNamesTheFileItConcerns) {
  PlacedScan scan(kTwoDeclarations, "app.txa");
  const auto exportNow = [&] {
    output.attach(file->share(), os::Access::kReadWrite, os::Share::kDenyWrite, "result.txd");
    return ExportDictionary(output, scan.queue, INDICE, scan.state.IDENTS);
  };
  const ExportResult written = exportNow();
  EXPECT_FALSE(written.failed());
  EXPECT_EQ(written.fileName, "");

  file->failWritesWith(os::kDiskFull);
  const ExportResult full = exportNow();
  EXPECT_EQ(full.failure, ExportResult::Failure::kWrite);
  EXPECT_EQ(full.fileName, "result.txd");
  file->failWritesWith(0);

  EXPECT_EQ(CheckMarkedSource(scan.queue, scan.txa).fileName, "");
  scan.source->replaceContents(std::string(kTwoDeclarations.size(), 'x'));
  const ExportResult checked = CheckMarkedSource(scan.queue, scan.txa);
  EXPECT_EQ(checked.failure, ExportResult::Failure::kSourceChanged);
  EXPECT_EQ(checked.fileName, "app.txa");
  const ExportResult changed = exportNow();
  EXPECT_EQ(changed.failure, ExportResult::Failure::kSourceChanged);
  EXPECT_EQ(changed.fileName, "app.txa");
}

// Everything written, but the new file cannot be put in the old one's place (another program
// took the file in the moment between): a failed write, the old contents kept.
TEST_F(Writer, ASwapThatFailsIsAFailedWrite) {
  class RefusingSwap : public os::MemoryFile {
   public:
    using MemoryFile::MemoryFile;
    int replaceWith(std::unique_ptr<os::File>) override { return os::kAccessDenied; }
  };
  auto owned = std::make_unique<RefusingSwap>("the old export\r\n");
  const std::unique_ptr<os::MemoryFile> bytes = owned->share();
  output.attach(std::move(owned), os::Access::kReadWrite, os::Share::kDenyWrite);
  add("A LONG\r\n!!> IDENT(3)", "SI");
  const ExportResult result = ExportDictionary(output, queue, INDICE, IDENTS);
  EXPECT_EQ(result.failure, ExportResult::Failure::kWrite);
  EXPECT_EQ(result.errorCode, os::kAccessDenied);
  EXPECT_EQ(bytes->contents(), "the old export\r\n");
  EXPECT_FALSE(output.isOpen());
}

// Declarations as real exports label them, every one marked: GLO: goes (in any case) from the
// label of the line that names an entry, and only there; another prefix takes its entries to
// a table of its own after globales, in the order its first one comes in the list, named as
// that one spells it, its IDENT after the export's last. Sorted, the tables come in another
// order and one is spelt otherwise.
TEST(WriterNames, LabelsLoseThePrefixOfTheirTable) {
  const auto& all = testing::kNamedDeclarations;
  auto entries = [](const std::vector<std::size_t>& order, const std::string& table) {
    const auto& named = testing::kNamedDeclarations;
    std::string text;
    for (std::size_t i : order) {
      if (ascii::sameIgnoringCase(named[i].table, table)) text += named[i].written + "\r\n";
    }
    return text;
  };
  // What is told as it is written, in the same order: each entry's findings.
  auto findings = [](const std::vector<std::size_t>& order, const std::vector<std::string>& tables) {
    const auto& named = testing::kNamedDeclarations;
    std::vector<std::string> told;
    for (const std::string& table : tables) {
      for (std::size_t i : order) {
        if (!ascii::sameIgnoringCase(named[i].table, table)) continue;
        told.insert(told.end(), named[i].findings.begin(), named[i].findings.end());
      }
    }
    return told;
  };
  auto head = [](const std::string& prefix, int ident) {
    return "\r\nglobales_" + prefix + " FILE,DRIVER('TOPSPEED'),PRE(" + prefix +
           "),CREATE,THREAD\r\n!!> IDENT(" + std::to_string(ident) +
           "),USAGE(Global)\r\nRecord                   RECORD\r\n";
  };
  const std::vector<std::size_t> fileOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // By the rows' 20 characters, byte by byte.
  const std::vector<std::size_t> sorted = {7, 10, 5, 13, 3, 0, 14, 6, 1, 9, 15, 11, 12, 2, 4, 8};
  struct Case {
    const char* what;
    bool sort;
    std::string expected;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"file order", false,
       kOpening + entries(fileOrder, "") + kClosing + head("glot", 23) +
           entries(fileOrder, "GLOT") + kClosing + head("ALQ", 24) + entries(fileOrder, "ALQ") +
           kClosing,
       findings(fileOrder, {"", "GLOT", "ALQ"})},
      {"sorted", true,
       kOpening + entries(sorted, "") + kClosing + head("ALQ", 23) + entries(sorted, "ALQ") +
           kClosing + head("GLOT", 24) + entries(sorted, "GLOT") + kClosing,
       findings(sorted, {"", "ALQ", "GLOT"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlacedScan scan(testing::namedExport());
    ASSERT_EQ(scan.queue.itemCount(), static_cast<std::int32_t>(all.size()));
    ASSERT_EQ(scan.state.IDENTS, testing::kNamedNextIdent);
    if (c.sort) scan.queue.sortItems();
    // Each entry with a finding is told as it is written, with its label as the list gives it.
    std::vector<std::string> told;
    std::int32_t INDICE = 0;
    EXPECT_EQ(exportInMemory(scan.queue, scan.state.IDENTS, &INDICE, &scan.state.judging,
                             [&](std::int32_t position, std::string_view label,
                                 const std::vector<Finding>& found) {
                               EXPECT_EQ(label, scan.queue.labelAt(position));
                               for (const Finding& f : found) {
                                 told.push_back(std::string(label) + ": " + f.text);
                               }
                             }),
              c.expected);
    EXPECT_EQ(told, c.told);
    // Without the scan's judging, each entry is judged as it is written: the same.
    told.clear();
    EXPECT_EQ(exportInMemory(scan.queue, scan.state.IDENTS, nullptr, nullptr,
                             [&](std::int32_t, std::string_view label,
                                 const std::vector<Finding>& found) {
                               for (const Finding& f : found) {
                                 told.push_back(std::string(label) + ": " + f.text);
                               }
                             }),
              c.expected);
    EXPECT_EQ(told, c.told);
    // The list keeps the labels as the export has them.
    EXPECT_EQ(scan.queue.labelAt(c.sort ? 6 : 1), "GLO:Pathname");
  }
}

// The prefix comes off, and the naming line is told, however the text comes: in one piece
// with the line before its renumbered number, as a copy the old renumbering made of a line
// that held IDENT(, or in pieces of a text longer than the list reads back at once. What is
// written is the list's own text less the prefix.
TEST(WriterNames, ThePrefixGoesWhereverThePiecesFall) {
  std::string members;
  for (int i = 0; i < 20000; ++i) members += "   Campo" + std::to_string(i) + " STRING(20)\r\n";
  const std::string input = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
                            "GLO:Plain                LONG\r\n!!> IDENT(7)\r\n"
                            "GLO:Numbered LONG,IDENT(8)),OVER\r\n!!> IDENT(10)\r\n"
                            "GLO:Big GROUP,PRE(B)\r\n" +
                            members + "   END\r\n!!> IDENT(9)\r\n[PROMPTS]\r\n";
  PlacedScan scan(input);
  ASSERT_TRUE(scan.queue.hasSource());
  ASSERT_EQ(scan.queue.itemCount(), 3);
  std::string expected;
  for (std::int32_t i = 1; i <= 3; ++i) {
    std::string text = scan.queue.extraDataAt(i);
    const std::size_t at = scan.queue.namingLineOffsetAt(i);
    ASSERT_EQ(text.compare(at, 4, "GLO:"), 0) << i;
    expected += text.erase(at, 4) + "\r\n";
  }
  ASSERT_GT(expected.size(), std::size_t{3} << 17) << "the group must come in pieces";
  const Judging* const judgings[] = {&scan.state.judging, nullptr};
  for (const Judging* judging : judgings) {
    std::vector<std::string> told;
    const std::string written =
        exportInMemory(scan.queue, scan.state.IDENTS, nullptr, judging,
                       [&](std::int32_t, std::string_view label, const std::vector<Finding>& found) {
                         for (const Finding& f : found) told.push_back(std::string(label) + ": " + f.text);
                       });
    // Compared as a whole, not printed: the group runs to half a megabyte.
    EXPECT_TRUE(written == kOpening + expected + kClosing);
    // The renumbered line names its entry as it is written: its old number's ")" ends the label.
    EXPECT_EQ(told, (std::vector<std::string>{"GLO:Number4)),OVER: has no type"}));
  }
}

// Entries copied into the list rather than kept by place, and only some marked: an unmarked
// prefix makes no table, the one marked takes the first table's IDENT, and globales comes
// first also when it has no field.
TEST(WriterNames, CopiedEntriesAndSomeMarked) {
  MiQueue queue;
  auto add = [&queue](std::string_view text, std::size_t namingLine, const char* mark) {
    queue.MIQ_VARIABLE.assign(text.substr(namingLine, text.find('\r', namingLine) - namingLine));
    queue.MIQ_TRANS.assign(mark);
    queue.MIQ_EXTRADATA.assign(text);
    queue.namingLineStart = namingLine;
    ASSERT_TRUE(queue.appendItem());
  };
  add("! GLO:Contador: a comment\r\nGLO:Contador LONG\r\n!!> IDENT(3)", 27, "SI");
  add("GLOT:A LONG\r\n!!> IDENT(4)", 0, "");
  add("GSCV:B LONG\r\n!!> IDENT(5)", 0, "SI");
  add("GLO:C:D LONG\r\n!!> IDENT(6)", 0, "SI");
  std::int32_t INDICE = 0;
  EXPECT_EQ(exportInMemory(queue, 7, &INDICE),
            kOpening + "! GLO:Contador: a comment\r\nContador LONG\r\n!!> IDENT(3)\r\n"
                       "GLO:C:D LONG\r\n!!> IDENT(6)\r\n" + kClosing +
                "\r\nglobales_GSCV FILE,DRIVER('TOPSPEED'),PRE(GSCV),CREATE,THREAD\r\n"
                "!!> IDENT(7),USAGE(Global)\r\nRecord                   RECORD\r\n"
                "B LONG\r\n!!> IDENT(5)\r\n" + kClosing);
  EXPECT_EQ(INDICE, 5);
  EXPECT_EQ(queue.extraDataAt(1), "! GLO:Contador: a comment\r\nGLO:Contador LONG\r\n!!> IDENT(3)")
      << "the list keeps the label";

  // Only a table of another prefix marked: globales still comes first, without fields.
  queue.setTransAt(1, "");
  queue.setTransAt(4, "");
  EXPECT_EQ(exportInMemory(queue, 7),
            kOpening + kClosing +
                "\r\nglobales_GSCV FILE,DRIVER('TOPSPEED'),PRE(GSCV),CREATE,THREAD\r\n"
                "!!> IDENT(7),USAGE(Global)\r\nRecord                   RECORD\r\n"
                "B LONG\r\n!!> IDENT(5)\r\n" + kClosing);
}

// Two things the dictionary wants otherwise than the application has them: a plain label's own
// control lines name the global the generator declares, GLO:LABEL, and a global's EXTERNAL
// and DLL go (the generator adds them where the application asks for them). Both however the
// text is kept: by place, as a copy (a tab), in pieces (a long group), line ends LF alone.
TEST(WriterNames, WhatTheDictionaryWantsOtherwise) {
  std::string members, membersOut;
  for (int i = 0; i < 20000; ++i) members += "Campo" + std::to_string(i) + " STRING(20)\r\n";
  const std::string input =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
      "[SCREENCONTROLS]\r\n! PROMPT('Root:'),USE(?szRoot:Prompt)\r\n! ENTRY(@s255),USE(szRoot)\r\n"
      "[REPORTCONTROLS]\r\n! STRING(@s255),USE(SZROOT),MSG('szRoot')\r\n"
      "szRoot                   CSTRING(256)\r\n!!> IDENT(1),PROMPT('szRoot:')\r\n"
      "GLO:Contador             LONG,EXTERNAL,DLL(dll_mode)\r\n!!> IDENT(2)\r\n"
      "[SCREENCONTROLS]\r\n! ENTRY(@n9),USE(Total)\r\n"
      "Total\tLONG,DLL(1),EXTERNAL,THREAD\r\n!!> IDENT(3)\r\n"
      "GLOT:Ext                 LONG,EXTERNAL\r\n!!> IDENT(4)\r\n"
      "[SCREENCONTROLS]\r\n! ENTRY(@s20),USE(Big)\r\n"
      "GLO:Big GROUP,PRE(B),EXTERNAL,DLL(dll_mode)\r\n" + members + "   END\r\n!!> IDENT(5)\r\n"
      "[SCREENCONTROLS]\r\n! ENTRY(@s20),USE(Plain)\r\n"
      "Plain GROUP,PRE(P)\r\n" + members + "   END\r\n!!> IDENT(6)\r\n"
      "[PROMPTS]\r\n";
  const std::string expected =
      kOpening +
      "[SCREENCONTROLS]\r\n! PROMPT('Root:'),USE(?GLO:szRoot:Prompt)\r\n"
      "! ENTRY(@s255),USE(GLO:szRoot)\r\n[REPORTCONTROLS]\r\n"
      "! STRING(@s255),USE(GLO:SZROOT),MSG('szRoot')\r\n"
      "szRoot                   CSTRING(256)\r\n!!> IDENT(3),PROMPT('szRoot:')\r\n"
      "Contador             LONG\r\n!!> IDENT(4)\r\n"
      "[SCREENCONTROLS]\r\n! ENTRY(@n9),USE(GLO:Total)\r\n"
      "Total   LONG,THREAD\r\n!!> IDENT(5)\r\n"
      "[SCREENCONTROLS]\r\n! ENTRY(@s20),USE(Big)\r\n"
      "Big GROUP,PRE(B)\r\n" + members + "   END\r\n!!> IDENT(7)\r\n"
      "[SCREENCONTROLS]\r\n! ENTRY(@s20),USE(GLO:Plain)\r\n"
      "Plain GROUP,PRE(P)\r\n" + members + "   END\r\n!!> IDENT(8)\r\n" + kClosing +
      "\r\nglobales_GLOT FILE,DRIVER('TOPSPEED'),PRE(GLOT),CREATE,THREAD\r\n"
      "!!> IDENT(9),USAGE(Global)\r\nRecord                   RECORD\r\n"
      "Ext                 LONG\r\n!!> IDENT(6)\r\n" + kClosing;
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    std::string text = input;
    if (end[0] == '\n') {
      for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    }
    PlacedScan scan(text);
    ASSERT_EQ(scan.queue.itemCount(), 6);
    // Each is judged by its naming line as the export has it, EXTERNAL and all, and told in
    // the order of OUTPUT.TXD.
    std::vector<std::string> told;
    const std::string written =
        exportInMemory(scan.queue, scan.state.IDENTS, nullptr, &scan.state.judging,
                       [&](std::int32_t, std::string_view label, const std::vector<Finding>& found) {
                         for (const Finding& f : found) {
                           told.push_back(std::string(label) + ": " + f.text);
                         }
                       });
    EXPECT_TRUE(written == expected) << written.substr(0, 1200);
    const std::string renamed = "; its uses are renamed in OUTPUT.TXA";
    const std::string external =
        "is EXTERNAL: the dictionary declares it external only where the application asks "
        "for external global data";
    EXPECT_EQ(told, (std::vector<std::string>{
                        "szRoot: will be declared GLO:szRoot" + renamed,
                        "GLO:Contador: " + external,
                        "Total: will be declared GLO:Total" + renamed, "Total: " + external,
                        "GLO:Big: " + external, "Plain: will be declared GLO:Plain" + renamed,
                        "GLOT:Ext: " + external}));
  }
}

// The export written over the very file it is made from: the texts are copied out first.
TEST(WriterSource, WritingOverItsOwnExportCopiesTheTextsFirst) {
  PlacedScan scan(kTwoDeclarations);
  ASSERT_TRUE(scan.queue.hasSource());
  LineFile::Record out;
  LineFile output(out, 1 << 12, 2000);
  output.attach(scan.source->reopen(), os::Access::kReadWrite, os::Share::kDenyWrite);
  std::int32_t INDICE = 0;
  EXPECT_EQ(ExportDictionary(output, scan.queue, INDICE, scan.state.IDENTS).errorCode, 0);
  EXPECT_FALSE(scan.queue.hasSource());
  EXPECT_EQ(scan.source->contents(), kOpening + kTwoExported + kClosing);
  EXPECT_EQ(scan.queue.extraDataAt(1), "A LONG\r\n!!> IDENT(3)");
}

}  // namespace
}  // namespace velto
