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

#include <algorithm>
#include <chrono>
#include <memory>

#include "ui/test_driver.h"
#include "ui/qt/ui_qt.h"
#include "ui/qt/ui_qt_window.h"

namespace velto::ui::testing {

namespace {

using qt::QtWindow;

// However loaded the machine, a dialog comes up well within this.
constexpr std::chrono::seconds kDialogComesUpWithin{30};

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

// Drives the windows from the thread they live on. A modal dialog keeps its caller waiting in a
// nested event loop, so its answer is prepared beforehand: a timer fires inside that loop, finds
// the dialog, notes what it shows and presses a button. The simulated input passes the
// application's event filters, InputBlocker among them.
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
  // attach() makes the owner's frame the parent and detach() takes it away again, so this holds
  // only while the window is open over its owner.
  bool ownedBy(Window& w, Window& owner) override {
    return qtWindow(w).widget()->parentWidget() == qtWindow(owner).widget();
  }
  // showFrame() sets the icon, so ask once the window has been shown. Both sizes must be there
  // exactly: with metrics of 16 and 32, a 16x16 and a 32x32 picture.
  bool hasProgramIcon(Window& w) override {
    const QWidget* frame = qtWindow(w).widget();
    const QList<QSize> sizes = frame->windowIcon().availableSizes();
    const int small = frame->style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int large = frame->style()->pixelMetric(QStyle::PM_LargeIconSize);
    return sizes.contains(QSize(small, small)) && sizes.contains(QSize(large, large));
  }
  // A list has no text of its own and gives an empty string, as does a field number out of range,
  // since the casts take null.
  std::string text(Window& w, int field) override {
    QWidget* c = qtWindow(w).control(field);
    if (auto* button = qobject_cast<QPushButton*>(c)) return toAnsi(button->text());
    if (auto* label = qobject_cast<QLabel*>(c)) return toAnsi(label->text());
    return {};
  }
  bool isDefaultButton(Window& w, int field) override {
    // The one the dialog's Enter presses once the focus leaves the push buttons.
    QtWindow& q = qtWindow(w);
    // control() gives null for a field out of range, so testing the button first also guards the
    // index into the definition.
    auto* button = qobject_cast<QPushButton*>(q.control(field));
    return button && q.definition().controls[static_cast<std::size_t>(field - 1)].defaultButton;
  }
  // The look at this moment, which drawDefaultLook() moves about with the focus, whereas
  // isDefaultButton() reads the fixed definition.
  bool looksDefault(Window& w, int field) override {
    auto* button = qobject_cast<QPushButton*>(qtWindow(w).control(field));
    return button && button->isDefault();
  }
  std::string heading(Window& w, int field, int column) override {
    QHeaderView* heads = qtWindow(w).list(field)->horizontalHeader();
    return toAnsi(heads->model()->headerData(column - 1, Qt::Horizontal).toString());
  }
  // The width as laid out: the last column is stretched over the rest of the list, so it can
  // differ from its declared width.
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
  // Controls are children of the frame, so the box is relative to its client area, not to the
  // screen.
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
  // QRect's centre drops the half pixel: a frame at x 100 and 200 wide ends at 299, and (100 +
  // 299) / 2 gives 199.
  Point frameCentre(Window& w) override {
    const QPoint c = qtWindow(w).widget()->frameGeometry().center();
    return Point{c.x(), c.y()};
  }
  Point frameOrigin(Window& w) override {
    const QPoint p = qtWindow(w).widget()->pos();
    return Point{p.x(), p.y()};
  }
  Box frame(Window& w) override {
    const QRect r = qtWindow(w).widget()->frameGeometry();
    return Box{r.x(), r.y(), r.width(), r.height()};
  }
  Box workArea(Window& w) override {
    // The screen the window itself is on, while QtWindow::workArea() goes by the owner's.
    const QScreen* screen = qtWindow(w).widget()->screen();
    const QRect r = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    return Box{r.x(), r.y(), r.width(), r.height()};
  }
  void useDesktopFileDialog() override {
    static qt::QtFileDialog dialog;
    setFileDialog(&dialog);
  }
  // Call it before the step that opens the dialog, since that step does not return until the
  // dialog is answered. The path is copied into the timer's handler, and any earlier record is
  // cleared.
  void answerNextFileDialog(const std::string& path) override {
    seen_ = FileDialogSeen{};
    giveUp_ = std::chrono::steady_clock::now() + kDialogComesUpWithin;
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, [this, path] { lookForDialog(path); });
    timer_->start(5);
  }
  // Ends the search whether or not a dialog came. If none was answered, the record's answered flag
  // was never set here.
  FileDialogSeen fileDialogSeen() override {
    timer_.reset();
    return seen_;
  }
  void answerNextMessageBox() override {
    boxSeen_ = MessageBoxSeen{};
    boxGiveUp_ = std::chrono::steady_clock::now() + kDialogComesUpWithin;
    boxTimer_ = std::make_unique<QTimer>();
    QObject::connect(boxTimer_.get(), &QTimer::timeout, [this] { lookForMessageBox(); });
    boxTimer_->start(5);
  }
  MessageBoxSeen messageBoxSeen() override {
    boxTimer_.reset();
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
  void answerNextQuestion(bool yes) override {
    question_ = QuestionSeen{};
    questionGiveUp_ = std::chrono::steady_clock::now() + kDialogComesUpWithin;
    questionTimer_ = std::make_unique<QTimer>();
    QObject::connect(questionTimer_.get(), &QTimer::timeout, [this, yes] { lookForQuestion(yes); });
    questionTimer_->start(5);
  }
  QuestionSeen questionSeen() override {
    questionTimer_.reset();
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

  void lookForMessageBox() {
    QMessageBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* b = qobject_cast<QMessageBox*>(top);
      // Asking for an Ok button passes over boxes that offer only Yes and No. If several match,
      // the last in the list is taken.
      if (b && b->isVisible() && b->button(QMessageBox::Ok)) box = b;
    }
    if (!box) {
      if (std::chrono::steady_clock::now() > boxGiveUp_) boxTimer_->stop();
      return;
    }
    // Stopped, not destroyed: this runs inside the timer's own signal, and destroying the timer
    // would take the running handler with it.
    boxTimer_->stop();
    boxSeen_.caption = toAnsi(box->windowTitle());
    boxSeen_.text = toAnsi(box->text());
    if (const QWidget* owner = box->parentWidget()) {
      boxSeen_.ownerTitle = toAnsi(owner->window()->windowTitle());
    }
    const QPoint centre = box->frameGeometry().center();
    boxSeen_.centre = Point{centre.x(), centre.y()};
    boxSeen_.answered = true;
    // Comes last, because the click closes the box and lets its caller go on; everything about it
    // has to be noted by then.
    box->button(QMessageBox::Ok)->click();
  }

  // Drops the mark of the shortcut letter, so "&Yes" compares as "Yes".
  static std::string withoutMnemonic(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    return toAnsi(plain);
  }

  void lookForQuestion(bool yes) {
    QMessageBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible()) box = b;
    }
    if (std::chrono::steady_clock::now() > questionGiveUp_) {
      // Never came up: end the wait, the test sees it unanswered.
      questionTimer_->stop();
      return;
    }
    if (!box) return;
    questionTimer_->stop();
    question_.title = toAnsi(box->windowTitle());
    question_.text = toAnsi(box->text());
    question_.questionIcon = box->icon() == QMessageBox::Question;
    // In the order they stand in, left to right.
    QList<QAbstractButton*> buttons = box->buttons();
    // buttons() promises no screen order, so they are sorted by their left edge: No at 300 and Yes
    // at 200 come out as Yes, No.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* b : buttons) question_.buttons.push_back(withoutMnemonic(b->text()));
    if (QPushButton* d = box->defaultButton()) question_.defaultButton = withoutMnemonic(d->text());
    QAbstractButton* answer = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
    if (!answer) {
      // Without the wanted button the box is still closed, or its caller would wait on; answered
      // stays unset.
      box->reject();
      return;
    }
    QTest::mouseClick(answer, Qt::LeftButton);
    question_.answered = true;
  }

  void lookForDialog(const std::string& path) {
    QFileDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) dialog = d;
    }
    // The name field of Qt's own dialog is found by its object name. Until it exists the timer
    // keeps looking.
    auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (std::chrono::steady_clock::now() > giveUp_) {
      // Never came up: end the wait, the test sees it unanswered.
      timer_->stop();
      // A dialog without that field is dismissed at the deadline, so the code that opened it can
      // return.
      if (dialog) dialog->reject();
      return;
    }
    if (!name) return;
    timer_->stop();
    seen_.title = toAnsi(dialog->windowTitle());
    seen_.filter = toAnsi(dialog->selectedNameFilter());
    // A path is encoded as the file system's names are, not in the code page used for titles and
    // texts.
    seen_.folder = QFile::encodeName(QDir::toNativeSeparators(dialog->directory().absolutePath()))
                       .toStdString();
    // The whole path at once: typed key by key it would bring up the completer.
    name->setText(QFile::decodeName(QByteArray::fromStdString(path)));
    // Return in the name field accepts the dialog, so title, filter and folder are read before it.
    QTest::keyClick(name, Qt::Key_Return);
    seen_.answered = true;
  }

  // Each kind of dialog has its own timer, deadline and record, so waiting for one does not
  // disturb another. The steady clock keeps the deadlines clear of changes to the system time.
  std::unique_ptr<QTimer> timer_;
  std::chrono::steady_clock::time_point giveUp_;
  FileDialogSeen seen_;
  std::unique_ptr<QTimer> boxTimer_;
  std::chrono::steady_clock::time_point boxGiveUp_;
  MessageBoxSeen boxSeen_;
  std::unique_ptr<QTimer> questionTimer_;
  std::chrono::steady_clock::time_point questionGiveUp_;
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
