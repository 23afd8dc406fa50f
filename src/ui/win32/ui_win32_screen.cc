/*
 * Gathers the monitors' work areas through an enumeration callback, afresh on each call, and
 * checks a window's requested position against them at its present size.
 */
#include "ui/win32/ui_win32_screen.h"

namespace velto::ui::win32 {

namespace {

BOOL CALLBACK addWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  // GetMonitorInfoA fails unless the size is set first.
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    const RECT& r = info.rcWork;
    reinterpret_cast<std::vector<PixelBox>*>(areas)->push_back(
        PixelBox{r.left, r.top, r.right - r.left, r.bottom - r.top});
  }
  // TRUE keeps the enumeration going, even past a monitor whose query failed.
  return TRUE;
}

}  // namespace

std::vector<PixelBox> workAreas() {
  std::vector<PixelBox> areas;
  EnumDisplayMonitors(nullptr, nullptr, &addWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

PixelBox reachablePlace(HWND hwnd, int left, int top) {
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  // The title bar is what lies above the client area: caption and border.
  POINT client{0, 0};
  ClientToScreen(hwnd, &client);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // A frame top at 100 and a client top at 131 give a title bar of 31.
  return keepOnScreen(PixelBox{left, top, width, height}, client.y - frame.top, workAreas());
}

}  // namespace velto::ui::win32
