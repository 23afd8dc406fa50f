#include "convert/declaration_judging.h"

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

const std::string kRenamed = "; its uses are renamed in OUTPUT.TXA";
const std::string kExternal =
    "is EXTERNAL: the dictionary declares it external only where the application asks for "
    "external global data";

// Findings as the cases spell them: "N:" the name one, "T:" one not as it stands.
std::vector<std::string> spelt(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) out.push_back((f.notAsItStands() ? "T:" : "N:") + f.text);
  return out;
}

// An export that holds `declarations` (lines joined by CR LF, each ending with its attribute
// line) as its global data, scanned as the programs scan it: every entry judged.
struct Scanned {
  explicit Scanned(const std::string& declarations, Judging judging = Judging()) {
    txa.attach(std::make_unique<os::MemoryFile>("[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n" +
                                                declarations + "[PROMPTS]\r\n"),
               os::Access::kReadOnly, os::Share::kDenyNone);
    state.judging = judging;
    ExtractGlobals(txa, queue, state);
  }
  void markAll() {
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) queue.setTransAt(i, "SI");
  }
  LineFile::Record record;
  LineFile txa{record, 1 << 12, 2000};
  MiQueue queue;
  ScanState state;
};

// "LABEL: FINDING" for every marked entry with findings, in the list's order.
std::vector<std::string> toldOf(MiQueue& queue, const Judging& judging) {
  const MarkedVerdicts verdicts(queue, judging);
  std::vector<std::string> told;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!queue.isMarked(i) || !verdicts.hasFindingsAt(i)) continue;
    const std::vector<Finding> findings = verdicts.findingsAt(i);
    const std::string label(queue.labelAt(i));
    for (const Finding& f : findings) told.push_back(label + ": " + f.text);
  }
  return told;
}

// Each case judged by itself, and as the scan judges it in an export: the same findings, the
// same answer to whether it leaves the application.
TEST(JudgeDeclaration, FindingsInTheirWords) {
  struct Case {
    std::string label;
    std::string line;
    std::vector<std::string> findings;  // "N:" name, "T:" not as it stands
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
    const Judgement j = JudgeDeclaration(c.label, c.line);
    EXPECT_EQ(spelt(FindingsOf(c.label, j, false)), c.findings);
    // What leaves the application: a name it keeps or a plain label, and nothing keeping it.
    const bool keeps = std::any_of(c.findings.begin(), c.findings.end(), [](const std::string& f) {
      return f[0] == 'T' && f.find("EXTERNAL") == std::string::npos;
    });
    EXPECT_EQ(LeavesApplication(j, false),
              !keeps && (PlaceField(c.label).nameKept() || FormOf(c.label) == LabelForm::kPlain));
    EXPECT_FALSE(LeavesApplication(j, true)) << "a second field stays";
    // A line with a NUL byte is no line a scan reads so: the others are scanned too.
    if (c.line.find('\0') != std::string::npos) continue;
    Scanned scanned(c.line + "\r\n!!> IDENT(1)\r\n");
    ASSERT_EQ(scanned.queue.itemCount(), 1);
    EXPECT_NE(scanned.queue.judgementAt(1), 0) << "the scan judged it";
    scanned.markAll();
    const MarkedVerdicts verdicts(scanned.queue, scanned.state.judging);
    EXPECT_EQ(spelt(verdicts.findingsAt(1)), c.findings);
    EXPECT_EQ(verdicts.hasFindingsAt(1), !c.findings.empty());
    EXPECT_EQ(verdicts.notAsItStandsAt(1),
              std::any_of(c.findings.begin(), c.findings.end(),
                          [](const std::string& f) { return f[0] == 'T'; }));
    EXPECT_EQ(verdicts.leavesApplicationAt(1), LeavesApplication(j, false));
    EXPECT_EQ(verdicts.externalAt(1), j.has(FindingKind::kExternal));
  }
}

// The program's own code declaring the label again keeps a plain label's global in the
// application; the name finding then says nothing of a renaming. The scan judges before the
// program's code is read: the judging is told after, once.
TEST(JudgeDeclaration, DeclaredAgainInTheProgramsSource) {
  LabelSet declared;
  declared.add("RECT");
  declared.add("szroot");
  declared.add("GLO:Other");
  const Judgement again = JudgeDeclaration("szRoot", "szRoot CSTRING(20)", &declared);
  EXPECT_EQ(spelt(FindingsOf("szRoot", again, false)),
            (std::vector<std::string>{"N:will be declared GLO:szRoot",
                                      "T:is declared again in the program's embedded source"}));
  EXPECT_FALSE(LeavesApplication(again, false));
  // Only a plain label is renamed, so only one can be declared again that way.
  EXPECT_FALSE(JudgeDeclaration("GLO:Other", "GLO:Other LONG", &declared).hasOwnFindings());
  EXPECT_FALSE(JudgeDeclaration("szRoot2", "szRoot2 LONG", &declared).hasOwnFindings());

  Scanned scanned(
      "szRoot CSTRING(20)\r\n!!> IDENT(1)\r\nRect LONG,EXTERNAL\r\n!!> IDENT(2)\r\n"
      "GLO:Other LONG\r\n!!> IDENT(3)\r\nszRoot2 LONG\r\n!!> IDENT(4)\r\n");
  scanned.markAll();
  EXPECT_EQ(scanned.state.judging.programDeclarations(), nullptr);
  scanned.state.judging.setProgramDeclarations(scanned.queue, declared);
  ASSERT_NE(scanned.state.judging.programDeclarations(), nullptr);
  EXPECT_EQ(toldOf(scanned.queue, scanned.state.judging),
            (std::vector<std::string>{
                "szRoot: will be declared GLO:szRoot",
                "szRoot: is declared again in the program's embedded source",
                "Rect: will be declared GLO:Rect",
                "Rect: is declared again in the program's embedded source", "Rect: " + kExternal,
                "szRoot2: will be declared GLO:szRoot2" + kRenamed}));
  const MarkedVerdicts verdicts(scanned.queue, scanned.state.judging);
  EXPECT_FALSE(verdicts.leavesApplicationAt(1));
  EXPECT_FALSE(verdicts.leavesApplicationAt(2));
  EXPECT_TRUE(verdicts.leavesApplicationAt(3));
  EXPECT_TRUE(verdicts.leavesApplicationAt(4));
  // One who did not tell the judging gives the labels to the verdicts: the same answers.
  Scanned untold(
      "szRoot CSTRING(20)\r\n!!> IDENT(1)\r\nRect LONG,EXTERNAL\r\n!!> IDENT(2)\r\n"
      "GLO:Other LONG\r\n!!> IDENT(3)\r\nszRoot2 LONG\r\n!!> IDENT(4)\r\n");
  untold.markAll();
  const MarkedVerdicts given(untold.queue, untold.state.judging, &declared);
  for (std::int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(given.findingsAt(i), verdicts.findingsAt(i)) << i;
    EXPECT_EQ(given.leavesApplicationAt(i), verdicts.leavesApplicationAt(i)) << i;
  }
}

TEST(LabelSet, CaseIgnored) {
  LabelSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains("x"));
  set.add("Zeta");
  set.add("alfa");
  set.add("ZETA");
  set.add("Rect");
  EXPECT_TRUE(set.contains("zeta"));
  EXPECT_TRUE(set.contains("ALFA"));
  EXPECT_TRUE(set.contains("rECT"));
  // Its neighbours in the order are other labels.
  for (const char* other : {"Rec", "Rects", "Rectz", "alf", "zetas", "", "_"}) {
    EXPECT_FALSE(set.contains(other)) << other;
  }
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
    // The judging tells EXTERNAL exactly where the writer takes it out.
    EXPECT_EQ(JudgeDeclaration("GLO:S", c.line).has(FindingKind::kExternal), !ranges.empty());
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
      EXPECT_FALSE(JudgeDeclaration("GLO:V", "GLO:V " + word).hasOwnFindings()) << word;
    }
  }
  const std::string nearMisses[] = {"LON",      "LONGS",    "BFLOAT9", "UNSIGNEDS", "PDECIMALS",
                                    "STRINGSTRING", std::string("LONG\0", 5), "BYT\xc5"};
  for (const std::string& word : nearMisses) {
    const std::vector<Finding> found = FindingsOf("GLO:V", JudgeDeclaration("GLO:V", "GLO:V " + word), false);
    ASSERT_EQ(found.size(), 1u) << word;
    EXPECT_EQ(found[0].text, "has type " + word + ", not a dictionary type");
  }
}

// A list of entries with their marks, appended as copies by hand: no scan judged them.
void append(MiQueue& q, std::string_view text, std::size_t namingLine, bool marked) {
  const std::string_view line = text.substr(namingLine, text.find("\r\n", namingLine) - namingLine);
  assign(q.MIQ_VARIABLE, line);
  assign(q.MIQ_TRANS, marked ? "SI" : "");
  assign(q.MIQ_EXTRADATA, text);
  q.namingLineStart = namingLine;
  ASSERT_TRUE(q.appendItem());
}

// Poor hashes of field keys, which must still hash equal keys alike: all the same, or by the
// field's first letter in upper case in the half a table keeps (the other half, where a key
// goes, the same for all).
std::uint64_t allAlike(const FieldPlace&) { return 42; }
std::uint64_t oneSlotByLetter(const FieldPlace& p) {
  if (p.field.empty()) return 0;
  return static_cast<std::uint64_t>(std::toupper(static_cast<unsigned char>(p.field[0]))) << 32;
}

// Two marked declarations that would be fields of one label in one table, case ignored, are
// second fields, both. The scan finds the keys met more than once by their hashes; however the
// hashes fall (spread, all alike, or alike in where they go but not in what the table keeps),
// only keys that are equal make twins: GLOT:X shares X's hash in the poor ones but not its
// table. A list no scan judged is found the same way.
TEST(SecondFields, OneLabelInOneTableWhateverTheHash) {
  const char* const labels[] = {"GLO:X", "GLOT:X", "Y", "x", "GLO:Y", "glot:z", "GLOT:Z",
                                "Students::Used", "GLO:Students::Used"};
  const std::vector<std::string> expected = {
      "GLO:X: is a second field X in globales", "Y: will be declared GLO:Y" + kRenamed,
      "x: will be declared GLO:x", "x: is a second field x in globales",
      "glot:z: is a second field z in globales_glot",
      "GLOT:Z: is a second field Z in globales_GLOT",
      "Students::Used: will be declared GLO:Students::Used",
      "Students::Used: is the usage counter of file Students",
      "GLO:Students::Used: will be declared GLO:GLO:Students::Used"};
  const FieldKeyHash hashes[] = {HashFieldKey, allAlike, oneSlotByLetter};
  for (std::size_t h = 0; h < std::size(hashes); ++h) {
    SCOPED_TRACE(h);
    std::string declarations;
    for (const char* label : labels) declarations += std::string(label) + " LONG\r\n!!> IDENT(1)\r\n";
    Scanned scanned(declarations, Judging(hashes[h]));
    MiQueue copies;
    for (const char* label : labels) append(copies, std::string(label) + " LONG\r\n!!> IDENT(1)", 0, true);
    for (MiQueue* q : {&scanned.queue, &copies}) {
      SCOPED_TRACE(q == &copies ? "judged as asked" : "judged by the scan");
      for (std::int32_t i = 1; i <= q->itemCount(); ++i) q->setTransAt(i, i == 5 ? "" : "SI");
      const Judging asked(hashes[h]);
      EXPECT_EQ(toldOf(*q, q == &copies ? asked : scanned.state.judging), expected);
    }
  }
}

// The second fields are the marks' as they stand when asked: a twin unmarked leaves its
// partner without one, in the export's verdicts and in the row's tip alike.
TEST(SecondFields, FollowTheMarks) {
  Scanned scanned(
      "GLO:X LONG\r\n!!> IDENT(3)\r\n! the same name unprefixed\r\nX CriticalSection\r\n"
      "!!> IDENT(4)\r\ncs CriticalSection\r\n!!> IDENT(5)\r\nGLO:Fine LONG\r\n!!> IDENT(6)\r\n");
  MiQueue& q = scanned.queue;
  const Judging& judging = scanned.state.judging;
  ASSERT_EQ(q.itemCount(), 4);
  q.setTransAt(1, "SI");
  q.setTransAt(2, "SI");
  q.setTransAt(4, "SI");
  EXPECT_EQ(toldOf(q, judging),
            (std::vector<std::string>{"GLO:X: is a second field X in globales",
                                      "X: will be declared GLO:X",
                                      "X: has type CriticalSection, not a dictionary type",
                                      "X: is a second field X in globales"}));
  EXPECT_EQ(DeclarationTip(q, judging, 1), "GLO:X LONG\nis a second field X in globales");
  EXPECT_EQ(DeclarationTip(q, judging, 4), "GLO:Fine LONG");
  {
    const MarkedVerdicts verdicts(q, judging);
    EXPECT_TRUE(verdicts.notAsItStandsAt(1));
    EXPECT_FALSE(verdicts.leavesApplicationAt(1));
    EXPECT_FALSE(verdicts.hasFindingsAt(4));
    EXPECT_TRUE(verdicts.leavesApplicationAt(4));
  }
  q.setTransAt(2, "");
  EXPECT_EQ(DeclarationTip(q, judging, 1), "GLO:X LONG");
  // Its own findings, marked or not.
  EXPECT_EQ(DeclarationTip(q, judging, 2),
            "X CriticalSection\nwill be declared GLO:X\n"
            "has type CriticalSection, not a dictionary type");
  const MarkedVerdicts verdicts(q, judging);
  EXPECT_FALSE(verdicts.secondFieldAt(1));
  EXPECT_TRUE(verdicts.leavesApplicationAt(1));
  EXPECT_EQ(DeclarationTip(q, judging, 0), "");
  EXPECT_EQ(DeclarationTip(q, judging, 5), "");
}

// The verdict is of the text the entry holds: one stored anew is judged from its new text,
// one sorted or marked keeps the scan's.
TEST(Judging, TheVerdictFollowsTheText) {
  Scanned scanned("GLO:A LONG\r\n!!> IDENT(1)\r\nGLO:B HWND\r\n!!> IDENT(2)\r\n");
  MiQueue& q = scanned.queue;
  scanned.markAll();
  q.sortItems();
  EXPECT_EQ(toldOf(q, scanned.state.judging),
            (std::vector<std::string>{"GLO:B: has type HWND, not a dictionary type"}));
  ASSERT_TRUE(q.fetchItem(1));
  q.MIQ_EXTRADATA.assign("GLO:A BOOL\r\n!!> IDENT(3)");
  q.MIQ_VARIABLE.assign("GLO:A BOOL");
  ASSERT_TRUE(q.storeItem());
  EXPECT_EQ(q.judgementAt(1), 0) << "no verdict of the text it held";
  ASSERT_TRUE(q.fetchItem(2));
  q.MIQ_EXTRADATA.assign("! a comment\r\nB LONG\r\n!!> IDENT(4)");
  q.MIQ_VARIABLE.assign("B LONG");
  q.namingLineStart = 13;
  ASSERT_TRUE(q.storeItem());
  EXPECT_EQ(toldOf(q, scanned.state.judging),
            (std::vector<std::string>{"GLO:A: has type BOOL, not a dictionary type",
                                      "B: will be declared GLO:B" + kRenamed}));
}

// A naming line that ends with a lone CR (a line that ends CR CR LF) says what it says without
// it: its type is LONG, for the tip, the verdicts and the judging alike.
TEST(Judging, ALoneCarriageReturnEndsNoWord) {
  Scanned scanned("GLO:A                    LONG\r\r\n!!> IDENT(1)\r\n"
                  "B STRING(20) \r\r\n!!> IDENT(2)\r\n");
  ASSERT_EQ(scanned.queue.itemCount(), 2);
  scanned.markAll();
  EXPECT_EQ(scanned.queue.namingLineAt(1), "GLO:A                    LONG");
  EXPECT_EQ(scanned.queue.namingLineAt(2), "B STRING(20)");
  EXPECT_EQ(DeclarationTip(scanned.queue, scanned.state.judging, 1), "GLO:A                    LONG");
  EXPECT_EQ(toldOf(scanned.queue, scanned.state.judging),
            (std::vector<std::string>{"B: will be declared GLO:B" + kRenamed}));
  // The same list judged as it is asked, with no verdict of the scan's.
  const Judging none;
  Scanned unjudged("GLO:A                    LONG\r\r\n!!> IDENT(1)\r\n"
                   "B STRING(20) \r\r\n!!> IDENT(2)\r\n");
  unjudged.markAll();
  for (std::int32_t i = 1; i <= 2; ++i) unjudged.queue.setJudgementAt(i, 0);
  EXPECT_EQ(toldOf(unjudged.queue, none), toldOf(scanned.queue, scanned.state.judging));
}

// The declarations of real exports, every one marked, scanned as the programs scan them: in
// the list's order, sorted, and judged afresh with no verdict of the scan's.
TEST(Judging, DeclarationsOfRealExports) {
  LineFile::Record record;
  LineFile txa(record, 1 << 12, 2000);
  txa.attach(std::make_unique<os::MemoryFile>(testing::namedExport()), os::Access::kReadOnly,
             os::Share::kDenyNone);
  MiQueue queue;
  ScanState state;
  ExtractGlobals(txa, queue, state);
  std::vector<std::string> expected;
  for (const auto& d : testing::kNamedDeclarations) {
    expected.insert(expected.end(), d.findings.begin(), d.findings.end());
  }
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) queue.setTransAt(i, "SI");
  EXPECT_EQ(toldOf(queue, state.judging), expected);
  queue.sortItems();
  std::vector<std::string> sorted = toldOf(queue, state.judging);
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) queue.setJudgementAt(i, 0);
  std::vector<std::string> afresh = toldOf(queue, state.judging);
  std::sort(afresh.begin(), afresh.end());
  EXPECT_EQ(afresh, expected);
}

}  // namespace
}  // namespace velto
