/*
 * Splits and joins file names as paths, with pathOf on the way in and nameOf on the way out.
 */
#include "os/file_name.h"

namespace velto::os {

std::string folderOf(const std::string& name) {
  const std::filesystem::path folder = pathOf(name).parent_path();
  return folder.empty() ? "." : nameOf(folder);
}

std::string leafOf(const std::string& name) { return nameOf(pathOf(name).filename()); }

std::string siblingOf(const std::string& name, const std::string& leaf) {
  // An absolute `leaf` takes the place of the whole name.
  return nameOf(pathOf(name).replace_filename(pathOf(leaf)));
}

}  // namespace velto::os
