// For tests of the profile file: a fresh configuration folder per test, so that every test
// works on a real file on disk and none sees another's. On Windows the file lives in the
// Windows directory, which tests must not touch, so these are POSIX only.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace velto::testing {

class ProfileFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-ini-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Not there yet: the first write has to make it.
    config_ = root_ + "/config";
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedXdg_ = old;
    setConfigFolder(config_);
  }

  void TearDown() override {
    if (savedXdg_) {
      setenv("XDG_CONFIG_HOME", savedXdg_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static void setConfigFolder(const std::string& folder) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }

  std::string iniPath() const { return config_ + "/velto.INI"; }

  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

  std::string root_;
  std::string config_;
  std::optional<std::string> savedXdg_;
};

}  // namespace velto::testing

#endif  // _WIN32
