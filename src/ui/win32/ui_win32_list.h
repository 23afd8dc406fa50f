// A window's list control under Win32, a virtual report-view ListView: its rows (the list's
// own notices), its columns, its one selected row, and the input it hands to the window. The
// twin of ui/qt/ui_qt_list.h.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/window.h"
#include "ui/window_core.h"
#include "ui/window_format.h"

namespace velto::ui::win32 {

// The modifiers held now, as the window's key codes carry them.
std::uint32_t modifiersHeld();

// --- the rows ---------------------------------------------------------------------------------

// A list's rows as the virtual list asks for them: the row count it is told, and the text of
// the cells and tips it shows, taken from the source when it paints them.
class RowModel {
 public:
  explicit RowModel(std::vector<ColumnFormat> columns) : columns_(std::move(columns)) {}

  void setSource(const RowSource* rows) { rows_ = rows; }
  // Catches up with the source: the new row count, and the shown rows asked for again.
  void sync(HWND list);

  // LVN_GETDISPINFO: a cell's text, cut to its picture.
  void displayInfo(const NMHDR& header) const;
  // LVN_ODFINDITEM: the row whose first cell begins with the text asked for, from the row
  // asked on; -1 when none does.
  LRESULT findItem(const NMHDR& header) const;
  // What the tip of the 0-based `row` shows, its lines ended by CR LF; empty: no tip.
  std::string tipText(int row) const;

  const RowSource* source() const { return rows_; }

  const std::vector<ColumnFormat>& columns() const { return columns_; }

 private:
  std::vector<ColumnFormat> columns_;
  const RowSource* rows_ = nullptr;
  std::int32_t known_ = 0;  // the rows the list has been told about
};

// --- the cells --------------------------------------------------------------------------------

// Gives `list` its columns as the format says: width, alignment and heading.
void insertColumns(HWND list, const std::vector<ColumnFormat>& columns, const DialogUnits& units);

// Gives the last column of `list` what the others leave of its width (see lastColumnWidth):
// beside the vertical scroll bar while rows are out of sight, the whole width when none are.
// Does nothing when the width is right already.
void fitLastColumn(HWND list);

// --- the selection ----------------------------------------------------------------------------

// The selected row of a virtual list of one selection at most, kept from the list's own change
// notices, and the moves of that selection. A virtual ListView may go through every one of its
// rows to find or clear a selection (Wine's does, 0.5 s for 700,000 rows); here it is only
// ever asked about one row at a time.
class ListSelection {
 public:
  // From the list's LVN_ITEMCHANGED.
  void noteChange(const NMLISTVIEW& change);
  // The 0-based selected row of `list`, -1 when none.
  int selected(HWND list) const;
  // Selects `row` of `list` and gives it the focus, the old selection cleared first.
  void select(HWND list, int row);
  // Clears the selection, so that the list's own move of it (a key, a click) finds none to
  // clear.
  void release(HWND list);

 private:
  int row_ = -1;
};

// --- the tip ----------------------------------------------------------------------------------

// A row's tip: a tooltip control of the list's own that follows the row under the pointer and
// shows what the row model gives for it. The ListView's own info tips stay off: Wine shows
// none of them, and Windows would show both.
class RowTip {
 public:
  RowTip(HWND list, const RowModel& model);
  ~RowTip();
  RowTip(const RowTip&) = delete;
  RowTip& operator=(const RowTip&) = delete;

  // A message the list got: a mouse message is handed on to the tip, which is moved onto the
  // row under the pointer first; anything that moves the rows under a resting pointer (a
  // key, the wheel) hides the tip until the pointer moves again.
  void listMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
  // TTN_GETDISPINFO from the tip: the text of its row. False when the notice is not the tip's.
  bool answer(const NMHDR& header);

  HWND handle() const { return tip_; }

 private:
  void follow(HWND list, int row);

  const RowModel& model_;
  HWND tip_ = nullptr;
  int row_ = -1;  // the row the tip stands over, -1 when none
  std::string text_;
  std::wstring wide_;
};

// --- the input --------------------------------------------------------------------------------

// Hands the list's double-clicks, its Space and the letters typed on it to the window, which
// turns the first two into the list's alert key and finds the row the letters begin, clears
// the selection before the list moves it, and feeds the row's tip. The list's own procedure
// sees them first (a subclass), with the keys held in the double-click's wParam.
class ListInputWatcher {
 public:
  // Watches `list`, the control of `field` with `model`, `selection` and `tip`, until it is
  // destroyed.
  ListInputWatcher(WindowCore& window, int field, const RowModel& model, ListSelection& selection,
                   RowTip& tip, HWND list);
  ListInputWatcher(const ListInputWatcher&) = delete;
  ListInputWatcher& operator=(const ListInputWatcher&) = delete;

 private:
  static LRESULT CALLBACK procedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR data);
  // What the watcher takes for itself; false leaves the message to the list.
  bool take(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
  bool doubleClicked(HWND list, WPARAM keys, LPARAM point);

  WindowCore& window_;
  int field_;
  const RowModel& model_;
  ListSelection& selection_;
  RowTip& tip_;
};

}  // namespace velto::ui::win32
