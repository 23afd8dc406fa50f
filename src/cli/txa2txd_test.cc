// Runs the built txa2txd on files in a fresh folder and looks at what it leaves.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "convert/dictionary_writer.h"
#include "convert/extraction.h"
#include "os/os_file.h"
#include "os/output_file.h"
#include "convert/export_text_testing.h"
#include "convert/names_fixture_testing.h"
#include "convert/renaming_fixture_testing.h"
#include "testing/devices_testing.h"
#include "testing/process_testing.h"
#include "testing/scratch_folder_testing.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

using testing::readFile;
using testing::systemWords;
using testing::writeFile;

// What the program prints, as the console shows it: on Windows every line ends in CR LF.
std::string console(const std::string& text) {
#ifdef _WIN32
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
#else
  return text;
#endif
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

const std::string& kOpening = testing::kExportOpening;
const std::string& kClosing = testing::kExportClosing;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class Txa2txd : public ::testing::Test {
 protected:
  Result run(const std::vector<std::string>& args, const testing::StandardInput& in = {}) {
    return runIn(dir, args, in);
  }
  Result runIn(const fs::path& workDir, const std::vector<std::string>& args,
               const testing::StandardInput& in = {}) {
    Result r;
    r.status = testing::runProgram(TXA2TXD_PATH, args, workDir, in, (dir / ".out").string(),
                                   (dir / ".err").string());
    r.out = readFile(dir / ".out");
    r.err = readFile(dir / ".err");
    fs::remove(dir / ".out");
    fs::remove(dir / ".err");
    return r;
  }

  testing::ScratchFolder folder{"txa2txd-test"};
  const fs::path& dir = folder.path();
};

const std::vector<std::string> kWorked = {"[PROGRAM]",
                                          "[COMMON]",
                                          "FROM ABC ABC",
                                          "[DATA]",
                                          "! Contador de registros",
                                          "GLO:Contador             LONG",
                                          "!!> IDENT(12)",
                                          "GLO:NombreDelClienteActual STRING(60)",
                                          "!!> IDENT(40)",
                                          "[PROMPTS]",
                                          "[PROGRAM]"};

// Their labels lose GLO:, the table's prefix: the generator declares GLO:Contador again.
const std::string kWorkedExport = kOpening +
                                  "! Contador de registros\r\nContador             LONG\r\n"
                                  "!!> IDENT(3)\r\nNombreDelClienteActual STRING(60)\r\n"
                                  "!!> IDENT(4)\r\n" +
                                  kClosing;

TEST_F(Txa2txd, ListsLabelsWhole) {
  writeFile(dir / "a.txa",
            crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]", "GLO:Compa\xf1ia STRING(20)",
                  "!!> IDENT(1)", "GLO:NombreDelClienteActual STRING(60)", "!!> IDENT(2)",
                  "GLO:X     ", "!!> IDENT(3)", "! solo comentario", "!!> IDENT(4)", "[PROMPTS]"}));
  const Result r = run({"--list", "a.txa"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, console("GLO:Compa\xf1ia\nGLO:NombreDelClienteActual\nGLO:X\n????\n"));
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD")) << "listing writes no export";
}

// Lines far longer than a record: nothing written is cut, labels are whole wherever they
// are shown, and what moved leaves OUTPUT.TXA whole; with either line end.
TEST_F(Txa2txd, LinesLongerThanARecordArriveWhole) {
  const testing::LongLinesExport e;
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    writeFile(dir / "long.txa", e.text(end));
    const Result list = run({"--list", "long.txa"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, console("GLO:Nombre\n" + e.movedLabel + "\n" + e.keptLabel + "\n"));

    const Result all = run({"--all", "--application", "a.txa", "long.txa"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(readFile(dir / "OUTPUT.TXD"), e.dictionary());
    EXPECT_EQ(readFile(dir / "a.txa"), e.application(end));
    std::string warnings;
    for (const std::string& f : e.findings()) warnings += "txa2txd: warning: " + f + "\n";
    EXPECT_EQ(all.err, console(warnings));

    // Selected by its whole label, and by a pattern. (A Windows command line holds at most
    // 32,767 characters: the label cannot be given there.)
    std::vector<std::string> patterns = {"GLO:L*L"};
#ifndef _WIN32
    patterns.push_back(e.movedLabel);
#endif
    for (const std::string& pattern : patterns) {
      fs::remove(dir / "OUTPUT.TXD");
      const Result one = run({"--select", pattern, "long.txa"});
      EXPECT_EQ(one.status, 0) << one.err;
      EXPECT_EQ(readFile(dir / "OUTPUT.TXD"),
                kOpening + e.movedLabel.substr(4) + " LONG\r\n!!> IDENT(4)\r\n" + kClosing);
    }
    const Result check = run({"--check", "long.txa"});
    EXPECT_EQ(check.status, 3);
    EXPECT_EQ(check.out, console(e.findings()[0] + "\n" + e.findings()[1] + "\n"));
  }
}

TEST_F(Txa2txd, ListsTheSampleInFileOrderOrSorted) {
  const Result r = run({"--list", SAMPLE_TXA});
  EXPECT_EQ(r.status, 0);
  // The group GLO:Empresa holds its three members: one declaration.
  EXPECT_EQ(r.out,
            console("GLO:Contador\nGLO:NroCliente\nGLO:AnioFiscal\nGLO:Usuario\nGLO:FechaTrabajo\n"
                    "GLO:Empresa\nGLO:ImporteTotal\nGLO:Compania\n"));
  const Result sorted = run({"--sort", "--list", SAMPLE_TXA});
  EXPECT_EQ(sorted.out,
            console("GLO:AnioFiscal\nGLO:Compania\nGLO:Contador\nGLO:Empresa\n"
                    "GLO:FechaTrabajo\nGLO:ImporteTotal\nGLO:NroCliente\nGLO:Usuario\n"));
}

TEST_F(Txa2txd, ExportsAllToOutputTxdHereReplacingAnOlderOne) {
  writeFile(dir / "w.txa", crlf(kWorked));
  writeFile(dir / "OUTPUT.TXD", std::string(10000, 'x'));
  const Result r = run({"--all", "w.txa"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(dir / "OUTPUT.TXD"), kWorkedExport);
}

TEST_F(Txa2txd, ExportOfTheSampleIsTheCoresExport) {
  ASSERT_EQ(run({"--all", "-o", "sample.txd", SAMPLE_TXA}).status, 0);
  // The same conversion in this process, on the library the program is built on.
  LineFile::Record in, out;
  LineFile txa(in, 1 << 16, 2000), txd(out, 1 << 12, 2000);
  txa.attach(std::make_unique<os::MemoryFile>(readFile(SAMPLE_TXA)), os::Access::kReadOnly,
             os::Share::kDenyNone);
  auto memory = std::make_unique<os::MemoryFile>();
  const std::unique_ptr<os::MemoryFile> file = memory->share();
  txd.attach(std::move(memory), os::Access::kReadWrite, os::Share::kDenyWrite);
  MiQueue queue;
  ScanState state;
  ExtractGlobals(txa, queue, state);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    queue.fetchItem(i);
    queue.MIQ_TRANS.assign("SI");
    queue.storeItem();
  }
  std::int32_t INDICE = 0;
  ASSERT_EQ(ExportDictionary(txd, queue, INDICE, state.IDENTS).errorCode, 0);
  EXPECT_EQ(queue.itemCount(), 8);
  EXPECT_EQ(readFile(dir / "sample.txd"), file->contents());
}

TEST_F(Txa2txd, ListsTheRecentExportsGlobalsOnly) {
  const Result r = run({"--list", RECENT_TXA});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The QUEUE and the GROUP each with their members; the procedure's local LOC:TotalDia,
  // after the program's [EMBED], is not among them.
  EXPECT_EQ(r.out, console("GLO:Deposito\nThreadQueue\nGLO:Sucursal\nGLO:AnioFiscal\nGLO:Compania\n"));
}

// What the dictionary reads back must be the global declarations and nothing else: no line of
// another section of the export, and every structure closed by its own END.
TEST_F(Txa2txd, ExportsOfTheExamplesHoldOnlyWholeDeclarations) {
  for (const char* example : {SAMPLE_TXA, RECENT_TXA}) {
    SCOPED_TRACE(example);
    ASSERT_EQ(run({"--all", "-o", "x.txd", example}).status, 0);
    const std::string txd = readFile(dir / "x.txd");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < txd.size();) {
      const std::size_t end = txd.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      lines.push_back(txd.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_GT(lines.size(), 12u);
    int heads = 0, ends = 0;
    for (std::size_t i = 10; i + 2 < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (!line.empty() && line[0] == '[') {
        EXPECT_TRUE(line == "[SCREENCONTROLS]" || line == "[REPORTCONTROLS]" ||
                    line == "[LONGDESC]" || line == "[USEROPTION]")
            << "line " << i + 1 << ": " << line;
      }
      EXPECT_EQ(line.find("LOC:"), std::string::npos) << "a local declaration: " << line;
      if (line.rfind("!!", 0) == 0) {
        // Every field carries an IDENT, as a dictionary's own do; none keeps a GUID.
        EXPECT_EQ(line.rfind("!!> IDENT(", 0), 0u) << "line " << i + 1 << ": " << line;
        EXPECT_EQ(line.find("GUID("), std::string::npos) << "line " << i + 1 << ": " << line;
      }
      EXPECT_EQ(line.rfind("EMBED", 0), std::string::npos) << "embedded source: " << line;
      if (line.find(" GROUP,") != std::string::npos || line.find(" QUEUE,") != std::string::npos) {
        ++heads;
      }
      if (line.find_first_not_of(' ') != std::string::npos &&
          line.substr(line.find_first_not_of(' ')) == "END") {
        ++ends;
      }
    }
    EXPECT_GT(heads, 0);
    EXPECT_EQ(heads, ends);
    EXPECT_EQ(lines[lines.size() - 3].substr(0, 3), "!!>") << "the last declaration is whole";
  }
}

// Two labels that share their first 20 characters: --select tells them apart, whole or by
// a wildcard; a pattern that matches nothing (such as the cut text) is told, and the export
// goes on with what the others chose.
TEST_F(Txa2txd, SelectsByTheWholeLabel) {
  writeFile(dir / "l.txa",
            crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
                  "glo:RestorePointTimerInterval LONG", "!!> GUID('a')",
                  "glo:RestorePointTimerThread LONG", "!!> GUID('b')", "[EMBED]"}));
  // Selected by the label the export has; written without its prefix.
  const std::string interval = "RestorePointTimerInterval LONG\r\n!!> IDENT(3)\r\n";
  const std::string thread = "RestorePointTimerThread LONG\r\n!!> IDENT(4)\r\n";
  struct Case {
    std::vector<std::string> patterns;
    std::string exported;
    std::string warnings;
  };
  const std::vector<Case> cases = {
      {{"glo:RestorePointTimerThread"}, thread, ""},
      {{"*Thread"}, thread, ""},
      {{"glo:RestorePointTimer*"}, interval + thread, ""},
      {{"glo:RestorePointTime"}, "",
       "txa2txd: warning: no declaration matches 'glo:RestorePointTime'\n"},
      {{"*Interval", "GLO:*", "x?"}, interval,
       "txa2txd: warning: no declaration matches 'GLO:*'\n"
       "txa2txd: warning: no declaration matches 'x?'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patterns[0]);
    std::vector<std::string> args;
    for (const std::string& p : c.patterns) args.insert(args.end(), {"--select", p});
    args.insert(args.end(), {"-o", "l.txd", "l.txa"});
    const Result r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, console(c.warnings));
    EXPECT_EQ(readFile(dir / "l.txd"), kOpening + c.exported + kClosing);
  }
  const Result listed = run({"--list", "l.txa"});
  EXPECT_EQ(listed.out, console("glo:RestorePointTimerInterval\nglo:RestorePointTimerThread\n"));
}

TEST_F(Txa2txd, SelectsByLabelInListOrSortedOrder) {
  writeFile(dir / "s.txa",
            crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]", "GLO:Zeta LONG",
                  "!!> IDENT(1)", "GLO:alfa LONG", "!!> IDENT(1)", "LOC:Beta LONG", "!!> IDENT(1)",
                  "GLO:Beta LONG", "!!> IDENT(1)", "GLO:Zeta2 LONG", "!!> IDENT(1)", "[PROMPTS]"}));
  // Written without their prefixes, LOC:Beta in a table of its own after globales, whose
  // IDENT follows the export's last (7).
  const std::string zeta = "Zeta LONG\r\n!!> IDENT(3)\r\n";
  const std::string gloBeta = "Beta LONG\r\n!!> IDENT(6)\r\n";
  const std::string locTable =
      "\r\nglobales_LOC FILE,DRIVER('TOPSPEED'),PRE(LOC),CREATE,THREAD\r\n"
      "!!> IDENT(8),USAGE(Global)\r\nRecord                   RECORD\r\n"
      "Beta LONG\r\n!!> IDENT(5)\r\n" + kClosing;

  EXPECT_EQ(run({"--select", "*Beta", "--select", "GLO:Zeta", "s.txa"}).status, 0);
  EXPECT_EQ(readFile(dir / "OUTPUT.TXD"), kOpening + zeta + gloBeta + kClosing + locTable)
      << "the label ends at the first space, so GLO:Zeta does not take GLO:Zeta2";

  EXPECT_EQ(
      run({"--select", "*Beta", "--select", "GLO:Zeta", "--sort", "-o", "x.txd", "s.txa"}).status,
      0);
  EXPECT_EQ(readFile(dir / "x.txd"), kOpening + gloBeta + zeta + kClosing + locTable);

  EXPECT_EQ(run({"--select", "glo:*", "s.txa"}).status, 0);
  EXPECT_EQ(readFile(dir / "OUTPUT.TXD"), kOpening + kClosing) << "case counts";
}

// What the dictionary cannot take as it stands: warnings beside an export, which goes on;
// with --check the lines alone, on standard output, and the exit status says whether there
// were any.
TEST_F(Txa2txd, TellsWhatTheDictionaryCannotTake) {
  writeFile(dir / "r.txa", testing::namedExport());
  std::vector<std::string> lines;
  for (const auto& d : testing::kNamedDeclarations) {
    lines.insert(lines.end(), d.findings.begin(), d.findings.end());
  }
  std::string warnings, checked;
  for (const std::string& l : lines) {
    warnings += "txa2txd: warning: " + l + "\n";
    checked += l + "\n";
  }
  // The one global that leaves with its uses renamed has none in this export.
  checked += "szRoot: no uses to rename\n";

  const Result exported = run({"--all", "r.txa"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out, "");
  EXPECT_EQ(exported.err, console(warnings));
  EXPECT_NE(readFile(dir / "OUTPUT.TXD").find("\r\nglobales_glot FILE"), std::string::npos);
  fs::remove(dir / "OUTPUT.TXD");

  const Result check = run({"--check", "r.txa"});
  EXPECT_EQ(check.status, 3);
  EXPECT_EQ(check.out, console(checked));
  EXPECT_EQ(check.err, "");
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD")) << "--check writes nothing";

  const Result sorted = run({"--check", "--sort", "--select", "*X", "--select", "cs", "r.txa"});
  EXPECT_EQ(sorted.status, 3);
  EXPECT_EQ(sorted.out, console("GLO:X: is a second field X in globales\n"
                                "X: will be declared GLO:X\n"
                                "X: is a second field X in globales\n"
                                "cs: will be declared GLO:cs\n"
                                "cs: has type CriticalSection, not a dictionary type\n"));

  const Result clean = run({"--check", "--select", "GLO:Pathname", "--select", "glot:*", "r.txa"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
  const Result alone = run({"--check", "--select", "GLO:X", "r.txa"});
  EXPECT_EQ(alone.status, 0) << "a second field only beside the other one";
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD"));

  // Warnings come in the order of the export, tables after globales; --check keeps the list's.
  writeFile(dir / "t.txa", crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
                                 "GLOT:Ref &LONG", "!!> IDENT(1)", "cs CriticalSection",
                                 "!!> IDENT(2)", "[PROMPTS]"}));
  const Result tabled = run({"--all", "t.txa"});
  EXPECT_EQ(tabled.status, 0);
  EXPECT_EQ(tabled.err, console("txa2txd: warning: cs: will be declared GLO:cs\n"
                                "txa2txd: warning: cs: has type CriticalSection, not a dictionary type\n"
                                "txa2txd: warning: GLOT:Ref: is a reference (&LONG)\n"));
  EXPECT_EQ(run({"--check", "t.txa"}).out,
            console("GLOT:Ref: is a reference (&LONG)\n"
                    "cs: will be declared GLO:cs\n"
                    "cs: has type CriticalSection, not a dictionary type\n"));
}

TEST_F(Txa2txd, NoGlobalDataWarnsAndWritesTheEmptyExport) {
  writeFile(dir / "n.txa", crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[MODULE]"}));
  const Result r = run({"--all", "n.txa"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "OUTPUT.TXD").size(), 315u);

  writeFile(dir / "h.txa", crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]", "[PROMPTS]"}));
  const Result empty = run({"--all", "h.txa"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.err, "") << "an empty section is still a section";
}

TEST_F(Txa2txd, MissingOrUnreadableInputIsAnErrorAndNeverCreated) {
  for (const char* mode : {"--list", "--all", "--check"}) {
    const Result r = run({mode, "missing.txa"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // One line, as command-line programs say it: no advice to press OK, no Halt line.
    EXPECT_EQ(r.err, console("txa2txd: missing.txa: cannot be opened: " +
                             systemWords(os::kFileNotFound, ENOENT) + "\n"));
    EXPECT_FALSE(fs::exists(dir / "missing.txa"));
    EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD"));
  }
  fs::create_directory(dir / "folder.txa");
  const Result r = run({"--all", "folder.txa"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, console("txa2txd: folder.txa: cannot be opened: " +
                           systemWords(os::kIsDirectory, EISDIR) + "\n"));
}

TEST_F(Txa2txd, WriteFailureIsANoticeAndExitOne) {
  const testing::FullDevice device;
  const std::string& full = device.path();
  writeFile(dir / "w.txa", crlf(kWorked));
  const Result r = run({"--all", "-o", full, "w.txa"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, console("txa2txd: " + full + ": cannot be written: " +
                           systemWords(os::kDiskFull, ENOSPC) + "\n"));
}

// The labels go out in blocks, taken from the list some thousands at a time as the scan
// goes: many blocks' and batches' worth arrive whole and in order (each label longer than
// the list's 20 characters, so read back from the export), sorted too, and a standard output
// that refuses them is told.
TEST_F(Txa2txd, ListsManyLabelsAndTellsAFailedWrite) {
  std::vector<std::string> lines = {"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]"};
  std::string want;
  for (int i = 0; i < 20000; ++i) {
    const std::string label = "GLO:ALabelLongerThanTheList" + std::to_string(i);
    lines.insert(lines.end(), {label + " LONG", "!!> GUID('x')"});
    want += label + "\n";
  }
  lines.push_back("[EMBED]");
  writeFile(dir / "m.txa", crlf(lines));
  const Result r = run({"--list", "m.txa"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, console(want));
  // All alike in their first 20 characters, which the sort goes by: it keeps them in order.
  const Result sorted = run({"--sort", "--list", "m.txa"});
  EXPECT_EQ(sorted.status, 0);
  EXPECT_EQ(sorted.out, r.out);
  const testing::FullDevice full;
  const int status = testing::runProgram(TXA2TXD_PATH, {"--list", "m.txa"}, dir, full.path(),
                                         (dir / ".err").string());
  EXPECT_EQ(status, 1);
  EXPECT_EQ(readFile(dir / ".err"), console("txa2txd: standard output: cannot be written: " +
                                            systemWords(os::kDiskFull, ENOSPC) + "\n"));
}

TEST_F(Txa2txd, OutputInAMissingFolderIsAnError) {
  writeFile(dir / "w.txa", crlf(kWorked));
  const Result r = run({"--all", "-o", "no/such/folder/OUT.TXD", "w.txa"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("OUT.TXD"), std::string::npos) << r.err;
}

TEST_F(Txa2txd, HelpAndVersion) {
  const Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: txa2txd", 0), 0u);
  EXPECT_NE(help.out.find(console("Exit status: 0 done, 1 a file could not be read or written, 2 wrong use")),
            std::string::npos)
      << help.out;
  const Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("txa2txd ", 0), 0u);
  // As GNU tools take them: the first --help or --version is answered, whatever follows it,
  // abbreviated too.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help", "--all", "w.txa"}, {"--he"}, {"--all", "--help", "--bogus"}}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, help.out) << args[0];
  }
  EXPECT_EQ(run({"--vers", "x"}).out, version.out);

  // Written where nothing can be written: told, and a failure.
  const testing::FullDevice device;
  for (const char* asked : {"--help", "--version"}) {
    const int status = testing::runProgram(TXA2TXD_PATH, {asked}, dir, {}, device.path(),
                                           (dir / ".err").string());
    EXPECT_EQ(status, 1) << asked;
    EXPECT_EQ(readFile(dir / ".err"), console("txa2txd: standard output: cannot be written: " +
                                              systemWords(os::kDiskFull, ENOSPC) + "\n"))
        << asked;
  }
}

// A wrong use is one line that says what is wrong, then where to look, with status 2; nothing
// is written.
TEST_F(Txa2txd, AWrongUseSaysWhatIsWrongAndExitsTwo) {
  writeFile(dir / "w.txa", crlf(kWorked));
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } uses[] = {
      {{}, "one of --list, --all, --select or --check is needed"},
      {{"w.txa"}, "one of --list, --all, --select or --check is needed"},
      {{"--list"}, "no export given"},
      {{"--all"}, "no export given"},
      {{"--all", ""}, "the export's name is empty"},
      {{"--list", "w.txa", "w.txa"}, "extra operand 'w.txa'"},
      {{"--list", "w.txa", "a\nb\tc"}, "extra operand 'a?b?c'"},
      {{"--all", "--bo\ngus", "w.txa"}, "unrecognized option '--bo?gus'"},
      {{"--list", "--all", "w.txa"}, "--list and --all cannot be used together"},
      {{"--all", "--select", "G*", "w.txa"}, "--all and --select cannot be used together"},
      {{"--sel=G*", "--li", "w.txa"}, "--select and --list cannot be used together"},
      {{"--select"}, "option '--select' requires an argument"},
      {{"--all", "--output"}, "option '--output' requires an argument"},
      {{"--all", "-o"}, "option requires an argument -- 'o'"},
      {{"--select", "w.txa"}, "no export given"},
      {{"--list", "-o", "x.txd", "w.txa"}, "--list writes no export: -o cannot be used with it"},
      {{"--all", "-o", "", "w.txa"}, "-o needs a file name, not an empty one"},
      {{"--all", "--output=", "w.txa"}, "-o needs a file name, not an empty one"},
      {{"--all", "-o", "a", "-o", "b", "w.txa"}, "-o given twice"},
      {{"--all", "-oa", "--output=b", "w.txa"}, "-o given twice"},
      {{"--all", "--bogus", "w.txa"}, "unrecognized option '--bogus'"},
      {{"--all", "--bogus=1", "w.txa"}, "unrecognized option '--bogus=1'"},
      {{"--all", "--alls", "w.txa"}, "unrecognized option '--alls'"},
      {{"--s", "w.txa"}, "option '--s' is ambiguous; possibilities: '--select' '--sort'"},
      {{"--all", "--sort=yes", "w.txa"}, "option '--sort' doesn't allow an argument"},
      {{"--al=1", "w.txa"}, "option '--all' doesn't allow an argument"},
      {{"--all", "-x", "w.txa"}, "invalid option -- 'x'"},
      {{"--all", "-", "w.txa"}, "extra operand 'w.txa'"},
      {{"--list", "--application", "a.txa", "w.txa"},
       "--list writes no export: --application cannot be used with it"},
      {{"--all", "--application", "w.txa"}, "no export given"},
      {{"--all", "--application"}, "option '--application' requires an argument"},
      {{"--all", "--application=", "w.txa"}, "--application needs a file name, not an empty one"},
      {{"--all", "--app=a", "--application", "b", "w.txa"}, "--application given twice"},
      {{"--a", "w.txa"}, "option '--a' is ambiguous; possibilities: '--all' '--application'"},
      // The standard input cannot be read again; one file cannot take both exports.
      {{"--all", "--application", "a.txa", "-"},
       "--application needs an export read from a file: the standard input cannot be read "
       "again"},
      {{"--all", "-o", "-", "--application", "-", "w.txa"},
       "-o and --application cannot both be the standard output"},
      {{"--all", "--application", "OUTPUT.TXD", "w.txa"}, "-o and --application name the same file"},
      {{"--all", "-o", "x", "--application=x", "w.txa"}, "-o and --application name the same file"},
      {{"--check", "--all", "w.txa"}, "--check and --all cannot be used together"},
      {{"--list", "--check", "w.txa"}, "--check and --list cannot be used together"},
      {{"--check", "-o", "x.txd", "w.txa"}, "--check writes nothing: -o cannot be used with it"},
      {{"--check"}, "no export given"},
      {{"--check", "--application", "a.txa", "w.txa"},
       "--check writes nothing: --application cannot be used with it"},
  };
  for (const auto& use : uses) {
    std::string shown;
    for (const auto& a : use.args) shown += "[" + a + "] ";
    const Result r = run(use.args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.err, console("txa2txd: " + use.problem +
                             "\nTry 'txa2txd --help' for more information.\n"))
        << shown;
  }
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD"));
}

// The forms of the options that GNU tools take all mean the plain one.
TEST_F(Txa2txd, OptionFormsOfGnuTools) {
  writeFile(dir / "s.txa", crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
                                 "GLO:Beta LONG", "!!> IDENT(1)", "LOC:Alpha LONG", "!!> IDENT(2)",
                                 "GLO:Alpha LONG", "!!> IDENT(3)", "[PROMPTS]"}));
  writeFile(dir / "-s.txa", readFile(dir / "s.txa"));
  ASSERT_EQ(run({"--select", "GLO:*", "--sort", "-o", "plain.txd", "s.txa"}).status, 0);
  const std::string plain = readFile(dir / "plain.txd");
  ASSERT_NE(plain.find("Alpha"), std::string::npos);
  const std::vector<std::vector<std::string>> forms = {
      {"--select=GLO:*", "--sort", "--output=x.txd", "s.txa"},
      {"--sel", "GLO:*", "--so", "-ox.txd", "s.txa"},
      {"s.txa", "--sort", "-o", "x.txd", "--select", "GLO:*"},
      {"--select=GLO:*", "--sort", "--out", "x.txd", "--", "-s.txa"},
      {"--select", "GLO:*", "--sort", "--output", "x.txd", "--", "s.txa"},
  };
  for (const auto& args : forms) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "] ";
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << shown << r.err;
    EXPECT_EQ(readFile(dir / "x.txd"), plain) << shown;
    fs::remove(dir / "x.txd");
  }
  // A pattern that looks like an option is a pattern after "=" or as the value.
  EXPECT_EQ(run({"--select=--all", "--select", "-o", "s.txa"}).err,
            console("txa2txd: warning: no declaration matches '--all'\n"
                    "txa2txd: warning: no declaration matches '-o'\n"));
}

// An export that the system gives only in order (a pipe, "-", /dev/stdin, a FIFO) lists and
// exports byte for byte as the file it carries. The large one has labels longer than the
// list's 20 characters, read again from their place, and runs past the blocks the input is
// held in; the sample has structures and long lines.
TEST_F(Txa2txd, AnExportThroughAPipeIsTheFile) {
  std::vector<std::string> lines = {"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]"};
  for (int i = 0; i < 140000; ++i) {
    lines.insert(lines.end(), {"GLO:ALabelLongerThanTheList" + std::to_string(i) + " STRING(20)",
                               "!!> GUID('0a1b2c3d-" + std::to_string(i) + "')"});
  }
  lines.push_back("[EMBED]");
  writeFile(dir / "large.txa", crlf(lines));
  ASSERT_GT(fs::file_size(dir / "large.txa"), std::uintmax_t{8} << 20) << "past the first block";
  fs::copy_file(SAMPLE_TXA, dir / "sample.txa");

  struct Way {
    const char* what;
    std::string argument;  // stands for the export on the command line
    bool throughPipe;
    bool fromFile;  // the standard input is the file itself
  };
  std::vector<Way> ways = {
      {"- from a pipe", "-", true, false},
      {"- from the file", "-", false, true},
#ifndef _WIN32
      {"/dev/stdin from a pipe", "/dev/stdin", true, false},
      {"/dev/fd/0 from a pipe", "/dev/fd/0", true, false},
      {"/proc/self/fd/0 from the file", "/proc/self/fd/0", false, true},
#endif
  };
  for (const char* name : {"large.txa", "sample.txa"}) {
    SCOPED_TRACE(name);
    const Result listed = run({"--list", name});
    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(run({"--all", "-o", "file.txd", name}).status, 0);
    const std::string exported = readFile(dir / "file.txd");
    for (const Way& way : ways) {
      SCOPED_TRACE(way.what);
      const testing::StandardInput in{(dir / name).string(), way.throughPipe};
      const Result list = run({"--list", way.argument}, in);
      EXPECT_EQ(list.status, 0) << list.err;
      EXPECT_EQ(list.err, "");
      EXPECT_EQ(list.out, listed.out);
      const Result all = run({"--all", "-o", "way.txd", way.argument}, in);
      EXPECT_EQ(all.status, 0) << all.err;
      EXPECT_EQ(readFile(dir / "way.txd"), exported);
      fs::remove(dir / "way.txd");
      const Result sorted = run({"--select", "*1*", "--sort", "-o", "way.txd", way.argument}, in);
      EXPECT_EQ(sorted.status, 0) << sorted.err;
      ASSERT_EQ(run({"--select", "*1*", "--sort", "-o", "sorted.txd", name}).status, 0);
      EXPECT_EQ(readFile(dir / "way.txd"), readFile(dir / "sorted.txd"));
    }
  }
#ifndef _WIN32
  // A named pipe, written by another program while txa2txd reads it.
  ASSERT_EQ(::mkfifo((dir / "fifo.txa").c_str(), 0600), 0);
  const Result listed = run({"--list", "sample.txa"});
  testing::RunningProgram writer("/bin/sh", {"-c", "cat sample.txa > fifo.txa"}, dir);
  const Result fromFifo = run({"--list", "fifo.txa"});
  EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
  EXPECT_EQ(fromFifo.out, listed.out);
#endif
  // An empty one is an export without a global data section, named as what it is.
  const Result empty = run({"--list", "-"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_NE(empty.err.find("txa2txd: warning: standard input holds no global data section "
                           "([PROGRAM], [COMMON], FROM ABC ABC or FROM Clarion Clarion, [DATA])"),
            std::string::npos)
      << empty.err;
}

// "-o -" and the names of the standard output write the export to it, in order, with no file
// made beside anything; a standard output that takes nothing is told.
TEST_F(Txa2txd, ExportToTheStandardOutput) {
  writeFile(dir / "w.txa", crlf(kWorked));
  std::vector<std::string> names = {"-"};
#ifndef _WIN32
  names.insert(names.end(), {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"});
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Result r = run({"--all", "-o", name, "w.txa"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kWorkedExport);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"w.txa"}) << "nothing made beside it";
  }
#ifndef _WIN32
  // Other files without offsets are written in place, in order: a FIFO that is being read.
  ASSERT_EQ(::mkfifo((dir / "fifo.txd").c_str(), 0600), 0);
  const int reader = ::open((dir / "fifo.txd").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const Result toFifo = run({"--all", "-o", "fifo.txd", "w.txa"});
  EXPECT_EQ(toFifo.status, 0) << toFifo.err;
  std::string got(kWorkedExport.size() + 100, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());  // all there: the writer has gone
  ::close(reader);
  EXPECT_EQ(got.substr(0, n < 0 ? 0 : static_cast<std::size_t>(n)), kWorkedExport);
  fs::remove(dir / "fifo.txd");
#endif
  // From a pipe to the standard output: a filter.
  const Result filtered = run({"--all", "-o", "-", "-"}, {(dir / "w.txa").string(), true});
  EXPECT_EQ(filtered.status, 0) << filtered.err;
  EXPECT_EQ(filtered.out, kWorkedExport);

  const testing::FullDevice device;
  const int status = testing::runProgram(TXA2TXD_PATH, {"--all", "-o", "-", "w.txa"}, dir, {},
                                         device.path(), (dir / ".err").string());
  EXPECT_EQ(status, 1);
  EXPECT_EQ(readFile(dir / ".err"), console("txa2txd: standard output: cannot be written: " +
                                            systemWords(os::kDiskFull, ENOSPC) + "\n"));
}

#ifndef _WIN32
// Every kind of output, for -o and --application alike, the other export a regular file: the
// bytes it receives and what is left on the disk. A name of the standard output is written
// through the descriptor (the machine's /dev/stdout is never named here: only looked up, in
// os/output_file_test.cc); a link stays a link, and what it leads to is taken as itself; a
// device (made in the folder: a full one shows that the bytes reach it) and a FIFO are written
// in place, with nothing made beside them; a socket or a folder is refused, and then neither
// export is written.
TEST_F(Txa2txd, EachKindOfOutputForBothExports) {
  writeFile(dir / "w.txa",
            crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
                  "GLO:Pathname             STRING(255)", "!!> IDENT(2)",
                  "GLO:Count                LONG", "!!> IDENT(1)", "[PROMPTS]"}));
  ASSERT_EQ(run({"--all", "-o", "ref.TXD", "--application", "ref.TXA", "w.txa"}).status, 0);
  const std::string exported[2] = {readFile(dir / "ref.TXD"), readFile(dir / "ref.TXA")};
  ASSERT_NE(exported[0].find("Pathname"), std::string::npos);
  ASSERT_EQ(exported[1].find("Pathname"), std::string::npos) << "the moved one left it";

  enum class Gets { kFile, kStandardOutput, kFifo, kDevice, kRefused };
  enum class Make { kNothing, kFile, kNullDevice, kFullDevice, kFifo, kSocket, kFolder };
  struct Target {
    const char* what;
    std::string name;        // as given
    Make make;               // what stands at `made`
    std::string made;        // "out", or what the link "out" leads to
    std::string linkedTo;    // where the link "out" leads, if there is one
    Gets gets;
    int refusal = 0;         // the error of a refused or failed one
  };
  const Target targets[] = {
      {"a regular file", "out", Make::kFile, "out", "", Gets::kFile},
      {"a missing name", "out", Make::kNothing, "out", "", Gets::kFile},
      {"-", "-", Make::kNothing, "", "", Gets::kStandardOutput},
      {"/dev/fd/1", "/dev/fd/1", Make::kNothing, "", "", Gets::kStandardOutput},
      {"/proc/self/fd/1", "/proc/self/fd/1", Make::kNothing, "", "", Gets::kStandardOutput},
      {"a character device", "out", Make::kNullDevice, "out", "", Gets::kDevice},
      {"a full device", "out", Make::kFullDevice, "out", "", Gets::kRefused, ENOSPC},
      {"a FIFO with a reader", "out", Make::kFifo, "out", "", Gets::kFifo},
      {"a socket", "out", Make::kSocket, "out", "", Gets::kRefused, ENXIO},
      {"a folder", "out", Make::kFolder, "out", "", Gets::kRefused, EISDIR},
      {"a link to a regular file", "out", Make::kFile, "t", "t", Gets::kFile},
      {"a link to a missing name", "out", Make::kNothing, "t", "t", Gets::kFile},
      {"a link to the standard output", "out", Make::kNothing, "", "/proc/self/fd/1",
       Gets::kStandardOutput},
      {"a link to a character device", "out", Make::kNullDevice, "t", "t", Gets::kDevice},
      {"a link to a FIFO", "out", Make::kFifo, "t", "t", Gets::kFifo},
      {"a link to a socket", "out", Make::kSocket, "t", "t", Gets::kRefused, ENXIO},
  };
  auto listing = [](const fs::path& where) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(where)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  int n = 0;
  for (const Target& t : targets) {
    for (const int role : {0, 1}) {
      SCOPED_TRACE(std::string(t.what) + (role == 0 ? " as -o" : " as --application"));
      const fs::path c = folder.makeFolder("case-" + std::to_string(++n));
      writeFile(c / "other", "old other\r\n");
      std::unique_ptr<testing::FifoReader> reader;
      bool made = true;
      switch (t.make) {
        case Make::kNothing: break;
        case Make::kFile: writeFile(c / t.made, "old\r\n"); break;
        case Make::kNullDevice: made = testing::makeNullDevice(c / t.made); break;
        case Make::kFullDevice: made = testing::makeFullDevice(c / t.made); break;
        case Make::kFifo: reader = std::make_unique<testing::FifoReader>(c / t.made); break;
        case Make::kSocket: ASSERT_TRUE(testing::makeSocket(c / t.made)); break;
        case Make::kFolder: fs::create_directory(c / t.made); break;
      }
      if (!made) continue;  // this user may not make devices
      if (!t.linkedTo.empty()) fs::create_symlink(t.linkedTo, c / "out");
      std::vector<std::string> left = listing(c);
      const bool refused = t.gets == Gets::kRefused;
      if (!refused && t.gets == Gets::kFile && t.make == Make::kNothing) {
        left.push_back(t.made);
        std::sort(left.begin(), left.end());
      }

      const Result r = runIn(c, role == 0 ? std::vector<std::string>{"--all", "-o", t.name,
                                                                     "--application", "other",
                                                                     "../w.txa"}
                                          : std::vector<std::string>{"--all", "-o", "other",
                                                                     "--application", t.name,
                                                                     "../w.txa"});
      EXPECT_EQ(r.status, refused ? 1 : 0) << r.err;
      EXPECT_EQ(r.out, t.gets == Gets::kStandardOutput ? exported[role] : "");
      if (refused) {
        const std::string verb = role == 1 || t.refusal == ENOSPC ? "written" : "opened";
        EXPECT_EQ(r.err, "txa2txd: " + t.name + ": cannot be " + verb + ": " +
                             std::strerror(t.refusal) + "\n");
      } else {
        EXPECT_EQ(r.err, "");
      }
      EXPECT_EQ(readFile(c / "other"), refused ? "old other\r\n" : exported[1 - role])
          << "both exports or neither";
      if (t.gets == Gets::kFile) {
        EXPECT_EQ(readFile(c / t.made), exported[role]);
      }
      if (reader) {
        EXPECT_EQ(reader->bytes(), refused ? "" : exported[role]);
      }
      if (t.make == Make::kFifo) {
        EXPECT_EQ(fs::status(c / t.made).type(), fs::file_type::fifo);
      }
      if (t.make == Make::kNullDevice || t.make == Make::kFullDevice) {
        EXPECT_TRUE(fs::is_character_file(c / t.made));
      }
      if (!t.linkedTo.empty()) {
        EXPECT_TRUE(fs::is_symlink(c / "out"));
        EXPECT_EQ(fs::read_symlink(c / "out"), t.linkedTo);
      }
      EXPECT_EQ(listing(c), left) << "nothing made beside anything, nothing else replaced";
    }
  }
}

// Both exports into one file or one descriptor, whatever the names: a wrong use, and nothing
// is read or written.
TEST_F(Txa2txd, OneOutputForBothExportsIsAWrongUse) {
  writeFile(dir / "w.txa", crlf(kWorked));
  writeFile(dir / "reg", "old\r\n");
  fs::create_symlink("reg", dir / "l-reg");
  fs::create_symlink("new", dir / "l-new");
  fs::create_symlink("/proc/self/fd/1", dir / "l-stdout");
  const struct {
    std::vector<std::string> args;
    const char* problem;
  } uses[] = {
      {{"-o", "-", "--application", "/dev/fd/1"},
       "-o and --application cannot both be the standard output"},
      {{"-o", "/proc/self/fd/1", "--application", "l-stdout"},
       "-o and --application cannot both be the standard output"},
      {{"-o", "reg", "--application", "l-reg"}, "-o and --application name the same file"},
      {{"-o", "./reg", "--application", "reg"}, "-o and --application name the same file"},
      {{"-o", "new", "--application", "l-new"}, "-o and --application name the same file"},
      {{"--application", "./OUTPUT.TXD"}, "-o and --application name the same file"},
      // The standard output is the file .out here, which the other names.
      {{"-o", "-", "--application", ".out"}, "-o and --application name the same file"},
  };
  for (const auto& use : uses) {
    std::vector<std::string> args = {"--all"};
    args.insert(args.end(), use.args.begin(), use.args.end());
    args.push_back("w.txa");
    SCOPED_TRACE(use.args[1] + " and " + use.args.back());
    const Result r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("txa2txd: ") + use.problem +
                         "\nTry 'txa2txd --help' for more information.\n");
    EXPECT_EQ(readFile(dir / "reg"), "old\r\n");
    EXPECT_FALSE(fs::exists(dir / "new"));
    EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD"));
  }
}

#endif

// Two runs into one device at once, as scripts send their output to /dev/null (NUL) in
// parallel: a device is never locked. Here the first is this program, holding the device as a
// run does (and on POSIX systems as any open of a file would hold one).
TEST_F(Txa2txd, TwoRunsIntoOneDevice) {
  writeFile(dir / "w.txa", crlf(kWorked));
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = (dir / "null").string();
  if (!testing::makeNullDevice(device)) GTEST_SKIP() << "this user may not make a device";
  std::unique_ptr<os::File> asFile;
  ASSERT_EQ(os::openFile(device, os::Access::kReadWrite, os::Share::kDenyWrite, &asFile), 0);
#endif
  std::unique_ptr<os::File> asOutput;
  ASSERT_EQ(os::openOutput(device, os::Access::kReadWrite, os::Share::kDenyWrite, &asOutput), 0);
  const Result r = run({"--all", "-o", device, "--application", "a.txa", "w.txa"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(dir / "a.txa"), crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[PROMPTS]",
                                           "[PROGRAM]"}));
  // One device for both exports is still one file for both: a wrong use.
  EXPECT_EQ(run({"--all", "-o", device, "--application", device, "w.txa"}).status, 2);
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD"));
}

// --application: the export less the declarations that left it, beside the dictionary export,
// the line ends of the export kept.
TEST_F(Txa2txd, ApplicationExportWithoutTheMovedDeclarations) {
  const std::vector<std::string> lines = {
      "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
      "szRoot                   CSTRING(256)", "!!> IDENT(1)",     // goes: GLO:szRoot now
      "! the last path",                                          // goes with GLO:Pathname
      "GLO:Pathname             STRING(255)", "!!> IDENT(2)",
      "GLO:Ref                  &WINDOW", "!!> IDENT(3)",         // stays: a reference
      "[PROMPTS]", "%Root FIELD  (szRoot)"};
  for (const char* end : {"\r\n", "\n"}) {
    std::string text, expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[i] + end;
      if (i == 12) {
        expected += std::string("%Root FIELD  (GLO:szRoot)") + end;
      } else if (i < 4 || i > 8) {
        expected += lines[i] + end;
      }
    }
    writeFile(dir / "w.txa", text);
    writeFile(dir / "moved.txa", "an older one");
    const Result r = run({"--all", "--application", "moved.txa", "w.txa"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(dir / "moved.txa"), expected);
    EXPECT_NE(readFile(dir / "OUTPUT.TXD").find("Pathname"), std::string::npos);
    // Nothing selected leaves: the export as it is.
    EXPECT_EQ(run({"--select", "GLO:Ref", "--application", "moved.txa", "w.txa"}).status, 0);
    EXPECT_EQ(readFile(dir / "moved.txa"), text);
  }
  // The export itself as the application export: the second pass of a move.
  writeFile(dir / "w.txa", crlf(lines));
  EXPECT_EQ(run({"--all", "--application", "w.txa", "w.txa"}).status, 0);
  EXPECT_EQ(readFile(dir / "w.txa").find("Pathname"), std::string::npos);
  EXPECT_NE(readFile(dir / "w.txa").find("GLO:Ref"), std::string::npos);
}

// The globals without a prefix leave with their uses renamed: --check says what it would
// rename and what it would leave, the export with --application does it and warns of what it
// left.
TEST_F(Txa2txd, UsesOfUnprefixedGlobalsRenamedAndToldWhereLeft) {
  std::vector<std::string> args;
  for (const std::string& label : testing::kRenamingMarked) {
    args.push_back("--select");
    args.push_back(label);
  }
  args.push_back("app.txa");
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    writeFile(dir / "app.txa", testing::renamingExport(end));
    std::string checked;
    for (const auto* lines : {&testing::kRenamingFindings, &testing::kRenamingTold,
                              &testing::kRenamingUses}) {
      for (const std::string& l : *lines) checked += l + "\n";
    }
    std::vector<std::string> check = {"--check"};
    check.insert(check.end(), args.begin(), args.end());
    const Result checkedRun = run(check);
    EXPECT_EQ(checkedRun.status, 3);
    EXPECT_EQ(checkedRun.out, console(checked));
    EXPECT_EQ(checkedRun.err, "");

    std::vector<std::string> move = {"--application", "moved.txa"};
    move.insert(move.end(), args.begin(), args.end());
    const Result moved = run(move);
    EXPECT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(readFile(dir / "moved.txa"), testing::renamedApplication(end));
    std::string warnings;
    for (const auto* lines : {&testing::kRenamingFindings, &testing::kRenamingTold}) {
      for (const std::string& l : *lines) warnings += "txa2txd: warning: " + l + "\n";
    }
    EXPECT_EQ(moved.err, console(warnings));
    // Without the application export, nothing is read for the renaming, nor told of it.
    std::vector<std::string> alone(args.begin(), args.end());
    const Result dictionaryOnly = run(alone);
    EXPECT_EQ(dictionaryOnly.status, 0);
    EXPECT_EQ(dictionaryOnly.err.find("declares its own"), std::string::npos);
  }
}

// The same program grown past many read buffers by globals as the IDE writes them (screen
// controls, GUID attribute lines, a queue with its members and its END), under both chains'
// headers and both line ends: the file is read as a pipe's bytes are, and OUTPUT.TXA is the
// small one's, every grown global gone with it.
TEST_F(Txa2txd, ARealLayoutManyBuffersLongGoesAsTheSmallOne) {
  constexpr int kGrown = 9000;  // globals, 11 lines each
  std::string grown;
  for (int i = 0; i < kGrown; ++i) {
    const std::string n = std::to_string(i);
    for (const std::string& line : std::vector<std::string>{
             "[SCREENCONTROLS]", "! PROMPT('Dato " + n + ":'),USE(?GLO:Dato" + n + ":Prompt)",
             "! ENTRY(@n-14),USE(GLO:Dato" + n + "),RIGHT(1)",
             "GLO:Dato" + n + std::string(17 - n.size(), ' ') + "LONG",
             "!!> GUID('5c6d-" + n + "'),PROMPT('Dato " + n + ":'),HEADER('Dato " + n +
                 "'),PICTURE(@n-14)",
             "GLO:Cola" + n + "               QUEUE,PRE(C" + n + ")", "!!> GUID('5c6e-" + n + "')",
             "Nombre                     STRING(40)", "!!> GUID('5c6f-" + n + "')",
             "                         END", "!!> GUID('5c70-" + n + "')"}) {
      grown += line + "\n";
    }
  }
  std::vector<std::string> args;
  for (const std::string& label : testing::kRenamingMarked) {
    args.push_back("--select");
    args.push_back(label);
  }
  args.insert(args.end(), {"--select", "GLO:Dato*", "--select", "GLO:Cola*"});
  std::string warnings;
  for (const auto* lines : {&testing::kRenamingFindings, &testing::kRenamingTold}) {
    for (std::string l : *lines) {
      // The module comes that many lines later.
      if (const std::size_t at = l.find("at line 66 "); at != std::string::npos) {
        l.replace(at + 8, 2, std::to_string(66 + 11 * kGrown));
      }
      warnings += "txa2txd: warning: " + l + "\n";
    }
  }
  for (const char* from : {"FROM ABC ABC", "FROM Clarion Clarion"}) {
    for (const std::string end : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(from) + (end == "\n" ? ", LF" : ", CR LF"));
      auto place = [&](const std::string& text) {
        std::string out;
        for (char c : text) c == '\n' ? out.append(end) : out.append(1, c);
        return out;
      };
      std::string small = testing::renamingExport(end);
      small.replace(small.find("FROM ABC ABC"), 12, from);
      const std::string data = "[DATA]" + end;
      std::string large = small;
      large.insert(large.find(data) + data.size(), place(grown));
      writeFile(dir / "large.txa", large);
      ASSERT_GT(large.size(), std::size_t{3} << 20) << "past several read buffers";

      std::vector<std::string> move = {"-o", "disk.txd", "--application", "moved.txa"};
      move.insert(move.end(), args.begin(), args.end());
      move.push_back("large.txa");
      const Result moved = run(move);
      EXPECT_EQ(moved.status, 0) << moved.err;
      EXPECT_EQ(moved.err, console(warnings));
      std::string expected = testing::renamedApplication(end);
      expected.replace(expected.find("FROM ABC ABC"), 12, from);
      EXPECT_TRUE(readFile(dir / "moved.txa") == expected) << "OUTPUT.TXA differs";

      std::vector<std::string> piped = {"-o", "pipe.txd"};
      piped.insert(piped.end(), args.begin(), args.end());
      piped.push_back("-");
      const testing::StandardInput in{(dir / "large.txa").string(), true};
      EXPECT_EQ(run(piped, in).status, 0);
      const std::string disk = readFile(dir / "disk.txd");
      EXPECT_TRUE(disk == readFile(dir / "pipe.txd")) << "OUTPUT.TXD differs from the pipe's";
      EXPECT_NE(disk.find("Dato8999             LONG\r\n"), std::string::npos);
      const Result listed = run({"--list", "large.txa"});
      EXPECT_TRUE(listed.out == run({"--list", "-"}, in).out) << "the list differs";
      EXPECT_EQ(listed.status, 0);
    }
  }
}

#ifndef _WIN32
TEST_F(Txa2txd, ApplicationExportFromAPipeIsAWrongUse) {
  writeFile(dir / "w.txa", crlf(kWorked));
  const fs::path fifo = dir / "pipe.txa";
  ASSERT_EQ(std::system(("mkfifo '" + fifo.string() + "'").c_str()), 0);
  // Something must open the pipe's other end, or the program could not open its own.
  const std::string writer = "(timeout 10 cat '" + (dir / "w.txa").string() + "' > '" + fifo.string() +
                             "' &) ; true";
  ASSERT_EQ(std::system(writer.c_str()), 0);
  const Result r = run({"--all", "--application", "a.txa", "pipe.txa"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "txa2txd: --application needs an export read from a file: the bytes of a pipe "
            "cannot be read again\nTry 'txa2txd --help' for more information.\n");
  EXPECT_FALSE(fs::exists(dir / "a.txa"));
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD"));
}
#endif

// Paths as users give them: absolute (on Windows with the drive letter and backslashes), with
// spaces, relative to the folder the program runs in.
TEST_F(Txa2txd, PathsWithFoldersAndSpaces) {
  const fs::path spaced = folder.makeFolder("My Exports") / "app one.txa";
  writeFile(spaced, crlf(kWorked));
  const fs::path out = folder.makeFolder("the output") / "my dictionary.txd";
  std::string absoluteIn = spaced.string(), absoluteOut = out.string();
#ifdef _WIN32
  ASSERT_EQ(absoluteIn[1], ':') << absoluteIn;
  ASSERT_NE(absoluteIn.find('\\'), std::string::npos) << absoluteIn;
  const std::string relative = "My Exports\\app one.txa";
#else
  const std::string relative = "My Exports/app one.txa";
#endif
  Result r = run({"--all", "-o", absoluteOut, absoluteIn});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(out), kWorkedExport);
  fs::remove(out);
  r = run({"--all", "-o", "the output/my dictionary.txd", relative});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(out), kWorkedExport);
  r = run({"--list", relative});
  EXPECT_EQ(r.out, console("GLO:Contador\nGLO:NombreDelClienteActual\n"));
  // A missing one is named in the message as given.
  r = run({"--all", "My Exports" + std::string(1, fs::path::preferred_separator) + "none.txa"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("My Exports"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("none.txa: cannot be opened: " + systemWords(os::kFileNotFound, ENOENT)),
            std::string::npos)
      << r.err;
}

// A path longer than 260 characters (the classic limit of Windows' file names). Linux takes it;
// the Windows requests of a 32-bit program without long-path support refuse it, which the
// program reports as it does any name it cannot open.
TEST_F(Txa2txd, APathLongerThanTheClassicLimit) {
  writeFile(dir / "w.txa", crlf(kWorked));
  std::string name = (dir / "deep").string();
  while (name.size() <= 300) name += std::string(1, fs::path::preferred_separator) + "folder of a long path";
  const std::string output = name + std::string(1, fs::path::preferred_separator) + "OUTPUT.TXD";
  std::error_code ec;
  fs::create_directories(name, ec);
  const Result r = run({"--all", "-o", output, "w.txa"});
#ifdef _WIN32
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, console("txa2txd: " + output + ": cannot be opened: Invalid Filename (45)\n"));
#else
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(output), kWorkedExport);
#endif
}

TEST_F(Txa2txd, DoubleDashEndsTheOptions) {
  writeFile(dir / "-w.txa", crlf(kWorked));
  const Result r = run({"--all", "--", "-w.txa"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir / "OUTPUT.TXD"), kWorkedExport);
}

}  // namespace
}  // namespace velto
