// For tests of the profile file: a settings file of each test's own on disk, so that every
// test works on a real file and none sees another's. Outside Windows it is velto.INI in a fresh
// configuration folder; on Windows a bare name of the test's own in the Windows folder, where
// the system's requests resolve it (tests run at once share that folder).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/profile_file.h"
#include "testing/scratch_folder_testing.h"

#ifdef _WIN32
#include <process.h>
#endif

namespace velto::testing {

// What a file looks like after Wine's requests have written to it, given what our own leave:
// Wine reads the whole file and writes it all out again on every change. It drops blank
// lines, drops blanks before a line and around its "=", and ends every line in CR LF; lines
// without "=" (comments) keep their inner text. Windows is not known to do so, and our code
// keeps the lines it was not asked to change byte for byte.
inline std::string asWineRewritesIt(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
  };
  const auto trim = [&](std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
  };
  std::string out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty()) continue;
    const std::size_t close = line.rfind(']');
    const std::size_t eq = line.find('=');
    if (line.front() == '[' && close != std::string_view::npos) {
      out.append("[").append(trim(line.substr(1, close - 1))).append("]");
    } else if (eq != std::string_view::npos) {
      out.append(trim(line.substr(0, eq))).append("=").append(trim(line.substr(eq + 1)));
    } else {
      out.append(line);
    }
    out.append("\r\n");
  }
  return out;
}

class ProfileFolderTest : public ::testing::Test {
 protected:
#ifdef _WIN32
  // One name per test program run, since the tests of a run share the Windows folder; a test
  // of the program itself takes velto.INI and must not run beside another such (RESOURCE_LOCK).
  ProfileFolderTest() : name_("velto-test-" + std::to_string(::_getpid()) + ".INI") {}
  explicit ProfileFolderTest(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    std::error_code ignored;
    std::filesystem::remove(iniPath(), ignored);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(iniPath(), ignored);
  }
  std::string iniName() const { return name_; }
  std::string iniPath() const { return os::profilePath(iniName()); }
  const std::string name_;
#else
  ProfileFolderTest() = default;
  explicit ProfileFolderTest(const std::string&) {}
  static void setConfigFolder(const std::string& folder) { setVariable("XDG_CONFIG_HOME", folder); }
  static std::string iniName() { return "velto.INI"; }
  std::string iniPath() const { return config_ + "/velto.INI"; }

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
#endif

  static std::string slurp(const std::string& path) { return readFile(path); }

  static void put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, bytes);
  }

  // The settings file after a write, as this system's requests leave it when ours leave
  // `expected`.
  static std::string written(std::string_view expected) {
#ifdef _WIN32
    return asWineRewritesIt(expected);
#else
    return std::string(expected);
#endif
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
#ifndef _WIN32
  // Not there yet: the first write has to make it.
  const std::string config_ = root_ + "/config";
  ScopedVariable xdg_{"XDG_CONFIG_HOME", config_};
#endif
};

}  // namespace velto::testing
