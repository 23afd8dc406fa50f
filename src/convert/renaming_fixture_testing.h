// For tests: an application export laid out as the IDE writes one (its code in embeds, windows,
// template values, procedures and modules), whose globals without a prefix leave it with their
// uses renamed. Each line says whether it leaves with a moved declaration, and "{G}" marks
// where OUTPUT.TXA gets "GLO:": the export is the lines without the marks, OUTPUT.TXA the lines
// that stay with each mark made "GLO:".
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velto::testing {

struct RenamingLine {
  // Points at a string literal, so nothing is owned or freed. It holds no line end, since the
  // functions below append the one the caller wants. A row may have several marks: "{G}szRoot AND
  // pId = 2 THEN {G}szRoot = 'x'." has two. A mention without a mark is one expected to stay as it
  // is, such as SELF.szRoot or the one in a comment. As the text is read up to its terminating
  // zero, a zero byte inside a row would cut it short.
  const char* text;
  // False unless given, so a row with text alone stays. The flag belongs to a line, not to a
  // declaration, and nothing spreads it to the neighbouring rows: szRoot needs it on seven rows,
  // from its [SCREENCONTROLS] to its attribute line, and ThingQueue on six, with its member and
  // its END. A row missed there would be left behind in the expected OUTPUT.TXA.
  bool moves = false;  // it leaves with a moved declaration
};

// Gives the second value of a row a name, so that the list reads without a bare `true`. It is set
// on 17 rows: 7 of szRoot, 6 of ThingQueue, 2 of GLO:Contador and 2 of Shadowed. None of these has
// a mark, because a line that leaves has no text in OUTPUT.TXA where a prefix could show.
inline constexpr bool kMoves = true;

// Marked: every declaration but RootCopy (which stays, its LIKE renamed). Leave the
// application: szRoot (plain, renamed), ThingQueue (plain, its members have a prefix of their
// own), GLO:Contador (EXTERNAL, which the dictionary drops), Shadowed (plain; a module declares
// its own). Stay: ExportQueue (PRE(): its members have no prefix), Students::Used (a file's
// counter), Again (the program's embedded source declares it again).
inline const std::vector<RenamingLine> kRenamingLines = {
    {"[APPLICATION]"},                                               // 1
    {"VERSION 88"},                                                  // 2
    {"PROCEDURE Main"},                                              // 3
    {"[PROJECT]"},                                                   // 4
    {"#compile \"Things_RD.clw\" -- GENERATED"},                     // 5
    {"[PROGRAM]"},                                                   // 6
    {"[COMMON]"},                                                    // 7
    {"FROM ABC ABC"},                                                // 8
    {"MODIFIED '2024/06/09' ' 9:05:06'"},                            // 9
    {"[DATA]"},                                                      // 10
    {"[SCREENCONTROLS]", kMoves},                                    // 11 szRoot
    {"! PROMPT('Root:'),USE(?szRoot:Prompt)", kMoves},               // 12
    {"! ENTRY(@s255),USE(szRoot)", kMoves},                          // 13
    {"[REPORTCONTROLS]", kMoves},                                    // 14
    {"! STRING(@s255),USE(szRoot)", kMoves},                         // 15
    {"szRoot                   CSTRING(256)", kMoves},               // 16
    {"!!> GUID('0a1b-01'),PROMPT('Root:'),HEADER('Root')", kMoves},  // 17
    {"[SCREENCONTROLS]"},                                            // 18 RootCopy
    {"! ENTRY(@s255),USE(RootCopy),MSG('szRoot'),#ORIG({G}szRoot)"},  // 19
    {"RootCopy                 LIKE({G}szRoot)"},                    // 20
    {"!!> GUID('0a1b-02')"},                                         // 21
    {"ThingQueue               QUEUE,PRE(TQ)", kMoves},              // 22 ThingQueue
    {"!!> GUID('0a1b-03')", kMoves},                                 // 23
    {"Name                       STRING(20)", kMoves},               // 24
    {"!!> GUID('0a1b-04')", kMoves},                                 // 25
    {"                         END", kMoves},                        // 26
    {"!!> GUID('0a1b-05')", kMoves},                                 // 27
    {"ExportQueue              QUEUE,PRE()"},                        // 28 ExportQueue
    {"!!> GUID('0a1b-06')"},                                         // 29
    {"ExpMonthly                 LONG"},                             // 30
    {"!!> GUID('0a1b-07')"},                                         // 31
    {"                         END"},                                // 32
    {"!!> GUID('0a1b-08')"},                                         // 33
    {"GLO:Contador             LONG,EXTERNAL,DLL(dll_mode)", kMoves},  // 34 GLO:Contador
    {"!!> GUID('0a1b-09')", kMoves},                                 // 35
    {"Students::Used           BYTE"},                               // 36 Students::Used
    {"!!> GUID('0a1b-10')"},                                         // 37
    {"Again                    LONG"},                               // 38 Again
    {"!!> GUID('0a1b-11')"},                                         // 39
    {"Shadowed                 LONG", kMoves},                       // 40 Shadowed
    {"!!> GUID('0a1b-12')", kMoves},                                 // 41
    {"[PROMPTS]"},                                                   // 42
    {"%GlobalQueueName FIELD  ({G}ThingQueue)"},                     // 43
    {"%GlobalCount LONG  (1)"},                                      // 44
    {"[EMBED]"},                                                     // 45
    {"EMBED %GlobalData"},                                           // 46
    {"[DEFINITION]"},                                                // 47
    {"[SOURCE]"},                                                    // 48
    {"PROPERTY:BEGIN"},                                              // 49
    {"PRIORITY 4000"},                                               // 50
    {"PROPERTY:END"},                                                // 51
    {"RECT                 GROUP,TYPE"},                             // 52
    {"Again                LONG"},                                   // 53 the program's again
    {"[END]"},                                                       // 54
    {"[END]"},                                                       // 55
    {"EMBED %ProgramSetup"},                                         // 56
    {"[DEFINITION]"},                                                // 57
    {"[SOURCE]"},                                                    // 58
    {"PROPERTY:BEGIN"},                                              // 59
    {"PRIORITY 5000"},                                               // 60
    {"PROPERTY:END"},                                                // 61
    {"{G}szRoot = 'C:\\'"},                                          // 62
    {"Again = 1"},                                                   // 63
    {"[END]"},                                                       // 64
    {"[END]"},                                                       // 65
    {"[MODULE]"},                                                    // 66 declares Shadowed
    {"[COMMON]"},                                                    // 67
    {"FROM ABC GENERATED"},                                          // 68
    {"[EMBED]"},                                                     // 69
    {"EMBED %ModuleDataSection"},                                    // 70
    {"[DEFINITION]"},                                                // 71
    {"[SOURCE]"},                                                    // 72
    {"PROPERTY:BEGIN"},                                              // 73
    {"PRIORITY 4000"},                                               // 74
    {"PROPERTY:END"},                                                // 75
    {"Shadowed             LONG"},                                   // 76
    {"[END]"},                                                       // 77
    {"[END]"},                                                       // 78
    {"[PROCEDURE]"},                                                 // 79
    {"NAME BrowseThings"},                                           // 80
    {"PROTOTYPE '(LONG pId)'"},                                      // 81
    {"PARAMETERS '(LONG pId)'"},                                     // 82
    {"[COMMON]"},                                                    // 83
    {"FROM ABC Window"},                                             // 84
    {"[DATA]"},                                                      // 85
    {"[SCREENCONTROLS]"},                                            // 86
    {"! ENTRY(@s20),USE(LocalName)"},                                // 87
    {"[REPORTCONTROLS]"},                                            // 88
    {"! STRING(@s20),USE(LocalName)"},                               // 89
    {"LocalName            LIKE({G}szRoot)"},                        // 90
    {"!!> GUID('0b1c-01'),PICTURE(@s20)"},                           // 91
    {"[PROMPTS]"},                                                   // 92
    {"%InputQueue FIELD  ({G}ThingQueue)"},                          // 93
    {"%RootField FIELD  ({G}szRoot)"},                               // 94
    {"%ButtonAction DEPEND %Control STRING TIMES 2"},                // 95
    {"WHEN  ('?{G}szRoot') ('No Special Action')"},                  // 96
    {"WHEN  ('?Ok') ('Call a Procedure')"},                          // 97
    {"%Names DEFAULT  ('ModuleQ', '{G}szRoot', |"},                  // 98
    {"  'Other')"},                                                  // 99
    {"%Condition DEFAULT  ('szRoot = 1')"},                          // 100 told
    {"[EMBED]"},                                                     // 101
    {"EMBED %ControlEventHandling"},                                 // 102
    {"[INSTANCES]"},                                                 // 103
    {"WHEN '?{G}szRoot'"},                                           // 104
    {"[INSTANCES]"},                                                 // 105
    {"WHEN 'Accepted'"},                                             // 106
    {"[DEFINITION]"},                                                // 107
    {"[SOURCE]"},                                                    // 108
    {"PROPERTY:BEGIN"},                                              // 109
    {"PRIORITY 4000"},                                               // 110
    {"PROPERTY:END"},                                                // 111
    {"{G}szRoot = CLIP({G}SZROOT) & '\\'  ! a comment naming szRoot"},  // 112
    {"IF {G}ThingQueue.Name = {G}szRoot THEN DO Refresh."},         // 113
    {"SELF.szRoot = Q.szRoot"},                                      // 114
    {"szRoot# = 1"},                                                 // 115
    {"{G}szRoot.Field = Shadowed"},                                  // 116
    {"IF pId = 1 OR |"},                                             // 117
    {"{G}szRoot AND pId = 2 THEN {G}szRoot = 'x'."},                 // 118
    {"?{G}szRoot{PROP:Text} = ?szRoot:Prompt{PROP:Text}"},           // 119
    {"DISPLAY(?{G}szRoot)"},                                         // 120
    {"[END]"},                                                       // 121
    {"[END]"},                                                       // 122
    {"[END]"},                                                       // 123
    {"[END]"},                                                       // 124
    {"[WINDOW]"},                                                    // 125
    {"Window WINDOW('Things'),AT(,,200,100),GRAY"},                  // 126
    {"       PROMPT('Root:'),AT(8,8),USE(?szRoot:Prompt)"},          // 127
    {"       ENTRY(@s48),AT(40,8),USE({G}szRoot),#ORIG({G}szRoot)"},  // 128
    {"       LIST,AT(8,24,180,60),USE(?List),FROM({G}ThingQueue),#FIELDS({G}ThingQueue.Name)"},
    {"     END"},                                                    // 130
    {"[PROCEDURE]"},                                                 // 131 its own szRoot
    {"NAME OwnRoot"},                                                // 132
    {"[COMMON]"},                                                    // 133
    {"FROM ABC Window"},                                             // 134
    {"[DATA]"},                                                      // 135
    {"szRoot               STRING(20)"},                             // 136
    {"!!> GUID('0b1c-02')"},                                         // 137
    {"[EMBED]"},                                                     // 138
    {"EMBED %ProcedureSetup"},                                       // 139
    {"[DEFINITION]"},                                                // 140
    {"[SOURCE]"},                                                    // 141
    {"PROPERTY:BEGIN"},                                              // 142
    {"PRIORITY 4000"},                                               // 143
    {"PROPERTY:END"},                                                // 144
    {"szRoot = 'local'"},                                            // 145
    {"{G}ThingQueue.Name = szRoot"},                                 // 146
    {"[END]"},                                                       // 147
    {"[END]"},                                                       // 148
    {"[PROCEDURE]"},                                                 // 149 szRoot a parameter
    {"NAME TakesRoot"},                                              // 150
    {"PROTOTYPE '(*CSTRING szRoot)'"},                               // 151
    {"PARAMETERS '(*CSTRING szRoot)'"},                              // 152
    {"[COMMON]"},                                                    // 153
    {"FROM ABC Source"},                                             // 154
    {"[EMBED]"},                                                     // 155
    {"EMBED %ProcessedCode"},                                        // 156
    {"[DEFINITION]"},                                                // 157
    {"[SOURCE]"},                                                    // 158
    {"PROPERTY:BEGIN"},                                              // 159
    {"PRIORITY 4000"},                                               // 160
    {"PROPERTY:END"},                                                // 161
    {"szRoot = {G}ThingQueue.Name"},                                 // 162
    {"[END]"},                                                       // 163
    {"[END]"},                                                       // 164
    {"[MODULE]"},                                                    // 165
    {"[COMMON]"},                                                    // 166
    {"FROM ABC GENERATED"},                                          // 167
    {"[PROCEDURE]"},                                                 // 168
    {"NAME Other"},                                                  // 169
    {"[COMMON]"},                                                    // 170
    {"FROM ABC Window"},                                             // 171
    {"[EMBED]"},                                                     // 172
    {"EMBED %WindowManagerMethodCodeSection"},                       // 173
    {"[INSTANCES]"},                                                 // 174
    {"WHEN 'Init'"},                                                 // 175
    {"[DEFINITION]"},                                                // 176
    {"[SOURCE]"},                                                    // 177
    {"PROPERTY:BEGIN"},                                              // 178
    {"PRIORITY 5000"},                                               // 179
    {"PROPERTY:END"},                                                // 180
    {"{G}Shadowed = {G}Shadowed + 1"},                               // 181
    {"SELECT(?szRoot)"},                                             // 182 no USE(szRoot) here
    {"[END]"},                                                       // 183
    {"[END]"},                                                       // 184
    {"[END]"},                                                       // 185
    {"[WINDOW]"},                                                    // 186
    {"Window WINDOW('Other'),AT(,,100,50)"},                         // 187
    {"       STRING(@s20),AT(4,4),USE(?String1)"},                   // 188
    {"     END"},                                                    // 189
};

// The labels of the declarations marked.
inline const std::set<std::string> kRenamingMarked = {
    "szRoot", "ThingQueue", "ExportQueue", "GLO:Contador", "Students::Used", "Again", "Shadowed"};

// What is told of the places left as they are, in file order.
inline const std::vector<std::string> kRenamingTold = {
    "Shadowed: the module at line 66 declares its own Shadowed: its uses there are left as they "
    "are",
    "szRoot: procedure BrowseThings: template value %Condition mentions szRoot: not renamed",
    "szRoot: procedure OwnRoot declares its own szRoot: its uses there are left as they are",
    "szRoot: procedure TakesRoot declares its own szRoot: its uses there are left as they are",
};

// And the uses renamed, as --check tells them, in the list's order.
inline const std::vector<std::string> kRenamingUses = {
    "szRoot: 18 uses in 1 procedure and 3 outside them",
    "ThingQueue: 7 uses in 3 procedures and 1 outside them",
    "Shadowed: 2 uses in 1 procedure",
};

// What the judging tells of each marked declaration, in the list's order.
inline const std::vector<std::string> kRenamingFindings = {
    "szRoot: will be declared GLO:szRoot; its uses are renamed in OUTPUT.TXA",
    "ThingQueue: will be declared GLO:ThingQueue; its uses are renamed in OUTPUT.TXA",
    "ExportQueue: will be declared GLO:ExportQueue",
    "ExportQueue: has no prefix of its own for its members",
    "GLO:Contador: is EXTERNAL: the dictionary declares it external only where the application "
    "asks for external global data",
    "Students::Used: will be declared GLO:Students::Used",
    "Students::Used: is the usage counter of file Students",
    "Again: will be declared GLO:Again",
    "Again: is declared again in the program's embedded source",
    "Shadowed: will be declared GLO:Shadowed; its uses are renamed in OUTPUT.TXA",
};

// A line without its marks, or with each made `prefix`.
inline std::string withMarks(std::string_view line, std::string_view prefix) {
  // A new string is built and the row is left untouched, so the same row can be expanded once
  // without a prefix and once with GLO:. The result holds its own copy of the bytes and does not
  // depend on `line` or `prefix` after the call.
  std::string out;
  // The loop header has no step because the step differs: three bytes over a mark, one over
  // anything else. Both branches move `i` forward, which is what ends the loop. An empty line
  // never enters it and gives an empty string.
  for (std::size_t i = 0; i < line.size();) {
    // All three bytes are compared, because a brace alone is no mark: Clarion code uses braces for
    // properties. In "?{G}szRoot{PROP:Text}" the first brace starts a mark, while the second gives
    // "{PR" and is copied as text. Near the end of the line substr returns fewer than three bytes,
    // which compare unequal, so no separate length check is needed; `i` is below the size here, so
    // substr does not throw.
    if (line.substr(i, 3) == "{G}") {
      // With an empty prefix this adds nothing and the mark just disappears, which is how the
      // export's own text comes about. What is appended goes to `out` and is not searched again,
      // so a prefix that held "{G}" itself would not be expanded.
      out.append(prefix);
      // Skips the whole mark, so that its "G}" is not copied after the prefix. It cannot go past
      // the end of the line, since the three bytes have just been matched.
      i += 3;
    } else {
      // Copies one byte as it stands and moves on. The label after a mark comes through here, so
      // its case is kept: "CLIP({G}SZROOT)" becomes "CLIP(GLO:SZROOT)", not the spelling of the
      // declaration.
      out.push_back(line[i++]);
    }
  }
  // The length changes by the prefix's size less 3 for each mark. A row with two marks is thus 6
  // bytes shorter in the export and 2 bytes longer in OUTPUT.TXA than it is written in the list.
  return out;
}

// The export, each line ended by `lineEnd`.
inline std::string renamingExport(std::string_view lineEnd) {
  // `moves` plays no part here: the export is the state before anything leaves, so it has all 189
  // rows, the moved declarations included.
  std::string out;
  // append returns `out`, so the chained call puts the line end straight after the row's text. The
  // bytes are copied, so the temporary string from withMarks may go at the end of the statement.
  // The row "{G}szRoot = 'C:\\'" comes out as szRoot = 'C:\' because the doubled backslash is one
  // character in the literal.
  for (const RenamingLine& l : kRenamingLines) out.append(withMarks(l.text, "")).append(lineEnd);
  // The last line is ended like the others, so the text closes with `lineEnd`. An empty `lineEnd`
  // would run all the rows together into one line.
  return out;
}

// OUTPUT.TXA: the lines that stay, each mark made GLO:.
inline std::string renamedApplication(std::string_view lineEnd) {
  // Built from the same rows as renamingExport, so the two texts can differ only in the rows left
  // out and in the marks. Compare them with the same `lineEnd`, or each line would differ.
  std::string out;
  // Rows are taken in list order and nothing is put in for those that leave: the expected file has
  // the remaining lines in the order the export had them.
  for (const RenamingLine& l : kRenamingLines) {
    // A moved row is skipped together with its line end, so no blank line is left in its place:
    // after [DATA] comes the [SCREENCONTROLS] of RootCopy directly, the seven rows of szRoot
    // between them being gone. In a row that stays, LIKE({G}szRoot) becomes LIKE(GLO:szRoot). The
    // prefix is written here with its colon, which kGlobalPrefix does not include.
    if (!l.moves) out.append(withMarks(l.text, "GLO:")).append(lineEnd);
  }
  // Of the 189 rows 17 move, which leaves 172 lines. The 27 marks are all in these, so together
  // they hold 27 added prefixes of 4 bytes, 108 bytes more than the same lines have in the export.
  return out;
}

}  // namespace velto::testing
