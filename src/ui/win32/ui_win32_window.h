// The Win32 window system (user32, gdi32, comctl32): a window builds its controls, routes what
// Win32 reports to the core and places its frame; the list control is ui_win32_list.h. The twin
// of ui/qt/ui_qt_window.h. Private to the Windows desktop program and its tests: the
// procedures only see ui/window.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/window.h"
#include "ui/window_core.h"
#include "ui/window_format.h"
#include "ui/win32/ui_win32_list.h"

namespace velto::ui::win32 {

// The font of a definition at the system's DPI, as the font mapper gives it. Owned by the
// caller (DeleteObject).
HFONT createFont(const WindowDef& def);
// The dialog units of `font`, measured on the screen.
DialogUnits dialogUnitsOf(HFONT font);

class Win32Window final : public WindowCore {
 public:
  explicit Win32Window(const WindowDef& def);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Window
  int focusedField() const override;
  void bindRows(int field, const RowSource* rows) override;
  std::int32_t selectedRow(int field) const override;

  // For tests, the test driver and the dialogs.
  HWND handle() const { return hwnd_; }
  HWND control(int field) const;
  // The tooltip control of a list, null for any other control.
  HWND rowTip(int field) const;
  // The field of a control's handle, 0 when it is none of this window's.
  int fieldOf(HWND control) const;
  // Handles every message that is waiting, as the window's loop does, without waiting.
  void processPending() {
    while (pumpOne(false)) {
    }
  }
  // What the loop does with a message it has taken from the queue: the keys that act as in
  // dialogs, the rest to its window. The test driver hands its keys here directly.
  static void handleMessage(MSG& msg);

  // From the window procedure.
  LRESULT route(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Control {
    HWND hwnd = nullptr;
    std::string shown;  // a string control's text
    // A list's.
    std::unique_ptr<RowModel> model;
    ListSelection selection;
    std::unique_ptr<RowTip> tip;
    std::unique_ptr<ListInputWatcher> watcher;
  };

  // WindowCore
  bool hasFrame() const override { return hwnd_ != nullptr; }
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
  void handlePending() override { processPending(); }
  void waitForInput() override { pumpOne(true); }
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
  void buildControl(int field, const ControlDef& def);
  void buildList(int field, const ControlDef& def);
  // What a control reports: a button's click or focus (WM_COMMAND), a list's need of a
  // cell's text, its focus or its selection (WM_NOTIFY).
  void onCommand(int id, int code, HWND from);
  LRESULT onNotify(int field, const NMHDR& header);
  // Takes one message off the queue (waiting for one with `wait`) and handles it; false when
  // there was none.
  bool pumpOne(bool wait);

  HFONT font_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  HWND lastFocus_ = nullptr;  // the control to give the focus back to when activated again
  std::vector<Control> controls_;
};

}  // namespace velto::ui::win32
