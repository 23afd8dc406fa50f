// The scan that turns an application text export into the list of its global declarations.
//
// It reads the export once from its first line, finds the program's global data (after the
// header lines "[PROGRAM]", "[COMMON]", "FROM ABC ABC" or "FROM Clarion Clarion", any further
// lines of that common part, and "[DATA]"; up to the next section of the export: "[PROMPTS]",
// "[EMBED]", "[END]", "[MODULE]", ...), and appends one unmarked entry per declaration, its
// IDENT(n) attributes renumbered from 3 in file order. A structure (GROUP, QUEUE, ...) with
// its members and its END is one entry. An entry keeps all of its lines, however many, each
// whole however long (a renumbered one grows by its number as much as it needs).
#pragma once

#include <cstdint>
#include <type_traits>

#include "convert/application_export.h"
#include "text/item_list.h"
#include "text/line_file.h"

namespace velto {

// What the selection procedure keeps of the scan besides the list.
struct ScanState {
  std::uint8_t FIN = 0;      // 1 once a section line ("[PROMPTS]", "[EMBED]", ...) ended the data
  std::int32_t IDENTS = 0;   // the number the next renumbered line receives
  std::uint8_t PRIMERO = 0;  // 1 when the next data line begins an item
  bool dataFound = false;    // the header lines were found (set by every scan)
  int readError = 0;         // the disk refused a read, which ended the scan there (0: none)
  DataSection data;          // where the global data stand in the file, once found
  // Given: whether the texts kept by place get the checksum an export checks them by. Only
  // a list that is never exported does without (txa2txd --list).
  bool forExport = true;
};

// Called after every data line and once at the end, so a window can show the list growing.
// Does not own what it calls; a default one does nothing and costs a test of a null pointer.
class Redisplay {
 public:
  Redisplay() = default;
  Redisplay(void (*fn)(void*), void* context) : fn_(fn), context_(context) {}
  // Any callable that outlives the scan, e.g. a lambda held in a local variable.
  template <typename F,
            typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, Redisplay>>>
  explicit Redisplay(F& callable)
      : fn_([](void* c) { (*static_cast<F*>(c))(); }),
        context_(const_cast<void*>(static_cast<const void*>(&callable))) {}

  void operator()() const {
    if (fn_) fn_(context_);
  }

 private:
  void (*fn_)(void*) = nullptr;
  void* context_ = nullptr;
};

// Runs the scan over `ArchivoTXA` (open; its record is the line read) into `queue`.
// Empties the list first and uses the list's item buffer to build each entry. Reports
// nothing: a file without a global data section gives an empty list, and a read that fails
// ends the scan with what was read so far and its error in `state.readError`.
void ExtractGlobals(LineFile& ArchivoTXA, MiQueue& queue, ScanState& state,
                    Redisplay redisplay = {});

}  // namespace velto
