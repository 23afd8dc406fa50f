// OUTPUT.TXA: the application export as the IDE would write it once the globals that moved into
// the dictionary were deleted from the application by hand. Every other byte stays as it is:
// the other declarations with their own IDENTs or GUIDs, the line ends, the other parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/field_names.h"
#include "convert/use_renaming.h"
#include "os/os_file.h"
#include "text/byte_range.h"
#include "text/item_list.h"
#include "text/replacement_file.h"

namespace velto {

// Where the scan found the program's global data: the "[DATA]" line (from its first byte to
// the first byte of the line after it) and where the line that ends the data begins, or the
// end of the file when no line did; and where the "[PROGRAM]" line of its header begins. No
// data section: `line.at` < 0.
struct DataSection {
  ByteRange line{-1, -1};
  std::int64_t end = -1;
  std::int64_t program = 0;
  bool found() const { return line.at >= 0; }
};

// The marked entries of `queue` that leave the application: those OUTPUT.TXD declares under
// the very name the application gives them (a label PREFIX:NAME), or as GLO:LABEL for a plain
// label, whose uses the application then gets renamed; and that no finding keeps there
// (LeavesApplication). One the dictionary may not declare as it stands stays where it is: the
// user has been told of each. `declaredInProgram` as for the judging (field_names.h).
struct Leaving {
  std::vector<std::int32_t> positions;  // in the list's order
  std::vector<std::string> renamed;     // the plain labels among them, in the same order
};
Leaving DeclarationsLeavingApplication(MiQueue& queue, const LabelSet* declaredInProgram = nullptr);

// What the application export leaves out: the declarations' stretches in file order (given in
// any order, as a sorted list has them), joined where they touch, and the "[DATA]" line with
// them when they take out every byte between it and the end of the data, as the IDE writes a
// program without global data.
std::vector<ByteRange> StretchesLeftOut(std::vector<ByteRange> declarations,
                                        const DataSection& data);

// What copying came to: the first error of each side, 0 when none.
struct CopyResult {
  int readError = 0;
  int writeError = 0;
  // A stretch left out did not begin or end where a line does, or lay beyond the end: the
  // file is no longer the one it was found in.
  bool changed = false;
  bool failed() const { return readError != 0 || writeError != 0 || changed; }
};

// OUTPUT.TXA as it will be made from `source`, where the scan found the global data `data`:
// what leaves, the stretches left out, and the uses of the plain labels renamed, for which the
// export is read once more (only when some plain label leaves).
struct ApplicationPlan {
  Leaving leaving;
  std::vector<ByteRange> leftOut;
  UseRenaming renaming;
};
ApplicationPlan PlanApplication(MiQueue& queue, os::File& source, const DataSection& data,
                                const LabelSet* declaredInProgram = nullptr);

// Appends `source` as it is now, less `leftOut` (in file order, not overlapping, as
// StretchesLeftOut gives them) and with kRenamePrefix before each use `renaming` found, to
// `to`. The export must be the one the renaming read, byte for byte, or it has `changed`.
CopyResult CopyWithout(os::File& source, const std::vector<ByteRange>& leftOut,
                       ReplacementFile& to, const UseRenaming* renaming = nullptr);
// The same, handing the bytes to `append` (0, or the error that ends the copy).
CopyResult CopyWithout(os::File& source, const std::vector<ByteRange>& leftOut,
                       const UseRenaming* renaming,
                       const std::function<int(std::string_view)>& append);

}  // namespace velto
