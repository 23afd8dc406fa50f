#include "ui/win32/ui_win32_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/type_ahead.h"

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

bool movesSelection(WPARAM key) {
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::uint32_t modifiersHeld() {
  std::uint32_t code = 0;
  if (GetKeyState(VK_SHIFT) < 0) code |= kShiftKey;
  if (GetKeyState(VK_CONTROL) < 0) code |= kCtrlKey;
  if (GetKeyState(VK_MENU) < 0) code |= kAltKey;
  return code;
}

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

LRESULT RowModel::findItem(const NMHDR& header) const {
  // The A and W records share their layout up to the text pointer's type.
  const auto& find = reinterpret_cast<const NMLVFINDITEMA&>(header);
  const UINT kinds = find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_PARAM);
  if (!rows_ || !find.lvfi.psz || kinds != (LVFI_STRING | LVFI_PARTIAL)) return -1;
  std::string prefix;
  if (header.code == LVN_ODFINDITEMW) {
    const auto* wide = reinterpret_cast<const wchar_t*>(find.lvfi.psz);
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return -1;
    prefix.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, wide, -1, prefix.data(), n, nullptr, nullptr);
    prefix.resize(static_cast<std::size_t>(n - 1));
  } else {
    prefix = find.lvfi.psz;
  }
  const std::int32_t row = findRowStartingWith(*rows_, 1, prefix, find.iStart + 1,
                                               (find.lvfi.flags & LVFI_WRAP) != 0);
  return row > 0 ? row - 1 : -1;
}

std::string RowModel::tipText(int row) const {
  std::string text;
  if (!rows_) return text;
  // A tip breaks its lines where CR LF stands.
  for (char c : rowTipText(*rows_, row + 1)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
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
  // rows are more than the list shows whole (it may not show yet).
  int inside = client.right + ((style & WS_VSCROLL) ? bar : 0);
  const LRESULT rows = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  if (rows > SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0)) inside -= bar;
  std::vector<int> others;
  for (int i = 0; i + 1 < columns; ++i) {
    others.push_back(
        static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0)));
  }
  const int width = lastColumnWidth(inside, others);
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

// --- the tip ----------------------------------------------------------------------------------

namespace {

constexpr UINT_PTR kTipTool = 1;

TOOLINFOA tipTool(HWND list) {
  TOOLINFOA tool{};
  // The size every version of the common controls takes.
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = list;
  tool.uId = kTipTool;
  return tool;
}

}  // namespace

RowTip::RowTip(HWND list, const RowModel& model) : model_(model) {
  tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                         WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, GetAncestor(list, GA_ROOT), nullptr,
                         GetModuleHandleA(nullptr), nullptr);
  if (!tip_) return;
  SendMessageA(tip_, WM_SETFONT, SendMessageA(list, WM_GETFONT, 0, 0), FALSE);
  // A long declaration wraps at half the screen's width instead of running off it.
  SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
  TOOLINFOA tool = tipTool(list);
  tool.lpszText = LPSTR_TEXTCALLBACKA;  // asked for when shown: TTN_GETDISPINFO
  SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

RowTip::~RowTip() {
  if (tip_) DestroyWindow(tip_);
}

void RowTip::follow(HWND list, int row) {
  if (row == row_) return;
  row_ = row;
  // Taken down first: shown again over the new row after the usual pause, with its text.
  SendMessageA(tip_, TTM_POP, 0, 0);
  TOOLINFOA tool = tipTool(list);
  if (row >= 0) {
    tool.rect.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&tool.rect));
  }
  SendMessageA(tip_, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void RowTip::listMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tip_) return;
  if (message == WM_KEYDOWN || message == WM_MOUSEWHEEL || message == WM_VSCROLL) {
    follow(list, -1);
    return;
  }
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) return;
  if (message == WM_MOUSEMOVE) {
    LVHITTESTINFO hit{};
    hit.pt.x = static_cast<short>(LOWORD(lParam));
    hit.pt.y = static_cast<short>(HIWORD(lParam));
    follow(list, static_cast<int>(
                     SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))));
  }
  MSG msg{list, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
  GetCursorPos(&msg.pt);
  SendMessageA(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

bool RowTip::answer(const NMHDR& header) {
  if (!tip_ || header.hwndFrom != tip_) return false;
  if (header.code != TTN_GETDISPINFOA && header.code != TTN_GETDISPINFOW) return false;
  text_ = model_.tipText(row_);
  // An empty text shows no tip.
  if (header.code == TTN_GETDISPINFOW) {
    auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
    const int n = MultiByteToWideChar(CP_ACP, 0, text_.data(), static_cast<int>(text_.size()),
                                      nullptr, 0);
    wide_.assign(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text_.data(), static_cast<int>(text_.size()), wide_.data(), n);
    info.lpszText = wide_.data();
    info.hinst = nullptr;
  } else {
    auto& info = const_cast<NMTTDISPINFOA&>(reinterpret_cast<const NMTTDISPINFOA&>(header));
    info.lpszText = text_.data();
    info.hinst = nullptr;
  }
  return true;
}

// --- the input --------------------------------------------------------------------------------

ListInputWatcher::ListInputWatcher(WindowCore& window, int field, const RowModel& model,
                                   ListSelection& selection, RowTip& tip, HWND list)
    : window_(window), field_(field), model_(model), selection_(selection), tip_(tip) {
  SetWindowSubclass(list, &procedure, static_cast<UINT_PTR>(field),
                    reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK ListInputWatcher::procedure(HWND list, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  auto* watcher = reinterpret_cast<ListInputWatcher*>(data);
  watcher->tip_.listMessage(list, message, wParam, lParam);
  if (message == WM_NOTIFY && watcher->tip_.answer(*reinterpret_cast<const NMHDR*>(lParam))) {
    return 0;
  }
  if (watcher->take(list, message, wParam, lParam)) return 0;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, &procedure, id);
  return DefSubclassProc(list, message, wParam, lParam);
}

// Space is taken as its key, before the list would select the focused row (which a virtual
// ListView does by looking at every row), and its character then goes nowhere: it starts no
// search for a row beginning with a blank. Letters are the window's too: it finds their row
// from the list's texts, and selects it one row at a time.
bool ListInputWatcher::take(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDBLCLK) return doubleClicked(list, wParam, lParam);
  if (message == WM_LBUTTONDOWN || (message == WM_KEYDOWN && movesSelection(wParam))) {
    selection_.release(list);
    return false;
  }
  if (message == WM_KEYDOWN && wParam == VK_SPACE) {
    const bool repeated = (lParam & (1 << 30)) != 0;
    return window_.listKeyPressed(field_, kSpaceKey | modifiersHeld(), repeated);
  }
  if (message != WM_CHAR) return false;
  if (wParam == ' ') return window_.listTookSpace();
  if (wParam > 0xFF) return false;
  const char letter = static_cast<char>(wParam);
  return window_.listTyped(field_, std::string_view(&letter, 1), modifiersHeld(),
                           model_.source());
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
