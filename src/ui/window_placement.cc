#include "ui/window_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velto::ui {

namespace {

bool contains(const ScreenRect& area, const ScreenRect& r) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
         r.bottom <= area.bottom;
}

std::int64_t overlap(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t across = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return across > 0 && down > 0 ? across * down : 0;
}

// How far apart two rectangles lie, squared; 0 when they touch or overlap.
std::int64_t gap(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t across = std::max({0, b.left - a.right, a.left - b.right});
  const std::int64_t down = std::max({0, b.top - a.bottom, a.top - b.bottom});
  return across * across + down * down;
}

const ScreenRect& nearest(const ScreenRect& frame, const std::vector<ScreenRect>& areas) {
  const ScreenRect* best = &areas.front();
  std::int64_t bestOverlap = -1, bestGap = std::numeric_limits<std::int64_t>::max();
  for (const ScreenRect& area : areas) {
    const std::int64_t o = overlap(frame, area), g = gap(frame, area);
    if (o > bestOverlap || (o == 0 && bestOverlap == 0 && g < bestGap)) {
      best = &area;
      bestOverlap = o;
      bestGap = g;
    }
  }
  return *best;
}

// The start of a span of `length` moved as little as possible into [low, high); its low end
// wins when it does not fit.
int pulledInto(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

ScreenRect keepOnScreen(const ScreenRect& frame, int titleHeight,
                        const std::vector<ScreenRect>& workAreas) {
  if (workAreas.empty()) return frame;
  // A frame without decoration (or one the system has not measured yet) still has a row of
  // pixels to be taken by.
  const ScreenRect title{frame.left, frame.top, frame.right,
                         frame.top + std::clamp(titleHeight, 1, std::max(1, frame.height()))};
  for (const ScreenRect& area : workAreas) {
    if (contains(area, title) && frame.width() <= area.width() &&
        frame.height() <= area.height()) {
      return frame;
    }
  }
  const ScreenRect& area = nearest(frame, workAreas);
  const int left = pulledInto(frame.left, frame.width(), area.left, area.right);
  const int top = pulledInto(frame.top, frame.height(), area.top, area.bottom);
  return ScreenRect{left, top, left + frame.width(), top + frame.height()};
}

}  // namespace velto::ui
