#include "os/os_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "testing/devices_testing.h"
#include "testing/process_testing.h"
#include "testing/scratch_folder_testing.h"

namespace velto::os {
namespace {

namespace fs = std::filesystem;

using velto::testing::readFile;
using velto::testing::writeFile;

class OsFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  // A file the system will not let us write: every open for writing is refused, whatever it
  // shares, and every open for reading gives `contents`.
  static void expectOnlyReadOpens(const std::string& name, const std::string& contents) {
    for (Share share : {Share::kDenyNone, Share::kDenyWrite}) {
      std::unique_ptr<File> file;
      EXPECT_EQ(openFile(name, Access::kReadWrite, share, &file), kAccessDenied);
      ASSERT_EQ(openFile(name, Access::kReadOnly, share, &file), kNoError);
      std::string buf(contents.size() + 8, '\0');
      std::size_t got = 0;
      EXPECT_EQ(file->readAt(0, buf.data(), buf.size(), &got), kNoError);
      EXPECT_EQ(buf.substr(0, got), contents);
    }
  }

  velto::testing::ScratchFolder folder_{"velto-osfile"};
  const std::string dir_ = folder_.path().string();
};

TEST(OsFileErrorText, Texts) {
  EXPECT_EQ(errorText(kFileNotFound), "File Not Found");
  EXPECT_EQ(errorText(kPathNotFound), "Path Not Found");
  EXPECT_EQ(errorText(kAccessDenied), "Access Denied");
  EXPECT_EQ(errorText(kRecordNotAvailable), "Record Not Available");
  EXPECT_EQ(errorText(kInvalidFilename), "Invalid Filename");
  EXPECT_EQ(errorText(kExclusiveAccessRequired), "Exclusive Access Required");
  EXPECT_EQ(errorText(999), "Error 999");
}

TEST(DescriptorNamed, TheNamesOfTheProcesssDescriptors) {
  const struct {
    const char* name;
    int fd;
  } cases[] = {
#ifndef _WIN32
      {"/dev/stdin", 0},      {"/dev/stdout", 1},    {"/dev/stderr", 2},
      {"/dev/fd/1", 1},       {"/dev/fd/63", 63},    {"/proc/self/fd/1", 1},
      {"/dev/fd/", -1},       {"/dev/fd/1x", -1},    {"/dev/fdx/1", -1},
      {"/proc/1/fd/1", -1},   {"/dev/fd/99999999999", -1},
#else
      {"/dev/stdout", -1},
#endif
      {"-", -1},              {"OUTPUT.TXD", -1},    {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(descriptorNamed(c.name), c.fd) << c.name;
}

#ifndef _WIN32
// The system's words for a code: those of the failure behind it, else of what it stands for.
TEST(SystemErrorText, TheSystemsOwnWords) {
  std::unique_ptr<File> file;
  ASSERT_EQ(openFile("/proc/self/no-such-file", Access::kReadOnly, Share::kDenyNone, &file),
            kFileNotFound);
  EXPECT_EQ(systemErrorText(kFileNotFound), std::strerror(ENOENT));
  noteSystemError(kAccessDenied, EROFS);
  EXPECT_EQ(systemErrorText(kAccessDenied), std::strerror(EROFS));
  EXPECT_EQ(systemErrorText(kDiskFull), std::strerror(ENOSPC)) << "none behind it: its own";
  EXPECT_EQ(systemErrorText(kFileChanged), errorText(kFileChanged)) << "ours alone";
  // Each thread's own: a failure another thread notes leaves this one's words alone.
  std::thread([] { noteSystemError(kAccessDenied, EPERM); }).join();
  EXPECT_EQ(systemErrorText(kAccessDenied), std::strerror(EROFS));
}
#endif

TEST_F(OsFileTest, OpenErrorCodes) {
  writeFile(path("plain.txt"), "x");
  ASSERT_TRUE(fs::create_directory(path("folder")));
  struct Case {
    std::string name;
    int code;
  };
  const Case cases[] = {
      {path("missing.txt"), kFileNotFound},
      {path("no-such-folder/missing.txt"), kPathNotFound},
      {path("no/such/folders/missing.txt"), kPathNotFound},
      {path("plain.txt/inside.txt"), kPathNotFound},
      {"", kInvalidFilename},
      {std::string("plain\0.txt", 10), kInvalidFilename},
      {path(std::string(300, 'n') + ".txt"), kInvalidFilename},
      {path("folder"), kIsDirectory},
      {dir_, kIsDirectory},
  };
  for (const Case& c : cases) {
    for (Access access : {Access::kReadOnly, Access::kReadWrite}) {
      for (Share share : {Share::kDenyNone, Share::kDenyWrite}) {
        std::unique_ptr<File> file;
        EXPECT_EQ(openFile(c.name, access, share, &file), c.code)
            << c.name << " access " << static_cast<int>(access);
        EXPECT_EQ(file, nullptr);
      }
    }
  }
}

TEST_F(OsFileTest, MissingFileInTheCurrentFolder) {
  {
    velto::testing::WorkingFolder inFolder(dir_);
    std::unique_ptr<File> file;
    EXPECT_EQ(openFile("OUTPUT.TXD", Access::kReadWrite, Share::kDenyWrite, &file), kFileNotFound);
    EXPECT_EQ(createFile("OUTPUT.TXD"), kNoError);
    EXPECT_EQ(openFile("OUTPUT.TXD", Access::kReadWrite, Share::kDenyWrite, &file), kNoError);
    EXPECT_EQ(file->size(), 0);
  }
  EXPECT_TRUE(fs::exists(path("OUTPUT.TXD")));
}

TEST_F(OsFileTest, CreateFile) {
  EXPECT_EQ(createFile(path("new.txt")), kNoError);
  EXPECT_TRUE(fs::is_regular_file(path("new.txt")));
  EXPECT_EQ(fs::file_size(path("new.txt")), 0u);

  // A file that appeared meanwhile is not cut.
  writeFile(path("there.txt"), "keep");
  EXPECT_EQ(createFile(path("there.txt")), kNoError);
  EXPECT_EQ(readFile(path("there.txt")), "keep");

  ASSERT_TRUE(fs::create_directory(path("folder")));
  EXPECT_EQ(createFile(path("folder")), kIsDirectory);
  EXPECT_EQ(createFile(path("no-such-folder/new.txt")), kPathNotFound);
  EXPECT_EQ(createFile(""), kInvalidFilename);
}

TEST_F(OsFileTest, AppendReadTruncateRoundTrip) {
  ASSERT_EQ(createFile(path("f.txt")), kNoError);
  std::unique_ptr<File> file;
  ASSERT_EQ(openFile(path("f.txt"), Access::kReadWrite, Share::kDenyWrite, &file), kNoError);
  EXPECT_EQ(file->append("abc", 3), kNoError);
  EXPECT_EQ(file->append("def", 3), kNoError);
  EXPECT_EQ(file->size(), 6);

  char buf[16] = {};
  std::size_t got = 99;
  EXPECT_EQ(file->readAt(0, buf, 6, &got), kNoError);
  EXPECT_EQ(std::string(buf, got), "abcdef");
  EXPECT_EQ(file->readAt(2, buf, sizeof buf, &got), kNoError);
  EXPECT_EQ(std::string(buf, got), "cdef");
  EXPECT_EQ(file->readAt(6, buf, sizeof buf, &got), kNoError);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(file->readAt(100, buf, sizeof buf, &got), kNoError);
  EXPECT_EQ(got, 0u);

  EXPECT_EQ(file->truncate(0), kNoError);
  EXPECT_EQ(file->size(), 0);
  EXPECT_EQ(file->append("xy", 2), kNoError);  // at the new end, not at the old offset
  EXPECT_EQ(file->flush(), kNoError);
  EXPECT_EQ(readFile(path("f.txt")), "xy");
  file.reset();
  EXPECT_EQ(readFile(path("f.txt")), "xy");
}

// A second handle reads the same file, also once the first is closed; the stamp tells the
// file apart from others and changes when someone else writes to it.
TEST_F(OsFileTest, ReopenedHandleAndStamp) {
  writeFile(path("a.txt"), "first contents");
  writeFile(path("b.txt"), "first contents");
  std::unique_ptr<File> a, b, writer;
  ASSERT_EQ(openFile(path("a.txt"), Access::kReadOnly, Share::kDenyNone, &a), kNoError);
  ASSERT_EQ(openFile(path("b.txt"), Access::kReadOnly, Share::kDenyNone, &b), kNoError);
  const Stamp before = a->stamp();
  ASSERT_TRUE(before.known());
  EXPECT_EQ(before.size, 14);
  EXPECT_FALSE(before.sameFile(b->stamp()));

  std::unique_ptr<File> again = a->reopen();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->stamp().sameFile(before));
  EXPECT_TRUE(again->stamp() == before);
  a.reset();
  char buf[16] = {};
  std::size_t got = 0;
  EXPECT_EQ(again->readAt(6, buf, 8, &got), kNoError);
  EXPECT_EQ(std::string(buf, got), "contents");

  ASSERT_EQ(openFile(path("a.txt"), Access::kReadWrite, Share::kDenyNone, &writer), kNoError);
  EXPECT_TRUE(writer->stamp().sameFile(before));
  // (A change of the size tells on any kernel; one of the bytes alone shows in the times,
  // which older kernels keep only to a clock tick.)
  ASSERT_EQ(writer->append("!", 1), kNoError);
  EXPECT_FALSE(again->stamp() == before);
  EXPECT_TRUE(again->stamp().sameFile(before));
}

TEST_F(OsFileTest, WritesAtAnOffsetAndCutsToASize) {
  writeFile(path("f.txt"), "0123456789");
  std::unique_ptr<File> file;
  ASSERT_EQ(openFile(path("f.txt"), Access::kReadWrite, Share::kDenyWrite, &file), kNoError);
  EXPECT_EQ(file->writeAt(2, "ab", 2), kNoError);
  EXPECT_EQ(readFile(path("f.txt")), "01ab456789");
  EXPECT_EQ(file->writeAt(8, "WXYZ", 4), kNoError);  // over the end: the file grows
  EXPECT_EQ(readFile(path("f.txt")), "01ab4567WXYZ");
  EXPECT_EQ(file->append("!", 1), kNoError);  // appends follow the new end
  EXPECT_EQ(readFile(path("f.txt")), "01ab4567WXYZ!");
  EXPECT_EQ(file->truncate(20), kNoError);  // never makes the file longer
  EXPECT_EQ(file->size(), 13);
  EXPECT_EQ(file->truncate(4), kNoError);
  EXPECT_EQ(readFile(path("f.txt")), "01ab");
  EXPECT_EQ(file->writeAt(-1, "x", 1), kWriteFault);
}

TEST_F(OsFileTest, AppendsGoToTheEndEvenWhenOthersWrote) {
  writeFile(path("f.txt"), "one\r\n");
  std::unique_ptr<File> a, b;
  ASSERT_EQ(openFile(path("f.txt"), Access::kReadWrite, Share::kDenyNone, &a), kNoError);
  ASSERT_EQ(openFile(path("f.txt"), Access::kReadWrite, Share::kDenyNone, &b), kNoError);
  EXPECT_EQ(a->append("two\r\n", 5), kNoError);
  EXPECT_EQ(b->append("three\r\n", 7), kNoError);
  EXPECT_EQ(readFile(path("f.txt")), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(OsFileTest, ReadOnlyOpenCannotWrite) {
  writeFile(path("f.txt"), "data");
  std::unique_ptr<File> file;
  ASSERT_EQ(openFile(path("f.txt"), Access::kReadOnly, Share::kDenyNone, &file), kNoError);
  EXPECT_EQ(file->append("x", 1), kWriteFault);
  EXPECT_EQ(file->writeAt(0, "x", 1), kWriteFault);
  EXPECT_NE(file->truncate(0), kNoError);
  EXPECT_EQ(readFile(path("f.txt")), "data");
}

TEST_F(OsFileTest, FullDiskIsDiskFull) {
#ifdef _WIN32
  // The small drive the test session maps to X: when it may mount one.
  const std::string name = velto::testing::smallDrive() + "\\full.txt";
  if (velto::testing::smallDrive().empty()) GTEST_SKIP() << "no small drive mapped here";
  ASSERT_EQ(createFile(name), kNoError);
  std::unique_ptr<File> file;
  ASSERT_EQ(openFile(name, Access::kReadWrite, Share::kDenyNone, &file), kNoError);
  const std::string block(64 << 10, 'x');
  int result = kNoError;
  for (int i = 0; i < 64 && result == kNoError; ++i) result = file->append(block.data(), block.size());
  EXPECT_EQ(result, kDiskFull);
  file.reset();
  fs::remove(name);
#else
  const velto::testing::FullDevice device;
  const std::string& full = device.path();
  std::unique_ptr<File> file;
  ASSERT_EQ(openFile(full, Access::kReadWrite, Share::kDenyNone, &file), kNoError);
  EXPECT_EQ(file->append("x\r\n", 3), kDiskFull);
#endif
}

#ifndef _WIN32

// Runs as an unprivileged user for its lifetime when the tests run as root, so that file
// permissions are checked at all.
class WithoutPrivileges {
 public:
  WithoutPrivileges() {
    if (::geteuid() == 0) dropped_ = ::seteuid(65534) == 0;
  }
  ~WithoutPrivileges() {
    if (dropped_) (void)::seteuid(0);
  }
  WithoutPrivileges(const WithoutPrivileges&) = delete;
  WithoutPrivileges& operator=(const WithoutPrivileges&) = delete;

 private:
  bool dropped_ = false;
};

TEST_F(OsFileTest, FileWithoutWritePermission) {
  writeFile(path("ro.txt"), "A\r\n");
  ASSERT_EQ(::chmod(path("ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  {
    WithoutPrivileges user;
    expectOnlyReadOpens(path("ro.txt"), "A\r\n");
  }
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  WithoutPrivileges user;
  EXPECT_EQ(createFile(path("new.txt")), kAccessDenied);
}

#else  // _WIN32

// The file's read-only attribute refuses write access to every open, whatever it shares.
TEST_F(OsFileTest, ReadOnlyFile) {
  writeFile(path("ro.txt"), "A\r\n");
  fs::permissions(path("ro.txt"), fs::perms::owner_read);  // sets the attribute
  if (std::ofstream(path("ro.txt"), std::ios::app)) {
    fs::permissions(path("ro.txt"), fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "the read-only attribute is not kept here (Wine run by the superuser)";
  }
  expectOnlyReadOpens(path("ro.txt"), "A\r\n");
  fs::permissions(path("ro.txt"), fs::perms::owner_write, fs::perm_options::add);
}

#endif  // _WIN32

// --- sharing --------------------------------------------------------------------------------

struct Mode {
  Access access;
  Share share;
};
constexpr Mode kSharedWriter{Access::kReadWrite, Share::kDenyNone};   // how the input is asked for
constexpr Mode kSoleWriter{Access::kReadWrite, Share::kDenyWrite};    // how the output is asked for
constexpr Mode kSharedReader{Access::kReadOnly, Share::kDenyNone};
constexpr Mode kSoleReader{Access::kReadOnly, Share::kDenyWrite};

std::string describe(Mode m) {
  return std::string(m.access == Access::kReadWrite ? "read+write" : "read") +
         (m.share == Share::kDenyWrite ? " denying write" : " sharing all");
}

// A replacement is written beside the file and takes its place in one step, with the bits
// (POSIX) or attributes (Windows) the user gave the old one, while the old file is held; a
// discarded one leaves the old file as it was. Neither leaves anything beside it.
TEST_F(OsFileTest, ReplacementTakesTheHeldFilesPlace) {
  const std::string name = path("OUTPUT.TXD");
  writeFile(name, "old\r\n");
#ifdef _WIN32
  const DWORD set = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesA(name.c_str(), set));
  const bool attributesKept = (GetFileAttributesA(name.c_str()) & set) == set;
#else
  const fs::perms bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(name, bits);
#endif
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "put in place" : "discarded");
    std::unique_ptr<File> held, replacement;
    ASSERT_EQ(openFile(name, Access::kReadWrite, Share::kDenyWrite, &held), kNoError);
    ASSERT_EQ(held->createReplacement(&replacement), kNoError);
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(fs::exists(replacementName(name)));
    ASSERT_EQ(replacement->append("new\r\n", 5), kNoError);
    EXPECT_EQ(readFile(name), "old\r\n") << "untouched until it is replaced";
    if (commit) {
      EXPECT_EQ(held->replaceWith(std::move(replacement)), kNoError);
    } else {
      held->discardReplacement(std::move(replacement));
    }
    held.reset();
    EXPECT_EQ(readFile(name), commit ? "new\r\n" : "old\r\n");
    EXPECT_FALSE(fs::exists(replacementName(name)));
  }
#ifdef _WIN32
  if (attributesKept) {
    EXPECT_EQ(GetFileAttributesA(name.c_str()) & set, set);
  }
#else
  EXPECT_EQ(fs::status(name).permissions(), bits);
#endif
}

// A replacement left by a program that ended midway is no obstacle: it is made afresh. A file
// that is no plain file (a device) has none and is written where it is.
TEST_F(OsFileTest, ReplacementLeftBehindIsMadeAfresh) {
  const std::string name = path("OUTPUT.TXD");
  writeFile(name, "old\r\n");
  writeFile(replacementName(name), "half of an export");
  std::unique_ptr<File> held, replacement;
  ASSERT_EQ(openFile(name, Access::kReadWrite, Share::kDenyWrite, &held), kNoError);
  ASSERT_EQ(held->createReplacement(&replacement), kNoError);
  ASSERT_TRUE(replacement);
  EXPECT_EQ(replacement->size(), 0);
  held->discardReplacement(std::move(replacement));
  EXPECT_FALSE(fs::exists(replacementName(name)));

#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = path("null");
  if (!velto::testing::makeNullDevice(device)) GTEST_SKIP() << "this user may not make a device";
#endif
  std::unique_ptr<File> special;
  ASSERT_EQ(openFile(device, Access::kReadWrite, Share::kDenyNone, &special), kNoError);
  EXPECT_EQ(special->createReplacement(&replacement), kNoError);
  EXPECT_FALSE(replacement);
}

TEST_F(OsFileTest, SecondOpenFollowsTheShareRules) {
  struct Case {
    Mode first;
    Mode second;
    int result;
  };
  const Case cases[] = {
      {kSharedWriter, kSharedWriter, kNoError},
      {kSharedWriter, kSoleWriter, kAccessDenied},
      {kSharedWriter, kSharedReader, kNoError},
      {kSharedWriter, kSoleReader, kAccessDenied},
      {kSoleWriter, kSharedWriter, kAccessDenied},
      {kSoleWriter, kSoleWriter, kAccessDenied},
      {kSoleWriter, kSharedReader, kNoError},
      {kSoleWriter, kSoleReader, kAccessDenied},
      {kSharedReader, kSharedWriter, kNoError},
      {kSharedReader, kSoleWriter, kNoError},
      {kSharedReader, kSharedReader, kNoError},
      {kSharedReader, kSoleReader, kNoError},
      {kSoleReader, kSharedWriter, kAccessDenied},
      {kSoleReader, kSoleWriter, kAccessDenied},
      {kSoleReader, kSharedReader, kNoError},
      {kSoleReader, kSoleReader, kNoError},
  };
  writeFile(path("f.txt"), "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.first) + ", then " + describe(c.second));
    std::unique_ptr<File> first, second;
    ASSERT_EQ(openFile(path("f.txt"), c.first.access, c.first.share, &first), kNoError);
    EXPECT_EQ(openFile(path("f.txt"), c.second.access, c.second.share, &second), c.result);
    EXPECT_EQ(second == nullptr, c.result != kNoError);
    // Once the first is closed nothing stands in the way.
    first.reset();
    second.reset();
    EXPECT_EQ(openFile(path("f.txt"), c.second.access, c.second.share, &second), kNoError);
  }
}

TEST_F(OsFileTest, RefusedOpenLeavesNoHoldBehind) {
  writeFile(path("f.txt"), "x");
  std::unique_ptr<File> reader, refused, another;
  ASSERT_EQ(openFile(path("f.txt"), Access::kReadOnly, Share::kDenyWrite, &reader), kNoError);
  // Takes its write hold, finds the reader's denial, gives up.
  EXPECT_EQ(openFile(path("f.txt"), Access::kReadWrite, Share::kDenyNone, &refused), kAccessDenied);
  // Would be refused if that write hold had stayed.
  EXPECT_EQ(openFile(path("f.txt"), Access::kReadOnly, Share::kDenyWrite, &another), kNoError);
}

TEST_F(OsFileTest, OpenClosedAndReopenedManyTimes) {
  writeFile(path("f.txt"), "x");
  for (int i = 0; i < 200; ++i) {
    std::unique_ptr<File> file;
    ASSERT_EQ(openFile(path("f.txt"), Access::kReadWrite, Share::kDenyWrite, &file), kNoError) << i;
  }
}

// What a second velto meets when the first holds the output: write access is refused, and so
// is the read-only fall-back, which still denies others writing.
int secondProgramOpens(const std::string& name, Mode mode) {
  return velto::testing::openInAnotherProcess(name, mode.access, mode.share);
}

TEST_F(OsFileTest, SecondProgramCannotOpenTheHeldOutput) {
  ASSERT_EQ(createFile(path("OUTPUT.TXD")), kNoError);
  std::unique_ptr<File> held;
  ASSERT_EQ(openFile(path("OUTPUT.TXD"), kSoleWriter.access, kSoleWriter.share, &held), kNoError);
  EXPECT_EQ(secondProgramOpens(path("OUTPUT.TXD"), kSoleWriter), kAccessDenied);
  EXPECT_EQ(secondProgramOpens(path("OUTPUT.TXD"), kSoleReader), kAccessDenied);
  EXPECT_EQ(secondProgramOpens(path("OUTPUT.TXD"), kSharedReader), kNoError);
  held.reset();
  EXPECT_EQ(secondProgramOpens(path("OUTPUT.TXD"), kSoleWriter), kNoError);
}

#ifndef _WIN32
// A FIFO whose writer has written everything and gone before the export is opened: its bytes
// are read, and nothing waits for a writer that never comes (as a script's `cat x > fifo &`
// that is quicker than the program). In a child process with a deadline, so that such a wait
// fails the test instead of hanging it.
TEST_F(OsFileTest, AFifoWhoseWriterHasGoneIsReadToItsEnd) {
  const std::string fifo = path("export.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader of the test's own keeps the bytes in the FIFO once their writer has gone.
  const int keeper = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(keeper, 0);
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "[PROGRAM]\r\n", 11), 11);
  ::close(writer);
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(result[0]);
    std::unique_ptr<File> file;
    std::string bytes(64, '\0');
    std::size_t got = 0;
    if (openForReading(fifo, &file) == kNoError) file->readAt(0, bytes.data(), bytes.size(), &got);
    const ssize_t written = ::write(result[1], bytes.data(), got);
    ::_exit(written == static_cast<ssize_t>(got) ? 0 : 1);
  }
  ::close(result[1]);
  struct pollfd answer{result[0], POLLIN, 0};
  const bool answered = ::poll(&answer, 1, 20000) == 1;
  std::string bytes(64, '\0');
  const ssize_t n = answered ? ::read(result[0], bytes.data(), bytes.size()) : -1;
  if (!answered) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(result[0]);
  ::close(keeper);
  ASSERT_TRUE(answered) << "opening the FIFO still waited for a writer after 20 s";
  EXPECT_EQ(bytes.substr(0, static_cast<std::size_t>(n > 0 ? n : 0)), "[PROGRAM]\r\n");
}
#endif

}  // namespace
}  // namespace velto::os
