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

// What each line file's managers know of it.
struct ArchivoTXALine {
  static constexpr const char* kLabel = "archivotxa";
  static LineFile& file() { return ArchivoTXA; }
  // Asked for the name to open and, the chosen path being what the user knows, for messages.
  static std::string name() { return currentArchivoTXAName(); }
  static constexpr bool kNamedInMessages = true;
  static FileManager*& access() { return Access_ArchivoTXA; }
  static RelationManager*& relation() { return Relate_ArchivoTXA; }
  static Hide_Access_ArchivoTXA*& owned() { return accessArchivoTXA; }
};

struct OutputLine {
  static constexpr const char* kLabel = "OUTPUT";
  static LineFile& file() { return Output; }
  static std::string name() { return currentOutputName(); }
  static constexpr bool kNamedInMessages = false;  // messages show the name it was opened with
  static FileManager*& access() { return Access_Output; }
  static RelationManager*& relation() { return Relate_Output; }
  static Hide_Access_Output*& owned() { return accessOutput; }
};

template <class Line>
void LineFileManager<Line>::Init() {
  Initialized = false;
  FileNameValue = Line::kLabel;
  Errors = &GlobalErrors;
  File = &Line::file();
  if constexpr (Line::kNamedInMessages) FileName = &Line::name;
  FileManager::Init();
  Line::access() = this;
}

template <class Line>
void LineFileManager<Line>::Kill() {
  FileManager::Kill();
  Line::access() = nullptr;
}

template <class Line>
void LineFileManager<Line>::UseFile(UseType useType) {
  if (useType != UseType::kInitialize) {
    UseFile(UseType::kInitialize);
  } else if (!Initialized) {
    FileManager::Init(Line::file(), &Line::name, GlobalErrors);
    settleFirstUse();
  }
  FileManager::UseFile(useType);
}

template <class Line>
void LineRelationManager<Line>::Init() {
  Line::owned()->Init();
  RelationManager::Init(*Line::owned());
}

template <class Line>
void LineRelationManager<Line>::Kill() {
  Line::owned()->Kill();
  RelationManager::Kill();
  Line::relation() = nullptr;
  delete Line::owned();
  Line::owned() = nullptr;
}

template class LineFileManager<ArchivoTXALine>;
template class LineFileManager<OutputLine>;
template class LineRelationManager<ArchivoTXALine>;
template class LineRelationManager<OutputLine>;

// The export is only ever read: one that vanished since it was chosen is an error, not an
// empty export to make under its name.
void Hide_Access_ArchivoTXA::settleFirstUse() { Create = false; }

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

void Hide_Access_Output::settleFirstUse() {
  if (!OpenModeOverridden) OpenMode = {os::Access::kReadWrite, os::Share::kDenyWrite};
  Requests = outputMadeAtOpening ? FileRequests{&openOutputMadeEmpty, nullptr}
                                 : FileRequests{&os::openOutput, &os::createOutput};
  Create = true;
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
