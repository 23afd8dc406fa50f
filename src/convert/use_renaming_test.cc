#include "convert/use_renaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "convert/renaming_fixture_testing.h"
#include "os/os_file.h"

namespace velto {
namespace {

using testing::withMarks;

// A disk that refuses every read.
class Unreadable : public os::MemoryFile {
 public:
  using MemoryFile::MemoryFile;
  int readAt(std::int64_t, char*, std::size_t, std::size_t* got) override {
    *got = 0;
    return os::kReadFault;
  }
};

// `text` with kRenamePrefix at each of `at` and without the stretches `gone`.
std::string applied(std::string_view text, const std::vector<std::int64_t>& at,
                    const std::vector<ByteRange>& gone = {}) {
  std::string out;
  auto insert = at.begin();
  auto stretch = gone.begin();
  for (std::int64_t i = 0; i <= static_cast<std::int64_t>(text.size()); ++i) {
    while (insert != at.end() && *insert == i) {
      out.append(kRenamePrefix);
      ++insert;
    }
    if (stretch != gone.end() && i == stretch->at) {
      i = stretch->end - 1;
      ++stretch;
      continue;
    }
    if (i < static_cast<std::int64_t>(text.size())) out.push_back(text[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(insert, at.end()) << "an insertion beyond the text";
  return out;
}

UseRenaming renamed(const std::string& text, const std::vector<std::string>& labels,
                    const std::vector<ByteRange>& gone = {}) {
  os::MemoryFile file(text);
  return RenameUses(file, labels, gone);
}

// The byte ranges of the lines that leave, joined where they touch.
std::vector<ByteRange> movedStretches(std::string_view lineEnd) {
  std::vector<ByteRange> gone;
  std::int64_t at = 0;
  for (const testing::RenamingLine& l : testing::kRenamingLines) {
    const auto end = at + static_cast<std::int64_t>(withMarks(l.text, "").size() + lineEnd.size());
    if (l.moves) {
      if (!gone.empty() && gone.back().end == at) {
        gone.back().end = end;
      } else {
        gone.push_back({at, end});
      }
    }
    at = end;
  }
  return gone;
}

TEST(RenameUses, TheExportOfEveryLayoutWithBothLineEnds) {
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    const std::string text = testing::renamingExport(end);
    const std::vector<ByteRange> gone = movedStretches(end);
    const UseRenaming r = renamed(text, {"szRoot", "ThingQueue", "Shadowed"}, gone);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.readError, 0);
    EXPECT_EQ(applied(text, r.insertAt, gone), testing::renamedApplication(end));
    EXPECT_EQ(r.told, testing::kRenamingTold);
    std::vector<std::string> uses;
    for (const LabelUses& u : r.uses) uses.push_back(u.told());
    EXPECT_EQ(uses, testing::kRenamingUses);
    EXPECT_TRUE(r.declaredAgain.empty());
    EXPECT_EQ(r.size, static_cast<std::int64_t>(text.size()));

    // A label the program declares again outside its data is never renamed, and is named.
    const UseRenaming again = renamed(text, {"Again", "szRoot"}, gone);
    EXPECT_EQ(again.declaredAgain, std::vector<std::string>{"Again"});
    EXPECT_EQ(again.uses[0].uses, 0);
    EXPECT_EQ(again.uses[1].uses, 18);
  }
  // Nothing to rename: the export is not read.
  EXPECT_FALSE(renamed(testing::renamingExport("\r\n"), {}).read);
}

// A program whose global szRoot is used in `code`, one line of a procedure's embedded source,
// in a procedure whose window has the control USE(szRoot): "{G}" marks what is renamed.
std::string inProcedure(const std::string& code, const std::string& window = "USE(szRoot)") {
  std::string text =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\nszRoot CSTRING(20)\r\n!!> IDENT(1)\r\n"
      "[MODULE]\r\n[COMMON]\r\nFROM ABC GENERATED\r\n[PROCEDURE]\r\nNAME P\r\n[COMMON]\r\n"
      "FROM ABC Window\r\n[EMBED]\r\nEMBED %ProcedureSetup\r\n[DEFINITION]\r\n[SOURCE]\r\n"
      "PROPERTY:BEGIN\r\nPRIORITY 4000\r\nPROPERTY:END\r\n";
  text += code + "\r\n[END]\r\n[END]\r\n[WINDOW]\r\nWindow WINDOW('P'),AT(,,100,50)\r\n";
  if (!window.empty()) text += "       ENTRY(@s20),AT(4,4)," + window + "\r\n";
  return text + "     END\r\n";
}

void expectRenamed(const std::string& marked, const std::string& window = "USE(szRoot)") {
  SCOPED_TRACE(marked);
  const std::string text = inProcedure(withMarks(marked, ""), window);
  // The window's own USE(szRoot) is a use too.
  std::string expected = inProcedure(withMarks(marked, "GLO:"), window);
  if (window == "USE(szRoot)") {
    expected.replace(expected.rfind("USE(szRoot)"), 11, "USE(GLO:szRoot)");
  }
  EXPECT_EQ(applied(text, renamed(text, {"szRoot"}).insertAt), expected);
}

TEST(RenameUses, WhatIsAUseInCode) {
  const char* const cases[] = {
      "{G}szRoot = 1",
      "{G}SZROOT = {G}szroot",  // each token keeps its own spelling
      "x = CLIP({G}szRoot) & {G}szRoot[1 : LEN({G}szRoot)]",
      "S[1:{G}szRoot] = 1",             // a slice up to it: no number runs into the name
      "SELF.szRoot = Q.szRoot",         // members
      "x = 'szRoot' & 'it''s szRoot'",  // strings
      "x = 1  ! szRoot in a comment",
      "szRoot# = 1; szRoot$ = 'a'; szRoot\" = 'b'",  // implicit variables
      "{G}szRoot.Field = 2",
      "MacroQueue:feqButton = GLOT:szRoot + szRoot:Prompt + szRootX + XszRoot",
      "x = szRoot(1)",  // a call: no variable is called
      "?{G}szRoot{PROP:Text} = ?szRoot:Prompt{PROP:Text} & ?szRoot:2",
      "x = 'a' & |\r\n{G}szRoot LONG",  // a line continued: no declaration
      "x = 0FFh + 1.5e3 + {G}szRoot",
  };
  for (const char* c : cases) expectRenamed(c);
}

TEST(RenameUses, AFieldEquateOnlyWhereItsControlGivesIt) {
  // USE(szRoot) gives the control the implicit equate ?szRoot, which the renaming changes.
  expectRenamed("SELECT(?{G}szRoot)");
  // None: ?szRoot is another control's, or nobody's.
  expectRenamed("SELECT(?szRoot)", "USE(?Other)");
  expectRenamed("SELECT(?szRoot)", "");
  // A control that names ?szRoot itself keeps it, whatever else uses szRoot.
  const std::string both = inProcedure("SELECT(?szRoot)", "USE(?szRoot)") ;
  const std::string withOther =
      both.substr(0, both.rfind("     END")) + "       STRING(@s20),USE(szRoot)\r\n     END\r\n";
  const UseRenaming r = renamed(withOther, {"szRoot"});
  EXPECT_EQ(applied(withOther, r.insertAt),
            withOther.substr(0, withOther.rfind("USE(szRoot)")) + "USE(GLO:szRoot)\r\n     END\r\n");
  // A report's control gives it as a window's does.
  const std::string report = [] {
    std::string t = inProcedure("PRINT(?szRoot)", "");
    t.replace(t.find("[WINDOW]"), 8, "[REPORT]");
    t.replace(t.find("     END"), 0, "       STRING(@s20),AT(4,4),USE(szRoot)\r\n");
    return t;
  }();
  EXPECT_EQ(applied(report, renamed(report, {"szRoot"}).insertAt).find("PRINT(?GLO:szRoot)") !=
                std::string::npos,
            true);
}

TEST(RenameUses, StructuresAndDeclarationsRenameOnlyInsideParentheses) {
  // A global named like an attribute: DEFAULT and NAME(...) outside parentheses are not it.
  const std::string text =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\nDefault LONG\r\n!!> IDENT(1)\r\n"
      "Other STRING(20),NAME('Default'),DIM(Default),DEFAULT\r\n!!> IDENT(2)\r\n"
      "[PROCEDURE]\r\nNAME P\r\n[WINDOW]\r\nWindow WINDOW('P'),AT(,,100,50),DEFAULT\r\n"
      "       BUTTON('OK'),USE(?Ok),DEFAULT,MSG('Default'),|\r\n"
      "         TIP(Default),#ORIG(Default)\r\n     END\r\n";
  // The global's own lines leave.
  const auto at = static_cast<std::int64_t>(text.find("Default LONG"));
  const std::vector<ByteRange> gone = {{at, static_cast<std::int64_t>(text.find("Other"))}};
  const UseRenaming r = renamed(text, {"Default"}, gone);
  std::string expected = text;
  expected.replace(expected.find("DIM(Default)"), 12, "DIM(GLO:Default)");
  expected.replace(expected.find("TIP(Default)"), 12, "TIP(GLO:Default)");
  expected.replace(expected.find("#ORIG(Default)"), 14, "#ORIG(GLO:Default)");
  expected.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(gone[0].end - at));
  EXPECT_EQ(applied(text, r.insertAt, gone), expected);
}

TEST(RenameUses, AProcedureOrModuleThatDeclaresTheLabelIsLeftAlone) {
  struct Case {
    const char* what;
    std::string procedure;  // the lines of a procedure after its [PROCEDURE]
    std::string told;       // "" for renamed
  };
  const std::string embed =
      "[EMBED]\r\nEMBED %ProcedureRoutines\r\n[DEFINITION]\r\n[SOURCE]\r\nPROPERTY:BEGIN\r\n"
      "PROPERTY:END\r\n";
  const std::string own = "szRoot: procedure P declares its own szRoot: its uses there are left as they are";
  const Case cases[] = {
      {"its data", "NAME P\r\n[DATA]\r\nszRoot STRING(20)\r\n!!> IDENT(9)\r\n" + embed + "szRoot = 1\r\n[END]\r\n[END]\r\n", own},
      {"a member of its PRE() group", "NAME P\r\n[DATA]\r\nLoc GROUP,PRE()\r\n!!> IDENT(8)\r\nszRoot LONG\r\n!!> IDENT(9)\r\n" + embed + "szRoot = 1\r\n[END]\r\n", own},
      {"a parameter", "NAME P\r\nPROTOTYPE '(LONG pId, <*CSTRING szRoot>)'\r\n" + embed + "szRoot = 1\r\n[END]\r\n", own},
      {"a routine", "NAME P\r\n" + embed + "szRoot = 1\r\nszRoot ROUTINE\r\n[END]\r\n", own},
      {"a reference", "NAME P\r\n" + embed + "szRoot &LONG\r\nszRoot = 1\r\n[END]\r\n", own},
      {"an equate in its source", "NAME P\r\n" + embed + "szRoot\tEQUATE(1)\r\nx = szRoot\r\n[END]\r\n", own},
      {"a structure's label", "NAME P\r\n" + embed + "x = szRoot\r\n[END]\r\n[WINDOW]\r\nszRoot WINDOW('x')\r\n END\r\n", own},
      {"statements only", "NAME P\r\n" + embed + "{G}szRoot = 1\r\nszRoot(1)\r\n  {G}szRoot += 1\r\n[END]\r\n", ""},
      {"a parameter of another name", "NAME P\r\nPARAMETERS '(CSTRING pRoot)'\r\n" + embed + "{G}szRoot = pRoot\r\n[END]\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string head = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n[PROMPTS]\r\n[PROCEDURE]\r\n";
    const std::string next = "[PROCEDURE]\r\nNAME Q\r\n" + embed + "{G}szRoot = 2\r\n[END]\r\n";
    const std::string text = head + withMarks(c.procedure + next, "");
    const UseRenaming r = renamed(text, {"szRoot"});
    EXPECT_EQ(applied(text, r.insertAt), head + withMarks(c.procedure + next, "GLO:"));
    EXPECT_EQ(r.told, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
  }
  // A module that declares it in its own source: every procedure of it, and no further.
  const std::string text =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n[MODULE]\r\n[COMMON]\r\n[EMBED]\r\n"
      "EMBED %ModuleDataSection\r\n[DEFINITION]\r\n[SOURCE]\r\nPROPERTY:BEGIN\r\nPROPERTY:END\r\n"
      "szRoot LONG\r\n[END]\r\n[END]\r\n[PROCEDURE]\r\nNAME P\r\n[EMBED]\r\n[SOURCE]\r\n"
      "szRoot = 1\r\n[END]\r\n[MODULE]\r\n[PROCEDURE]\r\nNAME Q\r\n[EMBED]\r\n[SOURCE]\r\n"
      "szRoot = 2\r\n[END]\r\n";
  const UseRenaming r = renamed(text, {"szRoot"});
  ASSERT_EQ(r.insertAt.size(), 1u);
  EXPECT_EQ(text.substr(static_cast<std::size_t>(r.insertAt[0]), 10), "szRoot = 2");
  EXPECT_EQ(r.told, std::vector<std::string>{"szRoot: the module at line 5 declares its own szRoot: "
                                             "its uses there are left as they are"});
}

TEST(RenameUses, TemplateValuesAndEmbedKeys) {
  const std::string head =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n[PROMPTS]\r\n[PROCEDURE]\r\nNAME P\r\n"
      "[PROMPTS]\r\n";
  struct Case {
    const char* prompts;
    std::vector<std::string> told;
  };
  const std::string mentions = "szRoot: procedure P: template value %X mentions szRoot: not renamed";
  const Case cases[] = {
      {"%X FIELD  ({G}szRoot)", {}},
      {"%X FIELD  (szRoot.Name)", {mentions}},
      {"%X PROCEDURE  (szRoot)", {mentions}},  // no field's value
      {"%X STRING  ('{G}szRoot')", {}},
      {"%X DEFAULT  ('ModuleQ', '{G}SZROOT', |\r\n  'Other', '{G}szRoot')", {}},
      {"%X DEFAULT  ('szRoot = 1')", {mentions}},
      {"%X DEFAULT  ('szRoot = 1', 'and szRoot')", {mentions}},  // told once
      {"%X DEFAULT  ('szRootX', 'Nombre del cliente')", {}},
      {"%X DEPEND %Control STRING TIMES 1\r\nWHEN  ('?{G}szRoot') ('szRoot = 1')", {mentions}},
      {"%X DEPEND %Control STRING TIMES 1\r\nWHEN  ('{G}szRoot') ('{G}szRoot')", {}},
      {"%X DEPEND %F FIELD TIMES 1\r\nWHEN  ('a') ({G}szRoot)", {}},
  };
  const std::string window =
      "[EMBED]\r\nEMBED %ControlEventHandling\r\n[INSTANCES]\r\nWHEN '?{G}szRoot'\r\n"
      "[INSTANCES]\r\nWHEN 'szRoot'\r\n[END]\r\n[END]\r\n[WINDOW]\r\nW WINDOW('P')\r\n"
      " ENTRY(@s20),USE({G}szRoot)\r\n END\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompts);
    const std::string marked = head + c.prompts + "\r\n" + window;
    const std::string text = withMarks(marked, "");
    const UseRenaming r = renamed(text, {"szRoot"});
    EXPECT_EQ(applied(text, r.insertAt), withMarks(marked, "GLO:"));
    std::vector<std::string> told = c.told;
    told.push_back("szRoot: procedure P: embed key 'szRoot' mentions szRoot: not renamed");
    EXPECT_EQ(r.told, told);
  }
}

// The program's own code outside its data, up to its first module or procedure.
TEST(ReadProgramDeclarations, TheProgramsOwnSource) {
  for (const char* end : {"\r\n", "\n"}) {
    const std::string text = testing::renamingExport(end);
    os::MemoryFile file(text);
    int err = -1;
    const LabelSet declared =
        ReadProgramDeclarations(file, static_cast<std::int64_t>(text.find("[PROMPTS]")), &err);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(declared.contains("RECT"));
    EXPECT_TRUE(declared.contains("again"));
    EXPECT_FALSE(declared.contains("szRoot"));    // a statement
    EXPECT_FALSE(declared.contains("Shadowed"));  // a module's
    EXPECT_FALSE(declared.contains("ExportQueue"));
  }
  Unreadable broken("[EMBED]\r\n[SOURCE]\r\nX LONG\r\n");
  int err = 0;
  ReadProgramDeclarations(broken, 0, &err);
  EXPECT_EQ(err, os::kReadFault);
}

// Lines longer than what is read at once, and lines cut where a read ends.
TEST(RenameUses, LinesAcrossTheReadsOfTheExport) {
  std::string code;
  std::string expected;
  for (int i = 0; i < 60000; ++i) {  // about 1.3 MB of code lines
    code += "x = szRoot + " + std::to_string(i) + "\r\n";
    expected += "x = GLO:szRoot + " + std::to_string(i) + "\r\n";
  }
  const std::string longLine = "y = 'a' & " + std::string(1 << 21, ' ') + "szRoot\r\n";
  const std::string text = inProcedure(code + longLine + "z = szRoot");
  const UseRenaming r = renamed(text, {"szRoot"});
  ASSERT_EQ(r.insertAt.size(), 60000u + 2u + 1u);  // the window's USE(szRoot) too
  const std::string out = applied(text, r.insertAt);
  EXPECT_NE(out.find(expected + "y = 'a' & "), std::string::npos);
  EXPECT_NE(out.find("GLO:szRoot\r\nz = GLO:szRoot\r\n"), std::string::npos);
}

// The export's lines as its reader ends them: a Ctrl-Z inside a line ends that line, one at
// the start of a line ends the text.
TEST(RenameUses, ACtrlZEndsALineOrTheText) {
  const std::string text = inProcedure("x = 'a\x1aszRoot = 1") + "\x1aszRoot = 2\r\n";
  const UseRenaming r = renamed(text, {"szRoot"});
  EXPECT_EQ(applied(text, r.insertAt),
            inProcedure("x = 'a\x1aGLO:szRoot = 1", "USE(GLO:szRoot)") + "\x1aszRoot = 2\r\n");
  EXPECT_EQ(r.size, static_cast<std::int64_t>(text.size())) << "read to the end all the same";
}

// The program's global data end where the scan ends them: a bracketed line of the export's
// own among them that does not end them ([SOURCE] here) leaves its lines data, declarations of
// the globals themselves, not the program's code declaring them again.
TEST(RenameUses, TheProgramsDataEndWhereTheScanEndsThem) {
  const std::string text =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n[SOURCE]\r\nPROPERTY:END\r\n"
      "Again LONG\r\n!!> IDENT(1)\r\nOther LIKE(Again)\r\n!!> IDENT(2)\r\n[PROMPTS]\r\n"
      "[EMBED]\r\n[SOURCE]\r\nPROPERTY:END\r\nAgain = 1\r\n[END]\r\n";
  const UseRenaming r = renamed(text, {"Again"});
  EXPECT_TRUE(r.declaredAgain.empty());
  EXPECT_EQ(r.insertAt.size(), 2u);  // Other's LIKE, the program's code
}

// Another export after this one (two concatenated): its program is not the one whose globals
// were read, and nothing of it changes.
TEST(RenameUses, AnotherExportAfterThisOneIsLeftAlone) {
  const std::string first = inProcedure("szRoot = 1");
  const std::string second = inProcedure("szRoot = 2");
  const std::string text = first + "[APPLICATION]\r\nVERSION 88\r\n" + second;
  const UseRenaming r = renamed(text, {"szRoot"});
  const std::string once = inProcedure("GLO:szRoot = 1", "USE(GLO:szRoot)");
  EXPECT_EQ(applied(text, r.insertAt), once + "[APPLICATION]\r\nVERSION 88\r\n" + second);
  const auto line = std::count(first.begin(), first.end(), '\n') + 1;
  EXPECT_EQ(r.told, std::vector<std::string>{"szRoot: line " + std::to_string(line) +
                                             " begins another [APPLICATION]: the uses from "
                                             "there on are left as they are"});
  EXPECT_EQ(renamed(first + second, {"szRoot"}).told.size(), 1u) << "another [PROGRAM] too";
}

TEST(RenameUses, AReadThatFailsIsTold) {
  Unreadable file(inProcedure("szRoot = 1"));
  EXPECT_EQ(RenameUses(file, {"szRoot"}, {}).readError, os::kReadFault);
}

TEST(ControlLineUses, TheDictionarysControlsOfAFieldNamedGloLabel) {
  struct Case {
    std::string marked;  // CR LF between lines, "{G}" where GLO: goes
  };
  const Case cases[] = {
      {"[SCREENCONTROLS]\r\n! PROMPT('Root:'),USE(?{G}szRoot:Prompt)\r\n"
       "! ENTRY(@s255),USE({G}szRoot),MSG('szRoot')\r\n[REPORTCONTROLS]\r\n"
       "! STRING(@s255),USE({G}SZROOT)\r\nszRoot CSTRING(256)\r\n!!> IDENT(3),PROMPT('szRoot')"},
      // Other labels, members, implicit equates of other controls stay.
      {"[SCREENCONTROLS]\r\n! ENTRY(@s20),USE(szRootX),#LINK(?szRoot:2),FROM(Q.szRoot)\r\n"
       "! CHECK('x'),USE(?{G}szRoot),VALUE('1','0')\r\nszRoot BYTE\r\n!!> IDENT(3)"},
      // A comment line or an attribute line is no control line, nor one after the declaration.
      {"! szRoot\r\n[SCREENCONTROLS]\r\n!!> USE(szRoot)\r\nszRoot BYTE\r\n! USE(szRoot)\r\n!!> IDENT(3)"},
      // A structure's members' control lines name their own fields.
      {"szRoot GROUP,PRE(R)\r\n!!> IDENT(3)\r\n[SCREENCONTROLS]\r\n! ENTRY(@s20),USE(R:Name),"
       "TIP({G}szRoot)\r\nName STRING(20)\r\n!!> IDENT(4)\r\n END\r\n!!> IDENT(5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const std::string text = withMarks(c.marked, "");
    std::vector<std::int64_t> at;
    for (std::size_t i : ControlLineUses(text, "szRoot")) at.push_back(static_cast<std::int64_t>(i));
    EXPECT_EQ(applied(text, at), withMarks(c.marked, "GLO:"));
  }
}

TEST(LabelUses, ToldInWords) {
  EXPECT_EQ((LabelUses{"szRoot", 12, 5, 0}).told(), "szRoot: 12 uses in 5 procedures");
  EXPECT_EQ((LabelUses{"szRoot", 1, 1, 0}).told(), "szRoot: 1 use in 1 procedure");
  EXPECT_EQ((LabelUses{"szRoot", 4, 1, 2}).told(), "szRoot: 4 uses in 1 procedure and 2 outside them");
  EXPECT_EQ((LabelUses{"szRoot", 3, 0, 3}).told(), "szRoot: 3 uses outside procedures");
  EXPECT_EQ((LabelUses{"szRoot", 0, 0, 0}).told(), "szRoot: no uses to rename");
}

}  // namespace
}  // namespace velto
