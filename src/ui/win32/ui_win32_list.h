// What the window asks of a report-view ListView beyond the messages themselves.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace velto::ui::win32 {

// Gives the last column of `list` what the others leave of its visible width: beside the
// vertical scroll bar when its rows need one, the whole width when they do not, so that the
// list never has a horizontal bar. The ListView in report view has no reliable way to do
// without the vertical bar (LVS_NOSCROLL is not for report views), so it keeps it. Does
// nothing when the width is right already.
void fitLastColumn(HWND list);

}  // namespace velto::ui::win32
