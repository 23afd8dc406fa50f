#include "dictionary/VELTOBC0.h"

#include <thread>
#include <utility>

#include "classlib/error_class.h"
#include "os/output_file.h"

namespace velto {

LongText NOMBREARCHIVO1;

namespace {

// The input is read through one large buffer; the output writes lines in blocks.
constexpr std::size_t kArchivoTXAReadBuffer = 2000 * 512;
constexpr std::size_t kArchivoTXAWriteBuffer = 2 * LineFile::kRecordLength;
constexpr std::size_t kOutputReadBuffer = 2 * LineFile::kRecordLength;
constexpr std::size_t kOutputWriteBuffer = 1024 * 1024;

constexpr const char* kOutputFileName = "OUTPUT.TXD";

NameSource archivoTXAName;
std::string outputName;
bool outputMadeAtOpening = true;

std::string currentArchivoTXAName() {
  return archivoTXAName ? archivoTXAName() : std::string(clip(NOMBREARCHIVO1));
}

std::string currentOutputName() { return outputName.empty() ? kOutputFileName : outputName; }

}  // namespace

thread_local LineFile::Record TXA_DATO;
thread_local LineFile ArchivoTXA(TXA_DATO, kArchivoTXAReadBuffer, kArchivoTXAWriteBuffer);
thread_local LineFile::Record OUT_DATO;
thread_local LineFile Output(OUT_DATO, kOutputReadBuffer, kOutputWriteBuffer);

thread_local FileManager* Access_ArchivoTXA = nullptr;
thread_local RelationManager* Relate_ArchivoTXA = nullptr;
thread_local FileManager* Access_Output = nullptr;
thread_local RelationManager* Relate_Output = nullptr;

namespace {

// The managers this thread owns, between DctInit and DctKill.
thread_local Hide_Access_ArchivoTXA* accessArchivoTXA = nullptr;
thread_local Hide_Relate_ArchivoTXA* relateArchivoTXA = nullptr;
thread_local Hide_Access_Output* accessOutput = nullptr;
thread_local Hide_Relate_Output* relateOutput = nullptr;

// Static initialisation runs on the program's first thread.
const std::thread::id firstThread = std::this_thread::get_id();

// Binds the managers to the life of a thread. Another thread gets its own when it first uses
// one of the two files or records (the compilers make the per-thread objects of this file then;
// reading a bare Access_ or Relate_ reference may not be enough). The first thread gets them
// from DctInit at start-up. Every thread loses them when it ends.
class Dictionary {
 public:
  Dictionary() {
    if (std::this_thread::get_id() != firstThread) DctInit();
  }
  ~Dictionary() { DctKill(); }
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  void bind() {}
};

// Defined after the files, so it is made after them and destroyed before them.
thread_local Dictionary dictionary;

}  // namespace

void Hide_Access_ArchivoTXA::Init() {
  Initialized = false;
  FileNameValue = "archivotxa";
  Errors = &GlobalErrors;
  File = &ArchivoTXA;
  FileName = currentArchivoTXAName;
  FileManager::Init();
  Access_ArchivoTXA = this;
}

void Hide_Access_ArchivoTXA::Kill() {
  FileManager::Kill();
  Access_ArchivoTXA = nullptr;
}

void Hide_Access_ArchivoTXA::UseFile(UseType useType) {
  if (useType != UseType::kInitialize) {
    UseFile(UseType::kInitialize);
  } else if (!Initialized) {
    FileManager::Init(ArchivoTXA, currentArchivoTXAName, GlobalErrors);
    // The export is only ever read: one that vanished since it was chosen is an error, not an
    // empty export to make under its name.
    Create = false;
  }
  FileManager::UseFile(useType);
}

void Hide_Relate_ArchivoTXA::Init() {
  accessArchivoTXA->Init();
  RelationManager::Init(*accessArchivoTXA);
}

void Hide_Relate_ArchivoTXA::Kill() {
  accessArchivoTXA->Kill();
  RelationManager::Kill();
  Relate_ArchivoTXA = nullptr;
  delete accessArchivoTXA;
  accessArchivoTXA = nullptr;
}

void Hide_Access_Output::Init() {
  Initialized = false;
  FileNameValue = "OUTPUT";
  Errors = &GlobalErrors;
  File = &Output;
  FileManager::Init();
  Access_Output = this;
}

void Hide_Access_Output::Kill() {
  FileManager::Kill();
  Access_Output = nullptr;
}

namespace {

// OUTPUT.TXD opens by the output rule, except that a missing one is made empty at the opening
// (the file manager's create, then this again): the window has always left one beside the
// export, written or not, and a name that cannot be made is told before the window shows.
int openOutputMadeEmpty(const std::string& name, os::Access access, os::Share share,
                        std::unique_ptr<os::File>* out) {
  os::OutputTarget target;
  if (os::resolveOutput(name, &target) == os::kNoError &&
      target.kind == os::OutputTarget::Kind::kReplaced && !target.exists) {
    return os::kFileNotFound;
  }
  return os::openOutput(name, access, share, out);
}

}  // namespace

void Hide_Access_Output::UseFile(UseType useType) {
  if (useType != UseType::kInitialize) {
    UseFile(UseType::kInitialize);
  } else if (!Initialized) {
    FileManager::Init(Output, currentOutputName, GlobalErrors);
    if (!OpenModeOverridden) OpenMode = {os::Access::kReadWrite, os::Share::kDenyWrite};
    Requests = outputMadeAtOpening ? FileRequests{&openOutputMadeEmpty, nullptr}
                                   : FileRequests{&os::openOutput, &os::createOutput};
    Create = true;
  }
  FileManager::UseFile(useType);
}

void Hide_Relate_Output::Init() {
  accessOutput->Init();
  RelationManager::Init(*accessOutput);
}

void Hide_Relate_Output::Kill() {
  accessOutput->Kill();
  RelationManager::Kill();
  Relate_Output = nullptr;
  delete accessOutput;
  accessOutput = nullptr;
}

void DctInit() {
  dictionary.bind();  // so that this thread's end runs DctKill
  if (relateArchivoTXA || relateOutput) return;  // this thread has its managers already
  accessArchivoTXA = new Hide_Access_ArchivoTXA;
  relateArchivoTXA = new Hide_Relate_ArchivoTXA;
  accessOutput = new Hide_Access_Output;
  relateOutput = new Hide_Relate_Output;
  Relate_ArchivoTXA = relateArchivoTXA;
  Relate_Output = relateOutput;
  FilesInit();
}

void FilesInit() {
  if (relateArchivoTXA) relateArchivoTXA->Init();
  if (relateOutput) relateOutput->Init();
}

void DctKill() {
  if (relateArchivoTXA) {
    relateArchivoTXA->Kill();
    delete relateArchivoTXA;
    relateArchivoTXA = nullptr;
  }
  if (relateOutput) {
    relateOutput->Kill();
    delete relateOutput;
    relateOutput = nullptr;
  }
}

void SetArchivoTXAName(NameSource source) { archivoTXAName = std::move(source); }

void SetOutputName(std::string name) { outputName = std::move(name); }

void SetOutputMadeAtOpening(bool made) { outputMadeAtOpening = made; }

std::string OutputName() { return currentOutputName(); }

}  // namespace velto
