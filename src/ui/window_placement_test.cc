/*
 * Checks keepOnScreen with plain boxes, so no monitor or window system takes part. The first test
 * runs a table of frames against one, two or no work areas with a title bar of 20 pixels; the
 * second takes the title bar away.
 */
#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace velto::ui {
namespace {

// A 1280 x 1024 monitor with a task bar of 30 pixels, and a second one to its right, set lower.
constexpr PixelBox kLeft{0, 0, 1280, 994};
// Reaches from 1280 to 2560 across and from 100 to 1124 down, so a title bar at x 1500 and y 50
// lies in neither area.
constexpr PixelBox kRight{1280, 100, 1280, 1024};

PixelBox frameAt(int x, int y, int width = 400, int height = 300) {
  return PixelBox{x, y, width, height};
}

// PixelBox has no comparison; arrays compare as a whole and a failure prints all four numbers.
std::array<int, 4> at(const PixelBox& b) { return {b.x, b.y, b.width, b.height}; }

// Moved frames end flush with an edge: 1280 - 400 = 880 across, 994 - 300 = 694 down. The frame
// across both monitors covers 180 columns of the left and 220 of the right, so it goes to the
// right one.
TEST(WindowPlacementTest, MovedOnlyWhenTheTitleBarOrTheSizeIsOutOfEveryWorkArea) {
  struct Case {
    const char* what;
    PixelBox frame;
    std::vector<PixelBox> areas;
    PixelBox expected;
  } cases[] = {
      {"wholly on the screen", frameAt(100, 50), {kLeft}, frameAt(100, 50)},
      {"its lower part under the task bar, the title bar free", frameAt(100, 900), {kLeft},
       frameAt(100, 900)},
      {"stored on a wider screen", frameAt(1500, 50), {kLeft}, frameAt(880, 50)},
      {"the title bar's right end off the screen", frameAt(1000, 50), {kLeft}, frameAt(880, 50)},
      {"the title bar above the screen", frameAt(100, -10), {kLeft}, frameAt(100, 0)},
      {"the title bar under the task bar", frameAt(100, 980), {kLeft}, frameAt(100, 694)},
      {"far off to the upper left", frameAt(-5000, -5000), {kLeft}, frameAt(0, 0)},
      {"wider than the work area: its left end shown", frameAt(-50, 50, 1400), {kLeft},
       frameAt(0, 50, 1400)},
      {"higher than the work area: its title bar shown", frameAt(100, 200, 400, 1100), {kLeft},
       frameAt(100, 0, 400, 1100)},
      {"on the second monitor", frameAt(1500, 150), {kLeft, kRight}, frameAt(1500, 150)},
      {"above the second monitor's work area", frameAt(1500, 50), {kLeft, kRight},
       frameAt(1500, 100)},
      {"across both, mostly on the second", frameAt(1100, 150), {kLeft, kRight},
       frameAt(1280, 150)},
      {"beyond the second monitor", frameAt(3000, 500), {kLeft, kRight}, frameAt(2160, 500)},
      {"no monitor reported", frameAt(5000, 5000), {}, frameAt(5000, 5000)},
  };
  for (const Case& c : cases) {
    const PixelBox placed = keepOnScreen(c.frame, 20, c.areas);
    EXPECT_EQ(at(placed), at(c.expected)) << c.what;
  }
}

TEST(WindowPlacementTest, AFrameWithoutATitleBarIsTakenByItsTopRow) {
  // A title height of 0 counts as one row. At y -1 that row is off the screen; at 993 it is the
  // last row above 994, so the frame stays.
  EXPECT_EQ(at(keepOnScreen(frameAt(100, -1), 0, {kLeft})), at(frameAt(100, 0)));
  EXPECT_EQ(at(keepOnScreen(frameAt(100, 0), 0, {kLeft})), at(frameAt(100, 0)));
  EXPECT_EQ(at(keepOnScreen(frameAt(100, 993), 0, {kLeft})), at(frameAt(100, 993)));
}

}  // namespace
}  // namespace velto::ui
