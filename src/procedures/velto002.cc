#include "procedures/velto002.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/dictionary_writer.h"
#include "convert/extraction.h"
#include "convert/declaration_judging.h"
#include "convert/use_renaming.h"
#include "classlib/error_class.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "ui/window_format.h"
#include "classlib/window_manager.h"
#include "shell/velto.h"
#include "dictionary/VELTOBC0.h"
#include "dictionary/export_report.h"
#include "os/file_name.h"
#include "text/item_list.h"
#include "text/replacement_file.h"

namespace velto {

namespace {

using namespace std::string_view_literals;

namespace Field = selection_window;

// What one call of the procedure owns, created afresh every time.
struct ProcedureState {
  ::velto::MiQueue MiQueue;
  ScanState scan;  // IDENTS, PRIMERO, FIN, and the judging of every entry
  std::int32_t INDICE = 0;
};

// The list's rows are the entries of the item list, read in place.
class QueueRows : public ui::RowSource {
 public:
  // The list is not const: the line that named an entry may be read back from the export.
  QueueRows(::velto::MiQueue& queue, const Judging& judging) : queue_(queue), judging_(judging) {}
  std::int32_t rowCount() const override { return queue_.itemCount(); }
  std::string_view cell(std::int32_t row, int column) const override {
    return column == 1 ? queue_.variableAt(row) : queue_.transAt(row);
  }
  // The line that named the entry, whole (a row shows only its first 20 characters, which
  // two long labels may share), and under it what the dictionary will not take as it stands.
  std::string_view tooltip(std::int32_t row) const override {
    tip_ = DeclarationTip(queue_, judging_, row);
    return tip_;
  }

 private:
  ::velto::MiQueue& queue_;
  const Judging& judging_;  // the scan's
  mutable std::string tip_;  // the last one asked for
};

// The question asked at Listo when marked declarations will not arrive in the dictionary as
// they stand, each with what it comes to: at most ten of them, the rest counted.
constexpr std::string_view kCannotTakeTitle = "Declarations A Dictionary Cannot Take";
constexpr std::size_t kDeclarationsAsked = 10;

// One declaration the question names: its label and what keeps it from arriving as it stands.
struct Named {
  std::string label;
  std::vector<Finding> findings;
};

// The question's text: the declarations named, and how many more there are.
std::string cannotTakeQuestion(const std::vector<Named>& named, std::size_t more) {
  std::string text = "These marked declarations will not arrive in the dictionary as they stand:\n\n";
  for (const Named& e : named) {
    text += e.label + ":";
    const char* separator = " ";
    for (const Finding& f : e.findings) {
      if (!f.notAsItStands()) continue;
      text.append(separator).append(f.text);
      separator = "; ";
    }
    text += "\n";
  }
  if (more == 1) text += "and 1 more declaration\n";
  if (more > 1) text += "and " + std::to_string(more) + " more declarations\n";
  return text + "\nWrite OUTPUT.TXD anyway?";
}

// The marked declarations that will not arrive as they stand, at most the ten the question
// names, and how many more there are. What only the generator's prefix changes is not among
// them: the field is what it was. Only the ones named are kept, however many the list holds.
struct CannotTake {
  std::vector<Named> named;
  std::size_t more = 0;
};

CannotTake cannotTake(::velto::MiQueue& queue, const Judging& judging) {
  CannotTake found;
  const MarkedVerdicts verdicts(queue, judging);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!queue.isMarked(i) || !verdicts.notAsItStandsAt(i)) continue;
    if (found.named.size() < kDeclarationsAsked) {
      std::vector<Finding> findings = verdicts.findingsAt(i);
      found.named.push_back({std::string(queue.labelAt(i)), std::move(findings)});
    } else {
      ++found.more;
    }
  }
  return found;
}

// The notice after a move whose renaming of the uses left places as they were: at most ten
// of them named, the rest counted.
constexpr std::string_view kUsesLeftTitle = "Uses Left To Check";
constexpr std::size_t kPlacesNamed = 10;

std::string usesLeftNotice(const std::vector<std::string>& places) {
  std::string text =
      "OUTPUT.TXA names the moved globals as the dictionary declares them, but for these "
      "places, left as they are for you to check:\n\n";
  for (std::size_t i = 0; i < places.size() && i < kPlacesNamed; ++i) text += places[i] + "\n";
  if (places.size() > kPlacesNamed) {
    const std::size_t more = places.size() - kPlacesNamed;
    text += "and " + std::to_string(more) + (more == 1 ? " more place\n" : " more places\n");
  }
  return text;
}

ui::WindowDef selectionWindow(const ScanState& scan) {
  using ui::ControlKind;
  using ui::kNatural;
  ui::WindowDef def;
  def.title = "Seleccione la variables globales a transferir";
  def.width = 301;
  def.height = 224;

  ui::ControlDef list;
  list.kind = ControlKind::kList;
  list.label = "LIST1";
  list.x = 12, list.y = 8, list.width = 190, list.height = 209;
  list.format = "133L(2)|~Variable~@s20@4C(2)|~Exportar~@s2@";
  list.alertKeys = {ui::kMouseLeft2};

  auto button = [](const char* label, const char* text, int x, int y) {
    ui::ControlDef c;
    c.kind = ControlKind::kButton;
    c.label = label;
    c.text = text;
    c.x = x, c.y = y, c.width = 79, c.height = 14;
    return c;
  };

  ui::ControlDef counter;
  counter.kind = ControlKind::kString;
  counter.label = "IDENTS";
  counter.x = 256, counter.y = 132, counter.width = 26, counter.height = 10;
  // A whole number of up to six characters, thousands grouped.
  constexpr int kCounterPicture = 6;
  counter.value = [&scan] { return ui::groupedNumber(scan.IDENTS, kCounterPicture); };
  counter.pictureLength = kCounterPicture;

  ui::ControlDef prompt;
  prompt.kind = ControlKind::kPrompt;
  prompt.label = "PROMPT1";
  prompt.text = "Variables:";
  prompt.x = 216, prompt.y = 132, prompt.width = kNatural, prompt.height = kNatural;

  ui::ControlDef cancel = button("CANCELBUTTON", "Salir", 212, 100);
  cancel.defaultButton = true;

  def.controls = {
      list,
      button("OKBUTTON", "Listo / generar txd", 212, 20),
      cancel,
      counter,
      prompt,
      button("BUTTON5", "Ordenar Alfabetico", 212, 80),
      button("BUTTON3", "Marcar Todas", 212, 40),
      button("BUTTON3_2", "Desmarcar Todas", 212, 60),
  };
  return def;
}

class SelectionWindowManager : public WindowManager {
 public:
  SelectionWindowManager(ui::Window& window, ProcedureState& state)
      : window_(window), procedure_(state) {}

  int Init() override {
    GlobalErrors.SetProcedureName("procesar");
    const int level = WindowManager::Init();
    if (level != kLevelGoOn) return level;
    FirstField = Field::LIST1;
    Errors = &GlobalErrors;
    Relate_Output->Open();
    Relate_ArchivoTXA->Open();
    FilesOpened = true;
    Open(window_, ui::currentWindow());
    INIMgr.Fetch("procesar", window_);
    SetAlerts();
    return level;
  }

  int Kill() override {
    const int level = WindowManager::Kill();
    if (level != kLevelGoOn) return level;
    if (FilesOpened) {
      Relate_Output->Close();  // already closed, and reported on, after an export
      Relate_ArchivoTXA->Close();
    }
    if (Opened) INIMgr.Update("procesar", window_);
    GlobalErrors.SetProcedureName();
    return kLevelGoOn;
  }

  int TakeAccepted() override {
    int level = WindowManager::TakeAccepted();
    switch (CurrentEvent().field) {
      case Field::OKBUTTON:
        // The window closes either way; a failed export must not look like a finished one.
        if (listo()) level = kLevelFatal;
        break;
      case Field::CANCELBUTTON:
        level = kLevelFatal;
        break;
      case Field::BUTTON5:
        procedure_.MiQueue.sortItems();
        window_.redisplayPaced();
        break;
      case Field::BUTTON3:
        setEveryMark(MiQueue::kMark);
        break;
      case Field::BUTTON3_2:
        setEveryMark(""sv);
        break;
      default:
        break;
    }
    return level;
  }

  int TakeFieldEvent() override {
    const int level = WindowManager::TakeFieldEvent();
    const ui::Event& event = CurrentEvent();
    if (event.field == Field::LIST1 && event.kind == ui::EventKind::kAlertKey &&
        event.keyCode == ui::kMouseLeft2) {
      procedure_.MiQueue.fetchItem(window_.selectedRow(Field::LIST1));
      if (equals(procedure_.MiQueue.MIQ_TRANS, ""sv)) {
        assign(procedure_.MiQueue.MIQ_TRANS, MiQueue::kMark);
      } else {
        assign(procedure_.MiQueue.MIQ_TRANS, ""sv);
      }
      procedure_.MiQueue.storeItem();
      window_.redisplayPaced(Field::LIST1);
    }
    return level;
  }

  int TakeWindowEvent() override {
    const int level = WindowManager::TakeWindowEvent();
    if (CurrentEvent().kind == ui::EventKind::kOpenWindow) {
      auto redisplay = [this] { window_.redisplayPaced(); };
      ExtractGlobals(ArchivoTXA, procedure_.MiQueue, procedure_.scan, Redisplay(redisplay));
      // A disk that failed part way is not the export's end: the list shows what was read,
      // and the user is told that it is not all.
      if (procedure_.scan.readError == 0) readProgramDeclarations();
      if (procedure_.scan.readError != 0) {
        GlobalErrors.ThrowFile(FileMessage::kReadError, Access_ArchivoTXA->GetName(),
                               procedure_.scan.readError);
      } else if (procedure_.MiQueue.itemCount() == 0) {
        tellNothingToList();
      }
    }
    return level;
  }

 private:
  // Listo: the move written, or what kept it from being written told; false when the user goes
  // back to the list instead, every mark kept. When it asks, a changed export is told first:
  // there is nothing to answer about declarations that are no longer as they were read.
  bool listo() {
    // A sorted list's marked texts are read once, in the file's order, for the question's
    // check and the export alike.
    procedure_.MiQueue.holdMarkedTexts();
    const CannotTake found = cannotTake(procedure_.MiQueue, procedure_.scan.judging);
    if (!found.named.empty()) {
      if (tell(CheckMarkedSource(procedure_.MiQueue, ArchivoTXA))) return true;
      if (!ui::messageBoxes().ask(kCannotTakeTitle, cannotTakeQuestion(found.named, found.more))) {
        procedure_.MiQueue.releaseHeld();  // No: back to the list, which may change
        return false;
      }
    }
    exportMove();
    return true;
  }

  // OUTPUT.TXD and, beside it, OUTPUT.TXA: the application export without the globals that
  // the dictionary now declares, so that the two files in a folder always belong to one move.
  void exportMove() {
    ReplacementFile application(applicationName());
    const ExportResult result = ExportDictionary(
        Output, procedure_.MiQueue, procedure_.INDICE, procedure_.scan.IDENTS,
        &procedure_.scan.judging, {}, {&application, &ArchivoTXA, procedure_.scan.data});
    tell(result);
    if (!result.failed() && !result.usesToCheck.empty()) {
      GlobalErrors.Notice(kUsesLeftTitle, usesLeftNotice(result.usesToCheck));
    }
  }

  // The labels the program's own code declares, after its global data; a read that fails is
  // told as the scan's would be (and counts as one).
  void readProgramDeclarations() {
    os::File* const source = ArchivoTXA.osFile();
    if (!source || !procedure_.scan.data.found()) return;
    int err = 0;
    LabelSet declared = ReadProgramDeclarations(*source, procedure_.scan.data.end, &err);
    procedure_.scan.judging.setProgramDeclarations(procedure_.MiQueue, std::move(declared));
    procedure_.scan.readError = err;
  }

  // OUTPUT.TXA in the folder OUTPUT.TXD was opened in.
  static std::string applicationName() {
    return os::siblingOf(Output.osFile() ? Output.osFile()->fullName() : "", "OUTPUT.TXA");
  }

  // What went wrong with an export, as a notice over the window: the file it concerns, and
  // the export as the user chose it when its texts could not be taken again as they were read.
  // Whether there was anything to tell.
  static bool tell(const ExportResult& written) {
    const std::optional<ExportReport> report = reportOf(written);
    if (report) GlobalErrors.ThrowFile(report->message, report->fileName, report->errorCode);
    return report.has_value();
  }

  // An empty list looks the same whether the file is no export at all or one whose program
  // declares no globals; the user is told which, and the window works on as ever.
  void tellNothingToList() const {
    const std::string name = Access_ArchivoTXA->GetName();
    GlobalErrors.Notice("No Global Data",
                        "File " + name +
                            (procedure_.scan.dataFound ? " holds no global declarations."
                                                       : " holds no global data section."));
  }

  // Every entry gets the mark, and the item buffer ends as fetching, marking and storing each
  // one in turn would leave it: holding the last entry. Only the marks are set on the way,
  // so that entries whose texts the list reads back from the export are not read at all.
  void setEveryMark(std::string_view mark) {
    const std::int32_t n = procedure_.MiQueue.itemCount();
    for (procedure_.INDICE = 1; procedure_.INDICE < n; ++procedure_.INDICE) {
      procedure_.MiQueue.setTransAt(procedure_.INDICE, mark);
    }
    if (n > 0) {
      procedure_.MiQueue.fetchItem(n);
      assign(procedure_.MiQueue.MIQ_TRANS, mark);
      procedure_.MiQueue.storeItem();
      procedure_.INDICE = n + 1;
    }
    window_.redisplayPaced();
  }

  ui::Window& window_;
  ProcedureState& procedure_;  // what this call of the procedure owns
};

}  // namespace

void procesar() {
  ProcedureState state;
  QueueRows rows(state.MiQueue, state.scan.judging);
  auto window = ui::createWindow(selectionWindow(state.scan));
  window->bindRows(Field::LIST1, &rows);
  {
    SelectionWindowManager ThisWindow(*window, state);
    ThisWindow.Run();
  }
  window->close();
}

}  // namespace velto
