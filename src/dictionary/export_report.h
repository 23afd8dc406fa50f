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
  std::string fileName;  // the file the result names (ExportResult::fileName)
  int errorCode;
};

// None for an export that succeeded.
std::optional<ExportReport> reportOf(const ExportResult& result);

}  // namespace velto
