#include "classlib/select_file.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "os/file_name.h"
#include "os/os_file.h"
#include "ui/file_dialog.h"

namespace velto {

namespace {

constexpr std::string_view kTitle = "Select A File";
constexpr std::string_view kAnyFile = "All Files|*.*";

}  // namespace

void SelectFileClass::Init() {
  assign(WindowTitle, kTitle);
  Flags = kLongName;
}

void SelectFileClass::SetMask(std::string_view description, std::string_view pattern) {
  assign(MaskString, concat(clip(description), "|", clip(pattern)));
}

std::string SelectFileClass::Ask(bool keepDirectory) {
  namespace fs = std::filesystem;
  std::error_code ec;
  DialogCancelled = false;
  fs::path saved;
  if (keepDirectory) saved = fs::current_path(ec);

  // A folder that is gone leaves the dialog where the process already is.
  const std::string_view directory = clip(DefaultDirectory);
  if (!directory.empty()) fs::current_path(os::pathOf(std::string(directory)), ec);
  std::string result(clip(DefaultFile));

  std::string_view mask = clip(MaskString);
  if (mask.empty()) mask = kAnyFile;
  // Only the first pair: the dialog lists one filter.
  const std::size_t bar = mask.find('|');
  ui::FileOpenRequest request;
  request.title = std::string(clip(WindowTitle));
  request.filterDescription = std::string(mask.substr(0, bar));
  if (bar != std::string_view::npos) {
    std::string_view pattern = mask.substr(bar + 1);
    request.filterPattern = std::string(pattern.substr(0, pattern.find('|')));
  }
  request.mustExist = true;

  std::string chosen = ui::fileDialog().openFile(request);
  if (chosen.empty()) {
    DialogCancelled = true;
    if (ClearOnCancel) result.clear();
  } else {
    result = std::move(chosen);
    // Whatever is opened later under a bare name lands beside the chosen file.
    const fs::path folder = os::pathOf(result).parent_path();
    if (!folder.empty()) fs::current_path(folder, ec);
  }

  if (keepDirectory && !saved.empty()) fs::current_path(saved, ec);
  return result;
}

int SelectFileClass::Choose(std::string_view path, std::string* chosen) {
  namespace fs = std::filesystem;
  std::unique_ptr<os::File> file;
  // Shared with everyone, as a dialog looks at a file: whether it opens for reading is all
  // that is asked here.
  const int err = os::openFile(std::string(path), os::Access::kReadOnly, os::Share::kDenyNone,
                               &file);
  if (err != os::kNoError) return err;
  // Spelled as a dialog answers it: whole, without "." or ".." steps.
  const fs::path full = os::pathOf(file->fullName()).lexically_normal();
  file.reset();
  *chosen = os::nameOf(full);
  std::error_code ec;
  if (full.has_parent_path()) fs::current_path(full.parent_path(), ec);
  return os::kNoError;
}

}  // namespace velto
