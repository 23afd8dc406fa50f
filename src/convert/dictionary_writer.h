// The writer of the dictionary text export: the data file `globales`, whose record holds the
// marked declarations of the item list as its fields, in the list's order; and after it a
// Global table for each other prefix the marked labels carry (field_place.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/application_export.h"
#include "convert/declaration_judging.h"
#include "text/item_list.h"
#include "text/line_file.h"
#include "text/replacement_file.h"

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

// Told of every entry that has a finding as soon as the writer has copied it, in the order of
// OUTPUT.TXD: its position, its label (as labelAt gives it) and its findings, as the marks
// stood when the export began. Nearly every entry has none and is not told. A reader that
// reports what is written does so without a judging of its own. It may use the list, but not
// change it; the label's view lasts until it next does.
using EntryTold = std::function<void(std::int32_t position, std::string_view label,
                                     const std::vector<Finding>& findings)>;

// Empties `Output` and writes the export: the opening lines, `globales` with every entry whose
// mark is "SI" (all of its lines) that goes to no other table, then each other table with its
// entries; then writes out what is buffered. A label GLO:NAME or P:NAME is written NAME, the
// rest of the entry byte for byte, but for two things the dictionary wants otherwise: a plain
// label's own control lines name the global GLO:LABEL (ControlLineUses), and a naming line's
// EXTERNAL and DLL attributes go (ExternalAttributes). INDICE is the caller's position index,
// which the loop runs through the list. IDENTS is the number the scan would have given next:
// the other tables take it and the numbers after it, so that no IDENT of the export is used
// twice. The texts go from the list to the file directly: the item buffer is left as it was.
// What each entry comes to is `judging`'s, the scan's of the list (declaration_judging.h);
// without one, each entry is judged as it is written.
WriteResult WriteDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                            std::int32_t IDENTS, const Judging* judging = nullptr,
                            const EntryTold& told = {});

// What an export came to, for each program to report in its own way.
struct ExportResult {
  enum class Failure {
    kNone,
    kWrite,       // OUTPUT.TXD could not be written (or closed): errorCode says why
    kSourceRead,     // the application export could not be read again for the texts
    kSourceChanged,  // a marked text is no longer in the export as it was read
    kApplicationWrite,  // OUTPUT.TXA could not be made: neither file was replaced
    // OUTPUT.TXD was replaced, then OUTPUT.TXA could not be put in place: it is left as it
    // was, and no longer goes with OUTPUT.TXD
    kApplicationLeftOld,
  };
  Failure failure = Failure::kNone;
  int errorCode = 0;
  // The file the failure concerns, as messages call it: Output's name (LineFile::name) for a
  // write, the name the list's source was taken with for its texts, the application export's
  // for its own.
  std::string fileName;
  // Of a move that wrote OUTPUT.TXA: the places where uses of the globals renamed were left as
  // they are, for the user to check ("szRoot: procedure P declares its own szRoot: ...").
  std::vector<std::string> usesToCheck;
  bool failed() const { return failure != Failure::kNone; }
};

// Whether the marked declarations still stand in `source`, the export the list was read from,
// as the list read them (an export saved anew under its name is taken as it is now, as
// ExportDictionary takes it): what a front makes sure of before it asks the user anything
// about them, so that a changed export is told at once. None, or kSourceChanged or
// kSourceRead; nothing is written. ExportDictionary checks again as it writes.
ExportResult CheckMarkedSource(MiQueue& queue, LineFile& source);

// Where the application export without the moved declarations goes, for an export that
// writes it beside OUTPUT.TXD.
struct ApplicationOutput {
  ReplacementFile* file = nullptr;  // null: no application export
  // The export the list was read from, open: OUTPUT.TXA is made from its bytes, and it is
  // closed before OUTPUT.TXA takes its place (it may be that very file).
  LineFile* source = nullptr;
  grammar::DataSection data;  // where the scan found the global data in it
};

// The whole export: WriteDictionary, then `Output` closed, and what failed first. A close
// that cannot write out what is left, or put the new file in place, is a failed write; after
// any failure a file on the disk is left as it was. How: Output.EMPTY() writes into a new file
// beside OUTPUT.TXD, which the close syncs and moves over it in one step (the replacement in
// os/os_file.h: createReplacement, replaceWith).
// With `application`, OUTPUT.TXA too: the export less the declarations that leave the
// application (DeclarationsLeavingApplication). It is begun before anything is written, so
// that one that may not be written is refused while both files are as they were; both new
// files are written and on the disk before either replaces its old one; OUTPUT.TXD moves
// first. Where `judging` does not know what the program's code declares, it is read for
// OUTPUT.TXA.
ExportResult ExportDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                              std::int32_t IDENTS, const Judging* judging = nullptr,
                              const EntryTold& told = {},
                              const ApplicationOutput& application = {});

}  // namespace velto
