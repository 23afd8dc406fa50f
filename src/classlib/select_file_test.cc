/*
 * Tests SelectFileClass against a scripted dialog and a scratch folder, so no real window opens. A
 * test queues the dialog's answers, calls Ask or Choose, then compares the text that comes back,
 * the request the dialog received, the folder it was shown in and the working directory
 * afterwards. That directory belongs to the whole process, so the fixture begins each test in
 * "start" and loops that move it must go back themselves.
 */
#include "classlib/select_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "os/file_name.h"
#include "os/os_file.h"
#include "ui/file_dialog_testing.h"
#include "testing/scratch_folder_testing.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

using testing::ScriptedDialog;

// The order of the members matters: root_ refers into folder_, and inStart_ is built from folder_,
// so folder_ has to come first. Destruction runs the other way, so inStart_ is gone before folder_
// is.
class SelectFileTest : public ::testing::Test {
 protected:
  void SetUp() override { lookup_.Init(); }
  // An existing file below the test's folder.
  std::string makeFile(const fs::path& relative) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its name is handed out.
    std::ofstream(path) << "[PROGRAM]\r\n";
    return path.string();
  }

  testing::ScratchFolder folder_{"select_file_test"};
  const fs::path& root_ = folder_.path();
  testing::WorkingFolder inStart_{folder_.makeFolder("start")};
  ScriptedDialog dialog_;
  SelectFileClass lookup_;
};

TEST_F(SelectFileTest, InitAndMaskMakeTheRequest) {
  EXPECT_EQ(lookup_.WindowTitle, "Select A File");
  EXPECT_EQ(lookup_.Flags, SelectFileClass::kLongName);
  lookup_.SetMask("All Files   ", "*.txa  ");
  EXPECT_EQ(lookup_.MaskString, "All Files|*.txa");
  // With no answer queued the dialog reports a cancel, but the request is recorded all the same.
  lookup_.Ask(false);
  ASSERT_EQ(dialog_.requests.size(), 1u);
  const ui::FileOpenRequest& r = dialog_.requests[0];
  EXPECT_EQ(r.title, "Select A File");
  EXPECT_EQ(r.filterDescription, "All Files");
  EXPECT_EQ(r.filterPattern, "*.txa");
  EXPECT_TRUE(r.mustExist);
  // The dialog starts where the process is.
  EXPECT_EQ(dialog_.folders[0], root_ / "start");
}

TEST_F(SelectFileTest, MaskDecidesTheFilter) {
  // Blank masks, spaces included, fall back to "All Files|*.*". In the four-part mask the first
  // bar is at index 7, so the description is the text before it and the pattern runs from index 8
  // to the next bar. Without a bar the whole mask is the description and the pattern stays empty.
  struct Case {
    const char* mask;
    const char* description;
    const char* pattern;
  } cases[] = {
      {"", "All Files", "*.*"},
      {"     ", "All Files", "*.*"},
      {"Exports|*.txa;*.txd", "Exports", "*.txa;*.txd"},
      {"Exports|*.txa|Dictionaries|*.txd", "Exports", "*.txa"},  // one filter: the first pair
      {"Exports", "Exports", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    lookup_.MaskString = c.mask;
    lookup_.Ask(false);
    // Requests pile up on the one dialog across the cases, so the last one belongs to this case.
    EXPECT_EQ(dialog_.requests.back().filterDescription, c.description);
    EXPECT_EQ(dialog_.requests.back().filterPattern, c.pattern);
  }
}

TEST_F(SelectFileTest, OkAnswersThePathAndMovesTheWorkingDirectoryThere) {
  const std::string first = makeFile("one/a.txa");
  const std::string second = makeFile("two/b.txa");
  dialog_.answers = {first, second};

  EXPECT_EQ(lookup_.Ask(false), first);
  EXPECT_FALSE(lookup_.DialogCancelled);
  EXPECT_EQ(fs::current_path(), root_ / "one");
  // A bare name now lands beside the chosen file.
  std::ofstream("OUTPUT.TXD") << "x";
  EXPECT_TRUE(fs::exists(root_ / "one" / "OUTPUT.TXD"));

  EXPECT_EQ(lookup_.Ask(false), second);
  EXPECT_EQ(dialog_.folders[1], root_ / "one");  // the second dialog opened where the first left
  EXPECT_EQ(fs::current_path(), root_ / "two");
}

TEST_F(SelectFileTest, LongPathComesBackWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' working folder holds no more than 259 characters";
#endif
  // Each folder name has 60 letters, well below the usual limit of 255 for one name. Five of them
  // with four separators make 304 characters, which ends the loop.
  fs::path relative;
  while (relative.string().size() < 300) relative /= std::string(60, 'd');
  const std::string path = makeFile(relative / "long name.txa");
  ASSERT_GT(path.size(), 300u);
  dialog_.answers = {path};
  EXPECT_EQ(lookup_.Ask(false), path);
  EXPECT_EQ(fs::current_path(), fs::path(path).parent_path());
}

TEST_F(SelectFileTest, CancelAnswersByClearOnCancel) {
  // The trailing spaces are there to be clipped: a cancel that keeps the name answers
  // "offered.txa" without them.
  lookup_.DefaultFile = "offered.txa  ";
  struct Case {
    bool clearOnCancel;
    const char* result;
  } cases[] = {{true, ""}, {false, "offered.txa"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clearOnCancel);
    lookup_.ClearOnCancel = c.clearOnCancel;
    lookup_.DialogCancelled = false;
    EXPECT_EQ(lookup_.Ask(false), c.result);
    EXPECT_TRUE(lookup_.DialogCancelled);
    // Only a chosen file moves the directory to its folder, and DefaultDirectory is blank here, so
    // a cancel leaves it alone.
    EXPECT_EQ(fs::current_path(), root_ / "start");
  }
}

TEST_F(SelectFileTest, CancelAfterAChoiceClearsTheMarkOfTheNextOk) {
  const std::string file = makeFile("one/a.txa");
  lookup_.ClearOnCancel = true;
  // An empty answer stands for a cancel. The second Ask must reset DialogCancelled itself, since
  // nothing here does it between the calls.
  dialog_.answers = {"", file};
  EXPECT_EQ(lookup_.Ask(false), "");
  EXPECT_TRUE(lookup_.DialogCancelled);
  EXPECT_EQ(lookup_.Ask(false), file);
  EXPECT_FALSE(lookup_.DialogCancelled);
}

TEST_F(SelectFileTest, KeepDirectoryPutsTheWorkingDirectoryBack) {
  const std::string file = makeFile("elsewhere/a.txa");
  fs::create_directories(root_ / "default");
  lookup_.DefaultDirectory = (root_ / "default").string();
  dialog_.answers = {file, ""};

  // Ask passes through three folders: it saves "start", enters "default" for the dialog, moves to
  // "elsewhere" on OK, then returns to "start".
  EXPECT_EQ(lookup_.Ask(true), file);
  EXPECT_EQ(dialog_.folders[0], root_ / "default");
  EXPECT_EQ(fs::current_path(), root_ / "start");

  lookup_.Ask(true);  // cancelled
  EXPECT_EQ(dialog_.folders[1], root_ / "default");
  EXPECT_EQ(fs::current_path(), root_ / "start");
}

TEST_F(SelectFileTest, DefaultDirectoryStaysAfterOkWithoutKeep) {
  fs::create_directories(root_ / "default");
  lookup_.DefaultDirectory = (root_ / "default").string();
  lookup_.Ask(false);  // cancelled: nothing takes the process back from DefaultDirectory
  EXPECT_EQ(dialog_.folders[0], root_ / "default");
  EXPECT_EQ(fs::current_path(), root_ / "default");
}

// A name given otherwise than through the dialog (velto's command line): taken from the
// working directory, answered whole, and the working directory moves as after the dialog;
// one that does not open changes nothing.
TEST_F(SelectFileTest, ChooseTakesAGivenNameAsTheDialogWould) {
  const std::string file = makeFile("data/app.txa");
  // "sub" has to exist because the system may look up each step of "./sub/../../data/app.txa" when
  // opening it.
  fs::create_directories(root_ / "start" / "sub");
  fs::create_directories(root_ / "folder.txa");
  const struct {
    const char* given;  // from the folder "start"
    int error;
  } cases[] = {
      {"../data/app.txa", os::kNoError},
      {"./sub/../../data/app.txa", os::kNoError},
      {"../data/missing.txa", os::kFileNotFound},
      {"../folder.txa", os::kIsDirectory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // A case that succeeds leaves the process in "data", from which the next relative name would
    // point elsewhere.
    fs::current_path(root_ / "start");
    // A marker text, so that a failing Choose that wrote to its result would show.
    std::string chosen = "before";
    EXPECT_EQ(lookup_.Choose(fs::path(c.given).make_preferred().string(), &chosen), c.error);
    if (c.error == os::kNoError) {
      EXPECT_EQ(chosen, fs::path(file).make_preferred().string());
      EXPECT_EQ(fs::current_path(), root_ / "data");
    } else {
      EXPECT_EQ(chosen, "before");
      EXPECT_EQ(fs::current_path(), root_ / "start");
    }
  }
  EXPECT_TRUE(dialog_.requests.empty()) << "no dialog is asked";
}

// A folder named in the code page's letters ("Señor" and the euro sign in Windows-1252): the
// name answered is the one the file requests take, byte for byte, and the working directory
// moves into that very folder, through the dialog and without it.
TEST_F(SelectFileTest, AFolderNamedInTheCodePagesLetters) {
#ifdef _WIN32
  if (GetACP() != 1252) GTEST_SKIP() << "the names' bytes are Windows-1252's; here " << GetACP();
#endif
  // A hex escape runs on through every following hex digit. Here "o", the closing quote and,
  // further down, "/" end it; a letter from a to f in that place would be swallowed.
  const std::string folder = os::nameOf(root_ / os::pathOf("Se\xF1or \x80"));
  ASSERT_TRUE(fs::create_directory(os::pathOf(folder)));
  const std::string file = os::nameOf(os::pathOf(folder) / "app.txa");
  ASSERT_EQ(os::createFile(file), os::kNoError);

  dialog_.answers = {file};
  EXPECT_EQ(lookup_.Ask(false), file);
  EXPECT_EQ(fs::current_path(), os::pathOf(folder));

  // Ask has moved into the folder itself; from "start" the ".." below leads to root_ again.
  fs::current_path(root_ / "start");
  std::string chosen;
  EXPECT_EQ(lookup_.Choose(os::nameOf(fs::path("..") / os::pathOf("Se\xF1or \x80/app.txa")),
                           &chosen),
            os::kNoError);
  EXPECT_EQ(chosen, file);
  EXPECT_EQ(fs::current_path(), os::pathOf(folder));
  std::unique_ptr<os::File> opened;
  // Opens the answered name with the same access and sharing that Choose uses, which shows that
  // the bytes survive the round trip.
  EXPECT_EQ(os::openFile(chosen, os::Access::kReadOnly, os::Share::kDenyNone, &opened),
            os::kNoError);
}

}  // namespace
}  // namespace velto
