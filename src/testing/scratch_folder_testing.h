// For tests: a folder of their own, the working folder or an environment variable changed
// for as long as a test needs it, and whole files read and written.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace velto::testing {

// setenv and unsetenv; Windows' C library spells them _putenv_s (an empty value removes).
inline void setVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}
inline void unsetVariable(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// A new, empty folder under the system's temporary folder, named after `prefix`; removed
// with all it holds when this goes (made writable first, in case a test locked it).
//
// Where a death test runs its statement in a new run of the test program (always on
// Windows), that run takes over the folders its parent made for the same test, found through
// the environment it inherited, so that both look at the same files; the parent removes them.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    const std::string key = inheritedKey();
    if (const char* inherited = std::getenv(key.c_str()); inherited && *inherited) {
      path_ = inherited;
      return;
    }
    std::random_device entropy;
    std::error_code ec;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<unsigned>(entropy()));
      const auto candidate = std::filesystem::temp_directory_path() / (prefix + suffix);
      if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
    }
    if (path_.empty()) {
      std::perror("cannot make a scratch folder");
      std::abort();
    }
    path_ = std::filesystem::canonical(path_);
    key_ = key;
    setVariable(key_.c_str(), path_.string());
  }
  ~ScratchFolder() {
    if (key_.empty()) return;  // the parent's, which the parent removes
    unsetVariable(key_.c_str());
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // A folder inside, made when it is not there yet.
  std::filesystem::path makeFolder(const std::filesystem::path& name) const {
    std::filesystem::create_directories(path_ / name);
    return path_ / name;
  }

 private:
  // Names the folder by the test that makes it and by how many it made before.
  static std::string inheritedKey() {
    static std::string test;
    static int count = 0;
    std::string now = "none";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
      now = std::string(info->test_suite_name()) + "." + info->name();
    }
    if (now != test) test = now, count = 0;
    std::string key = "VELTO_SCRATCH_" + std::to_string(count++) + "_";
    for (char c : test) key += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return key;
  }

  std::filesystem::path path_;
  std::string key_;  // set when this run made the folder
};

// `folder` is the working folder while this lasts; the one before comes back after.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path before_;
};

// The environment variable `name` set to `value` while this lasts, then as it was.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) before_ = old;
    setVariable(name, value);
  }
  ~ScopedVariable() {
    if (before_) {
      setVariable(name_, *before_);
    } else {
      unsetVariable(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// A whole file's bytes (empty when it cannot be read), and a file made to hold `bytes`.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace velto::testing
