// Files that fight back: a read-only, held, uncreatable or full OUTPUT.TXD, an input that is a
// folder, unreadable, missing or cut short while it is read, a settings folder that cannot be
// written, a settings file of garbage or of many megabytes. Each must end in the error
// manager's message (or, for the settings, the documented silence) and leave intact whatever
// it did not write.
//
// txa2txd runs as the real program where it can; what a test cannot bring about for real here
// (root passes permission bits) goes through the os::File layer with a fake.
#ifdef _WIN32
#include <process.h>
#else
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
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

#include "convert/dictionary_writer.h"
#include "convert/extraction.h"
#include "classlib/error_class.h"
#include "classlib/ini_class.h"
#include "ui/message_box_testing.h"
#include "os/os_file.h"
#include "testing/process_testing.h"
#include "testing/scratch_folder_testing.h"
#include "text/item_list.h"
#include "text/line_file.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

const std::string kExport =
    "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
    "GLO:Contador             LONG\r\n!!> IDENT(12)\r\n"
    "GLO:Nombre STRING(60)\r\n!!> IDENT(40)\r\n[PROMPTS]\r\n";

using velto::testing::readFile;

void spit(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << p;
}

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
// a file away from `cwd`, which may be full or locked.
Outcome txa2txd(const fs::path& cwd, const std::vector<std::string>& args) {
  static int runs = 0;
#ifdef _WIN32
  const int pid = ::_getpid();
#else
  const int pid = ::getpid();
#endif
  const fs::path errFile = fs::temp_directory_path() / ("velto-fault-stderr-" + std::to_string(pid) +
                                                        "-" + std::to_string(++runs));
  Outcome r;
  r.exitCode = velto::testing::runProgram(TXA2TXD_PATH, args, cwd, {}, errFile.string());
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
  void SetUp() override { spit(dir_.path() / "in.txa", kExport); }
  fs::path at(std::string_view name) const { return dir_.path() / name; }
  // What a good run writes, made in a folder of its own.
  std::string goodExport() {
    FaultFolder other;
    spit(other.path() / "in.txa", kExport);
    EXPECT_EQ(txa2txd(other.path(), {"--all", "in.txa"}).exitCode, 0);
    return readFile(other.path() / "OUTPUT.TXD");
  }
  FaultFolder dir_;
};

// Inputs that cannot be read: the fatal open message, exit 1, and no OUTPUT.TXD left behind.
TEST_F(Txa2txdFaults, InputThatCannotBeOpened) {
  fs::create_directory(at("folder.txa"));
  spit(at("chosen.txa"), kExport);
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
  spit(locked / "in.txa", kExport);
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
  spit(at("OUTPUT.TXD"), "an export the user keeps\r\n");
#ifdef _WIN32
  fs::permissions(at("OUTPUT.TXD"), fs::perms::owner_read);  // the read-only attribute
  if (std::ofstream(at("OUTPUT.TXD"), std::ios::app)) {
    fs::permissions(at("OUTPUT.TXD"), fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "the read-only attribute is not kept here (Wine run by the superuser); see "
                    "LineFileFaults";
  }
#else
  if (geteuid() == 0) {
    if (!makeImmutable(at("OUTPUT.TXD"))) {
      GTEST_SKIP() << "running as root and chattr +i is not available; see LineFileFaults";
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
  spit(at("OUTPUT.TXD"), "being written elsewhere\r\n");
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

// A real full disk: a tmpfs of 64 KiB (needs the right to mount), and /dev/full. The export
// that was there before is kept byte for byte, and nothing is left beside it.
TEST_F(Txa2txdFaults, FullDisk) {
  std::string big = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  for (int i = 0; i < 3000; ++i) {
    big += "GLO:Variable" + std::to_string(i) + " STRING(20)\r\n!!> IDENT(1),USAGE(Global)\r\n";
  }
  spit(at("big.txa"), big);
  // An earlier export, a few lines, that the user may still need.
  std::string oldExport;
  for (int i = 0; i < 40; ++i) oldExport += "an earlier export, line " + std::to_string(i) + "\r\n";

  const testing::FullDeviceTurn device;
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
  spit(small / "OUTPUT.TXD", oldExport);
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
                    "LineFileFaults";
  }
  spit(small / "OUTPUT.TXD", oldExport);
  const Outcome r = txa2txd(small, {"--all", "../big.txa"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, writeError("OUTPUT.TXD", systemWords(os::kDiskFull, ENOSPC)));
  EXPECT_EQ(readFile(small / "OUTPUT.TXD"), oldExport);
  EXPECT_FALSE(fs::exists(replacementIn(small)));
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
  spit(at("big.txa"), big);
  big.clear();
  const std::string old = "the export of last week\r\n";
  spit(at("OUTPUT.TXD"), old);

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

  spit(at("in.txa"), kExport);
  EXPECT_EQ(txa2txd(dir_.path(), {"--all", "in.txa"}).exitCode, 0);
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), goodExport());
  EXPECT_FALSE(fs::exists(half)) << "the next export removes what the ended one left";
}

#ifndef _WIN32
// A successful export keeps what the user set on the file it replaces. (The Windows attributes
// are os_file_test's.)
TEST_F(Txa2txdFaults, ReplacedExportKeepsItsPermissions) {
  spit(at("OUTPUT.TXD"), "older\r\n");
  const fs::perms bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(at("OUTPUT.TXD"), bits);
  EXPECT_EQ(txa2txd(dir_.path(), {"--all", "in.txa"}).exitCode, 0);
  EXPECT_EQ(fs::status(at("OUTPUT.TXD")).permissions(), bits);
  EXPECT_EQ(readFile(at("OUTPUT.TXD")), goodExport());
  EXPECT_FALSE(fs::exists(replacementIn(dir_.path())));
}
#endif  // _WIN32

// --- the same faults below the program, through the os::File layer ---------------------------

MiQueue& markedQueue(MiQueue& queue) {
  LineFile::Record rec;
  LineFile in(rec, 0, 2000);
  in.attach(std::make_unique<os::MemoryFile>(kExport), os::Access::kReadOnly, os::Share::kDenyNone);
  ScanState state;
  ExtractGlobals(in, queue, state);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    queue.fetchItem(i);
    queue.MIQ_TRANS.assign("SI");
    queue.storeItem();
  }
  return queue;
}

// The writer on a file it cannot change: the result says why, the file keeps its contents,
// and the report its callers make of that result is the "File Write Error" notice.
TEST(LineFileFaults, WriterOnAFileItCannotChange) {
  const struct {
    const char* what;
    os::Access access;
    int failWrites;
    int expected;
    std::string_view error;
  } cases[] = {
      {"read-only", os::Access::kReadOnly, 0, os::kAccessDenied, "Access Denied (5)"},
      {"disk full", os::Access::kReadWrite, os::kDiskFull, os::kDiskFull, "Disk Full (112)"},
  };
  GlobalErrors.Init(GlobalErrorStatus);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MiQueue queue;
    markedQueue(queue);
    auto file = std::make_unique<os::MemoryFile>("kept\r\n");
    os::MemoryFile* mem = file.get();
    mem->failWritesWith(c.failWrites);
    LineFile::Record rec;
    LineFile out(rec, 0, 2000);
    out.attach(std::move(file), c.access, os::Share::kDenyWrite);
    std::int32_t INDICE = 0;
    const int rc = WriteDictionary(out, queue, INDICE).errorCode;
    EXPECT_EQ(rc, c.expected);
    EXPECT_EQ(mem->contents(), "kept\r\n");
    testing::RecordingBoxes boxes;
    GlobalErrors.ThrowFile(FileMessage::kWriteError, "OUTPUT.TXD", rc);
    EXPECT_EQ(boxes.shown,
              std::vector<std::string>{"File Write Error|File OUTPUT.TXD could not be written.  "
                                       "Error: " + std::string(c.error) + "."});
  }
}

// A disk that fills up after the first few lines: the write fails and says so, whatever the
// buffering kept back.
TEST(LineFileFaults, DiskFullingUpMidway) {
  class FillingDisk : public os::MemoryFile {
   public:
    int append(const char* data, std::size_t n) override {
      if (written_ + n > 100) return os::kDiskFull;
      written_ += n;
      return MemoryFile::append(data, n);
    }
    int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
      if (static_cast<std::size_t>(offset) + n > 100) return os::kDiskFull;
      return MemoryFile::writeAt(offset, data, n);
    }

    // The new export goes beside the old one, on the same disk.
    int createReplacement(std::unique_ptr<os::File>* out) override {
      *out = std::make_unique<FillingDisk>();
      return os::kNoError;
    }

   private:
    std::size_t written_ = 0;
  };
  MiQueue queue;
  markedQueue(queue);
  LineFile::Record rec;
  LineFile out(rec, 0, 2000);
  out.attach(std::make_unique<FillingDisk>(), os::Access::kReadWrite, os::Share::kDenyWrite);
  std::int32_t INDICE = 0;
  EXPECT_EQ(WriteDictionary(out, queue, INDICE).errorCode, os::kDiskFull);
  EXPECT_EQ(out.close(), os::kDiskFull) << "closing must not hide the failed write";
}

// Two opens of OUTPUT.TXD in one process: the second writer is refused, and so is a reader
// that would deny writing to the one already writing.
TEST(LineFileFaults, SecondOpenInOneProcess) {
  FaultFolder dir;
  const std::string name = (dir.path() / "OUTPUT.TXD").string();
  ASSERT_EQ(os::createFile(name), 0);
  std::unique_ptr<os::File> first, second;
  ASSERT_EQ(os::openFile(name, os::Access::kReadWrite, os::Share::kDenyWrite, &first), 0);
  EXPECT_EQ(os::openFile(name, os::Access::kReadWrite, os::Share::kDenyWrite, &second),
            os::kAccessDenied);
  EXPECT_EQ(os::openFile(name, os::Access::kReadOnly, os::Share::kDenyWrite, &second),
            os::kAccessDenied);
  // The input's shared open still reads it, as other programs may.
  EXPECT_EQ(os::openFile(name, os::Access::kReadOnly, os::Share::kDenyNone, &second), 0);
  second.reset();
  first.reset();
  EXPECT_EQ(os::openFile(name, os::Access::kReadWrite, os::Share::kDenyWrite, &second), 0);
}

// An input that cannot be read past some point, or that is cut short on the disk while it is
// read: the reader stops there, with no crash and no byte read twice.
TEST(LineFileFaults, InputFailingOrShrinkingWhileRead) {
  class FailingDisk : public os::MemoryFile {
   public:
    using MemoryFile::MemoryFile;
    int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
      *got = 0;
      if (offset >= 40) return os::kReadFault;
      return MemoryFile::readAt(offset, buffer, std::min<std::size_t>(n, 40 - offset), got);
    }
  };
  LineFile::Record rec;
  LineFile in(rec, 0, 2000);
  in.attach(std::make_unique<FailingDisk>(kExport), os::Access::kReadOnly, os::Share::kDenyNone);
  in.SET(1);
  std::vector<std::string> lines;
  while (!in.EOF_() && lines.size() < 100) {
    if (in.NEXT() == 0) lines.emplace_back(rec.clipped());
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[PROGRAM]");
  EXPECT_EQ(lines[1], "[COMMON]");
  EXPECT_EQ(lines[2], "FROM ABC ABC");
  EXPECT_LE(lines.size(), 5u);

  // The same on a real file, truncated by someone else after the first line was read.
  FaultFolder dir;
  const fs::path p = dir.path() / "in.txa";
  spit(p, kExport + std::string(5000, 'x') + "\r\nlast\r\n");
  std::unique_ptr<os::File> f;
  ASSERT_EQ(os::openFile(p.string(), os::Access::kReadOnly, os::Share::kDenyNone, &f), 0);
  LineFile real(rec, 0, 2000);
  real.attach(std::move(f), os::Access::kReadOnly, os::Share::kDenyNone);
  real.SET(1);
  ASSERT_EQ(real.NEXT(), 0);
  fs::resize_file(p, 12);
  int reads = 0;
  while (!real.EOF_() && reads < 100) {
    real.NEXT();
    ++reads;
  }
  EXPECT_TRUE(real.EOF_());
  EXPECT_LT(reads, 100);
}

// --- the settings file ------------------------------------------------------------------------

#ifndef _WIN32
// Through our own requests, in a configuration folder of the test's own; the Windows requests
// are ini_class_test's and profile_file_test's.

class SettingsFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old, hadOld_ = true;
  }
  void TearDown() override {
    if (hadOld_) {
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  void useFolder(const fs::path& p) { setenv("XDG_CONFIG_HOME", p.c_str(), 1); }
  FaultFolder dir_;

 private:
  std::string saved_;
  bool hadOld_ = false;
};

// Writes that cannot be done are lost without a message and the run goes on; a file already
// there is never damaged by a write that failed.
TEST_F(SettingsFaults, FolderThatCannotBeWritten) {
  spit(dir_.path() / "plain-file", "x");
  useFolder(dir_.path() / "plain-file" / "config");  // a folder under a file cannot exist
  {
    testing::RecordingBoxes boxes;
    INIClass ini;
    ini.Init("velto.INI");
    ini.Update("Main", "XPos", 10);
    EXPECT_EQ(ini.TryFetch("Main", "XPos"), "");
    ini.Kill();
    EXPECT_TRUE(boxes.shown.empty());
  }

  const fs::path locked = dir_.path() / "locked";
  fs::create_directory(locked);
  const std::string before = "[Main]\r\nMaximize=No\r\nXPos=1\r\n";
  spit(locked / "velto.INI", before);
  if (geteuid() == 0) {
    if (!makeImmutable(locked)) GTEST_SKIP() << "running as root and chattr +i is not available";
  } else {
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  }
  useFolder(locked);
  INIClass ini;
  ini.Init("velto.INI");
  ini.Update("Main", "XPos", 99);
  ini.Kill();
  std::system(("chattr -i '" + locked.string() + "' 2>/dev/null").c_str());
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(readFile(locked / "velto.INI"), before);
  EXPECT_EQ(fs::directory_iterator(locked)->path().filename(), "velto.INI")
      << "a temporary file was left behind";
}

// A settings file of garbage reads as no state at all; writing into it keeps every byte
// that was not written to.
TEST_F(SettingsFaults, GarbageFile) {
  useFolder(dir_.path());
  std::string garbage;
  for (int i = 0; i < 20000; ++i) garbage.push_back(static_cast<char>((i * 7919 + i / 13) & 0xff));
  garbage.erase(std::remove(garbage.begin(), garbage.end(), '['), garbage.end());
  spit(dir_.path() / "velto.INI", garbage);
  INIClass ini;
  ini.Init("velto.INI");
  EXPECT_TRUE(ini.sectors().empty());
  EXPECT_EQ(ini.TryFetch("Main", "Maximize"), "");
  ini.Update("Main", "XPos", 5);
  EXPECT_EQ(ini.TryFetch("Main", "XPos"), "5");
  const std::string after = readFile(dir_.path() / "velto.INI");
  EXPECT_EQ(after.substr(0, garbage.size()), garbage);
}

// Many megabytes: every operation still works, and what it did not write stays byte for byte.
// A count of entries far beyond those present ends at the first missing one.
TEST_F(SettingsFaults, FileOfManyMegabytes) {
  useFolder(dir_.path());
  std::string big = "[__Dont_Touch_Me__]\r\nSectors=2000000000\r\nSectors_1=a,b,c\r\n";
  for (int s = 0; s < 2500; ++s) {
    big += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 100; ++k) big += "Key" + std::to_string(k) + "=" + std::string(40, 'v') + "\r\n";
  }
  big += "[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=7\r\nYPos=8\r\n";
  ASSERT_GT(big.size(), 10u << 20);
  spit(dir_.path() / "velto.INI", big);

  INIClass ini;
  ini.Init("velto.INI");
  ASSERT_EQ(ini.sectors().size(), 1u);
  EXPECT_EQ(ini.TryFetch("Section2499", "Key99"), std::string(40, 'v'));
  EXPECT_EQ(ini.TryFetch("Main", "XPos"), "7");
  ini.Update("Main", "XPos", 70);
  EXPECT_EQ(ini.TryFetch("Main", "XPos"), "70");
  ini.Kill();
  std::string expected = big;
  expected.replace(expected.find("Sectors=2000000000"), 18, "Sectors=1");
  expected.replace(expected.find("XPos=7"), 6, "XPos=70");
  EXPECT_EQ(readFile(dir_.path() / "velto.INI"), expected);
}

#endif  // _WIN32

}  // namespace
}  // namespace velto
