#include "ui/window_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velto::ui {

namespace {

int right(const PixelBox& b) { return b.x + b.width; }
int bottom(const PixelBox& b) { return b.y + b.height; }

bool contains(const PixelBox& area, const PixelBox& b) {
  return b.x >= area.x && b.y >= area.y && right(b) <= right(area) && bottom(b) <= bottom(area);
}

std::int64_t overlap(const PixelBox& a, const PixelBox& b) {
  const std::int64_t across = std::min(right(a), right(b)) - std::max(a.x, b.x);
  const std::int64_t down = std::min(bottom(a), bottom(b)) - std::max(a.y, b.y);
  return across > 0 && down > 0 ? across * down : 0;
}

// How far apart two boxes lie, squared; 0 when they touch or overlap.
std::int64_t gap(const PixelBox& a, const PixelBox& b) {
  const std::int64_t across = std::max({0, b.x - right(a), a.x - right(b)});
  const std::int64_t down = std::max({0, b.y - bottom(a), a.y - bottom(b)});
  return across * across + down * down;
}

const PixelBox& nearest(const PixelBox& frame, const std::vector<PixelBox>& areas) {
  const PixelBox* best = &areas.front();
  std::int64_t bestOverlap = -1, bestGap = std::numeric_limits<std::int64_t>::max();
  for (const PixelBox& area : areas) {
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

PixelBox keepOnScreen(const PixelBox& frame, int titleHeight,
                      const std::vector<PixelBox>& workAreas) {
  if (workAreas.empty()) return frame;
  // A frame without decoration (or one the system has not measured yet) still has a row of
  // pixels to be taken by.
  const PixelBox title{frame.x, frame.y, frame.width,
                       std::clamp(titleHeight, 1, std::max(1, frame.height))};
  for (const PixelBox& area : workAreas) {
    if (contains(area, title) && frame.width <= area.width && frame.height <= area.height) {
      return frame;
    }
  }
  const PixelBox& area = nearest(frame, workAreas);
  return PixelBox{pulledInto(frame.x, frame.width, area.x, right(area)),
                  pulledInto(frame.y, frame.height, area.y, bottom(area)), frame.width,
                  frame.height};
}

}  // namespace velto::ui
