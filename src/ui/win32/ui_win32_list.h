// What the window asks of a report-view ListView beyond the messages themselves.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace velto::ui::win32 {

// Gives the last column of `list` what the others leave of its visible width: beside the
// vertical scroll bar when its rows need one, the whole width when they do not, so that the
// list never has a horizontal bar. The ListView in report view has no reliable way to do
// without the vertical bar (LVS_NOSCROLL is not for report views), so it keeps it. Does
// nothing when the width is right already.
void fitLastColumn(HWND list);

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

}  // namespace velto::ui::win32
