// For tests: global declarations as real exports label and type them, each followed by what
// OUTPUT.TXD makes of it and what the user is told.
#pragma once

#include <string>
#include <vector>

namespace velto::testing {

struct NamedDeclaration {
  std::string lines;    // as the export has them, CR LF between, the attribute line last
  std::string written;  // as OUTPUT.TXD holds them, its IDENTs renumbered in this order from 3
  std::string table;    // "" for globales, else the prefix as the label spells it
  std::vector<std::string> findings;  // "LABEL: FINDING", what --check prints for it
};

// In file order. Every entry has one IDENT line per line of its own that holds one, numbered
// from 1 in the export and from 3 in OUTPUT.TXD.
inline const std::vector<NamedDeclaration> kNamedDeclarations = {
    {"[SCREENCONTROLS]\r\n! PROMPT('Pathname:'),USE(?GLO:Pathname:Prompt)\r\n"
     "! ENTRY(@s255),USE(GLO:Pathname)\r\n"
     "GLO:Pathname             STRING(255)\r\n!!> IDENT(1),PROMPT('Pathname:'),PICTURE(@s255)",
     "[SCREENCONTROLS]\r\n! PROMPT('Pathname:'),USE(?GLO:Pathname:Prompt)\r\n"
     "! ENTRY(@s255),USE(GLO:Pathname)\r\n"
     "Pathname             STRING(255)\r\n!!> IDENT(3),PROMPT('Pathname:'),PICTURE(@s255)",
     "",
     {}},
    {"Glo:SliderPos            LONG\r\n!!> IDENT(2)", "SliderPos            LONG\r\n!!> IDENT(4)",
     "", {}},
    {"glo:szNull CSTRING(2)\r\n!!> IDENT(3)", "szNull CSTRING(2)\r\n!!> IDENT(5)", "", {}},
    // Longer than the 20 characters of a row.
    {"GLO:NombreDelClienteActual STRING(60)\r\n!!> IDENT(4)",
     "NombreDelClienteActual STRING(60)\r\n!!> IDENT(6)", "", {}},
    {"glot:CustName            STRING(40)\r\n!!> IDENT(5)",
     "CustName            STRING(40)\r\n!!> IDENT(7)", "glot", {}},
    // A structure: its head loses the prefix, its members keep their labels, GLO: or not.
    {"GLO:EditorQueue          QUEUE,PRE(EQ)\r\n!!> IDENT(6)\r\n"
     "Line                       STRING(200)\r\n!!> IDENT(7)\r\n"
     "GLO:Inner                  LONG\r\n!!> IDENT(8)\r\n"
     "                         END\r\n!!> IDENT(9)",
     "EditorQueue          QUEUE,PRE(EQ)\r\n!!> IDENT(8)\r\n"
     "Line                       STRING(200)\r\n!!> IDENT(9)\r\n"
     "GLO:Inner                  LONG\r\n!!> IDENT(10)\r\n"
     "                         END\r\n!!> IDENT(11)",
     "", {}},
    {"GLOT:CustNo              LONG\r\n!!> IDENT(10)", "CustNo              LONG\r\n!!> IDENT(12)",
     "GLOT", {}},
    {"ALQ:Count LONG\r\n!!> IDENT(11)", "Count LONG\r\n!!> IDENT(13)", "ALQ", {}},
    {"szRoot                   CSTRING(260)\r\n!!> IDENT(12)",
     "szRoot                   CSTRING(260)\r\n!!> IDENT(14)", "",
     {"szRoot: will be declared GLO:szRoot; its uses are renamed in OUTPUT.TXA"}},
    {"Students::Used           BYTE\r\n!!> IDENT(13)",
     "Students::Used           BYTE\r\n!!> IDENT(15)", "",
     {"Students::Used: will be declared GLO:Students::Used",
      "Students::Used: is the usage counter of file Students"}},
    {"AppFrameRef              &WINDOW\r\n!!> IDENT(14)",
     "AppFrameRef              &WINDOW\r\n!!> IDENT(16)", "",
     {"AppFrameRef: will be declared GLO:AppFrameRef", "AppFrameRef: is a reference (&WINDOW)"}},
    {"cs                       CriticalSection\r\n!!> IDENT(15)",
     "cs                       CriticalSection\r\n!!> IDENT(17)", "",
     {"cs: will be declared GLO:cs", "cs: has type CriticalSection, not a dictionary type"}},
    {"glo:bInstallOnExit       BOOL\r\n!!> IDENT(16)",
     "bInstallOnExit       BOOL\r\n!!> IDENT(18)", "",
     {"glo:bInstallOnExit: has type BOOL, not a dictionary type"}},
    // Without members.
    {"GLO:EditorQueue2 QUEUE(EditorQueueType),PRE(EQ2)\r\n!!> IDENT(17)\r\n"
     "                         END\r\n!!> IDENT(18)",
     "EditorQueue2 QUEUE(EditorQueueType),PRE(EQ2)\r\n!!> IDENT(19)\r\n"
     "                         END\r\n!!> IDENT(20)",
     "",
     {"GLO:EditorQueue2: is derived from EditorQueueType"}},
    {"GLO:X                    LONG\r\n!!> IDENT(19)", "X                    LONG\r\n!!> IDENT(21)",
     "", {"GLO:X: is a second field X in globales"}},
    {"X                        LONG\r\n!!> IDENT(20)",
     "X                        LONG\r\n!!> IDENT(22)", "",
     {"X: will be declared GLO:X", "X: is a second field X in globales"}},
};

// The number the scan gives next after the declarations above: the first table of a prefix
// takes it.
inline constexpr int kNamedNextIdent = 23;

// The export that holds them, with its header.
inline std::string namedExport() {
  std::string text = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  for (const NamedDeclaration& d : kNamedDeclarations) text += d.lines + "\r\n";
  return text + "[PROMPTS]\r\n";
}

}  // namespace velto::testing
