// The Qt 6 Widgets window system. Private to the desktop implementation and its tests: the
// procedures only see ui/window.h.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/window.h"
#include "ui/window_core.h"
#include "ui/window_format.h"

class QEventLoop;
class QLabel;

namespace velto::ui::qt {

// The bytes of the Windows ANSI code page as a QString.
QString fromAnsi(std::string_view bytes);

// The dialog units of a font, as Qt measures it.
DialogUnits dialogUnitsOf(const QFont& font);
// The font a definition asks for, or the system's sans serif of that size when it is missing.
QFont fontFor(const WindowDef& def);

class QtWindow;

// A list's rows as a table model. It tells the view what changed in as few words as it can:
// new rows at the end as one insertion, fewer rows as a reset, anything else as a change of the
// shown cells.
class RowModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  RowModel(std::vector<ColumnFormat> columns, QObject* parent);

  void setSource(const RowSource* rows);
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

// The list control: one selected row at most, which a click always selects (a held Ctrl does
// not take it away again).
class ListView : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void wheelEvent(QWheelEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  int wheelRest_ = 0;  // eighths of a degree not yet scrolled
};

// The top-level widget of a window. It keeps the window's decisions about closing: a close
// request from the user becomes an event, the window closes only when the program says so.
class Frame : public QDialog {
  Q_OBJECT

 public:
  explicit Frame(QtWindow* owner);
  void reject() override;
  bool closingForGood = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QtWindow* window_;
};

class QtWindow final : public WindowCore {
 public:
  explicit QtWindow(const WindowDef& def);
  ~QtWindow() override;

  // Window
  void select(int field) override;
  int focusedField() const override;
  void bindRows(int field, const RowSource* rows) override;
  std::int32_t selectedRow(int field) const override;

  // WindowGeometry
  bool maximized() const override;
  bool minimized() const override;
  void position(std::int32_t* x, std::int32_t* y) const override;
  void size(std::int32_t* width, std::int32_t* height) const override;
  void setPosition(std::int32_t x, std::int32_t y) override;
  void setSize(std::int32_t width, std::int32_t height) override;
  void maximize() override;
  void minimize() override;
  void restore() override;

  // For tests and the message boxes.
  QDialog* widget() const { return frame_; }
  QWidget* control(int field) const;
  ListView* list(int field) const;
  RowModel* model(int field) const;
  const DialogUnits& units() const { return units_; }

 private:
  struct Control {
    QWidget* widget = nullptr;
    QLabel* label = nullptr;  // a string control
    ListView* list = nullptr;
    RowModel* model = nullptr;
  };

  // WindowCore
  bool hasFrame() const override { return frame_ != nullptr; }
  void attach(Window* owner) override;
  void detach() override;
  PixelBox workArea() const override;
  PixelBox frameBox() const override;
  void moveFrame(int x, int y) override;
  void showFrame() override;
  void handlePending() override;
  void waitForInput() override;
  void wake() override;
  void paintShown() override;
  void drawString(int field, const std::string& text) override;
  void drawList(int field) override;

  void build();
  void buildFrame();
  QWidget* buildButton(int field, const ControlDef& c);
  QLabel* buildLabel(const ControlDef& c);
  ListView* buildList(int field, const ControlDef& c);
  // Puts a control where its definition says, at its natural size where it asks for that.
  void place(QWidget* widget, const ControlDef& c);

  QFont font_;
  DialogUnits units_;
  QPointer<Frame> frame_;
  std::vector<Control> controls_;
  QEventLoop* waiting_ = nullptr;
  QPointer<QWidget> owner_;
  std::unique_ptr<QObject> blocker_;
};

}  // namespace velto::ui::qt
