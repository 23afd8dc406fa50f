/*
 * Builds and runs the main window: its layout, the manager that answers its events, and the
 * hand-over of a file given at start. A file reaches NOMBREARCHIVO1 either from the dialog or from
 * the start-up path, and both ways lead to procesar() through the accepted event of BUTTON5. The
 * window's place is read from the settings after it opens and stored again as it closes.
 */
#include "procedures/velto001.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "classlib/error_class.h"
#include "classlib/select_file.h"
#include "ui/window.h"
#include "classlib/window_manager.h"
#include "shell/velto.h"
#include "dictionary/VELTOBC0.h"
#include "procedures/velto002.h"

namespace velto {

namespace {

using namespace main_window;

// Set before the program's first procedure runs; taken by the Main that opens next.
std::string& fileGivenAtStart() {
  static std::string file;
  return file;
}

ui::ControlDef control(ui::ControlKind kind, std::string_view label, std::string_view text,
                       int x, int y, int width = ui::kNatural, int height = ui::kNatural) {
  ui::ControlDef c;
  c.kind = kind;
  c.label = label;
  c.text = text;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

// The texts are Windows-1252: \xBA is the masculine ordinal indicator.
ui::WindowDef mainWindowDefinition() {
  ui::WindowDef def;
  def.title = "Exportar Variables Globales a DCT clarion 6";
  def.width = 246;
  def.height = 106;
  // The definition carries no field numbers: the order of these pushes has to match the
  // main_window constants, LOOKUPFILE = 1 to PROMPT1 = 4.
  def.controls.push_back(control(ui::ControlKind::kButton, "LOOKUPFILE",
                                 "1\xBA Seleccionar archivo txa", 60, 16, 101, 14));
  def.controls.push_back(
      control(ui::ControlKind::kButton, "BUTTON5", "2\xBA Procesar", 60, 40, 101, 14));
  def.controls.push_back(
      control(ui::ControlKind::kButton, "OKBUTTON", "3\xBA Salir", 60, 64, 101, 14));
  // back() is the button just pushed, so this has to stay ahead of the prompt.
  def.controls.back().defaultButton = true;
  def.controls.push_back(control(ui::ControlKind::kPrompt, "PROMPT1", "Quorvanti 2013", 180, 92));
  return def;
}

class MainWindowManager : public WindowManager {
 public:
  MainWindowManager(ui::Window& window, SelectFileClass& fileLookup)
      : window_(window), FileLookup1(fileLookup) {}

  int Init() override {
    GlobalErrors.SetProcedureName("Main");
    const int level = WindowManager::Init();
    // A base level other than kLevelGoOn ends the set-up here, before the window is opened.
    if (level != kLevelGoOn) return level;
    FirstField = LOOKUPFILE;
    Errors = &GlobalErrors;
    Open(window_, nullptr);
    INIMgr.Fetch("Main", window_);
    FileLookup1.Init();
    FileLookup1.ClearOnCancel = true;
    FileLookup1.Flags |= SelectFileClass::kLongName;
    FileLookup1.SetMask("All Files", "*.txa");
    SetAlerts();
    return level;
  }

  int TakeAccepted() override {
    const int level = WindowManager::TakeAccepted();
    switch (CurrentEvent().field) {
      case LOOKUPFILE:
        // With ClearOnCancel set in Init, a cancelled dialog blanks an earlier choice too.
        assign(NOMBREARCHIVO1, FileLookup1.Ask(false));
        window_.redisplayPaced();
        break;
      case BUTTON5:
        // The selection window takes the input away from this one until it closes.
        procesar();
        window_.redisplayPaced();
        break;
      case OKBUTTON:
        // Overrides the base class's level, so that this button ends the window's loop.
        return kLevelFatal;
      default:
        break;
    }
    return level;
  }

  int TakeWindowEvent() override {
    const int level = WindowManager::TakeWindowEvent();
    if (CurrentEvent().kind == ui::EventKind::kOpenWindow && !startFile_.empty()) {
      // The exchange empties startFile_ before the call, so a further open event would not choose
      // the file again.
      chooseStartFile(std::exchange(startFile_, {}));
    }
    return level;
  }

  int Kill() override {
    const int level = WindowManager::Kill();
    if (level != kLevelGoOn) return level;
    // A window that never opened has no place to store.
    if (Opened) INIMgr.Update("Main", window_);
    GlobalErrors.SetProcedureName();
    return kLevelGoOn;
  }

 private:
  // Told over the open window; a file that cannot be opened leaves nothing chosen, so that
  // the user picks another instead of meeting the fatal error of processing it.
  void chooseStartFile(const std::string& file) {
    std::string chosen;
    if (const int err = FileLookup1.Choose(file, &chosen)) {
      GlobalErrors.ThrowFile(FileMessage::kNotOpened, file, err);
      return;
    }
    assign(NOMBREARCHIVO1, chosen);
    window_.redisplayPaced();
    window_.select(BUTTON5);
    // Posted, not called: procesar() runs when TakeAccepted gets the event, after the opening
    // event has been dealt with.
    window_.post(ui::Event{ui::EventKind::kAccepted, BUTTON5, 0});
  }

  ui::Window& window_;
  SelectFileClass& FileLookup1;
  // Taken at construction, which leaves the shared string empty for the next Main.
  std::string startFile_ = std::exchange(fileGivenAtStart(), {});
};

}  // namespace

void ChooseAtStart(std::string file) { fileGivenAtStart() = std::move(file); }

void Main() {
  // Declared first, so destroyed last: the manager holds references to the window and the file
  // lookup.
  const std::unique_ptr<ui::Window> window = ui::createWindow(mainWindowDefinition());
  SelectFileClass FileLookup1;
  MainWindowManager ThisWindow(*window, FileLookup1);
  ThisWindow.Run();
}

}  // namespace velto
