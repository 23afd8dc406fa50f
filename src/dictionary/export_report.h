// What an export into the dictionary's Output came to, told as the error manager tells a
// file's failure: the message, the file it names and why. Each program shows it its own way:
// txa2txd as a line on stderr and its exit status, the selection window as a notice over it.
#pragma once

#include <optional>
#include <string>

#include "classlib/error_class.h"
#include "convert/dictionary_writer.h"

namespace velto {

struct ExportReport {
  FileMessage message;
  std::string fileName;  // Output as opened, or the application export its texts came from
  int errorCode;
};

// None for an export that succeeded. The files are named as their managers name them; outside
// DctInit..DctKill, "OUTPUT.TXD" and an empty name for the application export.
std::optional<ExportReport> reportOf(const ExportResult& result);

}  // namespace velto
