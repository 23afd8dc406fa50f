// Message boxes: how the error manager speaks to the user.
//
// The desktop program shows real boxes, the command-line program prints on stderr, and tests
// record what would have been shown. Texts are bytes of the Windows ANSI code page; whoever
// displays them decodes them.
#pragma once

#include <string_view>

namespace velto::ui {

// The message boxes a process shows (named so that no macro of windows.h stands for it).
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows `text` under `caption` with an OK button and returns when the user has pressed it.
  virtual void show(std::string_view caption, std::string_view text) = 0;
  // Asks `text` under `caption`, with the question icon and the buttons Yes and No, No the
  // default: Enter answers No, and so does Escape or closing the box where the window system
  // allows them. True when the user said Yes.
  virtual bool ask(std::string_view caption, std::string_view text) = 0;
};

// The boxes of this process. Until something else is installed, messages go to stderr as
// "caption: text" lines, and a question, which nobody is there to answer, gets No.
MessageBoxes& messageBoxes();
// Installs `box` (not owned; null puts the stderr boxes back). Returns the one it replaces.
MessageBoxes* setMessageBoxes(MessageBoxes* box);

}  // namespace velto::ui
