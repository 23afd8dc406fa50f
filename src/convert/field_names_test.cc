#include "convert/field_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

const std::string kRenamed = "; its uses are renamed in OUTPUT.TXA";
const std::string kExternal =
    "is EXTERNAL: the dictionary declares it external only where the application asks for "
    "external global data";

TEST(JudgeDeclaration, FindingsInTheirWords) {
  struct Case {
    std::string label;
    std::string line;
    std::vector<std::string> findings;  // "N:" name, "T:" type
  };
  const Case cases[] = {
      {"GLO:Pathname", "GLO:Pathname STRING(260)", {}},
      {"Glo:SliderPos", "Glo:SliderPos   long", {}},
      {"GLOT:CustName", "GLOT:CustName CSTRING(40)", {}},
      {"RVBool", "RVBool BYTE", {"N:will be declared GLO:RVBool" + kRenamed}},
      {"szRoot", "szRoot CSTRING(260)", {"N:will be declared GLO:szRoot" + kRenamed}},
      {"Students::Used", "Students::Used BYTE",
       {"N:will be declared GLO:Students::Used", "T:is the usage counter of file Students"}},
      {"stock::USED", "stock::USED LONG",
       {"N:will be declared GLO:stock::USED", "T:is the usage counter of file stock"}},
      {"A::B::Used", "A::B::Used LONG", {"N:will be declared GLO:A::B::Used"}},
      {"Students::Count", "Students::Count LONG", {"N:will be declared GLO:Students::Count"}},
      {"::Used", "::Used LONG", {"N:will be declared GLO:::Used"}},
      // A label with a byte no label may hold.
      {std::string("GLO:A\0B", 7), std::string("GLO:A\0B LONG", 12),
       {"T:has a label a dictionary cannot take"}},
      {"GLO:A\x01", "GLO:A\x01 LONG", {"T:has a label a dictionary cannot take"}},
      {"sz\x1fRoot", "sz\x1fRoot LONG",
       {"N:will be declared GLO:sz\x1fRoot", "T:has a label a dictionary cannot take"}},
      {"GLO:A\x7f", "GLO:A\x7f LONG", {"T:has a label a dictionary cannot take"}},
      {"GLO:\xe9t\xe9", "GLO:\xe9t\xe9 LONG", {}},  // a byte of the code page is no control byte
      // A structure of a plain label leaves whole only when its members have a prefix.
      {"QObligate", "QObligate QUEUE,PRE(QOB)", {"N:will be declared GLO:QObligate" + kRenamed}},
      {"ExportQueue", "ExportQueue QUEUE,PRE()",
       {"N:will be declared GLO:ExportQueue", "T:has no prefix of its own for its members"}},
      {"Grp", "Grp group,pre( )",
       {"N:will be declared GLO:Grp", "T:has no prefix of its own for its members"}},
      {"Grp", "Grp GROUP,NAME('PRE(X)')",
       {"N:will be declared GLO:Grp", "T:has no prefix of its own for its members"}},
      {"Grp", "Grp GROUP,OVER(Other),pre(g)", {"N:will be declared GLO:Grp" + kRenamed}},
      {"GLO:Q3", "GLO:Q3 QUEUE,PRE()", {}},  // its members keep the names they have
      // EXTERNAL: told, and it still leaves.
      {"GLO:Contador", "GLO:Contador LONG,EXTERNAL,DLL(dll_mode)", {"T:" + kExternal}},
      {"Contador", "Contador LONG,DLL(1),external",
       {"N:will be declared GLO:Contador" + kRenamed, "T:" + kExternal}},
      {"GLO:Name", "GLO:Name STRING(20),NAME('EXTERNAL'),DLL(1)", {}},
      {"GLO:Ref", "GLO:Ref &LONG,EXTERNAL",
       {"T:is a reference (&LONG)", "T:" + kExternal}},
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
    const std::vector<Finding> findings = JudgeDeclaration(c.label, c.line);
    for (const Finding& f : findings) got.push_back((f.isType() ? "T:" : "N:") + f.text);
    EXPECT_EQ(got, c.findings);
    // What leaves the application: a name it keeps or a plain label, and nothing keeping it.
    const bool keeps = std::any_of(c.findings.begin(), c.findings.end(), [](const std::string& f) {
      return f[0] == 'T' && f.find("EXTERNAL") == std::string::npos;
    });
    EXPECT_EQ(LeavesApplication(c.label, findings),
              !keeps && (PlaceField(c.label).nameKept() || IsPlainLabel(c.label)));
  }
}

// The program's own code declaring the label again keeps a plain label's global in the
// application; the name finding then says nothing of a renaming.
TEST(JudgeDeclaration, DeclaredAgainInTheProgramsSource) {
  LabelSet declared;
  declared.add("RECT");
  declared.add("szroot");
  declared.add("GLO:Other");
  const std::vector<Finding> again = JudgeDeclaration("szRoot", "szRoot CSTRING(20)", &declared);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].text, "will be declared GLO:szRoot");
  EXPECT_EQ(again[1].text, "is declared again in the program's embedded source");
  EXPECT_FALSE(LeavesApplication("szRoot", again));
  // Only a plain label is renamed, so only one can be declared again that way.
  EXPECT_TRUE(JudgeDeclaration("GLO:Other", "GLO:Other LONG", &declared).empty());
  EXPECT_EQ(JudgeDeclaration("szRoot2", "szRoot2 LONG", &declared).size(), 1u);
}

TEST(IsPlainLabel, ALabelWordAlone) {
  for (const char* plain : {"szRoot", "_x", "treeq", "A1_b2"}) EXPECT_TRUE(IsPlainLabel(plain)) << plain;
  for (const char* other : {"", "GLO:x", "Students::Used", "1abc", "a-b", "a b", "\xe9t\xe9", "????"}) {
    EXPECT_FALSE(IsPlainLabel(other)) << other;
  }
}

TEST(LabelSet, CaseIgnored) {
  LabelSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains("x"));
  set.add("Zeta");
  set.add("alfa");
  set.add("ZETA");
  EXPECT_TRUE(set.contains("zeta"));
  EXPECT_TRUE(set.contains("ALFA"));
  set.add("beta");  // after a look: sorted again at the next
  EXPECT_TRUE(set.contains("Beta"));
  EXPECT_FALSE(set.contains("gamma"));
}

TEST(ExternalAttributes, OnlyThoseTwoAndOnlyWithExternal) {
  struct Case {
    std::string line;
    std::string without;  // the line without what ExternalAttributes gives
  };
  const Case cases[] = {
      {"GLO:Contador             LONG,EXTERNAL,DLL(dll_mode)", "GLO:Contador             LONG"},
      {"GLO:Contador LONG,DLL(dll_mode),EXTERNAL,THREAD", "GLO:Contador LONG,THREAD"},
      {"GLO:C LONG, external , dll ( 1 ) ! from the data DLL", "GLO:C LONG  ! from the data DLL"},
      {"GLO:Q QUEUE,PRE(Q),EXTERNAL", "GLO:Q QUEUE,PRE(Q)"},
      {"GLO:D DECIMAL(13,2),EXTERNAL,NAME('x,EXTERNAL')", "GLO:D DECIMAL(13,2),NAME('x,EXTERNAL')"},
      {"GLO:S STRING(20),DLL(1)", "GLO:S STRING(20),DLL(1)"},  // DLL alone stays
      {"GLO:S STRING(20),NAME('EXTERNAL')", "GLO:S STRING(20),NAME('EXTERNAL')"},
      {"GLO:S STRING(20) ! ,EXTERNAL", "GLO:S STRING(20) ! ,EXTERNAL"},
      {"GLO:S STRING(20),EXTERNALS", "GLO:S STRING(20),EXTERNALS"},
      {"GLO:S LONG", "GLO:S LONG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string without = c.line;
    const auto ranges = ExternalAttributes(c.line);
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
      without.erase(it->first, it->second - it->first);
    }
    EXPECT_EQ(without, c.without);
  }
}

// Each type a field can have, in any case, and words that only come near one (one letter
// short or more, past eight letters, a NUL byte): the type is told by the whole word.
TEST(JudgeDeclaration, EveryDictionaryTypeAndNearMisses) {
  const std::string types[] = {"BYTE",    "SHORT",   "USHORT",  "LONG",    "ULONG",    "SIGNED",
                               "UNSIGNED", "SREAL",  "REAL",    "BFLOAT4", "BFLOAT8",  "DECIMAL",
                               "PDECIMAL", "STRING", "CSTRING", "PSTRING", "ASTRING",  "DATE",
                               "TIME",    "MEMO",    "BLOB",    "GROUP",   "QUEUE",    "LIKE"};
  for (const std::string& type : types) {
    std::string lower = type;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& word : {type, lower}) {
      EXPECT_TRUE(JudgeDeclaration("GLO:V", "GLO:V " + word).empty()) << word;
    }
  }
  const std::string nearMisses[] = {"LON",      "LONGS",    "BFLOAT9", "UNSIGNEDS", "PDECIMALS",
                                    "STRINGSTRING", std::string("LONG\0", 5), "BYT\xc5"};
  for (const std::string& word : nearMisses) {
    const std::vector<Finding> found = JudgeDeclaration("GLO:V", "GLO:V " + word);
    ASSERT_EQ(found.size(), 1u) << word;
    EXPECT_EQ(found[0].text, "has type " + word + ", not a dictionary type");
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

// Poor hashes of field keys, which must still hash equal keys alike: all the same, or by the
// field's first letter in upper case in the half a table keeps (the other half, where a key
// goes, the same for all).
std::uint64_t allAlike(const FieldPlace&) { return 42; }
std::uint64_t oneSlotByLetter(const FieldPlace& p) {
  if (p.field.empty()) return 0;
  return static_cast<std::uint64_t>(std::toupper(static_cast<unsigned char>(p.field[0]))) << 32;
}

// The second fields are told apart by a hash of their keys first. However the hashes fall
// (spread, all alike, or alike in where they go but not in what the table keeps), only keys
// that are equal make twins: GLOT:X shares X's hash in the poor ones but not its table.
TEST(EntryJudge, SecondFieldsWhateverTheHash) {
  MiQueue q;
  append(q, "GLO:X LONG\r\n!!> IDENT(3)", 0, true);
  append(q, "GLOT:X LONG\r\n!!> IDENT(4)", 0, true);
  append(q, "Y LONG\r\n!!> IDENT(5)", 0, true);
  append(q, "x LONG\r\n!!> IDENT(6)", 0, true);
  append(q, "GLO:Y LONG\r\n!!> IDENT(7)", 0, false);  // not marked: Y has no twin
  append(q, "glot:z LONG\r\n!!> IDENT(8)", 0, true);
  append(q, "GLOT:Z LONG\r\n!!> IDENT(9)", 0, true);
  const FieldKeyHash hashes[] = {HashFieldKey, allAlike, oneSlotByLetter};
  for (std::size_t h = 0; h < std::size(hashes); ++h) {
    SCOPED_TRACE(h);
    const EntryJudge judge(q, hashes[h]);
    std::vector<std::string> got;
    for (std::int32_t i = 1; i <= q.itemCount(); ++i) {
      if (q.transAt(i) != "SI") continue;
      const std::string label(q.labelAt(i));
      const std::string line(q.namingLineAt(i));
      for (const Finding& f : judge.judge(i, label, line)) {
        if (f.kind == FindingKind::kSecondField) got.push_back(label + ": " + f.text);
      }
    }
    EXPECT_EQ(got, (std::vector<std::string>{"GLO:X: is a second field X in globales",
                                             "x: is a second field x in globales",
                                             "glot:z: is a second field z in globales_glot",
                                             "GLOT:Z: is a second field Z in globales_GLOT"}));
  }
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
