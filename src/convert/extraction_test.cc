#include "convert/extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/dictionary_writer.h"
#include "os/os_file.h"

namespace velto {
namespace {

// One list entry reduced to plain strings, so whole lists can be compared with a single EXPECT_EQ.
// The name is the padded 20-character field without its padding, which spares the tables from
// writing trailing spaces.
struct Entry {
  std::string name;  // MIQ_VARIABLE without trailing spaces
  std::string text;  // MIQ_EXTRADATA
  // Compares name and text exactly, so a missing CR LF or a wrong number inside a text makes two
  // entries differ.
  bool operator==(const Entry&) const = default;
};

// Lets the test library print entries when a comparison fails. Line breaks inside a text are
// written as they are, so a text of several lines spreads over several lines of output.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{\"" << e.name << "\", \"" << e.text << "\"}";
}

// Gives the bytes of an export: each line, the last one too, is followed by CR LF. An empty vector
// gives an empty string, which is how the case of an empty file is made.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The lines each ended by `end`, or, with no `end`, by CR LF or LF alone as `rng` draws.
std::string ended(const std::vector<std::string>& lines, const char* end, std::mt19937* rng = nullptr) {
  std::string out;
  for (const std::string& l : lines) out += l + (end ? end : (*rng)() % 2 ? "\r\n" : "\n");
  return out;
}

// Gives the text of an entry as the list holds it: CR LF stands between the lines and not after
// the last. {"A", "B"} gives "A\r\nB", where crlf would give "A\r\nB\r\n".
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

// The shortest header the scan accepts. Data appended to it begin on the fifth line of the file.
const std::vector<std::string> kHeader = {"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]"};

// Puts the header before the data and returns lines, not bytes, so the result can still be joined
// to others with cat before crlf turns it into a file.
std::vector<std::string> withHeader(std::vector<std::string> data) {
  std::vector<std::string> all = kHeader;
  all.insert(all.end(), data.begin(), data.end());
  return all;
}

// A file that cannot give a second handle on itself: the list copies every text of it.
class UnsharedFile : public os::MemoryFile {
 public:
  using MemoryFile::MemoryFile;
  // Without a second handle the list has no source to read its texts from again, so hasSource() is
  // false after such a scan. The comparisons between the two ways of keeping texts check this, to
  // be sure they really ran both.
  std::unique_ptr<os::File> reopen() override { return nullptr; }
};

// Chooses how the list holds its texts, through the kind of file it is given: by their place in
// the export, or as copies when the file cannot be reopened. The entries must come out the same.
enum class Keeping { kByPlace, kCopies };

// Scans `contents` as the selection window does and keeps what it produced.
struct Scan {
  // The whole scan runs here, so a Scan is a finished result once it exists. A readBuffer of 0
  // makes the reader go line by line; the default of 65536 bytes lets many lines stand in the
  // buffer at once.
  explicit Scan(std::string contents, std::int32_t identsBefore = 0,
                Keeping keeping = Keeping::kByPlace, std::size_t readBuffer = 1 << 16)
      : file(record, readBuffer, 2000) {
    std::unique_ptr<os::File> input;
    if (keeping == Keeping::kByPlace) {
      input = std::make_unique<os::MemoryFile>(std::move(contents));
    } else {
      input = std::make_unique<UnsharedFile>(std::move(contents));
    }
    file.attach(std::move(input), os::Access::kReadWrite, os::Share::kDenyNone);
    // Set before the scan so that a test can tell a counter the scan left alone from one it
    // started at 3.
    state.IDENTS = identsBefore;
    // Notes the state at the moment of each call and not just the number of calls, so a test can
    // check when an item is added in relation to the redisplay of its last line.
    auto count = [this] {
      ++redisplays;
      progress.push_back({queue.itemCount(), state.IDENTS});
    };
    // Redisplay keeps the address of the callable and not a copy, so the lambda has to be a named
    // local that lives until the scan returns. A temporary would not bind to the constructor's
    // reference.
    ExtractGlobals(file, queue, state, Redisplay(count));
    // The list counts from 1. The checks in this loop are EXPECT and not ASSERT because a fatal
    // assertion returns from the function, which the test library does not allow in a constructor.
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
      EXPECT_EQ(queue.transAt(i), "  ") << "entries are added unmarked";
      entries.push_back(
          {std::string(clip(queue.variableAt(i))), std::string(queue.extraDataAt(i))});
    }
  }

  // Declared before the file, which is built on a reference to it: members are initialized in the
  // order of declaration. After the scan it holds the last line read, and several tests look at
  // it.
  LineFile::Record record;
  LineFile file;
  MiQueue queue;
  ScanState state;
  int redisplays = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> progress;  // (itemCount, IDENTS)
  std::vector<Entry> entries;
};

// Follows two declarations through the whole scan. The comment line before the first one belongs
// to its entry but does not name it, IDENT(12) and IDENT(40) become 3 and 4, and the second
// "[PROGRAM]" is not reached because "[PROMPTS]" ends the data.
TEST(Extraction, WorkedExample) {
  Scan s(
      crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]", "! Contador de registros",
            "GLO:Contador             LONG", "!!> IDENT(12)",
            "GLO:NombreDelClienteActual STRING(60)", "!!> IDENT(40)", "[PROMPTS]", "[PROGRAM]"}));
  ASSERT_EQ(s.queue.itemCount(), 2);
  // The name field has a fixed width of 20: "GLO:Contador" is 12 characters and gets 8 spaces,
  // while the next name is cut after its twentieth character.
  EXPECT_EQ(s.queue.variableAt(1), "GLO:Contador        ");
  EXPECT_EQ(s.queue.variableAt(2), "GLO:NombreDelCliente");
  EXPECT_EQ(s.queue.extraDataAt(1),
            "! Contador de registros\r\nGLO:Contador             LONG\r\n!!> IDENT(3)");
  EXPECT_EQ(s.queue.extraDataAt(2), "GLO:NombreDelClienteActual STRING(60)\r\n!!> IDENT(4)");
  EXPECT_EQ(s.state.IDENTS, 5);
  EXPECT_EQ(s.state.FIN, 1);
  // Once after each of the five data lines, before the line's item is added, and at the end.
  EXPECT_EQ(s.progress, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                            {0, 3}, {0, 3}, {0, 4}, {1, 4}, {1, 5}, {2, 5}}));
}

// One header to be searched for and what must come of it. The flag defaults to false, so the cases
// in which no data are found leave it out.
struct HeaderCase {
  const char* what;
  std::vector<std::string> lines;
  std::vector<std::string> names;  // of the entries found
  std::int32_t idents;             // after the scan, started from 0
  bool found = false;              // the header was found
};

class ExtractionHeader : public ::testing::TestWithParam<HeaderCase> {};

// The counter tells how far the header was matched, even when no data were found. It stays 0 while
// no accepted FROM line was reached in its place, is 3 once that line was matched, and 4 when the
// attribute line of kItem was renumbered as well.
TEST_P(ExtractionHeader, FindsTheGlobalDataOnlyAfterFourExactLines) {
  Scan s(crlf(GetParam().lines));
  std::vector<std::string> names;
  for (const Entry& e : s.entries) names.push_back(e.name);
  EXPECT_EQ(names, GetParam().names);
  EXPECT_EQ(s.state.IDENTS, GetParam().idents);
  EXPECT_EQ(s.state.dataFound, GetParam().found);
}

// The smallest complete declaration: a line that names it and an attribute line that ends it. It
// uses one number, so a scan that finds it leaves the counter at 4.
const std::vector<std::string> kItem = {"GLO:A LONG", "!!> IDENT(1)"};

// Joins two lists of lines. The first is taken by value and extended, so the caller's vector stays
// as it was and both arguments may come from the same one.
std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A line that does not fit its place in the header is consumed and the search starts again after
// it. In BrokenByForeignLine the second "[PROGRAM]" stands where FROM is expected, so it is used
// up and the "[COMMON]" after it begins nothing. In FourthLineConsumedThenHeader a full header
// follows the consumed line and is found. Trailing spaces are ignored when lines are compared;
// leading spaces, tabs and letter case are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractionHeader,
    ::testing::Values(
        HeaderCase{"Plain", withHeader(kItem), {"GLO:A LONG"}, 4, true},
        HeaderCase{"HeaderOnly", withHeader({}), {}, 3, true},
        HeaderCase{"NoProgramLine", kItem, {}, 0}, HeaderCase{"EmptyFile", {}, {}, 0},
        HeaderCase{"BrokenByForeignLine",
                   cat({"[PROGRAM]", "[COMMON]", "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]"},
                       kItem),
                   {},
                   0},
        HeaderCase{"ProgramTwice",
                   cat({"[PROGRAM]", "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]"}, kItem),
                   {},
                   0},
        HeaderCase{"NoDataAfterFrom",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[MODULE]"}, kItem),
                   {},
                   3},
        HeaderCase{"FourthLineConsumedThenHeader",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[PROGRAM]"}, withHeader(kItem)),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"TrailingSpacesCount",
                   cat({"[PROGRAM]   ", "[COMMON] ", "FROM ABC ABC  ", "[DATA]      "}, kItem),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"LeadingSpaceDoesNot",
                   cat({" [PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]"}, kItem),
                   {},
                   0},
        HeaderCase{"LowerCaseDoesNot",
                   cat({"[PROGRAM]", "[COMMON]", "from abc abc", "[DATA]"}, kItem),
                   {},
                   0},
        HeaderCase{"TabIsNotASpaceBeforeIt",
                   cat({"[PROGRAM]", "\t[COMMON]", "FROM ABC ABC", "[DATA]"}, kItem),
                   {},
                   0},
        // The reads after the first header line do not look for the end: a failed read leaves
        // the line before, which never equals the next header line.
        HeaderCase{"FileEndsAfterProgram", {"[PROGRAM]"}, {}, 0},
        HeaderCase{"FileEndsAfterFrom", {"[PROGRAM]", "[COMMON]", "FROM ABC ABC"}, {}, 3},
        HeaderCase{"HeaderAfterOtherSections",
                   cat({"[APPLICATION]", "VERSION 34", "[PROJECT]", "#noedit"}, withHeader(kItem)),
                   {"GLO:A LONG"},
                   4,
                   true},
        // The IDE writes when the program was last changed into its common part.
        HeaderCase{"ModifiedLineBeforeData",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "MODIFIED '2004/06/09' '12:03:12'",
                        "[DATA]"},
                       kItem),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"ModifiedHourWithASpace",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "MODIFIED '2019/01/02' ' 9:05:06'",
                        "[DATA]"},
                       kItem),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"SeveralLinesInTheCommonPart",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "DESCRIPTION 'x'", "",
                        "  MODIFIED '2019/01/02' '10:00:00'", "[DATA]"},
                       kItem),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"LegacyTemplateChain",
                   cat({"[PROGRAM]", "[COMMON]", "FROM Clarion Clarion", "[DATA]"}, kItem),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"LegacyTemplateChainModified",
                   cat({"[PROGRAM]", "[COMMON]", "FROM Clarion Clarion   ",
                        "MODIFIED '2004/06/09' '12:03:12'", "[DATA]"},
                       kItem),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"LegacyChainInLowerCaseDoesNot",
                   cat({"[PROGRAM]", "[COMMON]", "FROM clarion clarion", "[DATA]"}, kItem),
                   {},
                   0},
        HeaderCase{"OtherChainDoesNot",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC GENERATED", "[DATA]"}, kItem),
                   {},
                   0},
        // The common part ends at the first bracketed line; that one must be [DATA], and is
        // consumed when it is not.
        HeaderCase{"CommonPartEndsWithAnotherSection",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "MODIFIED '2004/06/09' '12:03:12'",
                        "[PROMPTS]", "[DATA]"},
                       kItem),
                   {},
                   3},
        HeaderCase{"ConsumedSectionThenHeader",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "MODIFIED 'x' 'y'", "[PROGRAM]"},
                       withHeader(kItem)),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"IndentedDataIsPartOfTheCommonPart",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", " [DATA]", "[DATA]"}, kItem),
                   {"GLO:A LONG"},
                   4,
                   true},
        HeaderCase{"FileEndsInTheCommonPart",
                   {"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "MODIFIED '2004/06/09' '12:03:12'"},
                   {},
                   3},
        HeaderCase{"CtrlZEndsTheCommonPart",
                   cat({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "MODIFIED 'x' 'y'", "\x1a[DATA]"},
                       kItem),
                   {},
                   3}),
    [](const auto& instance) { return std::string(instance.param.what); });

// Both scans start from 77. Without a header the caller's number survives, and with one it is
// replaced by 3, even though no data line follows to use it.
TEST(Extraction, WithoutAHeaderIdentsKeepsItsValue) {
  EXPECT_EQ(Scan(crlf(kItem), 77).state.IDENTS, 77);
  EXPECT_EQ(Scan(crlf(withHeader({})), 77).state.IDENTS, 3);
}

// Data lines placed after a good header and the entries they must give. The final counter is 3
// plus the number of renumbered lines, and fin is 1 when a section line ended the data, 0 when the
// file simply ran out.
struct DataCase {
  const char* what;
  std::vector<std::string> data;  // the lines after the header
  std::vector<Entry> entries;
  std::int32_t idents;
  std::uint8_t fin;
};

class ExtractionData : public ::testing::TestWithParam<DataCase> {};

// Compares whole entries, so the names, the exact texts and their order are checked together.
TEST_P(ExtractionData, BuildsEntries) {
  Scan s(crlf(withHeader(GetParam().data)));
  EXPECT_EQ(s.entries, GetParam().entries);
  EXPECT_EQ(s.state.IDENTS, GetParam().idents);
  EXPECT_EQ(s.state.FIN, GetParam().fin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractionData,
    ::testing::Values(
        DataCase{"NoPrompts",
                 {"A LONG", "!!> IDENT(1)", "B LONG", "!!> IDENT(2)", "C LONG"},
                 {{"A LONG", "A LONG\r\n!!> IDENT(3)"}, {"B LONG", "B LONG\r\n!!> IDENT(4)"}},
                 5,
                 0},
        DataCase{"ItemWithoutEndIsDropped",
                 {"A LONG", "!!> IDENT(1)", "B LONG", "! no end", "[PROMPTS]"},
                 {{"A LONG", "A LONG\r\n!!> IDENT(3)"}},
                 4,
                 1},
        DataCase{"NothingAfterPromptsIsRead",
                 {"A LONG", "!!> IDENT(1)", "[PROMPTS]", "B LONG", "!!> IDENT(2)", "[PROGRAM]",
                  "[COMMON]", "FROM ABC ABC", "[DATA]", "C LONG", "!!> IDENT(3)"},
                 {{"A LONG", "A LONG\r\n!!> IDENT(3)"}},
                 4,
                 1},
        DataCase{"PromptsWithTrailingSpaces",
                 {"A LONG", "!!> IDENT(1)", "[PROMPTS]   ", "B LONG", "!!> IDENT(2)"},
                 {{"A LONG", "A LONG\r\n!!> IDENT(3)"}},
                 4,
                 1},
        DataCase{"IndentedPromptsIsData",
                 {" [PROMPTS]", "!!> IDENT(1)"},
                 {{" [PROMPTS]", " [PROMPTS]\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"BracketedLineNamesTheItem",
                 {"[USEROPTION]", "!!> IDENT(1)"},
                 {{"[USEROPTION]", "[USEROPTION]\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"SectionInLowerCaseIsData",
                 {"[embed]", "!!> IDENT(1)"},
                 {{"[embed]", "[embed]\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"LastNamingLineWins",
                 {"[SCREENCONTROLS]", "! PROMPT('A:'),USE(?A)", "[REPORTCONTROLS]",
                  "! STRING(@n9),USE(A)", "GLO:A LONG", "!!> IDENT(1),PROMPT('A:')"},
                 {{"GLO:A LONG",
                   "[SCREENCONTROLS]\r\n! PROMPT('A:'),USE(?A)\r\n[REPORTCONTROLS]\r\n"
                   "! STRING(@n9),USE(A)\r\nGLO:A LONG\r\n!!> IDENT(3),PROMPT('A:')"}},
                 4,
                 0},
        DataCase{"EmptyLineBlanksTheName",
                 {"A LONG", "", "!!> IDENT(1)"},
                 {{"", "A LONG\r\n\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"EmptyFirstLine",
                 {"", "A LONG", "!!> IDENT(1)"},
                 {{"A LONG", "\r\nA LONG\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"LeadingSpacesKeptInName",
                 {"   END", "!!> IDENT(1)"},
                 {{"   END", "   END\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"TrailingSpacesOfLinesDropped",
                 {"A LONG    ", "! c   ", "!!> IDENT(1)   "},
                 {{"A LONG", "A LONG\r\n! c\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{
            "NameIsTheFirstTwentyCharacters",
            {"GLO:NombreDelClienteActual STRING(60)", "!!> IDENT(1)"},
            {{"GLO:NombreDelCliente", "GLO:NombreDelClienteActual STRING(60)\r\n!!> IDENT(3)"}},
            4,
            0},
        DataCase{"AllCommentsKeepsQuestionMarks",
                 {"! only a comment", "!!> IDENT(1)"},
                 {{"????", "! only a comment\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"OneLineItem",
                 {"!!> IDENT(8),USAGE(Global)"},
                 {{"????", "!!> IDENT(3),USAGE(Global)"}},
                 4,
                 0},
        DataCase{"ExclamationAloneNeitherEndsNorNames",
                 {"A LONG", "!", "!!> IDENT(1)"},
                 {{"A LONG", "A LONG\r\n!\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"ExclamationSpaceExclamationDoesNotEnd",
                 {"A LONG", "! !", "!!> IDENT(1)"},
                 {{"A LONG", "A LONG\r\n! !\r\n!!> IDENT(3)"}},
                 4,
                 0},
        DataCase{"IdentNotAtPositionFive",
                 {"A LONG", "!!>  IDENT(7),X"},
                 {{"A LONG", "A LONG\r\n!!>  IDENT3),X"}},
                 4,
                 0},
        DataCase{"NoClosingParenthesis",
                 {"A LONG", "!! IDENT(5"},
                 {{"A LONG", "A LONG\r\n!! IDENT(53!! IDENT(5"}},
                 4,
                 0},
        DataCase{"ParenthesisBeforeIdent",
                 {"x) y IDENT(8),z", "!!> IDENT(1)"},
                 {{"x) y IDENT3) y IDENT", "x) y IDENT3) y IDENT(8),z\r\n!!> IDENT(4)"}},
                 5,
                 0},
        DataCase{"CommentWithIdentUsesANumber",
                 {"! IDENT(99)", "A LONG", "!!> IDENT(1)"},
                 {{"A LONG", "! IDENT(993)\r\nA LONG\r\n!!> IDENT(4)"}},
                 5,
                 0},
        DataCase{"RenumberedOnceWhateverTheCount",
                 {"A LONG", "!!> IDENT(1),IDENT(2)"},
                 {{"A LONG", "A LONG\r\n!!> IDENT(3),IDENT(2)"}},
                 4,
                 0},
        DataCase{"ShortLineWithIdent",
                 {"IDENT(", "!!> IDENT(1)"},
                 {{"IDENT(    3IDENT(", "IDENT(    3IDENT(\r\n!!> IDENT(4)"}},
                 5,
                 0},
        DataCase{"EighthGetsTen",
                 {"!!> IDENT(1)", "!!> IDENT(1)", "!!> IDENT(1)", "!!> IDENT(1)", "!!> IDENT(1)",
                  "!!> IDENT(1)", "!!> IDENT(1)", "!!> IDENT(1)", "!!> IDENT(123456)"},
                 {{"????", "!!> IDENT(3)"},
                  {"????", "!!> IDENT(4)"},
                  {"????", "!!> IDENT(5)"},
                  {"????", "!!> IDENT(6)"},
                  {"????", "!!> IDENT(7)"},
                  {"????", "!!> IDENT(8)"},
                  {"????", "!!> IDENT(9)"},
                  {"????", "!!> IDENT(10)"},
                  {"????", "!!> IDENT(11)"}},
                 12,
                 0}),
    [](const auto& instance) { return std::string(instance.param.what); });

// A group of 303 lines must stay one entry. Its members have no attribute lines here, so the "!!"
// line after END is the one that completes it. The declaration behind it then gets number 4, which
// shows that the group used just one.
TEST(Extraction, AnItemKeepsAllOfItsLines) {
  std::vector<std::string> lines = {"GLO:Grande GROUP"};
  for (int i = 0; i < 300; ++i) lines.push_back("Campo" + std::to_string(i) + "   STRING(20)");
  lines.push_back("                END");
  lines.push_back("!!> IDENT(9),PROMPT('Grande')");
  std::vector<std::string> expected = lines;
  expected.back() = "!!> IDENT(3),PROMPT('Grande')";
  Scan s(crlf(withHeader(cat(lines, {"B LONG", "!!> IDENT(1)", "[PROMPTS]"}))));
  ASSERT_EQ(s.entries.size(), 2u);
  // Makes sure the text is really long before its content is compared, so the test keeps its point
  // if the generated lines are ever shortened.
  ASSERT_GT(s.entries[0].text.size(), 3000u);
  EXPECT_EQ(s.entries[0].text, joined(expected));
  EXPECT_EQ(s.entries[0].name, "GLO:Grande GROUP") << "a group is named by its own line";
  EXPECT_EQ(s.entries[1].text, "B LONG\r\n!!> IDENT(4)");
}

// Nothing the scan takes is cut: a line longer than a record is whole in the entry (named by
// its first 20 characters, its label whole), also when it is renumbered and grows, holds its
// "IDENT(" past the record's end, has tabs, or is longer than the read buffer; the record
// shows the last line's beginning.
TEST(Extraction, LongLinesAreTakenWhole) {
  const std::string wide(1500, 'w');
  const std::string attr = "!!> IDENT(1" + std::string(990, 'a');  // no ")": grows by 10
  const std::string farIdent = "! " + std::string(1200, 'f') + " IDENT(77) far";
  const std::string tabbed = "GLO:T\tLONG\t" + std::string(1100, 't');
  const std::string huge = "GLO:" + std::string(300000, 'H') + " LONG";
  for (std::size_t buffer : {std::size_t{0}, std::size_t{1} << 16}) {
    SCOPED_TRACE(buffer);
    for (Keeping keeping : {Keeping::kByPlace, Keeping::kCopies}) {
      Scan s(crlf(withHeader({wide, attr, farIdent, tabbed, "!!> IDENT(2)", huge,
                              "!!> IDENT(3)", "[PROMPTS]"})),
             0, keeping, buffer);
      ASSERT_EQ(s.entries.size(), 3u);
      EXPECT_EQ(s.entries[0].text, wide + "\r\n" + attr.substr(0, 10) + "3" + attr);
      EXPECT_EQ(s.entries[0].name, std::string(20, 'w'));
      EXPECT_EQ(s.entries[1].text, farIdent.substr(0, 10) + "4) far\r\nGLO:T   LONG    " +
                                       std::string(1100, 't') + "\r\n!!> IDENT(5)");
      EXPECT_EQ(s.entries[2].text, huge + "\r\n!!> IDENT(6)");
      EXPECT_EQ(s.queue.labelAt(3), huge.substr(0, huge.size() - 5));
      EXPECT_EQ(s.queue.namingLineAt(3), huge);
      EXPECT_EQ(s.state.IDENTS, 7);
      EXPECT_EQ(s.record.clipped(), "[PROMPTS]");
      EXPECT_EQ(s.queue.sourceStatus(), 0);
    }
  }
  // Left open at the end, the long last line is what the record begins with.
  Scan open(crlf(withHeader({"GLO:A LONG", "!!> IDENT(1)", wide})));
  EXPECT_EQ(open.record.view(), wide.substr(0, 1000));
  EXPECT_EQ(open.queue.MIQ_EXTRADATA, wide);
}

// Covers both ways to build a Redisplay. A const lambda binds because the template deduces a const
// type, and a lambda without captures turns into the plain function pointer that is paired with a
// context.
TEST(Extraction, RedisplayTakesFunctionsAndConstCallables) {
  const std::string input = crlf(withHeader({"A LONG", "!!> IDENT(1)"}));
  LineFile::Record record;
  LineFile file(record, 1 << 12, 2000);
  file.attach(std::make_unique<os::MemoryFile>(input), os::Access::kReadOnly, os::Share::kDenyNone);
  MiQueue queue;
  ScanState state;
  int calls = 0;
  const auto counter = [&calls] { ++calls; };
  ExtractGlobals(file, queue, state, Redisplay(counter));
  // Two data lines and the call at the end make three. The second scan on the same open file adds
  // three more, which also shows that a scan goes back to the first line by itself.
  EXPECT_EQ(calls, 3);
  ExtractGlobals(file, queue, state, Redisplay([](void* c) { ++*static_cast<int*>(c); }, &calls));
  EXPECT_EQ(calls, 6);
}

// A Ctrl-Z at the start of a line counts as the end of the file, so the declaration after it is
// not read. No section line was met, and FIN stays 0.
TEST(Extraction, CtrlZEndsTheData) {
  Scan s(crlf(withHeader({"A LONG", "!!> IDENT(1)"})) + "\x1a" + crlf({"B LONG", "!!> IDENT(1)"}));
  EXPECT_EQ(s.entries, (std::vector<Entry>{{"A LONG", "A LONG\r\n!!> IDENT(3)"}}));
  EXPECT_EQ(s.state.FIN, 0);
}

TEST(Extraction, TabsInDeclarationsAreExpandedByTheReader) {
  Scan s(crlf(withHeader({"GLO:A\tLONG", "!!> IDENT(1)"})));
  ASSERT_EQ(s.entries.size(), 1u);
  // Tab stops are eight columns apart: "GLO:A" takes five, so the tab becomes three spaces.
  EXPECT_EQ(s.entries[0].text, "GLO:A   LONG\r\n!!> IDENT(3)");
}

// Leaves a stray entry in the list and then scans the same file again. The result must be that of
// a first scan: one entry, a counter that starts from 3 again and not from the 4 of the scan
// before, and no trace of the leftover text.
TEST(Extraction, ASecondScanStartsAfresh) {
  Scan s(crlf(withHeader({"A LONG", "!!> IDENT(1)", "[PROMPTS]"})));
  ASSERT_EQ(s.queue.itemCount(), 1);
  s.queue.MIQ_VARIABLE.assign("leftover");
  s.queue.MIQ_EXTRADATA = "leftover";
  s.queue.appendItem();
  ExtractGlobals(s.file, s.queue, s.state);
  ASSERT_EQ(s.queue.itemCount(), 1);
  EXPECT_EQ(s.queue.extraDataAt(1), "A LONG\r\n!!> IDENT(3)");
  EXPECT_EQ(s.state.IDENTS, 4);
  EXPECT_EQ(s.state.FIN, 1);
}

// The global data end at the first of the export's own sections that can follow them; the
// bracketed lines of a declaration do not end them.
TEST(Extraction, TheDataEndAtTheNextSectionOfTheExport) {
  // "B LONG" stands open when the section line comes, so it is dropped and the counter stays at 4.
  // Each section is tried bare and with trailing spaces, which must make no difference.
  for (const char* section : {"[PROMPTS]", "[EMBED]", "[FILES]", "[END]", "[MODULE]",
                              "[PROCEDURE]", "[PROGRAM]", "[APPLICATION]", "[PROJECT]"}) {
    for (const std::string& line : {std::string(section), std::string(section) + "   "}) {
      SCOPED_TRACE(line);
      Scan s(crlf(withHeader({"A LONG", "!!> IDENT(1)", "B LONG", line, "C LONG", "!!> IDENT(1)",
                              "[PROMPTS]"})));
      EXPECT_EQ(s.entries, (std::vector<Entry>{{"A LONG", "A LONG\r\n!!> IDENT(3)"}}));
      EXPECT_EQ(s.state.FIN, 1);
      EXPECT_EQ(s.state.IDENTS, 4);
      // The scan stops on the section line itself. A record showing a later line would mean that
      // it had read on.
      EXPECT_EQ(s.record.clipped(), std::string_view(section)) << "the last line read";
    }
  }
  // These lines look like sections but belong to the data, either because their name is not one
  // that ends them or because a leading space, another letter case or further text spoils the
  // match. "[DATA]" and "[COMMON]" are in the list too, so a second one does not end the data.
  // Each becomes the first line of the entry that "A LONG" names.
  for (const char* data : {"[SCREENCONTROLS]", "[REPORTCONTROLS]", "[LONGDESC]", "[USEROPTION]",
                           " [EMBED]", "[Embed]", "[EMBED]x", "[DATA]", "[COMMON]"}) {
    SCOPED_TRACE(data);
    Scan s(crlf(withHeader({data, "A LONG", "!!> IDENT(1)", "[EMBED]"})));
    EXPECT_EQ(s.entries,
              (std::vector<Entry>{{"A LONG", std::string(data) + "\r\nA LONG\r\n!!> IDENT(3)"}}));
  }
}

// A later version's export: the program's embedded source, its modules and their procedures
// come after the global data, with no [PROMPTS] between. None of it is a global.
TEST(Extraction, RecentExportEndsItsDataAtEmbed) {
  // The procedure further down has its own "[COMMON]" and "[DATA]" with a declaration in it. Had
  // the scan gone past "[EMBED]", LOC:X could have appeared as a second entry and used number 4.
  Scan s(crlf({"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "MODIFIED '2024/06/09' ' 9:05:06'",
               "[DATA]", "GLO:A LONG", "!!> GUID('0b5c2a71'),PROMPT('A:')", "[EMBED]",
               "EMBED %ProgramSetup", "[SOURCE]", "  GLO:A = 1", "[END]", "[END]", "[MODULE]",
               "[PROCEDURE]", "NAME Main", "[COMMON]", "FROM ABC Window", "[DATA]", "LOC:X LONG",
               "!!> GUID('9c0d1e2f')", "[END]"}));
  EXPECT_EQ(s.entries,
            (std::vector<Entry>{{"GLO:A LONG", "GLO:A LONG\r\n!!> IDENT(3),PROMPT('A:')"}}));
  EXPECT_EQ(s.state.FIN, 1);
  EXPECT_EQ(s.state.IDENTS, 4) << "only the global's GUID gave way to an IDENT";
}

// The IDE's layout of a global QUEUE, verbatim but for the GUIDs.
const std::vector<std::string> kThreadQueue = {
    "[SCREENCONTROLS]",
    "! PROMPT('Thread Queue:'),USE(?ThreadQueue:Prompt)",
    "! ENTRY(@s20),USE(ThreadQueue)",
    "[REPORTCONTROLS]",
    "! STRING(@s20),USE(ThreadQueue)",
    "ThreadQueue              QUEUE,PRE(ThreadQ)",
    "!!> GUID('98580dd5-...'),PROMPT('Thread Queue:'),HEADER('Thread Queue'),PICTURE(@s20)",
    "[SCREENCONTROLS]",
    "! PROMPT('ID:'),USE(?ThreadQ:ID:Prompt)",
    "! ENTRY(@n-14),USE(ThreadQ:ID),RIGHT(1)",
    "[REPORTCONTROLS]",
    "! STRING(@n-14),USE(ThreadQ:ID),RIGHT(1)",
    "ID                         LONG",
    "!!> GUID('cdd7ef8d-...'),PROMPT('ID:'),HEADER('ID'),PICTURE(@n-14)",
    "                         END",
    "!!> GUID('5f0e...')",
};

// Data and the shape of the entries they must give: one name and one line count per entry, in file
// order. The texts are not listed, because the test derives them from the data.
struct StructureCase {
  const char* what;
  std::vector<std::string> data;  // the lines after the header, then "[EMBED]"
  std::vector<std::string> names;
  std::vector<std::size_t> lines;  // of each entry
};

class ExtractionStructures : public ::testing::TestWithParam<StructureCase> {};

// The lines of the data as the entries hold them, numbered from `next` on: each attribute line
// with a GUID and no IDENT gets IDENT(n) in the GUID's place (none of these lines holds one).
std::vector<std::string> numbered(std::vector<std::string> lines, std::int32_t next) {
  // Works on its own copy of the lines. The number advances only when a GUID is really replaced,
  // so lines without one leave no gap in the numbering.
  for (std::string& line : lines) {
    if (line.rfind("!!", 0) != 0) continue;
    // A search that starts from "not found" finds nothing either, so both results can be tested
    // together afterwards.
    const std::size_t open = line.find("GUID('");
    const std::size_t close = line.find("')", open);
    if (open == std::string::npos || close == std::string::npos) continue;
    // The two characters added to the length take in the closing "')". In "!!> GUID('m')" open is
    // 4 and close is 11, so nine characters, "GUID('m')", give way to "IDENT(3)".
    line.replace(open, close + 2 - open, "IDENT(" + std::to_string(next++) + ")");
  }
  return lines;
}

// Runs each case with both ways of keeping texts, since an entry of many lines with several
// numbers in it is where they have most to keep in step.
TEST_P(ExtractionStructures, AStructureAndItsMembersAreOneEntry) {
  for (Keeping keeping : {Keeping::kByPlace, Keeping::kCopies}) {
    std::vector<std::string> data = GetParam().data;
    data.push_back("[EMBED]");
    Scan s(crlf(withHeader(data)), 0, keeping);
    data = numbered(data, 3);
    std::vector<std::string> names;
    std::vector<std::size_t> lines;
    // Index of the first data line not yet covered by an entry. As entries follow each other
    // without gaps, each must begin where the one before ended.
    std::size_t at = 0;
    for (const Entry& e : s.entries) {
      names.push_back(e.name);
      // Line breaks stand between the lines of a text and not after the last, so the number of
      // lines is one more than the number of breaks.
      const std::size_t count = 1 + static_cast<std::size_t>(std::count(e.text.begin(), e.text.end(), '\n'));
      lines.push_back(count);
      // Every entry is the next lines of the data, as they stand but for their numbers.
      std::vector<std::string> own(data.begin() + static_cast<std::ptrdiff_t>(at),
                                   data.begin() + static_cast<std::ptrdiff_t>(at + count));
      EXPECT_EQ(e.text, joined(own));
      at += count;
    }
    // Checked after the loop because the loop looks only at entries that exist. A missing entry
    // shows up here, as a shorter list of names and counts.
    EXPECT_EQ(names, GetParam().names);
    EXPECT_EQ(lines, GetParam().lines);
  }
}

// A declaration line with an attribute line of its own. The GUID is the same each time because the
// expected texts depend on the numbers that replace it, not on its value.
std::vector<std::string> member(const std::string& line) { return {line, "!!> GUID('m')"}; }

// A structure stays open until each opening line has met its END or ".", in either letter case.
// NestedGroups opens twice and closes twice, six lines with an attribute line each, hence 12 lines
// in one entry. The type counts as the word after the label, or as the first word of an indented
// line, so "GROUP LONG" opens nothing while "  GROUP,OVER(X)" does. In OpenAtTheEndOfTheData the
// last "Y LONG" has no "!!" line after it and is lost, which leaves four lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractionStructures,
    ::testing::Values(
        StructureCase{"QueueAsTheIdeWritesIt", kThreadQueue, {"ThreadQueue"}, {16}},
        StructureCase{"QueueBetweenTwoDeclarations",
                      cat(cat(member("GLO:A LONG"), kThreadQueue), member("GLO:B LONG")),
                      {"GLO:A LONG", "ThreadQueue", "GLO:B LONG"},
                      {2, 16, 2}},
        StructureCase{"NestedGroups",
                      cat(cat(cat(member("G GROUP,PRE(G)"), member("Inner GROUP")),
                              cat(member("X LONG"), member("  END"))),
                          cat(member("Y LONG"), member(" END"))),
                      {"G GROUP,PRE(G)"},
                      {12}},
        StructureCase{"UnlabelledNestedGroup",
                      cat(cat(member("G GROUP"), member("  GROUP,OVER(X)")),
                          cat(cat(member("X LONG"), member("  END")), member("  END"))),
                      {"G GROUP"},
                      {10}},
        StructureCase{"PeriodEndsAStructure",
                      cat(cat(member("G GROUP"), member("X LONG")), cat(member("  ."), member("B LONG"))),
                      {"G GROUP", "B LONG"},
                      {6, 2}},
        StructureCase{"EndWithAComment",
                      cat(cat(member("G group"), member("  end ! of G")), member("B LONG")),
                      {"G group", "B LONG"},
                      {4, 2}},
        StructureCase{"EveryKindOfStructure",
                      cat(cat(cat(member("A GROUP(T)"), member(" END")),
                              cat(cat(member("B Queue,PRE(B)"), member(" END")),
                                  cat(member("C RECORD"), member(" END")))),
                          cat(cat(cat(member("D CLASS(Base),TYPE"), member(" END")),
                                  cat(member("E INTERFACE"), member(" END"))),
                              cat(cat(member("F ITEMIZE(1),PRE(F)"), member(" END")),
                                  cat(cat(member("H FILE,DRIVER('TOPSPEED')"), member(" END")),
                                      cat(member("I VIEW(H)"), member(" END")))))),
                      {"A GROUP(T)", "B Queue,PRE(B)", "C RECORD", "D CLASS(Base),TYPE",
                       "E INTERFACE", "F ITEMIZE(1),PRE(F)", "H FILE,DRIVER('TOPSP", "I VIEW(H)"},
                      {4, 4, 4, 4, 4, 4, 4, 4}},
        StructureCase{"FileWithItsRecord",
                      cat(cat(member("H FILE,DRIVER('TOPSPEED')"), member("Record RECORD")),
                          cat(cat(member("N LONG"), member(" END")), member(" END"))),
                      {"H FILE,DRIVER('TOPSP"},
                      {10}},
        // Not structures: a reference, a LIKE, a name that only begins like a type, a type in
        // the label's place, a member named like a type.
        StructureCase{"ThingsThatOpenNothing",
                      cat(cat(cat(member("R &QUEUE"), member("L LIKE(SomeGroup)")),
                              cat(member("Q QUEUE2"), member("GROUP LONG"))),
                          cat(cat(member("N STRING(20) ! GROUP"), member("  ID LONG")),
                              member("[X GROUP"))),
                      {"R &QUEUE", "L LIKE(SomeGroup)", "Q QUEUE2", "GROUP LONG",
                       "N STRING(20) ! GROUP", "  ID LONG", "[X GROUP"},
                      {2, 2, 2, 2, 2, 2, 2}},
        StructureCase{"EndOutsideAStructureIsAnOrdinaryLine",
                      cat(member("  END"), member("B LONG")),
                      {"  END", "B LONG"},
                      {2, 2}},
        // Data that end inside a structure: it keeps its lines up to its last "!!" line.
        StructureCase{"OpenAtTheEndOfTheData",
                      cat(cat(member("A LONG"), member("G GROUP")), {"X LONG", "!!> GUID('x')", "Y LONG"}),
                      {"A LONG", "G GROUP"},
                      {2, 4}},
        StructureCase{"OpenWithoutAttributesIsDropped",
                      cat(member("A LONG"), {"G GROUP"}),
                      {"A LONG"},
                      {2}}),
    [](const auto& instance) { return std::string(instance.param.what); });

// Older exports number every line of a structure: each gets its own number in file order,
// and the entry sorts by the structure's name.
TEST(Extraction, StructureLinesAreRenumberedOneByOne) {
  // The group lies between two plain declarations so that a wrong split or a skipped number would
  // show on either side. Its three attribute lines take 4, 5 and 6, the last declaration takes 7,
  // and the counter ends at 8.
  Scan s(crlf(withHeader({"GLO:Zeta LONG", "!!> IDENT(40)", "GLO:Empresa GROUP,PRE(EMP)",
                          "!!> IDENT(17),PROMPT('Empresa:')", "Cuit STRING(13)", "!!> IDENT(18)",
                          "   END", "!!> IDENT(19)", "GLO:Alfa LONG", "!!> IDENT(41)", "[PROMPTS]"})));
  EXPECT_EQ(s.entries,
            (std::vector<Entry>{{"GLO:Zeta LONG", "GLO:Zeta LONG\r\n!!> IDENT(3)"},
                                {"GLO:Empresa GROUP,PR",
                                 "GLO:Empresa GROUP,PRE(EMP)\r\n!!> IDENT(4),PROMPT('Empresa:')\r\n"
                                 "Cuit STRING(13)\r\n!!> IDENT(5)\r\n   END\r\n!!> IDENT(6)"},
                                {"GLO:Alfa LONG", "GLO:Alfa LONG\r\n!!> IDENT(7)"}}));
  EXPECT_EQ(s.state.IDENTS, 8);
  // Sorting goes by the 20-character name, so Alfa comes before Empresa and Zeta although it was
  // last in the file. The group moves as one item, and its member Cuit has no place of its own in
  // the order.
  s.queue.sortItems();
  EXPECT_EQ(s.queue.variableAt(1), "GLO:Alfa LONG       ");
  EXPECT_EQ(s.queue.variableAt(2), "GLO:Empresa GROUP,PR");
  EXPECT_EQ(s.queue.variableAt(3), "GLO:Zeta LONG       ");
}

// Later versions of the IDE mark their declarations with GUIDs and no IDENT at all: each
// attribute line's GUID gives way to an IDENT numbered as an older export's would be, so the
// same declarations give the same entries and the same counter either way.
struct GuidCase {
  const char* what;
  std::vector<std::string> guids;   // the data in the later layout
  std::vector<std::string> idents;  // the same in the older one, or the lines as they stay
  // Three plus the number of attribute lines that received a number. QueueWithMembers has five of
  // them, so both layouts must end at 8.
  std::int32_t idents_after;
};

class ExtractionGuids : public ::testing::TestWithParam<GuidCase> {};

// Scans both layouts of the same declarations and requires equality at three levels: the entries,
// the counter after each redisplay and the bytes of the dictionary written from them. The numbers
// in the second layout need not be the final ones, since that scan renumbers them as well.
TEST_P(ExtractionGuids, GiveWayToIdents) {
  const GuidCase& c = GetParam();
  for (Keeping keeping : {Keeping::kByPlace, Keeping::kCopies}) {
    SCOPED_TRACE(keeping == Keeping::kByPlace ? "by place" : "copies");
    std::vector<std::string> guids = c.guids, idents = c.idents;
    // Both layouts get the same closing section, so that the two scans end in the same way and
    // make the same number of redisplays.
    guids.push_back("[EMBED]");
    idents.push_back("[EMBED]");
    const Scan later(crlf(withHeader(guids)), 0, keeping);
    const Scan older(crlf(withHeader(idents)), 0, keeping);
    EXPECT_EQ(later.entries, older.entries);
    EXPECT_EQ(later.state.IDENTS, c.idents_after);
    EXPECT_EQ(older.state.IDENTS, c.idents_after);
    EXPECT_EQ(later.progress, older.progress) << "the counter goes up line by line alike";

    // And the dictionary gets the same bytes.
    for (const Scan* s : {&later, &older}) {
      for (std::int32_t i = 1; i <= s->queue.itemCount(); ++i) {
        const_cast<MiQueue&>(s->queue).setTransAt(i, "SI");
      }
    }
    auto exported = [](const Scan& s) {
      LineFile::Record record;
      LineFile out(record, 0, 2000);
      auto memory = std::make_unique<os::MemoryFile>();
      // Keeps a plain pointer to the file before its ownership passes to the writer's LineFile,
      // because the contents are read through it afterwards. It is valid as long as that object
      // lives, which is until the lambda returns.
      os::MemoryFile* file = memory.get();
      out.attach(std::move(memory), os::Access::kReadWrite, os::Share::kDenyWrite);
      std::int32_t INDICE = 0;
      EXPECT_EQ(WriteDictionary(out, const_cast<MiQueue&>(s.queue), INDICE, s.state.IDENTS).errorCode, 0);
      // What was written may still wait in the LineFile's buffer, so it is flushed before the
      // bytes are looked at.
      out.flush();
      // The lambda returns by value, so the bytes are copied out before the memory file is
      // destroyed with its owner.
      return file->contents();
    };
    EXPECT_EQ(exported(later), exported(older));
  }
}

// The first whole GUID of an attribute line gives way and a second one stays, as in
// "GUID('e'),GUID('e2')". A line that also holds "IDENT(" follows the ten-character rule instead:
// "!!> GUID('eab'),IDENT(12)" keeps "!!> GUID('", takes 3 and goes on from the first ")". Empty
// quotes count as a whole GUID, while one without its closing "')" is left alone and uses no
// number, though its line still ends the item.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractionGuids,
    ::testing::Values(
        // A QUEUE as the IDE lays it out: three members, its END and the END's own line.
        GuidCase{"QueueWithMembers",
                 {"Q                        QUEUE,PRE()",
                  "!!> GUID('eb919047-8d8a-4c51-82c6-a361c642cf27'),PICTURE(@s60)",
                  "A                          LONG", "!!> GUID('e1')", "B                          STRING(20)",
                  "!!> GUID('e2'),PROMPT('B:')", "C                          BYTE", "!!> GUID('e3')",
                  "                         END",
                  "!!> GUID('666ff63c-203f-4b99-af03-5e6e7f2e30b8')"},
                 {"Q                        QUEUE,PRE()", "!!> IDENT(3),PICTURE(@s60)",
                  "A                          LONG", "!!> IDENT(4)", "B                          STRING(20)",
                  "!!> IDENT(5),PROMPT('B:')", "C                          BYTE", "!!> IDENT(6)",
                  "                         END", "!!> IDENT(7)"},
                 8},
        GuidCase{"PlainDeclarations",
                 {"[SCREENCONTROLS]", "! ENTRY(@n-14),USE(GLO:A)", "GLO:A LONG",
                  "!!> GUID('e0b5c2a71'),PROMPT('A:'),HEADER('A')", "GLO:B STRING(20)",
                  "!!> GUID('e')", "GLO:C LONG", "!!> GUID('e'),GUID('e2')"},
                 {"[SCREENCONTROLS]", "! ENTRY(@n-14),USE(GLO:A)", "GLO:A LONG",
                  "!!> IDENT(99),PROMPT('A:'),HEADER('A')", "GLO:B STRING(20)", "!!> IDENT(1)",
                  "GLO:C LONG", "!!> IDENT(5),GUID('e2')"},
                 6},
        // A line holding both is renumbered as an IDENT line; its GUID stays.
        GuidCase{"IdentAndGuidOnOneLine",
                 {"GLO:A LONG", "!!> GUID('eab'),IDENT(12)", "GLO:B LONG", "!!> IDENT(40),GUID('eab')"},
                 {"GLO:A LONG", "!!> GUID('e3),IDENT(12)", "GLO:B LONG", "!!> IDENT(4),GUID('eab')"},
                 5},
        // Only a line beginning "!!" has its GUID replaced, and only a whole one.
        GuidCase{"GuidsElsewhereStay",
                 {"GLO:G STRING(38),INITIAL('MakeGUID()')", "! GUID('e1') in a comment",
                  "GLO:H STRING(38),INITIAL(GUID('e2'))", "!!> PROMPT('H:'),GUID('e3",
                  "GLO:K STRING(8)", "!!> GUID(''),PROMPT('K:')"},
                 {"GLO:G STRING(38),INITIAL('MakeGUID()')", "! GUID('e1') in a comment",
                  "GLO:H STRING(38),INITIAL(GUID('e2'))", "!!> PROMPT('H:'),GUID('e3",
                  "GLO:K STRING(8)", "!!> IDENT(3),PROMPT('K:')"},
                 4}),
    [](const auto& instance) { return std::string(instance.param.what); });

// Each entry keeps its label whole and the line that named it, however the scan took its
// lines: by place, as copies, one at a time (a read buffer too small for runs of lines).
TEST(Extraction, EntriesKeepTheirLabelsAndNamingLinesWhole) {
  // The lines are chosen for the ways a label can be found: two labels alike in their first 20
  // characters, a structure with a member, an indented line with no label, a naming line that is
  // itself renumbered, and an item of comments alone.
  const std::vector<std::string> data = {
      "[SCREENCONTROLS]", "! ENTRY(@n-14),USE(glo:RestorePointTimerInterval)",
      "glo:RestorePointTimerInterval LONG", "!!> GUID('a'),PROMPT('x')",
      "glo:RestorePointTimerThread      LONG  ", "!!> IDENT(7)",
      "ThreadQueue              QUEUE,PRE(ThreadQ)", "!!> GUID('q')",
      "ID                         LONG", "!!> GUID('i')", "                         END", "!!> GUID('e')",
      "  NoLabelButALongDeclarationLine LONG", "!!> IDENT(1)",
      "GLO:NamedByARenumberedLine,IDENT(77) LONG", "!!> IDENT(2)",
      "! a comment only", "!!> IDENT(3)", "[EMBED]"};
  const std::vector<std::string> labels = {"glo:RestorePointTimerInterval",
                                           "glo:RestorePointTimerThread", "ThreadQueue",
                                           "  NoLabelButALongDec", "GLO:NamedB9)",
                                           "????"};
  const std::vector<std::string> lines = {
      "glo:RestorePointTimerInterval LONG", "glo:RestorePointTimerThread      LONG",
      "ThreadQueue              QUEUE,PRE(ThreadQ)", "  NoLabelButALongDeclarationLine LONG",
      "GLO:NamedB9) LONG", "????"};  // renumbered as it stands in the entry
  for (Keeping keeping : {Keeping::kByPlace, Keeping::kCopies}) {
    for (std::size_t buffer : {std::size_t{1} << 16, std::size_t{0}}) {
      SCOPED_TRACE(std::string(keeping == Keeping::kByPlace ? "by place" : "copies") +
                   (buffer ? "" : ", line by line"));
      Scan s(crlf(withHeader(data)), 0, keeping, buffer);
      // Fatal on purpose: the loop below asks for items 1 to 6, which must exist.
      ASSERT_EQ(s.queue.itemCount(), 6);
      std::vector<std::string> gotLabels, gotLines;
      for (std::int32_t i = 1; i <= 6; ++i) {
        gotLabels.emplace_back(s.queue.labelAt(i));
        gotLines.emplace_back(s.queue.namingLineAt(i));
      }
      EXPECT_EQ(gotLabels, labels);
      EXPECT_EQ(gotLines, lines);
      // Both names are cut to "glo:RestorePointTime", so the 20-character field cannot tell these
      // two items apart. The whole label can, which is why the list has to keep it as well.
      EXPECT_EQ(s.queue.variableAt(1), s.queue.variableAt(2)) << "the list's own 20 characters";
    }
  }
}

// A GUID replaced in a line near the record's length: the line grows past it, whole.
TEST(Extraction, AReplacedGuidIsNeverCut) {
  const std::string tail = std::string(990, 'x');
  const Scan s(crlf(withHeader({"GLO:A LONG", "!!GUID('')" + tail, "[EMBED]"})));
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0].text, "GLO:A LONG\r\n!!IDENT(3)" + tail);
  // Its eighth number has two digits: 1001 characters.
  const Scan grows(crlf(withHeader({"! IDENT(1)", "! IDENT(1)", "! IDENT(1)", "! IDENT(1)",
                                    "! IDENT(1)", "! IDENT(1)", "! IDENT(1)", "GLO:A LONG",
                                    "!!GUID('')" + tail, "[EMBED]"})));
  ASSERT_EQ(grows.entries.size(), 1u);
  EXPECT_EQ(grows.entries[0].text.substr(grows.entries[0].text.find("!!")), "!!IDENT(10)" + tail);
  EXPECT_EQ(s.record.clipped(), "[EMBED]");
  // Beside an IDENT a GUID is text like any other.
  EXPECT_EQ(Scan(crlf(withHeader({"GLO:B LONG", "!!> IDENT(40),GUID('ab')", "[EMBED]"}))).entries,
            (std::vector<Entry>{{"GLO:B LONG", "GLO:B LONG\r\n!!> IDENT(3),GUID('ab')"}}));
}

// Exports checked out with LF line ends read as the same lines; the entries are joined with
// CR LF as always.
TEST(Extraction, LineFeedOnlyExportsGiveTheSameEntries) {
  // The queue brings three attribute lines, numbered 3 to 5, and the declaration after it gets 6,
  // so the counter ends at 7. The spaces after "GLO:A LONG" check that trailing spaces are dropped
  // before a lone LF too.
  std::vector<std::string> lines = {"[PROGRAM]", "[COMMON]", "FROM ABC ABC", "MODIFIED 'x' 'y'",
                                    "[DATA]"};
  lines = cat(cat(lines, kThreadQueue), {"GLO:A LONG   ", "!!> IDENT(9)", "[EMBED]"});
  std::string lf;
  for (const std::string& l : lines) lf += l + "\n";
  // The same lines with CR LF serve as the reference, so the LF scans are compared with a real
  // result and not with a second list of expected texts.
  const Scan crLf(crlf(lines));
  for (std::size_t buffer : {std::size_t{1} << 16, std::size_t{0}}) {
    const Scan s(lf, 0, Keeping::kByPlace, buffer);
    EXPECT_EQ(s.entries, crLf.entries);
    EXPECT_EQ(s.state.FIN, 1);
    EXPECT_EQ(s.state.IDENTS, 7);
  }
  ASSERT_EQ(crLf.entries.size(), 2u);
  EXPECT_EQ(crLf.entries[1].text, "GLO:A LONG\r\n!!> IDENT(6)");
  // The last line without any line end, and lines of both kinds.
  std::string mixed = crlf({"[PROGRAM]", "[COMMON]"}) + "FROM ABC ABC\n[DATA]\r\nB LONG\n!!> IDENT(1)";
  // The last line has no line end at all and still counts as a line. It is the "!!" line that
  // completes the item, so ignoring it would leave the list empty.
  EXPECT_EQ(Scan(mixed).entries, (std::vector<Entry>{{"B LONG", "B LONG\r\n!!> IDENT(3)"}}));
}

// A disk that refuses to read past some point: the scan stops there, keeps the entries it
// completed and says why, instead of taking the failure for the end of the export.
TEST(Extraction, AReadFailureEndsTheScanAndIsTold) {
  // A file in memory that can be read up to a given offset and reports a read fault beyond it.
  class FailingDisk : public os::MemoryFile {
   public:
    FailingDisk(std::string bytes, std::size_t from) : MemoryFile(std::move(bytes)), from_(from) {}
    int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
      *got = 0;
      // A request that merely crosses the limit fails as a whole and delivers nothing. How much of
      // the export gets through therefore depends on the size of the reads, and the test does not
      // expect an exact number of entries.
      if (static_cast<std::size_t>(offset) + n > from_) return os::kReadFault;
      return MemoryFile::readAt(offset, buffer, n, got);
    }
    // Makes the list copy its texts, so reading the entries back later does not go through the
    // failing disk.
    std::unique_ptr<os::File> reopen() override { return nullptr; }

   private:
    std::size_t from_;
  };
  // Four hundred declarations of two lines each, enough for the larger limits to fall in the
  // middle of the data.
  std::vector<std::string> data;
  for (int i = 0; i < 400; ++i) data = cat(data, {"GLO:V" + std::to_string(i) + " LONG", "!!> IDENT(1)"});
  const std::string whole = crlf(withHeader(data));
  for (std::size_t from : {std::size_t{10}, std::size_t{5000}, whole.size() / 2}) {
    SCOPED_TRACE(from);
    LineFile::Record record;
    LineFile file(record, 4096, 2000);
    file.attach(std::make_unique<FailingDisk>(whole, from), os::Access::kReadOnly,
                os::Share::kDenyNone);
    MiQueue queue;
    ScanState state;
    ExtractGlobals(file, queue, state);
    EXPECT_EQ(state.readError, os::kReadFault);
    // A refused read is not a section line. The flag stays 0 and the error alone tells that the
    // list may be incomplete.
    EXPECT_EQ(state.FIN, 0);
    // What was read is there, in order and whole; nothing after the failure.
    ASSERT_LT(static_cast<std::size_t>(queue.itemCount()), data.size() / 2);
    // Entry i is variable i - 1, because the variables count from 0, and has the number i + 2,
    // because numbering starts at 3: the first entry is GLO:V0 with IDENT(3). A gap, a repeat or a
    // half-read line would break this pattern.
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
      EXPECT_EQ(queue.extraDataAt(i), "GLO:V" + std::to_string(i - 1) + " LONG\r\n!!> IDENT(" +
                                          std::to_string(i + 2) + ")");
    }
  }
  // A file read to its end reports nothing.
  EXPECT_EQ(Scan(whole).state.readError, 0);
}

// Texts kept by their place in the export must read back exactly as copies of them would,
// whatever the lines look like: lines that cannot be kept by place (trailing spaces, tabs,
// a second renumbered line) turn their item into a copy from there on.
TEST(ExtractionByPlace, GivesTheSameAsCopies) {
  const std::string wide(1500, 'w');
  const std::string full(1000, 'f');
  const std::string attrFull = "!!> IDENT(1)" + std::string(988, 'a');  // 1000 characters
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"plain", {"! ENTRY(@n4)", "GLO:A LONG", "!!> IDENT(7),PROMPT('A')", "[PROMPTS]"}},
      {"trailing spaces", {"GLO:A LONG   ", "!!> IDENT(7)  ", "B LONG", "!!> IDENT(1)"}},
      {"tab", {"GLO:A\tLONG", "!!> IDENT(7)", "[PROMPTS]"}},
      {"lone CR", {"GLO:A\rLONG", "!!> IDENT(7)\r", "[PROMPTS]"}},
      {"long line", {wide, "!!> IDENT(7)", "[PROMPTS]"}},
      {"long renumbered line", {"GLO:A LONG", "!!> IDENT(7)" + std::string(1200, 'r'), "[PROMPTS]"}},
      {"thousand", {full, "!!> IDENT(7)", full, "[PROMPTS]"}},
      {"renumbered line too long", {"A", "!!> IDENT(1)", "B", "!!> IDENT(1)", "C", "!!> IDENT(1)",
                                    "D", "!!> IDENT(1)", "E", "!!> IDENT(1)", "F", "!!> IDENT(1)",
                                    "G", "!!> IDENT(1)", "H", attrFull, "[PROMPTS]"}},
      {"short IDENT line", {"IDENT(", "IDENT(1)", "!!> IDENT(1)"}},
      {"no close", {"!!> IDENT(12,PROMPT('x'", "[PROMPTS]"}},
      {"close early", {"a)b IDENT(5)cd", "!!> IDENT(1)", "[PROMPTS]"}},
      {"two renumbered lines", {"! IDENT(1) in a comment", "GLO:A LONG", "!!> IDENT(2)"}},
      {"lines after the number", {"! IDENT(1)", "GLO:A LONG", "", "   END", "!!> x"}},
      {"empty lines", {"", "", "GLO:A LONG", "", "!!> IDENT(3)", "", "[PROMPTS]"}},
      {"open item at the end", {"GLO:A LONG", "!!> IDENT(3)", "GLO:B LONG", "! IDENT(9)"}},
      {"empty line at the end", {"GLO:A LONG", "!!> IDENT(3)", ""}},
  };
  std::mt19937 rng(35);
  for (const auto& [what, data] : cases) {
   for (const char* end : {"\r\n", "\n", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(::testing::Message() << what << (end ? end[0] == '\r' ? ", CR LF" : ", LF" : ", mixed"));
    const std::string input = ended(withHeader(data), end, &rng);
    for (std::size_t buffer : {std::size_t{0}, std::size_t{1} << 16}) {
      Scan placed(input, 0, Keeping::kByPlace, buffer);
      Scan copied(input, 0, Keeping::kCopies, buffer);
      EXPECT_TRUE(placed.queue.hasSource());
      EXPECT_FALSE(copied.queue.hasSource());
      EXPECT_EQ(placed.entries, copied.entries);
      EXPECT_EQ(placed.state.IDENTS, copied.state.IDENTS);
      EXPECT_EQ(placed.record.view(), copied.record.view());
      EXPECT_EQ(placed.queue.MIQ_EXTRADATA, copied.queue.MIQ_EXTRADATA);
      EXPECT_EQ(placed.queue.MIQ_VARIABLE.view(), copied.queue.MIQ_VARIABLE.view());
      EXPECT_EQ(placed.queue.sourceStatus(), 0);
      for (std::int32_t p = 1; p <= placed.queue.itemCount(); ++p) {
        EXPECT_EQ(placed.queue.namingLineAt(p), copied.queue.namingLineAt(p)) << p;
        EXPECT_EQ(placed.queue.labelAt(p), copied.queue.labelAt(p)) << p;
        EXPECT_EQ(placed.queue.spanAt(p), copied.queue.spanAt(p)) << p;
      }
    }
   }
  }
}

// A declaration whose lines end with LF alone is kept by its place as one with CR LF is, and
// given back with CR LF: an export checked out of version control is not copied into memory.
// What shows it: a text kept by place is checked when it is read again from the export, so
// a change made there since the scan is told, where a copy would be given as it was.
TEST(ExtractionByPlace, LinesEndedByLineFeedAloneAreKeptByPlace) {
  const std::vector<std::string> data = {
      "[SCREENCONTROLS]", "! ENTRY(@s20),USE(GLO:A)", "GLO:A                STRING(20)",
      "!!> IDENT(7),PROMPT('A')", "GLO:B LONG", "!!> GUID('aa-1')", "[PROMPTS]"};
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    Scan s(ended(withHeader(data), end));
    ASSERT_EQ(s.entries.size(), 2u);
    EXPECT_EQ(s.entries[0].text, joined({"[SCREENCONTROLS]", "! ENTRY(@s20),USE(GLO:A)",
                                         "GLO:A                STRING(20)",
                                         "!!> IDENT(3),PROMPT('A')"}));
    EXPECT_EQ(s.entries[1].text, "GLO:B LONG\r\n!!> IDENT(4)");
    EXPECT_EQ(s.queue.namingLineAt(1), "GLO:A                STRING(20)");
    EXPECT_EQ(s.queue.fetchItem(1) ? s.queue.namingLineStart : 0, s.entries[0].text.find("GLO:A "));
    // The spans hold each declaration's own line ends.
    const std::string text = ended(withHeader(data), end);
    const ByteRange first = s.queue.spanAt(1), second = s.queue.spanAt(2);
    EXPECT_EQ(text.substr(static_cast<std::size_t>(first.at),
                          static_cast<std::size_t>(second.end - first.at)),
              ended({data.begin(), data.end() - 1}, end));
    // The first declaration changed in the export since: told, not given back as it was.
    s.file.osFile()->writeAt(first.at + 3, "X", 1);
    s.queue.forgetSourceReads();
    MiQueue::TextParts parts;
    EXPECT_FALSE(s.queue.textPartsAt(1, parts));
    EXPECT_EQ(s.queue.sourceStatus(), os::kFileChanged);
  }
}

// "IDENT(" is found wherever it stands in a line, and nowhere else: in a short export, read
// a line at a time, and with more of it after the data, so that its lines are read many at
// a time from the read buffer.
TEST(ExtractionByPlace, FindsIdentAtEveryPlace) {
  // Over two thousand characters after the data. They are not part of any entry and serve to keep
  // the data lines away from the end of the file.
  const std::string rest = crlf({"[PROMPTS]", std::string(1500, 'r'), std::string(700, 's')});
  // Tries each line length from 6, which is "IDENT(" alone, to 60, and each position in it, so a
  // search that compares several characters per step meets the text at every offset within a step.
  for (std::size_t length = 6; length <= 60; ++length) {
    for (std::size_t at = 0; at + 6 <= length; ++at) {
      std::string line(length, 'x');
      line.replace(at, 6, "IDENT(");
      // The same line with "x" in the place of the parenthesis: equal in length, and a match for
      // all but the last character.
      const std::string noMatch = line.substr(0, at) + "IDENT" + line.substr(at + 5, 1).replace(0, 1, "x") +
                                  line.substr(at + 6);
      // Lines of "I" and "D" that hold no "IDENT(" either.
      const std::string pairs = std::string(at, 'I') + "DDIDEN" + std::string(length - at, 'D');
      for (const std::string& after : {std::string(), rest}) {
        // The leading "!" moves the text by one position and turns the line into a comment, which
        // is renumbered just the same but does not name the item.
        for (const std::string& first : {std::string("!") + line, line}) {
          Scan s(crlf(withHeader({first, noMatch, pairs, "!!"})) + after);
          ASSERT_EQ(s.entries.size(), 1u) << length << " " << at;
          // Of the three lines before "!!" only the first holds "IDENT(". A missed match would
          // leave the counter at 3, and a false one in either of the others would take it to 5 or
          // more.
          EXPECT_EQ(s.state.IDENTS, 4) << "length " << length << ", at " << at;
        }
      }
    }
  }
  // Split across the end of a line, it is not there.
  Scan split(crlf(withHeader({"GLO:A IDE", "NT(1)", "!!"})));
  // The two halves belong to different lines, so no number is used and the counter stays where it
  // started.
  EXPECT_EQ(split.state.IDENTS, 3);
}

// Where the read buffer holds many lines, the scan takes them many at a time; that must give
// exactly what taking them one at a time gives (a list that copies every text never reads so):
// the same entries, counters, record, item buffer and redisplays, over random exports made of
// every kind of line the scan treats apart.
TEST(ExtractionByPlace, ManyLinesAtATimeGiveWhatOneAtATimeGives) {
  const std::vector<std::string> kinds = {
      "[SCREENCONTROLS]", "! PROMPT('A:'),USE(?GLO:A:Prompt)", "GLO:A                LONG",
      "!!> IDENT(1),PROMPT('A:'),HEADER('A')", "!!> IDENT(12345)", "! IDENT(1) in a comment",
      "GLO:B IDENT(2)", "!!", "!! end", "!", "", "   END", "GLO:C LONG   ", "GLO:D\tLONG",
      "A\rB", "x\x01y\nz", "IDENT", "IDENT(", "!IDENT(", "!!IDENT(", "[PROMPTS]x", "ID",
      "\x1a after", std::string(960, 'k'), std::string(975, 'l'), std::string(990, 'm'),
      std::string(1000, 'n'), std::string(1200, 'o'), "!!> IDENT(3)" + std::string(975, 'a'),
      "!!> IDENT(3)" + std::string(988, 'b'), std::string(980, 'c') + "IDENT(",
  };
  std::mt19937 rng(11);
  for (int input = 0; input < 200; ++input) {
    std::vector<std::string> data;
    const std::size_t lines = 20 + rng() % 300;
    for (std::size_t i = 0; i < lines; ++i) {
      std::string line = kinds[rng() % kinds.size()];
      if (rng() % 4 == 0) {
        // "IDENT(" anywhere in a line of any length, also across the finder's steps.
        line.assign(rng() % 70, 'q');
        line.insert(rng() % (line.size() + 1), rng() % 5 ? "IDENT(" : "IDENT");
        if (rng() % 2) line.insert(0, rng() % 2 ? "!" : "!!");
      }
      data.push_back(line);
    }
    if (rng() % 2) data.push_back("[PROMPTS]");
    // CR LF, LF alone, or either from line to line.
    const int ends = input % 3;
    std::string text = ended(withHeader(data), ends == 0 ? "\r\n" : ends == 1 ? "\n" : nullptr, &rng);
    // The last line ends with CR LF, with a lone CR, or not at all.
    text.resize(text.size() - rng() % 3);
    for (std::size_t buffer : {std::size_t{0}, std::size_t{4099}, std::size_t{1} << 16}) {
      SCOPED_TRACE(testing::Message() << "input " << input << ", buffer " << buffer);
      Scan placed(text, 0, Keeping::kByPlace, buffer);
      Scan copied(text, 0, Keeping::kCopies, buffer);
      ASSERT_EQ(placed.entries, copied.entries);
      EXPECT_EQ(placed.state.IDENTS, copied.state.IDENTS);
      EXPECT_EQ(placed.state.FIN, copied.state.FIN);
      EXPECT_EQ(placed.state.PRIMERO, copied.state.PRIMERO);
      EXPECT_EQ(placed.record.view(), copied.record.view());
      EXPECT_EQ(placed.queue.MIQ_EXTRADATA, copied.queue.MIQ_EXTRADATA);
      EXPECT_EQ(placed.queue.MIQ_VARIABLE.view(), copied.queue.MIQ_VARIABLE.view());
      EXPECT_EQ(placed.redisplays, copied.redisplays);
      EXPECT_EQ(placed.progress, copied.progress);
      EXPECT_EQ(placed.queue.sourceStatus(), 0);
    }
  }
}

// After the scan the record shows the last line read, renumbered when it was, and the item
// buffer holds whatever item was left open.
TEST(ExtractionByPlace, LeavesTheRecordAndItemBufferAsTheScanLeftThem) {
  // Each case is an export, the line the record must show afterwards without its trailing spaces,
  // and the text left in the item buffer. The buffer is empty when the last item was completed. A
  // header cut short leaves "[COMMON]" in the record because the failed read keeps the line
  // before, while a Ctrl-Z leaves it empty.
  const struct {
    const char* what;
    std::string input;
    std::string record;
    std::string itemText;
  } cases[] = {
      {"prompts", crlf(withHeader({"A LONG", "!!> IDENT(9)", "[PROMPTS]", "X"})), "[PROMPTS]", ""},
      {"ends on a number", crlf(withHeader({"A LONG", "!!> IDENT(9)"})), "!!> IDENT(3)", ""},
      {"open item", crlf(withHeader({"A LONG", "!!> IDENT(9)", "B LONG", "! IDENT(1)"})),
       // The first ten characters stay, the number follows, then the line from its ")".
       "! IDENT(1)4)", "B LONG\r\n! IDENT(1)4)"},
      {"empty last line", crlf(withHeader({"A LONG", "!!", ""})), "", ""},
      {"header cut short", crlf({"[PROGRAM]", "[COMMON]"}), "[COMMON]", ""},
      {"header cut by Ctrl-Z", crlf({"[PROGRAM]", "[COMMON]"}) + "\x1a", "", ""},
      {"no line end", crlf(withHeader({"A LONG", "!!> IDENT(9)"})) + "B LONG", "B LONG", "B LONG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scan s(c.input);
    EXPECT_EQ(s.record.clipped(), c.record);
    // An item left open is not in the list, so its lines are found here. They are as the entry
    // would hold them, with the number already put in and no line break at the end.
    EXPECT_EQ(s.queue.MIQ_EXTRADATA, c.itemText);
  }
}

}  // namespace
}  // namespace velto
