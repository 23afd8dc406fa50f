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

}  // namespace velto::ui::win32
