// The selection window driven as a user would, from inside its own event loop: every time the
// window waits for an event, the idle hook takes the next step of the test.
#include "windows/velto002.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/error_class.h"
#include "platform/file_manager.h"
#include "ui/message_box.h"
#include "ui/ui_qt_window.h"
#include "ui/window.h"
#include "shell/velto.h"
#include "shell/VELTOBC0.h"
#include "convert/export_text_testing.h"
#include "os/os_file.h"
#include "os/scratch_folder_testing.h"

namespace velto {

namespace {

namespace fs = std::filesystem;
using ui::qt::QtWindow;

using namespace selection_window;

// Builds the application on the first call and returns the same one afterwards. QApplication keeps
// a reference to argc and uses argv for as long as it lives, so both are static as well. The
// object is not deleted.
QApplication* app() {
  static int argc = 1;
  static char name[] = "windows_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return application;
}

// Answers every box with OK and remembers what it said, and whether a window stood open.
class RecordingBoxes : public MessageBox {
 public:
  // One recorded box. The strings are copies, because show receives views that need not outlive
  // the call.
  struct Shown {
    std::string caption, text;
    bool windowOpen;
  };
  void show(std::string_view caption, std::string_view text) override {
    // The cast gives null when no window is current or when it is not a QtWindow, so the test of
    // the pointer below has to come before widget() is called.
    auto* window = dynamic_cast<QtWindow*>(ui::currentWindow());
    shown.push_back({std::string(caption), std::string(text),
                     window && window->widget()->isVisible()});
    // Death tests read the boxes from the child's stderr.
    std::fprintf(stderr, "[box] %.*s: %.*s%s\n", static_cast<int>(caption.size()),
                 caption.data(), static_cast<int>(text.size()), text.data(),
                 window ? " (over a window)" : "");
  }
  // Boxes in the order they were shown; tests index it after asserting its size.
  std::vector<Shown> shown;
};

// The names mix upper and lower case so that file order (Zeta, alfa, Beta) differs from sorted
// order. The IDENT numbers differ from the ones expected in the output, which shows that the
// export numbers the entries itself.
const char kThreeDeclarations[] =
    "[PROGRAM]\r\n"
    "[COMMON]\r\n"
    "FROM ABC ABC\r\n"
    "[DATA]\r\n"
    "Zeta                     LONG\r\n"
    "!!> IDENT(12)\r\n"
    "alfa                     STRING(20)\r\n"
    "!!> IDENT(40)\r\n"
    "Beta                     BYTE\r\n"
    "!!> IDENT(7)\r\n"
    "[PROMPTS]\r\n";

const std::string& kOpening = testing::kExportOpening;
const std::string& kClosing = testing::kExportClosing;

using Step = std::function<void(QtWindow&)>;

using testing::readFile;
using testing::writeFile;

// Runs a test inside a scratch folder that is also the working folder, so the relative "app.txa"
// and dir_ / "app.txa" are the same file. The guards at the end of the class are constructed
// before SetUp and destroyed after TearDown.
class ProcesarTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is constructed.
  static void SetUpTestSuite() { app(); }

  // The recording box goes in first, so a box raised by the later steps is recorded too.
  // XDG_CONFIG_HOME already points into the scratch folder when INIMgr starts, because config_ was
  // constructed earlier.
  void SetUp() override {
    oldBoxes_ = setMessageBox(&boxes);
    GlobalErrors.Init(GlobalErrorStatus);
    INIMgr.Init("velto.INI", 0, 0);
    DctInit();
    writeFile("app.txa", kThreeDeclarations);
    assign(NOMBREARCHIVO1, (dir_ / "app.txa").string());
  }

  // Undoes SetUp, with the message box put back last so that a box raised while shutting down
  // still reaches the recorder.
  void TearDown() override {
    ui::setIdleHook(nullptr);
    DctKill();
    INIMgr.Kill();
    assign(NOMBREARCHIVO1, "");
    setMessageBox(oldBoxes_);
  }


  // Runs procesar; each step runs when the window waits for an event. A window still open
  // after the last step fails the test and is closed.
  void run(std::vector<Step> steps) {
    // Index of the next step; after the window closes it tells how many steps were started.
    std::size_t next = 0;
    // The hook captures next and steps by reference, so it must be removed before this function
    // returns.
    ui::setIdleHook([&](ui::Window& window) {
      auto& w = dynamic_cast<QtWindow&>(window);
      if (next < steps.size()) {
        // The index moves on before the step runs, so if the step makes the window wait again, the
        // hook goes to the following step instead of repeating this one. A failed ASSERT leaves
        // just the step; the run continues.
        steps[next++](w);
        return;
      }
      ADD_FAILURE() << "the window is still open after the last step";
      // Without this event procesar would go on waiting and the test would hang instead of
      // failing.
      w.post(ui::Event{ui::EventKind::kCloseWindow, 0, 0});
    });
    // Null or an owner opened by the test; the same window must be current again once procesar has
    // returned.
    ui::Window* before = ui::currentWindow();
    procesar();
    ui::setIdleHook(nullptr);
    EXPECT_EQ(next, steps.size()) << "the window closed before every step had run";
    EXPECT_EQ(ui::currentWindow(), before);
  }

  // Rows and columns count from 1 here, as the window's fields do, while Qt's model counts from 0:
  // cell(w, 2, 1) reads index(1, 0).
  static QString cell(QtWindow& w, int row, int column) {
    RowModel* model = w.model(LIST1);
    return model->data(model->index(row - 1, column - 1), Qt::DisplayRole).toString();
  }
  // Every row as "name|mark".
  static std::vector<std::string> rows(QtWindow& w) {
    std::vector<std::string> result;
    for (int row = 1; row <= w.model(LIST1)->rowCount(); ++row) {
      result.push_back((cell(w, row, 1) + "|" + cell(w, row, 2)).toStdString());
    }
    return result;
  }
  // The click goes to the viewport, since that is the widget in which a Qt item view receives its
  // mouse events. The row counts from 1, and its rectangle is in viewport coordinates.
  static void doubleClick(QtWindow& w, int row, Qt::KeyboardModifiers modifiers = {}) {
    ListView* list = w.list(LIST1);
    const QPoint at = list->visualRect(list->model()->index(row - 1, 0)).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, modifiers, at);
  }
  static void click(QtWindow& w, int field) {
    QTest::mouseClick(w.control(field), Qt::LeftButton);
  }
  // The cast is unchecked, so IDENTS has to remain a label.
  static QString counter(QtWindow& w) { return static_cast<QLabel*>(w.control(IDENTS))->text(); }

  using RowModel = ui::qt::RowModel;
  using ListView = ui::qt::ListView;

  RecordingBoxes boxes;
  testing::ScratchFolder folder_{"velto002_test"};
  // Refers into folder_, so it must be declared after it.
  const fs::path& dir_ = folder_.path();

 private:
  // Declared after the folder it enters, and therefore destroyed, leaving the folder, before
  // folder_ itself goes.
  testing::WorkingFolder inFolder_{dir_};
  // Keeps the stored window settings inside the scratch folder, so one test's position does not
  // reach the next.
  testing::ScopedVariable config_{"XDG_CONFIG_HOME", folder_.makeFolder("config").string()};
  // The box that was in place before SetUp; held for putting back, not owned.
  MessageBox* oldBoxes_ = nullptr;
};

TEST_F(ProcesarTest, OpensWithEveryDeclarationUnmarkedInFileOrder) {
  writeFile("app.txa",
            "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
            "! Contador de registros\r\n"
            "GLO:Contador             LONG\r\n"
            "!!> IDENT(12)\r\n"
            "GLO:NombreDelClienteActual STRING(60)\r\n"
            "!!> IDENT(40)\r\n"
            "[PROMPTS]\r\n[PROGRAM]\r\n");
  run({[](QtWindow& w) {
    EXPECT_TRUE(w.widget()->isVisible());
    EXPECT_EQ(w.focusedField(), LIST1);
    // The line starting with "!" gives no row, and the 26-character second name is shown cut to
    // its first 20 characters.
    EXPECT_EQ(rows(w), (std::vector<std::string>{"GLO:Contador|", "GLO:NombreDelCliente|"}));
    // The counter shows the number the next entry would get. Numbering starts at 3, so two
    // declarations take 3 and 4 and leave 5.
    EXPECT_EQ(counter(w), "5");
    EXPECT_EQ(w.widget()->windowTitle(), "Seleccione la variables globales a transferir");
    click(w, CANCELBUTTON);
  }});
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProcesarTest, WindowHasItsControlsWhereTheyBelong) {
  run({[](QtWindow& w) {
    const auto& units = w.units();
    // Positions and sizes are given in the window's own units and converted to pixels; the
    // tolerance of one pixel allows for rounding.
    EXPECT_NEAR(w.widget()->width(), units.toPixelsX(301), 1);
    EXPECT_NEAR(w.widget()->height(), units.toPixelsY(224), 1);
    // A null text is not compared, and a width of 0 leaves the size unchecked, as for the prompt.
    struct Expected {
      int field;
      const char* text;
      int x, y, width, height;
    } controls[] = {
        {LIST1, nullptr, 12, 8, 190, 209},
        {OKBUTTON, "Listo / generar txd", 212, 20, 79, 14},
        {CANCELBUTTON, "Salir", 212, 100, 79, 14},
        {IDENTS, nullptr, 256, 132, 26, 10},
        {PROMPT1, "Variables:", 216, 132, 0, 0},
        {BUTTON5, "Ordenar Alfabetico", 212, 80, 79, 14},
        {BUTTON3, "Marcar Todas", 212, 40, 79, 14},
        {BUTTON3_2, "Desmarcar Todas", 212, 60, 79, 14},
    };
    for (const Expected& c : controls) {
      const QRect box = w.control(c.field)->geometry();
      EXPECT_EQ(box.x(), units.toPixelsX(c.x)) << c.field;
      EXPECT_EQ(box.y(), units.toPixelsY(c.y)) << c.field;
      if (c.width) {
        EXPECT_EQ(box.width(), units.toPixelsX(c.width)) << c.field;
        EXPECT_EQ(box.height(), units.toPixelsY(c.height)) << c.field;
      }
      if (auto* button = qobject_cast<QPushButton*>(w.control(c.field))) {
        EXPECT_EQ(button->text(), c.text);
        // Salir is the default button, which is why Enter on the list leaves without exporting.
        EXPECT_EQ(button->isDefault(), c.field == CANCELBUTTON) << c.field;
      } else if (c.text) {
        EXPECT_EQ(static_cast<QLabel*>(w.control(c.field))->text(), c.text);
      }
    }
    QHeaderView* heads = w.list(LIST1)->horizontalHeader();
    EXPECT_EQ(heads->model()->headerData(0, Qt::Horizontal).toString(), "Variable");
    EXPECT_EQ(heads->model()->headerData(1, Qt::Horizontal).toString(), "Exportar");
    EXPECT_EQ(heads->sectionSize(0), units.toPixelsX(133));
    // Tab runs through the list and the buttons in creation order.
    std::vector<int> order;
    // Six presses starting from the list visit the five buttons and come back to it, which shows
    // that the labels take no focus. BUTTON5 comes before BUTTON3 although it lies lower in the
    // window.
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(w.widget()->focusWidget(), Qt::Key_Tab);
      order.push_back(w.focusedField());
    }
    EXPECT_EQ(order, (std::vector<int>{OKBUTTON, CANCELBUTTON, BUTTON5, BUTTON3, BUTTON3_2, LIST1}));
    click(w, CANCELBUTTON);
  }});
}

TEST_F(ProcesarTest, DoubleClickTogglesTheMarkUnlessAModifierIsHeld) {
  // Clicks and checks are in separate steps, so the window has handled the click by the time its
  // result is read.
  run({
      [](QtWindow& w) { doubleClick(w, 2); },
      [](QtWindow& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|SI", "Beta|"}));
        EXPECT_EQ(w.selectedRow(LIST1), 2);
        doubleClick(w, 2);
      },
      [](QtWindow& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|", "Beta|"}));
        doubleClick(w, 3);
      },
      [](QtWindow& w) {
        // Row 3 is marked and row 1 is not, so a wrong change shows in either direction. With
        // three modifiers, toggling on all of them would flip a row an odd number of times and
        // leave it changed.
        for (Qt::KeyboardModifiers held :
             {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
          doubleClick(w, 3, held);
          doubleClick(w, 1, held);
        }
      },
      [](QtWindow& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|", "Beta|SI"}));
        click(w, CANCELBUTTON);
      },
  });
}

TEST_F(ProcesarTest, MarkAllUnmarkAllAndSortCarryTheMarks) {
  // Filled while the window is open and compared after it has closed.
  std::vector<std::string> afterMark, afterUnmark, afterSort;
  run({
      [](QtWindow& w) { click(w, BUTTON3); },
      [&](QtWindow& w) {
        afterMark = rows(w);
        click(w, BUTTON3_2);
      },
      [&](QtWindow& w) {
        afterUnmark = rows(w);
        doubleClick(w, 1);  // Zeta
      },
      [](QtWindow& w) { click(w, BUTTON5); },
      [&](QtWindow& w) {
        afterSort = rows(w);
        click(w, OKBUTTON);
      },
  });
  EXPECT_EQ(afterMark, (std::vector<std::string>{"Zeta|SI", "alfa|SI", "Beta|SI"}));
  EXPECT_EQ(afterUnmark, (std::vector<std::string>{"Zeta|", "alfa|", "Beta|"}));
  // The sort is case-sensitive: capitals come before small letters, so alfa is last. Zeta's mark
  // moves with it from row 1 to row 2.
  EXPECT_EQ(afterSort, (std::vector<std::string>{"Beta|", "Zeta|SI", "alfa|"}));
  // Zeta keeps number 3 from its place in the file although it is now second in the list, so
  // sorting does not renumber.
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), std::string(kOpening) +
                                               "Zeta                     LONG\r\n"
                                               "!!> IDENT(3)\r\n" +
                                               kClosing);
}

TEST_F(ProcesarTest, ListoWritesTheMarkedEntriesInListOrderAndCloses) {
  // Longer than the new export, so a tail of x characters would remain if the old contents were
  // not cut off.
  writeFile("OUTPUT.TXD", std::string(5000, 'x'));
  // Beta is marked before Zeta, yet Zeta is written first: list order decides, not the order of
  // marking.
  run({
      [](QtWindow& w) { doubleClick(w, 3); },
      [](QtWindow& w) { doubleClick(w, 1); },
      [](QtWindow& w) { click(w, OKBUTTON); },
  });
  // Numbers belong to the declarations read, not to those written: Zeta has 3, the unmarked alfa
  // has 4, and Beta keeps 5.
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), std::string(kOpening) +
                                               "Zeta                     LONG\r\n"
                                               "!!> IDENT(3)\r\n"
                                               "Beta                     BYTE\r\n"
                                               "!!> IDENT(5)\r\n" +
                                               kClosing);
  EXPECT_TRUE(boxes.shown.empty());
}

// One way of leaving: existing puts an earlier export in place first, and byEnter chooses Return
// on the list over a click on Salir.
struct LeaveCase {
  const char* name;
  bool existing;
  bool byEnter;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class ProcesarLeaves : public ProcesarTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ProcesarLeaves, WithoutWriting) {
  const LeaveCase& c = GetParam();
  const std::string previous = "[DICTIONARY]\r\nprevious export\r\n";
  if (c.existing) writeFile("OUTPUT.TXD", previous);
  const bool byEnter = c.byEnter;
  run({
      [](QtWindow& w) { click(w, BUTTON3); },
      [byEnter](QtWindow& w) {
        if (byEnter) {
          // A click on a row puts the focus back on the list.
          ListView* list = w.list(LIST1);
          // The click on BUTTON3 in the step before took the focus away from the list.
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                            list->visualRect(list->model()->index(0, 0)).center());
          // If this fails, the step returns without pressing Return, and run reports the window as
          // still open and closes it.
          ASSERT_EQ(w.focusedField(), LIST1);
          QTest::keyClick(w.list(LIST1), Qt::Key_Return);
        } else {
          click(w, CANCELBUTTON);
        }
      },
  });
  // The file is there even when the test did not create it: running the window creates it empty,
  // and leaving without Listo writes nothing into it.
  ASSERT_TRUE(fs::exists(dir_ / "OUTPUT.TXD"));
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), c.existing ? previous : "");
}

// The case names become part of the test names, so they are limited to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    SalirAndEnter, ProcesarLeaves,
    ::testing::Values(LeaveCase{"SalirKeepsAnExistingExport", true, false},
                      LeaveCase{"SalirLeavesANewExportEmpty", false, false},
                      LeaveCase{"EnterOnTheListKeepsAnExistingExport", true, true},
                      LeaveCase{"EnterOnTheListLeavesANewExportEmpty", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The first run leaves a marked and sorted list behind; the second must read the file afresh.
TEST_F(ProcesarTest, ProcessingAgainStartsUnmarkedInFileOrder) {
  run({
      [](QtWindow& w) { click(w, BUTTON3); },
      [](QtWindow& w) { click(w, BUTTON5); },
      [](QtWindow& w) { click(w, OKBUTTON); },
  });
  std::vector<std::string> second;
  QString count;
  run({[&](QtWindow& w) {
    second = rows(w);
    count = counter(w);
    click(w, CANCELBUTTON);
  }});
  EXPECT_EQ(second, (std::vector<std::string>{"Zeta|", "alfa|", "Beta|"}));
  // Three declarations take 3, 4 and 5. A counter carried over from the first run would be higher.
  EXPECT_EQ(count, "6");
}

TEST_F(ProcesarTest, PositionIsStoredAndUsedAgain) {
  QPoint firstCentre;
  run({[&](QtWindow& w) {
    // Nothing is stored yet in the fresh settings folder, so the window opens centred. The frame
    // is included, as the centring is checked on the whole window.
    firstCentre = w.widget()->frameGeometry().center();
    w.setPosition(40, 30);
    click(w, CANCELBUTTON);
  }});
  const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_NEAR(firstCentre.x(), screenCentre.x(), 1);
  EXPECT_NEAR(firstCentre.y(), screenCentre.y(), 1);
  EXPECT_EQ(INIMgr.TryFetch("procesar", "XPos"), "40");
  EXPECT_EQ(INIMgr.TryFetch("procesar", "YPos"), "30");
  EXPECT_EQ(INIMgr.TryFetch("procesar", "Maximize"), "No");
  // An empty answer means that no width was stored, unlike the position.
  EXPECT_EQ(INIMgr.TryFetch("procesar", "Width"), "");

  std::int32_t x = 0, y = 0;
  run({[&](QtWindow& w) {
    w.position(&x, &y);
    click(w, CANCELBUTTON);
  }});
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
}

// The step in ask requests the close; the surrounding test is the same for each way of asking.
struct CloseCase {
  const char* name;
  std::function<void(QtWindow&)> ask;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ProcesarCloseRequest : public ProcesarTest,
                             public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ProcesarCloseRequest, EndsTheWindowAndKillRuns) {
  writeFile("OUTPUT.TXD", "kept\r\n");
  // Gives the name stack a known top, so a name left behind by the window would show in the check
  // below.
  GlobalErrors.SetProcedureName("Main");
  run({
      [](QtWindow& w) { click(w, BUTTON3); },
      [](QtWindow& w) { w.setPosition(21, 13); },
      GetParam().ask,
  });
  // Kill popped the name it pushed, stored the position and closed the files.
  EXPECT_EQ(GlobalErrors.GetProcedureName(), "Main");
  // Balances the call that set Main.
  GlobalErrors.SetProcedureName();
  EXPECT_EQ(INIMgr.TryFetch("procesar", "XPos"), "21");
  EXPECT_FALSE(Access_Output->isOpen());
  EXPECT_FALSE(Access_ArchivoTXA->isOpen());
  // Everything was marked, yet closing in these ways exports nothing.
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "kept\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, ProcesarCloseRequest,
    ::testing::Values(
        CloseCase{"Escape", [](QtWindow& w) { QTest::keyClick(w.list(1), Qt::Key_Escape); }},
        CloseCase{"AltF4", [](QtWindow& w) {
                    QTest::keyClick(w.list(1), Qt::Key_F4, Qt::AltModifier);
                  }},
        CloseCase{"WindowManagerClose", [](QtWindow& w) { w.widget()->close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcesarTest, OwnerTakesNoInputWhileTheSelectionIsOpen) {
  ui::WindowDef def;
  def.title = "Owner";
  def.width = 100;
  def.height = 50;
  ui::ControlDef button;
  button.kind = ui::ControlKind::kButton;
  // The byte BA is the ordinal sign in the Windows Latin code page; the button must show it as
  // U+00BA.
  button.text = "2\xBA Procesar";
  button.x = 10, button.y = 10, button.width = 60, button.height = 14;
  def.controls = {button};
  QtWindow owner(def);
  owner.open(nullptr);
  // Takes an event from the owner first, so that one pending from its opening is not mistaken for
  // a click later.
  owner.nextEvent();
  auto* ownerButton = static_cast<QPushButton*>(owner.control(1));
  EXPECT_EQ(ownerButton->text(), QString::fromUtf8("2\u00BA Procesar"));

  bool ownedByIt = false;
  run({[&](QtWindow& w) {
    ownedByIt = w.widget()->parentWidget() == owner.widget();
    // Both inputs are sent straight to the owner's button while the selection is open, and must
    // leave no event in the owner.
    QTest::mouseClick(ownerButton, Qt::LeftButton);
    QTest::keyClick(ownerButton, Qt::Key_Space);
    click(w, CANCELBUTTON);
  }});
  EXPECT_TRUE(ownedByIt);
  EXPECT_FALSE(owner.hasEvent());
  EXPECT_EQ(ui::currentWindow(), &owner);
  // The same click now gets through, which proves that the earlier silence came from the open
  // selection and not from a dead button.
  QTest::mouseClick(ownerButton, Qt::LeftButton);
  EXPECT_TRUE(owner.hasEvent());
}

TEST_F(ProcesarTest, AFailedExportIsToldBeforeTheWindowCloses) {
  // On Linux, writing to this device fails as if the disk were full.
  SetOutputName("/dev/full");
  run({
      [](QtWindow& w) { click(w, BUTTON3); },
      [](QtWindow& w) { click(w, OKBUTTON); },
  });
  // The name is global, so it is reset before the assertion below, which may end the test early.
  SetOutputName("");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "File Write Error");
  EXPECT_TRUE(boxes.shown[0].windowOpen);
}

// The window reports what the writer answered: a notice naming the file and the error, after
// which it closes. An export whose input changed leaves OUTPUT.TXD as it was. (Not /dev/full
// here: the other tests that write there hold it, and a second holder is refused.)
TEST_F(ProcesarTest, AFailedExportIsANoticeNamingTheFileAndTheError) {
  writeFile("OUTPUT.TXD", "old\r\n");
  run({
      [](QtWindow& w) {
        click(w, BUTTON3);
        // The list has already been read, so the added line makes the input differ from what the
        // window holds. Listo is pressed in the next step, after the change.
        writeFile("app.txa", std::string(kThreeDeclarations) + "[END]\r\n");
      },
      [](QtWindow& w) { click(w, OKBUTTON); },
  });
  // Stops here when no box was shown, because the checks below index the first one.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "File Write Error");
  EXPECT_EQ(boxes.shown[0].text,
            "File OUTPUT.TXD could not be written.  Error: Input Changed Since It Was Read (1006).");
  EXPECT_TRUE(boxes.shown[0].windowOpen);
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "old\r\n");
}

TEST_F(ProcesarTest, EmptyListStillWorks) {
  // With no section header there are no declarations, and the counter stays at 0 instead of
  // starting from 3.
  writeFile("app.txa", "no header here\r\n");
  run({
      [](QtWindow& w) {
        EXPECT_EQ(w.model(LIST1)->rowCount(), 0);
        EXPECT_EQ(counter(w), "0");
        // Row 1 does not exist, so its index is invalid and its rectangle empty; the double click
        // must do no harm.
        doubleClick(w, 1);
      },
      [](QtWindow& w) { click(w, BUTTON3); },
      [](QtWindow& w) { click(w, BUTTON5); },
      [](QtWindow& w) { click(w, OKBUTTON); },
  });
  // Listo with nothing marked still writes a complete frame, the opening directly followed by the
  // closing.
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), std::string(kOpening) + kClosing);
}

TEST_F(ProcesarTest, BlankNameEndsTheProgramBeforeTheWindowIsShown) {
  // This style starts the test program anew for the child, which then runs SetUp itself, instead
  // of continuing in a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  assign(NOMBREARCHIVO1, "");
  // The final $ carries the test: a "window shown" line after the boxes, or the "(over a window)"
  // suffix on the last one, would keep the pattern from matching.
  EXPECT_EXIT(
      {
        ui::setIdleHook([](ui::Window&) { std::fprintf(stderr, "window shown\n"); });
        procesar();
      },
      ::testing::ExitedWithCode(1),
      "\\[box\\] File Access Error: [^\n]*Press OK to end this application\n"
      "\\[box\\] Halt: File Access Error\n$");
}

// The export's disk fails part way through: the window still opens, shows what was read and
// says, over the open window, that the file could not be read; it closes as ever.
TEST_F(ProcesarTest, AReadFailureIsToldOverTheListOfWhatWasRead) {
  // The export's disk fails at its 100th byte, as a bad sector does: a read gives what lies
  // before it, the next one fails (the header and the first declaration are before it).
  // Every other file is the system's.
  class FailingExport : public os::File {
   public:
    explicit FailingExport(std::unique_ptr<os::File> real) : real_(std::move(real)) {}
    std::int64_t size() override { return real_->size(); }
    int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
      *got = 0;
      // Offset 100 falls inside alfa's line, which starts at byte 89 after Zeta and its IDENT
      // line.
      if (offset >= 100) return os::kReadFault;
      // Cuts the read short at the bad byte: 4096 bytes asked for at offset 0 give at most 100,
      // and at offset 60 at most 40. The subtraction stays positive because larger offsets have
      // returned above.
      return real_->readAt(offset, buffer, std::min<std::size_t>(n, 100 - offset), got);
    }
    int append(const char* d, std::size_t n) override { return real_->append(d, n); }
    int writeAt(std::int64_t o, const char* d, std::size_t n) override { return real_->writeAt(o, d, n); }
    int truncate(std::int64_t size) override { return real_->truncate(size); }
    int flush() override { return real_->flush(); }

   private:
    std::unique_ptr<os::File> real_;
  };
  // Captures nothing, so it can become the plain function pointer that the unary plus below
  // produces.
  static constexpr auto open = [](const std::string& name, os::Access access, os::Share share,
                                  std::unique_ptr<os::File>* out) {
    const int err = os::openFile(name, access, share, out);
    // Wraps a file that was really opened. The name is compared by its ending because the export
    // is opened by its full path, and the length test keeps the subtraction from wrapping round.
    if (err == 0 && name.size() >= 7 && name.substr(name.size() - 7) == "app.txa") {
      *out = std::make_unique<FailingExport>(std::move(*out));
    }
    return err;
  };
  // The replacement is global; the previous requests are kept to be put back after the run.
  const FileRequests before = setFileRequests({+open, nullptr});
  run({[&](QtWindow& w) {
    // alfa is missing because its line was cut off by the fault.
    EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|"}));
    // The box is already recorded at the first wait, so the failure is told before the user can
    // act.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "File Read Error");
    EXPECT_EQ(boxes.shown[0].text, "File " + (dir_ / "app.txa").string() +
                                       " could not be read.  Error: Read Fault (30).");
    EXPECT_TRUE(boxes.shown[0].windowOpen);
    click(w, CANCELBUTTON);
  }});
  setFileRequests(before);
}

}  // namespace
}  // namespace velto
