#include "os/output_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/devices_testing.h"
#include "testing/process_testing.h"
#include "testing/scratch_folder_testing.h"

namespace velto::os {
namespace {

namespace fs = std::filesystem;

using velto::testing::readFile;
using velto::testing::writeFile;
using Kind = OutputTarget::Kind;

class OutputFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
      found.push_back(e.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  velto::testing::ScratchFolder folder_{"velto-output"};
};

#ifndef _WIN32

// What each kind of name stands for, links followed one by one. "/dev/stdout" is only looked
// up here, never written: a test never names the machine's own device as an output.
TEST_F(OutputFileTest, WhatANameStandsFor) {
  writeFile(path("reg"), "old");
  fs::create_directory(path("folder"));
  fs::create_directory(path("sub"));
  const bool devices = velto::testing::makeNullDevice(path("dev"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_TRUE(velto::testing::makeSocket(path("sock")));
  const std::vector<std::pair<const char*, const char*>> links = {
      {"l-reg", "reg"},           {"l-l-reg", "l-reg"},     {"sub/l-up", "../reg"},
      {"l-missing", "sub/new"},   {"l-dev", "dev"},         {"l-fifo", "fifo"},
      {"l-proc", "/proc/self/fd/1"}, {"l-stdout", "/dev/stdout"}, {"l-sock", "sock"},
      {"l-folder", "folder"},     {"loop-a", "loop-b"},     {"loop-b", "loop-a"},
  };
  for (const auto& [link, to] : links) fs::create_symlink(to, path(link));
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // A link of the process file system to an open file without a name: written through it.
  const std::string anonymous =
      "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(pipeEnds[1]);

  struct Case {
    std::string name;
    int error;
    Kind kind;
    std::string path;  // where it is written (kInPlace) or replaced (kReplaced)
    bool exists;
    int descriptor;
  };
  const std::vector<Case> cases = {
      {path("reg"), 0, Kind::kReplaced, path("reg"), true, -1},
      {path("missing"), 0, Kind::kReplaced, path("missing"), false, -1},
      {"-", 0, Kind::kDescriptor, "", false, 1},
      {"/dev/stdout", 0, Kind::kDescriptor, "", false, 1},
      {"/dev/fd/2", 0, Kind::kDescriptor, "", false, 2},
      {"/proc/self/fd/1", 0, Kind::kDescriptor, "", false, 1},
      {path("fifo"), 0, Kind::kInPlace, path("fifo"), false, -1},
      {path("sock"), kIsSocket, Kind::kReplaced, "", false, -1},
      {path("folder"), kIsDirectory, Kind::kReplaced, "", false, -1},
      {path("l-reg"), 0, Kind::kReplaced, path("reg"), true, -1},
      {path("l-l-reg"), 0, Kind::kReplaced, path("reg"), true, -1},
      {path("sub/l-up"), 0, Kind::kReplaced, path("sub/../reg"), true, -1},
      {path("l-missing"), 0, Kind::kReplaced, path("sub/new"), false, -1},
      {path("l-fifo"), 0, Kind::kInPlace, path("fifo"), false, -1},
      {path("l-proc"), 0, Kind::kDescriptor, "", false, 1},
      {path("l-stdout"), 0, Kind::kDescriptor, "", false, 1},
      {path("l-sock"), kIsSocket, Kind::kReplaced, "", false, -1},
      {path("l-folder"), kIsDirectory, Kind::kReplaced, "", false, -1},
      {path("loop-a"), kPathNotFound, Kind::kReplaced, "", false, -1},
      {anonymous, 0, Kind::kInPlace, anonymous, false, -1},
  };
  auto check = [](const Case& c) {
    SCOPED_TRACE(c.name);
    OutputTarget t;
    EXPECT_EQ(resolveOutput(c.name, &t), c.error);
    if (c.error) return;
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.path, c.path);
    EXPECT_EQ(t.exists, c.exists);
    EXPECT_EQ(t.descriptor, c.descriptor);
  };
  for (const Case& c : cases) check(c);
  if (devices) {
    check({path("dev"), 0, Kind::kInPlace, path("dev"), false, -1});
    check({path("l-dev"), 0, Kind::kInPlace, path("dev"), false, -1});
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  EXPECT_EQ(readFile(path("reg")), "old") << "looking up changes nothing";
}

// Two outputs are one by what they are, not by how they are named.
TEST_F(OutputFileTest, TwoNamesOfOneOutput) {
  writeFile(path("reg"), "x");
  writeFile(path("other"), "x");
  fs::create_symlink("reg", path("l-reg"));
  fs::create_symlink("new", path("l-new"));
  const bool devices = velto::testing::makeNullDevice(path("dev")) &&
                       velto::testing::makeNullDevice(path("dev2"));
  const int held = ::open(path("reg").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct Case {
    std::string a, b;
    bool same;
  };
  std::vector<Case> cases = {
      {"-", "/dev/stdout", true},
      {"-", "/proc/self/fd/1", true},
      {path("reg"), path("l-reg"), true},
      {path("reg"), path("./reg"), true},
      {path("reg"), "/proc/self/fd/" + std::to_string(held), true},
      {path("reg"), path("other"), false},
      {path("new"), path("./new"), true},
      {path("new"), path("l-new"), true},
      {path("new"), path("other-new"), false},
      {path("no/such/new"), path("no/such/new"), true},
      {path("no/such/new"), path("no/other/new"), false},
  };
  if (devices) {
    cases.push_back({path("dev"), path("dev"), true});
    cases.push_back({path("dev"), path("dev2"), false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    OutputTarget a, b;
    ASSERT_EQ(resolveOutput(c.a, &a), 0);
    ASSERT_EQ(resolveOutput(c.b, &b), 0);
    EXPECT_EQ(sameOutput(a, b), c.same);
    EXPECT_EQ(sameOutput(b, a), c.same);
  }
  ::close(held);
}

// A link to a regular file stays a link: the file it leads to is replaced, in its own folder,
// keeping its bits.
TEST_F(OutputFileTest, ALinkStaysAndWhatItLeadsToIsReplaced) {
  const fs::path target = fs::path(path("sub")) / "target.txd";
  fs::create_directory(path("sub"));
  writeFile(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("sub/target.txd", path("link.txd"));
  std::unique_ptr<File> output, replacement;
  ASSERT_EQ(openOutput(path("link.txd"), Access::kReadWrite, Share::kDenyWrite, &output), 0);
  EXPECT_EQ(output->fullName(), path("link.txd"));
  ASSERT_EQ(output->createReplacement(&replacement), 0);
  ASSERT_TRUE(replacement);
  EXPECT_TRUE(fs::exists(replacementName(target.string()))) << "made beside what it replaces";
  ASSERT_EQ(replacement->append("new", 3), 0);
  ASSERT_EQ(output->replaceWith(std::move(replacement)), 0);
  output.reset();
  EXPECT_TRUE(fs::is_symlink(path("link.txd")));
  EXPECT_EQ(fs::read_symlink(path("link.txd")), "sub/target.txd");
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names(), (std::vector<std::string>{"link.txd", "sub"}));
}

// A device is written where it is (the full device refuses what reaches it), and never
// locked: two writers at once, in this program and in another, as two runs into /dev/null are.
// A regular file keeps its share rules.
TEST_F(OutputFileTest, ADeviceIsWrittenInPlaceAndNeverLocked) {
  if (!velto::testing::makeFullDevice(path("full")) ||
      !velto::testing::makeNullDevice(path("null"))) {
    GTEST_SKIP() << "this user may not make a device";
  }
  for (const char* device : {"full", "null"}) {
    SCOPED_TRACE(device);
    const bool full = std::string(device) == "full";
    std::unique_ptr<File> first, second, plain;
    ASSERT_EQ(openOutput(path(device), Access::kReadWrite, Share::kDenyWrite, &first), 0);
    ASSERT_EQ(openOutput(path(device), Access::kReadWrite, Share::kDenyWrite, &second), 0);
    ASSERT_EQ(openFile(path(device), Access::kReadWrite, Share::kDenyWrite, &plain), 0);
    EXPECT_EQ(velto::testing::openInAnotherProcess(path(device), Access::kReadWrite,
                                                   Share::kDenyWrite),
              0);
    std::unique_ptr<File> none;
    EXPECT_EQ(first->createReplacement(&none), 0);
    EXPECT_FALSE(none) << "nothing is made beside a device";
    EXPECT_EQ(first->append("one", 3), full ? kDiskFull : 0);
    EXPECT_EQ(second->append("two", 3), full ? kDiskFull : 0);
    EXPECT_EQ(plain->append("three", 5), full ? kDiskFull : 0);
    // A device has no disk to sync: no failure.
    EXPECT_EQ(first->sync(), 0);
    EXPECT_EQ(plain->sync(), 0);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"full", "null"}));

  writeFile(path("reg"), "x");
  std::unique_ptr<File> first, second;
  ASSERT_EQ(openOutput(path("reg"), Access::kReadWrite, Share::kDenyWrite, &first), 0);
  EXPECT_EQ(openOutput(path("reg"), Access::kReadWrite, Share::kDenyWrite, &second),
            kAccessDenied);
}

// Asked only to read, as a file manager asks once writing was refused, a device gives a file
// that refuses every write.
TEST_F(OutputFileTest, ADeviceAskedToReadRefusesEveryWrite) {
  if (!velto::testing::makeNullDevice(path("dev"))) GTEST_SKIP() << "may not make a device";
  std::unique_ptr<File> file;
  ASSERT_EQ(openOutput(path("dev"), Access::kReadOnly, Share::kDenyWrite, &file), 0);
  EXPECT_NE(file->append("x", 1), 0);
  EXPECT_EQ(file->size(), 0);
}

#endif  // _WIN32

// A name with nothing there yet: opened, nothing is made; its replacement, put in place, is
// the new file, and one given up leaves nothing. Written without one, it is made by the write.
TEST_F(OutputFileTest, ANameWithNothingThereIsMadeOnlyByWhatIsWritten) {
  const std::string name = path("new.txd");
  for (const bool putInPlace : {false, true}) {
    SCOPED_TRACE(putInPlace ? "put in place" : "given up");
    std::unique_ptr<File> output, replacement;
    ASSERT_EQ(openOutput(name, Access::kReadWrite, Share::kDenyWrite, &output), 0);
    EXPECT_EQ(output->size(), 0);
    EXPECT_TRUE(names().empty()) << "nothing made by the opening";
    ASSERT_EQ(output->createReplacement(&replacement), 0);
    ASSERT_EQ(replacement->append("new", 3), 0);
    if (putInPlace) {
      EXPECT_EQ(output->replaceWith(std::move(replacement)), 0);
    } else {
      output->discardReplacement(std::move(replacement));
    }
    output.reset();
    EXPECT_EQ(names(), putInPlace ? std::vector<std::string>{"new.txd"} : std::vector<std::string>{});
    EXPECT_EQ(readFile(name), putInPlace ? "new" : "");
  }
  fs::remove(name);
  std::unique_ptr<File> output;
  ASSERT_EQ(openOutput(name, Access::kReadWrite, Share::kDenyWrite, &output), 0);
  ASSERT_EQ(output->append("appended", 8), 0);
  EXPECT_EQ(output->size(), 8);
  output.reset();
  EXPECT_EQ(readFile(name), "appended");
  // In a folder that is not there: no file to open; creating says why.
  EXPECT_EQ(openOutput(path("none/new.txd"), Access::kReadWrite, Share::kDenyWrite, &output),
            kPathNotFound);
  EXPECT_EQ(createOutput(path("none/new.txd")), kPathNotFound);
  EXPECT_EQ(createOutput(name), 0) << "a file that is there needs nothing made";
}

// Two programs writing one name with nothing there yet: there is no file to hold against the
// other, so the new file beside it is held, and the second is refused until the first is done.
TEST_F(OutputFileTest, TwoWritersOfANameWithNothingThere) {
  const std::string name = path("new.txd");
  std::unique_ptr<File> first, second, firstNew, secondNew;
  ASSERT_EQ(openOutput(name, Access::kReadWrite, Share::kDenyWrite, &first), 0);
  ASSERT_EQ(openOutput(name, Access::kReadWrite, Share::kDenyWrite, &second), 0);
  ASSERT_EQ(first->createReplacement(&firstNew), 0);
  ASSERT_EQ(firstNew->append("first", 5), 0);
  EXPECT_EQ(second->createReplacement(&secondNew), kAccessDenied);
  EXPECT_EQ(createOutput(name), kAccessDenied) << "nor may a third make it now";
  ASSERT_EQ(first->replaceWith(std::move(firstNew)), 0);
  EXPECT_EQ(readFile(name), "first");
  // A new file left by a program that ended midway is taken over, emptied.
  writeFile(replacementName(name), "half of an export");
  ASSERT_EQ(second->createReplacement(&secondNew), 0);
  EXPECT_EQ(secondNew->size(), 0);
  second->discardReplacement(std::move(secondNew));
  EXPECT_EQ(names(), std::vector<std::string>{"new.txd"});
}

#ifdef _WIN32
// Windows' own devices are written in place and never locked; its names ignore case.
TEST_F(OutputFileTest, WhatANameStandsForOnWindows) {
  writeFile(path("reg"), "old");
  fs::create_directory(path("folder"));
  OutputTarget t;
  ASSERT_EQ(resolveOutput("NUL", &t), 0);
  EXPECT_EQ(t.kind, Kind::kInPlace);
  ASSERT_EQ(resolveOutput("-", &t), 0);
  EXPECT_EQ(t.kind, Kind::kDescriptor);
  ASSERT_EQ(resolveOutput(path("reg"), &t), 0);
  EXPECT_EQ(t.kind, Kind::kReplaced);
  EXPECT_TRUE(t.exists);
  ASSERT_EQ(resolveOutput(path("missing"), &t), 0);
  EXPECT_EQ(t.kind, Kind::kReplaced);
  EXPECT_FALSE(t.exists);
  EXPECT_EQ(resolveOutput(path("folder"), &t), kIsDirectory);

  OutputTarget a, b;
  ASSERT_EQ(resolveOutput("NUL", &a), 0);
  ASSERT_EQ(resolveOutput("nul", &b), 0);
  EXPECT_TRUE(sameOutput(a, b));
  ASSERT_EQ(resolveOutput(path("REG"), &a), 0);
  ASSERT_EQ(resolveOutput(path("reg"), &b), 0);
  EXPECT_TRUE(sameOutput(a, b));
  ASSERT_EQ(resolveOutput(path("NEW"), &a), 0);
  ASSERT_EQ(resolveOutput(path("new"), &b), 0);
  EXPECT_TRUE(sameOutput(a, b));

  std::unique_ptr<File> first, second;
  ASSERT_EQ(openOutput("NUL", Access::kReadWrite, Share::kDenyWrite, &first), 0);
  ASSERT_EQ(openOutput("NUL", Access::kReadWrite, Share::kDenyWrite, &second), 0);
  EXPECT_EQ(first->append("x", 1), 0);
  EXPECT_EQ(second->append("y", 1), 0);
  EXPECT_EQ(first->sync(), 0);
  std::unique_ptr<File> none;
  EXPECT_EQ(first->createReplacement(&none), 0);
  EXPECT_FALSE(none);
  EXPECT_EQ(readFile(path("reg")), "old");
}
#endif

}  // namespace
}  // namespace velto::os
