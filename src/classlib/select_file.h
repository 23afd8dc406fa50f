// The file-selection component: asks the user for one existing file through the window
// system's file-open dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/fixed_text.h"

namespace velto {

class SelectFileClass {
 public:
  // Flags: the long-name dialog.
  static constexpr std::uint8_t kLongName = 16;

  // The folder the dialog starts in; blank: the working directory.
  LongText DefaultDirectory;
  // The name the dialog offers; the result when a cancel does not clear it.
  LongText DefaultFile;
  // Description and pattern separated by "|"; blank: "All Files|*.*".
  LongText MaskString;
  LongText WindowTitle;
  // Kept because the component's callers set it (Init, and Main after it, ask for kLongName);
  // the long-name dialog is the only kind the desktop offers, so Ask has nothing to read here.
  std::uint8_t Flags = 0;
  bool ClearOnCancel = false;
  // Set by Ask when the user cancelled.
  bool DialogCancelled = false;

  // Title "Select A File", Flags kLongName.
  void Init();
  // The one filter the dialog lists: `description` and `pattern`, each without its trailing
  // spaces. Neither may hold "|".
  void SetMask(std::string_view description, std::string_view pattern);
  // Shows the dialog and answers the full path of the chosen file, never cut. On OK the
  // working directory is left at that file's folder, unless `keepDirectory`, which puts back
  // the one Ask found. On Cancel: the empty text with ClearOnCancel, else DefaultFile.
  std::string Ask(bool keepDirectory);
  // Takes `path` (relative to the working directory) as if the user had chosen it in the
  // dialog: answers the error code that opening it for reading meets, 0 when it opens. Then
  // *chosen holds its full path and the working directory is its folder, as Ask leaves them;
  // on an error neither changes.
  int Choose(std::string_view path, std::string* chosen);
};

}  // namespace velto
