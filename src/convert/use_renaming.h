// The uses of the globals that leave the application under another name than the one its code
// uses: a declaration with a plain label (szRoot) becomes a field of `globales`, which the
// generator declares as GLO:szRoot, so every use of szRoot in the application's code becomes
// GLO:szRoot in OUTPUT.TXA, and nothing else changes.
//
// The export is read as the IDE lays out its code: the embedded source ([SOURCE] after its
// PROPERTY:END, up to its [END]), the window and report structures, the control lines ("!"
// lines of [SCREENCONTROLS] and [REPORTCONTROLS]) and the declaration lines of every [DATA]
// after their labels, the template values of [PROMPTS] and the keys of [EMBED]. A use is a name
// token equal to the label, case ignored, that is not a member (after "."), an implicit
// variable (followed by "#", "$" or '"'), a call or an attribute (followed by "(": a variable
// is never called), in a string or in a comment; in a structure or a declaration, where a
// word outside parentheses is a type, a control or an attribute, only a token inside them is.
// A field equate ?szRoot changes only where the control USE(szRoot) gives it. A procedure or a
// module that declares the label itself is left alone. Whatever is not changed for certain is
// told, one line each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/field_names.h"
#include "os/os_file.h"
#include "text/byte_range.h"

namespace velto {

// What goes before each use: the prefix of `globales` and its colon.
inline constexpr std::string_view kRenamePrefix = "GLO:";

// The labels the program's own code declares outside its [DATA] (its embedded source and
// structures), read from `from` (where the global data end) up to its first module or
// procedure. A global of such a label cannot leave: the program would declare it twice. A read
// that fails ends it, with what was found so far and the error in `*error`.
LabelSet ReadProgramDeclarations(os::File& source, std::int64_t from, int* error);

// How many uses of one label are renamed, and where.
struct LabelUses {
  std::string label;
  std::int64_t uses = 0;
  std::int64_t procedures = 0;  // procedures with at least one
  std::int64_t outside = 0;     // uses outside every procedure (the program's, a module's)
  // "szRoot: 12 uses in 5 procedures", "and 2 outside them" when there are any.
  std::string told() const;
};

// What the renaming found in one reading of the export.
struct UseRenaming {
  bool read = false;  // false: nothing to rename, the export was not read for it
  // Where kRenamePrefix goes, in the export's bytes, ascending.
  std::vector<std::int64_t> insertAt;
  // The places left as they were for the user to check, in file order: "LABEL: PLACE: ...".
  std::vector<std::string> told;
  std::vector<LabelUses> uses;  // one for each label given, in that order
  // Of the labels given, those the program's own code declares again (which the judging
  // should have kept in the application): their uses are not renamed.
  std::vector<std::string> declaredAgain;
  // The check and the size of every byte read, for whoever reads the export again to make
  // sure it is the same.
  std::uint64_t check = 0;
  std::int64_t size = 0;
  int readError = 0;  // the disk refused a read: nothing above is whole
};

// Reads `source` once, from its first byte, and finds the uses of `labels` (plain labels, no
// two alike, case ignored) to rename, passing over the stretches `leftOut` (whole lines, in
// file order), which OUTPUT.TXA leaves out. The program is the one whose "[PROGRAM]" line
// begins at `program`, where the scan found the header of the global data: what comes before
// it (a header that led to no data) is no code of it, and is left alone.
UseRenaming RenameUses(os::File& source, const std::vector<std::string>& labels,
                       const std::vector<ByteRange>& leftOut, std::int64_t program = 0);

// For OUTPUT.TXD: where kRenamePrefix goes in a declaration's own control lines (the "!" lines
// of its [SCREENCONTROLS] and [REPORTCONTROLS] blocks; `text` is its lines joined by CR LF),
// for its plain label `label`: every use, and the field equates ?LABEL and ?LABEL:Prompt,
// which the dictionary's controls of a field named GLO:LABEL have. Offsets of `text`, ascending.
std::vector<std::size_t> ControlLineUses(std::string_view text, std::string_view label);

}  // namespace velto
