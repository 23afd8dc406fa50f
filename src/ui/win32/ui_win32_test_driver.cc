// The test driver on Win32: input posted to the controls as the system would deliver it, then
// handled by the window's own message loop before the call returns.
#include "ui/win32/ui_win32_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/dialog_deadline_testing.h"
#include "ui/test_driver.h"
#include "ui/win32/ui_win32.h"

namespace velto::ui::testing {

namespace {

using win32::Win32Window;

// A tip shows after the system's pause (half a second); a row without one shows none at all.
constexpr std::chrono::seconds kTipShowsWithin{3};
constexpr int kTipAttempts = 3;

Win32Window& winWindow(Window& w) { return dynamic_cast<Win32Window&>(w); }

std::string windowText(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(hwnd, text.data(), length + 1)));
  return text;
}

LPARAM centreOf(const RECT& r) {
  return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

RECT rowRect(HWND list, std::int32_t row) {
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row - 1), FALSE);
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
  return r;
}

// The width of an icon's image, 0 without one.
int iconWidth(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// Input for `target` handed to the window loop's own handling at once. Posted instead, it
// would wait in the queue behind what the system sends meanwhile; another program taking the
// foreground there (as Wine's test programs running together do) leaves the window without a
// focus by the time it is handled: Tab, say, would then go to the first control, and a button
// that lost the focus between its press and its release takes the press back.
void handOver(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{target, message, wParam, lParam, GetTickCount(), {}};
  GetCursorPos(&msg.pt);
  Win32Window::handleMessage(msg);
}

// The system hands no mouse input to a window that is disabled, nor to its controls; a
// posted message would reach them all the same, so the driver leaves it out.
bool takesMouse(HWND control) {
  return IsWindowEnabled(control) && IsWindowEnabled(GetAncestor(control, GA_ROOT));
}

struct DialogSearch {
  const std::function<bool(HWND)>* wanted;
  HWND found = nullptr;
};

BOOL CALLBACK matchDialog(HWND hwnd, LPARAM to) {
  auto& search = *reinterpret_cast<DialogSearch*>(to);
  char name[16] = {};
  GetClassNameA(hwnd, name, sizeof name);
  if (IsWindowVisible(hwnd) && std::string_view(name) == "#32770" && (*search.wanted)(hwnd)) {
    search.found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The shown dialog of this thread (class #32770) that `wanted` takes, null when none is.
HWND shownDialog(const std::function<bool(HWND)>& wanted) {
  DialogSearch search{&wanted};
  EnumThreadWindows(GetCurrentThreadId(), &matchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits for a dialog from a thread timer, which the dialog's own loop runs too, within the
// deadlines of DialogDeadline; a dialog given up on is cancelled.
class DialogWatch {
 public:
  using Find = DialogDeadline<HWND>::Find;
  using Act = DialogDeadline<HWND>::Act;

  ~DialogWatch() { stop(); }

  void start(std::string what, Find find, Act act) {
    stop();
    deadline_.start(std::move(what), std::move(find), std::move(act));
    timer_ = SetTimer(nullptr, 0, 10, &DialogWatch::onTimer);
    watches()[timer_] = this;
  }
  void stop() {
    if (!timer_) return;
    KillTimer(nullptr, timer_);
    watches().erase(timer_);
    timer_ = 0;
  }

 private:
  static std::map<UINT_PTR, DialogWatch*>& watches() {
    static std::map<UINT_PTR, DialogWatch*> all;
    return all;
  }
  static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = watches().find(id);
    if (found == watches().end()) return;
    found->second->deadline_.look(
        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
  }

  DialogDeadline<HWND> deadline_;
  UINT_PTR timer_ = 0;
};

// A message box's text is its static control 0xFFFF.
constexpr int kBoxText = 0xFFFF;

std::string ownerTitle(HWND box) {
  const HWND owner = GetWindow(box, GW_OWNER);
  return owner ? windowText(owner) : std::string();
}

Point centreOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class Win32Driver : public Driver {
 public:
  void start() override {
    static const bool started = [] {
      INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
      return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)started;
  }

  void click(Window& w, int field) override {
    Win32Window& win = winWindow(w);
    const HWND button = win.control(field);
    if (!takesMouse(button)) return;
    RECT r;
    GetClientRect(button, &r);
    // What came before the click is handled before it, as a queue would have it.
    win.processPending();
    handOver(button, WM_LBUTTONDOWN, MK_LBUTTON, centreOf(r));
    handOver(button, WM_LBUTTONUP, 0, centreOf(r));
    win.processPending();
  }

  // A list follows its press with a loop of its own that waits for the release: its clicks
  // go through the queue.
  void clickRow(Window& w, int field, std::int32_t row) override {
    Win32Window& win = winWindow(w);
    const HWND list = win.control(field);
    if (!takesMouse(list)) return;
    const LPARAM at = centreOf(rowRect(list, row));
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    win.processPending();
  }

  void doubleClickRow(Window& w, int field, std::int32_t row, std::uint32_t held) override {
    Win32Window& win = winWindow(w);
    const HWND list = win.control(field);
    if (!takesMouse(list)) return;
    WPARAM keys = MK_LBUTTON;
    if (held & kShiftKey) keys |= MK_SHIFT;
    if (held & kCtrlKey) keys |= MK_CONTROL;
    // Alt is not among a mouse message's keys: the list asks the keyboard's state for it.
    BYTE state[256], before[256];
    GetKeyboardState(before);
    GetKeyboardState(state);
    state[VK_MENU] = (held & kAltKey) ? 0x80 : 0;
    SetKeyboardState(state);
    PostMessageA(list, WM_LBUTTONDBLCLK, keys, centreOf(rowRect(list, row)));
    PostMessageA(list, WM_LBUTTONUP, keys & ~static_cast<WPARAM>(MK_LBUTTON),
                 centreOf(rowRect(list, row)));
    win.processPending();
    SetKeyboardState(before);
  }

  void key(Window& w, Key key) override {
    Win32Window& win = winWindow(w);
    const HWND target = keyboardTarget(win);
    if (!target) return;
    WPARAM vk = VK_TAB;
    switch (key) {
      case Key::kTab: vk = VK_TAB; break;
      case Key::kEnter: vk = VK_RETURN; break;
      case Key::kEscape: vk = VK_ESCAPE; break;
      case Key::kAltF4: vk = VK_F4; break;
      case Key::kSpace: vk = VK_SPACE; break;
      case Key::kUp: vk = VK_UP; break;
      case Key::kDown: vk = VK_DOWN; break;
      case Key::kPageUp: vk = VK_PRIOR; break;
      case Key::kPageDown: vk = VK_NEXT; break;
      case Key::kHome: vk = VK_HOME; break;
      case Key::kEnd: vk = VK_END; break;
    }
    // The window's loop translates the key into its character, as for a real key.
    if (key == Key::kAltF4) {
      handOver(target, WM_SYSKEYDOWN, vk, 1 << 29);
      handOver(target, WM_SYSKEYUP, vk, (1 << 29) | (3u << 30));
    } else {
      handOver(target, WM_KEYDOWN, vk, 1);
      handOver(target, WM_KEYUP, vk, 1 | (3u << 30));
    }
    win.processPending();
  }

  // The characters a keyboard's keys make, to the focused control through the window's loop.
  void type(Window& w, const std::string& letters) override {
    Win32Window& win = winWindow(w);
    const HWND target = keyboardTarget(win);
    if (!target) return;
    for (const char c : letters) {
      handOver(target, WM_CHAR, static_cast<unsigned char>(c), 1);
      win.processPending();
    }
  }

  void askToClose(Window& w) override {
    PostMessageA(winWindow(w).handle(), WM_CLOSE, 0, 0);
    winWindow(w).processPending();
  }

  void paintPending(Window& w) override {
    RedrawWindow(winWindow(w).handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }

  std::string title(Window& w) override { return windowText(winWindow(w).handle()); }
  bool shown(Window& w) override { return IsWindowVisible(winWindow(w).handle()) != FALSE; }
  bool ownedBy(Window& w, Window& owner) override {
    return GetWindow(winWindow(w).handle(), GW_OWNER) == winWindow(owner).handle();
  }
  bool hasProgramIcon(Window& w) override {
    const HWND frame = winWindow(w).handle();
    const auto large = reinterpret_cast<HICON>(GetClassLongPtrA(frame, GCLP_HICON));
    const auto small = reinterpret_cast<HICON>(GetClassLongPtrA(frame, GCLP_HICONSM));
    return iconWidth(large) == GetSystemMetrics(SM_CXICON) &&
           iconWidth(small) == GetSystemMetrics(SM_CXSMICON);
  }
  std::string text(Window& w, int field) override {
    return windowText(winWindow(w).control(field));
  }
  bool isDefaultButton(Window& w, int field) override {
    // As the dialog manager asks the window when Enter comes with the focus on no push button.
    Win32Window& win = winWindow(w);
    const LRESULT id = SendMessageA(win.handle(), DM_GETDEFID, 0, 0);
    return HIWORD(id) == DC_HASDEFID && field != 0 &&
           GetDlgItem(win.handle(), LOWORD(id)) == win.control(field);
  }
  bool looksDefault(Window& w, int field) override {
    return (GetWindowLongA(winWindow(w).control(field), GWL_STYLE) & BS_TYPEMASK) ==
           BS_DEFPUSHBUTTON;
  }
  std::string heading(Window& w, int field, int column) override {
    char text[256] = {};
    LVCOLUMNA lvc{};
    lvc.mask = LVCF_TEXT;
    lvc.pszText = text;
    lvc.cchTextMax = sizeof text;
    SendMessageA(winWindow(w).control(field), LVM_GETCOLUMNA, static_cast<WPARAM>(column - 1),
                 reinterpret_cast<LPARAM>(&lvc));
    return text;
  }
  int columnWidth(Window& w, int field, int column) override {
    return static_cast<int>(SendMessageA(winWindow(w).control(field), LVM_GETCOLUMNWIDTH,
                                         static_cast<WPARAM>(column - 1), 0));
  }
  std::int32_t rowCount(Window& w, int field) override {
    return static_cast<std::int32_t>(
        SendMessageA(winWindow(w).control(field), LVM_GETITEMCOUNT, 0, 0));
  }
  std::string cell(Window& w, int field, std::int32_t row, int column) override {
    char text[2048] = {};
    LVITEMA item{};
    item.iSubItem = column - 1;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(winWindow(w).control(field), LVM_GETITEMTEXTA, static_cast<WPARAM>(row - 1),
                 reinterpret_cast<LPARAM>(&item));
    return text;
  }
  // The pointer onto the row, as a user moves it there, and the list's own tip once it shows.
  // The pointer and the top of the screen are shared with whatever else runs on the display
  // (other test programs): the window stays on top meanwhile, and a rest that another program
  // spoilt is tried again.
  std::string tooltip(Window& w, int field, std::int32_t row) override {
    Win32Window& win = winWindow(w);
    const HWND list = win.control(field), tip = win.rowTip(field);
    if (!list || !tip) return {};
    SetWindowPos(win.handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    std::string text;
    for (int attempt = 0; attempt < kTipAttempts && text.empty(); ++attempt) {
      text = restOnRow(win, list, tip, row);
    }
    SetWindowPos(win.handle(), HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return text;
  }
  Box box(Window& w, int field) override {
    RECT r;
    GetWindowRect(winWindow(w).control(field), &r);
    MapWindowPoints(nullptr, winWindow(w).handle(), reinterpret_cast<POINT*>(&r), 2);
    return Box{r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  int textWidth(Window& w, int field, const std::string& text) override {
    const HWND control = winWindow(w).control(field);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
  }
  Box client(Window& w) override {
    RECT r;
    GetClientRect(winWindow(w).handle(), &r);
    return Box{0, 0, r.right, r.bottom};
  }
  DialogUnits units(Window& w) override { return winWindow(w).units(); }
  Point frameCentre(Window& w) override {
    RECT r;
    GetWindowRect(winWindow(w).handle(), &r);
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The system knows a frame before it is shown.
  Point centringSlack(Window&) override { return Point{}; }
  Point frameOrigin(Window& w) override {
    RECT r;
    GetWindowRect(winWindow(w).handle(), &r);
    return Point{r.left, r.top};
  }
  Box frame(Window& w) override {
    RECT r;
    GetWindowRect(winWindow(w).handle(), &r);
    return Box{r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  Box workArea(Window& w) override {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(winWindow(w).handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& r = monitor.rcWork;
    return Box{r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  void useDesktopFileDialog() override {
    static win32::Win32FileDialog dialog;
    setFileDialog(&dialog);
  }
  void answerNextFileDialog(const std::string& path) override {
    seen_ = FileDialogSeen{};
    fileWatch_.start("the file dialog", [] { return shownDialog([](HWND) { return true; }); },
                     [this, path](HWND dialog) { return typeName(dialog, path); });
  }
  FileDialogSeen fileDialogSeen() override {
    fileWatch_.stop();
    return seen_;
  }
  void answerNextMessageBox() override {
    boxSeen_ = MessageBoxSeen{};
    // A box with OK alone, not a question.
    boxWatch_.start(
        "the message box",
        [] {
          return shownDialog([](HWND d) { return GetDlgItem(d, kBoxText) && GetDlgItem(d, IDOK); });
        },
        [this](HWND box) { return pressOk(box); });
  }
  MessageBoxSeen messageBoxSeen() override {
    boxWatch_.stop();
    return boxSeen_;
  }
  Point screenCentre() override {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& r = monitor.rcWork;
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  ui::MessageBoxes* useDesktopMessageBoxes() override {
    static win32::Win32MessageBox boxes;
    return setMessageBoxes(&boxes);
  }
  void answerNextQuestion(Answer answer) override {
    question_ = QuestionSeen{};
    questionWatch_.start("the question", [] { return shownDialog([](HWND) { return true; }); },
                         [this, answer](HWND box) { return answerQuestion(box, answer); });
  }
  QuestionSeen questionSeen() override {
    questionWatch_.stop();
    return question_;
  }

 private:
  // Where a key for `win` goes: its focused control, or the window itself. A disabled window
  // never has the keyboard (null); an enabled one is made the active one first, as a user does
  // by clicking it (other programs' windows may have taken it meanwhile), once what came
  // before the key is handled, as a queue would have it.
  static HWND keyboardTarget(Win32Window& win) {
    if (!IsWindowEnabled(win.handle())) return nullptr;
    win.processPending();
    SetActiveWindow(win.handle());
    HWND target = GetFocus();
    if (!target || GetAncestor(target, GA_ROOT) != win.handle()) {
      target = win.control(win.focusedField());
      if (target) SetFocus(target);
    }
    return target ? target : win.handle();
  }

  // The tip's text once the pointer has rested on `row` long enough; empty when none shows.
  static std::string restOnRow(Win32Window& win, HWND list, HWND tip, std::int32_t row) {
    win.processPending();
    // From outside the rows, so that the tip starts afresh over this one.
    handOver(list, WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1));
    const RECT r = rowRect(list, row);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const LPARAM client = MAKELPARAM(at.x, at.y);
    ClientToScreen(list, &at);
    SetCursorPos(at.x, at.y);
    handOver(list, WM_MOUSEMOVE, 0, client);
    const auto giveUp = std::chrono::steady_clock::now() + kTipShowsWithin;
    while (!IsWindowVisible(tip) && std::chrono::steady_clock::now() < giveUp) {
      win.processPending();
      Sleep(10);
    }
    if (!IsWindowVisible(tip)) return {};
    // The tip's lines as the program gave them: the list ends them with CR LF for the tip.
    std::string text = windowText(tip);
    for (std::size_t cr; (cr = text.find("\r\n")) != std::string::npos;) text.erase(cr, 1);
    return text;
  }

  // What a box shows, from its child windows: the text, the icon, the buttons left to right.
  struct BoxChildren {
    std::string text;
    HICON icon = nullptr;
    std::vector<std::pair<int, HWND>> buttons;  // by their left edge
  };
  static BOOL CALLBACK readChild(HWND hwnd, LPARAM to) {
    auto& seen = *reinterpret_cast<BoxChildren*>(to);
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    const std::string_view kind(name);
    if (kind == "Button") {
      RECT r{};
      GetWindowRect(hwnd, &r);
      seen.buttons.emplace_back(r.left, hwnd);
    } else if (kind == "Static") {
      if ((GetWindowLongA(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        seen.icon = reinterpret_cast<HICON>(SendMessageA(hwnd, STM_GETICON, 0, 0));
      } else if (GetWindowTextLengthA(hwnd) > 0) {
        seen.text = windowText(hwnd);
      }
    }
    return TRUE;
  }

  static std::string withoutMnemonic(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
  }

  bool answerQuestion(HWND box, Answer answer) {
    BoxChildren seen;
    EnumChildWindows(box, &Win32Driver::readChild, reinterpret_cast<LPARAM>(&seen));
    if (seen.buttons.empty()) return false;  // still being built
    std::sort(seen.buttons.begin(), seen.buttons.end());
    question_.title = windowText(box);
    question_.text = seen.text;
    // The system's icons are shared: the box shows the very one LoadIcon gives.
    question_.questionIcon = seen.icon && seen.icon == LoadIconA(nullptr, IDI_QUESTION);
    question_.ownerTitle = ownerTitle(box);
    question_.centre = centreOf(box);
    HWND button = nullptr;
    for (const auto& [left, b] : seen.buttons) {
      question_.buttons.push_back(withoutMnemonic(windowText(b)));
      // The one Enter presses wears the default frame.
      if ((GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        question_.defaultButton = question_.buttons.back();
      }
      if (GetDlgCtrlID(b) == (answer == Answer::kYes ? IDYES : IDNO)) button = b;
    }
    switch (answer) {
      case Answer::kYes:
      case Answer::kNo:
        if (!button) return true;  // unanswered: the watch closes the box in a while
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        break;
      case Answer::kEscape: {
        // To the focused button, through the box's own loop and its dialog manager.
        const HWND focus = GetFocus();
        const HWND target = focus && IsChild(box, focus) ? focus : box;
        PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageA(target, WM_KEYUP, VK_ESCAPE, 1 | (3u << 30));
        break;
      }
      case Answer::kCloseBox:
        // What a click on the close box sends, which a greyed one does not.
        if (GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) {
          return true;  // unanswered
        }
        PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    question_.answered = true;
    return true;
  }

  bool pressOk(HWND box) {
    boxSeen_.caption = windowText(box);
    boxSeen_.text = windowText(GetDlgItem(box, kBoxText));
    boxSeen_.ownerTitle = ownerTitle(box);
    boxSeen_.centre = centreOf(box);
    boxSeen_.answered = true;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return true;
  }

  bool typeName(HWND dialog, const std::string& path) {
    // The file name box of the Explorer-style dialog: a combo box (cmb13) or, in older
    // layouts, an edit (edt1).
    constexpr int kNameCombo = 0x47c, kNameEdit = 0x480, kFilterCombo = 0x470;
    if (!GetDlgItem(dialog, kNameCombo) && !GetDlgItem(dialog, kNameEdit)) return false;
    seen_.title = windowText(dialog);
    seen_.filter = windowText(GetDlgItem(dialog, kFilterCombo));
    char folder[MAX_PATH * 4] = {};
    SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    seen_.folder = folder;
    SendMessageA(dialog, CDM_SETCONTROLTEXT, kNameCombo, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    seen_.answered = true;
    return true;
  }

  DialogWatch fileWatch_, boxWatch_, questionWatch_;
  FileDialogSeen seen_;
  MessageBoxSeen boxSeen_;
  QuestionSeen question_;
};

}  // namespace

Driver& driver() {
  static Win32Driver instance;
  return instance;
}

}  // namespace velto::ui::testing
