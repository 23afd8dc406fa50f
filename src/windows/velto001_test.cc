/*
 * Plays a user's way through the main window and the selection window on real Qt widgets, and
 * checks what is left on the screen, in the globals and on disk. A test first queues its steps in
 * a User; the windows' idle hook then runs one step per wait, so steps execute inside Main or
 * _main and not where they are written. The fixture puts a scripted file dialog and a recording
 * message box in place and gives each test its own folders. The death tests cover the runs that
 * end the process.
 */
#include "windows/velto001.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/error_class.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/ui_qt.h"
#include "ui/ui_qt_window.h"
#include "ui/window.h"
#include "shell/velto.h"
#include "shell/VELTOBC0.h"
#include "convert/export_text_testing.h"
#include "os/scratch_folder_testing.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using namespace main_window;
using ui::qt::QtWindow;

// Qt allows one QApplication at a time and keeps using argc and argv, so they are static like the
// application, which is never deleted.
QApplication* app() {
  static int argc = 1;
  static char name[] = "windows_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return application;
}

// The titles are also the keys by which User recognises the waiting window, so a changed title
// makes the steps for that window fail.
constexpr const char* kMainTitle = "Exportar Variables Globales a DCT clarion 6";
constexpr const char* kSelectionTitle = "Seleccione la variables globales a transferir";

// The selection window's fields.
enum : int { kList = 1, kGenerate = 2, kLeave = 3, kMarkAll = 7 };

// Three declarations; the writer's output for them is spelled out in the end-to-end test.
constexpr const char* kExport =
    "[PROGRAM]\r\n"
    "[COMMON]\r\n"
    "FROM ABC ABC\r\n"
    "[DATA]\r\n"
    "! Contador de registros\r\n"
    "GLO:Contador             LONG\r\n"
    "!!> IDENT(12)\r\n"
    "GLO:NombreDelClienteActual STRING(60)\r\n"
    "!!> IDENT(40)\r\n"
    "GLO:Zeta                 BYTE\r\n"
    "!!> IDENT(41),PROMPT('Zeta:')\r\n"
    "[PROMPTS]\r\n";

std::string nameChosen() { return std::string(clip(NOMBREARCHIVO1)); }

// Read as binary so that line ends and sizes compare as written. A file that cannot be opened
// reads as empty, so a test for an empty file must also ask whether it exists.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Entries are a list and not a map, so that comparisons also notice order and duplicates.
struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
};

// The settings file as written, sections and entries in file order.
std::vector<Section> readSettings(const fs::path& path) {
  std::vector<Section> sections;
  std::istringstream in(readWhole(path));
  for (std::string line; std::getline(in, line);) {
    // getline takes off only the line feed; a carriage return left behind would hide the closing
    // bracket of a section.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({line.substr(1, line.size() - 2), {}});
    } else if (!sections.empty()) {
      // The first "=" separates, later ones belong to the value. Without one, npos makes the whole
      // line the key, with an empty value.
      const std::size_t eq = line.find('=');
      sections.back().entries.emplace_back(line.substr(0, eq),
                                           eq == std::string::npos ? "" : line.substr(eq + 1));
    }
  }
  return sections;
}

std::vector<std::string> sectionNames(const std::vector<Section>& sections) {
  std::vector<std::string> names;
  for (const Section& s : sections) names.push_back(s.name);
  return names;
}

// Returns the first match, or null. The pointer leads into the caller's vector and dies when that
// is assigned anew, so tests look again after each reading.
const Section* findSection(const std::vector<Section>& sections, const std::string& name) {
  for (const Section& s : sections) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Keys and values of a window's section once it has closed at (x, y).
std::vector<std::pair<std::string, std::string>> placeAt(std::int32_t x, std::int32_t y) {
  // There is no Width or Height here, so comparing a whole section with this list also proves that
  // no size was stored.
  return {{"Maximize", "No"}, {"Minimize", "No"},
          {"XPos", std::to_string(x)}, {"YPos", std::to_string(y)}};
}

// Answers each request with the next answer (empty: Cancel), noting what it was asked and
// where the process stood.
class ScriptedDialog : public ui::FileDialog {
 public:
  std::string openFile(const ui::FileOpenRequest& request) override {
    // Noted before the answer is looked up, so that a request nobody expected still counts in
    // requests.
    requests.push_back(request);
    folders.push_back(fs::current_path());
    if (answers.empty()) return {};
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<std::string> answers;
  std::vector<ui::FileOpenRequest> requests;
  std::vector<fs::path> folders;
};

// Returns at once where a real box would wait for the user; most useful to tests that expect the
// list to stay empty.
class RecordingBoxes : public MessageBox {
 public:
  void show(std::string_view caption, std::string_view text) override {
    shown.push_back(std::string(caption) + ": " + std::string(text));
  }
  std::vector<std::string> shown;
};

// The user: steps run one at a time from inside the windows' own loops, each on the window
// that is waiting at that moment, which must be the one the step was written for.
class User {
 public:
  using Step = std::function<void(QtWindow&)>;

  // Only queues the step. Whatever it captures by reference must still exist when the windows run.
  void on(const char* title, Step step) { steps_.push_back({title, std::move(step)}); }
  void inMain(Step step) { on(kMainTitle, std::move(step)); }
  void inSelection(Step step) { on(kSelectionTitle, std::move(step)); }

  void start() {
    // The hook keeps a pointer to this User, so it has to be taken off before the User goes;
    // runMain and TearDown both do that.
    ui::setIdleHook([this](ui::Window& window) { act(window); });
  }
  bool done() const { return steps_.empty(); }

 private:
  void act(ui::Window& window) {
    // Null for a window of another kind, which then counts as lost as well.
    auto* qt = dynamic_cast<QtWindow*>(&window);
    if (steps_.empty() || !qt || window.definition().title != steps_.front().first) {
      // Lost: close whatever waits so that the run ends instead of hanging.
      ADD_FAILURE() << "unexpected wait in \"" << window.definition().title << "\" with "
                    << steps_.size() << " steps left";
      // With the queue empty, the next wait of an outer window comes here too and is closed in
      // turn, until all loops have ended. done() is true from then on, so the failure added above
      // is what reports the trouble.
      steps_.clear();
      window.post(ui::Event{ui::EventKind::kCloseWindow, 0, 0});
      return;
    }
    Step step = std::move(steps_.front().second);
    // Taken off before it runs, so that a wait reached from inside the step would already find the
    // next one.
    steps_.pop_front();
    step(*qt);
  }

  std::deque<std::pair<std::string, Step>> steps_;
};

void click(QtWindow& window, int field) {
  QTest::mouseClick(window.control(field), Qt::LeftButton);
}

void doubleClickRow(QtWindow& window, int row) {
  ui::qt::ListView* list = window.list(kList);
  // Rows count from 1 here and from 0 in the model. The rectangle is in the viewport's
  // coordinates, so the double-click must go to the viewport and not to the list itself.
  const QPoint at = list->visualRect(list->model()->index(row - 1, 0)).center();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// `col` counts from 1. The cells are read from the model, so they hold the text as shown, not as
// stored.
std::vector<std::string> column(QtWindow& window, int col) {
  std::vector<std::string> cells;
  const QAbstractItemModel* model = window.model(kList);
  for (int r = 0; r < model->rowCount(); ++r) {
    cells.push_back(model->index(r, col - 1).data().toString().toStdString());
  }
  return cells;
}

class MainWindowTest : public ::testing::Test {
 protected:
  // Widgets need an application first. ProgramDeathTest hides this function with an empty one.
  static void SetUpTestSuite() { app(); }

  void SetUp() override {
    // The setters return what was installed before. TearDown has to put it back, because dialog_
    // and boxes_ are members and go with the test.
    oldDialog_ = ui::setFileDialog(&dialog_);
    oldBoxes_ = setMessageBox(&boxes_);
    // The chosen name is a global and would otherwise carry over from the test before.
    assign(NOMBREARCHIVO1, "");
  }

  void TearDown() override {
    // Needed even though runMain clears the hook itself: a test that drives _main or stops early
    // may not have done so.
    ui::setIdleHook(nullptr);
    ui::setFileDialog(oldDialog_);
    setMessageBox(oldBoxes_);
    assign(NOMBREARCHIVO1, "");
  }

  // Main between the start-up and shutdown steps that concern it.
  void runMain() {
    // Main expects these three to be set up. WholeRoad calls _main instead and leaves them out.
    GlobalErrors.Init(GlobalErrorStatus);
    INIMgr.Init("velto.INI", 0, 0);
    DctInit();
    user_.start();
    Main();
    ui::setIdleHook(nullptr);
    INIMgr.Kill();
    // A window that closes too early would leave steps unplayed, and their checks would be
    // silently missing.
    EXPECT_TRUE(user_.done()) << "the window closed before the user was done";
  }

  std::string makeExport(const fs::path& relative, const std::string& text = kExport) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // The settings land here because config_ points XDG_CONFIG_HOME at this folder.
  fs::path settingsFile() const { return root_ / "config" / "velto.INI"; }

  // Must stay the first member: root_, inStart_ and config_ are built from it, and members are
  // destroyed in reverse order, so it goes after them.
  testing::ScratchFolder folder_{"velto001_test"};
  const fs::path& root_ = folder_.path();
  testing::WorkingFolder inStart_{folder_.makeFolder("start")};
  testing::ScopedVariable config_{"XDG_CONFIG_HOME", folder_.makeFolder("config").string()};
  ScriptedDialog dialog_;
  RecordingBoxes boxes_;
  ui::FileDialog* oldDialog_ = nullptr;
  MessageBox* oldBoxes_ = nullptr;
  User user_;
};

TEST_F(MainWindowTest, WindowAsLaidOut) {
  user_.inMain([](QtWindow& w) {
    QDialog* frame = w.widget();
    EXPECT_EQ(frame->windowTitle().toStdString(), kMainTitle);
    // Equal limits mean that the user cannot change the size.
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    const ui::qt::DialogUnits& du = w.units();
    // Expected pixels are computed with the window's own units, because the size of a dialog unit
    // depends on the font.
    EXPECT_EQ(frame->size(), QSize(du.toPixelsX(246), du.toPixelsY(106)));
    struct Button {
      int field;
      const char* text;
      int y;
    } buttons[] = {{LOOKUPFILE, "1\u00BA Seleccionar archivo txa", 16},
                   {BUTTON5, "2\u00BA Procesar", 40},
                   {OKBUTTON, "3\u00BA Salir", 64}};
    for (const Button& b : buttons) {
      auto* button = qobject_cast<QPushButton*>(w.control(b.field));
      // A failed ASSERT leaves only this step, before its final click. The next wait then finds no
      // step left and closes the window, so the run still ends.
      ASSERT_NE(button, nullptr) << b.text;
      EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
      EXPECT_EQ(button->geometry(), QRect(du.toPixelsX(60), du.toPixelsY(b.y), du.toPixelsX(101),
                                          du.toPixelsY(14)));
      EXPECT_EQ(button->isDefault(), b.field == OKBUTTON) << b.text;
    }
    QWidget* credit = w.control(PROMPT1);
    // Read as a Qt property, so the test need not know which widget class shows a prompt.
    EXPECT_EQ(credit->property("text").toString(), QStringLiteral("Quorvanti 2013"));
    EXPECT_EQ(credit->pos(), QPoint(du.toPixelsX(180), du.toPixelsY(92)));
    EXPECT_LE(credit->geometry().right(), frame->width()) << "the credit line is cut off";
    EXPECT_LE(credit->geometry().bottom(), frame->height()) << "the credit line is cut off";
    click(w, OKBUTTON);
  });
  runMain();
}

TEST_F(MainWindowTest, FocusStartsOnTheFirstButtonAndTabSkipsThePrompt) {
  user_.inMain([](QtWindow& w) { EXPECT_EQ(w.focusedField(), LOOKUPFILE); });
  // Three Tabs go once round and back to the start. Were the prompt to take the focus, the third
  // would end on it instead.
  for (int expected : {BUTTON5, OKBUTTON, LOOKUPFILE}) {
    user_.inMain([expected](QtWindow& w) {
      QTest::keyClick(w.widget()->focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(w.focusedField(), expected);
    });
  }
  user_.inMain([](QtWindow& w) { click(w, OKBUTTON); });
  runMain();
  // Moving the focus through the buttons must not press one.
  EXPECT_TRUE(dialog_.requests.empty());
}

TEST_F(MainWindowTest, CancelBlanksTheNameEvenAfterAChoice) {
  const std::string file = makeExport("data/app.txa");
  dialog_.answers = {file, ""};
  // Steps only act; the result is checked in the following step, when the window has dealt with
  // the click and waits again.
  user_.inMain([](QtWindow& w) { click(w, LOOKUPFILE); });
  user_.inMain([&](QtWindow& w) {
    EXPECT_EQ(nameChosen(), file);
    click(w, LOOKUPFILE);
  });
  user_.inMain([](QtWindow& w) {
    EXPECT_EQ(nameChosen(), "");
    click(w, OKBUTTON);
  });
  runMain();

  ASSERT_EQ(dialog_.requests.size(), 2u);
  for (const ui::FileOpenRequest& r : dialog_.requests) {
    EXPECT_EQ(r.title, "Select A File");
    EXPECT_EQ(r.filterDescription, "All Files");
    EXPECT_EQ(r.filterPattern, "*.txa");
    EXPECT_TRUE(r.mustExist);
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(MainWindowTest, WorkingDirectoryFollowsTheChosenFile) {
  const std::string first = makeExport("one/a.txa");
  const std::string second = makeExport("two/b.txa");
  dialog_.answers = {first, second};
  user_.inMain([](QtWindow& w) { click(w, LOOKUPFILE); });
  user_.inMain([&](QtWindow& w) {
    EXPECT_EQ(fs::current_path(), root_ / "one");
    click(w, LOOKUPFILE);
  });
  user_.inMain([](QtWindow& w) { click(w, OKBUTTON); });
  runMain();

  ASSERT_EQ(dialog_.folders.size(), 2u);
  EXPECT_EQ(dialog_.folders[0], root_ / "start");
  EXPECT_EQ(dialog_.folders[1], root_ / "one");  // the next dialog opens where the first left
  EXPECT_EQ(fs::current_path(), root_ / "two");
  EXPECT_EQ(nameChosen(), second);
}

// The desktop's own dialog, answered by typing the path as a user would.
TEST_F(MainWindowTest, DesktopDialogChoiceMovesTheWorkingDirectory) {
  const std::string file = makeExport("chosen/app.txa");
  ui::qt::QtFileDialog desktop;
  // Replaces the scripted dialog for this test; TearDown brings back the one from before SetUp.
  ui::setFileDialog(&desktop);

  QString title, filter, folder;
  int looks = 0;
  QTimer answer;
  // The file dialog is no ui::Window, so no step is ever called for it. The timer fires while the
  // dialog's event loop runs and answers from there.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) dialog = d;
    }
    // This is the object name of the line edit in Qt's own dialog; a native dialog would have no
    // such child and end at the limit below.
    auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (++looks > 1000) {  // never came up or never took the answer: end the wait
      answer.stop();
      ADD_FAILURE() << "the file dialog could not be answered";
      if (dialog) dialog->reject();
      return;
    }
    if (!name) return;
    // Only the first look notes how the dialog opened; later ones would see what the typing has
    // changed. An empty title marks that nothing has been noted yet.
    if (title.isEmpty()) {
      title = dialog->windowTitle();
      filter = dialog->selectedNameFilter();
      folder = dialog->directory().absolutePath();
    }
    // The whole path at once: typed key by key it would bring up the completer.
    name->setText(QString::fromStdString(file));
    QTest::keyClick(name, Qt::Key_Return);
  });
  user_.inMain([&](QtWindow& w) {
    // Started before the click, which may not return until the dialog has been answered.
    answer.start(5);
    click(w, LOOKUPFILE);
  });
  user_.inMain([&](QtWindow& w) {
    // A timer left running would go on counting looks without a dialog and report a failure at
    // 1001.
    answer.stop();
    click(w, OKBUTTON);
  });
  runMain();

  EXPECT_EQ(title.toStdString(), "Select A File");
  // The request asks for "*.txa" alone, as the cancel test shows; the capital form appears only in
  // the desktop dialog's filter.
  EXPECT_EQ(filter.toStdString(), "All Files (*.txa *.TXA)");
  EXPECT_EQ(folder.toStdString(), (root_ / "start").string());
  EXPECT_EQ(nameChosen(), file);
  EXPECT_EQ(fs::current_path(), root_ / "chosen");
}

TEST_F(MainWindowTest, ProcessingTwiceWhileTheMainWindowTakesNoInput) {
  const std::string file = makeExport("data/app.txa");
  dialog_.answers = {file};
  QtWindow* main = nullptr;
  user_.inMain([&](QtWindow& w) {
    // Kept for the selection steps, which get only their own window but have to try the main one
    // behind it.
    main = &w;
    click(w, LOOKUPFILE);
  });
  for (int run = 1; run <= 2; ++run) {
    user_.inMain([](QtWindow& w) { click(w, BUTTON5); });
    // run is captured by value because the loop is long over when the step executes; a reference
    // would dangle.
    user_.inSelection([&, run](QtWindow& w) {
      SCOPED_TRACE(run);
      // The second name is GLO:NombreDelClienteActual in the export; the list shows its first 20
      // characters.
      EXPECT_EQ(column(w, 1), (std::vector<std::string>{"GLO:Contador", "GLO:NombreDelCliente",
                                                        "GLO:Zeta"}));
      // The main window stays on the screen, deaf to the user.
      EXPECT_TRUE(main->widget()->isVisible());
      // Tries both mouse and keyboard. Had the click got through, a second file request would be
      // counted below; had the key, the main window would close before its next step.
      click(*main, LOOKUPFILE);
      QTest::keyClick(main->control(OKBUTTON), Qt::Key_Space);
      click(w, kLeave);
    });
    user_.inMain([&](QtWindow& w) {
      EXPECT_EQ(dialog_.requests.size(), 1u) << "a click on the main window got through";
      EXPECT_EQ(qobject_cast<QPushButton*>(w.control(BUTTON5))->text(),
                QString::fromUtf8("2\u00BA Procesar"));
      EXPECT_EQ(nameChosen(), file);
    });
  }
  user_.inMain([](QtWindow& w) { click(w, OKBUTTON); });
  runMain();
  // "Salir" writes nothing; the opening created the output beside the export.
  ASSERT_TRUE(fs::exists(root_ / "data" / "OUTPUT.TXD"));
  EXPECT_EQ(fs::file_size(root_ / "data" / "OUTPUT.TXD"), 0u);
  EXPECT_FALSE(fs::exists(root_ / "start" / "OUTPUT.TXD"));
}

TEST_F(MainWindowTest, LongPathOpensTheChosenFile) {
  // Cut at 200 characters, this path would name another file in the same folder.
  fs::path folder = "data";
  while ((root_ / folder).string().size() < 150) folder /= "sub";
  // At least 150 characters of folder, a separator and a name of 154 make 305 or more, beyond the
  // 300 asserted next.
  const std::string file = makeExport(folder / (std::string(150, 'a') + ".txa"));
  ASSERT_GT(file.size(), 300u);
  const std::string cut = file.substr(0, 200);
  // The cut has to fall inside the file name, or the check for a stray file below would prove
  // nothing. A scratch folder with a very long path of its own would break this.
  ASSERT_EQ(fs::path(cut).parent_path(), fs::path(file).parent_path());
  dialog_.answers = {file};

  user_.inMain([](QtWindow& w) { click(w, LOOKUPFILE); });
  user_.inMain([&](QtWindow& w) {
    EXPECT_EQ(nameChosen(), file);
    click(w, BUTTON5);
  });
  user_.inSelection([](QtWindow& w) {
    EXPECT_EQ(w.model(kList)->rowCount(), 3);
    click(w, kMarkAll);
  });
  user_.inSelection([](QtWindow& w) { click(w, kGenerate); });
  user_.inMain([](QtWindow& w) { click(w, OKBUTTON); });
  runMain();

  EXPECT_FALSE(fs::exists(cut)) << "the opening created a file under the cut name";
  const std::string output = readWhole(fs::path(file).parent_path() / "OUTPUT.TXD");
  EXPECT_NE(output.find("GLO:Zeta                 BYTE\r\n!!> IDENT(5),PROMPT('Zeta:')\r\n"),
            std::string::npos);
}

TEST_F(MainWindowTest, PositionIsKeptBetweenRuns) {
  // First run, no settings file: centred.
  std::int32_t x = 0, y = 0;
  user_.inMain([&](QtWindow& w) {
    const QRectF screen = w.widget()->screen()->availableGeometry().toRectF();
    const QRectF frame = w.widget()->frameGeometry().toRectF();
    // Integer sizes cannot always be halved evenly, hence floating-point centres and a tolerance
    // of one pixel.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1.0);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1.0);
    // Taken in dialog units just before leaving, since these are the numbers the settings file
    // must then hold.
    w.position(&x, &y);
    click(w, OKBUTTON);
  });
  // The centring check means something only when no earlier position can be read.
  ASSERT_FALSE(fs::exists(settingsFile()));
  runMain();
  std::vector<Section> sections = readSettings(settingsFile());
  EXPECT_EQ(sectionNames(sections), (std::vector<std::string>{"Main", "__Dont_Touch_Me__"}));
  ASSERT_NE(findSection(sections, "Main"), nullptr);
  EXPECT_EQ(findSection(sections, "Main")->entries, placeAt(x, y));

  // Second run at a place of our own; a stored size is neither applied nor kept.
  ASSERT_NE(x, 13);
  INIMgr.Update("Main", "XPos", 13);
  INIMgr.Update("Main", "YPos", 21);
  INIMgr.Update("Main", "Width", 400);
  INIMgr.Update("Main", "Height", 300);
  QSize designed;
  user_.inMain([&](QtWindow& w) {
    std::int32_t at[2];
    w.position(&at[0], &at[1]);
    EXPECT_EQ(at[0], 13);
    EXPECT_EQ(at[1], 21);
    // Checked in pixels as well, so that a wrong conversion undone by its own reverse does not go
    // unnoticed.
    EXPECT_EQ(w.widget()->pos(), QPoint(w.units().toPixelsX(13), w.units().toPixelsY(21)));
    designed = QSize(w.units().toPixelsX(246), w.units().toPixelsY(106));
    EXPECT_EQ(w.widget()->size(), designed);
    click(w, OKBUTTON);
  });
  runMain();
  sections = readSettings(settingsFile());
  ASSERT_NE(findSection(sections, "Main"), nullptr);
  EXPECT_EQ(findSection(sections, "Main")->entries, placeAt(13, 21));
}

// The whole program, from start-up to exit code, as a user goes through it.
TEST_F(MainWindowTest, WholeRoad) {
  const std::string file = makeExport("work/app.txa");
  // An older, longer export that must leave no trace.
  std::ofstream(root_ / "work" / "OUTPUT.TXD", std::ios::binary) << std::string(5000, 'x');
  dialog_.answers = {file};

  user_.inMain([](QtWindow& w) { click(w, LOOKUPFILE); });
  user_.inMain([](QtWindow& w) { click(w, BUTTON5); });
  user_.inSelection([](QtWindow& w) {
    EXPECT_EQ(w.focusedField(), kList);
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"", "", ""}));
    click(w, kMarkAll);
  });
  user_.inSelection([](QtWindow& w) {
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"SI", "SI", "SI"}));
    // The second row is marked by now, so the double-click takes its mark off again.
    doubleClickRow(w, 2);
  });
  user_.inSelection([](QtWindow& w) {
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"SI", "", "SI"}));
    click(w, kGenerate);
  });
  user_.inMain([](QtWindow& w) { click(w, BUTTON5); });
  user_.inSelection([](QtWindow& w) {
    // A new run reads the file again: every entry unmarked, in file order.
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"GLO:Contador", "GLO:NombreDelCliente",
                                                      "GLO:Zeta"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"", "", ""}));
    click(w, kLeave);
  });
  user_.inMain([](QtWindow& w) { click(w, OKBUTTON); });

  // _main does its own start-up and shutdown, so runMain cannot be used and the hook is set and
  // cleared by hand.
  user_.start();
  _main();
  ui::setIdleHook(nullptr);
  EXPECT_TRUE(user_.done());

  // The unmarked second entry is left out, yet Zeta still gets 5, the number it also has in the
  // long path test with all three marked. The IDENT values of the export, 12 and 41, are not
  // carried over.
  const std::string expected =
      testing::kExportOpening +
      "! Contador de registros\r\n"
      "GLO:Contador             LONG\r\n"
      "!!> IDENT(3)\r\n"
      "GLO:Zeta                 BYTE\r\n"
      "!!> IDENT(5),PROMPT('Zeta:')\r\n" +
      testing::kExportClosing;
  EXPECT_EQ(readWhole(root_ / "work" / "OUTPUT.TXD"), expected);
  EXPECT_FALSE(fs::exists(root_ / "start" / "OUTPUT.TXD"));

  const std::vector<Section> sections = readSettings(settingsFile());
  // The selection window closes before the main one, so its section comes first.
  EXPECT_EQ(sectionNames(sections),
            (std::vector<std::string>{"procesar", "Main", "__Dont_Touch_Me__"}));
  for (const char* window : {"procesar", "Main"}) {
    const Section* s = findSection(sections, window);
    ASSERT_NE(s, nullptr) << window;
    ASSERT_EQ(s->entries.size(), 4u) << window;
    EXPECT_EQ(s->entries[0], (std::pair<std::string, std::string>{"Maximize", "No"}));
    EXPECT_EQ(s->entries[1], (std::pair<std::string, std::string>{"Minimize", "No"}));
    // Where the windows stood depends on the screen, so only the keys are compared.
    EXPECT_EQ(s->entries[2].first, "XPos");
    EXPECT_EQ(s->entries[3].first, "YPos");
  }
  const Section* bookkeeping = findSection(sections, "__Dont_Touch_Me__");
  ASSERT_NE(bookkeeping, nullptr);
  EXPECT_EQ(bookkeeping->entries,
            (std::vector<std::pair<std::string, std::string>>{{"Sectors", "0"}}));
  EXPECT_TRUE(boxes_.shown.empty());
}

using MainWindowDeathTest = MainWindowTest;

// Nothing chosen: processing opens the blank name, which ends the program.
TEST_F(MainWindowDeathTest, ProcessingWithoutAFileEndsTheProgram) {
  // In this style the child process starts the test program afresh and runs only this test,
  // instead of going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The later steps and exit(0) are there for the case that the program does not stop: the run
  // then ends with the wrong code instead of hanging. The two blanks in the message enclose the
  // empty file name.
  EXPECT_EXIT(
      {
        setMessageBox(nullptr);  // the messages go to stderr, where the test reads them
        user_.inMain([](QtWindow& w) { click(w, BUTTON5); });
        user_.inSelection([](QtWindow& w) { click(w, kLeave); });
        user_.inMain([](QtWindow& w) { click(w, OKBUTTON); });
        runMain();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "File Access Error: File  could not be opened");
}

// The program's own start: without an application of its own, so that the window system
// makes one as the program does.
class ProgramDeathTest : public MainWindowTest {
 protected:
  static void SetUpTestSuite() {}
};

// What main() of velto does, with the user leaving at once.
[[noreturn]] void runProgramAndLeave(User& user) {
  // Qt's own arguments pass; the program has none of its own.
  static char name[] = "velto";
  // Qt takes this pair out of the arguments and draws without a display. The arrays are writable
  // because argv is made of plain char pointers.
  static char platform[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  user.inMain([](QtWindow& w) { click(w, OKBUTTON); });
  user.start();
  // The count leaves out the null that closes argv.
  const int code = ui::runDesktop(3, argv, &_main);
  // Goes to stderr because that is where the death test looks for its text. The exit code alone
  // would not show that the user's click was played.
  std::fprintf(stderr, "steps left: %d\n", user.done() ? 0 : 1);
  std::exit(code);
}

TEST_F(ProgramDeathTest, OrderlyPathEndsWithExitCodeZero) {
  // The fresh child matters here: an application made by another suite in the parent does not
  // exist in it, so runDesktop can make its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runProgramAndLeave(user_), ::testing::ExitedWithCode(0), "steps left: 0");
}

}  // namespace
}  // namespace velto
