/*
 * Drives a real QtWindow through synthetic mouse, key, wheel and close input and checks the
 * events, selection, layout and text that come out of it. The fixture builds a window over a small
 * row source and a counter callback, and a test changes that data, asks for a redisplay and takes
 * an event to get it painted. The event queue is the main witness: input either becomes an
 * expected event or leaves the queue empty. The file dialog and message box block their caller, so
 * a timer started beforehand acts on them from inside their event loop. Widgets need the one
 * QApplication, so it is made before the first window.
 */
#include "ui/qt/ui_qt_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/qt/ui_qt.h"
#include "ui/redisplay_pacing.h"
#include "ui/window_testing.h"

namespace velto::ui::qt {
namespace {

// Built on the first call and never deleted, so later calls get the same object. The argument
// count and array are static because QApplication keeps referring to them for as long as it lives.
QApplication* app() {
  static int argc = 1;
  static char name[] = "ui_qt_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return application;
}

// A row source that a test edits in place. Rows count from 1, so cell(1, 1) reads rows[0].first; a
// column other than 1 gives the second text. cell() checks no bounds, and the views it returns
// point into the vector's strings, so they last only until those are changed.
class VectorRows : public RowSource {
 public:
  std::vector<std::pair<std::string, std::string>> rows;
  std::int32_t rowCount() const override { return static_cast<std::int32_t>(rows.size()); }
  std::string_view cell(std::int32_t row, int column) const override {
    const auto& r = rows[static_cast<std::size_t>(row - 1)];
    return column == 1 ? r.first : r.second;
  }
  // Tips may be fewer than rows: with one tip, row 2 gives index 1, which is not below the size,
  // and gets an empty view.
  std::string_view tooltip(std::int32_t row) const override {
    const auto at = static_cast<std::size_t>(row - 1);
    return at < tips.size() ? std::string_view(tips[at]) : std::string_view();
  }
  std::vector<std::string> tips;
};

using namespace velto::ui::testing;  // the test window and its fields

// Each test gets a new window with its rows bound but not yet opened, so that a test can rebind or
// refill the rows before opening.
class QtWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app(); }

  // The callback reads count when it is called, not when the window is built, and tallies each
  // call. It holds the fixture's address, so a window made from this definition must not outlive
  // the fixture.
  WindowDef definition() {
    return ui::testing::testWindow([this] {
      ++valueCalls;
      return groupedNumber(count, 6);
    });
  }

  void SetUp() override {
    // The byte F1 is an n with tilde in the Windows code page; the escape ends there because the
    // next letter is no hexadecimal digit. The third name has 14 letters, more than its column's
    // picture shows.
    rows.rows = {{"alfa", ""}, {"Se\xF1or", "SI"}, {"ABCDEFGHIJKLMN", ""}};
    window = std::make_unique<QtWindow>(definition());
    window->bindRows(kList, &rows);
  }
  // The window goes here, while the rows and counters it refers to still exist.
  void TearDown() override { window.reset(); }

  // Opens the window and takes its open-window event.
  void openAndShow(Window* owner = nullptr) {
    // Without an owner the window opens on its own. The open-window event is taken here so that
    // later checks of the queue see only what the test caused. A failed assertion leaves this
    // helper only; the calling test runs on.
    window->open(owner);
    Event e = window->nextEvent();
    ASSERT_EQ(e.kind, EventKind::kOpenWindow);
    window->armAlertKeys();
    // Puts the focus on the list, the starting point that the Tab and Enter tests count on.
    window->select(kList);
  }

  // Takes what is queued and stops: hasEvent() is asked before each nextEvent(), and an empty
  // queue gives an empty vector.
  std::vector<Event> takeEvents() {
    std::vector<Event> events;
    while (window->hasEvent()) events.push_back(window->nextEvent());
    return events;
  }

  // The row counts from 1, the model's index from 0. The point is in the viewport's coordinates,
  // so mouse events that use it must go to the viewport, not to the list.
  QPoint rowCenter(int row) {
    ListView* list = window->list(kList);
    return list->visualRect(list->model()->index(row - 1, 0)).center();
  }

  VectorRows rows;
  std::unique_ptr<QtWindow> window;
  std::int64_t count = 0;
  // How often the counter's text was computed, by which the pacing test measures redisplay work.
  int valueCalls = 0;
};

// With CustomizeWindowHint Qt adds no title bar buttons of its own, so the absent hints really
// mean absent buttons. A fixed size shows in Qt as equal minimum and maximum sizes.
TEST_F(QtWindowTest, FrameHasATitleBarOnlyAndAFixedSize) {
  openAndShow();
  QDialog* frame = window->widget();
  const Qt::WindowFlags flags = frame->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
  EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("Prueba \u00BA"));
  EXPECT_EQ(frame->palette().color(QPalette::Window), frame->palette().color(QPalette::Button));
}

TEST_F(QtWindowTest, LayoutIsInDialogUnitsOfTheFont) {
  openAndShow();
  // Whole base units: the letters' average width in whole pixels, half a pixel rounded up.
  const QFontMetrics metrics(window->widget()->font());
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The run has 52 letters, so dividing by 26 gives twice the average width, and adding 1 before
  // halving rounds a half up. A run of 364 pixels gives 14, then 7; one of 390 gives 15, then 8.
  const int baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  const int baseY = metrics.height();
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the height:
  // with a base of 7 by 16, 200 units across are 350 pixels and 14 down are 28.
  auto across = [&](int units) { return static_cast<int>(std::lround(units * baseX / 4.0)); };
  auto down = [&](int units) { return static_cast<int>(std::lround(units * baseY / 8.0)); };
  EXPECT_EQ(window->widget()->width(), across(200));
  EXPECT_EQ(window->widget()->height(), down(100));
  const QRect button = window->control(kDefault)->geometry();
  EXPECT_EQ(button.x(), across(130));
  EXPECT_EQ(button.y(), down(24));
  EXPECT_EQ(button.width(), across(60));
  EXPECT_EQ(button.height(), down(14));
  // A prompt takes the size of its text.
  QWidget* prompt = window->control(kPrompt);
  EXPECT_EQ(prompt->size(), prompt->sizeHint());
  EXPECT_EQ(prompt->focusPolicy(), Qt::NoFocus);

  QHeaderView* heads = window->list(kList)->horizontalHeader();
  EXPECT_EQ(heads->sectionSize(0), across(60));
  // The last column, declared 4 units wide, takes the rest so that its heading can be read.
  EXPECT_GE(heads->sectionSize(1), QFontMetrics(heads->font()).horizontalAdvance("Exportar"));
  EXPECT_EQ(window->model(kList)->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Exportar");
}

TEST_F(QtWindowTest, OpensCentredAndKeepsAPositionInDialogUnits) {
  window->open(nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = window->widget()->frameGeometry();
  // One pixel of slack: the frame is moved to a whole dialog unit, and the centre of an odd or
  // even size falls on different halves.
  EXPECT_NEAR(frame.center().x(), screen.center().x(), 1);
  EXPECT_NEAR(frame.center().y(), screen.center().y(), 1);

  // The position is read back in the units it was set in, which works because the frame is placed
  // on the unit grid.
  window->setPosition(37, 55);
  std::int32_t x = 0, y = 0;
  window->position(&x, &y);
  EXPECT_EQ(x, 37);
  EXPECT_EQ(y, 55);
  // NoValue leaves its coordinate as it was: x stays 37 while y goes from 55 to 20.
  window->setPosition(NoValue, 20);
  window->position(&x, &y);
  EXPECT_EQ(x, 37);
  EXPECT_EQ(y, 20);
  EXPECT_FALSE(window->resizable());
  // A window of fixed size keeps it.
  const QSize before = window->widget()->size();
  window->setSize(50, 50);
  EXPECT_EQ(window->widget()->size(), before);
}

TEST_F(QtWindowTest, TabSkipsPromptAndString) {
  openAndShow();
  EXPECT_EQ(window->focusedField(), kList);
  std::vector<int> order;
  // Three presses go once round the ring and back to the list. The key goes to whichever widget
  // has the focus at that moment. The list must have its own Tab navigation off, or Tab would move
  // between cells and never leave it.
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(window->widget()->focusWidget(), Qt::Key_Tab);
    order.push_back(window->focusedField());
  }
  EXPECT_EQ(order, (std::vector<int>{kFirst, kDefault, kList}));
}

TEST_F(QtWindowTest, EnterPressesTheFocusedButtonOrTheDefaultOne) {
  openAndShow();
  struct Case {
    // The list comes again at the end, after both buttons have had the focus, to show that Enter
    // goes back to the default button and does not stick to the last focused one.
    int focus;
    int accepted;
  } cases[] = {{kList, kDefault}, {kFirst, kFirst}, {kDefault, kDefault}, {kList, kDefault}};
  for (const Case& c : cases) {
    window->select(c.focus);
    QTest::keyClick(window->control(c.focus), Qt::Key_Return);
    std::vector<Event> events = takeEvents();
    // Exactly one event: a button that took Enter itself while the dialog also clicked the default
    // one would give two.
    ASSERT_EQ(events.size(), 1u) << "focus on " << c.focus;
    EXPECT_EQ(events[0].kind, EventKind::kAccepted);
    EXPECT_EQ(events[0].field, c.accepted) << "focus on " << c.focus;
  }
}

TEST_F(QtWindowTest, PlainLeftDoubleClickIsTheAlertKey) {
  window->open(nullptr);
  // Takes the open-window event by hand, since openAndShow() would also arm the alert keys.
  window->nextEvent();
  QWidget* viewport = window->list(kList)->viewport();
  // Not armed yet: the double-click raises nothing, but selects the row under it.
  QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rowCenter(3));
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_EQ(window->selectedRow(kList), 3);
  window->armAlertKeys();

  struct Case {
    Qt::KeyboardModifiers modifiers;
    bool alert;
  } cases[] = {{Qt::NoModifier, true},
               {Qt::ControlModifier, false},
               {Qt::ShiftModifier, false},
               {Qt::AltModifier, false},
               {Qt::ControlModifier | Qt::ShiftModifier, false}};
  for (const Case& c : cases) {
    // The first case moves the selection from row 3 to row 2. The later ones click the row already
    // selected, so there they show that a held Ctrl does not deselect it.
    QTest::mouseDClick(viewport, Qt::LeftButton, c.modifiers, rowCenter(2));
    std::vector<Event> events = takeEvents();
    if (c.alert) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].kind, EventKind::kAlertKey);
      EXPECT_EQ(events[0].field, kList);
      EXPECT_EQ(events[0].keyCode, kMouseLeft2);
    } else {
      EXPECT_TRUE(events.empty()) << int(c.modifiers);
    }
    // The click has selected the row under the pointer, whatever was held.
    EXPECT_EQ(window->selectedRow(kList), 2) << int(c.modifiers);
  }
  // The right button raises no alert key even with nothing held.
  QTest::mouseDClick(viewport, Qt::RightButton, Qt::NoModifier, rowCenter(3));
  EXPECT_TRUE(takeEvents().empty());
}

TEST_F(QtWindowTest, ARowIsSelectedWhenThereAreRows) {
  // This source ends with the test body, before TearDown() destroys the window, so the window has
  // to be bound to the fixture's rows again before then.
  VectorRows none;
  window->bindRows(kList, &none);
  openAndShow();
  EXPECT_EQ(window->selectedRow(kList), 0);
  window->bindRows(kList, &rows);
  // redisplayPaced() only asks for painting. Taking an event carries it out, and the posted one
  // gives nextEvent() something to return; other tests use the same three steps.
  window->redisplayPaced(kList);
  window->post(Event{EventKind::kAccepted, kFirst, 0});
  window->nextEvent();
  EXPECT_EQ(window->selectedRow(kList), 1);
  QTest::mouseClick(window->list(kList)->viewport(), Qt::LeftButton, Qt::NoModifier,
                    rowCenter(3));
  EXPECT_EQ(window->selectedRow(kList), 3);
  // A held Ctrl does not take the selection away.
  QTest::mouseClick(window->list(kList)->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    rowCenter(3));
  EXPECT_EQ(window->selectedRow(kList), 3);
}

TEST_F(QtWindowTest, CloseRequestsBecomeEventsAndTheWindowStays) {
  openAndShow();
  // Three routes to one event: QDialog turns Escape into reject(), Frame::keyPressEvent sees F4
  // with its modifiers, and close() delivers a close event that Frame::closeEvent ignores.
  QTest::keyClick(window->control(kList), Qt::Key_Escape);
  QTest::keyClick(window->control(kFirst), Qt::Key_F4, Qt::AltModifier);
  window->widget()->close();  // what a window manager does on Alt+F4
  std::vector<Event> events = takeEvents();
  ASSERT_EQ(events.size(), 3u);
  for (const Event& e : events) EXPECT_EQ(e.kind, EventKind::kCloseWindow);
  EXPECT_TRUE(window->widget()->isVisible());
  // Only this call, the program's own decision, hides the frame.
  window->close();
  EXPECT_FALSE(window->widget()->isVisible());
  EXPECT_FALSE(window->isOpen());
}

TEST_F(QtWindowTest, OwnerTakesNoInputWhileTheWindowIsOpen) {
  QtWindow owner(definition());
  owner.open(nullptr);
  owner.nextEvent();
  EXPECT_EQ(currentWindow(), &owner);
  auto* ownerButton = static_cast<QPushButton*>(owner.control(kFirst));

  openAndShow(&owner);
  EXPECT_EQ(currentWindow(), window.get());
  // InputBlocker, a filter on the whole application, drops mouse and key events bound for the
  // owner's widgets. Focus changes are not among the types it stops, so setFocus() goes through
  // and the keys after it are still held back.
  QTest::mouseClick(ownerButton, Qt::LeftButton);
  ownerButton->setFocus();
  QTest::keyClick(ownerButton, Qt::Key_Space);
  QTest::keyClick(owner.control(kList), Qt::Key_Return);
  EXPECT_FALSE(owner.hasEvent());

  // The window must be closed before the local owner ends: its frame is a child of the owner's
  // frame until detach() takes it out, and Qt deletes children with their parent.
  window->close();
  EXPECT_EQ(currentWindow(), &owner);
  QTest::mouseClick(ownerButton, Qt::LeftButton);
  ASSERT_TRUE(owner.hasEvent());
  EXPECT_EQ(owner.nextEvent().field, kFirst);
  owner.close();
  EXPECT_EQ(currentWindow(), nullptr);
}

// The view lays its rows out in one turn of the event loop, and shows or hides its bar in the
// next.
void layOut() {
  for (int turn = 0; turn < 2; ++turn) QCoreApplication::processEvents();
}

// The columns always fit beside what the bar takes: the last one has the rest.
void expectColumnsFit(ListView* list, const char* when) {
  QHeaderView* heads = list->horizontalHeader();
  int width = 0;
  for (int i = 0; i < heads->count(); ++i) width += heads->sectionSize(i);
  // The viewport is narrower while the vertical bar is shown, so the same equality holds with and
  // without the bar only if the last column is fitted again.
  EXPECT_EQ(width, list->viewport()->width()) << when;
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << when;
}

// A vertical bar while rows are out of sight, so that the list shows there are more, and
// never a horizontal one.
TEST_F(QtWindowTest, ListHasAVerticalBarWhileRowsAreOutOfSight) {
  openAndShow();
  ListView* list = window->list(kList);
  layOut();
  EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "three rows, all in sight";
  expectColumnsFit(list, "without the bar");
  // The last column's width without the bar, which the end of the test expects to get back
  // exactly.
  const int whole = list->horizontalHeader()->sectionSize(1);

  rows.rows.clear();
  for (int i = 1; i <= 1000; ++i) rows.rows.emplace_back("fila " + std::to_string(i), "");
  window->redisplayPaced(kList);
  window->post(Event{EventKind::kAccepted, kFirst, 0});
  window->nextEvent();  // paints what is pending
  layOut();
  ASSERT_EQ(list->model()->rowCount(), 1000);
  EXPECT_TRUE(list->verticalScrollBar()->isVisible());
  expectColumnsFit(list, "beside the bar");
  EXPECT_LT(list->horizontalHeader()->sectionSize(1), whole) << "the bar takes its room";

  rows.rows.resize(2);
  window->redisplayPaced(kList);
  window->post(Event{EventKind::kAccepted, kFirst, 0});
  window->nextEvent();
  layOut();
  EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "all rows in sight again";
  EXPECT_EQ(list->horizontalHeader()->sectionSize(1), whole) << "the room comes back";
}

TEST_F(QtWindowTest, ListScrollsByTheWheelAndTheKeys) {
  rows.rows.clear();
  for (int i = 1; i <= 1000; ++i) rows.rows.emplace_back("fila " + std::to_string(i), "");
  openAndShow();
  window->redisplayPaced(kList);
  window->post(Event{EventKind::kAccepted, kFirst, 0});
  window->nextEvent();  // paints what is pending
  ListView* list = window->list(kList);
  ASSERT_EQ(list->model()->rowCount(), 1000);
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);

  // A negative vertical angle delta rolls towards the end of the list; the pixel delta is null, so
  // the view goes by the angle.
  QWheelEvent wheel(QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(list->viewport(), &wheel);
  EXPECT_GT(list->verticalScrollBar()->value(), 0);

  QTest::keyClick(list, Qt::Key_End);

  EXPECT_EQ(window->selectedRow(kList), 1000);
  EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(window->selectedRow(kList), 1);
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  QTest::keyClick(list, Qt::Key_PageDown);
  // How far a page goes depends on the font and the list's height, so only a lower bound is
  // checked.
  EXPECT_GT(window->selectedRow(kList), 2);
  QTest::keyClick(list, Qt::Key_Down);
  // Read after Down, so that Up is checked against the row it starts from, whatever row the page
  // key reached.
  const int row = window->selectedRow(kList);
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(window->selectedRow(kList), row - 1);
}

TEST_F(QtWindowTest, CellsAreDecodedAndCutToThePicture) {
  openAndShow();
  RowModel* model = window->model(kList);
  // Model indexes count from 0, so index(1, 0) is the fixture's second row. Its byte F1 comes out
  // as U+00F1, and the 14 letters of the third row are cut to 10.
  EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(),
            QString::fromUtf8("Se\u00F1or"));
  EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), "SI");
  EXPECT_EQ(model->data(model->index(2, 0), Qt::DisplayRole).toString(), "ABCDEFGHIJ");
  EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), "");
}

TEST_F(QtWindowTest, ARowsTipIsItsWholeTextWithoutTrailingBlanks) {
  // The second tip has blanks both inside and at its end, and only those at the end may go. The
  // empty one must give an invalid value, which makes Qt show no tip at all.
  rows.tips = {"", "Se\xF1or    LONG,DIM(3)   ", "ABCDEFGHIJKLMN   STRING(40)"};
  openAndShow();
  RowModel* model = window->model(kList);
  EXPECT_FALSE(model->data(model->index(0, 0), Qt::ToolTipRole).isValid()) << "no tip";
  EXPECT_EQ(model->data(model->index(1, 0), Qt::ToolTipRole).toString(),
            QString::fromUtf8("Se\u00F1or    LONG,DIM(3)"));
  EXPECT_EQ(model->data(model->index(2, 1), Qt::ToolTipRole).toString(),
            "ABCDEFGHIJKLMN   STRING(40)")
      << "the whole row's, on every column, past the picture";
}

TEST_F(QtWindowTest, ModelTellsTheViewWhatChanged) {
  openAndShow();
  RowModel* model = window->model(kList);
  // A reset makes a view forget its selection, so the spies tell whether the model reported the
  // narrower change where it could.
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(model, &QAbstractItemModel::modelReset);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  auto paint = [&] {
    window->redisplayPaced(kList);
    window->post(Event{EventKind::kAccepted, kFirst, 0});
    window->nextEvent();
  };

  rows.rows.emplace_back("delta", "");
  rows.rows.emplace_back("eco", "");
  paint();
  ASSERT_EQ(inserted.count(), 1);
  // The arguments after the parent are the first and last new row, from 0: two rows added to three
  // arrive as one insertion of 3 to 4.
  EXPECT_EQ(inserted[0][1].toInt(), 3);
  EXPECT_EQ(inserted[0][2].toInt(), 4);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(model->rowCount(), 5);

  rows.rows[0].second = "SI";
  paint();
  EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), "SI");
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(reset.count(), 0);

  // Going from five rows to one is reported as a reset, not as a removal.
  rows.rows.resize(1);
  paint();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(QtWindowTest, RedisplayIsSpreadOutAndCaughtUpBeforeWaiting) {
  openAndShow();
  auto* counter = static_cast<QLabel*>(window->control(kCounter));
  EXPECT_EQ(counter->text(), "0");
  const int callsBefore = valueCalls;
  const int calls = 100000;
  for (int i = 1; i <= calls; ++i) {
    // The value changes only on every thousandth call: it is 1000 from call 1000 to 1999, then
    // 2000.
    count = i % 1000 == 0 ? i : count;
    window->redisplayPaced(0);
  }
  // The last value is set after the loop, when pacing may well hold the painting back. It must
  // still be on the label once nextEvent() returns.
  count = 4321;
  window->redisplayPaced(0);
  // The clock is looked at once every so many calls at most, and painting waits for it.
  EXPECT_LE(valueCalls - callsBefore,
            calls / static_cast<int>(RedisplayPacing::kRequestsPerClockRead) + 1);
  window->post(Event{EventKind::kAccepted, kFirst, 0});
  window->nextEvent();
  EXPECT_EQ(counter->text(), "4,321");
}

// The file dialog that is open, found among the top-level widgets (as the test driver finds
// it), whether or not the platform reports it as the active modal widget.
QFileDialog* openFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // The visibility check passes over a dialog that is closed but not yet deleted.
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

TEST_F(QtWindowTest, FileDialogAnswersTheChosenPathOrNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The pattern takes a.txa, and C.TXA only if case is ignored; b.txt lies outside it.
  for (const char* name : {"a.txa", "b.txt", "C.TXA"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  FileOpenRequest request;
  request.title = "Select A File";
  request.filterDescription = "All Files";
  request.filterPattern = "*.txa";
  // The request carries the path as bytes in the file system's encoding; decodeName() turns the
  // answer back in the same way below.
  request.initialFolder = QFile::encodeName(dir.path()).toStdString();

  // Acts on the dialog once it shows; a dialog still open 20 s later is closed and the step
  // named, so that an action the dialog ignores fails instead of waiting for ever.
  auto answer = [&](const char* step, std::function<void(QFileDialog*)> act) {
    bool acted = false, gaveUp = false;
    QElapsedTimer waited;
    waited.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QFileDialog* dialog = openFileDialog();
      if (dialog && !acted) {
        // Set before acting, so that the action runs once even if it turns the event loop and the
        // timer fires again.
        acted = true;
        act(dialog);
      } else if (dialog && waited.elapsed() > 20000) {
        gaveUp = true;
        timer.stop();
        dialog->reject();
      }
    });
    // Has to run before openFile(), which does not return until the dialog is closed.
    timer.start();
    QtFileDialog files;
    const std::string chosen = files.openFile(request);
    EXPECT_TRUE(acted) << "the file dialog never showed for: " << step;
    EXPECT_FALSE(gaveUp) << "the file dialog stayed open 20 s after: " << step;
    return chosen;
  };

  const std::string chosen = answer("typing a.txa and accepting", [&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Select A File");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"All Files (*.txa *.TXA)"});
    EXPECT_FALSE(dialog->filter() & QDir::CaseSensitive) << "X.Txa is an export too";
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // Canonical paths, because the temporary folder may be reached through a symbolic link and
    // then have two spellings.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // As a user does: the name typed into the name field. selectFile() would leave that field
    // alone once it has the focus, and the dialog would then have nothing to accept.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // A failure here leaves only this lambda. The dialog then stays open until the time limit
    // rejects it, and the step is reported by name.
    ASSERT_NE(name, nullptr) << "the dialog has no name field";
    name->setText("a.txa");
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(QDir(QFile::decodeName(QByteArray::fromStdString(chosen))).canonicalPath(),
            QDir(dir.filePath("a.txa")).canonicalPath());

  // An upper-case export is listed: the dialog's view shows it once it has read the folder.
  {
    bool listed = false;
    QElapsedTimer waited;
    waited.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* dialog = openFileDialog();
      if (!dialog) return;
      auto* model = dialog->findChild<QFileSystemModel*>();
      if (model) {
        // Looked up afresh on each tick, since the rows appear as the folder is read. The dialog
        // is rejected both on success and at the time limit; listed tells the two apart.
        const QModelIndex folder = model->index(dir.path());
        for (int row = 0; row < model->rowCount(folder); ++row) {
          if (model->index(row, 0, folder).data().toString() == "C.TXA") listed = true;
        }
      }
      // The folder is read on a thread of the model's own: on a busy machine that takes a while.
      if (listed || waited.elapsed() > 20000) {
        timer.stop();
        dialog->reject();
      }
    });
    timer.start();
    QtFileDialog files;
    files.openFile(request);
    EXPECT_TRUE(listed) << "C.TXA is not listed";
  }

  // Cancelling answers an empty string, which is how a caller tells it from a chosen path.
  EXPECT_EQ(answer("cancelling", [](QFileDialog* dialog) { dialog->reject(); }), "");
}

TEST_F(QtWindowTest, MessageBoxShowsTheDecodedText) {
  QString caption, text;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before the click, so that no later tick handles the box again. The texts are
      // copied first because the box may be gone once show() returns.
      timer.stop();
      caption = box->windowTitle();
      text = box->text();
      box->button(QMessageBox::Ok)->click();
    }
  });
  timer.start();
  QtMessageBox boxes;
  // The byte F1 in the path has to reach the box as U+00F1, decoded from the Windows code page and
  // not read as UTF-8.
  boxes.show("File Access Error", "File C:\\a\xF1o.txa could not be opened.");
  EXPECT_EQ(caption, "File Access Error");
  EXPECT_EQ(text, QString::fromUtf8("File C:\\a\u00F1o.txa could not be opened."));
}

}  // namespace
}  // namespace velto::ui::qt
