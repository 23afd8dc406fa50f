// For tests: the lines every dictionary export begins and ends with, spelt out here byte for
// byte rather than taken from the writer, so that a changed space shows.
#pragma once

#include <string>
#include <vector>

namespace velto::testing {

inline const std::string kExportOpening =
    "[DICTIONARY]\r\n"
    "VERSION '1.0'\r\n"
    "CREATED '28 MAR 2013' ' 1:58:26PM'\r\n"
    "MODIFIED '28 MAR 2013' ' 1:59:26PM'\r\n"
    "\r\n"
    "[FILES]\r\n"
    "\r\n"
    "globales FILE,DRIVER('TOPSPEED'),PRE(GLO),CREATE,THREAD\r\n"
    "!!> IDENT(2),USAGE(Global)\r\n"
    "Record" + std::string(19, ' ') + "RECORD\r\n";

inline const std::string kExportClosing =
    std::string(38, ' ') + "END\r\n" + std::string(34, ' ') + "END\r\n";

// An export whose lines run far past a record: an attribute line of 1,177 characters, and two
// labels of 100,000, one of them moved (GLO:) and one the dictionary cannot take as it is
// (no prefix, a class for its type), as the IDE writes such declarations.
struct LongLinesExport {
  std::string attributes = "!!> IDENT(5),INITIAL('" + std::string(1103, 'Z') +
                           "'),PROMPT('&Nombre:'),HEADER('Nombre'),PICTURE(@s20)";
  std::string movedLabel = "GLO:" + std::string(99996, 'L');
  std::string keptLabel = "s" + std::string(99999, 'z');
  std::vector<std::string> lines = {
      "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]",
      "[SCREENCONTROLS]", "! PROMPT('&Nombre:'),USE(?GLO:Nombre:Prompt)",
      "! ENTRY(@s20),USE(GLO:Nombre)", "GLO:Nombre               STRING(1103)", attributes,
      movedLabel + " LONG", "!!> IDENT(6)",
      keptLabel + " CriticalSection", "!!> IDENT(7)",
      "[PROMPTS]", "%GlobalData DEFAULT  ()"};

  std::string text(const char* end = "\r\n") const {
    std::string out;
    for (const std::string& line : lines) out += line + end;
    return out;
  }
  // OUTPUT.TXD of all three, every line whole.
  std::string dictionary() const {
    std::string renumbered = attributes;
    renumbered[10] = '3';
    return kExportOpening +
           "[SCREENCONTROLS]\r\n! PROMPT('&Nombre:'),USE(?GLO:Nombre:Prompt)\r\n"
           "! ENTRY(@s20),USE(GLO:Nombre)\r\nNombre               STRING(1103)\r\n" +
           renumbered + "\r\n" + movedLabel.substr(4) + " LONG\r\n!!> IDENT(4)\r\n" +
           keptLabel + " CriticalSection\r\n!!> IDENT(5)\r\n" + kExportClosing;
  }
  // OUTPUT.TXA after all three were marked: the two that moved are gone, whole.
  std::string application(const char* end = "\r\n") const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i < 4 || i > 10) out += lines[i] + end;
    }
    return out;
  }
  std::vector<std::string> findings() const {
    return {keptLabel + ": will be declared GLO:" + keptLabel,
            keptLabel + ": has type CriticalSection, not a dictionary type"};
  }
};

}  // namespace velto::testing
