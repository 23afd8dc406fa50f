#include "ui/win32/ui_win32_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "ui/win32/ui_win32_list.h"
#include "ui/win32/ui_win32_screen.h"

namespace velto::ui::win32 {

namespace {

// Control identifiers: the field number above the ones dialogs reserve (IDOK, IDCANCEL, ...),
// which IsDialogMessage sends for Enter and Escape.
constexpr int kFirstControlId = 1000;
// Posted by a list that has just lost its selected row; wParam is the field.
constexpr UINT kKeepSelectedRow = WM_APP + 1;
constexpr const char* kWindowClass = "veltoWindow";
// velto's icon among the program's resources.
constexpr int kIconResource = 1;

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Before WM_NCCREATE and while the window is being destroyed there is no object to ask.
  if (!window || window->handle() != hwnd) return DefWindowProcA(hwnd, message, wParam, lParam);
  return window->route(message, wParam, lParam);
}

bool movesSelection(WPARAM key) {
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      return true;
    default:
      return false;
  }
}

// The list's own procedure sees the double-click first, with the keys held in wParam, and
// Space as the character it types: taken there, it starts no search for a row beginning with
// a blank.
LRESULT CALLBACK listProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR field, DWORD_PTR data) {
  auto* window = reinterpret_cast<Win32Window*>(data);
  if (message == WM_LBUTTONDBLCLK) {
    if (window->listDoubleClicked(static_cast<int>(field), wParam, lParam)) return 0;
  }
  if (message == WM_LBUTTONDOWN || (message == WM_KEYDOWN && movesSelection(wParam))) {
    window->listMovesSelection(static_cast<int>(field));
  }
  if (message == WM_CHAR && wParam == ' ' && !(lParam & (1 << 30))) {  // not a repeat
    if (window->listSpacePressed(static_cast<int>(field))) return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &listProcedure, field);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The program's first icon (resource 1) at the system's size for `width` and `height`; null
// when the program carries none.
HICON programIcon(int width, int height) {
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconResource),
                                       IMAGE_ICON, GetSystemMetrics(width),
                                       GetSystemMetrics(height), LR_DEFAULTCOLOR | LR_SHARED));
}

void registerWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &windowProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // What the task bar and Alt+Tab show for the windows; the frames themselves have no icon.
    wc.hIcon = programIcon(SM_CXICON, SM_CYICON);
    wc.hIconSm = programIcon(SM_CXSMICON, SM_CYSMICON);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    return RegisterClassExA(&wc) != 0;
  }();
  (void)registered;
}

DWORD frameStyle(const WindowDef& def) {
  // A title bar and a single fixed border; the boxes come only with the system menu.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (def.systemMenu) style |= WS_SYSMENU | WS_MINIMIZEBOX;
  if (def.resizable) style |= WS_THICKFRAME | (def.systemMenu ? WS_MAXIMIZEBOX : 0);
  return style;
}
constexpr DWORD kFrameExStyle = WS_EX_CONTROLPARENT;

SIZE textExtent(HFONT font, const std::string& text) {
  SIZE size{0, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  size.cy = std::max<LONG>(size.cy, metrics.tmHeight);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

// The width of the widest text of a number picture of `length` characters.
int pictureWidth(HFONT font, int length) {
  // Measured as a whole run, as it is drawn.
  LONG widest = 0;
  for (char c : kNumberPictureCharacters) {
    widest = std::max(widest, textExtent(font, std::string(static_cast<std::size_t>(length), c)).cx);
  }
  return static_cast<int>(widest);
}

int columnFormat(Align align) {
  switch (align) {
    case Align::kCenter: return LVCFMT_CENTER;
    case Align::kRight: return LVCFMT_RIGHT;
    default: return LVCFMT_LEFT;
  }
}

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

bool isOurs(HWND root) {
  char name[32];
  return root && GetClassNameA(root, name, sizeof name) > 0 && std::strcmp(name, kWindowClass) == 0;
}

// Enter on a push button presses that button. The dialog manager would ask the button whether
// it is the default one, but its own focus handling after a Tab hands that style back to the
// button the window names as its default (Wine does so), and Enter would press that one.
bool pressFocusedPushButton(HWND root) {
  const HWND focus = GetFocus();
  if (!focus || !IsChild(root, focus)) return false;
  const LRESULT code = SendMessageA(focus, WM_GETDLGCODE, 0, 0);
  if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return false;
  SendMessageA(root, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
               reinterpret_cast<LPARAM>(focus));
  return true;
}

}  // namespace

HFONT createFont(const WindowDef& def) {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  LOGFONTA font{};
  font.lfHeight = -MulDiv(def.fontPoints, dpi, 72);
  font.lfWeight = def.fontWeight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  std::strncpy(font.lfFaceName, def.fontName.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectA(&font);
}

DialogUnits dialogUnitsOf(HFONT font) {
  const std::string letters = kMeasuredLetters;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, letters.data(), static_cast<int>(letters.size()), &size);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return dialogUnitsFromLetters(size.cx, metrics.tmHeight);
}

// --- building ---------------------------------------------------------------------------------

Win32Window::Win32Window(const WindowDef& def) : WindowCore(def) {
  font_ = createFont(def);
  units_ = dialogUnitsOf(font_);
  build();
}

Win32Window::~Win32Window() {
  close();
  if (hwnd_) {
    HWND hwnd = hwnd_;
    hwnd_ = nullptr;  // the window procedure stops asking this object
    DestroyWindow(hwnd);
  }
  if (font_) DeleteObject(font_);
}

void Win32Window::build() {
  registerWindowClass();
  const WindowDef& def = definition();
  RECT frame{0, 0, units_.toPixelsX(def.width), units_.toPixelsY(def.height)};
  AdjustWindowRectEx(&frame, frameStyle(def), FALSE, kFrameExStyle);
  // Until hwnd_ is set, the messages of the creation go to the system's own handling.
  hwnd_ = CreateWindowExA(kFrameExStyle, kWindowClass, def.title.c_str(), frameStyle(def),
                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                  nullptr, nullptr, GetModuleHandleA(nullptr), this);
  int field = 0;
  controls_.resize(def.controls.size());
  for (const ControlDef& c : def.controls) buildControl(++field, c);
}

void Win32Window::buildControl(int field, const ControlDef& c) {
  Control& control = controls_[static_cast<std::size_t>(field - 1)];
  const char* className = "STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  std::string text = c.text;
  switch (c.kind) {
    case ControlKind::kButton:
      className = "BUTTON";
      // BS_NOTIFY: the button says when it takes the focus, which is given back to it later.
      style |= WS_TABSTOP | BS_NOTIFY | (c.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      if (c.defaultButton) defaultField_ = shownDefault_ = field;
      break;
    case ControlKind::kPrompt:
    case ControlKind::kString:
      style |= SS_LEFT | SS_NOPREFIX;
      if (c.kind == ControlKind::kString && c.value) text = c.value();
      control.shown = text;
      break;
    case ControlKind::kList:
      className = WC_LISTVIEWA;
      style |= WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
               LVS_NOSORTHEADER;
      exStyle = WS_EX_CLIENTEDGE;
      text.clear();
      break;
  }
  int width = units_.toPixelsX(c.width), height = units_.toPixelsY(c.height);
  if (c.width == kNatural || c.height == kNatural) {
    const SIZE natural = textExtent(font_, text.empty() ? std::string(" ") : text);
    if (c.width == kNatural) width = natural.cx;
    if (c.height == kNatural) height = natural.cy;
  }
  if (c.kind == ControlKind::kString && c.pictureLength > 0) {
    width = std::max(width, pictureWidth(font_, c.pictureLength));
  }
  control.hwnd = CreateWindowExA(
      exStyle, className, text.c_str(), style, units_.toPixelsX(c.x), units_.toPixelsY(c.y),
      width, height, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + field)),
      GetModuleHandleA(nullptr), nullptr);
  SendMessageA(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (c.kind != ControlKind::kList) return;

  // Info tips: the list asks for a row's tip when the pointer rests on it.
  constexpr LPARAM kListStyle = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP;
  SendMessageA(control.hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, kListStyle, kListStyle);
  auto parsed = parseListFormat(c.format);
  control.columns = parsed ? std::move(*parsed) : std::vector<ColumnFormat>(1);
  for (std::size_t i = 0; i < control.columns.size(); ++i) {
    const ColumnFormat& column = control.columns[i];
    std::string heading = column.heading;
    LVCOLUMNA lvc{};
    lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    lvc.fmt = columnFormat(column.align);
    lvc.cx = units_.toPixelsX(column.width);
    lvc.pszText = heading.data();
    lvc.iSubItem = static_cast<int>(i);
    SendMessageA(control.hwnd, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&lvc));
  }
  // The last column takes what is left of the list's width: its declared width is often too
  // narrow for its own heading.
  fitLastColumn(control.hwnd);
  SetWindowSubclass(control.hwnd, &listProcedure, static_cast<UINT_PTR>(field),
                    reinterpret_cast<DWORD_PTR>(this));
}

// --- opening and closing ----------------------------------------------------------------------

void Win32Window::attach(Window* owner) {
  auto* ownerWindow = dynamic_cast<Win32Window*>(owner);
  owner_ = ownerWindow && ownerWindow->isOpen() ? ownerWindow->handle() : nullptr;
  // An owned window stays above its owner; its owner takes no input while it is open.
  SetWindowLongPtrA(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
  if (owner_) EnableWindow(owner_, FALSE);
}

PixelBox Win32Window::workArea() const {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoA(MonitorFromWindow(owner_ ? owner_ : hwnd_, MONITOR_DEFAULTTOPRIMARY),
                      &monitor)) {
    area = monitor.rcWork;
  }
  return PixelBox{area.left, area.top, area.right - area.left, area.bottom - area.top};
}

PixelBox Win32Window::frameBox() const {
  RECT frame;
  GetWindowRect(hwnd_, &frame);
  return PixelBox{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

// On a whole unit, so that the place the window is stored at puts it on this pixel again.
void Win32Window::moveFrame(int x, int y) {
  SetWindowPos(hwnd_, nullptr, units_.onGridX(x), units_.onGridY(y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::showFrame() {
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  if (lastFocus_) SetFocus(lastFocus_);
  UpdateWindow(hwnd_);
}

void Win32Window::detach() {
  // The owner first gets its input back, so that the system activates it, and not some other
  // program, when this window goes.
  if (owner_) EnableWindow(owner_, TRUE);
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
  if (owner_) SetActiveWindow(owner_);
  if (hwnd_) SetWindowLongPtrA(hwnd_, GWLP_HWNDPARENT, 0);
  owner_ = nullptr;
}

// --- events -----------------------------------------------------------------------------------

bool Win32Window::pumpOne(bool wait) {
  MSG msg;
  if (wait) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The program is being ended: every window closes, and the request stays for whoever
      // waits next.
      PostQuitMessage(static_cast<int>(msg.wParam));
      programEnding();
      return false;
    }
  } else if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    return false;
  } else if (msg.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    programEnding();
    return false;
  }
  handleMessage(msg);
  return true;
}

void Win32Window::handleMessage(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (isOurs(root)) {
    // Alt+F4 without a system menu: the system would do nothing, the program hears it as a
    // request to close.
    if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) {
      SendMessageA(root, WM_CLOSE, 0, 0);
      return;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && pressFocusedPushButton(root)) {
      return;
    }
    // Tab, Shift+Tab, Enter elsewhere and Escape as in dialogs.
    if (IsDialogMessageA(root, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

bool Win32Window::listDoubleClicked(int field, WPARAM keys, LPARAM point) {
  const HWND list = control(field);
  if (!list || !alertsArmed()) return false;
  // The row under the pointer is the selected one, also when the first click of the pair was
  // taken for something else.
  LVHITTESTINFO hit{};
  hit.pt.x = static_cast<short>(LOWORD(point));
  hit.pt.y = static_cast<short>(HIWORD(point));
  const int row = static_cast<int>(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (row >= 0) controls_[static_cast<std::size_t>(field - 1)].selection.select(list, row);
  std::uint32_t code = kMouseLeft2;
  if (keys & MK_SHIFT) code |= kShiftKey;
  if (keys & MK_CONTROL) code |= kCtrlKey;
  if (GetKeyState(VK_MENU) < 0) code |= kAltKey;
  return alertKeyPressed(field, code);
}

bool Win32Window::listSpacePressed(int field) {
  std::uint32_t code = kSpaceKey;
  if (GetKeyState(VK_SHIFT) < 0) code |= kShiftKey;
  if (GetKeyState(VK_CONTROL) < 0) code |= kCtrlKey;
  if (GetKeyState(VK_MENU) < 0) code |= kAltKey;
  return listKeyPressed(field, code);
}

LRESULT Win32Window::route(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case DM_GETDEFID:
      // The window's own default, as a dialog box answers: Enter presses it when the focus is
      // not on a push button (a focused one is shown as the default and pressed itself).
      if (!defaultField_) return 0;
      return MAKELRESULT(kFirstControlId + defaultField_, DC_HASDEFID);
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      const int field = fieldOf(header.hwndFrom);
      if (!field) break;
      return onNotify(field, header);
    }
    case kKeepSelectedRow:
      keepASelectedRow(static_cast<int>(wParam));
      return 0;
    case WM_CLOSE:
      requestClose();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (const HWND focus = GetFocus(); focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_)) {
        SetFocus(lastFocus_);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void Win32Window::onCommand(int id, int code, HWND from) {
  if (id == IDCANCEL) {  // Escape
    requestClose();
    return;
  }
  const int field = id - kFirstControlId;
  if (field < 1 || field > static_cast<int>(controls_.size())) return;
  if (definition().controls[static_cast<std::size_t>(field - 1)].kind != ControlKind::kButton) {
    return;
  }
  if (code == BN_CLICKED) post(Event{EventKind::kAccepted, field, 0});
  if (code == BN_SETFOCUS) {
    lastFocus_ = from;
    // Enter presses the focused push button: it is the default one while it has the focus.
    showAsDefault(field);
  }
}

LRESULT Win32Window::onNotify(int field, const NMHDR& header) {
  if (header.code == LVN_GETDISPINFOA || header.code == LVN_GETDISPINFOW) {
    return listDisplayInfo(header);
  }
  if (header.code == LVN_GETINFOTIPA || header.code == LVN_GETINFOTIPW) {
    return listInfoTip(field, header);
  }
  if (header.code == NM_SETFOCUS) {
    lastFocus_ = header.hwndFrom;
    showAsDefault(defaultField_);
  }
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    controls_[static_cast<std::size_t>(field - 1)].selection.noteChange(change);
    if ((change.uOldState & LVIS_SELECTED) && !(change.uNewState & LVIS_SELECTED)) {
      PostMessageA(hwnd_, kKeepSelectedRow, static_cast<WPARAM>(field), 0);
    }
  }
  return 0;
}

void Win32Window::showAsDefault(int field) {
  if (field == shownDefault_) return;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (definition().controls[i].kind != ControlKind::kButton) continue;
    const bool isDefault = static_cast<int>(i) + 1 == field;
    SendMessageA(controls_[i].hwnd, BM_SETSTYLE,
                 BS_NOTIFY | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
  }
  shownDefault_ = field;
}

// --- the list ---------------------------------------------------------------------------------

LRESULT Win32Window::listDisplayInfo(const NMHDR& header) {
  const Control& control = controls_[static_cast<std::size_t>(fieldOf(header.hwndFrom) - 1)];
  // The A and W records share their layout up to the text pointer's type.
  auto& item = const_cast<NMLVDISPINFOA&>(reinterpret_cast<const NMLVDISPINFOA&>(header)).item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return 0;
  std::string_view text;
  if (control.rows && item.iItem >= 0 && item.iItem < control.rows->rowCount() &&
      item.iSubItem >= 0 && item.iSubItem < static_cast<int>(control.columns.size())) {
    text = cellText(control.columns[static_cast<std::size_t>(item.iSubItem)],
                    control.rows->cell(item.iItem + 1, item.iSubItem + 1));
  }
  copyForList(text, item.pszText, item.cchTextMax, header.code == LVN_GETDISPINFOW);
  return 0;
}

LRESULT Win32Window::listInfoTip(int field, const NMHDR& header) {
  const Control& control = controls_[static_cast<std::size_t>(field - 1)];
  // The A and W records share their layout up to the text pointer's type.
  auto& tip = const_cast<NMLVGETINFOTIPA&>(reinterpret_cast<const NMLVGETINFOTIPA&>(header));
  if (!tip.pszText || tip.cchTextMax <= 0) return 0;
  std::string text;
  if (control.rows && tip.iItem >= 0 && tip.iItem < control.rows->rowCount()) {
    // A tip breaks its lines where CR LF stands.
    for (char c : withoutTrailingBlanks(control.rows->tooltip(tip.iItem + 1))) {
      if (c == '\n') text += '\r';
      text += c;
    }
  }
  // An empty text shows no tip, also where the list would have shown a cut cell whole.
  copyForList(text, tip.pszText, tip.cchTextMax, header.code == LVN_GETINFOTIPW);
  return 0;
}

void Win32Window::syncList(Control& control) {
  const std::int32_t count = control.rows ? control.rows->rowCount() : 0;
  if (count != control.known) {
    SendMessageA(control.hwnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(count),
                 LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    control.known = count;
    // The vertical bar may have come or gone.
    fitLastColumn(control.hwnd);
  }
  // Rows that were there may have changed too (marks, a sort); only the shown ones are asked
  // for again.
  InvalidateRect(control.hwnd, nullptr, FALSE);
}

void Win32Window::keepASelectedRow(int field) {
  const HWND list = control(field);
  if (!list || SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) <= 0) return;
  ListSelection& selection = controls_[static_cast<std::size_t>(field - 1)].selection;
  if (selection.selected(list) >= 0) return;
  const LRESULT focused = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
  selection.select(list, focused < 0 ? 0 : static_cast<int>(focused));
}

void Win32Window::listMovesSelection(int field) {
  if (const HWND list = control(field)) {
    controls_[static_cast<std::size_t>(field - 1)].selection.release(list);
  }
}

void Win32Window::bindRows(int field, const RowSource* rows) {
  if (field < 1 || field > static_cast<int>(controls_.size())) return;
  Control& c = controls_[static_cast<std::size_t>(field - 1)];
  if (!c.columns.empty()) {
    c.rows = rows;
    syncList(c);
  }
}

std::int32_t Win32Window::selectedRow(int field) const {
  const HWND list = control(field);
  if (!list || controls_[static_cast<std::size_t>(field - 1)].columns.empty()) return 0;
  return controls_[static_cast<std::size_t>(field - 1)].selection.selected(list) + 1;
}

// --- focus and redisplay ----------------------------------------------------------------------

HWND Win32Window::control(int field) const {
  if (field < 1 || field > static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<std::size_t>(field - 1)].hwnd;
}

int Win32Window::fieldOf(HWND hwnd) const {
  for (; hwnd && hwnd != hwnd_; hwnd = GetParent(hwnd)) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].hwnd == hwnd) return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

void Win32Window::select(int field) {
  const HWND hwnd = control(field);
  if (!hwnd || !(GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP)) return;
  lastFocus_ = hwnd;
  if (shown()) SetFocus(hwnd);
}

int Win32Window::focusedField() const {
  if (const int field = fieldOf(GetFocus())) return field;
  // Not the active window: the control that gets the focus when it is.
  return fieldOf(lastFocus_);
}

void Win32Window::paintShown() {
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // What the system sends and what paints; the user's input waits in the queue until the
  // caller is done.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    DispatchMessageA(&msg);
  }
}

void Win32Window::drawString(int field, const std::string& text) {
  Control& control = controls_[static_cast<std::size_t>(field - 1)];
  if (text == control.shown) return;
  SetWindowTextA(control.hwnd, text.c_str());
  control.shown = text;
}

void Win32Window::drawList(int field) {
  Control& control = controls_[static_cast<std::size_t>(field - 1)];
  if (control.columns.empty()) return;
  syncList(control);
  // A list with rows always has one selected, the first until the user picks another.
  keepASelectedRow(field);
}

// --- geometry ---------------------------------------------------------------------------------

bool Win32Window::maximized() const { return hwnd_ && IsZoomed(hwnd_); }
bool Win32Window::minimized() const { return hwnd_ && IsIconic(hwnd_); }

void Win32Window::position(std::int32_t* x, std::int32_t* y) const {
  RECT frame{};
  if (hwnd_) GetWindowRect(hwnd_, &frame);
  *x = units_.toUnitsX(frame.left);
  *y = units_.toUnitsY(frame.top);
}

void Win32Window::size(std::int32_t* width, std::int32_t* height) const {
  RECT client{};
  if (hwnd_) GetClientRect(hwnd_, &client);
  *width = units_.toUnitsX(client.right);
  *height = units_.toUnitsY(client.bottom);
}

void Win32Window::setPosition(std::int32_t x, std::int32_t y) {
  if (!hwnd_) return;
  RECT frame;
  GetWindowRect(hwnd_, &frame);
  const int left = x != NoValue ? units_.toPixelsX(x) : frame.left;
  const int top = y != NoValue ? units_.toPixelsY(y) : frame.top;
  const PixelBox place = reachablePlace(hwnd_, left, top);
  SetWindowPos(hwnd_, nullptr, place.x, place.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::setSize(std::int32_t width, std::int32_t height) {
  if (!hwnd_ || !resizable()) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  if (width != NoValue) client.right = units_.toPixelsX(width);
  if (height != NoValue) client.bottom = units_.toPixelsY(height);
  AdjustWindowRectEx(&client, frameStyle(definition()), FALSE, kFrameExStyle);
  SetWindowPos(hwnd_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::maximize() {
  if (hwnd_ && shown()) ShowWindow(hwnd_, SW_MAXIMIZE);
}

void Win32Window::minimize() {
  if (hwnd_ && shown()) ShowWindow(hwnd_, SW_MINIMIZE);
}

void Win32Window::restore() {
  if (hwnd_ && (IsZoomed(hwnd_) || IsIconic(hwnd_))) ShowWindow(hwnd_, SW_RESTORE);
}

}  // namespace velto::ui::win32
