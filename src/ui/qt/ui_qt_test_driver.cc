// The test driver on Qt: Qt Test's simulated mouse and keys.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ui/dialog_deadline_testing.h"
#include "ui/test_driver.h"
#include "ui/qt/ui_qt.h"
#include "ui/qt/ui_qt_window.h"

namespace velto::ui::testing {

namespace {

using qt::QtWindow;
using Clock = std::chrono::steady_clock;

// Back to the program's bytes: what the window shows is what it decoded from them.
std::string toAnsi(const QString& text) { return encodeCp1252(text.toStdU16String()); }

// The cast is to a reference, so a Window that is not a QtWindow throws std::bad_cast here and no
// null gets through to the methods below.
QtWindow& qtWindow(Window& w) { return dynamic_cast<QtWindow&>(w); }

// Each bit is tested by itself, so Shift and Ctrl held together give both modifiers. Zero gives
// none, and other bits are dropped.
Qt::KeyboardModifiers modifiersOf(std::uint32_t held) {
  Qt::KeyboardModifiers m;
  if (held & kShiftKey) m |= Qt::ShiftModifier;
  if (held & kCtrlKey) m |= Qt::ControlModifier;
  if (held & kAltKey) m |= Qt::AltModifier;
  return m;
}

// Rows count from 1 and the model's from 0, so row 3 is index 2. The point is in the viewport's
// coordinates, so the click must go to the viewport and not to the list. A row scrolled out of
// sight lies outside the viewport.
QPoint rowCentre(QtWindow& w, int field, std::int32_t row) {
  qt::ListView* list = w.list(field);
  return list->visualRect(list->model()->index(row - 1, 0)).center();
}

// Waits for a dialog from a timer, which runs in the dialog's own loop too, within the
// deadlines of DialogDeadline; a dialog given up on is rejected.
class DialogWatch {
 public:
  using Find = DialogDeadline<QDialog*>::Find;
  using Act = DialogDeadline<QDialog*>::Act;

  void start(std::string what, Find find, Act act) {
    deadline_.start(std::move(what), std::move(find), std::move(act));
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { look(); });
    timer_->start(5);
  }
  void stop() { timer_.reset(); }

 private:
  void look() {
    // An answer may wait in an event loop of its own, where the timer comes again.
    if (busy_) return;
    busy_ = true;
    deadline_.look([](QDialog* dialog) { dialog->reject(); });
    busy_ = false;
  }

  DialogDeadline<QDialog*> deadline_;
  bool busy_ = false;
  std::unique_ptr<QTimer> timer_;
};

// The shown message box that `wanted` takes, null when none is.
QMessageBox* shownBox(const std::function<bool(QMessageBox*)>& wanted) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(top);
    if (box && box->isVisible() && wanted(box)) return box;
  }
  return nullptr;
}

QFileDialog* shownFileDialog() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// A window manager frames a window and moves it in its own time after it is shown
// (offscreen's frame is there at once); it may also keep it whole on the screen its own way.
// A frame is taken as placed once it is framed and stands where it was put, or has stood
// still this long since it was framed.
constexpr std::chrono::milliseconds kFrameStandsStill{300};

bool framed(const QWidget& widget) {
  const QWindow* window = widget.windowHandle();
  return window && window->isExposed() && !qt::frameMargins(widget).isNull();
}

// Waits until the frame of `widget`, put at `at`, is placed (see kFrameStandsStill),
// kLongestWait at most; then it is read as it stands, and the test fails naming `what`.
void waitUntilPlaced(const QWidget& widget, QPoint at, const std::string& what) {
  const Clock::time_point until = Clock::now() + kLongestWait;
  QRect last;
  Clock::time_point still = Clock::now();
  for (;;) {
    const QRect frame = qt::frameOf(widget);
    if (!framed(widget) || frame != last) {
      last = frame;
      still = Clock::now();
    } else if (frame.topLeft() == at || Clock::now() - still >= kFrameStandsStill) {
      return;
    }
    if (Clock::now() > until) {
      ADD_FAILURE() << what << " was not framed and placed " << kLongestWait.count()
                    << " s after it was put at " << at.x() << "," << at.y() << " (it stands at "
                    << frame.x() << "," << frame.y() << ")";
      return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    QTest::qSleep(5);
  }
}

std::string withoutMnemonic(const QString& text) {
  QString plain = text;
  plain.remove(QLatin1Char('&'));
  return toAnsi(plain);
}

std::string ownerTitle(const QWidget& box) {
  const QWidget* owner = box.parentWidget();
  return owner ? toAnsi(owner->window()->windowTitle()) : std::string();
}

Point centreOf(const QWidget& widget) {
  const QPoint centre = qt::frameOf(widget).center();
  return Point{centre.x(), centre.y()};
}

// A box is read once it stands where it was put.
void waitUntilBoxPlaced(const QMessageBox& box) {
  if (const auto* placed = dynamic_cast<const qt::PlacedBox*>(&box)) {
    waitUntilPlaced(box, placed->placedAt(), "the box \"" + toAnsi(box.windowTitle()) + "\"");
  }
}

class QtDriver : public Driver {
 public:
  void start() override {
    // Qt allows one application object per process, so a second call must do nothing.
    if (QCoreApplication::instance()) return;
    // QApplication keeps references to argc and argv, so they have to live as long as it does;
    // hence static.
    static int argc = 1;
    static char name[] = "velto_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the test program
  }
  void click(Window& w, int field) override {
    QTest::mouseClick(qtWindow(w).control(field), Qt::LeftButton);
  }
  void clickRow(Window& w, int field, std::int32_t row) override {
    QtWindow& q = qtWindow(w);
    QTest::mouseClick(q.list(field)->viewport(), Qt::LeftButton, {}, rowCentre(q, field, row));
  }
  void doubleClickRow(Window& w, int field, std::int32_t row, std::uint32_t held) override {
    QtWindow& q = qtWindow(w);
    // The double-click goes to the viewport, which is where ListInputWatcher looks for it.
    QTest::mouseDClick(q.list(field)->viewport(), Qt::LeftButton, modifiersOf(held),
                       rowCentre(q, field, row));
  }
  void key(Window& w, Key key) override {
    QtWindow& q = qtWindow(w);
    activate(q);
    // The frame remembers its focus widget even while it is not active. With none, the key goes to
    // the frame itself.
    QWidget* target = q.widget()->focusWidget() ? q.widget()->focusWidget() : q.widget();
    switch (key) {
      case Key::kTab: QTest::keyClick(target, Qt::Key_Tab); break;
      case Key::kEnter: QTest::keyClick(target, Qt::Key_Return); break;
      case Key::kEscape: QTest::keyClick(target, Qt::Key_Escape); break;
      // Sent straight to the widget, not through the window system: if the focused control leaves
      // it alone, it travels up to Frame::keyPressEvent, which asks the window to close.
      case Key::kAltF4: QTest::keyClick(target, Qt::Key_F4, Qt::AltModifier); break;
      case Key::kSpace: QTest::keyClick(target, Qt::Key_Space); break;
      case Key::kUp: QTest::keyClick(target, Qt::Key_Up); break;
      case Key::kDown: QTest::keyClick(target, Qt::Key_Down); break;
      case Key::kPageUp: QTest::keyClick(target, Qt::Key_PageUp); break;
      case Key::kPageDown: QTest::keyClick(target, Qt::Key_PageDown); break;
      case Key::kHome: QTest::keyClick(target, Qt::Key_Home); break;
      case Key::kEnd: QTest::keyClick(target, Qt::Key_End); break;
    }
  }
  void type(Window& w, const std::string& letters) override {
    QtWindow& q = qtWindow(w);
    activate(q);
    QWidget* target = q.widget()->focusWidget() ? q.widget()->focusWidget() : q.widget();
    QTest::keyClicks(target, qt::fromAnsi(letters));
  }
  // Ends in Frame::closeEvent, which ignores the event and calls requestClose, so the frame may
  // well still be open afterwards.
  void askToClose(Window& w) override { qtWindow(w).widget()->close(); }
  void paintPending(Window&) override {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

  std::string title(Window& w) override { return toAnsi(qtWindow(w).widget()->windowTitle()); }
  bool shown(Window& w) override { return qtWindow(w).widget()->isVisible(); }
  bool ownedBy(Window& w, Window& owner) override {
    return qtWindow(w).widget()->parentWidget() == qtWindow(owner).widget();
  }
  bool hasProgramIcon(Window& w) override {
    const QWidget* frame = qtWindow(w).widget();
    const QList<QSize> sizes = frame->windowIcon().availableSizes();
    const int small = frame->style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int large = frame->style()->pixelMetric(QStyle::PM_LargeIconSize);
    return sizes.contains(QSize(small, small)) && sizes.contains(QSize(large, large));
  }
  std::string text(Window& w, int field) override {
    QWidget* c = qtWindow(w).control(field);
    if (auto* button = qobject_cast<QPushButton*>(c)) return toAnsi(button->text());
    if (auto* label = qobject_cast<QLabel*>(c)) return toAnsi(label->text());
    return {};
  }
  bool isDefaultButton(Window& w, int field) override {
    // The one the dialog's Enter presses once the focus leaves the push buttons.
    QtWindow& q = qtWindow(w);
    auto* button = qobject_cast<QPushButton*>(q.control(field));
    return button && q.definition().controls[static_cast<std::size_t>(field - 1)].defaultButton;
  }
  bool looksDefault(Window& w, int field) override {
    auto* button = qobject_cast<QPushButton*>(qtWindow(w).control(field));
    return button && button->isDefault();
  }
  std::string heading(Window& w, int field, int column) override {
    QHeaderView* heads = qtWindow(w).list(field)->horizontalHeader();
    return toAnsi(heads->model()->headerData(column - 1, Qt::Horizontal).toString());
  }
  int columnWidth(Window& w, int field, int column) override {
    return qtWindow(w).list(field)->horizontalHeader()->sectionSize(column - 1);
  }
  std::int32_t rowCount(Window& w, int field) override {
    return qtWindow(w).model(field)->rowCount();
  }
  std::string cell(Window& w, int field, std::int32_t row, int column) override {
    qt::RowModel* model = qtWindow(w).model(field);
    return toAnsi(model->data(model->index(row - 1, column - 1), Qt::DisplayRole).toString());
  }
  std::string tooltip(Window& w, int field, std::int32_t row) override {
    qt::RowModel* model = qtWindow(w).model(field);
    return toAnsi(model->data(model->index(row - 1, 0), Qt::ToolTipRole).toString());
  }
  Box box(Window& w, int field) override {
    const QRect r = qtWindow(w).control(field)->geometry();
    return Box{r.x(), r.y(), r.width(), r.height()};
  }
  int textWidth(Window& w, int field, const std::string& text) override {
    const QWidget* control = qtWindow(w).control(field);
    return QFontMetrics(control->font()).horizontalAdvance(qt::fromAnsi(text));
  }
  Box client(Window& w) override {
    const QSize s = qtWindow(w).widget()->size();
    return Box{0, 0, s.width(), s.height()};
  }
  DialogUnits units(Window& w) override { return qtWindow(w).units(); }
  Point frameCentre(Window& w) override { return centreOf(placed(w)); }
  Point centringSlack(Window& w) override {
    // Offscreen frames are known before they are shown.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return Point{};
    const QWidget& frame = placed(w);
    const QSize decoration = qt::frameOf(frame).size() - frame.geometry().size();
    return Point{(decoration.width() + 1) / 2, (decoration.height() + 1) / 2};
  }
  Point frameOrigin(Window& w) override {
    const QPoint p = qt::frameOf(placed(w)).topLeft();
    return Point{p.x(), p.y()};
  }
  Box frame(Window& w) override {
    const QRect r = qt::frameOf(placed(w));
    return Box{r.x(), r.y(), r.width(), r.height()};
  }
  Box workArea(Window& w) override {
    const QScreen* screen = placed(w).screen();
    const QRect r = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    return Box{r.x(), r.y(), r.width(), r.height()};
  }
  void useDesktopFileDialog() override {
    static qt::QtFileDialog dialog;
    setFileDialog(&dialog);
  }
  void answerNextFileDialog(const std::string& path) override {
    seen_ = FileDialogSeen{};
    fileWatch_.start("the file dialog", [] { return shownFileDialog(); },
                     [this, path](QDialog* dialog) {
                       return typeName(*static_cast<QFileDialog*>(dialog), path);
                     });
  }
  FileDialogSeen fileDialogSeen() override {
    fileWatch_.stop();
    return seen_;
  }
  void answerNextMessageBox() override {
    boxSeen_ = MessageBoxSeen{};
    boxWatch_.start(
        "the message box",
        [] { return shownBox([](QMessageBox* b) { return b->button(QMessageBox::Ok) != nullptr; }); },
        [this](QDialog* box) { return pressOk(*static_cast<QMessageBox*>(box)); });
  }
  MessageBoxSeen messageBoxSeen() override {
    boxWatch_.stop();
    return boxSeen_;
  }
  Point screenCentre() override {
    const QPoint c = QGuiApplication::primaryScreen()->availableGeometry().center();
    return Point{c.x(), c.y()};
  }
  ui::MessageBoxes* useDesktopMessageBoxes() override {
    static qt::QtMessageBox boxes;
    return setMessageBoxes(&boxes);
  }
  void answerNextQuestion(Answer answer) override {
    question_ = QuestionSeen{};
    questionWatch_.start("the question", [] { return shownBox([](QMessageBox*) { return true; }); },
                         [this, answer](QDialog* box) {
                           return answerQuestion(*static_cast<QMessageBox*>(box), answer);
                         });
  }
  QuestionSeen questionSeen() override {
    questionWatch_.stop();
    return question_;
  }

 private:
  // Keys go to the active window: one that takes input is made so first, as a user does by
  // clicking it (a window that just got its input back is activated only in a while).
  static void activate(QtWindow& q) {
    QWidget* frame = q.widget();
    const QWidget* modal = QApplication::activeModalWidget();
    // Under another modal widget the frame would not become active, and the wait below would only
    // cost its full second.
    if (QApplication::activeWindow() == frame || (modal && modal != frame)) return;
    frame->activateWindow();
    // Not active within a second (no window system that activates): the keys go as they are.
    static_cast<void>(QTest::qWaitForWindowActive(frame, 1000));
  }

  // The frame of `w`, once the window system has put it where the window placed it.
  static QWidget& placed(Window& w) {
    QtWindow& q = qtWindow(w);
    if (q.widget()->isVisible()) {
      waitUntilPlaced(*q.widget(), q.placedAt(), "the window \"" + q.definition().title + "\"");
    }
    return *q.widget();
  }

  bool pressOk(QMessageBox& box) {
    waitUntilBoxPlaced(box);
    boxSeen_.caption = toAnsi(box.windowTitle());
    boxSeen_.text = toAnsi(box.text());
    boxSeen_.ownerTitle = ownerTitle(box);
    boxSeen_.centre = centreOf(box);
    boxSeen_.answered = true;
    box.button(QMessageBox::Ok)->click();
    return true;
  }

  bool answerQuestion(QMessageBox& box, Answer answer) {
    waitUntilBoxPlaced(box);
    question_.title = toAnsi(box.windowTitle());
    question_.text = toAnsi(box.text());
    question_.questionIcon = box.icon() == QMessageBox::Question;
    question_.ownerTitle = ownerTitle(box);
    question_.centre = centreOf(box);
    // In the order they stand in, left to right.
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* b : buttons) question_.buttons.push_back(withoutMnemonic(b->text()));
    if (QPushButton* d = box.defaultButton()) question_.defaultButton = withoutMnemonic(d->text());
    switch (answer) {
      case Answer::kYes:
      case Answer::kNo: {
        QAbstractButton* button =
            box.button(answer == Answer::kYes ? QMessageBox::Yes : QMessageBox::No);
        if (!button) return true;  // unanswered: the watch closes the box in a while
        QTest::mouseClick(button, Qt::LeftButton);
        break;
      }
      case Answer::kEscape: QTest::keyClick(&box, Qt::Key_Escape); break;
      // What a window manager does when the frame's close box is clicked.
      case Answer::kCloseBox: box.close(); break;
    }
    question_.answered = true;
    return true;
  }

  bool typeName(QFileDialog& dialog, const std::string& path) {
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!name) return false;
    seen_.title = toAnsi(dialog.windowTitle());
    seen_.filter = toAnsi(dialog.selectedNameFilter());
    seen_.folder = QFile::encodeName(QDir::toNativeSeparators(dialog.directory().absolutePath()))
                       .toStdString();
    // The whole path at once: typed key by key it would bring up the completer.
    name->setText(QFile::decodeName(QByteArray::fromStdString(path)));
    QTest::keyClick(name, Qt::Key_Return);
    seen_.answered = true;
    return true;
  }

  DialogWatch fileWatch_, boxWatch_, questionWatch_;
  FileDialogSeen seen_;
  MessageBoxSeen boxSeen_;
  QuestionSeen question_;
};

}  // namespace

// Built on the first call and shared by all callers. It creates no Qt objects until its methods
// are called, so it may exist before start().
Driver& driver() {
  static QtDriver instance;
  return instance;
}

}  // namespace velto::ui::testing
