// The Qt 6 Widgets window system: a window builds its controls, routes what Qt reports to the
// core and places its frame; the list control is ui_qt_list.h. The twin of
// ui/win32/ui_win32_window.h. Private to the desktop implementation and its tests: the
// procedures only see ui/window.h.
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/window.h"
#include "ui/window_core.h"
#include "ui/window_format.h"
#include "ui/qt/ui_qt_list.h"
#include "ui/qt/ui_qt_screen.h"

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

// The top-level widget of a window. It keeps the window's decisions about closing: a close
// request from the user becomes an event, the window closes only when the program says so.
class Frame : public QDialog {
  Q_OBJECT

 public:
  explicit Frame(QtWindow* owner);
  void reject() override;
  bool closingForGood = false;
  FramePlace place;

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
  int focusedField() const override;
  void bindRows(int field, const RowSource* rows) override;
  std::int32_t selectedRow(int field) const override;

  // For tests and the message boxes.
  QDialog* widget() const { return frame_; }
  QWidget* control(int field) const;
  ListView* list(int field) const;
  RowModel* model(int field) const;
  // Where the frame's top left corner was last put; the window manager puts it there in its
  // own time.
  QPoint placedAt() const { return frame_->place.at(); }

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
  void placeFrame(int x, int y) override;
  PixelBox clientBox() const override;
  void resizeClient(int width, int height) override;
  void showFrame(FrameState state) override;
  FrameState frameState() const override;
  void changeState(StateChange change) override;
  void handlePending() override;
  void waitForInput() override;
  void wake() override;
  void paintShown() override;
  void drawString(int field, const std::string& text) override;
  void drawList(int field) override;
  std::int32_t listRowCount(int field) const override;
  std::int32_t focusedRow(int field) const override;
  void selectRow(int field, std::int32_t row) override;
  void showRow(int field, std::int32_t row) override;
  void drawDefaultLook(int field, bool isDefault) override;
  void focusControl(int field) override;
  PixelBox naturalSize(int field, const std::string& text) const override;
  int pictureWidth(int length) const override;

  void build();
  void buildFrame();
  QWidget* buildButton(int field, const ControlDef& c);
  QLabel* buildLabel(const std::string& text);
  ListView* buildList(int field, const ControlDef& c);

  QFont font_;
  QPointer<Frame> frame_;
  std::vector<Control> controls_;
  QEventLoop* waiting_ = nullptr;
  QPointer<QWidget> owner_;
  std::unique_ptr<QObject> blocker_;
};

}  // namespace velto::ui::qt
