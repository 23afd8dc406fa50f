#include "ui/win32/ui_win32_list.h"

#include <commctrl.h>

#include <algorithm>

namespace velto::ui::win32 {

void fitLastColumn(HWND list) {
  const HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  if (columns <= 0) return;
  RECT client;
  GetClientRect(list, &client);
  const LONG style = GetWindowLongA(list, GWL_STYLE);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  // The width inside the border, as if there were no bar; the bar's room comes off when the
  // rows are more than the list shows whole.
  int width = client.right + ((style & WS_VSCROLL) ? bar : 0);
  const LRESULT rows = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  if (rows > SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0)) width -= bar;
  for (int i = 0; i + 1 < columns; ++i) {
    width -= static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
  }
  width = std::max(width, 0);
  const WPARAM last = static_cast<WPARAM>(columns - 1);
  if (SendMessageA(list, LVM_GETCOLUMNWIDTH, last, 0) != width) {
    SendMessageA(list, LVM_SETCOLUMNWIDTH, last, MAKELPARAM(width, 0));
  }
}

namespace {

void setState(HWND list, int row, UINT state, UINT mask) {
  LVITEMA item{};
  item.state = state;
  item.stateMask = mask;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void ListSelection::noteChange(const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE)) return;
  const bool was = change.uOldState & LVIS_SELECTED, is = change.uNewState & LVIS_SELECTED;
  if (is && change.iItem >= 0) {
    row_ = change.iItem;
  } else if (was && !is && (change.iItem < 0 || change.iItem == row_)) {
    row_ = -1;
  }
}

int ListSelection::selected(HWND list) const {
  const LRESULT rows = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  if (row_ >= 0 && row_ < rows &&
      (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row_), LVIS_SELECTED) &
       LVIS_SELECTED)) {
    return row_;
  }
  // Not told of it (a change of the row count drops a selection silently): asked once.
  return rows > 0 ? static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM,
                                                  static_cast<WPARAM>(-1), LVNI_SELECTED))
                  : -1;
}

void ListSelection::select(HWND list, int row) {
  if (selected(list) != row) release(list);
  setState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ListSelection::release(HWND list) {
  const int row = selected(list);
  if (row >= 0) setState(list, row, 0, LVIS_SELECTED);
  row_ = -1;
}

}  // namespace velto::ui::win32
