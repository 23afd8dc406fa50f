// Where a window may open: a place stored on a wider screen, on a monitor that is gone or at
// another DPI must not leave the window where nobody can reach it. Screen pixels; the window
// systems report their monitors' work areas and move the window.
#pragma once

#include <vector>

#include "ui/window_geometry.h"

namespace velto::ui {

// The frame `frame`, whose title bar is the top `titleHeight` pixels of it, as it may open
// among monitors with the work areas `workAreas`. Unchanged while the title bar lies wholly in
// one work area and the frame is no larger than that area; otherwise moved, and only as far
// as needed, into the work area nearest to it (the one it overlaps most, else the closest),
// its top left corner first when it is larger than the area. Unchanged without work areas.
PixelBox keepOnScreen(const PixelBox& frame, int titleHeight,
                      const std::vector<PixelBox>& workAreas);

}  // namespace velto::ui
