#include "ui/win32/ui_win32_screen.h"

namespace velto::ui::win32 {

namespace {

BOOL CALLBACK addWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    const RECT& r = info.rcWork;
    reinterpret_cast<std::vector<ScreenRect>*>(areas)->push_back(
        ScreenRect{r.left, r.top, r.right, r.bottom});
  }
  return TRUE;
}

}  // namespace

std::vector<ScreenRect> workAreas() {
  std::vector<ScreenRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, &addWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

ScreenRect reachablePlace(HWND hwnd, int left, int top) {
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  // The title bar is what lies above the client area: caption and border.
  POINT client{0, 0};
  ClientToScreen(hwnd, &client);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  return keepOnScreen(ScreenRect{left, top, left + width, top + height}, client.y - frame.top,
                      workAreas());
}

}  // namespace velto::ui::win32
