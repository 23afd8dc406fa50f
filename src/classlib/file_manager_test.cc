/*
 * Checks the managers against a disk kept in memory. SetUp installs fakeOpen and fakeCreate as the
 * program's requests; they find files through the global disk pointer, log each request and answer
 * with error codes, while message boxes are recorded instead of shown. The tests then compare
 * requests, boxes, file state and the bytes left on the fake disk. Openings that end the program
 * run as death tests, whose requests and boxes are matched on stderr.
 */
#include "classlib/file_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/message_box_testing.h"

namespace velto {
namespace {

// A disk in memory that says what it was asked, so that a test sees every attempt.
struct FakeDisk {
  struct Entry {
    // Shared with each DiskFile opened on this entry, so that what a file wrote can still be
    // checked here after it is closed.
    std::shared_ptr<std::string> bytes = std::make_shared<std::string>();
    bool readOnly = false;      // the read-only attribute: write access is denied
    bool heldForWrite = false;  // another program writes it: every opening that denies write fails
    int denials = 0;            // openings that are refused before one goes through
  };
  std::map<std::string, Entry> files;
  std::vector<std::string> missingFolders;
  int createError = 0;
  std::vector<std::string> requests;
  bool echo = false;  // also print the requests on stderr, for death tests

  void note(std::string request) {
    // A death test makes its requests in a child process, so the list filled there never reaches
    // the parent; stderr is what the test can match.
    if (echo) std::fprintf(stderr, "{%s}\n", request.c_str());
    requests.push_back(std::move(request));
  }
};

// The requests are plain function pointers and cannot carry state, so the fakes find the running
// test's disk here. SetUp sets it and TearDown clears it.
FakeDisk* disk = nullptr;

class DiskFile : public os::File {
 public:
  explicit DiskFile(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_->size()); }
  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    // Reading at or past the end succeeds with zero bytes; the check also keeps the unsigned
    // subtraction below from wrapping round.
    if (offset >= size()) return 0;
    *got = std::min(n, bytes_->size() - static_cast<std::size_t>(offset));
    bytes_->copy(buffer, *got, static_cast<std::size_t>(offset));
    return 0;
  }
  int append(const char* data, std::size_t n) override {
    bytes_->append(data, n);
    return 0;
  }
  int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
    const auto at = static_cast<std::size_t>(offset);
    // A write past the end first grows the file, filling the gap with zero bytes: 2 bytes at
    // offset 5 of a 3-byte file make it 7 long. A range that already fits leaves the size alone.
    if (bytes_->size() < at + n) bytes_->resize(at + n);
    bytes_->replace(at, n, data, n);
    return 0;
  }
  int truncate(std::int64_t size) override {
    if (static_cast<std::size_t>(size) < bytes_->size()) bytes_->resize(static_cast<std::size_t>(size));
    return 0;
  }
  int flush() override { return 0; }

 private:
  std::shared_ptr<std::string> bytes_;
};

bool inMissingFolder(const std::string& name) {
  for (const auto& folder : disk->missingFolders) {
    // The slash keeps a folder from matching a longer name: "gone" covers gone/in.txa but not
    // gone2/in.txa.
    if (name.rfind(folder + "/", 0) == 0) return true;
  }
  return false;
}

int fakeOpen(const std::string& name, os::Access access, os::Share share,
             std::unique_ptr<os::File>* out) {
  disk->note("open " + name + (access == os::Access::kReadOnly ? " ro" : " rw") +
             (share == os::Share::kDenyWrite ? " deny-write" : " shared"));
  if (name.empty()) return os::kInvalidFilename;
  if (inMissingFolder(name)) return os::kPathNotFound;
  auto it = disk->files.find(name);
  if (it == disk->files.end()) return os::kFileNotFound;
  FakeDisk::Entry& e = it->second;
  // Each refusal uses one up, so a value of 1 fails the first opening and lets the immediate retry
  // past this check.
  if (e.denials > 0) {
    --e.denials;
    return os::kAccessDenied;
  }
  if (e.readOnly && access == os::Access::kReadWrite) return os::kAccessDenied;
  // Depends on the sharing alone, so lowering the access to read-only does not get past it.
  if (e.heldForWrite && share == os::Share::kDenyWrite) return os::kAccessDenied;
  *out = std::make_unique<DiskFile>(e.bytes);
  return 0;
}

int fakeCreate(const std::string& name) {
  disk->note("create " + name);
  if (disk->createError) return disk->createError;
  if (inMissingFolder(name)) return os::kPathNotFound;
  // Adds an empty entry; a file already there keeps its bytes and flags.
  disk->files[name];
  return 0;
}

using testing::RecordingBoxes;

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = &disk_;
    oldRequests_ = setFileRequests({&fakeOpen, &fakeCreate});
    errors_.Init(status_);
  }
  void TearDown() override {
    manager_.Kill();
    setFileRequests(oldRequests_);
    disk = nullptr;
  }

  // A manager readied the way the dictionary readies its own.
  void ready(std::string name, FileOpenMode mode, bool create = true) {
    manager_.Init();
    // This overload puts OpenMode back to its default, so the mode has to be assigned after it. It
    // leaves Create as it was, which is why that is set on each call too.
    manager_.Init(file_, [name] { return name; }, errors_);
    manager_.OpenMode = mode;
    manager_.Create = create;
    relation_.Init(manager_);
  }

  static constexpr FileOpenMode kDenyWrite{os::Access::kReadWrite, os::Share::kDenyWrite};
  static constexpr FileOpenMode kShared{os::Access::kReadWrite, os::Share::kDenyNone};

  FakeDisk disk_;
  FileRequests oldRequests_;
  RecordingBoxes boxes_;
  ErrorStatusClass status_;
  ErrorClass errors_;
  LineFile::Record record_;
  // Declared after record_, because members are built in order and this one is built on it. ADD
  // writes the text record_ holds at that moment.
  LineFile file_{record_, 4096, 4096};
  FileManager manager_;
  RelationManager relation_;
};

// Openings that end with the file open, and what was asked and shown on the way.
TEST_F(FileManagerTest, OpeningsThatSucceed) {
  struct Case {
    const char* what;
    bool exists;
    bool readOnly;
    int denials;
    FileOpenMode mode;
    std::vector<std::string> requests;
    std::vector<std::string> boxes;
    bool opensReadOnly;
  };
  const std::string kDenied =
      "Access Denied|Could not get write access to OUTPUT.TXD so trying read-only.";
  // A denial costs a second identical request, a missing file a create and then a new open. The
  // read-only attribute therefore gives read-write, read-write, read-only, and a missing file
  // gives open, create, open. Where read-only was wanted from the start, the first request is
  // granted and no notice appears.
  const Case cases[] = {
      {"existing file", true, false, 0, kDenyWrite, {"open OUTPUT.TXD rw deny-write"}, {}, false},
      {"missing file is created, then opened",
       false, false, 0,
       kDenyWrite,
       {"open OUTPUT.TXD rw deny-write", "create OUTPUT.TXD", "open OUTPUT.TXD rw deny-write"},
       {},
       false},
      {"one refusal is asked again at once, silently",
       true, false, 1,
       kShared,
       {"open OUTPUT.TXD rw shared", "open OUTPUT.TXD rw shared"},
       {},
       false},
      {"read-only attribute: notice, then read-only with the same sharing",
       true, true, 0,
       kDenyWrite,
       {"open OUTPUT.TXD rw deny-write", "open OUTPUT.TXD rw deny-write",
        "open OUTPUT.TXD ro deny-write"},
       {kDenied},
       true},
      {"already read-only mode is asked as such",
       true, true, 0,
       {os::Access::kReadOnly, os::Share::kDenyNone},
       {"open OUTPUT.TXD ro shared"},
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned in place, so the global pointer stays valid while the case starts with no files and
    // an empty log.
    disk_ = FakeDisk{};
    boxes_.shown.clear();
    if (c.exists) {
      disk_.files["OUTPUT.TXD"].readOnly = c.readOnly;
      disk_.files["OUTPUT.TXD"].denials = c.denials;
    }
    ready("OUTPUT.TXD", c.mode);
    relation_.Open();
    EXPECT_EQ(disk_.requests, c.requests);
    EXPECT_EQ(boxes_.shown, c.boxes);
    ASSERT_TRUE(file_.isOpen());
    EXPECT_EQ(file_.readOnly(), c.opensReadOnly);
    EXPECT_EQ(relation_.Close(), 0);
    EXPECT_FALSE(file_.isOpen());
    EXPECT_TRUE(disk_.files.count("OUTPUT.TXD"));
  }
}

TEST_F(FileManagerTest, LoweringToReadOnlyHoldsForThatOpeningOnly) {
  disk_.files["OUTPUT.TXD"].readOnly = true;
  ready("OUTPUT.TXD", kDenyWrite);
  relation_.Open();
  ASSERT_TRUE(file_.readOnly());
  EXPECT_EQ(file_.ADD(), os::kAccessDenied);
  EXPECT_EQ(file_.EMPTY(), os::kAccessDenied);
  relation_.Close();
  // openOnDisk lowered a local copy of the mode, so the manager's own still asks for read-write.
  EXPECT_EQ(manager_.OpenMode, kDenyWrite);

  // The user lifts the attribute: the next opening gets write access again.
  disk_.files["OUTPUT.TXD"].readOnly = false;
  relation_.Open();
  ASSERT_TRUE(file_.isOpen());
  EXPECT_FALSE(file_.readOnly());
  EXPECT_EQ(file_.ADD(), 0);
}

TEST_F(FileManagerTest, OpeningIsDeferredAndCounted) {
  ready("in.txa", kShared);
  manager_.Open();
  EXPECT_TRUE(disk_.requests.empty()) << "Open alone must not touch the disk";
  EXPECT_EQ(manager_.openCount(), 1);
  // The file appears only after Open. Since the disk is first asked in UseFile, it is found there,
  // and a single request with no create is enough.
  disk_.files["in.txa"].bytes->assign("A\r\n");
  manager_.UseFile();
  EXPECT_TRUE(file_.isOpen());

  relation_.Open();  // a second opening does not open again
  EXPECT_EQ(disk_.requests.size(), 1u);
  EXPECT_EQ(manager_.openCount(), 2);

  EXPECT_EQ(relation_.Close(), 0);
  EXPECT_TRUE(file_.isOpen()) << "one Close undoes one Open only";
  EXPECT_EQ(relation_.Close(), 0);
  EXPECT_FALSE(file_.isOpen());
  EXPECT_EQ(relation_.Close(), 0) << "a Close too many does nothing";
  EXPECT_EQ(manager_.openCount(), 0);
}

TEST_F(FileManagerTest, CloseWritesOutWhatIsBufferedAndReportsAFailure) {
  ready("OUTPUT.TXD", kDenyWrite);
  relation_.Open();
  record_.assign("xyz");
  ASSERT_EQ(file_.ADD(), 0);
  EXPECT_EQ(*disk_.files["OUTPUT.TXD"].bytes, "") << "the line should still be buffered";
  EXPECT_EQ(relation_.Close(), 0);
  EXPECT_EQ(*disk_.files["OUTPUT.TXD"].bytes, "xyz\r\n");

  // A disk that fails the writing out: Close says so.
  auto full = std::make_unique<os::MemoryFile>();
  full->failWritesWith(os::kDiskFull);
  // Only counts, so the failing file can be attached in place of one from the disk. Without this
  // count of 1, Close would return 0 at once and leave the attached file open.
  manager_.Open();
  file_.attach(std::move(full), os::Access::kReadWrite, os::Share::kDenyWrite);
  // The record still holds "xyz". The line only reaches the buffer here, so ADD succeeds and the
  // disk's failure comes out in Close.
  ASSERT_EQ(file_.ADD(), 0);
  EXPECT_EQ(manager_.Close(), os::kDiskFull);
}

TEST_F(FileManagerTest, KillWritesOutAFileLeftOpen) {
  ready("OUTPUT.TXD", kDenyWrite);
  relation_.Open();
  record_.assign("kept");
  ASSERT_EQ(file_.ADD(), 0);
  // Kill does not wait for the count, here 1, to run down: it closes the file at once and sets the
  // count to 0.
  manager_.Kill();
  EXPECT_FALSE(file_.isOpen());
  EXPECT_EQ(*disk_.files["OUTPUT.TXD"].bytes, "kept\r\n");
  EXPECT_EQ(manager_.openCount(), 0);
}

TEST_F(FileManagerTest, MessagesNameFileNameWhenSetElseFileNameValue) {
  ready("x", kShared);
  manager_.FileNameValue = "OUTPUT.TXD";
  EXPECT_EQ(manager_.GetName(), "OUTPUT.TXD");
  std::string chosen = "C:\\a.txa";
  manager_.FileName = [&chosen] { return chosen; };
  chosen = "C:\\b.txa";  // asked at the moment of the message
  EXPECT_EQ(manager_.GetName(), "C:\\b.txa");
}

// The file opened names itself as its manager named it then, for whoever tells a failure of
// it later (the writer's results): the declared name, or FileName where it is set.
TEST_F(FileManagerTest, TheFileOpenedTakesTheNameMessagesGiveIt) {
  disk_.files["OUTPUT.TXD"];
  ready("OUTPUT.TXD", kShared);
  relation_.Open();
  ASSERT_TRUE(file_.isOpen());
  EXPECT_EQ(file_.name(), "OUTPUT.TXD");
  relation_.Close();
  // Changes only the name shown; the disk is still asked for OUTPUT.TXD. The name is handed over
  // at the opening, so the file is closed first and opened again to take it.
  manager_.FileName = [] { return std::string("standard output"); };
  relation_.Open();
  EXPECT_EQ(file_.name(), "standard output");
  relation_.Close();
}

using FileManagerDeathTest = FileManagerTest;

// Openings that end the program; the output is the requests and boxes in order.
TEST_F(FileManagerDeathTest, OpeningsThatEndTheProgram) {
  struct Case {
    const char* what;
    std::string name;
    FileOpenMode mode;
    bool create;
    void (*prepare)(FakeDisk&);
    std::string expected;
  };
  // The anchors at both ends pin the whole output, so an extra request or box fails the case. With
  // another program writing the file, the order is two read-write denials, the notice, two
  // read-only denials and then the fatal boxes, as no lower access is left to try.
  const Case cases[] = {
      {"blank name", "", kShared, true, [](FakeDisk&) {},
       "^\\{open  rw shared\\}\n"
       "\\[File Access Error\\|File  could not be opened\\.  Error: Invalid Filename \\(45\\)\\."
       "  Press OK to end this application\\]\n\\[Halt\\|File Access Error\\]\n$"},
      {"missing folder", "gone/in.txa", kShared, true, [](FakeDisk& d) { d.missingFolders = {"gone"}; },
       "^\\{open gone/in\\.txa rw shared\\}\n"
       "\\[File Access Error\\|File gone/in\\.txa could not be opened\\.  Error: Path Not Found "
       "\\(3\\)\\.  Press OK to end this application\\]\n\\[Halt\\|File Access Error\\]\n$"},
      {"missing and not to be created", "in.txa", kShared, false, [](FakeDisk&) {},
       "^\\{open in\\.txa rw shared\\}\n"
       "\\[File Access Error\\|File in\\.txa could not be opened\\.  Error: File Not Found "
       "\\(2\\)\\.  Press OK to end this application\\]\n\\[Halt\\|File Access Error\\]\n$"},
      {"creation fails", "in.txa", kShared, true, [](FakeDisk& d) { d.createError = os::kAccessDenied; },
       "^\\{open in\\.txa rw shared\\}\n\\{create in\\.txa\\}\n"
       "\\[File Creation Error\\|Error: \\(Access Denied \\(5\\)\\) creating in\\.txa\\."
       "  Press OK to end this application\\]\n\\[Halt\\|File Creation Error\\]\n$"},
      {"another program writes it", "in.txa", kDenyWrite, true,
       [](FakeDisk& d) { d.files["in.txa"].heldForWrite = true; },
       "^\\{open in\\.txa rw deny-write\\}\n\\{open in\\.txa rw deny-write\\}\n"
       "\\[Access Denied\\|Could not get write access to in\\.txa so trying read-only\\.\\]\n"
       "\\{open in\\.txa ro deny-write\\}\n\\{open in\\.txa ro deny-write\\}\n"
       "\\[File Access Error\\|File in\\.txa could not be opened\\.  Error: Access Denied "
       "\\(5\\)\\.  Press OK to end this application\\]\n\\[Halt\\|File Access Error\\]\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk_ = FakeDisk{};
    // Has to follow the reset above, which turns the echo off.
    disk_.echo = true;
    c.prepare(disk_);
    ready(c.name, c.mode, c.create);
    // The opening ends only the child process; the parent's manager stays unopened for the next
    // case.
    EXPECT_EXIT(relation_.Open(), ::testing::ExitedWithCode(1), c.expected);
  }
}

}  // namespace
}  // namespace velto
