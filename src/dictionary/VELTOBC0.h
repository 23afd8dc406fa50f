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

class Hide_Access_ArchivoTXA : public FileManager {
 public:
  void Init() override;
  void Kill() override;
  void UseFile(UseType useType = UseType::kUses) override;
};

class Hide_Relate_ArchivoTXA : public RelationManager {
 public:
  void Init() override;
  void Kill() override;
};

class Hide_Access_Output : public FileManager {
 public:
  void Init() override;
  void Kill() override;
  void UseFile(UseType useType = UseType::kUses) override;
  // Keeps an open mode set from outside instead of the deny-write one.
  bool OpenModeOverridden = false;
};

class Hide_Relate_Output : public RelationManager {
 public:
  void Init() override;
  void Kill() override;
};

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
