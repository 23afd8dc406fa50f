// The new contents of an output: nothing changes under its name until they are whole and put
// in place, whatever fails or is given up on the way, and every failure is told.
#include "text/replacement_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/os_file.h"
#include "testing/devices_testing.h"
#include "testing/scratch_folder_testing.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

using testing::readFile;
using testing::writeFile;

class ReplacementFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (folder_ / name).string(); }
  // The bytes of the folder's files, each as "name=contents", in the order of their names.
  std::string folderHolds() const {
    std::string all;
    for (const auto& name : {"OUTPUT.TXA", "OUTPUT.TXA.velto-new"}) {
      if (fs::exists(folder_ / name)) all += std::string(name) + "=" + readFile(folder_ / name) + ";";
    }
    return all;
  }

  testing::ScratchFolder folder_{"velto-replacement"};
};

// Larger than what is held back before it is written, in pieces of odd sizes.
std::string manyLines() {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{600} << 10); ++i) {
    text += "GLO:Variable" + std::to_string(i) + " STRING(" + std::to_string(i % 97) + ")\r\n";
  }
  return text;
}

TEST_F(ReplacementFileTest, TheOldContentsStayUntilTheNewOnesArePutInPlace) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "over an earlier file" : "where there was none");
    if (earlier) writeFile(path("OUTPUT.TXA"), "old\r\n");
    const std::string text = manyLines();
    ReplacementFile file(path("OUTPUT.TXA"));
    EXPECT_EQ(file.name(), path("OUTPUT.TXA"));
    ASSERT_EQ(file.begin(), 0);
    for (std::size_t at = 0; at < text.size(); at += 4099) {
      ASSERT_EQ(file.append(std::string_view(text).substr(at, 4099)), 0);
    }
    ASSERT_EQ(file.ready(), 0);
    EXPECT_EQ(fs::file_size(path("OUTPUT.TXA.velto-new")), text.size()) << "on the disk, beside";
    EXPECT_EQ(fs::exists(path("OUTPUT.TXA")), earlier);
    if (earlier) {
      EXPECT_EQ(readFile(path("OUTPUT.TXA")), "old\r\n");
    }
    ASSERT_EQ(file.putInPlace(), 0);
    const std::string holds = folderHolds();
    EXPECT_TRUE(holds == "OUTPUT.TXA=" + text + ";") << holds.size() << " bytes, not the new ones";
    fs::remove(path("OUTPUT.TXA"));
  }
}

// Put in place without being made ready first, it is still all that was appended.
TEST_F(ReplacementFileTest, WhatIsStillHeldBackGoesInWithTheRest) {
  writeFile(path("OUTPUT.TXA"), "old\r\n");
  ReplacementFile file(path("OUTPUT.TXA"));
  ASSERT_EQ(file.begin(), 0);
  ASSERT_EQ(file.append("new\r\n"), 0);
  ASSERT_EQ(file.putInPlace(), 0);
  EXPECT_EQ(folderHolds(), "OUTPUT.TXA=new\r\n;");
}

// Given up, discarded or not begun again: the name holds what it held, and nothing is left
// beside it.
TEST_F(ReplacementFileTest, WhatIsNotPutInPlaceGoes) {
  const struct {
    const char* what;
    bool earlier;
    bool discard;  // else the file goes out of scope
  } cases[] = {
      {"discarded, over an earlier file", true, true},
      {"dropped, over an earlier file", true, false},
      {"discarded where there was none", false, true},
      {"dropped where there was none", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.earlier) writeFile(path("OUTPUT.TXA"), "old\r\n");
    {
      ReplacementFile file(path("OUTPUT.TXA"));
      ASSERT_EQ(file.begin(), 0);
      ASSERT_EQ(file.append(manyLines()), 0);
      ASSERT_EQ(file.ready(), 0);
      if (c.discard) {
        file.discard();
        EXPECT_EQ(file.putInPlace(), os::kFileNotOpen) << "nothing left to put in place";
      }
    }
    EXPECT_EQ(folderHolds(), c.earlier ? "OUTPUT.TXA=old\r\n;" : "");
    fs::remove(path("OUTPUT.TXA"));
  }
}

// A second begin starts afresh: what the first one was given goes.
TEST_F(ReplacementFileTest, BegunAgainStartsAfresh) {
  ReplacementFile file(path("OUTPUT.TXA"));
  ASSERT_EQ(file.begin(), 0);
  ASSERT_EQ(file.append("first\r\n"), 0);
  ASSERT_EQ(file.begin(), 0);
  ASSERT_EQ(file.append("second\r\n"), 0);
  ASSERT_EQ(file.ready(), 0);
  ASSERT_EQ(file.putInPlace(), 0);
  EXPECT_EQ(folderHolds(), "OUTPUT.TXA=second\r\n;");
}

// A name that cannot be an output is refused before anything is written, and the refusal is
// what every later call answers; nothing is made.
TEST_F(ReplacementFileTest, AnOutputThatCannotBeWrittenIsRefusedAtTheBeginning) {
  fs::create_directory(folder_ / "OUTPUT.TXA");
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {path("OUTPUT.TXA"), os::kIsDirectory},
      {(folder_ / "missing" / "OUTPUT.TXA").string(), os::kPathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplacementFile file(c.name);
    EXPECT_EQ(file.begin(), c.error);
    EXPECT_EQ(file.append("x"), c.error);
    EXPECT_EQ(file.ready(), c.error);
    EXPECT_NE(file.putInPlace(), 0);
  }
  EXPECT_TRUE(fs::is_empty(folder_ / "OUTPUT.TXA"));
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  EXPECT_FALSE(fs::exists(path("OUTPUT.TXA.velto-new")));

  ReplacementFile unbegun(path("OUTPUT.TXA"));
  EXPECT_EQ(unbegun.append("x"), os::kFileNotOpen);
  EXPECT_EQ(unbegun.ready(), os::kFileNotOpen);
  EXPECT_EQ(unbegun.putInPlace(), os::kFileNotOpen);
}

// A device is written where it is, nothing beside it: a full one fails the writing, and the
// failure is told by every call after it, up to putInPlace.
TEST_F(ReplacementFileTest, AFullDeviceIsToldUpToTheEnd) {
  const testing::FullDevice device;
  ReplacementFile file(device.path());
  ASSERT_EQ(file.begin(), 0);
  EXPECT_EQ(file.append("GLO:A LONG\r\n"), 0) << "held back: nothing has failed yet";
  EXPECT_EQ(file.ready(), os::kDiskFull);
  EXPECT_EQ(file.append("GLO:B LONG\r\n"), os::kDiskFull);
  EXPECT_EQ(file.putInPlace(), os::kDiskFull);
  EXPECT_FALSE(fs::exists(device.path() + ".velto-new"));
}

#ifndef _WIN32
// A FIFO gets the bytes in order, as they are appended and held back, and nothing is made
// beside it.
TEST_F(ReplacementFileTest, AFifoIsWrittenInOrder) {
  testing::FifoReader reader(folder_ / "pipe");
  const std::string text = manyLines();
  {
    ReplacementFile file(path("pipe"));
    ASSERT_EQ(file.begin(), 0);
    ASSERT_EQ(file.append(text), 0);
    ASSERT_EQ(file.ready(), 0);
    ASSERT_EQ(file.putInPlace(), 0);
  }
  const std::string got = reader.bytes();
  EXPECT_TRUE(got == text) << got.size() << " bytes of " << text.size();
  EXPECT_FALSE(fs::exists(path("pipe.velto-new")));
}
#endif

}  // namespace
}  // namespace velto
