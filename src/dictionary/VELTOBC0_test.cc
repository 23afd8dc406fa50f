/*
 * Runs the two line files and their managers against real files in a scratch folder, checking
 * manager fields, message boxes and what ends up on disk. The fixture brings the managers up and
 * takes them down around each body, so a test starts with both files closed. Tests open through
 * the Relate_ references, pass lines through TXA_DATO and OUT_DATO, and mostly read the output
 * back after the closing, since lines are buffered until then. Cases that end the process run in a
 * child, judged by its exit status and stderr.
 */
#include "dictionary/VELTOBC0.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "classlib/error_class.h"
#include "os/os_file.h"
#include "ui/message_box_testing.h"
#include "testing/scratch_folder_testing.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

using testing::readFile;
using testing::RecordingBoxes;
using testing::writeFile;

// Each test runs in a fresh current directory, where OUTPUT.TXD lands, with the dictionary up.
class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before DctInit, because the managers made there take GlobalErrors as their error
    // manager.
    GlobalErrors.Init(GlobalErrorStatus);
    // One variable serves the whole process, so a path chosen by an earlier test would otherwise
    // still be in it.
    NOMBREARCHIVO1.assign("");
    // Tests run on the first thread, where touching the files brings no managers; this call does.
    DctInit();
  }

  void TearDown() override {
    // Harmless when the test has killed the managers itself. A file that a test left open is
    // closed here, before the fixture's folders are destroyed.
    DctKill();
    SetArchivoTXAName(nullptr);
    SetOutputName("");
  }

  // The chosen export, as the main window stores it.
  void choose(const fs::path& path) { NOMBREARCHIVO1.assign(path.string()); }

  // Members are made in this order and destroyed in reverse: dir_ refers into folder_ and
  // inFolder_ is built from dir_, so folder_ has to come first and outlive both.
  testing::ScratchFolder folder_{"velto-dct"};
  const fs::path& dir_ = folder_.path();
  testing::WorkingFolder inFolder_{dir_};
  RecordingBoxes boxes_;
};

TEST_F(DictionaryTest, ManagersArePublishedFromDctInitToDctKill) {
  ASSERT_NE(Relate_ArchivoTXA, nullptr);
  ASSERT_NE(Relate_Output, nullptr);
  ASSERT_NE(Access_ArchivoTXA, nullptr);
  ASSERT_NE(Access_Output, nullptr);
  EXPECT_EQ(Relate_ArchivoTXA->Me, Access_ArchivoTXA);
  EXPECT_EQ(Relate_Output->Me, Access_Output);
  EXPECT_NE(dynamic_cast<Hide_Access_ArchivoTXA*>(Access_ArchivoTXA), nullptr);
  EXPECT_NE(dynamic_cast<Hide_Access_Output*>(Access_Output), nullptr);

  DctKill();
  EXPECT_EQ(Relate_ArchivoTXA, nullptr);
  EXPECT_EQ(Relate_Output, nullptr);
  EXPECT_EQ(Access_ArchivoTXA, nullptr);
  EXPECT_EQ(Access_Output, nullptr);
  DctKill();  // nothing left to kill: no harm

  // The references are null again, so DctInit builds new managers instead of returning early.
  // TearDown kills these.
  DctInit();
  EXPECT_NE(Relate_Output, nullptr);
}

TEST_F(DictionaryTest, SettingsBeforeAndAfterTheFirstUse) {
  // Before any use: what the declarations set.
  EXPECT_FALSE(Access_ArchivoTXA->Initialized);
  EXPECT_EQ(Access_ArchivoTXA->File, &ArchivoTXA);
  EXPECT_EQ(Access_ArchivoTXA->FileNameValue, "archivotxa");
  EXPECT_EQ(Access_ArchivoTXA->Errors, &GlobalErrors);
  ASSERT_TRUE(Access_ArchivoTXA->FileName) << "the input's messages name the chosen path";
  EXPECT_FALSE(Access_Output->Initialized);
  EXPECT_EQ(Access_Output->File, &Output);
  EXPECT_EQ(Access_Output->FileNameValue, "OUTPUT");
  // Left empty because OutputLine::kNamedInMessages is false; for the input, Init sets it to the
  // function that gives the chosen path.
  EXPECT_FALSE(Access_Output->FileName);
  EXPECT_EQ(Access_Output->openCount(), 0);

  const fs::path input = dir_ / "app.txa";
  writeFile(input, "A\r\n");
  // The name is asked for at the opening, so the path has to be chosen, and the file has to exist,
  // before Relate_ArchivoTXA->Open.
  choose(input);
  Relate_Output->Open();
  Relate_ArchivoTXA->Open();

  EXPECT_TRUE(Access_Output->Initialized);
  // The label "OUTPUT" has given way to the name the file was opened under.
  EXPECT_EQ(Access_Output->FileNameValue, "OUTPUT.TXD");
  EXPECT_EQ(Access_Output->GetName(), "OUTPUT.TXD");
  EXPECT_EQ(Access_Output->OpenMode,
            (FileOpenMode{os::Access::kReadWrite, os::Share::kDenyWrite}));
  EXPECT_TRUE(Access_Output->Create);
  EXPECT_TRUE(Access_ArchivoTXA->Initialized);
  EXPECT_EQ(Access_ArchivoTXA->FileNameValue, input.string());
  EXPECT_EQ(Access_ArchivoTXA->GetName(), input.string());
  // This mode comes from FileManager::Init's defaults: for the input, settleFirstUse changes
  // Create and nothing else.
  EXPECT_EQ(Access_ArchivoTXA->OpenMode,
            (FileOpenMode{os::Access::kReadWrite, os::Share::kDenyNone}));
  EXPECT_FALSE(Access_ArchivoTXA->Create) << "the export is never made";
  EXPECT_TRUE(boxes_.shown.empty());

  EXPECT_TRUE(fs::exists(dir_ / "OUTPUT.TXD")) << "the output exists from its opening on";
  EXPECT_EQ(Relate_Output->Close(), 0);
  EXPECT_EQ(Relate_ArchivoTXA->Close(), 0);
}

TEST_F(DictionaryTest, ReadsTheInputAndReplacesTheOutput) {
  const fs::path input = dir_ / "app.txa";
  writeFile(input, "A\r\nB\r\n");
  writeFile(dir_ / "OUTPUT.TXD", "old contents\r\n");
  choose(input);
  Relate_Output->Open();
  Relate_ArchivoTXA->Open();
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "old contents\r\n") << "opening keeps the contents";

  ASSERT_EQ(ArchivoTXA.SET(1), 0);
  ASSERT_EQ(ArchivoTXA.NEXT(), 0);
  EXPECT_EQ(TXA_DATO.clipped(), "A");
  // EMPTY wants the file to itself, which a deny-none opening does not give. The last check of
  // this test confirms that the refusal left the input unchanged.
  EXPECT_EQ(ArchivoTXA.EMPTY(), os::kExclusiveAccessRequired) << "the input is opened shared";

  // Drops "old contents", so the file ends up holding just the line added next.
  ASSERT_EQ(Output.EMPTY(), 0);
  OUT_DATO.assign("x");
  ASSERT_EQ(Output.ADD(), 0);
  EXPECT_EQ(Relate_Output->Close(), 0);
  EXPECT_EQ(Relate_ArchivoTXA->Close(), 0);
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "x\r\n");
  EXPECT_EQ(readFile(input), "A\r\nB\r\n");
}

// Openings are counted. The first Close takes the count from 2 to 1 and leaves the line in the
// buffer; the second takes it to 0, which writes the line out and closes the file.
TEST_F(DictionaryTest, TwoOpensNeedTwoCloses) {
  Relate_Output->Open();
  Relate_Output->Open();
  OUT_DATO.assign("line");
  ASSERT_EQ(Output.ADD(), 0);
  EXPECT_EQ(Relate_Output->Close(), 0);
  EXPECT_TRUE(Output.isOpen());
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "") << "still buffered while one opening is left";
  EXPECT_EQ(Relate_Output->Close(), 0);
  EXPECT_FALSE(Output.isOpen());
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "line\r\n");
}

// A missing OUTPUT.TXD is made empty at its opening, without a word. What is written goes
// beside it until it is whole: an export given up leaves the empty one and nothing beside it.
TEST_F(DictionaryTest, AMissingOutputIsCreatedEmpty) {
  const fs::path output = dir_ / "OUTPUT.TXD";
  const fs::path beside = os::replacementName(output.string());
  for (const bool exported : {false, true}) {
    SCOPED_TRACE(exported ? "exported" : "given up");
    // Both rounds must start without an output; the first leaves an empty one behind, which the
    // second would otherwise find.
    fs::remove(output);
    // For a missing target openOutputMadeEmpty answers kFileNotFound, which makes the file manager
    // create the file and ask again. This relies on Create being true.
    Relate_Output->Open();
    EXPECT_TRUE(boxes_.shown.empty());
    ASSERT_TRUE(Output.isOpen());
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(fs::file_size(output), 0u);
    EXPECT_FALSE(fs::exists(beside));
    ASSERT_EQ(Output.EMPTY(), 0);
    OUT_DATO.assign("new");
    ASSERT_EQ(Output.ADD(), 0);
    // Pushes the line out of the buffer, so that the empty output seen next cannot be explained by
    // a line still waiting in memory.
    ASSERT_EQ(Output.flush(), 0);
    EXPECT_EQ(fs::file_size(output), 0u) << "written beside its name until it is whole";
    if (exported) {
      EXPECT_EQ(Relate_Output->Close(), 0);
    } else {
      // Has to come before Close, which would otherwise put the new contents under the output's
      // name, as the other branch shows.
      Output.discard();
      Relate_Output->Close();
    }
    EXPECT_EQ(readFile(output), exported ? "new\r\n" : "");
    EXPECT_FALSE(fs::exists(beside));
  }
}

// What went wrong opening a read-only OUTPUT.TXD and generating into it; empty when nothing.
std::string readOnlyOutputProblems(const fs::path& output, const std::vector<std::string>& boxes) {
  // Problems are gathered as text instead of being asserted, because this also runs in a child
  // process that can report only through stderr and its exit status.
  std::string problems;
  Relate_Output->Open();
  const std::vector<std::string> expected{
      "Access Denied|Could not get write access to OUTPUT.TXD so trying read-only."};
  // boxes refers to the fixture's live list, so by now it holds whatever the opening showed.
  if (boxes != expected) problems += "the boxes are not the one notice; ";
  if (!Output.isOpen()) return problems + "not open";
  if (!Output.readOnly()) problems += "not read-only; ";
  if (Output.EMPTY() != os::kAccessDenied) problems += "EMPTY did not fail with Access Denied; ";
  OUT_DATO.assign("new");
  if (Output.ADD() != os::kAccessDenied) problems += "ADD did not fail with Access Denied; ";
  if (Relate_Output->Close() != 0) problems += "Close reported a failure; ";
  // Read after Close, so that anything the refused EMPTY and ADD had left to be written would show
  // up here.
  std::ifstream in(output, std::ios::binary);
  const std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (contents != "previous\r\n") problems += "the contents changed to \"" + contents + "\"";
  return problems;
}

TEST_F(DictionaryTest, AReadOnlyOutputOpensReadOnlyAfterTheNoticeAndKeepsItsContents) {
  const fs::path output = dir_ / "OUTPUT.TXD";
  writeFile(output, "previous\r\n");
  // On Windows: the file's read-only attribute.
  fs::permissions(output, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Opening for append tells whether the permission bits really bind this user, without changing
  // the contents. If it fails, the check can run in this process.
  if (!std::ofstream(output, std::ios::app)) {
    EXPECT_EQ(readOnlyOutputProblems(output, boxes_.shown), "");
    fs::permissions(output, fs::perms::owner_write, fs::perm_options::add);
    return;
  }
#ifdef _WIN32
  fs::permissions(output, fs::perms::owner_write, fs::perm_options::add);
  GTEST_SKIP() << "the read-only attribute is not kept here (Wine run by the superuser)";
#else
  // The superuser writes read-only files regardless: try it as an ordinary user instead.
  if (geteuid() != 0) GTEST_SKIP() << "this user may write read-only files";
  // The child gives up the superuser's rights and must still be able to work in this folder.
  fs::permissions(dir_, fs::perms::all);
  // The group is changed before the user, since after setuid the process may no longer change its
  // group. Exit status 2 means the switch failed, 1 that problems were found, 0 that there were
  // none.
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
          std::fprintf(stderr, "cannot become an ordinary user\n");
          std::_Exit(2);
        }
        const std::string problems = readOnlyOutputProblems(output, boxes_.shown);
        std::fprintf(stderr, "problems: %s.\n", problems.c_str());
        std::_Exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "problems: \\.\n");
#endif
}

TEST_F(DictionaryTest, TheInputNameMayComeFromAnotherSourceOfAnyLength) {
  // A path longer than the 200 characters NOMBREARCHIVO1 holds.
  fs::path deep = dir_;
#ifdef _WIN32
  // (Windows' file requests take no more than 259 characters.)
  while (deep.string().size() < 210) deep /= "folder-of-a-long-path";
#else
  while (deep.string().size() < 260) deep /= "folder-of-a-long-path";
#endif
  fs::create_directories(deep);
  const fs::path input = deep / "app.txa";
  writeFile(input, "deep\r\n");
  choose(input);  // what the main window shows: cut to 200
  // The path is captured by value because the source is kept until TearDown, when the local
  // variable is already gone.
  SetArchivoTXAName([input] { return input.string(); });

  Relate_ArchivoTXA->Open();
  ASSERT_TRUE(ArchivoTXA.isOpen());
  EXPECT_EQ(Access_ArchivoTXA->GetName(), input.string());
  ArchivoTXA.SET(1);
  ASSERT_EQ(ArchivoTXA.NEXT(), 0);
  EXPECT_EQ(TXA_DATO.clipped(), "deep");
  Relate_ArchivoTXA->Close();
}

TEST_F(DictionaryTest, TheOutputMayBeOpenedUnderAnotherName) {
  fs::create_directories(dir_ / "out");
  // Read at the opening, so it has to be set before Open.
  SetOutputName((dir_ / "out" / "result.txd").string());
  Relate_Output->Open();
  EXPECT_EQ(Access_Output->GetName(), (dir_ / "out" / "result.txd").string());
  OUT_DATO.assign("elsewhere");
  Output.ADD();
  Relate_Output->Close();
  EXPECT_EQ(readFile(dir_ / "out" / "result.txd"), "elsewhere\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "OUTPUT.TXD"));
}

TEST_F(DictionaryTest, AnotherThreadHasItsOwnFilesAndManagers) {
  const fs::path output = dir_ / "thread.txd";
  // The output's name is shared by all threads, unlike the files and managers, so setting it here,
  // before the thread starts, serves that thread too.
  SetOutputName(output.string());
  bool hadManagers = false;
  bool sharedWithMain = true;
  // Kept in a local because inside the other thread Relate_Output means that thread's own
  // reference.
  RelationManager* mainRelate = Relate_Output;
  std::thread other([&] {
    // The first touch of the thread's files brings its managers up.
    OUT_DATO.assign("from the other thread");
    hadManagers = Relate_Output && Access_Output && Relate_ArchivoTXA && Access_ArchivoTXA;
    sharedWithMain = Relate_Output == mainRelate;
    if (!hadManagers) return;
    Relate_Output->Open();
    Output.ADD();
    // Left open: the end of the thread closes it and writes it out.
  });
  // A thread's thread_local objects are destroyed before join returns, so DctKill has run there
  // and the line is on disk when it is read below.
  other.join();
  EXPECT_TRUE(hadManagers);
  EXPECT_FALSE(sharedWithMain);
  EXPECT_EQ(Relate_Output, mainRelate);
  // This is the first thread's own instance, which was never opened.
  EXPECT_FALSE(Output.isOpen());
  EXPECT_EQ(readFile(output), "from the other thread\r\n");
}

using DictionaryDeathTest = DictionaryTest;

TEST_F(DictionaryDeathTest, AFileLeftOpenWhenTheFirstThreadEndsIsWrittenOut) {
  // std::exit destroys the calling thread's thread_local objects. The Dictionary object was made
  // after Output, so it goes first, and its DctKill closes a file that still exists.
  EXPECT_EXIT(
      {
        Relate_Output->Open();
        OUT_DATO.assign("at exit");
        Output.ADD();
        std::exit(0);  // an ordinary end: the thread's objects are destroyed
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "at exit\r\n");
}

// In a process of its own: the first thread's files come up without managers, which only
// DctInit at start-up brings.
TEST(DictionaryFirstThreadDeathTest, UsingTheFilesBeforeDctInitBringsNoManagers) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // This style starts the program afresh for the child, so no DctInit from an earlier test has
  // touched its first thread; a plain fork would inherit that state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Touching the records makes the thread's Dictionary, but its constructor finds itself on
  // firstThread and skips DctInit, so the four references stay null.
  EXPECT_EXIT(
      {
        OUT_DATO.assign("touched");
        TXA_DATO.assign("touched");
        const bool none = !Relate_Output && !Access_Output && !Relate_ArchivoTXA &&
                          !Access_ArchivoTXA;
        std::fprintf(stderr, none ? "no managers\n" : "managers\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^no managers\n$");
}

TEST_F(DictionaryDeathTest, InputsThatCannotBeOpenedEndTheProgram) {
  struct Case {
    const char* what;
    std::string chosen;
    std::string message;
  };
#ifdef _WIN32
  const std::string sep = "\\\\";  // a backslash, in a death test's simple expression
#else
  const std::string sep = "/";
#endif
  const std::string missingFolder = (dir_ / "no-such-folder" / "app.txa").string();
  const std::string missingFile = (dir_ / "absent.txa").string();
  // The messages are patterns for stderr, where a box reads [title|text]. With nothing chosen the
  // name is empty, hence the two spaces in "File  could". The cases differ in their error: 45, 3
  // and 2.
  const Case cases[] = {
      {"nothing chosen", "",
       "\\[File Access Error\\|File  could not be opened\\.  Error: Invalid Filename \\(45\\)\\."
       "  Press OK to end this application\\]\n\\[Halt\\|File Access Error\\]\n"},
      {"missing folder", missingFolder,
       "\\[File Access Error\\|File .*" + sep + "no-such-folder" + sep + "app\\.txa could not be opened\\.  "
       "Error: Path Not Found \\(3\\)\\.  Press OK to end this application\\]\n"
       "\\[Halt\\|File Access Error\\]\n"},
      {"missing file, removed after it was chosen", missingFile,
       "\\[File Access Error\\|File .*" + sep + "absent\\.txa could not be opened\\.  "
       "Error: File Not Found \\(2\\)\\.  Press OK to end this application\\]\n"
       "\\[Halt\\|File Access Error\\]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    choose(c.chosen);
    // The opening happens in the child, so the managers here stay unused and each case is a first
    // use.
    EXPECT_EXIT(Relate_ArchivoTXA->Open(), ::testing::ExitedWithCode(1), c.message);
  }
  // Create is false for the input, so File Not Found goes straight to the fatal message.
  EXPECT_FALSE(fs::exists(missingFile)) << "a missing export is never created";
}

TEST_F(DictionaryDeathTest, AnOutputHeldByAnotherWriterGivesTheNoticeThenTheFatalMessage) {
  const fs::path output = dir_ / "OUTPUT.TXD";
  writeFile(output, "");
  // Must stay in scope until the child has run, since it is this open handle that stands in
  // Output's way.
  std::unique_ptr<os::File> held;
  // Denies nothing to others, but its write access clashes with Output's deny-write opening. The
  // read-only attempt after the notice fails too, with error 5.
  ASSERT_EQ(os::openFile(output.string(), os::Access::kReadWrite, os::Share::kDenyNone, &held), 0);
  EXPECT_EXIT(Relate_Output->Open(), ::testing::ExitedWithCode(1),
              "\\[Access Denied\\|Could not get write access to OUTPUT\\.TXD so trying "
              "read-only\\.\\]\n\\[File Access Error\\|File OUTPUT\\.TXD could not be opened\\.  "
              "Error: Access Denied \\(5\\)\\.  Press OK to end this application\\]\n"
              "\\[Halt\\|File Access Error\\]\n");
}

}  // namespace
}  // namespace velto
