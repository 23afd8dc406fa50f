/*
 * Turns names into paths and back by copying their bytes unchanged.
 */
#include "os/file_name.h"

namespace velto::os {

std::filesystem::path pathOf(const std::string& name) { return std::filesystem::path(name); }

std::string nameOf(const std::filesystem::path& path) { return path.native(); }

}  // namespace velto::os
