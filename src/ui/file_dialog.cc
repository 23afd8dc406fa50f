/*
 * Keeps the process-wide pointer to the dialog in use; it starts at a static one that returns an
 * empty path, and null restores that one.
 */
#include "ui/file_dialog.h"

namespace velto::ui {

namespace {

class CancellingDialog : public FileDialog {
 public:
  std::string openFile(const FileOpenRequest&) override { return {}; }
};

CancellingDialog cancelling;
FileDialog* current = &cancelling;

}  // namespace

FileDialog& fileDialog() { return *current; }

FileDialog* setFileDialog(FileDialog* dialog) {
  FileDialog* old = current;
  current = dialog ? dialog : &cancelling;
  return old;
}

}  // namespace velto::ui
