/*
 * Checks the profile-file format twice over. Two tables of cases give text, names and the expected
 * answer; they first run straight through `findProfileValue` and `editProfile` in memory, then
 * again through the read, write and delete requests on a real file, so both paths are held to one
 * set of expectations. Single tests after that cover what a table cannot: where the file lives,
 * missing files, sequences of requests, very long lines and, on POSIX systems, permissions and
 * things that are not regular files.
 */
#include "os/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "testing/case_names_testing.h"
#include "testing/profile_file_testing.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace velto::os {
namespace {

using namespace std::string_literals;

// --- reading ------------------------------------------------------------------------------

struct ReadCase {
  // Becomes the test's name as well as the failure message, so within one table each row needs its
  // own: googletest refuses two parameterised tests of the same name.
  const char* what;
  // A `std::string`, not a `const char*`, so that a row can hold a NUL byte inside its text.
  std::string text;
  const char* section;
  const char* key;
  // Nothing means that the section or key is missing, which is not the same as an empty string:
  // "k=" must answer "".
  std::optional<std::string> value;
};

class FindProfileValue : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FindProfileValue, SeesWhatARequestSees) {
  const ReadCase& c = GetParam();
  // Compares the optionals themselves, so a missing entry answered as an empty value fails here.
  EXPECT_EQ(findProfileValue(c.text, c.section, c.key), c.value) << c.what;
}

// Less obvious rows: "[A] ; x]" runs to its last bracket and so names the section "A] ; x", not
// "A". "[B" has no closing bracket, opens nothing, and leaves the k=1 after it in [A]. The NUL row
// needs its `s` suffix: without it the text itself would end at "ab" and the row would pass
// without testing the cut. The \xc9 rows show that T matches t while \xc9 and \xe9 stay different.
const ReadCase kReadCases[] = {
        ReadCase{"plain", "[Main]\r\nXPos=12\r\n", "Main", "XPos", "12"},
        ReadCase{"LF lines", "[Main]\nXPos=12\nYPos=3\n", "Main", "YPos", "3"},
        ReadCase{"last line unterminated", "[Main]\r\nXPos=12", "Main", "XPos", "12"},
        ReadCase{"blanks around everything", " [ Main ] \r\n \t XPos  =  12 \t \r\n", "Main", "XPos",
                 "12"},
        ReadCase{"names ignore letter case", "[MAIN]\r\nxpos=7\r\n", "main", "XPOS", "7"},
        ReadCase{"inner spaces of a value stay", "[A]\r\nk= a  b \r\n", "A", "k", "a  b"},
        ReadCase{"quotes keep outer spaces", "[A]\r\nk=\"  Yes  \"\r\n", "A", "k", "  Yes  "},
        ReadCase{"single quotes too", "[A]\r\nk='x'\r\n", "A", "k", "x"},
        ReadCase{"an unmatched quote stays", "[A]\r\nk=\"x\r\n", "A", "k", "\"x"},
        ReadCase{"an empty value is a value", "[A]\r\nk=\r\n", "A", "k", ""},
        ReadCase{"first '=' splits", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        ReadCase{"first of two keys", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        ReadCase{"value stops at NUL", "[A]\r\nk=ab\0cd\r\n"s, "A", "k", "ab"},
        ReadCase{"missing key", "[A]\r\nj=1\r\n", "A", "k", std::nullopt},
        ReadCase{"missing section", "[B]\r\nk=1\r\n", "A", "k", std::nullopt},
        ReadCase{"key of the next section", "[A]\r\nj=1\r\n[B]\r\nk=1\r\n", "A", "k", std::nullopt},
        ReadCase{"key before any section", "k=1\r\n[A]\r\n", "A", "k", std::nullopt},
        ReadCase{"only the first section of a name", "[A]\r\nj=1\r\n[A]\r\nk=1\r\n", "A", "k",
                 std::nullopt},
        ReadCase{"a longer key name", "[A]\r\nkey=1\r\n", "A", "k", std::nullopt},
        ReadCase{"a longer section name", "[AB]\r\nk=1\r\n", "A", "k", std::nullopt},
        ReadCase{"a line without '='", "[A]\r\nk\r\n", "A", "k", std::nullopt},
        ReadCase{"unclosed bracket is no section", "[A]\r\n[B\r\nk=1\r\n", "A", "k", "1"},
        ReadCase{"text after the header", "[A] ; mine\r\nk=1\r\n", "A", "k", "1"},
        ReadCase{"comments and blank lines", "; top\r\n\r\n[A]\r\n; k=2\r\n\r\nk=1\r\n", "A", "k",
                 "1"},
        ReadCase{"a name holding a bracket", "[A] ; x]\r\nk=1\r\n", "A", "k", std::nullopt},
        ReadCase{"blanks around the names asked for", "[A]\r\nk=1\r\n", " A\t", "\tk ", "1"},
        ReadCase{"only ASCII letters fold", "[\xc9T\xc9]\r\ncl\xe9=\xe0\r\n", "\xc9t\xc9", "CL\xe9",
                 "\xe0"},
        ReadCase{"other letters do not", "[\xc9T\xc9]\r\ncl\xe9=\xe0\r\n", "\xe9t\xe9", "CL\xc9",
                 std::nullopt},
        ReadCase{"empty text", "", "A", "k", std::nullopt}};

INSTANTIATE_TEST_SUITE_P(Cases, FindProfileValue, ::testing::ValuesIn(kReadCases),
    velto::testing::namedBy(&ReadCase::what));

// 2000 characters go in and 1023 come out, since the last of the 1024 bytes of the buffer is the
// terminator.
TEST(FindProfileValueTest, ValueIsCutToWhatTheBufferHolds) {
  const std::string longValue(2000, 'v');
  const auto value = findProfileValue("[A]\r\nk=" + longValue + "\r\n", "A", "k");
  // Must stop the test on failure, as the next line dereferences the optional.
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, longValue.substr(0, kProfileValueBuffer - 1));
}

// --- editing ------------------------------------------------------------------------------

struct EditCase {
  const char* what;
  // An empty text also stands for a file that does not exist when the row runs on disk.
  std::string before;
  const char* section;
  const char* key;
  std::optional<std::string> value;  // none: delete
  std::optional<std::string> after;  // none: unchanged
};

class EditProfile : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditProfile, ChangesOnlyTheEntry) {
  const EditCase& c = GetParam();
  // Stays empty for a delete. A row whose value is "" still gives a view, an empty one, and so
  // writes "x=" instead of removing the line. The view points into the row, which outlives the
  // call.
  std::optional<std::string_view> value;
  if (c.value) value = *c.value;
  EXPECT_EQ(editProfile(c.before, c.section, c.key, value), c.after) << c.what;
}

// Expected texts follow from where `locate` puts the entry. With "; b" followed by a blank line,
// the insertion point moves past the comment but not past the blank, so y=2 lands between them.
// After "x=1\r" just an LF is added, after "x=1" a CR LF. Replacing "XPOS = 1\n" gives
// "XPOS=2\r\n": the name's spelling stays, the blanks around "=" go, and this one line changes its
// ending while its neighbours keep LF.
const EditCase kEditCases[] = {
        EditCase{"new file", "", "Main", "XPos", "5", "[Main]\r\nXPos=5\r\n"},
        EditCase{"new section at the end", "[A]\r\nx=1\r\n", "B", "y", "2",
                 "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        EditCase{"new section after an unterminated line", "[A]\nx=1", "B", "y", "2",
                 "[A]\nx=1\r\n[B]\r\ny=2\r\n"},
        EditCase{"new section after a last line that ends in a lone CR", "[A]\r\nx=1\r", "B",
                 "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        EditCase{"new key after a last line that ends in a lone CR", "[A]\r\nx=1\r", "A", "y",
                 "2", "[A]\r\nx=1\r\ny=2\r\n"},
        EditCase{"new key at the end of its section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "z", "3",
                 "[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\n"},
        EditCase{"new key after the section's comments, before its blank lines",
                 "[A]\r\nx=1\r\n\r\n; b\r\n\r\n[B]\r\n", "A", "y", "2",
                 "[A]\r\nx=1\r\n\r\n; b\r\ny=2\r\n\r\n[B]\r\n"},
        EditCase{"new key after a line that is no entry", "[A]\r\n[B\r\nk=1\r\nnote\r\n", "A", "z",
                 "3", "[A]\r\n[B\r\nk=1\r\nnote\r\nz=3\r\n"},
        EditCase{"blanks before the names and the value are dropped", "", "  Main", "\tXPos",
                 "  12", "[Main]\r\nXPos=12\r\n"},
        EditCase{"blanks around the names asked for", "[A]\r\nx=1\r\n", " a ", " X\t", "2",
                 "[A]\r\nx=2\r\n"},
        EditCase{"new key in an empty section", "[A]\r\n[B]\r\n", "A", "x", "1",
                 "[A]\r\nx=1\r\n[B]\r\n"},
        EditCase{"new key after an unterminated line", "[A]\nx=1", "A", "y", "2",
                 "[A]\nx=1\r\ny=2\r\n"},
        EditCase{"new key into the first section of a name", "[A]\r\n[B]\r\n[A]\r\nx=1\r\n", "a",
                 "x", "2", "[A]\r\nx=2\r\n[B]\r\n[A]\r\nx=1\r\n"},
        EditCase{"replaced in place", "; c\r\n[A]\r\nx=1\r\ny=2\r\n", "A", "x", "9",
                 "; c\r\n[A]\r\nx=9\r\ny=2\r\n"},
        EditCase{"replaced keeps the file's spelling", "[main]\nXPOS = 1\nY=2\n", "Main", "XPos",
                 "2", "[main]\nXPOS=2\r\nY=2\n"},
        EditCase{"replaced last line gets an end", "[A]\r\nx=1", "A", "x", "2", "[A]\r\nx=2\r\n"},
        EditCase{"an empty value is written", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n"},
        EditCase{"same value changes nothing", "[A]\r\nx=1\r\n", "A", "x", "1", std::nullopt},
        EditCase{"a longer key is another key", "[A]\r\nXPosition=1\r\n", "A", "XPos", "2",
                 "[A]\r\nXPosition=1\r\nXPos=2\r\n"},
        EditCase{"a key before any section is not in it", "XPos=1\r\n[A]\r\n", "A", "XPos", "2",
                 "XPos=1\r\n[A]\r\nXPos=2\r\n"},
        EditCase{"delete removes the line", "[A]\r\nx=1\r\ny=2\r\n", "A", "x", std::nullopt,
                 "[A]\r\ny=2\r\n"},
        EditCase{"delete in the right section", "[A]\r\nx=1\r\n[B]\r\nx=2\r\n", "B", "x",
                 std::nullopt, "[A]\r\nx=1\r\n[B]\r\n"},
        EditCase{"delete an unterminated last line", "[A]\r\ny=2\r\nx=1", "A", "x", std::nullopt,
                 "[A]\r\ny=2\r\n"},
        EditCase{"delete what is not there", "[A]\r\ny=2\r\n", "A", "x", std::nullopt,
                 std::nullopt},
        EditCase{"delete from a missing section", "[B]\r\nx=2\r\n", "A", "x", std::nullopt,
                 std::nullopt}};

INSTANTIATE_TEST_SUITE_P(Cases, EditProfile, ::testing::ValuesIn(kEditCases),
    velto::testing::namedBy(&EditCase::what));

// --- the file on disk ---------------------------------------------------------------------

class ProfileFileTest : public velto::testing::ProfileFolderTest {};

// The tables above once more, on a file through the requests of this system: on Windows the
// system's own, whose answers must be the same as those of our text functions, and whose files
// the same but for the whole-file rewrite Wine does (see asWineRewritesIt).
class RequestsOnDisk : public ProfileFileTest,
                       public ::testing::WithParamInterface<std::variant<ReadCase, EditCase>> {};

TEST_P(RequestsOnDisk, AnswerAndLeaveWhatTheTextFunctionsDo) {
  if (const auto* c = std::get_if<ReadCase>(&GetParam())) {
    put(iniPath(), c->text);
    // The request answers a plain string and cannot say "missing", so the default stands in for
    // it. It has to be a text that no row expects as its value, and one without trailing spaces,
    // which a default loses.
    EXPECT_EQ(readProfileString(c->section, c->key, "<none>", iniName()),
              c->value.value_or("<none>"))
        << c->what;
    EXPECT_EQ(slurp(iniPath()), c->text) << "a read changes nothing";
    return;
  }
  const EditCase& c = std::get<EditCase>(GetParam());
  // Rows that start from nothing leave the file uncreated, so the write itself has to create it.
  if (!c.before.empty()) put(iniPath(), c.before);
  if (c.value) {
    writeProfileString(c.section, c.key, *c.value, iniName());
  } else {
    deleteProfileKey(c.section, c.key, iniName());
  }
  // A write that changes nothing leaves the file alone, also on Wine.
  EXPECT_EQ(slurp(iniPath()), c.after ? written(*c.after) : c.before) << c.what;
}

// The rows have two types, so each is wrapped in a variant to let one suite run both tables; the
// test and `requestName` tell them apart by the alternative held.
std::vector<std::variant<ReadCase, EditCase>> allCases() {
  std::vector<std::variant<ReadCase, EditCase>> cases(std::begin(kReadCases), std::end(kReadCases));
  cases.insert(cases.end(), std::begin(kEditCases), std::end(kEditCases));
  return cases;
}

// The prefix keeps names unique across the joined tables: both have a row "blanks around the names
// asked for", and the two would otherwise clash.
std::string requestName(const ::testing::TestParamInfo<std::variant<ReadCase, EditCase>>& info) {
  if (const auto* c = std::get_if<ReadCase>(&info.param)) {
    return "Read" + velto::testing::caseName(c->what);
  }
  return "Edit" + velto::testing::caseName(std::get<EditCase>(info.param).what);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestsOnDisk, ::testing::ValuesIn(allCases()),
    requestName);

// The order matters: the second write to XPos must replace 10 in place although [procesar] now
// follows, and not touch the key of the same name there. The delete then takes out the first line
// of [Main] and leaves the rest.
TEST_F(ProfileFileTest, TheSameFileThroughEveryRequest) {
  writeProfileString("Main", "Maximize", "No", iniName());
  writeProfileString("Main", "XPos", "10", iniName());
  writeProfileString("procesar", "XPos", "3", iniName());
  writeProfileString("Main", "XPos", "11", iniName());
  deleteProfileKey("Main", "Maximize", iniName());
  EXPECT_EQ(slurp(iniPath()), "[Main]\r\nXPos=11\r\n[procesar]\r\nXPos=3\r\n");
  EXPECT_EQ(readProfileString("main", "xpos", "", iniName()), "11");
}

TEST_F(ProfileFileTest, MissingFileReadsAsTheDefault) {
  EXPECT_EQ(readProfileString("Main", "XPos", "", iniName()), "");
  // A default loses its trailing spaces and is cut to 1023 characters, just like a value that is
  // too long.
  EXPECT_EQ(readProfileString("Main", "XPos", "-7   ", iniName()), "-7");
  EXPECT_EQ(readProfileString("Main", "XPos", std::string(1500, 'd'), iniName()),
            std::string(kProfileValueBuffer - 1, 'd'));
  EXPECT_FALSE(std::filesystem::exists(iniPath())) << "a read must not create anything";
}

TEST_F(ProfileFileTest, DeletingFromNoFileCreatesNone) {
  deleteProfileKey("Main", "XPos", iniName());
  EXPECT_FALSE(std::filesystem::exists(iniPath()));
}

// A name with a separator in it skips the lookup of the configuration folder, for the write and
// the read alike.
TEST_F(ProfileFileTest, AFileNameWithAPathIsUsedAsIs) {
  const std::string elsewhere = (folder_.makeFolder("other") / "my.ini").string();
  writeProfileString("A", "k", "v", elsewhere);
  EXPECT_EQ(slurp(elsewhere), "[A]\r\nk=v\r\n");
  EXPECT_EQ(readProfileString("A", "k", "", elsewhere), "v");
}

// The line of 8 MiB lies before the section asked for, so a reader working with a line buffer of
// fixed size would lose its place. [Main] is the last section, which is why YPos is expected at
// the very end of the text.
TEST_F(ProfileFileTest, AnEnormousLineDoesNotHideTheRest) {
  const std::string text = "[Other]\r\nk=" + std::string(8 << 20, 'x') + "\r\n[Main]\r\nXPos=4\r\n";
  put(iniPath(), text);
  EXPECT_EQ(readProfileString("Main", "XPos", "", iniName()), "4");
  EXPECT_EQ(readProfileString("Other", "k", "", iniName()),
            std::string(kProfileValueBuffer - 1, 'x'));
  writeProfileString("Main", "YPos", "5", iniName());
  EXPECT_EQ(slurp(iniPath()), written(text + "YPos=5\r\n"));
}

#ifdef _WIN32

// A bare name is the Windows folder's file, as the system resolves it.
TEST_F(ProfileFileTest, ABareNameLivesInTheWindowsFolder) {
  char folder[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(folder, MAX_PATH);
  // Zero means the call failed; otherwise `n` is the length without the terminator, as the string
  // built from it needs.
  ASSERT_GT(n, 0u);
  EXPECT_EQ(profilePath("velto.INI"), std::string(folder, n) + "\\velto.INI");
  writeProfileString("Main", "XPos", "10", iniName());
  EXPECT_EQ(slurp(std::string(folder, n) + "\\" + iniName()), "[Main]\r\nXPos=10\r\n");
  EXPECT_EQ(profilePath("C:\\x\\my.ini"), "C:\\x\\my.ini");
  // A forward slash makes a name a path here too, not just a backslash.
  EXPECT_EQ(profilePath("sub/my.ini"), "sub/my.ini");
}

#else  // !_WIN32

TEST_F(ProfileFileTest, LivesInTheConfigurationFolder) {
  EXPECT_EQ(profilePath("velto.INI"), config_ + "/velto.INI");
  // An empty setting counts as none: it must fall back to HOME, exactly as the unset variable does
  // below, and not give "/velto.INI".
  setConfigFolder("");
  const char* home = std::getenv("HOME");
  // Building a `std::string` from a null pointer is undefined, so the test stops here when HOME is
  // not set.
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(profilePath("velto.INI"), std::string(home) + "/.config/velto.INI");
  velto::testing::unsetVariable("XDG_CONFIG_HOME");
  EXPECT_EQ(profilePath("velto.INI"), std::string(home) + "/.config/velto.INI");
  EXPECT_EQ(profilePath("/some/where/x.ini"), "/some/where/x.ini");
}

TEST_F(ProfileFileTest, WritesCreateTheFolderAndTheFileAndNothingElse) {
  writeProfileString("Main", "Maximize", "No", "velto.INI");
  writeProfileString("Main", "XPos", "10", "velto.INI");
  writeProfileString("procesar", "XPos", "3", "velto.INI");
  writeProfileString("Main", "XPos", "11", "velto.INI");
  deleteProfileKey("Main", "Maximize", "velto.INI");
  EXPECT_EQ(slurp(iniPath()), "[Main]\r\nXPos=11\r\n[procesar]\r\nXPos=3\r\n");
  EXPECT_EQ(readProfileString("main", "xpos", "", "velto.INI"), "11");
  // Every change goes through a temporary file in the same folder, renamed at the end; one left
  // behind would show up in this listing.
  EXPECT_EQ(folderListing(), std::vector<std::string>{"velto.INI"}) << "no file left beside it";
}

TEST_F(ProfileFileTest, ARewriteKeepsTheFilesPermissions) {
  put(iniPath(), "[Main]\r\nXPos=1\r\n");
  // A mode that a new file would not get by itself: created with 0666 under a umask of 022 it
  // would be 0644, so 0640 survives the rename just because the rewrite copies the old mode to the
  // new file.
  ASSERT_EQ(chmod(iniPath().c_str(), 0640), 0);
  writeProfileString("Main", "XPos", "2", "velto.INI");
  struct stat st;
  ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(slurp(iniPath()), "[Main]\r\nXPos=2\r\n");
}

// The configuration folder is placed below a regular file, so it cannot be created. The write
// fails when it opens its temporary file, the delete finds nothing to delete from, and the read
// gives its default.
TEST_F(ProfileFileTest, AnUnwritablePlaceLosesTheWriteQuietly) {
  put(root_ + "/plain", "not a folder");
  setConfigFolder(root_ + "/plain/config");
  writeProfileString("Main", "XPos", "10", "velto.INI");
  deleteProfileKey("Main", "XPos", "velto.INI");
  EXPECT_EQ(readProfileString("Main", "XPos", "none", "velto.INI"), "none");
  EXPECT_EQ(slurp(root_ + "/plain"), "not a folder");
}

// A folder can be opened for reading on POSIX systems, so it is the check for a regular file that
// makes it read as empty. The write gets as far as the rename, which fails on a folder; the
// listing then proves that the temporary file was removed.
TEST_F(ProfileFileTest, AFolderInPlaceOfTheFileReadsAsEmptyAndStaysAFolder) {
  std::filesystem::create_directories(iniPath());
  EXPECT_EQ(readProfileString("Main", "XPos", "d", "velto.INI"), "d");
  writeProfileString("Main", "XPos", "10", "velto.INI");
  EXPECT_TRUE(std::filesystem::is_directory(iniPath()));
  EXPECT_EQ(folderListing(), std::vector<std::string>{"velto.INI"});
}

// Opening a FIFO for reading normally waits for a writer, and there is none here: without
// O_NONBLOCK in `readWhole` this test would hang instead of failing.
TEST_F(ProfileFileTest, AFifoInPlaceOfTheFileDoesNotBlock) {
  std::filesystem::create_directories(config_);
  ASSERT_EQ(mkfifo(iniPath().c_str(), 0600), 0);
  EXPECT_EQ(readProfileString("Main", "XPos", "d", "velto.INI"), "d");
}

TEST_F(ProfileFileTest, BinaryGarbageIsKeptAndWrittenAfter) {
  const std::string junk = garbage(3 << 20, 7);
  put(iniPath(), junk);
  // Shows that the junk does not happen to hold this entry, so the 10 read back below must come
  // from the write.
  EXPECT_EQ(readProfileString("Main", "XPos", "d", "velto.INI"), "d");
  writeProfileString("Main", "XPos", "10", "velto.INI");
  EXPECT_EQ(readProfileString("Main", "XPos", "", "velto.INI"), "10");
  const std::string after = slurp(iniPath());
  ASSERT_GE(after.size(), junk.size());
  // Compares just the front of the file: what follows the junk depends on its last byte, since a
  // missing line end is added before the new section.
  EXPECT_EQ(after.compare(0, junk.size(), junk), 0) << "the bytes we do not understand stay";
}

#endif  // _WIN32

}  // namespace
}  // namespace velto::os
