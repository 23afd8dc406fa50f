/*
 * Checks how a marked declaration is judged, from the label alone up to a whole list. The first
 * tests feed single labels and naming lines to the splitting and judging functions and compare the
 * exact wording of the findings. The later ones build a MiQueue, by hand or by scanning an export
 * held in memory, and judge its marked entries. Second fields depend on which other entries are
 * marked, so the list tests set the marks before judging and change them to see the findings
 * change.
 */
#include "convert/field_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "convert/extraction.h"
#include "convert/names_fixture_testing.h"
#include "os/os_file.h"
#include "text/item_list.h"
#include "text/line_file.h"

namespace velto {
namespace {

TEST(PlaceField, PrefixNameAndTable) {
  struct Case {
    std::string label;
    std::string prefix;  // "" for globales
    std::string field;
    std::size_t cut;
  };
  // The first eight labels split, the others stay whole with cut 0. In "_p9:x" the prefix has
  // three characters and the colon is the fourth, so cut is 4. The whole ones each break one
  // condition: a second colon, an empty name, an empty prefix, a leading digit, or a character
  // that is not allowed in a label word.
  const Case cases[] = {
      {"GLO:Pathname", "", "Pathname", 4},
      {"Glo:SliderPos", "", "SliderPos", 4},
      {"glo:szNull", "", "szNull", 4},
      {"GLO:NombreDelClienteActual", "", "NombreDelClienteActual", 4},
      {"GLOT:CustName", "GLOT", "CustName", 5},
      {"glot:Other", "glot", "Other", 5},
      {"_p9:x", "_p9", "x", 4},
      {"GLO:\xe9t\xe9", "", "\xe9t\xe9", 4},  // NAME is whatever its bytes
      {"szRoot", "", "szRoot", 0},
      {"Students::Used", "", "Students::Used", 0},
      {"A:B:C", "", "A:B:C", 0},
      {"GLO:", "", "GLO:", 0},
      {":X", "", ":X", 0},
      {"9P:X", "", "9P:X", 0},
      {"P-Q:X", "", "P-Q:X", 0},
      {"????", "", "????", 0},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The views in place point into c.label, so the label has to outlive them; a temporary string
    // here would leave them dangling.
    const FieldPlace place = PlaceField(c.label);
    EXPECT_EQ(place.prefix, c.prefix);
    EXPECT_EQ(place.field, c.field);
    EXPECT_EQ(place.cut, c.cut);
    EXPECT_EQ(place.nameKept(), c.cut > 0);
    EXPECT_EQ(place.inGlobales(), c.prefix.empty());
  }
}

TEST(DeclarationType, WordAfterTheLabel) {
  struct Case {
    std::string line;
    std::string type;
  };
  // The type ends at whichever comes first of a parenthesis, a comma, a blank or the line's end,
  // and it keeps its "&". A label with nothing after it gives an empty type.
  const Case cases[] = {
      {"GLO:Contador             LONG", "LONG"},
      {"GLO:NombreDelClienteActual STRING(60)", "STRING"},
      {"EditorQueue QUEUE(EditorQueueType),PRE(EQ)", "QUEUE"},
      {"Q QUEUE,PRE(Q)", "QUEUE"},
      {"AppFrameRef &WINDOW", "&WINDOW"},
      {"x LONG  ! a comment", "LONG"},
      {"   LONG", "LONG"},  // no label
      {"Alone", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DeclarationType(c.line), c.type);
  }
}

TEST(JudgeDeclaration, FindingsInTheirWords) {
  struct Case {
    std::string label;
    std::string line;
    std::vector<std::string> findings;  // "N:" name, "T:" type
  };
  // Type names match in any case ("long", "decimal"). What stands in the parentheses of a QUEUE or
  // GROUP counts as a base, with its blanks trimmed, but empty parentheses name none, and
  // LIKE(Other) gives no finding.
  const Case cases[] = {
      {"GLO:Pathname", "GLO:Pathname STRING(260)", {}},
      {"Glo:SliderPos", "Glo:SliderPos   long", {}},
      {"GLOT:CustName", "GLOT:CustName CSTRING(40)", {}},
      {"RVBool", "RVBool BYTE", {"N:will be declared GLO:RVBool"}},
      {"szRoot", "szRoot CSTRING(260)", {"N:will be declared GLO:szRoot"}},
      {"Students::Used", "Students::Used BYTE", {"N:will be declared GLO:Students::Used"}},
      {"AppFrameRef", "AppFrameRef &WINDOW",
       {"N:will be declared GLO:AppFrameRef", "T:is a reference (&WINDOW)"}},
      {"GLO:ThreadRef", "GLO:ThreadRef &LONG", {"T:is a reference (&LONG)"}},
      {"cs", "cs CriticalSection",
       {"N:will be declared GLO:cs", "T:has type CriticalSection, not a dictionary type"}},
      {"glo:bInstallOnExit", "glo:bInstallOnExit BOOL",
       {"T:has type BOOL, not a dictionary type"}},
      {"GLO:hWnd", "GLO:hWnd HWND,AUTO", {"T:has type HWND, not a dictionary type"}},
      {"EditorQueue", "EditorQueue QUEUE(EditorQueueType),PRE(EQ)",
       {"N:will be declared GLO:EditorQueue", "T:is derived from EditorQueueType"}},
      {"GLO:Grp", "GLO:Grp GROUP( BaseGroup ),PRE(G)", {"T:is derived from BaseGroup"}},
      {"GLO:Q", "GLO:Q QUEUE,PRE(Q)", {}},
      {"GLO:Q2", "GLO:Q2 QUEUE(),PRE(Q)", {}},
      {"GLO:L", "GLO:L LIKE(Other)", {}},
      {"GLO:d", "GLO:d decimal(7,2)", {}},
      {"????", "????", {"N:will be declared GLO:????", "T:has no type"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> got;
    for (const Finding& f : JudgeDeclaration(c.label, c.line)) {
      // The letter checks isType() along with the text, and comparing whole vectors also fixes the
      // order: the name finding comes before the type finding.
      got.push_back((f.isType() ? "T:" : "N:") + f.text);
    }
    EXPECT_EQ(got, c.findings);
  }
}

TEST(SecondFields, OneLabelInOneTable) {
  SecondFields second;
  second.add(1, "GLO:X");
  second.add(2, "GLOT:X");   // another table
  second.add(3, "Y");
  second.add(4, "x");        // globales' X again, in other case
  second.add(5, "glot:Z");
  second.add(6, "GLOT:z");
  second.add(7, "Students::Used");
  // Both labels hold more than one colon, so neither is split: the fields are "Students::Used" and
  // "GLO:Students::Used", which differ, and neither gets a finding.
  second.add(8, "GLO:Students::Used");  // stands as it is: another label
  const auto found = second.findings();
  // Indexes 1 and 4 share X in globales, 5 and 6 share Z in the glot table. Each finding spells
  // the field as its own label does, hence "X" for one and "x" for the other.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].first, 1);
  EXPECT_EQ(found[0].second.text, "is a second field X in globales");
  EXPECT_EQ(found[1].first, 4);
  EXPECT_EQ(found[1].second.text, "is a second field x in globales");
  EXPECT_EQ(found[2].first, 5);
  EXPECT_EQ(found[2].second.text, "is a second field Z in globales_glot");
  EXPECT_EQ(found[3].first, 6);
  EXPECT_TRUE(found[3].second.isType());
}

// A list of entries with their marks, as the scan and the window leave it.
void append(MiQueue& q, std::string_view text, std::size_t namingLine, bool marked) {
  // The naming line runs from its offset to the next CR LF; lines before it, such as a comment,
  // stay in the text only.
  const std::string_view line = text.substr(namingLine, text.find("\r\n", namingLine) - namingLine);
  assign(q.MIQ_VARIABLE, line);
  assign(q.MIQ_TRANS, marked ? "SI" : "");
  assign(q.MIQ_EXTRADATA, text);
  q.namingLineStart = namingLine;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(q.appendItem());
}

TEST(JudgeMarkedEntries, OnlyMarkedOnesInListOrder) {
  MiQueue q;
  append(q, "GLO:X LONG\r\n!!> IDENT(3)", 0, true);
  // The comment line takes 26 bytes and its CR LF two more, so the naming line starts at 28.
  append(q, "! the same name unprefixed\r\nX CriticalSection\r\n!!> IDENT(4)", 28, true);
  append(q, "cs CriticalSection\r\n!!> IDENT(5)", 0, false);
  append(q, "GLO:Fine LONG\r\n!!> IDENT(6)", 0, true);
  append(q, "AppFrameRef &WINDOW\r\n!!> IDENT(7)", 0, true);

  const std::vector<JudgedEntry> judged = JudgeMarkedEntries(q);
  // Of the five entries, the third is unmarked and the fourth has nothing to report. Positions
  // still count them, so the last one judged is at 5.
  ASSERT_EQ(judged.size(), 3u);
  EXPECT_EQ(judged[0].position, 1);
  EXPECT_EQ(judged[0].label, "GLO:X");
  ASSERT_EQ(judged[0].findings.size(), 1u);
  EXPECT_EQ(judged[0].findings[0].text, "is a second field X in globales");
  // A second field counts as a type finding, although LONG itself is a dictionary type.
  EXPECT_TRUE(judged[0].hasTypeFinding());
  EXPECT_FALSE(judged[0].hasNameFinding());

  EXPECT_EQ(judged[1].label, "X");
  ASSERT_EQ(judged[1].findings.size(), 3u);
  EXPECT_EQ(judged[1].findings[0].text, "will be declared GLO:X");
  EXPECT_EQ(judged[1].findings[1].text, "has type CriticalSection, not a dictionary type");
  EXPECT_EQ(judged[1].findings[2].text, "is a second field X in globales");

  EXPECT_EQ(judged[2].position, 5);
  EXPECT_EQ(judged[2].findings.size(), 2u);

  // One row as the window shows it: the twin counts only while both are marked.
  EXPECT_EQ(JudgeEntryInList(q, 1).size(), 1u);
  // With the mark of entry 2 gone, entry 1 no longer has a twin, and entry 2 keeps just its name
  // and type findings.
  q.setTransAt(2, "");
  EXPECT_TRUE(JudgeEntryInList(q, 1).empty());
  EXPECT_EQ(JudgeEntryInList(q, 2).size(), 2u);  // its own, marked or not
  // Positions start at 1, so 0 names no entry and gives no findings.
  EXPECT_TRUE(JudgeEntryInList(q, 0).empty());
}

// The declarations of real exports, every one marked, scanned as the programs scan them.
TEST(JudgeMarkedEntries, DeclarationsOfRealExports) {
  LineFile::Record record;
  LineFile txa(record, 1 << 12, 2000);
  txa.attach(std::make_unique<os::MemoryFile>(testing::namedExport()), os::Access::kReadOnly,
             os::Share::kDenyNone);
  MiQueue queue;
  ScanState state;
  ExtractGlobals(txa, queue, state);
  std::vector<std::string> expected;
  for (const auto& d : testing::kNamedDeclarations) {
    // Flattened in file order, which the first round expects to be the list's order as well.
    expected.insert(expected.end(), d.findings.begin(), d.findings.end());
  }
  for (bool sorted : {false, true}) {
    // Marks every entry before judging, since entries without "SI" would be passed over.
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) queue.setTransAt(i, "SI");
    std::vector<std::string> got;
    for (const JudgedEntry& e : JudgeMarkedEntries(queue)) {
      for (const Finding& f : e.findings) got.push_back(e.label + ": " + f.text);
    }
    // After sortItems() the entries come in another order, so the second round compares the two
    // sets of lines sorted, without regard to order.
    if (sorted) {
      std::sort(got.begin(), got.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(got, expected);
    // Sorting after the comparison lets the first round see the list as scanned and the second see
    // it rearranged, which shows that the findings do not depend on the order.
    queue.sortItems();
  }
}

}  // namespace
}  // namespace velto
