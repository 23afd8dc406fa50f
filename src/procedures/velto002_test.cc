// The selection window driven as a user would, from inside its own event loop: every time the
// window waits for an event, the idle hook takes the next step of the test.
#include "procedures/velto002.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/mount.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/error_class.h"
#include "classlib/file_manager.h"
#include "ui/message_box_testing.h"
#include "ui/test_driver.h"
#include "ui/window.h"
#include "shell/velto.h"
#include "dictionary/VELTOBC0.h"
#include "convert/export_text_testing.h"
#include "convert/names_fixture_testing.h"
#include "convert/renaming_fixture_testing.h"
#include "os/os_file.h"
#include "testing/devices_testing.h"
#include "testing/process_testing.h"
#include "os/profile_file.h"
#include "testing/scratch_folder_testing.h"

namespace velto {

namespace {

namespace fs = std::filesystem;
using ui::Window;
using ui::testing::driver;
using ui::testing::Key;

using namespace selection_window;

const std::string kSelectionTitle = "Seleccione la variables globales a transferir";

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

using Step = std::function<void(Window&)>;

using testing::readFile;
using testing::writeFile;

class ProcesarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { driver().start(); }

  void SetUp() override {
    GlobalErrors.Init(GlobalErrorStatus);
    // A settings file of this run's own: on Windows it lives in the Windows folder, which the
    // tests running at once share.
#ifdef _WIN32
    iniName_ = "velto002-test-" + std::to_string(::_getpid()) + ".INI";
#endif
    std::error_code ignored;
    fs::remove(os::profilePath(iniName_), ignored);
    INIMgr.Init(iniName_.c_str(), 0, 0);
    DctInit();
    writeFile("app.txa", kThreeDeclarations);
    assign(NOMBREARCHIVO1, (dir_ / "app.txa").string());
  }

  void TearDown() override {
    ui::setIdleHook(nullptr);
    DctKill();
    INIMgr.Kill();
    std::error_code ignored;
    fs::remove(os::profilePath(iniName_), ignored);
    assign(NOMBREARCHIVO1, "");
  }


  // Runs procesar; each step runs when the window waits for an event. A window still open
  // after the last step fails the test and is closed.
  void run(std::vector<Step> steps) {
    std::size_t next = 0;
    ui::setIdleHook([&](ui::Window& window) {
      if (next < steps.size()) {
        steps[next++](window);
        return;
      }
      ADD_FAILURE() << "the window is still open after the last step";
      window.post(ui::Event{ui::EventKind::kCloseWindow, 0, 0});
    });
    ui::Window* before = ui::currentWindow();
    procesar();
    ui::setIdleHook(nullptr);
    EXPECT_EQ(next, steps.size()) << "the window closed before every step had run";
    EXPECT_EQ(ui::currentWindow(), before);
  }

  // Every row as "name|mark", as the list shows it.
  static std::vector<std::string> rows(Window& w) {
    std::vector<std::string> result;
    for (int row = 1; row <= driver().rowCount(w, LIST1); ++row) {
      result.push_back(driver().cell(w, LIST1, row, 1) + "|" + driver().cell(w, LIST1, row, 2));
    }
    return result;
  }
  static void doubleClick(Window& w, int row, std::uint32_t modifiers = 0) {
    driver().doubleClickRow(w, LIST1, row, modifiers);
  }
  static void click(Window& w, int field) { driver().click(w, field); }
  static std::string counter(Window& w) { return driver().text(w, IDENTS); }

  testing::RecordingBoxes boxes;
  testing::ScratchFolder folder_{"velto002_test"};
  const fs::path& dir_ = folder_.path();

 private:
  testing::WorkingFolder inFolder_{dir_};
  testing::ScopedVariable config_{"XDG_CONFIG_HOME", folder_.makeFolder("config").string()};
  std::string iniName_ = "velto.INI";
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
  run({[](Window& w) {
    EXPECT_TRUE(driver().shown(w));
    EXPECT_EQ(w.focusedField(), LIST1);
    EXPECT_EQ(rows(w), (std::vector<std::string>{"GLO:Contador|", "GLO:NombreDelCliente|"}));
    EXPECT_EQ(counter(w), "5");
    EXPECT_EQ(driver().title(w), kSelectionTitle);
    click(w, CANCELBUTTON);
  }});
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProcesarTest, WindowHasItsControlsWhereTheyBelong) {
  run({[](Window& w) {
    const ui::DialogUnits units = driver().units(w);
    EXPECT_TRUE(driver().hasProgramIcon(w)) << "the task bar shows velto's icon";
    EXPECT_NEAR(driver().client(w).width, units.toPixelsX(301), 1);
    EXPECT_NEAR(driver().client(w).height, units.toPixelsY(224), 1);
    struct Expected {
      int field;
      const char* text;
      int x, y, width, height;
    } controls[] = {
        {LIST1, nullptr, 12, 8, 190, 209},
        {OKBUTTON, "Listo / generar txd", 212, 20, 79, 14},
        {CANCELBUTTON, "Salir", 212, 100, 79, 14},
        {IDENTS, nullptr, 256, 132, 0, 0},  // its width below
        {PROMPT1, "Variables:", 216, 132, 0, 0},
        {BUTTON5, "Ordenar Alfabetico", 212, 80, 79, 14},
        {BUTTON3, "Marcar Todas", 212, 40, 79, 14},
        {BUTTON3_2, "Desmarcar Todas", 212, 60, 79, 14},
    };
    for (const Expected& c : controls) {
      const ui::testing::Box box = driver().box(w, c.field);
      EXPECT_EQ(box.x, units.toPixelsX(c.x)) << c.field;
      EXPECT_EQ(box.y, units.toPixelsY(c.y)) << c.field;
      if (c.width) {
        EXPECT_EQ(box.width, units.toPixelsX(c.width)) << c.field;
        EXPECT_EQ(box.height, units.toPixelsY(c.height)) << c.field;
      }
      if (c.text) {
        EXPECT_EQ(driver().text(w, c.field), c.text);
      }
      EXPECT_EQ(driver().isDefaultButton(w, c.field), c.field == CANCELBUTTON) << c.field;
    }
    // The counter is 26 units wide, or as wide as its picture's widest text where that needs
    // more: the overflow mark of a list of a million declarations is not cut.
    const ui::testing::Box counter = driver().box(w, IDENTS);
    EXPECT_GE(counter.width, units.toPixelsX(26));
    for (const char* widest : {"######", "99,999", "-9,999"}) {
      EXPECT_GE(counter.width, driver().textWidth(w, IDENTS, widest)) << widest;
    }
    EXPECT_LE(counter.x + counter.width, driver().client(w).width);
    EXPECT_EQ(counter.height, units.toPixelsY(10));
    EXPECT_EQ(driver().heading(w, LIST1, 1), "Variable");
    EXPECT_EQ(driver().heading(w, LIST1, 2), "Exportar");
    EXPECT_EQ(driver().columnWidth(w, LIST1, 1), units.toPixelsX(133));
    // Tab runs through the list and the buttons in creation order.
    std::vector<int> order;
    for (int i = 0; i < 6; ++i) {
      driver().key(w, Key::kTab);
      order.push_back(w.focusedField());
    }
    EXPECT_EQ(order, (std::vector<int>{OKBUTTON, CANCELBUTTON, BUTTON5, BUTTON3, BUTTON3_2, LIST1}));
    click(w, CANCELBUTTON);
  }});
}

TEST_F(ProcesarTest, DoubleClickTogglesTheMarkUnlessAModifierIsHeld) {
  run({
      [](Window& w) { doubleClick(w, 2); },
      [](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|SI", "Beta|"}));
        EXPECT_EQ(w.selectedRow(LIST1), 2);
        doubleClick(w, 2);
      },
      [](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|", "Beta|"}));
        doubleClick(w, 3);
      },
      [](Window& w) {
        for (std::uint32_t held : {ui::kCtrlKey, ui::kShiftKey, ui::kAltKey}) {
          doubleClick(w, 3, held);
          doubleClick(w, 1, held);
        }
      },
      [](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|", "Beta|SI"}));
        click(w, CANCELBUTTON);
      },
  });
}

TEST_F(ProcesarTest, SpaceTogglesTheSelectedRowAsADoubleClickDoes) {
  run({
      [](Window& w) {
        driver().clickRow(w, LIST1, 3);
        driver().key(w, Key::kSpace);
      },
      [](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|", "Beta|SI"}));
        EXPECT_EQ(w.selectedRow(LIST1), 3) << "Space moves nothing";
        driver().key(w, Key::kSpace);
      },
      [](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|", "Beta|"}));
        EXPECT_EQ(w.selectedRow(LIST1), 3);
        click(w, CANCELBUTTON);
      },
  });
}

// Letters typed on the list select the next row their declaration begins with, letter case
// aside, as a list's own search does; Space then marks that row.
TEST_F(ProcesarTest, TypedLettersSelectTheRowTheyBeginAndSpaceMarksIt) {
  run({
      [](Window& w) {
        ASSERT_EQ(w.focusedField(), LIST1);
        EXPECT_EQ(w.selectedRow(LIST1), 1);
        driver().type(w, "B");
        EXPECT_EQ(w.selectedRow(LIST1), 3) << "Beta, past alfa";
        driver().type(w, "et");
        EXPECT_EQ(w.selectedRow(LIST1), 3) << "\"Bet\" still";
        driver().type(w, "x");
        EXPECT_EQ(w.selectedRow(LIST1), 3) << "no row begins with \"Betx\": it stays";
        driver().key(w, Key::kSpace);
      },
      [](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Zeta|", "alfa|", "Beta|SI"}));
        click(w, CANCELBUTTON);
      },
  });
}

// While the list has the focus "Salir" wears the default look; a focused button takes it.
TEST_F(ProcesarTest, TheListLeavesTheDefaultLookToSalirAFocusedButtonTakesIt) {
  run({[](Window& w) {
    auto looks = [&w] {
      std::vector<int> fields;
      for (int field : {OKBUTTON, CANCELBUTTON, BUTTON5, BUTTON3, BUTTON3_2}) {
        if (driver().looksDefault(w, field)) fields.push_back(field);
      }
      return fields;
    };
    EXPECT_EQ(looks(), std::vector<int>{CANCELBUTTON});
    driver().key(w, Key::kTab);
    EXPECT_EQ(w.focusedField(), OKBUTTON);
    EXPECT_EQ(looks(), std::vector<int>{OKBUTTON});
    click(w, CANCELBUTTON);
  }});
}

// A box stands over the window it speaks for, wherever that window is: not at the centre of
// the screen.
TEST_F(ProcesarTest, AMessageBoxIsOwnedByItsWindowAndStandsOverIt) {
  writeFile("app.txa", "");
  INIMgr.Update("procesar", "Maximize", "No");
  INIMgr.Update("procesar", "Minimize", "No");
  INIMgr.Update("procesar", "XPos", 4);
  INIMgr.Update("procesar", "YPos", 6);
  ui::MessageBoxes* before = driver().useDesktopMessageBoxes();
  driver().answerNextMessageBox();
  ui::testing::Driver::MessageBoxSeen seen;
  ui::testing::Point window;
  run({[&](Window& w) {
    seen = driver().messageBoxSeen();
    window = driver().frameCentre(w);
    click(w, CANCELBUTTON);
  }});
  ui::setMessageBoxes(before);
  ASSERT_TRUE(seen.answered) << "no message box came up";
  EXPECT_EQ(seen.caption, "No Global Data");
  EXPECT_EQ(seen.ownerTitle, kSelectionTitle);
  EXPECT_LE(std::abs(seen.centre.x - window.x), 2) << "the box is not over its window";
  EXPECT_LE(std::abs(seen.centre.y - window.y), 2) << "the box is not over its window";
  const ui::testing::Point screen = driver().screenCentre();
  EXPECT_GT(std::abs(seen.centre.x - screen.x) + std::abs(seen.centre.y - screen.y), 20)
      << "the window stands away from the centre of the screen, and so does its box";
}

TEST_F(ProcesarTest, ARowsTipShowsTheLineThatNamesItWhole) {
  // Two labels that share their first 20 characters, a structure and a plain declaration.
  writeFile("app.txa",
            "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
            "glo:RestorePointTimerInterval LONG,NAME('Interval')   \r\n!!> IDENT(1)\r\n"
            "glo:RestorePointTimerThread LONG\r\n!!> IDENT(2)\r\n"
            "Q                        QUEUE,PRE()\r\n"
            "!!> GUID('eb919047-8d8a-4c51-82c6-a361c642cf27')\r\n"
            "Nombre                     STRING(20)\r\n!!> IDENT(3)\r\n"
            "                         END\r\n!!> IDENT(4)\r\n"
            "Zeta                     LONG\r\n!!> IDENT(5)\r\n[PROMPTS]\r\n");
  run({[](Window& w) {
    EXPECT_EQ(driver().cell(w, LIST1, 1, 1), "glo:RestorePointTime");
    EXPECT_EQ(driver().cell(w, LIST1, 2, 1), "glo:RestorePointTime");
    EXPECT_EQ(driver().tooltip(w, LIST1, 1),
              "glo:RestorePointTimerInterval LONG,NAME('Interval')");
    EXPECT_EQ(driver().tooltip(w, LIST1, 2), "glo:RestorePointTimerThread LONG");
    // And under it what the dictionary makes of it.
    EXPECT_EQ(driver().tooltip(w, LIST1, 3),
              "Q                        QUEUE,PRE()\nwill be declared GLO:Q\n"
              "has no prefix of its own for its members");
    EXPECT_EQ(driver().tooltip(w, LIST1, 4),
              "Zeta                     LONG\nwill be declared GLO:Zeta; its uses are renamed in "
              "OUTPUT.TXA");
    click(w, CANCELBUTTON);
  }});
}

TEST_F(ProcesarTest, MarkAllUnmarkAllAndSortCarryTheMarks) {
  std::vector<std::string> afterMark, afterUnmark, afterSort;
  run({
      [](Window& w) { click(w, BUTTON3); },
      [&](Window& w) {
        afterMark = rows(w);
        click(w, BUTTON3_2);
      },
      [&](Window& w) {
        afterUnmark = rows(w);
        doubleClick(w, 1);  // Zeta
      },
      [](Window& w) { click(w, BUTTON5); },
      [&](Window& w) {
        afterSort = rows(w);
        click(w, OKBUTTON);
      },
  });
  EXPECT_EQ(afterMark, (std::vector<std::string>{"Zeta|SI", "alfa|SI", "Beta|SI"}));
  EXPECT_EQ(afterUnmark, (std::vector<std::string>{"Zeta|", "alfa|", "Beta|"}));
  EXPECT_EQ(afterSort, (std::vector<std::string>{"Beta|", "Zeta|SI", "alfa|"}));
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), std::string(kOpening) +
                                               "Zeta                     LONG\r\n"
                                               "!!> IDENT(3)\r\n" +
                                               kClosing);
}

TEST_F(ProcesarTest, ListoWritesTheMarkedEntriesInListOrderAndCloses) {
  writeFile("OUTPUT.TXD", std::string(5000, 'x'));
  run({
      [](Window& w) { doubleClick(w, 3); },
      [](Window& w) { doubleClick(w, 1); },
      [](Window& w) { click(w, OKBUTTON); },
  });
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), std::string(kOpening) +
                                               "Zeta                     LONG\r\n"
                                               "!!> IDENT(3)\r\n"
                                               "Beta                     BYTE\r\n"
                                               "!!> IDENT(5)\r\n" +
                                               kClosing);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(boxes.asked.empty()) << "labels the generator prefixes ask nothing";
}

// Declarations as real exports have them, every one marked; the window system's own box asks
// whether the seven that will not arrive as they stand are to be written anyway.
const std::string kCannotTakeQuestion =
    "These marked declarations will not arrive in the dictionary as they stand:\n\n"
    "Students::Used: is the usage counter of file Students\n"
    "AppFrameRef: is a reference (&WINDOW)\n"
    "cs: has type CriticalSection, not a dictionary type\n"
    "glo:bInstallOnExit: has type BOOL, not a dictionary type\n"
    "GLO:EditorQueue2: is derived from EditorQueueType\n"
    "GLO:X: is a second field X in globales\n"
    "X: is a second field X in globales\n"
    "\nWrite OUTPUT.TXD anyway?";

using Answer = ui::testing::Driver::Answer;

const char* nameOf(Answer answer) {
  switch (answer) {
    case Answer::kYes: return "YesWrites";
    case Answer::kNo: return "NoGoesBackWithTheMarks";
    case Answer::kEscape: return "EscapeIsNo";
    case Answer::kCloseBox: return "TheCloseBoxIsNo";
  }
  return "";
}

}  // namespace

namespace ui::testing {
void PrintTo(Driver::Answer answer, std::ostream* os) { *os << nameOf(answer); }
}  // namespace ui::testing

namespace {

class ProcesarAsks : public ProcesarTest, public ::testing::WithParamInterface<Answer> {};

// Yes writes; No, Escape and the frame's close box all go back to the window with the marks.
// The box, on both systems, stands over the window it asks for, wherever that window is.
TEST_P(ProcesarAsks, AtListoWhatCannotArriveAsItStands) {
  const bool yes = GetParam() == Answer::kYes;
  writeFile("app.txa", testing::namedExport());
  writeFile("OUTPUT.TXD", "old\r\n");
  INIMgr.Update("procesar", "Maximize", "No");
  INIMgr.Update("procesar", "Minimize", "No");
  INIMgr.Update("procesar", "XPos", 4);
  INIMgr.Update("procesar", "YPos", 6);
  ui::MessageBoxes* before = driver().useDesktopMessageBoxes();
  ui::testing::Driver::QuestionSeen seen;
  ui::testing::Point window;
  std::vector<std::string> marks;
  std::vector<Step> steps = {
      [](Window& w) { click(w, BUTTON3); },
      [&](Window& w) {
        window = driver().frameCentre(w);
        driver().answerNextQuestion(GetParam());
        click(w, OKBUTTON);
      },
  };
  if (!yes) {
    steps.push_back([&](Window& w) {
      seen = driver().questionSeen();
      marks = rows(w);
      // The row tells what the box told.
      EXPECT_EQ(driver().tooltip(w, LIST1, 16),
                "X                        LONG\nwill be declared GLO:X\n"
                "is a second field X in globales");
      click(w, CANCELBUTTON);
    });
  }
  run(steps);
  if (yes) seen = driver().questionSeen();
  ui::setMessageBoxes(before);

  ASSERT_TRUE(seen.answered) << "no question came up";
  EXPECT_EQ(seen.title, "Declarations A Dictionary Cannot Take");
  EXPECT_EQ(seen.text, kCannotTakeQuestion);
  EXPECT_TRUE(seen.questionIcon);
  std::vector<std::string> buttons = seen.buttons;
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (std::vector<std::string>{"No", "Yes"}));
  EXPECT_EQ(seen.defaultButton, "No");
  EXPECT_EQ(seen.ownerTitle, kSelectionTitle);
  EXPECT_LE(std::abs(seen.centre.x - window.x), 2) << "the question is not over its window";
  EXPECT_LE(std::abs(seen.centre.y - window.y), 2) << "the question is not over its window";
  const ui::testing::Point screen = driver().screenCentre();
  EXPECT_GT(std::abs(seen.centre.x - screen.x) + std::abs(seen.centre.y - screen.y), 20)
      << "the window stands away from the centre of the screen, and so does its question";
  if (yes) {
    // Written as without the question: the declarations as they stand.
    EXPECT_NE(readFile(dir_ / "OUTPUT.TXD").find("\r\ncs                       CriticalSection\r\n"),
              std::string::npos);
  } else {
    EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "old\r\n");
    ASSERT_EQ(marks.size(), testing::kNamedDeclarations.size());
    for (const std::string& row : marks) EXPECT_EQ(row.substr(row.size() - 3), "|SI") << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ProcesarAsks,
                         ::testing::Values(Answer::kYes, Answer::kNo, Answer::kEscape,
                                           Answer::kCloseBox),
                         [](const ::testing::TestParamInfo<Answer>& p) {
                           return std::string(nameOf(p.param));
                         });

// Ten declarations are named, the rest counted; No, and a Listo again that asks again.
TEST_F(ProcesarTest, TheQuestionNamesTenAndCountsTheRest) {
  std::string text = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  for (int i = 1; i <= 13; ++i) {
    text += "GLO:H" + std::to_string(i) + " HANDLE\r\n!!> IDENT(" + std::to_string(i) + ")\r\n";
  }
  writeFile("app.txa", text + "GLO:Fine LONG\r\n!!> IDENT(14)\r\n[PROMPTS]\r\n");
  boxes.answers = {false, true};
  run({
      [](Window& w) { click(w, BUTTON3); },
      [](Window& w) { click(w, OKBUTTON); },
      [](Window& w) {
        doubleClick(w, 13);  // two left over
        click(w, OKBUTTON);
      },
  });
  std::string listed;
  for (int i = 1; i <= 10; ++i) {
    listed += "GLO:H" + std::to_string(i) + ": has type HANDLE, not a dictionary type\n";
  }
  const std::string head = "Declarations A Dictionary Cannot Take|These marked declarations will not "
                           "arrive in the dictionary as they stand:\n\n";
  EXPECT_EQ(boxes.asked,
            (std::vector<std::string>{
                head + listed + "and 3 more declarations\n\nWrite OUTPUT.TXD anyway?",
                head + listed + "and 2 more declarations\n\nWrite OUTPUT.TXD anyway?"}));
  const std::string written = readFile(dir_ / "OUTPUT.TXD");
  EXPECT_NE(written.find("\r\nH12 HANDLE\r\n!!> IDENT(14)\r\nFine LONG\r\n"), std::string::npos);
  EXPECT_EQ(written.find("H13 HANDLE"), std::string::npos) << "unmarked before the Yes";
}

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
      [](Window& w) { click(w, BUTTON3); },
      [byEnter](Window& w) {
        if (byEnter) {
          // A click on a row puts the focus back on the list.
          driver().clickRow(w, LIST1, 1);
          ASSERT_EQ(w.focusedField(), LIST1);
          driver().key(w, Key::kEnter);
        } else {
          click(w, CANCELBUTTON);
        }
      },
  });
  ASSERT_TRUE(fs::exists(dir_ / "OUTPUT.TXD"));
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), c.existing ? previous : "");
  EXPECT_FALSE(fs::exists(dir_ / "OUTPUT.TXA"));
  EXPECT_FALSE(fs::exists(os::replacementName((dir_ / "OUTPUT.TXD").string())));
}

INSTANTIATE_TEST_SUITE_P(
    SalirAndEnter, ProcesarLeaves,
    ::testing::Values(LeaveCase{"SalirKeepsAnExistingExport", true, false},
                      LeaveCase{"SalirLeavesANewExportEmpty", false, false},
                      LeaveCase{"EnterOnTheListKeepsAnExistingExport", true, true},
                      LeaveCase{"EnterOnTheListLeavesANewExportEmpty", false, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ProcesarTest, ProcessingAgainStartsUnmarkedInFileOrder) {
  run({
      [](Window& w) { click(w, BUTTON3); },
      [](Window& w) { click(w, BUTTON5); },
      [](Window& w) { click(w, OKBUTTON); },
  });
  std::vector<std::string> second;
  std::string count;
  run({[&](Window& w) {
    second = rows(w);
    count = counter(w);
    click(w, CANCELBUTTON);
  }});
  EXPECT_EQ(second, (std::vector<std::string>{"Zeta|", "alfa|", "Beta|"}));
  EXPECT_EQ(count, "6");
}

TEST_F(ProcesarTest, PositionIsStoredAndUsedAgain) {
  ui::testing::Point firstCentre, slack;
  run({[&](Window& w) {
    firstCentre = driver().frameCentre(w);
    slack = driver().centringSlack(w);
    w.setPosition(40, 30);
    click(w, CANCELBUTTON);
  }});
  const ui::testing::Point screenCentre = driver().screenCentre();
  EXPECT_NEAR(firstCentre.x, screenCentre.x, 1 + slack.x);
  EXPECT_NEAR(firstCentre.y, screenCentre.y, 1 + slack.y);
  EXPECT_EQ(INIMgr.TryFetch("procesar", "XPos"), "40");
  EXPECT_EQ(INIMgr.TryFetch("procesar", "YPos"), "30");
  EXPECT_EQ(INIMgr.TryFetch("procesar", "Maximize"), "No");
  EXPECT_EQ(INIMgr.TryFetch("procesar", "Width"), "");

  std::int32_t x = 0, y = 0;
  run({[&](Window& w) {
    w.position(&x, &y);
    click(w, CANCELBUTTON);
  }});
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
}

struct CloseCase {
  const char* name;
  std::function<void(Window&)> ask;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ProcesarCloseRequest : public ProcesarTest,
                             public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ProcesarCloseRequest, EndsTheWindowAndKillRuns) {
  writeFile("OUTPUT.TXD", "kept\r\n");
  GlobalErrors.SetProcedureName("Main");
  run({
      [](Window& w) { click(w, BUTTON3); },
      [](Window& w) {
        w.setPosition(21, 13);
        // A window manager moves a shown window in its own time.
        driver().frameOrigin(w);
      },
      GetParam().ask,
  });
  // Kill popped the name it pushed, stored the position and closed the files.
  EXPECT_EQ(GlobalErrors.GetProcedureName(), "Main");
  GlobalErrors.SetProcedureName();
  EXPECT_EQ(INIMgr.TryFetch("procesar", "XPos"), "21");
  EXPECT_FALSE(Access_Output->isOpen());
  EXPECT_FALSE(Access_ArchivoTXA->isOpen());
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "kept\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, ProcesarCloseRequest,
    ::testing::Values(
        CloseCase{"Escape", [](Window& w) { driver().key(w, Key::kEscape); }},
        CloseCase{"AltF4", [](Window& w) { driver().key(w, Key::kAltF4); }},
        CloseCase{"WindowManagerClose", [](Window& w) { driver().askToClose(w); }}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ProcesarTest, OwnerTakesNoInputWhileTheSelectionIsOpen) {
  ui::WindowDef def;
  def.title = "Owner";
  def.width = 100;
  def.height = 50;
  ui::ControlDef button;
  button.kind = ui::ControlKind::kButton;
  button.text = "2\xBA Procesar";
  button.x = 10, button.y = 10, button.width = 60, button.height = 14;
  def.controls = {button};
  const std::unique_ptr<Window> owner = ui::createWindow(def);
  owner->open(nullptr);
  owner->nextEvent();
  owner->select(1);
  EXPECT_EQ(driver().text(*owner, 1), "2\xBA Procesar");

  bool ownedByIt = false;
  std::vector<ui::Event> ownerEvents;
  run({[&](Window& w) {
    ownedByIt = driver().ownedBy(w, *owner);
    driver().click(*owner, 1);
    driver().key(*owner, Key::kSpace);
    click(w, CANCELBUTTON);
  }});
  EXPECT_TRUE(ownedByIt);
  EXPECT_EQ(ui::currentWindow(), owner.get());
  driver().click(*owner, 1);
  // What the owner took: only the click after the selection window closed.
  ui::setIdleHook([](Window& w) { w.post(ui::Event{ui::EventKind::kCloseWindow, 0, 0}); });
  for (ui::Event e = owner->nextEvent(); e.kind != ui::EventKind::kCloseWindow;
       e = owner->nextEvent()) {
    ownerEvents.push_back(e);
  }
  ui::setIdleHook(nullptr);
  ASSERT_EQ(ownerEvents.size(), 1u);
  EXPECT_EQ(ownerEvents[0].kind, ui::EventKind::kAccepted);
  owner->close();
}

TEST_F(ProcesarTest, AFailedExportIsToldBeforeTheWindowCloses) {
  const testing::FullDevice device;
  SetOutputName(device.path());
  run({
      [](Window& w) { click(w, BUTTON3); },
      [](Window& w) { click(w, OKBUTTON); },
  });
  SetOutputName("");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].rfind("File Write Error|", 0), 0u) << boxes.shown[0];
  EXPECT_EQ(boxes.over[0], kSelectionTitle) << "told while the window stands";
}

// A disk that fills up during Listo (a real one: a tmpfs of 64 KB here, the test session's
// small drive under Wine): the notice, and the earlier OUTPUT.TXD as it was, with nothing
// left beside it.
TEST_F(ProcesarTest, AFullDiskKeepsThePreviousExport) {
  std::string big = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n";
  for (int i = 0; i < 3000; ++i) {
    big += "GLO:Variable" + std::to_string(i) + " STRING(20)\r\n!!> IDENT(1),USAGE(Global)\r\n";
  }
  writeFile("app.txa", big);
#ifdef _WIN32
  const std::string drive = testing::smallDrive();
  if (drive.empty()) GTEST_SKIP() << "no small drive mapped here (see scripts/wine-session)";
  const fs::path small = drive + "\\velto002-" + std::to_string(::_getpid());
  fs::create_directory(small);
#else
  const fs::path small = dir_ / "small";
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
#endif
  const std::string old = "an export the user still needs\r\n";
  const std::string oldApplication = "the application export of that move\r\n";
  const std::string output = (small / "OUTPUT.TXD").string();
  const std::string application = (small / "OUTPUT.TXA").string();
  // Every declaration marked fills the disk with OUTPUT.TXD; one alone with OUTPUT.TXA, which
  // is as large as the export.
  const struct {
    int markedBy;
    const std::string& full;
  } cases[] = {{BUTTON3, output}, {0, application}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full);
    writeFile(small / "OUTPUT.TXD", old);
    writeFile(small / "OUTPUT.TXA", oldApplication);
    boxes.shown.clear();
    SetOutputName(output);
    const int markedBy = c.markedBy;
    run({
        [markedBy](Window& w) {
          if (markedBy) {
            click(w, markedBy);
          } else {
            doubleClick(w, 1);
          }
        },
        [](Window& w) { click(w, OKBUTTON); },
    });
    SetOutputName("");
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"File Write Error|File " + c.full +
                                                    " could not be written.  Error: Disk Full (112)."});
    EXPECT_EQ(readFile(small / "OUTPUT.TXD"), old);
    EXPECT_EQ(readFile(small / "OUTPUT.TXA"), oldApplication);
    EXPECT_FALSE(fs::exists(os::replacementName(output)));
    EXPECT_FALSE(fs::exists(os::replacementName(application)));
  }
#ifdef _WIN32
  fs::remove_all(small);
#else
  umount(small.c_str());
#endif
}

// The export changed while the window was open. Lines added, or a declaration changed that
// is not marked: the export is written as the list was read. A marked declaration changed:
// the notice names the export and what to do, OUTPUT.TXD keeps what it had, and the window
// closes as after any Listo.
TEST_F(ProcesarTest, AChangedExportIsJudgedByTheMarkedDeclarations) {
  // Lines ended by LF alone make the list keep its own copy of every declaration: those are
  // checked by the bytes they were read from, as the others are by their place.
  for (const std::string lineEnd : {"\r\n", "\n"}) {
    auto ends = [&lineEnd](std::string text) {
      for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) {
        text.replace(at, 2, lineEnd);
        at += lineEnd.size();
      }
      return text;
    };
    const std::string kExport = ends(kThreeDeclarations);
    std::string unmarkedChanged = kExport, markedChanged = kExport, markedLonger = kExport;
    unmarkedChanged.replace(unmarkedChanged.find("STRING(20)"), 10, "STRING(99)");
    markedChanged.replace(markedChanged.find("LONG"), 4, "BYTE");
    markedLonger.replace(markedLonger.find("LONG"), 4, "STRING(200)");
    const struct {
      const char* what;
      std::string changed;
      bool written;
      bool savedAnew;
    } cases[] = {
        {"lines appended", kExport + ends("[END]\r\n! more\r\n"), true, false},
        {"an unmarked declaration changed", unmarkedChanged, true, false},
        {"a marked declaration changed", markedChanged, false, false},
        {"a marked declaration rewritten longer", markedLonger, false, false},
#ifndef _WIN32
        // Saved as editors save: a new file put in the old one's place under its name (which
        // Windows refuses while velto holds the export open).
        {"a new file, a marked declaration changed", markedLonger, false, true},
        {"a new file, an unmarked declaration changed", unmarkedChanged, true, true},
#endif
    };
    const std::string zeta = "Zeta                     LONG\r\n!!> IDENT(3)\r\n";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (lineEnd == "\n" ? ", LF alone" : ", CR LF"));
      writeFile("app.txa", kExport);
      writeFile("OUTPUT.TXD", "old\r\n");
      writeFile("OUTPUT.TXA", "old application\r\n");
      boxes.shown.clear();
      boxes.over.clear();
      const std::string changed = c.changed;
      const bool savedAnew = c.savedAnew;
      run({
          [](Window& w) { doubleClick(w, 1); },  // Zeta only
          [&changed, savedAnew](Window& w) {
            if (savedAnew) {
              writeFile("app.txa.saved", changed);
              fs::rename("app.txa.saved", "app.txa");
            } else {
              writeFile("app.txa", changed);
            }
            click(w, OKBUTTON);
          },
      });
      if (c.written) {
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), kOpening + zeta + kClosing);
        // Zeta leaves the application (GLO:Zeta now, no use of it to rename); the rest of
        // the export is taken as it is now.
        std::string application = changed;
        const std::string zetaRead = ends("Zeta                     LONG\r\n!!> IDENT(12)\r\n");
        application.erase(application.find(zetaRead), zetaRead.size());
        EXPECT_EQ(readFile(dir_ / "OUTPUT.TXA"), application);
      } else {
        EXPECT_EQ(boxes.shown,
                  std::vector<std::string>{"File Changed|File " + (dir_ / "app.txa").string() +
                                           " has changed since it was read. Process it again."});
        ASSERT_EQ(boxes.over.size(), 1u);
        EXPECT_EQ(boxes.over[0], kSelectionTitle) << "told while the window stands";
        EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "old\r\n");
        EXPECT_EQ(readFile(dir_ / "OUTPUT.TXA"), "old application\r\n");
      }
      EXPECT_FALSE(fs::exists(os::replacementName((dir_ / "OUTPUT.TXD").string())));
      EXPECT_FALSE(fs::exists(os::replacementName((dir_ / "OUTPUT.TXA").string())));
    }
  }
}

// A changed export is told as Listo is pressed, before the question about its declarations:
// there is nothing to answer about declarations that are no longer as they were read. The
// window closes as after any Listo, and both files stay.
TEST_F(ProcesarTest, AChangedExportIsToldBeforeTheQuestion) {
  const std::string text =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
      "GLO:Ref                  &WINDOW\r\n!!> IDENT(1)\r\n"
      "GLO:Count                LONG\r\n!!> IDENT(2)\r\n[PROMPTS]\r\n";
  writeFile("app.txa", text);
  writeFile("OUTPUT.TXD", "old\r\n");
  writeFile("OUTPUT.TXA", "old application\r\n");
  boxes.answers = {true};
  run({
      [](Window& w) { click(w, BUTTON3); },
      [&text](Window& w) {
        std::string changed = text;
        changed.replace(changed.find("&WINDOW"), 7, "&REPORT");
        writeFile("app.txa", changed);
        click(w, OKBUTTON);
      },
  });
  EXPECT_TRUE(boxes.asked.empty()) << "asked about declarations that changed";
  EXPECT_EQ(boxes.shown,
            std::vector<std::string>{"File Changed|File " + (dir_ / "app.txa").string() +
                                     " has changed since it was read. Process it again."});
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), "old\r\n");
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXA"), "old application\r\n");
}

// An OUTPUT.TXA that may not be changed is refused as an OUTPUT.TXD would be, before either is
// replaced: told naming it, both kept byte for byte, nothing beside them, and no OUTPUT.TXD
// where there was none. Immutable on Linux, the read-only attribute on Windows. What the
// system lets velto write, it writes (a read-only file, to the superuser on Linux and to Wine
// run by the superuser), keeping its bits or its attribute.
TEST_F(ProcesarTest, AnOutputTxaThatMayNotBeChangedKeepsBothFiles) {
  const std::string application = (dir_ / "OUTPUT.TXA").string();
  const auto writable = [&application] {
    return (fs::status(application).permissions() & fs::perms::owner_write) != fs::perms::none;
  };
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
#ifdef _WIN32
  const auto lock = [&] {
    fs::permissions(application, readOnly);
    return true;
  };
  const auto unlock = [&] { fs::permissions(application, fs::perms::owner_write, fs::perm_options::add); };
#else
  const auto lock = [&] { return std::system(("chattr +i '" + application + "' 2>/dev/null").c_str()) == 0; };
  const auto unlock = [&] { std::system(("chattr -i '" + application + "' 2>/dev/null").c_str()); };
#endif
  for (const bool dictionaryThere : {true, false}) {
    SCOPED_TRACE(dictionaryThere ? "an OUTPUT.TXD there" : "no OUTPUT.TXD yet");
    fs::remove(dir_ / "OUTPUT.TXD");
    if (dictionaryThere) writeFile("OUTPUT.TXD", "old\r\n");
    writeFile("OUTPUT.TXA", "old application\r\n");
    if (!lock()) GTEST_SKIP() << "chattr +i is not available here";
    // Wine run by the superuser writes a read-only file: that case is below.
    const bool refusedHere = !std::ofstream(application, std::ios::app);
    if (!refusedHere) {
      unlock();
      break;
    }
    boxes.shown.clear();
    run({
        [](Window& w) { click(w, BUTTON3); },
        [](Window& w) { click(w, OKBUTTON); },
    });
    unlock();
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"File Write Error|File " + application +
                                                    " could not be written.  Error: Access "
                                                    "Denied (5)."});
    EXPECT_EQ(readFile(dir_ / "OUTPUT.TXA"), "old application\r\n");
    // Without one, the empty OUTPUT.TXD the window's opening made is all there is.
    EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), dictionaryThere ? "old\r\n" : "");
    EXPECT_FALSE(fs::exists(os::replacementName((dir_ / "OUTPUT.TXD").string())));
    EXPECT_FALSE(fs::exists(os::replacementName(application)));
  }
  fs::permissions(application, readOnly);
  if (!std::ofstream(application, std::ios::app)) {
    unlock();
    return;  // read-only holds for this user: refused as above
  }
  boxes.shown.clear();
  run({
      [](Window& w) { click(w, BUTTON3); },
      [](Window& w) { click(w, OKBUTTON); },
  });
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  EXPECT_NE(readFile(dir_ / "OUTPUT.TXA").find("[PROGRAM]"), std::string::npos)
      << "what the system lets velto write, it writes";
  EXPECT_FALSE(writable()) << "its bits or its attribute kept";
  unlock();
}

// velto's two files follow the rule of every output: a link to a file stays a link, and what
// it leads to is replaced; a device is written where it is.
#ifndef _WIN32
TEST_F(ProcesarTest, ListoWritesThroughLinksAndIntoDevices) {
  fs::create_directory(dir_ / "kept");
  writeFile(dir_ / "kept" / "dictionary.txd", "old\r\n");
  fs::create_symlink("kept/dictionary.txd", dir_ / "OUTPUT.TXD");
  const bool device = testing::makeNullDevice(dir_ / "null");
  if (device) fs::create_symlink("null", dir_ / "OUTPUT.TXA");
  run({
      [](Window& w) { click(w, BUTTON3); },
      [](Window& w) { click(w, OKBUTTON); },
  });
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  EXPECT_TRUE(fs::is_symlink(dir_ / "OUTPUT.TXD"));
  EXPECT_NE(readFile(dir_ / "kept" / "dictionary.txd").find("Zeta"), std::string::npos);
  if (device) {
    EXPECT_TRUE(fs::is_symlink(dir_ / "OUTPUT.TXA"));
    EXPECT_TRUE(fs::is_character_file(dir_ / "null"));
  }
  EXPECT_FALSE(fs::exists(os::replacementName((dir_ / "OUTPUT.TXD").string())));
  EXPECT_FALSE(fs::exists(os::replacementName((dir_ / "kept" / "dictionary.txd").string())));
}
#endif

// Nothing to list: the window says why once it is open (no data section at all, or one that
// declares nothing), and every button still works on the empty list.
TEST_F(ProcesarTest, AnExportWithNothingToListSaysSoAndStillWorks) {
  const struct {
    const char* what;
    std::string text;
    const char* told;
    const char* counter;  // the first IDENT number comes with the header
  } cases[] = {
      {"an empty file", "", " holds no global data section.", "0"},
      {"no export", std::string("\x7f" "ELF\x01\x00\x00\x00\r\n\xff\xfe", 12),
       " holds no global data section.", "0"},
      {"a header without [DATA]", "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[PROMPTS]\r\n",
       " holds no global data section.", "3"},
      {"a data section that declares nothing",
       "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n[PROMPTS]\r\n",
       " holds no global declarations.", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("app.txa", c.text);
    boxes.shown.clear();
    boxes.over.clear();
    run({
        [&](Window& w) {
          EXPECT_EQ(boxes.shown, std::vector<std::string>{"No Global Data|File " +
                                                          (dir_ / "app.txa").string() + c.told});
          ASSERT_EQ(boxes.over.size(), 1u);
          EXPECT_EQ(boxes.over[0], kSelectionTitle) << "told once the window is open";
          EXPECT_EQ(driver().rowCount(w, LIST1), 0);
          EXPECT_EQ(counter(w), c.counter);
          doubleClick(w, 1);
        },
        [](Window& w) { click(w, BUTTON3); },
        [](Window& w) { click(w, BUTTON5); },
        [](Window& w) { click(w, OKBUTTON); },
    });
    EXPECT_EQ(boxes.shown.size(), 1u) << "told once";
    EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), std::string(kOpening) + kClosing);
  }
}

// Listo writes OUTPUT.TXA beside OUTPUT.TXD: the export less the marked declarations the
// dictionary now declares under their own names; the others stay, the list's order is not
// the export's.
// Lines far longer than a record: the rows show their first 20 characters, the tip and the
// question name the labels whole, and Listo writes every line whole into both files.
TEST_F(ProcesarTest, ListoWritesLinesLongerThanARecordWhole) {
  const testing::LongLinesExport e;
  writeFile("app.txa", e.text());
  boxes.answers = {true};
  run({
      [&e](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"GLO:Nombre|", e.movedLabel.substr(0, 20) + "|",
                                                     e.keptLabel.substr(0, 20) + "|"}));
        const std::string tip = driver().tooltip(w, LIST1, 2);
#ifdef _WIN32
        // A Win32 tooltip shows a text's first thousand characters or so, however long it is.
        EXPECT_GE(tip.size(), 1000u);
        EXPECT_EQ(tip, (e.movedLabel + " LONG").substr(0, tip.size()));
#else
        EXPECT_EQ(tip, e.movedLabel + " LONG");
#endif
        click(w, BUTTON3);
      },
      [](Window& w) { click(w, OKBUTTON); },
  });
  ASSERT_EQ(boxes.asked.size(), 1u);
  EXPECT_NE(boxes.asked[0].find("\n" + e.keptLabel + ": has type CriticalSection"),
            std::string::npos);
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXD"), e.dictionary());
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXA"), e.application());
}

TEST_F(ProcesarTest, ListoWritesTheApplicationWithoutTheMovedGlobals) {
  const std::string text =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
      "cs                       CriticalSection\r\n!!> GUID('aa-1')\r\n"
      "! the last path\r\n"
      "GLO:Pathname             STRING(255)\r\n!!> GUID('aa-2')\r\n"
      "GLO:Ref                  &WINDOW\r\n!!> GUID('aa-3')\r\n"
      "[PROMPTS]\r\n";
  writeFile("app.txa", text);
  // GLO:Ref is a reference: Listo asks first, and No writes neither file.
  boxes.answers = {false, true};
  bool writtenAfterNo = true;
  run({
      [](Window& w) { click(w, BUTTON3); },
      [](Window& w) { click(w, BUTTON5); },  // sorted: the export keeps its own order
      [](Window& w) { click(w, OKBUTTON); },
      [this, &writtenAfterNo](Window& w) {
        writtenAfterNo = fs::exists(dir_ / "OUTPUT.TXA");
        click(w, OKBUTTON);
      },
  });
  EXPECT_EQ(boxes.asked.size(), 2u);
  EXPECT_FALSE(writtenAfterNo);
  std::string expected = text;
  const std::string moved =
      "! the last path\r\nGLO:Pathname             STRING(255)\r\n!!> GUID('aa-2')\r\n";
  expected.erase(expected.find(moved), moved.size());
  EXPECT_EQ(readFile(dir_ / "OUTPUT.TXA"), expected);
  EXPECT_NE(readFile(dir_ / "OUTPUT.TXD").find("Pathname"), std::string::npos);
}

// The globals without a prefix leave too, their uses renamed in OUTPUT.TXA. The rows tell what
// the program's own code says of a label, Listo asks of what stays or changes, and the places
// left as they are come in a notice before the window closes.
TEST_F(ProcesarTest, ListoRenamesTheUsesOfUnprefixedGlobalsAndTellsWhatIsLeft) {
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    writeFile("app.txa", testing::renamingExport(end));
    boxes.shown.clear();
    boxes.over.clear();
    boxes.asked.clear();
    boxes.answers = {true};
    std::string againTip;
    run({
        [](Window& w) { click(w, BUTTON3); },
        [&againTip](Window& w) {
          doubleClick(w, 2);  // RootCopy stays
          againTip = driver().tooltip(w, LIST1, 7);
        },
        [](Window& w) { click(w, OKBUTTON); },
    });
    EXPECT_EQ(againTip, "Again                    LONG\nwill be declared GLO:Again\n"
                        "is declared again in the program's embedded source");
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_NE(boxes.asked[0].find("GLO:Contador: is EXTERNAL"), std::string::npos);
    EXPECT_EQ(readFile(dir_ / "OUTPUT.TXA"), testing::renamedApplication(end));
    std::string notice =
        "Uses Left To Check|OUTPUT.TXA names the moved globals as the dictionary declares them, "
        "but for these places, left as they are for you to check:\n\n";
    for (const std::string& place : testing::kRenamingTold) notice += place + "\n";
    EXPECT_EQ(boxes.shown, std::vector<std::string>{notice});
    ASSERT_EQ(boxes.over.size(), 1u);
    EXPECT_EQ(boxes.over[0], kSelectionTitle) << "told while the window stands";
  }
}

// Ten places are named, the rest counted.
TEST_F(ProcesarTest, TheNoticeOfUsesLeftNamesTenAndCountsTheRest) {
  std::string text = "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\nszRoot LONG\r\n"
                     "!!> IDENT(1)\r\n[PROMPTS]\r\n";
  for (int i = 1; i <= 12; ++i) {
    text += "[PROCEDURE]\r\nNAME P" + std::to_string(i) + "\r\n[DATA]\r\nszRoot BYTE\r\n"
            "!!> IDENT(9)\r\n";
  }
  writeFile("app.txa", text);
  run({
      [](Window& w) { doubleClick(w, 1); },
      [](Window& w) { click(w, OKBUTTON); },
  });
  ASSERT_EQ(boxes.shown.size(), 1u);
  const std::string& shown = boxes.shown[0];
  EXPECT_NE(shown.find("szRoot: procedure P10 declares its own szRoot"), std::string::npos);
  EXPECT_EQ(shown.find("procedure P11 "), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 19), "\nand 2 more places\n");
}

TEST_F(ProcesarTest, BlankNameEndsTheProgramBeforeTheWindowIsShown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  assign(NOMBREARCHIVO1, "");
  EXPECT_EXIT(
      {
        ui::setIdleHook([](ui::Window&) { std::fprintf(stderr, "window shown\n"); });
        procesar();
      },
      ::testing::ExitedWithCode(1),
      "\\[File Access Error\\|.*Press OK to end this application\\]\n"
      "\\[Halt\\|File Access Error\\]\n$");
}

// The export vanished after it was chosen: the fatal message of a file that cannot be opened,
// the program's end, and no empty export made under its name.
TEST_F(ProcesarTest, AnExportRemovedAfterItWasChosenEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fs::remove(dir_ / "app.txa");
  EXPECT_EXIT(
      {
        ui::setIdleHook([](ui::Window&) { std::fprintf(stderr, "window shown\n"); });
        procesar();
      },
      ::testing::ExitedWithCode(1),
      "\\[File Access Error\\|File .*app\\.txa could not be opened\\.  Error: File Not "
      "Found \\(2\\)\\.  Press OK to end this application\\]\n"
      "\\[Halt\\|File Access Error\\]\n$");
  EXPECT_FALSE(fs::exists(dir_ / "app.txa"));
}

// The export's disk fails part way through: the window still opens, shows what was read and
// says, over the open window, that the file could not be read; it closes as ever. A failure
// before the first declaration leaves the list empty, and the read error is what is told.
TEST_F(ProcesarTest, AReadFailureIsToldOverTheListOfWhatWasRead) {
  // The export's disk fails at a byte, as a bad sector does: a read gives what lies before
  // it, the next one fails. Every other file is the system's.
  static std::int64_t failsAt = 0;
  class FailingExport : public os::File {
   public:
    explicit FailingExport(std::unique_ptr<os::File> real) : real_(std::move(real)) {}
    std::int64_t size() override { return real_->size(); }
    int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
      *got = 0;
      if (offset >= failsAt) return os::kReadFault;
      return real_->readAt(offset, buffer,
                           std::min<std::size_t>(n, static_cast<std::size_t>(failsAt - offset)),
                           got);
    }
    int append(const char* d, std::size_t n) override { return real_->append(d, n); }
    int writeAt(std::int64_t o, const char* d, std::size_t n) override { return real_->writeAt(o, d, n); }
    int truncate(std::int64_t size) override { return real_->truncate(size); }
    int flush() override { return real_->flush(); }

   private:
    std::unique_ptr<os::File> real_;
  };
  static constexpr auto open = [](const std::string& name, os::Access access, os::Share share,
                                  std::unique_ptr<os::File>* out) {
    const int err = os::openFile(name, access, share, out);
    if (err == 0 && name.size() >= 7 && name.substr(name.size() - 7) == "app.txa") {
      *out = std::make_unique<FailingExport>(std::move(*out));
    }
    return err;
  };
  const struct {
    std::int64_t failsAt;  // the header and the first declaration lie before byte 100
    std::vector<std::string> rows;
  } cases[] = {{100, {"Zeta|"}}, {0, {}}};
  const FileRequests before = setFileRequests({+open, nullptr});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failsAt);
    failsAt = c.failsAt;
    boxes.shown.clear();
    boxes.over.clear();
    run({[&](Window& w) {
      EXPECT_EQ(rows(w), c.rows);
      EXPECT_EQ(boxes.shown, std::vector<std::string>{"File Read Error|File " +
                                                      (dir_ / "app.txa").string() +
                                                      " could not be read.  Error: Read Fault (30)."});
      ASSERT_EQ(boxes.over.size(), 1u);
      EXPECT_EQ(boxes.over[0], kSelectionTitle);
      click(w, CANCELBUTTON);
    }});
  }
  setFileRequests(before);
}

}  // namespace
}  // namespace velto
