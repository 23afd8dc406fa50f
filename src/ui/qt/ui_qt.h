// The Qt message boxes and file dialog. Private to the desktop implementation and its tests.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace velto::ui::qt {

// A box with the caption, the text and OK (or Yes and No), modal over the current window.
class QtMessageBox : public MessageBoxes {
 public:
  void show(std::string_view caption, std::string_view text) override;
  bool ask(std::string_view caption, std::string_view text) override;
};

class QtFileDialog : public FileDialog {
 public:
  std::string openFile(const FileOpenRequest& request) override;
  // "All Files (*.txa *.TXA)": the filter's name with its patterns, each also in upper case.
  static QString nameFilter(const FileOpenRequest& request);
};

}  // namespace velto::ui::qt
