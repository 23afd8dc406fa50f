// The Windows side of the window system: windows, message boxes, the file dialog, start-up.
#include "ui/win32/ui_win32.h"

// windows.h first, through the window's header.
#include "ui/win32/ui_win32_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velto::ui {

std::unique_ptr<Window> createWindow(const WindowDef& def) {
  return std::make_unique<win32::Win32Window>(def);
}

namespace win32 {

namespace {

HWND dialogOwner() {
  auto* window = dynamic_cast<Win32Window*>(currentWindow());
  return window ? window->handle() : nullptr;
}

// Long enough for any path the system can name (32,767 characters with the \\?\ form).
constexpr DWORD kPathRoom = 32768;

}  // namespace

namespace {

// The box being opened: the window it speaks for, whether it is a question, and the hook that
// readies it when it is activated. The system centres a message box on the screen, whatever
// its owner; and a box without a Cancel button takes no Escape and has no close box.
struct OpeningBox {
  HWND owner = nullptr;
  bool question = false;
  HHOOK hook = nullptr;
};
OpeningBox opening;

PixelBox boxOf(const RECT& r) { return PixelBox{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Where the core puts every box: over the window it speaks for, whole on the screen.
void placeBox(HWND box) {
  RECT frame, over;
  GetWindowRect(box, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(opening.owner ? opening.owner : box, MONITOR_DEFAULTTONEAREST),
                  &monitor);
  const PixelBox area = boxOf(monitor.rcWork);
  if (opening.owner) GetWindowRect(opening.owner, &over);
  const PixelBox at = centredOver(opening.owner ? boxOf(over) : area, frame.right - frame.left,
                                  frame.bottom - frame.top, area);
  SetWindowPos(box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A question's Escape (IDCANCEL from the dialog manager) and its close box answer No.
LRESULT CALLBACK questionProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR) {
  if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
    EndDialog(box, IDNO);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(box, &questionProcedure, id);
  return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK readyBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && opening.hook) {
    const HWND box = reinterpret_cast<HWND>(wParam);
    if (GetWindow(box, GW_OWNER) == opening.owner) {
      placeBox(box);
      if (opening.question) {
        SetWindowSubclass(box, &questionProcedure, 1, 0);
        EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
      }
      UnhookWindowsHookEx(opening.hook);
      opening.hook = nullptr;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// MessageBoxA owned by the current window, readied as above.
int runBox(std::string_view caption, std::string_view text, UINT type, bool question) {
  const std::string c(caption), t(text);
  opening = OpeningBox{dialogOwner(), question, nullptr};
  opening.hook = SetWindowsHookExA(WH_CBT, &readyBox, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxA(opening.owner, t.c_str(), c.c_str(), type);
  if (opening.hook) UnhookWindowsHookEx(opening.hook);
  opening = OpeningBox{};
  return answer;
}

}  // namespace

void Win32MessageBox::show(std::string_view caption, std::string_view text) {
  runBox(caption, text, MB_OK | MB_ICONEXCLAMATION, false);
}

bool Win32MessageBox::ask(std::string_view caption, std::string_view text) {
  return runBox(caption, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, true) == IDYES;
}

std::string Win32FileDialog::filter(const FileOpenRequest& request) {
  std::string result = request.filterDescription;
  result += '\0';
  result += request.filterPattern.empty() ? std::string("*.*") : request.filterPattern;
  result += '\0';
  result += '\0';
  return result;
}

std::string Win32FileDialog::openFile(const FileOpenRequest& request) {
  const std::string filterText = filter(request);
  std::vector<char> file(kPathRoom, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialogOwner();
  ofn.lpstrFilter = filterText.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = kPathRoom;
  ofn.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
  ofn.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_LONGNAMES | OFN_HIDEREADONLY | OFN_SHAREAWARE;
  if (request.mustExist) ofn.Flags |= OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameA(&ofn)) return {};
  return std::string(file.data());
}

}  // namespace win32

int runDesktop(int argc, char** argv, int (*body)(const std::vector<std::string>& arguments)) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  win32::Win32MessageBox boxes;
  win32::Win32FileDialog dialog;
  const DesktopDialogs installed(boxes, dialog);
  return body(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

void tellOutsideWindows(std::string_view caption, std::string_view text, bool problem) {
  // A windows program gets standard handles only when its starter hands it some (a pipe, a
  // file): a console it was started from must be joined, and then written through CONOUT$.
  HANDLE out = GetStdHandle(problem ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  bool joined = false;
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    joined = true;
    out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
  }
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    const std::string c(caption), t(text);
    MessageBoxA(nullptr, t.c_str(), c.c_str(),
                MB_OK | (problem ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
    return;
  }
  std::string lines;
  for (const char ch : text) {
    if (ch == '\n') lines += '\r';
    lines += ch;
  }
  DWORD written = 0;
  WriteFile(out, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
  if (joined) {
    CloseHandle(out);
    FreeConsole();
  }
}

}  // namespace velto::ui
