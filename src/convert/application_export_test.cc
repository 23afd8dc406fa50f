// The application export without the moved declarations, made through the whole export on
// files in a folder of their own: the export read as the programs read it, OUTPUT.TXD and
// OUTPUT.TXA beside it.
#include "convert/application_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/dictionary_writer.h"
#include "convert/extraction.h"
#include "convert/renaming_fixture_testing.h"
#include "os/os_file.h"
#include "testing/scratch_folder_testing.h"
#include "text/line_file.h"
#include "text/replacement_file.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using velto::testing::readFile;

void spit(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An export laid out as later versions of the IDE write one: control blocks and a GUID on every
// declaration, a comment before one, a QUEUE with members and its END, another prefix, an
// unprefixed one and two the dictionary cannot declare as they stand. Lines are numbered from
// 1 in the comments, as the cases below name them.
const char* const kRealLayout[] = {
    "[PROGRAM]",                                                      // 1
    "[COMMON]",                                                       // 2
    "FROM ABC ABC",                                                   // 3
    "MODIFIED '2024/01/02' '10:11:12'",                               // 4
    "[DATA]",                                                         // 5
    "[SCREENCONTROLS]",                                               // 6  szRoot
    "! PROMPT('Root:'),USE(?szRoot:Prompt)",                          // 7
    "! ENTRY(@s255),USE(szRoot)",                                     // 8
    "[REPORTCONTROLS]",                                               // 9
    "! STRING(@s255),USE(szRoot)",                                    // 10
    "szRoot                   CSTRING(256)",                          // 11
    "!!> GUID('0a1b-01'),PROMPT('Root:'),HEADER('Root')",             // 12
    "! The path of the last file opened",                             // 13 GLO:Pathname
    "[SCREENCONTROLS]",                                               // 14
    "! PROMPT('Pathname:'),USE(?GLO:Pathname:Prompt)",                // 15
    "! ENTRY(@s255),USE(GLO:Pathname)",                               // 16
    "[REPORTCONTROLS]",                                               // 17
    "! STRING(@s255),USE(GLO:Pathname)",                              // 18
    "GLO:Pathname             STRING(255)",                           // 19
    "!!> GUID('0a1b-02'),PROMPT('Pathname:'),HEADER('Pathname')",     // 20
    "cs                       CriticalSection",                       // 21 cs
    "!!> GUID('0a1b-03')",                                            // 22
    "GLO:Queue                QUEUE,PRE(GQ)",                         // 23 GLO:Queue
    "!!> GUID('0a1b-04')",                                            // 24
    "Name                       STRING(20)",                          // 25
    "!!> GUID('0a1b-05')",                                            // 26
    "Count                      LONG",                                // 27
    "!!> GUID('0a1b-06')",                                            // 28
    "                         END",                                   // 29
    "!!> GUID('0a1b-07')",                                            // 30
    "GLOT:CustName            STRING(40)",                            // 31 GLOT:CustName
    "!!> GUID('0a1b-08')",                                            // 32
    "GLO:AppFrameRef          &WINDOW",                               // 33 GLO:AppFrameRef
    "!!> GUID('0a1b-09')",                                            // 34
    "[PROMPTS]",                                                      // 35
    "[EMBED]",                                                        // 36
};

std::string joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string out;
  for (const std::string& l : lines) out.append(l).append(end);
  return out;
}

std::vector<std::string> realLayout() { return {std::begin(kRealLayout), std::end(kRealLayout)}; }

// `text` without the lines [from, to] (1-based) of each pair: what OUTPUT.TXA must hold,
// reckoned by lines, not by the byte offsets the program keeps.
std::string withoutLines(std::string_view text, const std::vector<std::pair<int, int>>& gone) {
  std::string out;
  int number = 1;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::size_t n = lf == std::string_view::npos ? text.size() : lf + 1;
    bool keep = true;
    for (const auto& [from, to] : gone) keep = keep && (number < from || number > to);
    if (keep) out.append(text.substr(0, n));
    text.remove_prefix(n);
    ++number;
  }
  return out;
}

// One export in a folder of its own: the export read, its entries marked, and both files
// written as Listo writes them.
class Move : public ::testing::Test {
 protected:
  Move() : folder_("velto-move"), input_(inRecord_, 1 << 16, 2000), output_(outRecord_, 4096, 2000) {}

  fs::path path(const char* name) const { return folder_ / name; }

  // Reads `text` as the export `name`, opened as velto opens it, and marks the entries whose
  // labels are in `marked` (all of them for "*").
  void read(const std::string& text, const std::set<std::string>& marked, bool sort = false,
            const char* name = "app.txa") {
    exportText_ = text;
    spit(path(name), text);
    std::unique_ptr<os::File> file;
    ASSERT_EQ(os::openFile(path(name).string(), os::Access::kReadWrite, os::Share::kDenyNone,
                           &file),
              0);
    input_.attach(std::move(file), os::Access::kReadWrite, os::Share::kDenyNone, name);
    ExtractGlobals(input_, queue_, scan_);
    ASSERT_TRUE(scan_.dataFound);
    for (std::int32_t i = 1; i <= queue_.itemCount(); ++i) {
      const bool mark = marked.count("*") > 0 || marked.count(std::string(queue_.labelAt(i))) > 0;
      queue_.setTransAt(i, mark ? "SI" : "");
    }
    if (sort) queue_.sortItems();
  }

  // Listo, with OUTPUT.TXD and OUTPUT.TXA there from an earlier move unless the test made its
  // own; `told` hears of each entry with a finding as it is written; `declaredInProgram` as
  // the judging was told.
  ExportResult listo(bool earlierMove = true, const EntryTold& told = {},
                     const LabelSet* declaredInProgram = nullptr) {
    if (earlierMove) {
      spit(path("OUTPUT.TXD"), "old dictionary\r\n");
      spit(path("OUTPUT.TXA"), "old application\r\n");
    }
    std::unique_ptr<os::File> file;
    EXPECT_EQ(os::openFile(path("OUTPUT.TXD").string(), os::Access::kReadWrite,
                           os::Share::kDenyWrite, &file),
              0);
    output_.attach(std::move(file), os::Access::kReadWrite, os::Share::kDenyWrite, "OUTPUT.TXD");
    ReplacementFile application(path("OUTPUT.TXA").string());
    std::int32_t INDICE = 0;
    Judging judging = scan_.judging;
    if (declaredInProgram) judging.setProgramDeclarations(queue_, *declaredInProgram);
    return ExportDictionary(output_, queue_, INDICE, scan_.IDENTS, &judging, told,
                            {&application, &input_, scan_.data});
  }

  std::string application() const { return readFile(path("OUTPUT.TXA")); }
  std::string dictionary() const { return readFile(path("OUTPUT.TXD")); }
  const std::string& exportText() const { return exportText_; }
  void keptBoth() const {
    EXPECT_EQ(dictionary(), "old dictionary\r\n");
    EXPECT_EQ(application(), "old application\r\n");
    EXPECT_FALSE(fs::exists(path("OUTPUT.TXA.velto-new")));
    EXPECT_FALSE(fs::exists(path("OUTPUT.TXD.velto-new")));
  }

  velto::testing::ScratchFolder folder_;
  LineFile::Record inRecord_;
  LineFile::Record outRecord_;
  LineFile input_;
  LineFile output_;
  MiQueue queue_;
  ScanState scan_;
  std::string exportText_;
};

TEST_F(Move, TakesOutExactlyTheLinesOfTheDeclarationsThatLeave) {
  struct Case {
    const char* what;
    std::string lineEnd;
    std::set<std::string> marked;
    bool sort;
    std::vector<std::pair<int, int>> gone;
  };
  // Of the real layout, marked all: szRoot (declared GLO:szRoot, no use of it to rename here),
  // GLO:Pathname with its comment and blocks, the QUEUE with its members and END, and
  // GLOT:CustName leave; cs and GLO:AppFrameRef (types a dictionary cannot declare) stay, GUIDs
  // as they stand.
  const std::vector<std::pair<int, int>> allMarked = {{6, 20}, {23, 32}};
  const Case cases[] = {
      {"CR LF, all marked", "\r\n", {"*"}, false, allMarked},
      {"LF alone, all marked", "\n", {"*"}, false, allMarked},
      {"sorted: the export keeps its own order", "\r\n", {"*"}, true, allMarked},
      {"LF alone, sorted", "\n", {"*"}, true, allMarked},
      {"one between two that stay", "\r\n", {"GLO:Pathname", "cs"}, false, {{13, 20}}},
      {"two that touch", "\r\n", {"szRoot", "GLO:Pathname", "cs"}, false, {{6, 20}}},
      {"none marked: the export as it is", "\r\n", {}, false, {}},
      {"only those that stay marked", "\n", {"cs", "GLO:AppFrameRef"}, false, {}},
      {"another prefix alone", "\r\n", {"GLOT:CustName"}, false, {{31, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    queue_.clearItems();
    read(joined(realLayout(), c.lineEnd), c.marked, c.sort);
    const ExportResult result = listo();
    ASSERT_FALSE(result.failed()) << static_cast<int>(result.failure) << " " << result.errorCode;
    EXPECT_EQ(application(), withoutLines(exportText(), c.gone));
  }
}

TEST_F(Move, DataLineGoesWhenEveryDeclarationLeaves) {
  std::vector<std::string> lines = {
      "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
      "! counts what was read",               // 5
      "GLO:Contador             LONG", "!!> IDENT(12)",
      "GLOT:Nombre STRING(60)", "!!> GUID('77aa')",  // 8, 9
      "[PROMPTS]", "[PROGRAM]"};
  for (const char* end : {"\r\n", "\n"}) {
    read(joined(lines, end), {"*"});
    ASSERT_FALSE(listo().failed());
    EXPECT_EQ(application(), withoutLines(exportText(), {{4, 9}})) << (end[0] == '\r');
    queue_.clearItems();
  }
  // One of them left unmarked, the data are not empty: [DATA] stays.
  read(joined(lines, "\r\n"), {"GLO:Contador"});
  ASSERT_FALSE(listo().failed());
  EXPECT_EQ(application(), withoutLines(exportText(), {{5, 7}}));
}

// A structure the data leave open (no END before the section line) is what its lines up to
// its last attribute line declared: those go, the lines after them stay.
TEST_F(Move, AStructureLeftOpenGoesThroughItsLastAttributeLine) {
  std::vector<std::string> lines = {
      "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
      "GLO:Queue                QUEUE,PRE(GQ)", "!!> IDENT(3)",  // 5, 6
      "Name                       STRING(20)", "!!> IDENT(4)",   // 7, 8
      "! a comment the data end with",                           // 9
      "[PROMPTS]"};
  for (const char* end : {"\r\n", "\n"}) {
    queue_.clearItems();
    read(joined(lines, end), {"GLO:Queue"});
    ASSERT_EQ(queue_.itemCount(), 1);
    ASSERT_FALSE(listo().failed());
    EXPECT_EQ(application(), withoutLines(exportText(), {{5, 8}})) << (end[0] == '\r');
  }
}

// A declaration's lines end where the reader ends them, which is not always a LF: the file's
// end, or a Ctrl-Z inside a line (the reader takes what follows as the next line; one at the
// start of a line ends the text). The declaration leaves as any other.
TEST_F(Move, ADeclarationWhoseLastLineEndsWithoutALineEnd) {
  const std::string head = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\nGLO:Kept LONG\r\n!!> IDENT(1)\r\n";
  struct Case {
    const char* what;
    std::string tail;      // after the kept declaration
    std::string expected;  // of it in OUTPUT.TXA
  };
  const Case cases[] = {
      {"the file's end", "GLO:Last LONG\r\n!!> IDENT(2)", ""},
      {"a Ctrl-Z ending the text", "GLO:Last LONG\r\n!!> IDENT(2)\r\n\x1aGLO:Junk LONG\r\n",
       "\x1aGLO:Junk LONG\r\n"},
      {"a Ctrl-Z inside its last line", "GLO:Last LONG\r\n!!> IDENT(2)\r\x1aGLO:Next LONG\r\n",
       "GLO:Next LONG\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    queue_.clearItems();
    read(head + c.tail, {"GLO:Last"});
    ASSERT_GE(queue_.itemCount(), 2);
    const ExportResult result = listo();
    ASSERT_FALSE(result.failed()) << static_cast<int>(result.failure);
    EXPECT_EQ(application(), head + c.expected);
  }
}

TEST_F(Move, DeclarationsCopiedWhenReadHaveTheirPlaceToo) {
  // Tabs and trailing blanks make the list keep a copy of the text; a CR LF export around it.
  std::vector<std::string> lines = {
      "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
      "GLO:Tabbed\tLONG", "!!> IDENT(3)",                 // 5, 6
      "GLO:Blanks               LONG   ", "!!> IDENT(4)",  // 7, 8
      "GLO:Plain                LONG", "!!> IDENT(5)",     // 9, 10
      "[PROMPTS]"};
  read(joined(lines, "\r\n"), {"GLO:Tabbed", "GLO:Blanks"});
  ASSERT_FALSE(listo().failed());
  EXPECT_EQ(application(), withoutLines(exportText(), {{5, 8}}));
}

// A line longer than the record is cut when read, and what it loses is skipped past the read
// buffer: its bytes still belong to the declaration, go with it and are checked with it.
TEST_F(Move, ALineCutWhenReadGoesWholeAndIsCheckedWhole) {
  std::vector<std::string> lines = {
      "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
      "! " + std::string(200000, 'x'),                   // 5
      "GLO:Long                 LONG", "!!> IDENT(3)",  // 6, 7
      "GLO:Short                LONG", "!!> IDENT(4)",  // 8, 9
      "[PROMPTS]"};
  read(joined(lines, "\r\n"), {"GLO:Long"});
  ASSERT_FALSE(listo().failed());
  EXPECT_EQ(application(), withoutLines(exportText(), {{5, 7}}));

  read(joined(lines, "\r\n"), {"GLO:Long"});
  std::string changed = exportText();
  changed[150000] = 'y';  // far past what the record kept
  spit(path("app.txa"), changed);
  EXPECT_EQ(listo().failure, ExportResult::Failure::kSourceChanged);
  keptBoth();
}

TEST_F(Move, MarkedDeclarationChangedSinceTheScanWritesNeither) {
  struct Case {
    const char* what;
    std::string lineEnd;
    std::string from, to;  // a marked declaration's line, before and after
  };
  const Case cases[] = {
      {"CR LF, edited in place", "\r\n", "STRING(255)", "STRING(256)"},
      {"LF alone, edited in place", "\n", "STRING(255)", "STRING(256)"},
      {"LF alone, rewritten with a longer line", "\n", "STRING(255)", "STRING(2550)"},
      {"CR LF, rewritten with a longer line", "\r\n", "STRING(255)", "STRING(2550)"},
      // A copied entry (a tab) that stays in the application is still checked.
      {"LF alone, a declaration that stays", "\n", "CriticalSection", "CriticalSectioN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    queue_.clearItems();
    read(joined(realLayout(), c.lineEnd), {"*"});
    std::string changed = exportText();
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    spit(path("app.txa"), changed);
    const ExportResult result = listo();
    EXPECT_EQ(result.failure, ExportResult::Failure::kSourceChanged);
    EXPECT_EQ(result.fileName, "app.txa") << "named as the export was opened";
    keptBoth();
  }
}

// Only the line end after the one marked declaration: its text is as it was, and the next
// one is not marked, but its stretch of the file no longer ends where a line does.
TEST_F(Move, AStretchThatNoLongerEndsALineIsAChange) {
  read(joined(realLayout(), "\r\n"), {"GLO:Pathname"});
  std::string changed = exportText();
  const std::string end = "HEADER('Pathname')\r\n";
  changed.replace(changed.find(end), end.size(), "HEADER('Pathname')\n");
  spit(path("app.txa"), changed);
  EXPECT_EQ(listo().failure, ExportResult::Failure::kSourceChanged);
  keptBoth();
}

TEST_F(Move, LinesChangedOutsideTheMarkedOnesAreTakenAsTheyAreNow) {
  read(joined(realLayout(), "\n"), {"GLO:Pathname"});
  std::string changed = exportText();
  changed.replace(changed.find("CriticalSection"), 15, "CriticalSectioN");
  spit(path("app.txa"), changed);
  ASSERT_FALSE(listo().failed());
  EXPECT_EQ(application(), withoutLines(changed, {{13, 20}}));
}

TEST_F(Move, OutputTxaThatCannotBeMadeKeepsBothFiles) {
  read(joined(realLayout(), "\r\n"), {"*"});
  // A folder where the new file would be made.
  fs::create_directory(path("OUTPUT.TXA.velto-new"));
  spit(path("OUTPUT.TXA.velto-new") / "x", "x");
  const ExportResult result = listo();
  EXPECT_EQ(result.failure, ExportResult::Failure::kApplicationWrite);
  EXPECT_EQ(result.fileName, path("OUTPUT.TXA").string());
  EXPECT_EQ(dictionary(), "old dictionary\r\n");
  EXPECT_EQ(application(), "old application\r\n");
  EXPECT_FALSE(fs::exists(path("OUTPUT.TXD.velto-new")));
}

// OUTPUT.TXA could be written when the export began, and then something took its place that
// nothing moves over (a folder with something in it; on Windows, a program holding it open):
// OUTPUT.TXD has moved by then, and OUTPUT.TXA is told left as it was.
TEST_F(Move, OutputTxaThatCannotTakeItsPlaceIsToldLeftOld) {
  read(joined(realLayout(), "\r\n"), {"*"});
  spit(path("OUTPUT.TXD"), "old dictionary\r\n");
  spit(path("OUTPUT.TXA"), "old application\r\n");
  std::unique_ptr<os::File> holder;
  const ExportResult result = listo(false, [&](std::int32_t, std::string_view, const std::vector<Finding>&) {
    if (holder || fs::is_directory(path("OUTPUT.TXA"))) return;
#ifdef _WIN32
    ASSERT_EQ(os::openFile(path("OUTPUT.TXA").string(), os::Access::kReadOnly,
                           os::Share::kDenyNone, &holder),
              0);
#else
    fs::remove(path("OUTPUT.TXA"));
    fs::create_directory(path("OUTPUT.TXA"));
    spit(path("OUTPUT.TXA") / "x", "x");
#endif
  });
  EXPECT_EQ(result.failure, ExportResult::Failure::kApplicationLeftOld);
  EXPECT_EQ(result.fileName, path("OUTPUT.TXA").string());
  EXPECT_NE(dictionary(), "old dictionary\r\n");
#ifdef _WIN32
  holder.reset();
  EXPECT_EQ(application(), "old application\r\n");
#else
  EXPECT_TRUE(fs::is_directory(path("OUTPUT.TXA")));
#endif
  EXPECT_FALSE(fs::exists(path("OUTPUT.TXA.velto-new")));
}

TEST_F(Move, ExportThatIsItselfOutputTxaIsReplacedOnlyOnceBothAreMade) {
  const std::string text = joined(realLayout(), "\r\n");
  spit(path("OUTPUT.TXD"), "old dictionary\r\n");
  read(text, {"*"}, false, "OUTPUT.TXA");
  const ExportResult result = listo(false);
  ASSERT_FALSE(result.failed()) << result.errorCode;
  EXPECT_EQ(application(), withoutLines(text, {{6, 20}, {23, 32}}));
  EXPECT_NE(dictionary().find("Pathname"), std::string::npos);
}

// The globals without a prefix leave the application with every use of them renamed, where
// the export keeps its code; everything else of it stays byte for byte. OUTPUT.TXD declares
// them as the dictionary expects: their own controls name GLO:LABEL, EXTERNAL and DLL gone.
TEST_F(Move, UnprefixedGlobalsLeaveWithTheirUsesRenamed) {
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    queue_.clearItems();
    read(testing::renamingExport(end), testing::kRenamingMarked);
    const ExportResult result = listo();
    ASSERT_FALSE(result.failed()) << static_cast<int>(result.failure) << " " << result.errorCode;
    EXPECT_EQ(application(), testing::renamedApplication(end));
    EXPECT_EQ(result.usesToCheck, testing::kRenamingTold);
    const std::string dictionary = this->dictionary();
    for (const char* line : {"! PROMPT('Root:'),USE(?GLO:szRoot:Prompt)\r\n",
                             "! ENTRY(@s255),USE(GLO:szRoot)\r\n",
                             "! STRING(@s255),USE(GLO:szRoot)\r\n",
                             "\r\nszRoot                   CSTRING(256)\r\n",
                             "\r\nThingQueue               QUEUE,PRE(TQ)\r\n",
                             "\r\nContador             LONG\r\n",
                             "\r\nStudents::Used           BYTE\r\n"}) {
      EXPECT_NE(dictionary.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(dictionary.find("EXTERNAL"), std::string::npos);
  }
}

// The program's code declares a global again that it did not when the list was judged: the
// export has changed, and neither file is written.
TEST_F(Move, AGlobalDeclaredAgainSinceTheJudgingWritesNeither) {
  read(testing::renamingExport("\r\n"), {"szRoot"});
  int err = 0;
  const LabelSet declared = ReadProgramDeclarations(*input_.osFile(), scan_.data.end, &err);
  ASSERT_EQ(err, 0);
  std::string changed = exportText();
  changed.replace(changed.find("RECT "), 4, "szRoot");  // szRoot GROUP,TYPE
  spit(path("app.txa"), changed);
  EXPECT_EQ(listo(true, {}, &declared).failure, ExportResult::Failure::kSourceChanged);
  keptBoth();
  // Judged without the program's declarations, the move reads them itself: szRoot stays.
  ASSERT_FALSE(listo().failed());
  EXPECT_EQ(application(), changed);
}

// A header that led to no global data, before the one that did: what comes before the
// program's own [PROGRAM] is no code of it, and stays as it is.
TEST_F(Move, OnlyTheProgramWhoseDataWereReadIsRenamed) {
  const std::string broken =
      "[PROGRAM]\r\n[COMMON]\r\nFROM Nothing\r\n[EMBED]\r\n[SOURCE]\r\nszRoot LONG\r\n"
      "x = szRoot\r\n[END]\r\n";
  const std::string program =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\nszRoot CSTRING(20)\r\n"
      "!!> IDENT(1)\r\nKept LIKE(szRoot)\r\n!!> IDENT(2)\r\n[PROMPTS]\r\n";
  read(broken + program, {"szRoot"});
  ASSERT_EQ(queue_.itemCount(), 2);
  const ExportResult result = listo();
  ASSERT_FALSE(result.failed()) << static_cast<int>(result.failure);
  EXPECT_EQ(application(), broken +
                               "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
                               "Kept LIKE(GLO:szRoot)\r\n!!> IDENT(2)\r\n[PROMPTS]\r\n");
  EXPECT_TRUE(result.usesToCheck.empty());
}

// The copy renames what the renaming found in the very same bytes; any other bytes are a
// changed export.
TEST(CopyWithout, InsertsThePrefixesIntoTheSameBytesOnly) {
  const std::string text = testing::renamingExport("\n");
  os::MemoryFile file(text);
  const UseRenaming renaming = RenameUses(file, {"szRoot", "ThingQueue"}, {});
  ASSERT_FALSE(renaming.insertAt.empty());
  std::string out;
  const auto into = [&out](std::string_view bytes) {
    out.append(bytes);
    return 0;
  };
  const CopyResult same = CopyWithout(file, {}, &renaming, into);
  EXPECT_FALSE(same.failed());
  EXPECT_EQ(out.size(), text.size() + renaming.insertAt.size() * 4);
  EXPECT_NE(out.find("IF GLO:ThingQueue.Name = GLO:szRoot THEN"), std::string::npos);

  for (const std::string& changed :
       {text.substr(0, text.size() - 1), text + "x", "x" + text.substr(1)}) {
    out.clear();
    os::MemoryFile other(changed);
    EXPECT_TRUE(CopyWithout(other, {}, &renaming, into).changed);
  }
  // A write that fails ends the copy with its error.
  const CopyResult full = CopyWithout(file, {}, &renaming, [](std::string_view) { return os::kDiskFull; });
  EXPECT_EQ(full.writeError, os::kDiskFull);
}

TEST(StretchesLeftOut, JoinsTouchingOnesAndTakesTheDataLineOnlyWithAllTheData) {
  grammar::DataSection data;
  data.line = {100, 108};
  data.end = 300;
  struct Case {
    std::vector<ByteRange> given;
    std::vector<ByteRange> expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{{200, 300}, {108, 200}}, {{100, 300}}},               // all of it, given out of order
      {{{108, 200}}, {{108, 200}}},                           // some
      {{{108, 150}, {200, 300}}, {{108, 150}, {200, 300}}},  // a gap between: [DATA] stays
      {{{-1, -1}, {108, 300}}, {{100, 300}}},                 // one of no known place
  };
  for (const Case& c : cases) EXPECT_EQ(StretchesLeftOut(c.given, data), c.expected);
  EXPECT_EQ(StretchesLeftOut({{108, 300}}, grammar::DataSection{}), (std::vector<ByteRange>{{108, 300}}));
}

}  // namespace
}  // namespace velto
