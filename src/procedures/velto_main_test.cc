// The desktop program itself, run as a user runs it from a terminal: what it answers before
// any window, with no display to open one on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/process_testing.h"
#include "testing/scratch_folder_testing.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

TEST(VeltoProgramTest, HelpVersionAndAWrongUseNeedNoDisplay) {
  testing::ScratchFolder folder{"velto_main_test"};
  const fs::path& dir = folder.path();
#ifndef _WIN32
  // Qt would abort on the first window-system request: none may be made.
  testing::ScopedVariable platform{"QT_QPA_PLATFORM", "xcb"};
  testing::ScopedVariable display{"DISPLAY", ""};
  testing::ScopedVariable wayland{"WAYLAND_DISPLAY", ""};
#endif
  const std::string usage = "usage: velto [FILE.txa] | --help | --version";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;  // how it begins
    std::string err;  // whole
  } cases[] = {
      {{"--help"}, 0, usage + kLineEnd, ""},
      {{"--version"}, 0, std::string("velto " VELTO_VERSION) + kLineEnd, ""},
      {{"a.txa", "b.txa"}, 2, "", "velto: one file at most, not 'b.txa' (" + usage + ")" + kLineEnd},
      {{"--version", "a.txa"}, 2, "",
       "velto: '--version' takes nothing else (" + usage + ")" + kLineEnd},
      {{"--bogus"}, 2, "", "velto: unknown option '--bogus' (" + usage + ")" + kLineEnd},
      {{"-x"}, 2, "", "velto: unknown option '-x' (" + usage + ")" + kLineEnd},
      {{"--hel"}, 2, "", "velto: unknown option '--hel' (" + usage + ")" + kLineEnd},
#ifndef _WIN32
      {{"-platform", "xcb", "--bogus"}, 2, "",
       "velto: unknown option '--bogus' (" + usage + ")" + kLineEnd},
      // No display to open a window on: said in one line.
      {{}, 1, "", "velto: no display to open its windows on (could not connect to display)\n"},
#endif
  };
  for (const auto& c : cases) {
    std::string given;
    for (const std::string& a : c.arguments) given += "[" + a + "]";
    SCOPED_TRACE(given);
    const fs::path out = dir / "out", err = dir / "err";
    EXPECT_EQ(testing::runProgram(VELTO_PATH, c.arguments, dir, out.string(), err.string()),
              c.status);
    EXPECT_EQ(testing::readFile(out).substr(0, c.out.size()), c.out);
    EXPECT_EQ(testing::readFile(err), c.err);
  }
  fs::remove(dir / "out");
  fs::remove(dir / "err");
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.TXD"));
}

}  // namespace
}  // namespace velto
