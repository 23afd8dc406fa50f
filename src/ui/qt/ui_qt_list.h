// A window's list control under Qt: its rows (the model), how a cell is painted (the delegate),
// its one selected row (the view), and the input it hands to the window. The twin of
// ui/win32/ui_win32_list.h.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <utility>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/window.h"
#include "ui/window_core.h"
#include "ui/window_format.h"

namespace velto::ui::qt {

// The modifiers of a key or a click as the window's key codes carry them.
std::uint32_t modifiersOf(Qt::KeyboardModifiers modifiers);

// --- the rows ---------------------------------------------------------------------------------

// A list's rows as a table model. It tells the view what changed in as few words as it can:
// new rows at the end as one insertion, fewer rows as a reset, anything else as a change of the
// shown cells.
class RowModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  RowModel(std::vector<ColumnFormat> columns, QObject* parent);

  void setSource(const RowSource* rows);
  const RowSource* source() const { return rows_; }
  // Catches up with the source.
  void sync();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const std::vector<ColumnFormat>& columns() const { return columns_; }

 private:
  std::vector<ColumnFormat> columns_;
  const RowSource* rows_ = nullptr;
  int known_ = 0;  // the rows the view has been told about
};

// --- the cells --------------------------------------------------------------------------------

// Paints a cell the way the column format says: indent or offset, and the divider.
class ColumnDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  ColumnDelegate(const std::vector<ColumnFormat>& columns, DialogUnits units, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::vector<ColumnFormat> columns_;
  DialogUnits units_;
};

// --- the selection ----------------------------------------------------------------------------

// The list control: one selected row at most, which a click always selects (a held Ctrl does
// not take it away again).
class ListView : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;

  // None of Qt's own search, which would walk every row's display text and follows a shorter
  // pause: the window takes the letters typed (see ListInputWatcher).
  void keyboardSearch(const QString& typed) override;
  // The last column takes the width the others leave (see lastColumnWidth).
  void fitLastColumn();

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  int wheelRest_ = 0;  // eighths of a degree not yet scrolled
};

// --- the input --------------------------------------------------------------------------------

// Hands the list's double-clicks (on its viewport), its Space and the letters typed on it (on
// the list itself) to the window, which turns them into the list's alert key or the row they
// select.
class ListInputWatcher : public QObject {
 public:
  // Watches `list`, the control of `field`, and goes with it.
  ListInputWatcher(WindowCore* window, int field, ListView* list);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowCore* window_;
  int field_;
  ListView* list_;
};

}  // namespace velto::ui::qt
