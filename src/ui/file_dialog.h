// The file-open dialog, replaceable like the message boxes so that a test can answer it.
#pragma once

#include <string>

#include "ui/message_box.h"
#include "ui/replaceable.h"

namespace velto::ui {

struct FileOpenRequest {
  std::string title;
  std::string filterDescription;  // "All Files"
  std::string filterPattern;      // "*.txa"; patterns separated by ";"
  std::string initialFolder;      // empty: the working directory
  bool mustExist = true;          // the folder and the file must exist
};

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // The full path of the one file the user chose, in the file system's encoding; empty when
  // the user cancelled.
  virtual std::string openFile(const FileOpenRequest& request) = 0;
};

// The dialog of this process. Until a window system installs its own, every request is
// answered as cancelled: a program without windows has nobody to ask.
FileDialog& fileDialog();
// Installs `dialog` (not owned; null puts the cancelling one back). Returns the one it replaces.
FileDialog* setFileDialog(FileDialog* dialog);

// A window system's message boxes and file dialog, installed for as long as this lives (the
// ones before are put back after).
class DesktopDialogs {
 public:
  DesktopDialogs(MessageBoxes& boxes, FileDialog& dialog) : boxes_(boxes), dialog_(dialog) {}

 private:
  Installed<MessageBoxes, &setMessageBoxes> boxes_;
  Installed<FileDialog, &setFileDialog> dialog_;
};

}  // namespace velto::ui
