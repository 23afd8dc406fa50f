/*
 * Feeds a list control from a RowSource and passes its input on to the window. RowModel caches the
 * source's row count and fetches each cell's text when the view asks for it; ColumnDelegate then
 * paints that text by the column's format. The model does not watch its source, so a change there
 * reaches the view only through sync() or setSource(). ListInputWatcher sees keys and
 * double-clicks before the list does, and the window's answer decides whether the list still gets
 * them. Qt counts rows and columns from 0, the source and the window from 1, so indexes are
 * shifted by one at that border.
 */
#include "ui/qt/ui_qt_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <utility>
#include <vector>

#include "ui/qt/ui_qt_window.h"

namespace velto::ui::qt {

namespace {

Qt::Alignment alignmentOf(Align align) {
  switch (align) {
    case Align::kCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::kRight: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

// Shift with Ctrl gives kShiftKey | kCtrlKey. Modifiers other than these three, such as the keypad
// flag, are dropped.
std::uint32_t modifiersOf(Qt::KeyboardModifiers modifiers) {
  std::uint32_t code = 0;
  if (modifiers & Qt::ShiftModifier) code |= kShiftKey;
  if (modifiers & Qt::ControlModifier) code |= kCtrlKey;
  if (modifiers & Qt::AltModifier) code |= kAltKey;
  return code;
}

// --- the rows ---------------------------------------------------------------------------------

RowModel::RowModel(std::vector<ColumnFormat> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

// The pointer is kept, not owned: the source must stay alive until another, or null, is set. Null
// leaves an empty list.
void RowModel::setSource(const RowSource* rows) {
  beginResetModel();
  rows_ = rows;
  known_ = rows ? rows->rowCount() : 0;
  endResetModel();
}

void RowModel::sync() {
  const int now = rows_ ? rows_->rowCount() : 0;
  // A reset also drops the view's selection and current row, which the other two paths keep.
  if (now < known_) {
    beginResetModel();
    known_ = now;
    endResetModel();
    return;
  }
  if (now > known_) {
    // The rows that were there may have changed too.
    if (known_ > 0) emit dataChanged(index(0, 0), index(known_ - 1, columnCount() - 1));
    // Both ends of the range count: going from 5 rows to 8 announces rows 5 to 7. known_ must
    // change between the begin and end calls, as the view may ask for rowCount() once the
    // insertion ends.
    beginInsertRows(QModelIndex(), known_, now - 1);
    known_ = now;
    endInsertRows();
    return;
  }
  // Same count: marks or order changed; the view repaints what it shows, nothing more.
  if (known_ > 0) emit dataChanged(index(0, 0), index(known_ - 1, columnCount() - 1));
}

// Answers with the count last announced, not the source's present one, since Qt needs each change
// of count to be signalled. A valid parent has no children because the table is flat.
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
  // The tip belongs to the row, so it is the same in every column; an empty one falls through to
  // no tip.
  if (role == Qt::ToolTipRole) {
    const std::string_view tip = rowTipText(*rows_, index.row() + 1);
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

// --- the cells --------------------------------------------------------------------------------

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
  // The style draws only background and selection now; with the text left in, it would appear a
  // second time at the style's own position.
  opt.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const ColumnFormat& column = columns_[static_cast<std::size_t>(index.column())];
  QRect area = opt.rect;
  const int offset = units_.toPixelsX(column.offset);
  // With an offset of 6 pixels in a cell 100 wide, left text starts at 6, right text ends at 94
  // and centred text moves 6 to the right.
  switch (column.align) {
    case Align::kLeft: area.adjust(offset, 0, 0, 0); break;
    case Align::kCenter: area.translate(offset, 0); break;
    case Align::kRight: area.adjust(0, 0, -offset, 0); break;
  }
  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      (opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  // The view uses the same painter for other cells, so the pen and font must not leak out of this
  // one.
  painter->save();
  painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(opt.font);
  painter->drawText(area, static_cast<int>(alignmentOf(column.align)) | Qt::TextSingleLine, text);
  if (column.rightDivider) {
    painter->setPen(opt.palette.color(QPalette::Mid));
    // Uses the cell's own rectangle, not the shifted text area, so the divider stays on the cell's
    // edge whatever the offset.
    painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
  }
  painter->restore();
}

QSize ColumnDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // Never measured per row: every row has the height of the font.
  return QSize(0, option.fontMetrics.height());
}

// --- the selection ----------------------------------------------------------------------------

void ListView::wheelEvent(QWheelEvent* event) {
  // By whole rows, the system's lines a step; what a step of a fine wheel leaves over is kept
  // for the next.
  executeDelayedItemsLayout();
  const int lines = QApplication::wheelScrollLines();
  wheelRest_ += event->angleDelta().y();
  // One wheel step is 120. Three deltas of 50 add up to 150: one step, and 30 is kept. Division
  // truncates toward zero, so turning the other way keeps a negative rest in the same manner.
  const int steps = wheelRest_ / 120;
  wheelRest_ -= steps * 120;
  QScrollBar* bar = verticalScrollBar();
  // A positive delta means scrolling up, hence the minus; the bar itself limits the value to its
  // range.
  bar->setValue(bar->value() - steps * lines * bar->singleStep());
  event->accept();
}

void ListView::keyboardSearch(const QString&) {}

bool ListView::viewportEvent(QEvent* event) {
  // The room inside changes as the vertical bar comes and goes.
  if (event->type() == QEvent::Resize) fitLastColumn();
  return QTableView::viewportEvent(event);
}

void ListView::fitLastColumn() {
  QHeaderView* heads = horizontalHeader();
  const int columns = heads->count();
  if (columns <= 0) return;
  std::vector<int> others;
  for (int i = 0; i + 1 < columns; ++i) others.push_back(heads->sectionSize(i));
  const int width = lastColumnWidth(viewport()->width(), others);
  // Resizing only on a difference lets this settle, as a new width can bring the viewport's Resize
  // event, and so this method, round again.
  if (heads->sectionSize(columns - 1) != width) heads->resizeSection(columns - 1, width);
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // A list moves by rows: Home and End go to the first and last row, not column.
  if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
  // QTableView takes Home and End to another row only with Ctrl; without it just the column would
  // change.
  return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags ListView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
  // A click below the last row leaves the selection as it is.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  // Dragging with the button held does not carry the selection along.
  if (event && event->type() == QEvent::MouseMove) return QItemSelectionModel::NoUpdate;
  return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

// --- the input --------------------------------------------------------------------------------

ListInputWatcher::ListInputWatcher(WindowCore* window, int field, ListView* list)
    : QObject(list), window_(window), field_(field), list_(list) {
  list->viewport()->installEventFilter(this);
  list->installEventFilter(this);
}

// Returning true keeps the event from the list; false lets it go on to the usual handling.
bool ListInputWatcher::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::uint32_t held = modifiersOf(key->modifiers());
    if (key->key() == Qt::Key_Space) {
      return window_->listKeyPressed(field_, kSpaceKey | held, key->isAutoRepeat());
    }
    // Letters are the window's: it finds their row from the list's texts.
    const auto* rows = static_cast<const RowModel*>(list_->model());
    // Keys without text, such as the arrows, come here too, with an empty string. The source
    // handed over may be null if none has been set.
    return window_->listTyped(field_, encodeCp1252(key->text().toStdU16String()), held,
                              rows->source());
  }
  if (event->type() != QEvent::MouseButtonDblClick) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const QModelIndex index = list_->indexAt(mouse->position().toPoint());
  // A double-click on no row is reported as row 0, which no real row has.
  return window_->listDoubleClicked(field_, index.isValid() ? index.row() + 1 : 0,
                                    modifiersOf(mouse->modifiers()));
}

}  // namespace velto::ui::qt
