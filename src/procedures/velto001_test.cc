#include "procedures/velto001.h"

#include <gtest/gtest.h>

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

#include "classlib/error_class.h"
#include "ui/file_dialog_testing.h"
#include "ui/message_box_testing.h"
#include "ui/test_driver.h"
#include "ui/window.h"
#include "shell/velto.h"
#include "dictionary/VELTOBC0.h"
#include "convert/export_text_testing.h"
#include "os/profile_file.h"
#include "testing/scratch_folder_testing.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using namespace main_window;
using ui::Window;
using ui::testing::driver;
using ui::testing::Key;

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

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
};

// The settings file as written, sections and entries in file order.
std::vector<Section> readSettings(const fs::path& path) {
  std::vector<Section> sections;
  std::istringstream in(readWhole(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({line.substr(1, line.size() - 2), {}});
    } else if (!sections.empty()) {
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

const Section* findSection(const std::vector<Section>& sections, const std::string& name) {
  for (const Section& s : sections) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Keys and values of a window's section once it has closed at (x, y).
std::vector<std::pair<std::string, std::string>> placeAt(std::int32_t x, std::int32_t y) {
  return {{"Maximize", "No"}, {"Minimize", "No"},
          {"XPos", std::to_string(x)}, {"YPos", std::to_string(y)}};
}

// The user: steps run one at a time from inside the windows' own loops, each on the window
// that is waiting at that moment, which must be the one the step was written for.
class User {
 public:
  using Step = std::function<void(Window&)>;

  void on(const char* title, Step step) { steps_.push_back({title, std::move(step)}); }
  void inMain(Step step) { on(kMainTitle, std::move(step)); }
  void inSelection(Step step) { on(kSelectionTitle, std::move(step)); }

  void start() {
    ui::setIdleHook([this](ui::Window& window) { act(window); });
  }
  bool done() const { return steps_.empty(); }

 private:
  void act(ui::Window& window) {
    if (steps_.empty() || window.definition().title != steps_.front().first) {
      // Lost: close whatever waits so that the run ends instead of hanging.
      ADD_FAILURE() << "unexpected wait in \"" << window.definition().title << "\" with "
                    << steps_.size() << " steps left";
      steps_.clear();
      window.post(ui::Event{ui::EventKind::kCloseWindow, 0, 0});
      return;
    }
    Step step = std::move(steps_.front().second);
    steps_.pop_front();
    step(window);
  }

  std::deque<std::pair<std::string, Step>> steps_;
};

void click(Window& window, int field) { driver().click(window, field); }

void doubleClickRow(Window& window, int row) { driver().doubleClickRow(window, kList, row); }

// The cells of a column as shown, without their padding.
std::vector<std::string> column(Window& window, int col) {
  std::vector<std::string> cells;
  for (int r = 1; r <= driver().rowCount(window, kList); ++r) {
    std::string cell = driver().cell(window, kList, r, col);
    while (!cell.empty() && cell.back() == ' ') cell.pop_back();
    cells.push_back(cell);
  }
  return cells;
}

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { driver().start(); }

  void SetUp() override {
    std::error_code ignored;
    fs::remove(settingsFile(), ignored);
    assign(NOMBREARCHIVO1, "");
  }

  void TearDown() override {
    ui::setIdleHook(nullptr);
    assign(NOMBREARCHIVO1, "");
  }

  // Main between the start-up and shutdown steps that concern it.
  void runMain() {
    GlobalErrors.Init(GlobalErrorStatus);
    INIMgr.Init("velto.INI", 0, 0);
    DctInit();
    user_.start();
    Main();
    ui::setIdleHook(nullptr);
    INIMgr.Kill();
    EXPECT_TRUE(user_.done()) << "the window closed before the user was done";
  }

  std::string makeExport(const fs::path& relative, const std::string& text = kExport) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    // Written as the system writes paths (backslashes on Windows), as a dialog answers them.
    return fs::path(path).make_preferred().string();
  }

  // Where the program keeps velto.INI: the configuration folder of the test, or the Windows
  // folder, which the test program has to itself meanwhile (its lock in CMakeLists.txt).
  fs::path settingsFile() const { return os::profilePath("velto.INI"); }

  testing::ScratchFolder folder_{"velto001_test"};
  const fs::path& root_ = folder_.path();
  testing::WorkingFolder inStart_{folder_.makeFolder("start")};
  testing::ScopedVariable config_{"XDG_CONFIG_HOME", folder_.makeFolder("config").string()};
  testing::ScriptedDialog dialog_;
  testing::RecordingBoxes boxes_;
  User user_;
};

TEST_F(MainWindowTest, WindowAsLaidOut) {
  user_.inMain([](Window& w) {
    EXPECT_EQ(driver().title(w), kMainTitle);
    EXPECT_FALSE(w.resizable());
    EXPECT_TRUE(driver().hasProgramIcon(w)) << "the task bar shows velto's icon";
    const ui::DialogUnits du = driver().units(w);
    const ui::testing::Box client = driver().client(w);
    EXPECT_EQ(client.width, du.toPixelsX(246));
    EXPECT_EQ(client.height, du.toPixelsY(106));
    struct Button {
      int field;
      const char* text;
      int y;
    } buttons[] = {{LOOKUPFILE, "1\xBA Seleccionar archivo txa", 16},
                   {BUTTON5, "2\xBA Procesar", 40},
                   {OKBUTTON, "3\xBA Salir", 64}};
    for (const Button& b : buttons) {
      EXPECT_EQ(driver().text(w, b.field), b.text);
      const ui::testing::Box box = driver().box(w, b.field);
      EXPECT_EQ(box.x, du.toPixelsX(60)) << b.text;
      EXPECT_EQ(box.y, du.toPixelsY(b.y)) << b.text;
      EXPECT_EQ(box.width, du.toPixelsX(101)) << b.text;
      EXPECT_EQ(box.height, du.toPixelsY(14)) << b.text;
      EXPECT_EQ(driver().isDefaultButton(w, b.field), b.field == OKBUTTON) << b.text;
    }
    EXPECT_EQ(driver().text(w, PROMPT1), "Quorvanti 2013");
    const ui::testing::Box credit = driver().box(w, PROMPT1);
    EXPECT_EQ(credit.x, du.toPixelsX(180));
    EXPECT_EQ(credit.y, du.toPixelsY(92));
    EXPECT_LE(credit.x + credit.width, client.width) << "the credit line is cut off";
    EXPECT_LE(credit.y + credit.height, client.height) << "the credit line is cut off";
    click(w, OKBUTTON);
  });
  runMain();
}

TEST_F(MainWindowTest, FocusStartsOnTheFirstButtonAndTabSkipsThePrompt) {
  user_.inMain([](Window& w) { EXPECT_EQ(w.focusedField(), LOOKUPFILE); });
  for (int expected : {BUTTON5, OKBUTTON, LOOKUPFILE}) {
    user_.inMain([expected](Window& w) {
      driver().key(w, Key::kTab);
      EXPECT_EQ(w.focusedField(), expected);
    });
  }
  user_.inMain([](Window& w) { click(w, OKBUTTON); });
  runMain();
  EXPECT_TRUE(dialog_.requests.empty());
}

// A keyboard user: Tab to "2º Procesar" and Enter runs it, after a file was chosen too (the
// dialog moves the focus away and back).
TEST_F(MainWindowTest, EnterPressesTheButtonTabReached) {
  dialog_.answers = {makeExport("data/app.txa")};
  user_.inMain([](Window& w) { driver().key(w, Key::kEnter); });
  user_.inMain([this](Window& w) {
    EXPECT_EQ(dialog_.requests.size(), 1u) << "Enter on the first button opens the dialog";
    EXPECT_EQ(w.focusedField(), LOOKUPFILE);
    driver().key(w, Key::kTab);
    EXPECT_EQ(w.focusedField(), BUTTON5);
    driver().key(w, Key::kEnter);
  });
  user_.inSelection([](Window& w) { click(w, kLeave); });
  user_.inMain([](Window& w) {
    driver().key(w, Key::kTab);
    EXPECT_EQ(w.focusedField(), OKBUTTON);
    driver().key(w, Key::kEnter);
  });
  runMain();  // a step left over: Enter pressed another button and ended the program
}

// The buttons that wear the default look, in field order.
std::vector<int> looksDefault(Window& w) {
  std::vector<int> fields;
  for (int field : {LOOKUPFILE, BUTTON5, OKBUTTON}) {
    if (driver().looksDefault(w, field)) fields.push_back(field);
  }
  return fields;
}

// As Windows draws it: the focused push button wears the default look, and it alone; after
// the file dialog too, which leaves the focus where it was.
TEST_F(MainWindowTest, TheFocusedButtonAloneLooksDefaultAlsoAfterTheFileDialog) {
  const std::string file = makeExport("data/app.txa");
  driver().useDesktopFileDialog();
  user_.inMain([&](Window& w) {
    EXPECT_EQ(looksDefault(w), std::vector<int>{LOOKUPFILE});
    for (int expected : {BUTTON5, OKBUTTON, LOOKUPFILE}) {
      driver().key(w, Key::kTab);
      EXPECT_EQ(looksDefault(w), std::vector<int>{expected});
    }
    driver().answerNextFileDialog(file);
    driver().key(w, Key::kEnter);
  });
  user_.inMain([&](Window& w) {
    EXPECT_TRUE(driver().fileDialogSeen().answered);
    EXPECT_EQ(w.focusedField(), LOOKUPFILE);
    EXPECT_EQ(looksDefault(w), std::vector<int>{LOOKUPFILE}) << "after the dialog";
    driver().key(w, Key::kTab);
    EXPECT_EQ(looksDefault(w), std::vector<int>{BUTTON5}) << "after the dialog and a Tab";
    EXPECT_TRUE(driver().isDefaultButton(w, OKBUTTON)) << "still the window's default";
    click(w, OKBUTTON);
  });
  runMain();
  EXPECT_EQ(nameChosen(), file);
}

TEST_F(MainWindowTest, CancelBlanksTheNameEvenAfterAChoice) {
  const std::string file = makeExport("data/app.txa");
  dialog_.answers = {file, ""};
  user_.inMain([](Window& w) { click(w, LOOKUPFILE); });
  user_.inMain([&](Window& w) {
    EXPECT_EQ(nameChosen(), file);
    click(w, LOOKUPFILE);
  });
  user_.inMain([](Window& w) {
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
  user_.inMain([](Window& w) { click(w, LOOKUPFILE); });
  user_.inMain([&](Window& w) {
    EXPECT_EQ(fs::current_path(), root_ / "one");
    click(w, LOOKUPFILE);
  });
  user_.inMain([](Window& w) { click(w, OKBUTTON); });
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
  driver().useDesktopFileDialog();

  ui::testing::Driver::FileDialogSeen seen;
  user_.inMain([&](Window& w) {
    driver().answerNextFileDialog(file);
    click(w, LOOKUPFILE);
  });
  user_.inMain([&](Window& w) {
    seen = driver().fileDialogSeen();
    click(w, OKBUTTON);
  });
  runMain();

  ASSERT_TRUE(seen.answered) << "the file dialog could not be answered";
  EXPECT_EQ(seen.title, "Select A File");
  // As the dialog lists it: "All Files (*.txa)" on Qt, "All Files" on Windows.
  EXPECT_EQ(seen.filter.rfind("All Files", 0), 0u) << seen.filter;
  EXPECT_EQ(fs::path(seen.folder), root_ / "start");
  EXPECT_EQ(nameChosen(), file);
  EXPECT_EQ(fs::current_path(), root_ / "chosen");
}

TEST_F(MainWindowTest, ProcessingTwiceWhileTheMainWindowTakesNoInput) {
  const std::string file = makeExport("data/app.txa");
  dialog_.answers = {file};
  Window* main = nullptr;
  user_.inMain([&](Window& w) {
    main = &w;
    click(w, LOOKUPFILE);
  });
  for (int run = 1; run <= 2; ++run) {
    user_.inMain([](Window& w) { click(w, BUTTON5); });
    user_.inSelection([&, run](Window& w) {
      SCOPED_TRACE(run);
      EXPECT_EQ(column(w, 1), (std::vector<std::string>{"GLO:Contador", "GLO:NombreDelCliente",
                                                        "GLO:Zeta"}));
      // The main window stays on the screen, deaf to the user.
      EXPECT_TRUE(driver().shown(*main));
      click(*main, LOOKUPFILE);
      driver().key(*main, Key::kSpace);
      click(w, kLeave);
    });
    user_.inMain([&](Window& w) {
      EXPECT_EQ(dialog_.requests.size(), 1u) << "a click on the main window got through";
      EXPECT_EQ(driver().text(w, BUTTON5), "2\xBA Procesar");
      EXPECT_EQ(nameChosen(), file);
    });
  }
  user_.inMain([](Window& w) { click(w, OKBUTTON); });
  runMain();
  // "Salir" writes nothing; the opening created the output beside the export.
  ASSERT_TRUE(fs::exists(root_ / "data" / "OUTPUT.TXD"));
  EXPECT_EQ(fs::file_size(root_ / "data" / "OUTPUT.TXD"), 0u);
  EXPECT_FALSE(fs::exists(root_ / "start" / "OUTPUT.TXD"));
}

TEST_F(MainWindowTest, LongPathOpensTheChosenFile) {
  // Cut at 200 characters, this path would name another file in the same folder.
  // On Windows the file requests take paths of up to 259 characters.
#ifdef _WIN32
  constexpr std::size_t kLength = 250;
#else
  constexpr std::size_t kLength = 310;
#endif
  fs::path folder = "data";
  while ((root_ / folder).string().size() < 150) folder /= "sub";
  const std::size_t nameLength = kLength - (root_ / folder).string().size() - 1 - 4;
  const std::string file = makeExport(folder / (std::string(nameLength, 'a') + ".txa"));
  ASSERT_EQ(file.size(), kLength);
  const std::string cut = file.substr(0, 200);
  ASSERT_EQ(fs::path(cut).parent_path(), fs::path(file).parent_path());
  dialog_.answers = {file};

  user_.inMain([](Window& w) { click(w, LOOKUPFILE); });
  user_.inMain([&](Window& w) {
    EXPECT_EQ(nameChosen(), file);
    click(w, BUTTON5);
  });
  user_.inSelection([](Window& w) {
    EXPECT_EQ(driver().rowCount(w, kList), 3);
    click(w, kMarkAll);
  });
  user_.inSelection([](Window& w) { click(w, kGenerate); });
  user_.inMain([](Window& w) { click(w, OKBUTTON); });
  runMain();

  EXPECT_FALSE(fs::exists(cut)) << "the opening created a file under the cut name";
  const std::string output = readWhole(fs::path(file).parent_path() / "OUTPUT.TXD");
  EXPECT_NE(output.find("\nZeta                 BYTE\r\n!!> IDENT(5),PROMPT('Zeta:')\r\n"),
            std::string::npos);
}

TEST_F(MainWindowTest, PositionIsKeptBetweenRuns) {
  // First run, no settings file: centred.
  std::int32_t x = 0, y = 0;
  user_.inMain([&](Window& w) {
    const ui::testing::Point screen = driver().screenCentre();
    const ui::testing::Point frame = driver().frameCentre(w);
    const ui::testing::Point slack = driver().centringSlack(w);
    EXPECT_LE(std::abs(frame.x - screen.x), 1 + slack.x);
    EXPECT_LE(std::abs(frame.y - screen.y), 1 + slack.y);
    w.position(&x, &y);
    click(w, OKBUTTON);
  });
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

  user_.inMain([&](Window& w) {
    std::int32_t at[2];
    w.position(&at[0], &at[1]);
    EXPECT_EQ(at[0], 13);
    EXPECT_EQ(at[1], 21);
    const ui::DialogUnits du = driver().units(w);
    EXPECT_EQ(driver().frameOrigin(w).x, du.toPixelsX(13));
    EXPECT_EQ(driver().frameOrigin(w).y, du.toPixelsY(21));
    EXPECT_EQ(driver().client(w).width, du.toPixelsX(246));
    EXPECT_EQ(driver().client(w).height, du.toPixelsY(106));
    click(w, OKBUTTON);
  });
  runMain();
  sections = readSettings(settingsFile());
  ASSERT_NE(findSection(sections, "Main"), nullptr);
  EXPECT_EQ(findSection(sections, "Main")->entries, placeAt(13, 21));
}

// A window that was not moved opens where it was, to the pixel: the centred first place is
// stored in dialog units and read back without creeping.
TEST_F(MainWindowTest, AStoredPlaceReadBackMovesNothing) {
  ui::testing::Point first, again;
  std::int32_t x = 0, y = 0;
  user_.inMain([&](Window& w) {
    first = driver().frameOrigin(w);
    w.position(&x, &y);
    click(w, OKBUTTON);
  });
  runMain();
  for (int run = 0; run < 2; ++run) {
    user_.inMain([&](Window& w) {
      again = driver().frameOrigin(w);
      click(w, OKBUTTON);
    });
    runMain();
    EXPECT_EQ(again.x, first.x) << "run " << run + 2;
    EXPECT_EQ(again.y, first.y) << "run " << run + 2;
    const std::vector<Section> sections = readSettings(settingsFile());
    const Section* main = findSection(sections, "Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->entries, placeAt(x, y));
  }
}

// A place stored on a wider screen: the window opens pulled just onto this one, and the
// settings keep the stored place until the window is stored again as it closes.
TEST_F(MainWindowTest, APlaceOffTheScreenOpensOnIt) {
  INIMgr.Init("velto.INI", 0, 0);
  INIMgr.Update("Main", "Maximize", "No");
  INIMgr.Update("Main", "Minimize", "No");
  INIMgr.Update("Main", "XPos", 5000);
  INIMgr.Update("Main", "YPos", 21);
  INIMgr.Kill();
  std::int32_t x = 0, y = 0;
  user_.inMain([&](Window& w) {
    const ui::testing::Box frame = driver().frame(w), area = driver().workArea(w);
    EXPECT_EQ(frame.x + frame.width, area.x + area.width) << "moved only as far as needed";
    EXPECT_EQ(frame.y, driver().units(w).toPixelsY(21)) << "the title bar was on the screen";
    EXPECT_EQ(INIMgr.TryFetch("Main", "XPos"), "5000");
    w.position(&x, &y);
    click(w, OKBUTTON);
  });
  runMain();
  EXPECT_LT(x, 5000);
  EXPECT_EQ(y, 21);
  const std::vector<Section> sections = readSettings(settingsFile());
  ASSERT_NE(findSection(sections, "Main"), nullptr);
  EXPECT_EQ(findSection(sections, "Main")->entries, placeAt(x, y));
}

// A window closed maximized or minimized opens so again, as its frame reports it once shown:
// the settings ask for the state before the window is first shown.
TEST_F(MainWindowTest, AStoredStateOpensTheWindowInIt) {
  struct Case {
    const char* maximize;
    const char* minimize;
    bool maximized, minimized;
  } cases[] = {{"Yes", "No", true, false}, {"No", "Yes", false, true}};
  for (const Case& c : cases) {
    INIMgr.Init("velto.INI", 0, 0);
    INIMgr.Update("Main", "Maximize", c.maximize);
    INIMgr.Update("Main", "Minimize", c.minimize);
    INIMgr.Kill();
    user_.inMain([&](Window& w) {
      EXPECT_TRUE(driver().shown(w));
      EXPECT_EQ(w.maximized(), c.maximized) << "Maximize=" << c.maximize;
      EXPECT_EQ(w.minimized(), c.minimized) << "Minimize=" << c.minimize;
      click(w, OKBUTTON);
    });
    runMain();
    const std::vector<Section> sections = readSettings(settingsFile());
    const Section* main = findSection(sections, "Main");
    ASSERT_NE(main, nullptr);
    ASSERT_GE(main->entries.size(), 2u);
    EXPECT_EQ(main->entries[0].second, c.maximize) << "stored again as it closed";
    EXPECT_EQ(main->entries[1].second, c.minimize) << "stored again as it closed";
  }
}

// The whole program, from start-up to exit code, as a user goes through it.
TEST_F(MainWindowTest, WholeRoad) {
  const std::string file = makeExport("work/app.txa");
  // An older, longer export that must leave no trace.
  std::ofstream(root_ / "work" / "OUTPUT.TXD", std::ios::binary) << std::string(5000, 'x');
  dialog_.answers = {file};

  user_.inMain([](Window& w) { click(w, LOOKUPFILE); });
  user_.inMain([](Window& w) { click(w, BUTTON5); });
  user_.inSelection([](Window& w) {
    EXPECT_EQ(w.focusedField(), kList);
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"", "", ""}));
    click(w, kMarkAll);
  });
  user_.inSelection([](Window& w) {
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"SI", "SI", "SI"}));
    doubleClickRow(w, 2);
  });
  user_.inSelection([](Window& w) {
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"SI", "", "SI"}));
    click(w, kGenerate);
  });
  user_.inMain([](Window& w) { click(w, BUTTON5); });
  user_.inSelection([](Window& w) {
    // A new run reads the file again: every entry unmarked, in file order.
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"GLO:Contador", "GLO:NombreDelCliente",
                                                      "GLO:Zeta"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"", "", ""}));
    click(w, kLeave);
  });
  user_.inMain([](Window& w) { click(w, OKBUTTON); });

  user_.start();
  _main(&Main);
  ui::setIdleHook(nullptr);
  EXPECT_TRUE(user_.done());

  const std::string expected =
      testing::kExportOpening +
      "! Contador de registros\r\n"
      "Contador             LONG\r\n"  // GLO:, the table's prefix, goes
      "!!> IDENT(3)\r\n"
      "Zeta                 BYTE\r\n"
      "!!> IDENT(5),PROMPT('Zeta:')\r\n" +
      testing::kExportClosing;
  EXPECT_EQ(readWhole(root_ / "work" / "OUTPUT.TXD"), expected);
  EXPECT_FALSE(fs::exists(root_ / "start" / "OUTPUT.TXD"));

  const std::vector<Section> sections = readSettings(settingsFile());
  EXPECT_EQ(sectionNames(sections),
            (std::vector<std::string>{"procesar", "Main", "__Dont_Touch_Me__"}));
  for (const char* window : {"procesar", "Main"}) {
    const Section* s = findSection(sections, window);
    ASSERT_NE(s, nullptr) << window;
    ASSERT_EQ(s->entries.size(), 4u) << window;
    EXPECT_EQ(s->entries[0], (std::pair<std::string, std::string>{"Maximize", "No"}));
    EXPECT_EQ(s->entries[1], (std::pair<std::string, std::string>{"Minimize", "No"}));
    EXPECT_EQ(s->entries[2].first, "XPos");
    EXPECT_EQ(s->entries[3].first, "YPos");
  }
  const Section* bookkeeping = findSection(sections, "__Dont_Touch_Me__");
  ASSERT_NE(bookkeeping, nullptr);
  EXPECT_EQ(bookkeeping->entries,
            (std::vector<std::pair<std::string, std::string>>{{"Sectors", "0"}}));
  EXPECT_TRUE(boxes_.shown.empty());
}

// velto FILE: the main window opens with FILE chosen (a relative name taken from the folder
// the program started in) and the selection window over it at once; leaving it comes back to
// the main window as after "2º Procesar", and the next start without a file is a plain one.
TEST_F(MainWindowTest, AFileGivenAtStartIsChosenAndProcessedAtOnce) {
  const std::string file = makeExport("data/app.txa");
  ChooseAtStart((fs::path("..") / "data" / "app.txa").string());
  user_.inSelection([](Window& w) {
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"GLO:Contador", "GLO:NombreDelCliente",
                                                      "GLO:Zeta"}));
    click(w, kLeave);
  });
  user_.inMain([&](Window& w) {
    EXPECT_EQ(nameChosen(), file);
    EXPECT_EQ(fs::current_path(), root_ / "data") << "as the file dialog leaves it";
    EXPECT_EQ(w.focusedField(), BUTTON5) << "as after pressing it";
    click(w, OKBUTTON);
  });
  runMain();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(dialog_.requests.empty());
  EXPECT_TRUE(fs::exists(root_ / "data" / "OUTPUT.TXD"));

  user_.inMain([](Window& w) { click(w, OKBUTTON); });
  runMain();
}

// One that cannot be opened is told over the main window, which has nothing chosen then;
// the program goes on.
TEST_F(MainWindowTest, AFileGivenAtStartThatDoesNotOpenIsToldAndNotChosen) {
  fs::create_directories(root_ / "start" / "folder.txa");
  const struct {
    const char* given;
    const char* error;
  } cases[] = {
      {"missing.txa", "File Not Found (2)"},
      {"folder.txa", "Is A Folder (82)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    boxes_.shown.clear();
    boxes_.over.clear();
    ChooseAtStart(c.given);
    user_.inMain([&](Window& w) {
      EXPECT_EQ(boxes_.shown, std::vector<std::string>{std::string("File Access Error|File ") +
                                                       c.given + " could not be opened.  Error: " +
                                                       c.error + "."});
      EXPECT_EQ(boxes_.over, std::vector<std::string>{kMainTitle});
      EXPECT_EQ(nameChosen(), "");
      EXPECT_EQ(fs::current_path(), root_ / "start");
      click(w, OKBUTTON);
    });
    runMain();
  }
  EXPECT_FALSE(fs::exists(root_ / "start" / "OUTPUT.TXD")) << "nothing was processed";
}

using MainWindowDeathTest = MainWindowTest;

// Nothing chosen: processing opens the blank name, which ends the program.
TEST_F(MainWindowDeathTest, ProcessingWithoutAFileEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ui::setMessageBoxes(nullptr);  // the messages go to stderr, where the test reads them
        user_.inMain([](Window& w) { click(w, BUTTON5); });
        user_.inSelection([](Window& w) { click(w, kLeave); });
        user_.inMain([](Window& w) { click(w, OKBUTTON); });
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
  // Qt takes its own arguments; Win32 has none, and leaves them to the program.
  static char name[] = "velto";
  static char platform[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  static std::size_t left = 0;
  user.inMain([](Window& w) { click(w, OKBUTTON); });
  user.start();
  const int code = ui::runDesktop(3, argv, [](const std::vector<std::string>& arguments) {
    left = arguments.size();
    _main(&Main);
    return 0;
  });
  std::fprintf(stderr, "steps left: %d, arguments left: %zu\n", user.done() ? 0 : 1, left);
  std::exit(code);
}

TEST_F(ProgramDeathTest, OrderlyPathEndsWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#ifdef _WIN32
  const char* expected = "steps left: 0, arguments left: 2";
#else
  const char* expected = "steps left: 0, arguments left: 0";
#endif
  EXPECT_EXIT(runProgramAndLeave(user_), ::testing::ExitedWithCode(0), expected);
}

}  // namespace
}  // namespace velto
