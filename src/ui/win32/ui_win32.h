// The Win32 message boxes and file-open dialog. Private to the Windows desktop program and its
// tests.
#pragma once

#include <string>
#include <string_view>

#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace velto::ui::win32 {

// MessageBoxA with the caption, the text, the warning icon and OK (or the question icon, Yes
// and No), owned by the current window and standing over it (centredOver). A question's
// Escape and close box answer No.
class Win32MessageBox : public MessageBoxes {
 public:
  void show(std::string_view caption, std::string_view text) override;
  bool ask(std::string_view caption, std::string_view text) override;
};

// GetOpenFileNameA, the Explorer-style dialog.
class Win32FileDialog : public FileDialog {
 public:
  std::string openFile(const FileOpenRequest& request) override;
  // The dialog's filter: description and pattern, each ended by a NUL, and a NUL after both.
  static std::string filter(const FileOpenRequest& request);
};

}  // namespace velto::ui::win32
