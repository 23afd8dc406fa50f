#include "classlib/select_file.h"

#include <filesystem>
#include <system_error>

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
  if (!directory.empty()) fs::current_path(fs::path(std::string(directory)), ec);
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
    const fs::path folder = fs::path(result).parent_path();
    if (!folder.empty()) fs::current_path(folder, ec);
  }

  if (keepDirectory && !saved.empty()) fs::current_path(saved, ec);
  return result;
}

}  // namespace velto
