/*
 * Keeps the process-wide pointer to the message boxes in use; it starts at a static set that
 * prints to stderr and answers No, and null restores that set.
 */
#include "ui/message_box.h"

#include <cstdio>

namespace velto::ui {

namespace {

class StderrBoxes : public MessageBoxes {
 public:
  void show(std::string_view caption, std::string_view text) override {
    // A view need not end in a zero byte, so its length is given as the limit.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }
  bool ask(std::string_view caption, std::string_view text) override {
    show(caption, text);
    return false;
  }
};

StderrBoxes stderrBoxes;
MessageBoxes* current = &stderrBoxes;

}  // namespace

MessageBoxes& messageBoxes() { return *current; }

MessageBoxes* setMessageBoxes(MessageBoxes* box) {
  MessageBoxes* old = current;
  current = box ? box : &stderrBoxes;
  return old;
}

}  // namespace velto::ui
