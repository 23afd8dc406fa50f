#include "ui/message_box.h"

#include <cstdio>

#include "ui/replaceable.h"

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
// Set before any other file's objects are made, which may show a message.
constinit Replaceable<MessageBoxes> boxes(stderrBoxes);

}  // namespace

MessageBoxes& messageBoxes() { return boxes.current(); }

MessageBoxes* setMessageBoxes(MessageBoxes* box) { return boxes.replace(box); }

}  // namespace velto::ui
