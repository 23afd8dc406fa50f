#include "ui/file_dialog.h"

#include "ui/replaceable.h"

namespace velto::ui {

namespace {

class CancellingDialog : public FileDialog {
 public:
  std::string openFile(const FileOpenRequest&) override { return {}; }
};

CancellingDialog cancelling;
// Set before any other file's objects are made, which may ask for it.
constinit Replaceable<FileDialog> dialog(cancelling);

}  // namespace

FileDialog& fileDialog() { return dialog.current(); }

FileDialog* setFileDialog(FileDialog* replacement) { return dialog.replace(replacement); }

}  // namespace velto::ui
