// The monitors as the Win32 window system reports them, for placing windows.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/window_placement.h"

namespace velto::ui::win32 {

// The work area of every monitor (the screen without the task bar and docked bars).
std::vector<PixelBox> workAreas();

// Where the frame of `hwnd` goes when it is asked to move its top left corner to (left, top):
// there, unless that would leave it out of reach (see keepOnScreen).
PixelBox reachablePlace(HWND hwnd, int left, int top);

}  // namespace velto::ui::win32
