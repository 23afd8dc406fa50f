// txa2txd: the conversion from the command line, on the same core as the desktop program.
//
//   txa2txd --list [--sort] FILE.txa          the labels of the global declarations
//   txa2txd --all [--sort] [-o PATH] FILE.txa  export every declaration
//   txa2txd --select PATTERN... [--sort] [-o PATH] FILE.txa
//   txa2txd --check [--select PATTERN...] [--sort] FILE.txa   what the dictionary cannot take
//   ... [--application PATH] with --all or --select: and the export without what moved
//
// Messages about files come from the error manager, as in the desktop program; here each is
// one line on stderr, "txa2txd: FILE: what failed: error". A wrong use is one line saying
// what is wrong and where to look (exit status 2).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/file_manager.h"
#include "cli/options.h"
#include "cli/pattern.h"
#include "convert/dictionary_writer.h"
#include "convert/export_grammar.h"
#include "convert/extraction.h"
#include "convert/declaration_judging.h"
#include "classlib/error_class.h"
#include "dictionary/VELTOBC0.h"
#include "dictionary/export_report.h"
#include "os/large_block.h"
#include "os/os_file.h"
#include "os/output_file.h"
#include "os/standard_output.h"
#include "text/item_list.h"
#include "text/replacement_file.h"

namespace velto {
namespace {

constexpr std::string_view kUsage =
    "usage: txa2txd --list [--sort] FILE.txa\n"
    "       txa2txd --all [--sort] [-o PATH] [--application PATH] FILE.txa\n"
    "       txa2txd --select PATTERN... [--sort] [-o PATH] [--application PATH] FILE.txa\n"
    "       txa2txd --check [--select PATTERN]... [--sort] FILE.txa\n"
    "       txa2txd --help | --version\n";

constexpr std::string_view kHelp =
    "Moves the global data declarations of a Clarion application text export into a\n"
    "dictionary text export: the file globales, whose record holds the chosen declarations,\n"
    "and a table for each other prefix their labels carry.\n"
    "\n"
    "  --list              print the label of every global declaration, one per line\n"
    "  --all               export every global declaration\n"
    "  --select=PATTERN    export the declarations whose label matches PATTERN (* ? [...],\n"
    "                      case counts); may be given more than once\n"
    "  --sort              list or export in alphabetical order of the names\n"
    "  -o, --output=PATH   where to write the export (default OUTPUT.TXD here); - writes\n"
    "                      it to the standard output\n"
    "  --application=PATH  also write the application export without the declarations the\n"
    "                      dictionary now declares (GLO:NAME, P:NAME, or a label without a\n"
    "                      prefix, whose uses it renames GLO:NAME; no type finding), byte\n"
    "                      for byte otherwise; both files are replaced only once both are\n"
    "                      made, and neither when either may not be written. FILE.txa must\n"
    "                      then be a file that can be read again, not a pipe or the\n"
    "                      standard input\n"
    "  --check             write nothing: print what the dictionary will not take as it\n"
    "                      stands, of the selected declarations (all without --select),\n"
    "                      then the places the renaming of uses would leave as they are and\n"
    "                      how many uses of each label it would rename\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "FILE.txa may be - (the standard input), a pipe or a FIFO: it is read whole, as a file\n"
    "is. An output may be - or a name of a descriptor (/dev/stdout, /dev/fd/N), written to\n"
    "it; a device or a FIFO, written where it is; or a file, replaced only once the new one\n"
    "is whole (through a link, the file it leads to). A socket or a folder is refused, and\n"
    "one file or descriptor for both outputs is a wrong use. A long option may be shortened\n"
    "to any beginning no other option has (--sel); -- ends the options.\n"
    "\n"
    "A label GLO:NAME becomes the field NAME of globales, P:NAME the field NAME of a table\n"
    "globales_P, and a label NAME without a prefix the field NAME of globales, which the\n"
    "generator declares as GLO:NAME: the application export gets its uses renamed so, in\n"
    "the code, windows, template values and embed keys, but where a procedure or module\n"
    "declares NAME itself. Each declaration the generator will name otherwise, or whose\n"
    "type no dictionary field has, is told as 'LABEL: FINDING': on stderr as a warning when\n"
    "it is exported, on stdout with --check; so is each place the renaming leaves as it is.\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 wrong use (one line\n"
    "says what is wrong), 3 --check found something.\n";

constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kStandardOutput = "standard output";

using cli::Mode;
using cli::Options;

// The labels of the list, one a line, ready for standard output. Taken from the list as the
// scan makes it, which then forgets its entries: the labels take half the list's memory, and
// the kernel clears fresh pages only for the few entries held at a time, not for 41 MB of
// them on a large export. Held in large blocks, a page fault every 2 MB.
class Labels {
 public:
  // Takes the entries of `queue`, and forgets them.
  void take(MiQueue& queue) {
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
      const std::string_view label = queue.labelAt(i);
      const std::size_t n = label.size() + os::kOutputLineEnd.size();
      if (blocks_.empty() || blocks_.back().size() - last_ < n) newBlock(n);
      char* to = blocks_.back().data() + last_;
      std::memcpy(to, label.data(), label.size());
      std::memcpy(to + label.size(), os::kOutputLineEnd.data(), os::kOutputLineEnd.size());
      last_ += n;
    }
    queue.forgetEntries();
  }
  // 0, or 1 when stdout would not take them. In pieces of 32 KB whatever standard output is:
  // a console or NUL served a line at a time costs Windows (and Wine) far more than the
  // labels, and larger pieces gain nothing there.
  int print() const {
    constexpr std::size_t kPiece = std::size_t{32} << 10;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const std::string_view block(blocks_[b].data(), b + 1 < blocks_.size() ? used_[b] : last_);
      for (std::size_t at = 0; at < block.size(); at += kPiece) {
        if (const int err = os::writeStandardOutput(block.substr(at, kPiece))) {
          GlobalErrors.ThrowFile(FileMessage::kWriteError, kStandardOutput, err);
          return 1;
        }
      }
    }
    return 0;
  }

 private:
  void newBlock(std::size_t atLeast) {
    if (!blocks_.empty()) used_.push_back(last_);
    blocks_.emplace_back(std::max(kBlock, atLeast));
    if (!blocks_.back().data()) throw std::bad_alloc();
    last_ = 0;
  }

  static constexpr std::size_t kBlock = std::size_t{2} << 20;
  std::vector<os::LargeBlock> blocks_;
  std::vector<std::size_t> used_;  // of each block but the last
  std::size_t last_ = 0;           // of the last block
};

// Marks the entries to export: all, or those whose label a pattern matches. A pattern that
// matches none is most likely mistyped: it is told, and the export goes on without it.
void markChosen(const Options& o, MiQueue& queue) {
  std::vector<bool> used(o.patterns.size(), false);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    bool marked = o.mode == Mode::kAll;
    if (!marked) {
      const std::string_view label = queue.labelAt(i);
      for (std::size_t p = 0; p < o.patterns.size(); ++p) {
        if (MatchPattern(o.patterns[p], label)) marked = used[p] = true;
      }
    }
    queue.setTransAt(i, marked ? MiQueue::kMark : std::string_view());
  }
  for (std::size_t p = 0; p < o.patterns.size(); ++p) {
    if (!used[p]) {
      std::fprintf(stderr, "txa2txd: warning: no declaration matches '%s'\n",
                   o.patterns[p].c_str());
    }
  }
}

// Standard output in pieces of 32 KB, as the labels go.
class Printer {
 public:
  // False once standard output has refused a piece.
  bool line(std::string_view text) {
    buffer_.append(text).append(os::kOutputLineEnd);
    return buffer_.size() < kPiece || flush();
  }
  bool flush() {
    if (error_ == 0 && !buffer_.empty()) error_ = os::writeStandardOutput(buffer_);
    buffer_.clear();
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kPiece = std::size_t{32} << 10;
  std::string buffer_;
  int error_ = 0;
};

void warn(std::string_view label, const Finding& f) {
  std::fprintf(stderr, "txa2txd: warning: %.*s: %s\n", static_cast<int>(label.size()),
               label.data(), f.text.c_str());
}

// --check: what the marked declarations come to in the dictionary, "LABEL: FINDING" a line on
// standard output, then what renaming their uses in the application would leave for the user
// to check and how many uses it renames; 3 when there is any, 0 when none, 1 when the export
// could not be read again or the lines could not be written.
int check(MiQueue& queue, const ScanState& state) {
  Printer out;
  bool any = false;
  std::string label, line;
  const MarkedVerdicts verdicts(queue, state.judging);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!queue.isMarked(i) || !verdicts.hasFindingsAt(i)) continue;
    any = true;
    const std::vector<Finding> findings = verdicts.findingsAt(i);
    label.assign(queue.labelAt(i));
    for (const Finding& f : findings) out.line(line.assign(label).append(": ").append(f.text));
  }
  if (os::File* source = ArchivoTXA.osFile(); source && state.data.found()) {
    const ApplicationPlan plan = PlanApplication(queue, *source, state.data, verdicts);
    if (plan.renaming.readError) {
      GlobalErrors.ThrowFile(FileMessage::kReadError, Access_ArchivoTXA->GetName(),
                             plan.renaming.readError);
      return 1;
    }
    for (const std::string& told : plan.renaming.told) out.line(told);
    for (const LabelUses& uses : plan.renaming.uses) out.line(uses.told());
  }
  if (!out.flush()) {
    GlobalErrors.ThrowFile(FileMessage::kWriteError, kStandardOutput, out.error());
    return 1;
  }
  return any ? 3 : 0;
}

// The dictionary module for one run: DctInit now, the input closed and DctKill however the
// run ends.
class Dictionary {
 public:
  Dictionary() { DctInit(); }
  ~Dictionary() {
    if (Relate_ArchivoTXA) Relate_ArchivoTXA->Close();
    DctKill();
  }
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
};

// Where the export of a run comes from. It may be one the system gives only in order (the
// standard input, a pipe, a FIFO): it is read whole first, since the list reads the texts of
// its declarations again from their place when it writes them. (The outputs open by the
// output rule, os/output_file.h.)
struct Input {
  std::string name;
  int descriptor = -1;  // the export is this descriptor
};
Input input;

// The managers' open request for this run. The export is opened only to read and shared with
// all (as run() opens it). Any other file opens as it always does.
int openForRun(const std::string& name, os::Access access, os::Share share,
               std::unique_ptr<os::File>* out) {
  if (name == input.name && access == os::Access::kReadOnly && share == os::Share::kDenyNone) {
    return input.descriptor >= 0 ? os::openDescriptorForReading(input.descriptor, out)
                                 : os::openForReading(name, out);
  }
  return os::openFile(name, access, share, out);
}

// A wrong use, told as the options' own are: exit status 2.
int wrongUse(std::string_view problem) {
  std::fprintf(stderr, "txa2txd: %.*s\nTry 'txa2txd --help' for more information.\n",
               static_cast<int>(problem.size()), problem.data());
  return 2;
}

// What is wrong with the two outputs of an export together: one file or one descriptor cannot
// take both, whatever names it is given (two links to it, a descriptor of it). Empty when
// nothing is, or when either cannot be told, which its opening then says.
std::string twoOutputsInOne(const Options& o) {
  if (!o.applicationGiven) return {};
  os::OutputTarget dictionary, application;
  if (os::resolveOutput(OutputName(), &dictionary) ||
      os::resolveOutput(o.application, &application) || !os::sameOutput(dictionary, application)) {
    return {};
  }
  const auto standardOutput = [](const os::OutputTarget& t) {
    return t.kind == os::OutputTarget::Kind::kDescriptor && t.descriptor == 1;
  };
  return standardOutput(dictionary) && standardOutput(application)
             ? "-o and --application cannot both be the standard output"
             : "-o and --application name the same file";
}

// Writes the marked entries into the output, and the application export when asked for;
// 0, or 1 after saying what failed.
int writeExport(const Options& o, MiQueue& queue, const ScanState& state) {
  Relate_Output->Open();
  std::int32_t INDICE = 0;
  ReplacementFile application(o.application);
  ApplicationOutput toApplication;
  if (o.applicationGiven) toApplication = {&application, &ArchivoTXA, state.data};
  // The findings, told as warnings in the order of the export as each declaration is written.
  auto told = [](std::int32_t, std::string_view label, const std::vector<Finding>& findings) {
    for (const Finding& f : findings) warn(label, f);
  };
  const ExportResult result = ExportDictionary(Output, queue, INDICE, state.IDENTS,
                                               &state.judging, told, toApplication);
  // The places the renaming of the uses left as they are, once OUTPUT.TXA holds the rest.
  for (const std::string& place : result.usesToCheck) {
    std::fprintf(stderr, "txa2txd: warning: %s\n", place.c_str());
  }
  const std::optional<ExportReport> report = reportOf(result);
  if (!report) return 0;
  GlobalErrors.ThrowFile(report->message, report->fileName, report->errorCode);
  return 1;
}

// The labels the program's own code declares, which no global of the same label may leave
// for: read after the global data, up to the first module, for the judging. A read that
// fails is told.
bool readProgramDeclarations(MiQueue& queue, ScanState& state) {
  os::File* const source = ArchivoTXA.osFile();
  if (!source || !state.data.found()) return true;
  int err = 0;
  LabelSet declared = ReadProgramDeclarations(*source, state.data.end, &err);
  if (err == 0) {
    state.judging.setProgramDeclarations(queue, std::move(declared));
    return true;
  }
  GlobalErrors.ThrowFile(FileMessage::kReadError, Access_ArchivoTXA->GetName(), err);
  return false;
}

int run(const Options& o) {
  if (o.outputGiven) SetOutputName(o.output);
  SetOutputMadeAtOpening(false);
  if (const std::string problem = twoOutputsInOne(o); !problem.empty()) return wrongUse(problem);
  GlobalErrors.Init(GlobalErrorStatus);
  GlobalErrors.SetCommandLine("txa2txd");
  const std::string name = o.input;
  SetArchivoTXAName([name] { return name; });
  input.name = name;
  input.descriptor = name == "-" ? 0 : os::descriptorNamed(name);
  setFileRequests({&openForRun, nullptr});
  const Dictionary dictionary;
  // Messages call "-" the standard input, and any name of descriptor 1 the standard output.
  const std::string shownInput = name == "-" ? std::string(kStandardInput) : name;
  if (name == "-") Access_ArchivoTXA->FileName = [shownInput] { return shownInput; };
  if (os::OutputTarget output; os::resolveOutput(OutputName(), &output) == 0 &&
                               output.kind == os::OutputTarget::Kind::kDescriptor &&
                               output.descriptor == 1) {
    Access_Output->FileName = [] { return std::string(kStandardOutput); };
  }

  // Only read: asking for write access would make a read-only export complain.
  Access_ArchivoTXA->UseFile(UseType::kInitialize);
  Access_ArchivoTXA->OpenMode = {os::Access::kReadOnly, os::Share::kDenyNone};
  // The input first: a missing one then leaves no empty export behind.
  Relate_ArchivoTXA->Open();
  if (o.applicationGiven) {
    if (os::File* in = ArchivoTXA.osFile(); in && !in->plainFile()) {
      return wrongUse(
          "--application needs an export read from a file: the bytes of a pipe cannot be read "
          "again");
    }
  }

  MiQueue queue;
  ScanState state;
  state.forExport = o.mode != Mode::kList;
  // Labels in file order need no list: they are taken as it grows, a few thousand entries at
  // a time (under half a megabyte of them, which stays in the cache).
  const bool streamed = o.mode == Mode::kList && !o.sort;
  Labels labels;
  auto takeLabels = [&queue, &labels] {
    if (queue.itemCount() >= 8192) labels.take(queue);
  };
  ExtractGlobals(ArchivoTXA, queue, state, streamed ? Redisplay(takeLabels) : Redisplay());
  if (state.readError != 0) {
    // What was read is not all there is: neither a list nor an export of it would say so.
    GlobalErrors.ThrowFile(FileMessage::kReadError, Access_ArchivoTXA->GetName(), state.readError);
    return 1;
  }
  if (!state.dataFound) {
    std::fprintf(stderr, "txa2txd: warning: %s holds no global data section (%s)\n",
                 shownInput.c_str(), grammar::headerLines().c_str());
  }
  if (o.sort) queue.sortItems();
  if (o.mode == Mode::kList) {
    // Printed only now: a scan that failed part way prints nothing.
    labels.take(queue);
    return labels.print();
  }
  markChosen(o, queue);
  if (!readProgramDeclarations(queue, state)) return 1;
  if (o.check) return check(queue, state);
  return writeExport(o, queue, state);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// The help or the version on standard output: 0, or 1 when it could not be written.
int printAbout(std::string_view text) {
  GlobalErrors.Init(GlobalErrorStatus);
  GlobalErrors.SetCommandLine("txa2txd");
  std::string shown;
  for (char c : text) {
    if (c == '\n') {
      shown.append(os::kOutputLineEnd);
    } else {
      shown.push_back(c);
    }
  }
  if (const int err = os::writeStandardOutput(shown)) {
    GlobalErrors.ThrowFile(FileMessage::kWriteError, kStandardOutput, err);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  velto::cli::Options options;
  if (const std::string problem = velto::cli::ParseArguments(argc, argv, options);
      !problem.empty()) {
    return velto::wrongUse(problem);
  }
  if (options.help) {
    return velto::printAbout(std::string(velto::kUsage) + "\n" + std::string(velto::kHelp));
  }
  if (options.version) return velto::printAbout("txa2txd " VELTO_VERSION "\n");
  return velto::run(options);
}
