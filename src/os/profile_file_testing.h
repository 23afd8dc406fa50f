// For tests of the profile file: a fresh configuration folder per test, so that every test
// works on a real file on disk and none sees another's. On Windows the file lives in the
// Windows directory, which tests must not touch, so these are POSIX only.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "os/scratch_folder_testing.h"

namespace velto::testing {

class ProfileFolderTest : public ::testing::Test {
 protected:
  static void setConfigFolder(const std::string& folder) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }

  std::string iniPath() const { return config_ + "/velto.INI"; }

  static std::string slurp(const std::string& path) { return readFile(path); }

  static void put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, bytes);
  }

  // Everything in the folder of the settings file, so that stray files show.
  std::vector<std::string> folderListing() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(config_, ec)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Bytes that look like nothing: every value 0..255, NULs and lone CRs included, few LFs.
  static std::string garbage(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed;
    for (char& c : bytes) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>((state >> 16) & 0xFF);
    }
    return bytes;
  }

  ScratchFolder folder_{"velto-ini"};
  const std::string root_ = folder_.path().string();
  // Not there yet: the first write has to make it.
  const std::string config_ = root_ + "/config";
  ScopedVariable xdg_{"XDG_CONFIG_HOME", config_};
};

}  // namespace velto::testing

#endif  // _WIN32
