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
// Posted when the focus has moved: the dialog manager's own handling of the move (a Tab) goes
// on after the control has said it has the focus, and gives the default look back to the
// window's default button; this comes after it.
constexpr UINT kShowDefaultLook = WM_APP + 2;
constexpr const char* kWindowClass = "veltoWindow";
// velto's icon among the program's resources.
constexpr int kIconResource = 1;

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

// --- the font and dialog units ----------------------------------------------------------------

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

// --- the frame --------------------------------------------------------------------------------

namespace {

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

}  // namespace

// --- building ---------------------------------------------------------------------------------

Win32Window::Win32Window(const WindowDef& def) : WindowCore(def) {
  font_ = createFont(def);
  setUnits(dialogUnitsOf(font_));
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
  RECT frame{0, 0, units().toPixelsX(def.width), units().toPixelsY(def.height)};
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
  const std::string text = initialText(c);
  switch (c.kind) {
    case ControlKind::kButton:
      className = "BUTTON";
      // BS_NOTIFY: the button says when it takes the focus, which is given back to it later.
      style |= BS_NOTIFY | (c.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
    case ControlKind::kPrompt:
    case ControlKind::kString:
      style |= SS_LEFT | SS_NOPREFIX;
      control.shown = text;
      break;
    case ControlKind::kList:
      className = WC_LISTVIEWA;
      style |= LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
               LVS_NOSORTHEADER;
      exStyle = WS_EX_CLIENTEDGE;
      break;
  }
  if (takesFocus(c.kind)) style |= WS_TABSTOP;
  const PixelBox box = controlBox(field, text);
  control.hwnd = CreateWindowExA(
      exStyle, className, text.c_str(), style, box.x, box.y, box.width, box.height, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + field)),
      GetModuleHandleA(nullptr), nullptr);
  SendMessageA(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (c.kind == ControlKind::kList) buildList(field, c);
}

void Win32Window::buildList(int field, const ControlDef& c) {
  Control& control = controls_[static_cast<std::size_t>(field - 1)];
  // No info tips: the row's tip is a control of its own (RowTip).
  constexpr LPARAM kListStyle = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
  SendMessageA(control.hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, kListStyle | LVS_EX_INFOTIP,
               kListStyle);
  control.model = std::make_unique<RowModel>(listColumns(c));
  insertColumns(control.hwnd, control.model->columns(), units());
  control.tip = std::make_unique<RowTip>(control.hwnd, *control.model);
  control.watcher = std::make_unique<ListInputWatcher>(*this, field, *control.model,
                                                       control.selection, *control.tip,
                                                       control.hwnd);
}

PixelBox Win32Window::naturalSize(int, const std::string& text) const {
  const SIZE natural = textExtent(font_, text.empty() ? std::string(" ") : text);
  return PixelBox{0, 0, static_cast<int>(natural.cx), static_cast<int>(natural.cy)};
}

int Win32Window::pictureWidth(int length) const {
  // Measured as a whole run, as it is drawn.
  LONG widest = 0;
  for (char c : kNumberPictureCharacters) {
    widest = std::max(widest, textExtent(font_, std::string(static_cast<std::size_t>(length), c)).cx);
  }
  return static_cast<int>(widest);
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
  SetWindowPos(hwnd_, nullptr, units().onGridX(x), units().onGridY(y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::showFrame(FrameState state) {
  // A minimized frame that was maximized is maximized again when it is restored.
  if (state.maximized) ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  if (state.minimized) ShowWindow(hwnd_, SW_SHOWMINIMIZED);
  if (!state.maximized && !state.minimized) {
    ShowWindow(hwnd_, IsZoomed(hwnd_) || IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
  }
  SetForegroundWindow(hwnd_);
  if (lastFocus_) SetFocus(lastFocus_);
  showDefaultLook();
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
    // request to close. With Ctrl held too it comes as a plain key.
    if ((msg.message == WM_SYSKEYDOWN || msg.message == WM_KEYDOWN) && msg.wParam == VK_F4) {
      std::uint32_t held = modifiersHeld();
      if (msg.lParam & (1 << 29)) held |= kAltKey;  // the key's own word that Alt was down
      auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(root, GWLP_USERDATA));
      if (window && window->closeKeyPressed(kF4Key | held)) return;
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

LRESULT Win32Window::route(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case DM_GETDEFID:
      // The window's own default, as a dialog box answers: Enter presses it when the focus is
      // not on a push button (a focused one is shown as the default and pressed itself).
      if (const int field = defaultButtonField()) {
        return MAKELRESULT(kFirstControlId + field, DC_HASDEFID);
      }
      return 0;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      const int field = fieldOf(header.hwndFrom);
      if (!field) break;
      return onNotify(field, header);
    }
    case kKeepSelectedRow:
      keepASelectedRow(static_cast<int>(wParam));
      return 0;
    case kShowDefaultLook:
      showDefaultLook();
      return 0;
    case WM_CLOSE:
      requestClose();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (const HWND focus = GetFocus(); focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_)) {
        SetFocus(lastFocus_);
        // A dialog that was over the window may have moved the default look.
        PostMessageA(hwnd_, kShowDefaultLook, 0, 0);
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
    showDefaultLook();
    PostMessageA(hwnd_, kShowDefaultLook, 0, 0);
  }
}

LRESULT Win32Window::onNotify(int field, const NMHDR& header) {
  Control& control = controls_[static_cast<std::size_t>(field - 1)];
  if (header.code == LVN_GETDISPINFOA || header.code == LVN_GETDISPINFOW) {
    if (control.model) control.model->displayInfo(header);
    return 0;
  }
  if (header.code == LVN_ODFINDITEMA || header.code == LVN_ODFINDITEMW) {
    return control.model ? control.model->findItem(header) : -1;
  }
  if (header.code == NM_SETFOCUS) {
    lastFocus_ = header.hwndFrom;
    showDefaultLook();
    PostMessageA(hwnd_, kShowDefaultLook, 0, 0);
  }
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    control.selection.noteChange(change);
    if ((change.uOldState & LVIS_SELECTED) && !(change.uNewState & LVIS_SELECTED)) {
      PostMessageA(hwnd_, kKeepSelectedRow, static_cast<WPARAM>(field), 0);
    }
  }
  return 0;
}

// The dialog manager sets these styles too, on its own focus moves; each call makes them what
// the core says, whatever they were left as.
void Win32Window::drawDefaultLook(int field, bool isDefault) {
  const HWND button = control(field);
  if (!button) return;
  const DWORD wanted = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if ((GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) != wanted) {
    SendMessageA(button, BM_SETSTYLE, BS_NOTIFY | wanted, TRUE);
  }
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

void Win32Window::focusControl(int field) {
  const HWND hwnd = control(field);
  if (!hwnd) return;
  lastFocus_ = hwnd;
  if (shown()) SetFocus(hwnd);
  showDefaultLook();
}

HWND Win32Window::rowTip(int field) const {
  if (field < 1 || field > static_cast<int>(controls_.size())) return nullptr;
  const RowTip* tip = controls_[static_cast<std::size_t>(field - 1)].tip.get();
  return tip ? tip->handle() : nullptr;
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
  if (control.model) control.model->sync(control.hwnd);
}

// --- the list ---------------------------------------------------------------------------------

void Win32Window::bindRows(int field, const RowSource* rows) {
  if (field < 1 || field > static_cast<int>(controls_.size())) return;
  Control& c = controls_[static_cast<std::size_t>(field - 1)];
  if (c.model) {
    c.model->setSource(rows);
    c.model->sync(c.hwnd);
  }
}

std::int32_t Win32Window::selectedRow(int field) const {
  const HWND list = control(field);
  if (!list || !controls_[static_cast<std::size_t>(field - 1)].model) return 0;
  return controls_[static_cast<std::size_t>(field - 1)].selection.selected(list) + 1;
}

std::int32_t Win32Window::listRowCount(int field) const {
  const HWND list = control(field);
  return list ? static_cast<std::int32_t>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

std::int32_t Win32Window::focusedRow(int field) const {
  const HWND list = control(field);
  if (!list) return 0;
  return static_cast<std::int32_t>(
             SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)) + 1;
}

void Win32Window::selectRow(int field, std::int32_t row) {
  if (const HWND list = control(field)) {
    controls_[static_cast<std::size_t>(field - 1)].selection.select(list, row - 1);
  }
}

void Win32Window::showRow(int field, std::int32_t row) {
  if (const HWND list = control(field)) {
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row - 1), FALSE);
  }
}

// --- geometry ---------------------------------------------------------------------------------

void Win32Window::placeFrame(int x, int y) {
  const PixelBox place = reachablePlace(hwnd_, x, y);
  SetWindowPos(hwnd_, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

PixelBox Win32Window::clientBox() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return PixelBox{0, 0, static_cast<int>(client.right), static_cast<int>(client.bottom)};
}

void Win32Window::resizeClient(int width, int height) {
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, frameStyle(definition()), FALSE, kFrameExStyle);
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

FrameState Win32Window::frameState() const {
  if (!hwnd_) return FrameState{};
  return FrameState{IsZoomed(hwnd_) != FALSE, IsIconic(hwnd_) != FALSE};
}

void Win32Window::changeState(StateChange change) {
  switch (change) {
    case StateChange::kMaximize: ShowWindow(hwnd_, SW_MAXIMIZE); break;
    case StateChange::kMinimize: ShowWindow(hwnd_, SW_MINIMIZE); break;
    case StateChange::kRestore:
      if (IsZoomed(hwnd_) || IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
      break;
  }
}

}  // namespace velto::ui::win32
