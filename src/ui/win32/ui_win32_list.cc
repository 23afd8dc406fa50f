#include "ui/win32/ui_win32_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace velto::ui::win32 {

namespace {

// Puts `text` into a buffer a list handed over, of `capacity` characters (wide ones for a W
// notification), cut to fit and ended.
void copyForList(std::string_view text, char* buffer, int capacity, bool wide) {
  const std::size_t room = static_cast<std::size_t>(capacity) - 1;
  const std::size_t n = std::min(text.size(), room);
  if (wide) {
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    const int written = n ? MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(n), out,
                                                static_cast<int>(room))
                          : 0;
    out[written] = L'\0';
  } else {
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
}

int columnFormat(Align align) {
  switch (align) {
    case Align::kCenter: return LVCFMT_CENTER;
    case Align::kRight: return LVCFMT_RIGHT;
    default: return LVCFMT_LEFT;
  }
}

std::uint32_t modifiersHeld() {
  std::uint32_t code = 0;
  if (GetKeyState(VK_SHIFT) < 0) code |= kShiftKey;
  if (GetKeyState(VK_CONTROL) < 0) code |= kCtrlKey;
  if (GetKeyState(VK_MENU) < 0) code |= kAltKey;
  return code;
}

bool movesSelection(WPARAM key) {
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      return true;
    default:
      return false;
  }
}

}  // namespace

// --- the rows ---------------------------------------------------------------------------------

void RowModel::sync(HWND list) {
  const std::int32_t count = rows_ ? rows_->rowCount() : 0;
  if (count != known_) {
    SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count),
                 LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    known_ = count;
    // The vertical bar may have come or gone.
    fitLastColumn(list);
  }
  // Rows that were there may have changed too (marks, a sort); only the shown ones are asked
  // for again.
  InvalidateRect(list, nullptr, FALSE);
}

void RowModel::displayInfo(const NMHDR& header) const {
  // The A and W records share their layout up to the text pointer's type.
  auto& item = const_cast<NMLVDISPINFOA&>(reinterpret_cast<const NMLVDISPINFOA&>(header)).item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  std::string_view text;
  if (rows_ && item.iItem >= 0 && item.iItem < rows_->rowCount() && item.iSubItem >= 0 &&
      item.iSubItem < static_cast<int>(columns_.size())) {
    text = cellText(columns_[static_cast<std::size_t>(item.iSubItem)],
                    rows_->cell(item.iItem + 1, item.iSubItem + 1));
  }
  copyForList(text, item.pszText, item.cchTextMax, header.code == LVN_GETDISPINFOW);
}

void RowModel::infoTip(const NMHDR& header) const {
  // The A and W records share their layout up to the text pointer's type.
  auto& tip = const_cast<NMLVGETINFOTIPA&>(reinterpret_cast<const NMLVGETINFOTIPA&>(header));
  if (!tip.pszText || tip.cchTextMax <= 0) return;
  std::string_view text;
  if (rows_ && tip.iItem >= 0 && tip.iItem < rows_->rowCount()) {
    text = withoutTrailingBlanks(rows_->tooltip(tip.iItem + 1));
  }
  // An empty text shows no tip, also where the list would have shown a cut cell whole.
  copyForList(text, tip.pszText, tip.cchTextMax, header.code == LVN_GETINFOTIPW);
}

// --- the cells --------------------------------------------------------------------------------

void insertColumns(HWND list, const std::vector<ColumnFormat>& columns, const DialogUnits& units) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnFormat& column = columns[i];
    std::string heading = column.heading;
    LVCOLUMNA lvc{};
    lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    lvc.fmt = columnFormat(column.align);
    lvc.cx = units.toPixelsX(column.width);
    lvc.pszText = heading.data();
    lvc.iSubItem = static_cast<int>(i);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&lvc));
  }
  // The last column takes what is left of the list's width: its declared width is often too
  // narrow for its own heading.
  fitLastColumn(list);
}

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

// --- the selection ----------------------------------------------------------------------------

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

// --- the input --------------------------------------------------------------------------------

ListInputWatcher::ListInputWatcher(WindowCore& window, int field, ListSelection& selection,
                                   HWND list)
    : window_(window), field_(field), selection_(selection) {
  SetWindowSubclass(list, &procedure, static_cast<UINT_PTR>(field),
                    reinterpret_cast<DWORD_PTR>(this));
}

// Space is taken as the character it types: taken there, it starts no search for a row
// beginning with a blank.
LRESULT CALLBACK ListInputWatcher::procedure(HWND list, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  auto* watcher = reinterpret_cast<ListInputWatcher*>(data);
  if (message == WM_LBUTTONDBLCLK && watcher->doubleClicked(list, wParam, lParam)) return 0;
  if (message == WM_LBUTTONDOWN || (message == WM_KEYDOWN && movesSelection(wParam))) {
    watcher->selection_.release(list);
  }
  if (message == WM_CHAR && wParam == ' ' && !(lParam & (1 << 30))) {  // not a repeat
    if (watcher->window_.listKeyPressed(watcher->field_, kSpaceKey | modifiersHeld())) return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, &procedure, id);
  return DefSubclassProc(list, message, wParam, lParam);
}

bool ListInputWatcher::doubleClicked(HWND list, WPARAM keys, LPARAM point) {
  LVHITTESTINFO hit{};
  hit.pt.x = static_cast<short>(LOWORD(point));
  hit.pt.y = static_cast<short>(HIWORD(point));
  const int row = static_cast<int>(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  std::uint32_t code = 0;
  if (keys & MK_SHIFT) code |= kShiftKey;
  if (keys & MK_CONTROL) code |= kCtrlKey;
  if (GetKeyState(VK_MENU) < 0) code |= kAltKey;
  return window_.listDoubleClicked(field_, row >= 0 ? row + 1 : 0, code);
}

}  // namespace velto::ui::win32
