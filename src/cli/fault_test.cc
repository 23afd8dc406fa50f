// Files that fight back, met by txa2txd as the real program: a read-only, held, uncreatable or
// full OUTPUT.TXD, an input that is a folder, unreadable, missing or changed while it is read.
// Each must end in the error manager's message and leave intact whatever it did not write.
// The same faults below the program are the tests of their layers: the writer's report
// (dictionary/export_report_test.cc), a disk filling up under the writer
// (convert/dictionary_writer_test.cc), a second open of a file (os/os_file_test.cc's share
// rules), an input failing while it is read (text/line_file_test.cc), and the settings file's
// (classlib/ini_class_test.cc).
#ifdef _WIN32
#include <process.h>
#else
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os/os_file.h"
#include "testing/devices_testing.h"
#include "testing/process_testing.h"
#include "testing/scratch_folder_testing.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

const std::string kExport =
    "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
    "GLO:Contador             LONG\r\n!!> IDENT(12)\r\n"
    "GLO:Nombre STRING(60)\r\n!!> IDENT(40)\r\n[PROMPTS]\r\n";

using velto::testing::readFile;
using velto::testing::writeFile;

#ifdef _WIN32

using TempDir = velto::testing::ScratchFolder;
struct FaultFolder : TempDir {
  FaultFolder() : TempDir("velto-fault") {}
};

#else

// A folder of its own for each test, removed afterwards (immutable flags taken off first).
class FaultFolder : public velto::testing::ScratchFolder {
 public:
  FaultFolder() : ScratchFolder("velto-fault") {}
  ~FaultFolder() { std::system(("chattr -R -i '" + path().string() + "' 2>/dev/null").c_str()); }
};

// Makes `p` unchangeable even for root, when the file system allows it.
bool makeImmutable(const fs::path& p) {
  return std::system(("chattr +i '" + p.string() + "' 2>/dev/null").c_str()) == 0;
}

#endif

struct Outcome {
  int exitCode = -1;
  std::string err;
};

// What the program printed, with the console's line ends taken back to LF (CR LF on Windows).
std::string lfOnly(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Runs txa2txd in `cwd` with `args`; its stderr is what the user would have read. It goes to
// a file away from `cwd`, which may be full or locked. With `program` and `before`, run as that
// program runs it (`setpriv` as another user, say).
Outcome txa2txd(const fs::path& cwd, const std::vector<std::string>& args,
                const std::string& program = TXA2TXD_PATH, std::vector<std::string> before = {}) {
  static int runs = 0;
#ifdef _WIN32
  const int pid = ::_getpid();
#else
  const int pid = ::getpid();
#endif
  const fs::path errFile = fs::temp_directory_path() / ("velto-fault-stderr-" + std::to_string(pid) +
                                                        "-" + std::to_string(++runs));
  Outcome r;
  before.insert(before.end(), args.begin(), args.end());
  r.exitCode = velto::testing::runProgram(program, before, cwd, {}, errFile.string());
  const std::string err = readFile(errFile);
  r.err = lfOnly(err);
#ifdef _WIN32
  std::string crlf;
  for (char c : r.err) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(err, crlf) << "console lines end in CR LF";
#endif
  fs::remove(errFile);
  return r;
}

// txa2txd's messages: one line each, as command-line programs write them.
std::string openError(std::string_view file, std::string_view error) {
  return "txa2txd: " + std::string(file) + ": cannot be opened: " + std::string(error) + "\n";
}

std::string writeError(std::string_view file, std::string_view error) {
  return "txa2txd: " + std::string(file) + ": cannot be written: " + std::string(error) + "\n";
}

using velto::testing::systemWords;

#ifdef _WIN32
// Whether a file with the read-only attribute refuses to be written here: Wine run by the
// superuser writes it all the same.
bool readOnlyAttributeHolds() {
  FaultFolder folder;
  const fs::path probe = folder.path() / "read-only";
  writeFile(probe, "x");
  fs::permissions(probe, fs::perms::owner_read);
  const bool holds = !std::ofstream(probe, std::ios::app);
  fs::permissions(probe, fs::perms::owner_write, fs::perm_options::add);
  return holds;
}
#endif

#ifndef _WIN32
// What the system answers a write to a file the user may not change: root is held back only by
// the immutable flag, which the system words otherwise.
int notPermitted() { return geteuid() == 0 ? EPERM : EACCES; }
#else
int notPermitted() { return 0; }
#endif

// Where an export of OUTPUT.TXD in `folder` writes the new file until it takes the old one's
// place: it must never be left behind.
fs::path replacementIn(const fs::path& folder) {
  return os::replacementName((folder / "OUTPUT.TXD").string());
}

class Txa2txdFaults : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(dir_.path() / "in.txa", kExport); }
  fs::path at(std::string_view name) const { return dir_.path() / name; }
  // What a good run writes, made in a folder of its own.
  std::string goodExport() {
    FaultFolder other;
    writeFile(other.path() / "in.txa", kExport);
    EXPECT_EQ(txa2txd(other.path(), {"--all", "in.txa"}).exitCode, 0);
    return readFile(other.path() / "OUTPUT.TXD");
  }
  FaultFolder dir_;
};

// Inputs that cannot be read: the fatal open message, exit 1, and no OUTPUT.TXD left behind.
TEST_F(Txa2txdFaults, InputThatCannotBeOpened) {
  fs::create_directory(at("folder.txa"));
  writeFile(at("chosen.txa"), kExport);
  fs::remove(at("chosen.txa"));  // removed after it was chosen
  const struct {
    const char* input;
    std::string message;
  } cases[] = {
      {"folder.txa", openError("folder.txa", systemWords(os::kIsDirectory, EISDIR))},
      {"chosen.txa", openError("chosen.txa", systemWords(os::kFileNotFound, ENOENT))},
      {"nofolder/in.txa", openError("nofolder/in.txa", systemWords(os::kPathNotFound, ENOENT))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome r = txa2txd(dir_.path(), {"--all", c.input});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(fs::exists(at("OUTPUT.TXD")));
  }
}

#ifndef _WIN32
// (Windows has no permission bits; its read-only attribute is ReadOnlyOutput's.)
TEST_F(Txa2txdFaults, UnreadableInput) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permission bits say";
  fs::permissions(at("in.txa"), fs::perms::none);
  const Outcome r = txa2txd(dir_.path(), {"--all", "in.txa"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, openError("in.txa", systemWords(os::kAccessDenied, EACCES)));
  EXPECT_FALSE(fs::exists(at("OUTPUT.TXD")));
}

#endif  // _WIN32

// Outputs that cannot be opened or created: the fatal open message, exit 1.
TEST_F(Txa2txdFaults, OutputThatCannotBeCreated) {
  fs::create_directory(at("out.txd"));
  const struct {
    const char* output;
    std::string message;
  } cases[] = {
      {"nofolder/OUTPUT.TXD",
       openError("nofolder/OUTPUT.TXD", systemWords(os::kPathNotFound, ENOENT))},
      {"out.txd", openError("out.txd", systemWords(os::kIsDirectory, EISDIR))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const Outcome r = txa2txd(dir_.path(), {"--all", "-o", c.output, "in.txa"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.message);
  }
}

#ifndef _WIN32
TEST_F(Txa2txdFaults, FolderWhereOutputCannotBeCreated) {
  const fs::path locked = at("locked");
  fs::create_directory(locked);
  writeFile(locked / "in.txa", kExport);
  if (geteuid() == 0) {
    if (!makeImmutable(locked)) GTEST_SKIP() << "running as root and chattr +i is not available";
  } else {
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Outcome r = txa2txd(locked, {"--all", "in.txa"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "txa2txd: OUTPUT.TXD: cannot be created: " +
                       systemWords(os::kAccessDenied, notPermitted()) + "\n");
  EXPECT_FALSE(fs::exists(locked / "OUTPUT.TXD"));
  if (geteuid() != 0) fs::permissions(locked, fs::perms::owner_all);
}

#endif  // _WIN32

// A read-only OUTPUT.TXD: one message, the write error (the file is opened read-only without
// a word, as velto tells it); the old contents stay.
TEST_F(Txa2txdFaults, ReadOnlyOutput) {
  writeFile(at("OUTPUT.TXD"), "an export the user keeps\r\n");
#ifdef _WIN32
  fs::permissions(at("OUTPUT.TXD"), fs::perms::owner_read);  // the read-only attribute
  if (std::ofstream(at("OUTPUT.TXD"), std::ios::app)) {
    fs::permissions(at("OUTPUT.TXD"), fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "the read-only attribute is not kept here (Wine run by the superuser); see "
                    "ExportReport.WriterOnAFileItCannotChange";
  }
#else
  if (geteuid() == 0) {
    if (!makeImmutable(at("OUTPUT.TXD"))) {
      GTEST_SKIP() << "running as root and chattr +i is not available; see "
                      "ExportReport.WriterOnAFileItCannotChange";
    }
  } else {
    fs::permissions(at("OUTPUT.TXD"), fs::perms::owner_read);
  }
#endif
  const Outcome r = txa2txd(dir_.path(), {"--all", "in.txa"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, writeError("OUTPUT.TXD", systemWords(os::kAccessDenied, notPermitted())));
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), "an export the user keeps\r\n");
  EXPECT_FALSE(fs::exists(replacementIn(dir_.path()))) << "a refused file is not replaced";
#ifdef _WIN32
  fs::permissions(at("OUTPUT.TXD"), fs::perms::owner_write, fs::perm_options::add);
#endif
}

// Another velto holds OUTPUT.TXD for writing: the fatal open message, since reading it while
// another writes is refused too; the other's file is untouched.
TEST_F(Txa2txdFaults, OutputHeldByAnotherVelto) {
  writeFile(at("OUTPUT.TXD"), "being written elsewhere\r\n");
  std::unique_ptr<os::File> held;
  ASSERT_EQ(os::openFile(at("OUTPUT.TXD").string(), os::Access::kReadWrite, os::Share::kDenyWrite,
                         &held),
            0);
  const Outcome r = txa2txd(dir_.path(), {"--all", "in.txa"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, openError("OUTPUT.TXD", systemWords(os::kAccessDenied, EACCES)));
  held.reset();
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), "being written elsewhere\r\n");
  EXPECT_FALSE(fs::exists(replacementIn(dir_.path())));

  // Once it is let go, the export goes through.
  EXPECT_EQ(txa2txd(dir_.path(), {"--all", "in.txa"}).exitCode, 0);
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), goodExport());
}

// Another velto is making OUTPUT.TXD where there was none: the new file beside the name is
// what it holds, so this run is refused, and leaves the other's file alone.
TEST_F(Txa2txdFaults, NewOutputBeingMadeByAnotherVelto) {
  std::unique_ptr<os::File> other;
  ASSERT_EQ(os::createReplacementOf(at("OUTPUT.TXD").string(), &other), 0);
  ASSERT_EQ(other->append("being made elsewhere", 20), 0);
  const Outcome r = txa2txd(dir_.path(), {"--all", "in.txa"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "txa2txd: OUTPUT.TXD: cannot be created: " +
                       systemWords(os::kAccessDenied, EACCES) + "\n");
  other.reset();
  EXPECT_EQ(readFile(replacementIn(dir_.path())), "being made elsewhere");
  EXPECT_FALSE(fs::exists(at("OUTPUT.TXD")));
  // Once the other is gone (ended midway, say), the next run takes its new file over.
  EXPECT_EQ(txa2txd(dir_.path(), {"--all", "in.txa"}).exitCode, 0);
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), goodExport());
  EXPECT_FALSE(fs::exists(replacementIn(dir_.path())));
}

// A real full disk: a tmpfs of 64 KiB (needs the right to mount), and /dev/full. The export
// that was there before is kept byte for byte, and nothing is left beside it.
TEST_F(Txa2txdFaults, FullDisk) {
  std::string big = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  for (int i = 0; i < 3000; ++i) {
    big += "GLO:Variable" + std::to_string(i) + " STRING(20)\r\n!!> IDENT(1),USAGE(Global)\r\n";
  }
  writeFile(at("big.txa"), big);
  // An earlier export, a few lines, that the user may still need.
  std::string oldExport;
  for (int i = 0; i < 40; ++i) oldExport += "an earlier export, line " + std::to_string(i) + "\r\n";

  const testing::FullDevice device;
  const std::string& full = device.path();
  const Outcome dev = txa2txd(dir_.path(), {"--all", "-o", full, "big.txa"});
  EXPECT_EQ(dev.exitCode, 1);
  EXPECT_EQ(dev.err, writeError(full, systemWords(os::kDiskFull, ENOSPC)));

#ifdef _WIN32
  // The small drive of the test session.
  const std::string drive = velto::testing::smallDrive();
  if (drive.empty()) GTEST_SKIP() << "no small drive mapped here (see scripts/wine-session)";
  const fs::path small = drive + "\\" + dir_.path().filename().string();
  fs::create_directory(small);
  writeFile(small / "OUTPUT.TXD", oldExport);
  const Outcome r = txa2txd(small, {"--all", (dir_.path() / "big.txa").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, writeError("OUTPUT.TXD", systemWords(os::kDiskFull, ENOSPC)));
  EXPECT_EQ(readFile(small / "OUTPUT.TXD"), oldExport);
  EXPECT_FALSE(fs::exists(replacementIn(small)));
  fs::remove_all(small);
#else
  const fs::path small = at("small");
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here; the full disk is covered with a fake in "
                    "Writer.DiskFillingUpMidway";
  }
  writeFile(small / "OUTPUT.TXD", oldExport);
  const Outcome r = txa2txd(small, {"--all", "../big.txa"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, writeError("OUTPUT.TXD", systemWords(os::kDiskFull, ENOSPC)));
  EXPECT_EQ(readFile(small / "OUTPUT.TXD"), oldExport);
  EXPECT_FALSE(fs::exists(replacementIn(small)));
  umount(small.c_str());
#endif
}

// A disk with room for the new OUTPUT.TXD but not for the application export beside it: both
// earlier files stay, and no new file is left behind.
TEST_F(Txa2txdFaults, FullDiskKeepsBothEarlierFiles) {
  std::string big = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  for (int i = 0; i < 3000; ++i) {
    big += "GLO:Variable" + std::to_string(i) + " STRING(20)\r\n!!> IDENT(1),USAGE(Global)\r\n";
  }
  big += "[PROMPTS]\r\n";
  writeFile(at("big.txa"), big);
  const std::string oldDictionary = "an earlier dictionary export\r\n";
  const std::string oldApplication = "an earlier application export\r\n";
  auto check = [&](const fs::path& small, const std::string& input) {
    writeFile(small / "OUTPUT.TXD", oldDictionary);
    writeFile(small / "OUTPUT.TXA", oldApplication);
    const Outcome r = txa2txd(
        small, {"--select", "GLO:Variable7", "--application", "OUTPUT.TXA", input});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, writeError("OUTPUT.TXA", systemWords(os::kDiskFull, ENOSPC)));
    EXPECT_EQ(readFile(small / "OUTPUT.TXD"), oldDictionary);
    EXPECT_EQ(readFile(small / "OUTPUT.TXA"), oldApplication);
    EXPECT_FALSE(fs::exists(replacementIn(small)));
    EXPECT_FALSE(fs::exists(os::replacementName((small / "OUTPUT.TXA").string())));
  };
#ifdef _WIN32
  const std::string drive = velto::testing::smallDrive();
  if (drive.empty()) GTEST_SKIP() << "no small drive mapped here (see scripts/wine-session)";
  const fs::path small = drive + "\\" + dir_.path().filename().string();
  fs::create_directory(small);
  check(small, (dir_.path() / "big.txa").string());
  fs::remove_all(small);
#else
  const fs::path small = at("small");
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  check(small, "../big.txa");
  umount(small.c_str());
#endif
}

// txa2txd ended by force in the middle of a large export: the old OUTPUT.TXD is untouched, and
// the next export into the folder leaves no half-written file behind.
TEST_F(Txa2txdFaults, EndedByForceMidWrite) {
  std::string big = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  const std::string entry = " STRING(200)\r\n!!> IDENT(1),USAGE(Global),PROMPT('" +
                            std::string(120, 'p') + "')\r\n";
  for (int i = 0; big.size() < (std::size_t{96} << 20); ++i) {
    big += "GLO:V" + std::to_string(i) + entry;
  }
  writeFile(at("big.txa"), big);
  big.clear();
  const std::string old = "the export of last week\r\n";
  writeFile(at("OUTPUT.TXD"), old);

  const fs::path half = replacementIn(dir_.path());
  {
    velto::testing::RunningProgram writer(TXA2TXD_PATH, {"--all", "big.txa"}, dir_.path());
    ASSERT_TRUE(writer.started());
    // Waits, on time and with a generous bound, until a good part of the new file is written.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::error_code ec;
    while (!writer.ended() && std::chrono::steady_clock::now() < until &&
           !(fs::exists(half, ec) && fs::file_size(half, ec) > (std::uintmax_t{4} << 20))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(writer.ended()) << "txa2txd ended before it could be stopped midway";
    writer.kill();
  }
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), old);

  writeFile(at("in.txa"), kExport);
  EXPECT_EQ(txa2txd(dir_.path(), {"--all", "in.txa"}).exitCode, 0);
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), goodExport());
  EXPECT_FALSE(fs::exists(half)) << "the next export removes what the ended one left";
}

// An OUTPUT.TXA the user may not change is refused exactly where OUTPUT.TXD is, before either
// is replaced: both stay as they were byte for byte (a missing OUTPUT.TXD stays missing), the
// message names OUTPUT.TXA, and nothing is left beside either. Immutable, which even the
// superuser may not change; read-only for a user who is not the superuser (the read-only
// attribute on Windows). What the superuser may write, it writes: a read-only one is replaced
// and keeps its bits.
TEST_F(Txa2txdFaults, OutputTxaThatMayNotBeChangedKeepsBothFiles) {
  struct Case {
    const char* what;
    std::string lock;  // how OUTPUT.TXA is kept from being changed
    bool refused;
    std::string error;
  };
  std::vector<Case> cases;
#ifdef _WIN32
  // Wine run by the superuser lets such a file be written; then it is, as on Linux.
  cases.push_back({"the read-only attribute", "read-only", readOnlyAttributeHolds(),
                   "Access Denied (5)"});
#else
  if (geteuid() == 0) {
    cases.push_back({"immutable", "immutable", true, std::strerror(EPERM)});
    cases.push_back({"read-only for another user", "read-only, as nobody", true,
                     std::strerror(EACCES)});
    cases.push_back({"read-only for the superuser", "read-only", false, ""});
  } else {
    cases.push_back({"read-only", "read-only", true, std::strerror(EACCES)});
  }
#endif
  for (const Case& c : cases) {
    for (const bool dictionaryThere : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (dictionaryThere ? "" : ", no OUTPUT.TXD yet"));
      FaultFolder folder;
      const fs::path& f = folder.path();
      writeFile(f / "in.txa", kExport);
      if (dictionaryThere) writeFile(f / "OUTPUT.TXD", "the dictionary of a move\r\n");
      writeFile(f / "OUTPUT.TXA", "the application of that move\r\n");
      std::string program = TXA2TXD_PATH;
      std::vector<std::string> before;
#ifdef _WIN32
      fs::permissions(f / "OUTPUT.TXA", fs::perms::owner_read);
#else
      if (c.lock == "immutable" && !makeImmutable(f / "OUTPUT.TXA")) {
        GTEST_SKIP() << "chattr +i is not available here";
      }
      if (c.lock != "immutable") {
        fs::permissions(f / "OUTPUT.TXA",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      }
      if (c.lock == "read-only, as nobody") {
        // The folder and its files are the other user's, as a user's own folder is.
        program = "/usr/bin/setpriv";
        if (!fs::exists(program)) GTEST_SKIP() << "no setpriv to run as another user";
        before = {"--reuid=65534", "--regid=65534", "--clear-groups", TXA2TXD_PATH};
        for (const auto& e : fs::directory_iterator(f)) {
          ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
      }
#endif
      const Outcome r = txa2txd(
          f, {"--select", "GLO:Contador", "--application", "OUTPUT.TXA", "in.txa"}, program, before);
      EXPECT_EQ(r.exitCode, c.refused ? 1 : 0) << r.err;
      if (c.refused) {
        EXPECT_EQ(r.err, writeError("OUTPUT.TXA", c.error));
        EXPECT_EQ(readFile(f / "OUTPUT.TXA"), "the application of that move\r\n");
        EXPECT_EQ(readFile(f / "OUTPUT.TXD"), dictionaryThere ? "the dictionary of a move\r\n" : "");
        EXPECT_EQ(fs::exists(f / "OUTPUT.TXD"), dictionaryThere) << "no new empty OUTPUT.TXD";
      } else {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(f / "OUTPUT.TXA"), "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
                                              "GLO:Nombre STRING(60)\r\n!!> IDENT(40)\r\n[PROMPTS]\r\n");
        // Its bits, or its read-only attribute, kept.
        EXPECT_EQ(fs::status(f / "OUTPUT.TXA").permissions() & fs::perms::owner_write,
                  fs::perms::none);
      }
      EXPECT_FALSE(fs::exists(replacementIn(f)));
      EXPECT_FALSE(fs::exists(os::replacementName((f / "OUTPUT.TXA").string())));
#ifdef _WIN32
      fs::permissions(f / "OUTPUT.TXA", fs::perms::owner_write, fs::perm_options::add);
#endif
    }
  }
}

#ifndef _WIN32
// A successful export keeps what the user set on the file it replaces. (The Windows attributes
// are os_file_test's.)
TEST_F(Txa2txdFaults, ReplacedExportKeepsItsPermissions) {
  writeFile(at("OUTPUT.TXD"), "older\r\n");
  const fs::perms bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(at("OUTPUT.TXD"), bits);
  EXPECT_EQ(txa2txd(dir_.path(), {"--all", "in.txa"}).exitCode, 0);
  EXPECT_EQ(fs::status(at("OUTPUT.TXD")).permissions(), bits);
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), goodExport());
  EXPECT_FALSE(fs::exists(replacementIn(dir_.path())));
}
#endif  // _WIN32

}  // namespace
}  // namespace velto
