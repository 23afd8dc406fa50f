// What a process without a window system tells and answers, and the boxes and the dialog a
// window system installs in their place for a while.
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ui/file_dialog.h"

namespace velto::ui {
namespace {

class CountingBoxes : public MessageBoxes {
 public:
  void show(std::string_view, std::string_view) override { ++shown; }
  bool ask(std::string_view, std::string_view) override { return ++asked, true; }
  int shown = 0, asked = 0;
};

class AnsweringDialog : public FileDialog {
 public:
  std::string openFile(const FileOpenRequest&) override { return "C:\\app.txa"; }
};

// Nobody is there to answer: a message is a line on stderr, a question gets No.
TEST(MessageBoxes, WithoutAWindowSystemStderrTellsAndNoAnswers) {
  ::testing::internal::CaptureStderr();
  messageBoxes().show("Error", "File OUTPUT.TXD could not be written");
  const bool yes = messageBoxes().ask("Question", "Export anyway?");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: File OUTPUT.TXD could not be written\nQuestion: Export anyway?\n");
  EXPECT_FALSE(yes);
  EXPECT_EQ(fileDialog().openFile({}), "") << "a dialog nobody answers is cancelled";
}

TEST(MessageBoxes, InstalledForAWhileThenTheOnesBefore) {
  CountingBoxes boxes, inner;
  MessageBoxes* const before = setMessageBoxes(&boxes);
  EXPECT_TRUE(messageBoxes().ask("Q", "?"));
  EXPECT_EQ(setMessageBoxes(&inner), &boxes);
  messageBoxes().show("E", "x");
  EXPECT_EQ(setMessageBoxes(before), &inner);
  EXPECT_EQ(boxes.asked, 1);
  EXPECT_EQ(inner.shown, 1);
  EXPECT_EQ(boxes.shown, 0);

  // Null puts the boxes of a process without windows back, whatever was installed.
  setMessageBoxes(&boxes);
  setMessageBoxes(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(messageBoxes().ask("Q", "?"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Q: ?\n");
  setMessageBoxes(before);
}

TEST(FileDialog, InstalledForAWhileThenTheOneBefore) {
  AnsweringDialog answering;
  FileDialog* const before = setFileDialog(&answering);
  EXPECT_EQ(fileDialog().openFile({}), "C:\\app.txa");
  EXPECT_EQ(setFileDialog(nullptr), &answering);
  EXPECT_EQ(fileDialog().openFile({}), "") << "null puts the cancelling one back";
  setFileDialog(before);
}

TEST(DesktopDialogs, BothForItsLifeThenTheOnesBefore) {
  CountingBoxes boxes;
  AnsweringDialog answering;
  {
    const DesktopDialogs desktop(boxes, answering);
    messageBoxes().show("E", "x");
    EXPECT_EQ(fileDialog().openFile({}), "C:\\app.txa");
  }
  EXPECT_EQ(boxes.shown, 1);
  ::testing::internal::CaptureStderr();
  messageBoxes().show("E", "y");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "E: y\n");
  EXPECT_EQ(fileDialog().openFile({}), "");
}

}  // namespace
}  // namespace velto::ui
