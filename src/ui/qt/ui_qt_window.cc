#include "ui/qt/ui_qt_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "ui/qt/ui_qt_screen.h"

namespace velto::ui::qt {

namespace {

// velto's icon in every size the build draws it, from the program's resources. Read once, on
// the thread of the windows: an icon that reads its files when it is first drawn does so on
// whichever thread draws it (a file dialog's icon provider among them).
const QIcon& programIcon() {
  static const QIcon icon = [] {
    QIcon read;
    const QDir icons(QStringLiteral(":/velto"));
    for (const QString& file : icons.entryList({QStringLiteral("*.png")}, QDir::Files)) {
      read.addPixmap(QPixmap(icons.filePath(file)));
    }
    return read;
  }();
  return icon;
}

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
      return true;
    default:
      return false;
  }
}

// Keeps every mouse and keyboard event away from one window while another is open over it.
// Unlike disabling the widgets it leaves their look alone, as an owner on the desktop keeps it.
class InputBlocker : public QObject {
 public:
  explicit InputBlocker(QWidget* blocked) : blocked_(blocked) { qApp->installEventFilter(this); }
  ~InputBlocker() override {
    if (qApp) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!blocked_ || !isUserInput(event->type()) || !watched->isWidgetType()) return false;
    return static_cast<QWidget*>(watched)->window() == blocked_;
  }

 private:
  QPointer<QWidget> blocked_;
};

// Keeps the default look on the right button whatever Qt reports of the focus: a change of
// it (which a window that is not active makes without telling), and an Enter, which the dialog
// hands to the button that looks like the default when the focused one does not take it.
class DefaultLookWatcher : public QObject {
 public:
  DefaultLookWatcher(WindowCore* window, QObject* parent) : QObject(parent), window_(window) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool enter = type == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (enter || type == QEvent::FocusIn || type == QEvent::FocusOut) window_->showDefaultLook();
    return false;
  }

 private:
  WindowCore* window_;
};

}  // namespace

// --- the font and dialog units ----------------------------------------------------------------

QString fromAnsi(std::string_view bytes) {
  const std::u16string text = decodeCp1252(bytes);
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

DialogUnits dialogUnitsOf(const QFont& font) {
  // In whole pixels, as the dialog manager measures a font.
  const QFontMetrics metrics(font);
  int letters = metrics.horizontalAdvance(QString::fromLatin1(kMeasuredLetters));
  if (letters <= 0) letters = metrics.averageCharWidth() * kMeasuredLetterCount;
  return dialogUnitsFromLetters(letters, metrics.height());
}

QFont fontFor(const WindowDef& def) {
  QFont font(fromAnsi(def.fontName), def.fontPoints);
  font.setWeight(static_cast<QFont::Weight>(def.fontWeight));
  if (!QFontInfo(font).exactMatch()) {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(def.fontPoints);
    font.setWeight(static_cast<QFont::Weight>(def.fontWeight));
  }
  return font;
}


// --- the frame --------------------------------------------------------------------------------

Frame::Frame(QtWindow* window) : QDialog(nullptr), window_(window) {}

void Frame::reject() { window_->requestClose(); }

void Frame::keyPressEvent(QKeyEvent* event) {
  const std::uint32_t held = modifiersOf(event->modifiers());
  if (event->key() == Qt::Key_F4 && window_->closeKeyPressed(kF4Key | held)) return;
  QDialog::keyPressEvent(event);
}

void Frame::closeEvent(QCloseEvent* event) {
  if (closingForGood) {
    event->accept();
    return;
  }
  event->ignore();
  window_->requestClose();
}

// --- building ---------------------------------------------------------------------------------

QtWindow::QtWindow(const WindowDef& def) : WindowCore(def) {
  font_ = fontFor(def);
  setUnits(dialogUnitsOf(font_));
  build();
}

QtWindow::~QtWindow() {
  close();
  delete frame_.data();
}

void QtWindow::build() {
  buildFrame();
  auto* lookWatcher = new DefaultLookWatcher(this, frame_);
  QWidget* previous = nullptr;
  int field = 0;
  for (const ControlDef& c : definition().controls) {
    ++field;
    const std::string text = initialText(c);
    Control control;
    switch (c.kind) {
      case ControlKind::kButton: control.widget = buildButton(field, c); break;
      case ControlKind::kPrompt:
      case ControlKind::kString: {
        QLabel* label = buildLabel(text);
        if (c.kind == ControlKind::kString) control.label = label;
        control.widget = label;
        break;
      }
      case ControlKind::kList:
        control.list = buildList(field, c);
        control.model = static_cast<RowModel*>(control.list->model());
        control.widget = control.list;
        break;
    }
    controls_.push_back(control);
    control.widget->setFocusPolicy(takesFocus(c.kind) ? Qt::StrongFocus : Qt::NoFocus);
    if (takesFocus(c.kind)) control.widget->installEventFilter(lookWatcher);
    const PixelBox box = controlBox(field, text);
    control.widget->setGeometry(box.x, box.y, box.width, box.height);
    if (takesFocus(c.kind)) {
      if (previous) QWidget::setTabOrder(previous, control.widget);
      previous = control.widget;
    }
  }
}

void QtWindow::buildFrame() {
  const WindowDef& def = definition();
  frame_ = new Frame(this);
  // The default look follows the focus; the connection goes with the frame.
  QObject::connect(qApp, &QApplication::focusChanged, frame_,
                   [this](QWidget* old, QWidget* now) {
                     if ((old && old->window() == frame_) || (now && now->window() == frame_)) {
                       showDefaultLook();
                     }
                   });
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (def.systemMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  frame_->setWindowFlags(flags);
  frame_->setWindowTitle(fromAnsi(def.title));
  frame_->setFont(font_);
  if (def.gray) {
    QPalette palette = frame_->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    frame_->setPalette(palette);
    frame_->setAutoFillBackground(true);
  }
  const QSize client(units().toPixelsX(def.width), units().toPixelsY(def.height));
  if (def.resizable) {
    frame_->resize(client);
  } else {
    frame_->setFixedSize(client);
  }
}

QWidget* QtWindow::buildButton(int field, const ControlDef& c) {
  auto* button = new QPushButton(fromAnsi(c.text), frame_);
  // Which button looks like the default one is the core's rule (showDefaultLook), not the
  // dialog's: Qt's own follows the focus only when the window gets focus events.
  button->setAutoDefault(false);
  button->setDefault(c.defaultButton);
  QObject::connect(button, &QPushButton::clicked, button,
                   [this, field] { post(Event{EventKind::kAccepted, field, 0}); });
  return button;
}

QLabel* QtWindow::buildLabel(const std::string& text) {
  auto* label = new QLabel(fromAnsi(text), frame_);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

ListView* QtWindow::buildList(int field, const ControlDef& c) {
  const std::vector<ColumnFormat> columns = listColumns(c);
  auto* list = new ListView(frame_);
  auto* model = new RowModel(columns, list);
  list->setModel(model);
  list->setItemDelegate(new ColumnDelegate(columns, units(), list));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setTabKeyNavigation(false);
  list->setShowGrid(false);
  list->setWordWrap(false);
  list->setCornerButtonEnabled(false);
  // A vertical bar while rows are out of sight, so that the list shows there are more; never a
  // horizontal one: the columns fit (see fitLastColumn).
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  QHeaderView* rows = list->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(QFontMetrics(font_).height() + 2);
  QHeaderView* heads = list->horizontalHeader();
  heads->setSectionsClickable(false);
  heads->setSectionsMovable(false);
  heads->setHighlightSections(false);
  heads->setSectionResizeMode(QHeaderView::Fixed);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    heads->resizeSection(static_cast<int>(i), units().toPixelsX(columns[i].width));
  }
  list->fitLastColumn();
  new ListInputWatcher(this, field, list);
  return list;
}

PixelBox QtWindow::naturalSize(int field, const std::string&) const {
  // The widget knows its text and its look (a button's margins) better than any measure.
  QWidget* widget = control(field);
  widget->adjustSize();
  const QSize natural = widget->sizeHint();
  return PixelBox{0, 0, natural.width(), natural.height()};
}

int QtWindow::pictureWidth(int length) const {
  // Measured as a whole run: advances need not add up to whole pixels.
  const QFontMetrics metrics(font_);
  int widest = 0;
  for (char c : kNumberPictureCharacters) {
    widest = std::max(widest, metrics.horizontalAdvance(QString(length, QLatin1Char(c))));
  }
  return widest;
}

// --- opening and closing ----------------------------------------------------------------------

void QtWindow::attach(Window* owner) {
  auto* ownerWindow = dynamic_cast<QtWindow*>(owner);
  owner_ = ownerWindow ? ownerWindow->widget() : nullptr;
  if (owner_) {
    // Stays above its owner and is modal to it; the blocker makes sure of the input.
    frame_->setParent(owner_, frame_->windowFlags());
    frame_->setWindowModality(Qt::WindowModal);
    blocker_ = std::make_unique<InputBlocker>(owner_);
  }
  // The frame's own size is known once the window system has the window.
  frame_->winId();
}

PixelBox QtWindow::workArea() const {
  QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return frameBox();  // nowhere to centre on: it stays where it is
  const QRect area = screen->availableGeometry();
  return PixelBox{area.x(), area.y(), area.width(), area.height()};
}

PixelBox QtWindow::frameBox() const {
  const QPoint at = frameOf(*frame_).topLeft();
  const QSize size = frameSizeOf(*frame_);
  return PixelBox{at.x(), at.y(), size.width(), size.height()};
}

// On a whole unit, so that the place the window is stored at puts it on this pixel again.
void QtWindow::moveFrame(int x, int y) {
  frame_->place.put(*frame_, QPoint(units().onGridX(x), units().onGridY(y)));
}

void QtWindow::showFrame(FrameState state) {
  Qt::WindowStates states = frame_->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
  if (state.maximized) states |= Qt::WindowMaximized;
  if (state.minimized) states |= Qt::WindowMinimized;
  if (states != frame_->windowState()) frame_->setWindowState(states);
  // For the desktop's task list, which lists shown windows only; the definitions give the
  // frames no icon of their own.
  frame_->setWindowIcon(programIcon());
  frame_->show();
  frame_->activateWindow();
  showDefaultLook();
}

void QtWindow::detach() {
  if (frame_) {
    frame_->closingForGood = true;
    frame_->hide();
    frame_->closingForGood = false;
    if (owner_) frame_->setParent(nullptr, frame_->windowFlags());
  }
  blocker_.reset();
  if (owner_) owner_->activateWindow();
  owner_ = nullptr;
}

// --- events -----------------------------------------------------------------------------------

void QtWindow::handlePending() { QCoreApplication::processEvents(); }

void QtWindow::waitForInput() {
  QEventLoop loop;
  waiting_ = &loop;
  loop.exec();
  waiting_ = nullptr;
}

void QtWindow::wake() {
  if (waiting_) waiting_->quit();
}

// --- focus and redisplay ----------------------------------------------------------------------

QWidget* QtWindow::control(int field) const {
  if (field < 1 || field > static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<std::size_t>(field - 1)].widget;
}

ListView* QtWindow::list(int field) const {
  if (field < 1 || field > static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<std::size_t>(field - 1)].list;
}

RowModel* QtWindow::model(int field) const {
  if (field < 1 || field > static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<std::size_t>(field - 1)].model;
}

void QtWindow::focusControl(int field) {
  if (QWidget* widget = control(field)) widget->setFocus(Qt::OtherFocusReason);
  showDefaultLook();
}

void QtWindow::drawDefaultLook(int field, bool isDefault) {
  if (auto* button = qobject_cast<QPushButton*>(control(field))) {
    if (button->isDefault() != isDefault) button->setDefault(isDefault);
  }
}

int QtWindow::focusedField() const {
  if (!frame_) return 0;
  for (QWidget* w = frame_->focusWidget(); w && w != frame_; w = w->parentWidget()) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].widget == w) return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

void QtWindow::paintShown() {
  // Paints, but holds the user's input back until the caller is done.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtWindow::drawString(int field, const std::string& text) {
  QLabel* label = controls_[static_cast<std::size_t>(field - 1)].label;
  const QString shown = fromAnsi(text);
  if (label && label->text() != shown) label->setText(shown);
}

void QtWindow::drawList(int field) {
  if (RowModel* m = model(field)) m->sync();
}

// --- the list ---------------------------------------------------------------------------------

void QtWindow::bindRows(int field, const RowSource* rows) {
  if (RowModel* m = model(field)) m->setSource(rows);
}

std::int32_t QtWindow::selectedRow(int field) const {
  ListView* view = list(field);
  if (!view || !view->selectionModel()) return 0;
  const QItemSelection selection = view->selectionModel()->selection();
  if (selection.isEmpty()) return 0;
  return selection.first().top() + 1;
}

std::int32_t QtWindow::listRowCount(int field) const {
  const RowModel* m = model(field);
  return m ? m->rowCount() : 0;
}

std::int32_t QtWindow::focusedRow(int field) const {
  const ListView* view = list(field);
  const QModelIndex current = view ? view->currentIndex() : QModelIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

void QtWindow::selectRow(int field, std::int32_t row) {
  if (ListView* view = list(field)) view->setCurrentIndex(view->model()->index(row - 1, 0));
}

void QtWindow::showRow(int field, std::int32_t row) {
  if (ListView* view = list(field)) view->scrollTo(view->model()->index(row - 1, 0));
}

// --- geometry ---------------------------------------------------------------------------------

void QtWindow::placeFrame(int x, int y) {
  const auto place = [this, at = QPoint(x, y)] { return reachablePlace(*frame_, at); };
  frame_->place.put(*frame_, place(), place);
}

PixelBox QtWindow::clientBox() const { return PixelBox{0, 0, frame_->width(), frame_->height()}; }

void QtWindow::resizeClient(int width, int height) { frame_->resize(width, height); }

FrameState QtWindow::frameState() const {
  if (!frame_) return FrameState{};
  return FrameState{frame_->isMaximized(), frame_->isMinimized()};
}

void QtWindow::changeState(StateChange change) {
  const Qt::WindowStates states = frame_->windowState();
  switch (change) {
    case StateChange::kMaximize: frame_->setWindowState(states | Qt::WindowMaximized); break;
    case StateChange::kMinimize: frame_->setWindowState(states | Qt::WindowMinimized); break;
    case StateChange::kRestore:
      frame_->setWindowState(states & ~(Qt::WindowMaximized | Qt::WindowMinimized));
      break;
  }
}

}  // namespace velto::ui::qt
