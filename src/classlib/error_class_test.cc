#include "classlib/error_class.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "os/os_file.h"
#include "testing/process_testing.h"
#include "ui/message_box_testing.h"

namespace velto {
namespace {

using testing::RecordingBoxes;

class ErrorClassTest : public ::testing::Test {
 protected:
  void SetUp() override { errors_.Init(status_); }

  RecordingBoxes boxes_;
  ErrorStatusClass status_;
  ErrorClass errors_;
};

TEST_F(ErrorClassTest, ProcedureNamesAreAStack) {
  EXPECT_EQ(errors_.GetProcedureName(), "");
  errors_.SetProcedureName("Main");
  errors_.SetProcedureName("procesar");
  EXPECT_EQ(errors_.GetProcedureName(), "procesar");
  errors_.SetProcedureName();
  EXPECT_EQ(errors_.GetProcedureName(), "Main");
  errors_.SetProcedureName();
  errors_.SetProcedureName();  // one pop too many leaves it empty, not broken
  EXPECT_EQ(errors_.GetProcedureName(), "");
  errors_.SetProcedureName("again");
  EXPECT_EQ(errors_.GetProcedureName(), "again");
}

TEST_F(ErrorClassTest, InitEmptiesTheStack) {
  errors_.SetProcedureName("Main");
  errors_.Init(status_);
  EXPECT_EQ(errors_.GetProcedureName(), "");
}

TEST_F(ErrorClassTest, NoticesShowTheirTextAndReturn) {
  struct Case {
    FileMessage id;
    std::string file;
    int code;
    std::string expected;  // caption|text
  };
  const Case cases[] = {
      {FileMessage::kAccessDenied, "OUTPUT.TXD", 5,
       "Access Denied|Could not get write access to OUTPUT.TXD so trying read-only."},
      {FileMessage::kWriteError, "C:\\out\\OUTPUT.TXD", 112,
       "File Write Error|File C:\\out\\OUTPUT.TXD could not be written.  Error: Disk Full (112)."},
      // A name that looks like a placeholder is shown as it is.
      {FileMessage::kWriteError, "%ErrorText", 29,
       "File Write Error|File %ErrorText could not be written.  Error: Write Fault (29)."},
      {FileMessage::kReadError, "C:\\apps\\Stock.txa", 30,
       "File Read Error|File C:\\apps\\Stock.txa could not be read.  Error: Read Fault (30)."},
      // The file the program was started with: the open error's words, and the program goes on.
      {FileMessage::kNotOpened, "C:\\apps\\Gone.txa", 2,
       "File Access Error|File C:\\apps\\Gone.txa could not be opened.  Error: File Not Found (2)."},
      {FileMessage::kLeftAsItWas, "C:\\apps\\OUTPUT.TXA", 5,
       "File Not Replaced|File C:\\apps\\OUTPUT.TXA could not be replaced and was left as it "
       "was.  Error: Access Denied (5)."},
  };
  for (const Case& c : cases) {
    boxes_.shown.clear();
    errors_.ThrowFile(c.id, c.file, c.code);
    ASSERT_EQ(boxes_.shown.size(), 1u) << c.expected;
    EXPECT_EQ(boxes_.shown[0], c.expected);
  }
}

TEST_F(ErrorClassTest, ReportsAreLoggedInTheStatus) {
  errors_.SetProcedureName("procesar");
  errors_.ThrowFile(FileMessage::kAccessDenied, "OUTPUT.TXD", 5);
  EXPECT_EQ(status_.ErrorCode, 5);
  EXPECT_EQ(status_.FileName, "OUTPUT.TXD");
  EXPECT_EQ(status_.Procedure, "procesar");
}

TEST_F(ErrorClassTest, PlainNoticeShowsOneBox) {
  errors_.Notice("Title", "Some text");
  EXPECT_EQ(boxes_.shown, (std::vector<std::string>{"Title|Some text"}));
}

using ErrorClassDeathTest = ErrorClassTest;

// The boxes of a fatal message in the order shown, as the recorder prints them.
TEST_F(ErrorClassDeathTest, FatalFileMessagesShowBothBoxesRunTheHooksAndExitWithOne) {
  struct Case {
    FileMessage id;
    std::string file;
    int code;
    std::string expectedOutput;
  };
  const Case cases[] = {
      {FileMessage::kOpenError, "", 45,
       "\\[File Access Error\\|File  could not be opened\\.  Error: Invalid Filename \\(45\\)\\."
       "  Press OK to end this application\\]\n\\[Halt\\|File Access Error\\]\nhook one\nhook two\n"},
      {FileMessage::kCreateError, "/no/such/x.txa", 3,
       "\\[File Creation Error\\|Error: \\(Path Not Found \\(3\\)\\) creating /no/such/x\\.txa\\."
       "  Press OK to end this application\\]\n\\[Halt\\|File Creation Error\\]\nhook one\n"
       "hook two\n"},
  };
  errors_.OnHalt([] { std::fprintf(stderr, "hook one\n"); });
  errors_.OnHalt([] { std::fprintf(stderr, "hook two\n"); });
  for (const Case& c : cases) {
    EXPECT_EXIT(errors_.ThrowFile(c.id, c.file, c.code), ::testing::ExitedWithCode(1),
                c.expectedOutput);
  }
}

// A command-line program's messages: one line each on stderr, no box, the error in the
// system's words; a fatal one ends the process with its hooks run but without the advice to
// press OK or the Halt box. That a file is opened read-only instead is not told: what then
// fails is.
TEST_F(ErrorClassDeathTest, OnTheCommandLineEachMessageIsOneLine) {
  // As a regular expression: Windows' numbers stand in brackets.
  const auto words = [](int code, int posixError) {
    std::string w;
    for (char c : testing::systemWords(code, posixError)) {
      if (c == '(' || c == ')') w += '\\';
      w += c;
    }
    return w;
  };
  struct Case {
    FileMessage id;
    std::string file;
    int code;
    std::string line;  // a regular expression
  };
  const Case notices[] = {
      {FileMessage::kWriteError, "out/OUTPUT.TXD", os::kDiskFull,
       "^tool: out/OUTPUT\\.TXD: cannot be written: " + words(os::kDiskFull, ENOSPC) + "\n$"},
      {FileMessage::kReadError, "in.txa", os::kReadFault,
       "^tool: in\\.txa: cannot be read: " + words(os::kReadFault, EIO) + "\n$"},
      {FileMessage::kAccessDenied, "OUTPUT.TXD", os::kAccessDenied, "^$"},
  };
  for (const Case& c : notices) {
    EXPECT_EXIT(
        {
          errors_.SetCommandLine("tool");
          errors_.ThrowFile(c.id, c.file, c.code);
          errors_.Notice("Title", "text");
          std::exit(7);  // a notice returns
        },
        ::testing::ExitedWithCode(7), c.line.substr(0, c.line.size() - 1) + "tool: Title: text\n$");
  }
  errors_.OnHalt([] { std::fprintf(stderr, "hook\n"); });
  EXPECT_EXIT(
      {
        errors_.SetCommandLine("tool");
        errors_.ThrowFile(FileMessage::kOpenError, "missing.txa", 2);
      },
      ::testing::ExitedWithCode(1),
      "^tool: missing\\.txa: cannot be opened: " + words(os::kFileNotFound, ENOENT) + "\nhook\n$");
  EXPECT_EXIT(
      {
        errors_.SetCommandLine("tool");
        errors_.Fatal("Boom", "It broke.");
      },
      ::testing::ExitedWithCode(1), "^tool: Boom: It broke\\.\nhook\n$");
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ErrorClassDeathTest, FatalEndsEvenWhenAHookReportsAgain) {
  errors_.OnHalt([this] { errors_.Notice("From a hook", "still here"); });
  EXPECT_EXIT(errors_.Fatal("Boom", "It broke."), ::testing::ExitedWithCode(1),
              "\\[Boom\\|It broke\\.  Press OK to end this application\\]\n\\[Halt\\|Boom\\]\n"
              "\\[From a hook\\|still here\\]\n");
}

}  // namespace
}  // namespace velto
