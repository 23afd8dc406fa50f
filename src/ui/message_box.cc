#include "ui/message_box.h"

#include <cstdio>

namespace velto {

namespace {

class StderrBoxes : public MessageBox {
 public:
  void show(std::string_view caption, std::string_view text) override {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }
};

StderrBoxes stderrBoxes;
MessageBox* current = &stderrBoxes;

}  // namespace

MessageBox& messageBox() { return *current; }

MessageBox* setMessageBox(MessageBox* box) {
  MessageBox* old = current;
  current = box ? box : &stderrBoxes;
  return old;
}

}  // namespace velto
