// For tests: the lines every dictionary export begins and ends with, spelt out here byte for
// byte rather than taken from the writer, so that a changed space shows.
#pragma once

#include <string>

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

}  // namespace velto::testing
