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
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "ui/qt/ui_qt_screen.h"

namespace velto::ui::qt {

QString fromAnsi(std::string_view bytes) {
  const std::u16string text = decodeCp1252(bytes);
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// --- dialog units -----------------------------------------------------------------------------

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

namespace {

Qt::Alignment alignmentOf(Align align) {
  switch (align) {
    case Align::kCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::kRight: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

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

// The width of the widest text of a number picture of `length` characters.
int pictureWidth(const QFont& font, int length) {
  // Measured as a whole run: advances need not add up to whole pixels.
  const QFontMetrics metrics(font);
  int widest = 0;
  for (char c : kNumberPictureCharacters) {
    widest = std::max(widest, metrics.horizontalAdvance(QString(length, QLatin1Char(c))));
  }
  return widest;
}

std::uint32_t modifiersOf(Qt::KeyboardModifiers modifiers) {
  std::uint32_t code = 0;
  if (modifiers & Qt::ShiftModifier) code |= kShiftKey;
  if (modifiers & Qt::ControlModifier) code |= kCtrlKey;
  if (modifiers & Qt::AltModifier) code |= kAltKey;
  return code;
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

// Hands the list's double-clicks (on its viewport) and its Space (on the list itself) to the
// window, which turns them into the list's alert key.
class ListInputWatcher : public QObject {
 public:
  ListInputWatcher(QtWindow* window, int field, QObject* parent)
      : QObject(parent), window_(window), field_(field) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Space || key->isAutoRepeat()) return false;
      return window_->listKeyPressed(field_, kSpaceKey | modifiersOf(key->modifiers()));
    }
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // The row under the pointer is the selected one, also when the first click of the pair
    // was taken for something else.
    if (ListView* list = window_->list(field_)) {
      const QModelIndex index = list->indexAt(mouse->position().toPoint());
      if (index.isValid()) list->setCurrentIndex(index);
    }
    return window_->alertKeyPressed(field_, kMouseLeft2 | modifiersOf(mouse->modifiers()));
  }

 private:
  QtWindow* window_;
  int field_;
};

}  // namespace

// --- the list ---------------------------------------------------------------------------------

RowModel::RowModel(std::vector<ColumnFormat> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void RowModel::setSource(const RowSource* rows) {
  beginResetModel();
  rows_ = rows;
  known_ = rows ? rows->rowCount() : 0;
  endResetModel();
}

void RowModel::sync() {
  const int now = rows_ ? rows_->rowCount() : 0;
  if (now < known_) {
    beginResetModel();
    known_ = now;
    endResetModel();
    return;
  }
  if (now > known_) {
    // The rows that were there may have changed too.
    if (known_ > 0) emit dataChanged(index(0, 0), index(known_ - 1, columnCount() - 1));
    beginInsertRows(QModelIndex(), known_, now - 1);
    known_ = now;
    endInsertRows();
    return;
  }
  // Same count: marks or order changed; the view repaints what it shows, nothing more.
  if (known_ > 0) emit dataChanged(index(0, 0), index(known_ - 1, columnCount() - 1));
}

int RowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : known_; }

int RowModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
  if (!rows_ || !index.isValid() || index.row() >= known_) return {};
  const ColumnFormat& column = columns_[static_cast<std::size_t>(index.column())];
  if (role == Qt::DisplayRole) {
    return fromAnsi(cellText(column, rows_->cell(index.row() + 1, index.column() + 1)));
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(column.align));
  if (role == Qt::ToolTipRole) {
    const std::string_view tip = withoutTrailingBlanks(rows_->tooltip(index.row() + 1));
    if (!tip.empty()) return fromAnsi(tip);
  }
  return {};
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(columns_.size())) {
    return {};
  }
  const ColumnFormat& column = columns_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return fromAnsi(column.heading);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(column.headingAlign));
  return {};
}

ColumnDelegate::ColumnDelegate(const std::vector<ColumnFormat>& columns, DialogUnits units,
                               QObject* parent)
    : QStyledItemDelegate(parent), columns_(columns), units_(units) {}

void ColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The selection band runs across the whole row, the text sits where the format puts it.
  const QString text = opt.text;
  opt.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const ColumnFormat& column = columns_[static_cast<std::size_t>(index.column())];
  QRect area = opt.rect;
  const int offset = units_.toPixelsX(column.offset);
  switch (column.align) {
    case Align::kLeft: area.adjust(offset, 0, 0, 0); break;
    case Align::kCenter: area.translate(offset, 0); break;
    case Align::kRight: area.adjust(0, 0, -offset, 0); break;
  }
  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      (opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  painter->save();
  painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(opt.font);
  painter->drawText(area, static_cast<int>(alignmentOf(column.align)) | Qt::TextSingleLine, text);
  if (column.rightDivider) {
    painter->setPen(opt.palette.color(QPalette::Mid));
    painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
  }
  painter->restore();
}

QSize ColumnDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // Never measured per row: every row has the height of the font.
  return QSize(0, option.fontMetrics.height());
}

void ListView::wheelEvent(QWheelEvent* event) {
  // The bars are hidden, so the wheel moves the rows itself.
  executeDelayedItemsLayout();
  const int lines = QApplication::wheelScrollLines();
  wheelRest_ += event->angleDelta().y();
  const int steps = wheelRest_ / 120;
  wheelRest_ -= steps * 120;
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->value() - steps * lines * bar->singleStep());
  event->accept();
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // A list moves by rows: Home and End go to the first and last row, not column.
  if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
  return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags ListView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  if (event && event->type() == QEvent::MouseMove) return QItemSelectionModel::NoUpdate;
  return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

// --- the frame --------------------------------------------------------------------------------

Frame::Frame(QtWindow* window) : QDialog(nullptr), window_(window) {}

void Frame::reject() { window_->requestClose(); }

void Frame::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
    window_->requestClose();
    return;
  }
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

// --- the window -------------------------------------------------------------------------------

QtWindow::QtWindow(const WindowDef& def) : WindowCore(def) {
  font_ = fontFor(def);
  units_ = dialogUnitsOf(font_);
  build();
}

QtWindow::~QtWindow() {
  close();
  delete frame_.data();
}

void QtWindow::build() {
  buildFrame();
  QWidget* previous = nullptr;
  int field = 0;
  for (const ControlDef& c : definition().controls) {
    ++field;
    Control control;
    switch (c.kind) {
      case ControlKind::kButton: control.widget = buildButton(field, c); break;
      case ControlKind::kPrompt:
      case ControlKind::kString: {
        QLabel* label = buildLabel(c);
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
    place(control.widget, c);
    if (control.widget->focusPolicy() != Qt::NoFocus) {
      if (previous) QWidget::setTabOrder(previous, control.widget);
      previous = control.widget;
    }
    controls_.push_back(control);
  }
}

void QtWindow::buildFrame() {
  const WindowDef& def = definition();
  frame_ = new Frame(this);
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
  const QSize client(units_.toPixelsX(def.width), units_.toPixelsY(def.height));
  if (def.resizable) {
    frame_->resize(client);
  } else {
    frame_->setFixedSize(client);
  }
}

QWidget* QtWindow::buildButton(int field, const ControlDef& c) {
  auto* button = new QPushButton(fromAnsi(c.text), frame_);
  button->setAutoDefault(true);
  button->setDefault(c.defaultButton);
  button->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(button, &QPushButton::clicked, button,
                   [this, field] { post(Event{EventKind::kAccepted, field, 0}); });
  return button;
}

QLabel* QtWindow::buildLabel(const ControlDef& c) {
  auto* label = new QLabel(fromAnsi(c.text), frame_);
  label->setFocusPolicy(Qt::NoFocus);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (c.kind == ControlKind::kString && c.value) label->setText(fromAnsi(c.value()));
  return label;
}

ListView* QtWindow::buildList(int field, const ControlDef& c) {
  auto parsed = parseListFormat(c.format);
  std::vector<ColumnFormat> columns = parsed ? std::move(*parsed) : std::vector<ColumnFormat>(1);
  auto* list = new ListView(frame_);
  auto* model = new RowModel(columns, list);
  list->setModel(model);
  list->setItemDelegate(new ColumnDelegate(columns, units_, list));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setTabKeyNavigation(false);
  list->setShowGrid(false);
  list->setWordWrap(false);
  list->setCornerButtonEnabled(false);
  list->setFocusPolicy(Qt::StrongFocus);
  // No bars, as designed; the wheel and the keys still scroll.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
  // The last column takes what is left of the list's width: its declared width is often too
  // narrow for its own heading.
  heads->setStretchLastSection(true);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    heads->resizeSection(static_cast<int>(i), units_.toPixelsX(columns[i].width));
  }
  auto* watcher = new ListInputWatcher(this, field, list);
  list->viewport()->installEventFilter(watcher);
  list->installEventFilter(watcher);
  return list;
}

void QtWindow::place(QWidget* widget, const ControlDef& c) {
  QRect box(units_.toPixelsX(c.x), units_.toPixelsY(c.y), units_.toPixelsX(c.width),
            units_.toPixelsY(c.height));
  if (c.kind == ControlKind::kString && c.pictureLength > 0) {
    box.setWidth(std::max(box.width(), pictureWidth(font_, c.pictureLength)));
  }
  if (c.width == kNatural || c.height == kNatural) {
    widget->adjustSize();
    const QSize natural = widget->sizeHint();
    widget->setGeometry(box.x(), box.y(), c.width == kNatural ? natural.width() : box.width(),
                        c.height == kNatural ? natural.height() : box.height());
  } else {
    widget->setGeometry(box);
  }
}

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
  const QRect frame = frame_->frameGeometry();
  return PixelBox{frame.x(), frame.y(), frame.width(), frame.height()};
}

// On a whole unit, so that the place the window is stored at puts it on this pixel again.
void QtWindow::moveFrame(int x, int y) { frame_->move(units_.onGridX(x), units_.onGridY(y)); }

void QtWindow::showFrame() {
  // For the desktop's task list, which lists shown windows only; the definitions give the
  // frames no icon of their own.
  frame_->setWindowIcon(programIcon());
  frame_->show();
  frame_->activateWindow();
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

void QtWindow::select(int field) {
  if (QWidget* widget = control(field); widget && widget->focusPolicy() != Qt::NoFocus) {
    widget->setFocus(Qt::OtherFocusReason);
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
  const Control& control = controls_[static_cast<std::size_t>(field - 1)];
  if (!control.model) return;
  control.model->sync();
  // A list with rows always has one selected, the first until the user picks another.
  if (control.model->rowCount() > 0 && !control.list->selectionModel()->hasSelection()) {
    control.list->setCurrentIndex(control.model->index(0, 0));
  }
}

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

// --- geometry ---------------------------------------------------------------------------------

bool QtWindow::maximized() const { return frame_ && frame_->isMaximized(); }
bool QtWindow::minimized() const { return frame_ && frame_->isMinimized(); }

void QtWindow::position(std::int32_t* x, std::int32_t* y) const {
  const QPoint at = frame_ ? frame_->pos() : QPoint();
  *x = units_.toUnitsX(at.x());
  *y = units_.toUnitsY(at.y());
}

void QtWindow::size(std::int32_t* width, std::int32_t* height) const {
  const QSize client = frame_ ? frame_->size() : QSize();
  *width = units_.toUnitsX(client.width());
  *height = units_.toUnitsY(client.height());
}

void QtWindow::setPosition(std::int32_t x, std::int32_t y) {
  if (!frame_) return;
  QPoint at = frame_->pos();
  if (x != NoValue) at.setX(units_.toPixelsX(x));
  if (y != NoValue) at.setY(units_.toPixelsY(y));
  frame_->move(reachablePlace(*frame_, at));
}

void QtWindow::setSize(std::int32_t width, std::int32_t height) {
  if (!frame_ || !resizable()) return;
  QSize client = frame_->size();
  if (width != NoValue) client.setWidth(units_.toPixelsX(width));
  if (height != NoValue) client.setHeight(units_.toPixelsY(height));
  frame_->resize(client);
}

void QtWindow::maximize() {
  if (frame_) frame_->setWindowState(frame_->windowState() | Qt::WindowMaximized);
}

void QtWindow::minimize() {
  if (frame_) frame_->setWindowState(frame_->windowState() | Qt::WindowMinimized);
}

void QtWindow::restore() {
  if (frame_) {
    frame_->setWindowState(frame_->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  }
}

}  // namespace velto::ui::qt
