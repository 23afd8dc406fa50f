// The writer of the dictionary text export: one data file, `globales`, whose record holds the
// marked declarations of the item list as its fields, in the list's order.
#pragma once

#include <cstdint>

#include "text/item_list.h"
#include "text/line_file.h"

namespace velto {

// What writing the export came to. The writer tells nobody: its caller reports a failure,
// naming the file it opened.
struct WriteResult {
  // 0, or the error code of the first write that failed; writing stopped there.
  int errorCode = 0;
  // Whether it was the export read again for its texts that failed, not OUTPUT.TXD.
  bool sourceFailed = false;

  bool failed() const { return errorCode != 0; }
};

// Empties `Output` and writes the export: the opening lines, every entry whose mark is "SI"
// (all of its lines), the closing lines; then writes out what is buffered. INDICE is the
// caller's position index, which the loop runs through the list. The texts go from the list
// to the file directly: the item buffer is left as it was.
WriteResult WriteDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE);

// What an export came to, for each program to report in its own way.
struct ExportResult {
  enum class Failure {
    kNone,
    kWrite,       // OUTPUT.TXD could not be written (or closed): errorCode says why
    kSourceRead,     // the application export could not be read again for the texts
    kSourceChanged,  // a marked text is no longer in the export as it was read
  };
  Failure failure = Failure::kNone;
  int errorCode = 0;
  bool failed() const { return failure != Failure::kNone; }
};

// The whole export: WriteDictionary, then `Output` closed, and what failed first. A close
// that cannot write out what is left, or put the new file in place, is a failed write; after
// any failure a file on the disk is left as it was. How: Output.EMPTY() writes into a new file
// beside OUTPUT.TXD, which the close syncs and moves over it in one step (the replacement in
// os/os_file.h: createReplacement, replaceWith).
ExportResult ExportDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE);

}  // namespace velto
