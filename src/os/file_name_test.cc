// Names of files through std::filesystem: the parts of a name, and the code page's bytes kept
// as they are, so that a name the program reckons with is one the file requests find.
#include "os/file_name.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <memory>
#include <string>

#include "os/os_file.h"
#include "testing/scratch_folder_testing.h"

namespace velto::os {
namespace {

// "Señor" and the euro sign in Windows-1252: bytes that are no ASCII, and one (0x80) that
// Latin-1 reads as another character than the code page does.
constexpr const char* kCodePageFolder = "Se\xF1or \x80";

TEST(FileName, PartsOfAName) {
  const struct {
    std::string name, folder, leaf;
  } cases[] = {
      {"OUTPUT.TXD", ".", "OUTPUT.TXD"},
#ifdef _WIN32
      {"C:\\OUTPUT.TXD", "C:\\", "OUTPUT.TXD"},
      {"C:\\datos\\app.txa", "C:\\datos", "app.txa"},
      {"C:\\datos/sub\\app.txa", "C:\\datos/sub", "app.txa"},
      {"C:\\datos\\", "C:\\datos", ""},
      {std::string("Z:\\") + kCodePageFolder + "\\\x80.txa", std::string("Z:\\") + kCodePageFolder,
       "\x80.txa"},
#else
      {"/OUTPUT.TXD", "/", "OUTPUT.TXD"},
      {"/datos/app.txa", "/datos", "app.txa"},
      {"datos/app.txa", "datos", "app.txa"},
      {"/datos/", "/datos", ""},
      {std::string("/") + kCodePageFolder + "/\x80.txa", std::string("/") + kCodePageFolder,
       "\x80.txa"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folderOf(c.name), c.folder) << c.name;
    EXPECT_EQ(leafOf(c.name), c.leaf) << c.name;
    EXPECT_EQ(nameOf(pathOf(c.name)), c.name);
  }
}

TEST(FileName, SiblingInTheSameFolder) {
  const struct {
    std::string name, leaf, sibling;
  } cases[] = {
      {"", "OUTPUT.TXA", "OUTPUT.TXA"},
      {"OUTPUT.TXD", "OUTPUT.TXA", "OUTPUT.TXA"},
#ifdef _WIN32
      {"C:\\OUTPUT.TXD", "OUTPUT.TXA", "C:\\OUTPUT.TXA"},
      {std::string("C:\\") + kCodePageFolder + "\\OUTPUT.TXD", "OUTPUT.TXA",
       std::string("C:\\") + kCodePageFolder + "\\OUTPUT.TXA"},
#else
      {"/OUTPUT.TXD", "OUTPUT.TXA", "/OUTPUT.TXA"},
      {std::string("/") + kCodePageFolder + "/OUTPUT.TXD", "OUTPUT.TXA",
       std::string("/") + kCodePageFolder + "/OUTPUT.TXA"},
      {"links/out", "../t\xE9.txd", "links/../t\xE9.txd"},  // a link's relative target
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(siblingOf(c.name, c.leaf), c.sibling) << c.name;
}

// A path made of a name, handed to the standard library's own requests, finds the file the
// name does, and comes back as that name.
TEST(FileName, APathOfANameIsThatFile) {
#ifdef _WIN32
  if (GetACP() != 1252) GTEST_SKIP() << "the names' bytes are Windows-1252's; here " << GetACP();
  EXPECT_EQ(pathOf(kCodePageFolder).native(), L"Se\u00F1or \u20AC");
#endif
  const velto::testing::ScratchFolder scratch("velto-file-name");
  const std::string folder = nameOf(scratch.path()) + "/" + kCodePageFolder;
  ASSERT_TRUE(std::filesystem::create_directory(pathOf(folder)));
  const std::string file = folder + "/app.txa";
  ASSERT_EQ(createFile(file), kNoError);
  std::unique_ptr<File> opened;
  ASSERT_EQ(openFile(file, Access::kReadOnly, Share::kDenyNone, &opened), kNoError);
  EXPECT_TRUE(std::filesystem::is_regular_file(pathOf(file)));
  EXPECT_EQ(folderOf(file), folder);
}

}  // namespace
}  // namespace velto::os
