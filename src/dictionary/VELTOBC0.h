// The dictionary module: the two line files of velto, their file and relation managers, and
// their life from DctInit to DctKill.
//
// ArchivoTXA is the chosen application text export (read only in practice, opened shared);
// Output is OUTPUT.TXD (others may read it while we write), opened by the output rule of
// os/output_file.h. Each thread has its own instance
// of both files and of their managers. The Access_ and Relate_ references are null outside
// DctInit..DctKill.
#pragma once

#include <string>

#include "classlib/file_manager.h"
#include "os/module_tls.h"
#include "text/fixed_text.h"
#include "text/line_file.h"

namespace velto {

// The path of the chosen export, whole: a path cut short would open another file. Blank
// (empty) until the user chooses one. It is the input's name unless SetArchivoTXAName gives
// another source.
extern LongText NOMBREARCHIVO1;

extern thread_local LineFile::Record TXA_DATO VELTO_MODULE_TLS;
extern thread_local LineFile ArchivoTXA VELTO_MODULE_TLS;
extern thread_local LineFile::Record OUT_DATO VELTO_MODULE_TLS;
extern thread_local LineFile Output VELTO_MODULE_TLS;

// The file and relation managers of a line file, written once for both files: what is each
// file's own (the file, the names it goes by, its global references) comes from `Line`
// (ArchivoTXALine, OutputLine in VELTOBC0.cc), and what its first use settles beyond
// FileManager::Init's defaults from settleFirstUse.
template <class Line>
class LineFileManager : public FileManager {
 public:
  // Sets the file, its names and the error manager, makes opening deferred and publishes the
  // manager as the file's Access_ reference.
  void Init() override;
  // Closes the file if it is still open and nulls the Access_ reference.
  void Kill() override;
  // The first call readies the manager with the file's defaults, then settleFirstUse.
  void UseFile(UseType useType = UseType::kUses) override;

 protected:
  virtual void settleFirstUse() = 0;
};

// Forwards to the file manager DctInit made for the file, which it initialises first and
// destroys when it is killed.
template <class Line>
class LineRelationManager : public RelationManager {
 public:
  void Init() override;
  void Kill() override;
};

struct ArchivoTXALine;
struct OutputLine;

class Hide_Access_ArchivoTXA : public LineFileManager<ArchivoTXALine> {
 protected:
  void settleFirstUse() override;
};

class Hide_Relate_ArchivoTXA : public LineRelationManager<ArchivoTXALine> {};

class Hide_Access_Output : public LineFileManager<OutputLine> {
 public:
  // Keeps an open mode set from outside instead of the deny-write one.
  bool OpenModeOverridden = false;

 protected:
  void settleFirstUse() override;
};

class Hide_Relate_Output : public LineRelationManager<OutputLine> {};

// Made once, in VELTOBC0.cc.
extern template class LineFileManager<ArchivoTXALine>;
extern template class LineFileManager<OutputLine>;
extern template class LineRelationManager<ArchivoTXALine>;
extern template class LineRelationManager<OutputLine>;

extern thread_local FileManager* Access_ArchivoTXA VELTO_MODULE_TLS;
extern thread_local RelationManager* Relate_ArchivoTXA VELTO_MODULE_TLS;
extern thread_local FileManager* Access_Output VELTO_MODULE_TLS;
extern thread_local RelationManager* Relate_Output VELTO_MODULE_TLS;

// Creates the managers of ArchivoTXA, then those of Output, publishes the Relate_ references
// and runs FilesInit.
void DctInit();
// Initialises Relate_ArchivoTXA, then Relate_Output (each its file manager first).
void FilesInit();
// Kills and destroys the managers, ArchivoTXA's first, and nulls the references. Does nothing
// when there are none.
void DctKill();

// --- choices for other fronts than the main window; they count from the next opening on ---

// Where the input's name comes from. An empty source puts back the default, NOMBREARCHIVO1
// without its trailing spaces; a source may give a path of any length.
void SetArchivoTXAName(NameSource source);
// The name under which Output is opened; empty puts back "OUTPUT.TXD".
void SetOutputName(std::string name);
// Whether a missing Output is made empty when it is opened (the window's way, the default), or
// only by an export that succeeds (the command line's: a run that fails leaves nothing behind).
void SetOutputMadeAtOpening(bool made);
// The name under which Output opens now.
std::string OutputName();

}  // namespace velto
