#include "ui/window_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/window_testing.h"

namespace velto::ui {
namespace {

using namespace velto::ui::testing;  // the test window and its fields

// A window system with no toolkit: it writes down every step the core asks of it, and its
// "input" is whatever the test scripted for the next wait.
class FakeWindow final : public WindowCore {
 public:
  explicit FakeWindow(const WindowDef& def) : WindowCore(def) {}
  ~FakeWindow() override { close(); }

  std::vector<std::string> steps;
  // Runs at each wait, as the user's input would; an empty script ends the program, so that a
  // test that waits for input nobody gives fails instead of hanging.
  std::vector<std::function<void(FakeWindow&)>> inputs;
  PixelBox area{0, 0, 1280, 1024};
  PixelBox frame{5, 7, 301, 150};
  Window* attachedTo = nullptr;

  void select(int) override {}
  int focusedField() const override { return 0; }
  void bindRows(int, const RowSource*) override {}
  std::int32_t selectedRow(int) const override { return 0; }
  bool maximized() const override { return false; }
  bool minimized() const override { return false; }
  void position(std::int32_t* x, std::int32_t* y) const override { *x = frame.x, *y = frame.y; }
  void size(std::int32_t* width, std::int32_t* height) const override {
    *width = frame.width, *height = frame.height;
  }
  void setPosition(std::int32_t, std::int32_t) override {}
  void setSize(std::int32_t, std::int32_t) override {}
  void maximize() override {}
  void minimize() override {}
  void restore() override {}

  using WindowCore::programEnding;

 private:
  void attach(Window* owner) override {
    attachedTo = owner;
    steps.push_back("attach");
  }
  void detach() override { steps.push_back("detach"); }
  PixelBox workArea() const override { return area; }
  PixelBox frameBox() const override { return frame; }
  void moveFrame(int x, int y) override {
    frame.x = x, frame.y = y;
    steps.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void showFrame() override { steps.push_back("show"); }
  void handlePending() override { steps.push_back("pending"); }
  void waitForInput() override {
    steps.push_back("wait");
    if (inputs.empty()) {
      programEnding();
      return;
    }
    auto input = std::move(inputs.front());
    inputs.erase(inputs.begin());
    input(*this);
  }
  void wake() override { steps.push_back("wake"); }
  void paintShown() override { steps.push_back("paint"); }
  void drawString(int field, const std::string& text) override {
    steps.push_back("string " + std::to_string(field) + " " + text);
  }
  void drawList(int field) override { steps.push_back("list " + std::to_string(field)); }
};

class WindowCoreTest : public ::testing::Test {
 protected:
  void TearDown() override { setIdleHook(nullptr); }

  FakeWindow window{testWindow([this] { return std::to_string(count); })};
  int count = 0;
};

std::vector<EventKind> kindsOf(const std::vector<Event>& events) {
  std::vector<EventKind> kinds;
  for (const Event& e : events) kinds.push_back(e.kind);
  return kinds;
}

TEST(CentredInTest, PutsTheFrameInTheMiddleOfTheArea) {
  struct Case {
    PixelBox area;
    int width, height;
    int x, y;
  };
  const Case cases[] = {
      {{0, 0, 1280, 1024}, 382, 172, 449, 426},
      {{0, 0, 1280, 1024}, 381, 171, 449, 426},       // odd sizes round towards the top left
      {{1280, 30, 1024, 738}, 200, 100, 1692, 349},   // a second monitor, a task bar on top
      {{-1024, 0, 1024, 768}, 300, 200, -662, 284},  // a monitor left of the primary one
      {{0, 0, 640, 480}, 800, 600, -80, -60},         // larger than the area: centred all the same
  };
  for (const Case& c : cases) {
    const PixelBox at = centredIn(c.area, c.width, c.height);
    EXPECT_EQ(at.x, c.x) << c.area.x << "," << c.area.width << " " << c.width;
    EXPECT_EQ(at.y, c.y) << c.area.y << "," << c.area.height << " " << c.height;
    EXPECT_EQ(at.width, c.width);
    EXPECT_EQ(at.height, c.height);
  }
}

TEST_F(WindowCoreTest, OpeningCentresAndQueuesTheOpenEventButShowsOnlyAtTheFirstWait) {
  FakeWindow owner(testWindow(nullptr));
  owner.open(nullptr);
  window.open(&owner);
  EXPECT_TRUE(window.isOpen());
  EXPECT_EQ(window.attachedTo, &owner);
  EXPECT_EQ(currentWindow(), &window);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"attach", "move 489,437"}));
  EXPECT_TRUE(window.hasEvent());

  window.steps.clear();
  EXPECT_EQ(window.nextEvent().kind, EventKind::kOpenWindow);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"show"})) << "an event was queued: no wait";
  window.nextEvent();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"show", "wait", "wake"}))
      << "shown once only";

  window.open(&owner);
  EXPECT_FALSE(window.hasEvent()) << "opening an open window does nothing";
}

TEST_F(WindowCoreTest, EventsComeInTheOrderTheyHappenedAndInputWaitsOnlyWhenNoneIsQueued) {
  window.open(nullptr);
  window.post(Event{EventKind::kAccepted, kFirst, 0});
  window.inputs.push_back([](FakeWindow& w) {
    w.post(Event{EventKind::kAccepted, kDefault, 0});
    w.requestClose();
  });
  std::vector<Event> events;
  for (int i = 0; i < 4; ++i) events.push_back(window.nextEvent());
  EXPECT_EQ(kindsOf(events),
            (std::vector<EventKind>{EventKind::kOpenWindow, EventKind::kAccepted,
                                    EventKind::kAccepted, EventKind::kCloseWindow}));
  EXPECT_EQ(events[1].field, kFirst);
  EXPECT_EQ(events[2].field, kDefault);
  EXPECT_EQ(std::count(window.steps.begin(), window.steps.end(), "wait"), 1);
  EXPECT_EQ(std::count(window.steps.begin(), window.steps.end(), "wake"), 3)
      << "every queued event ends a wait in progress";
}

TEST_F(WindowCoreTest, ClosingDropsWhatIsQueuedAndAClosedWindowOnlyAnswersClose) {
  FakeWindow other(testWindow(nullptr));
  other.open(nullptr);
  window.open(&other);
  window.post(Event{EventKind::kAccepted, kFirst, 0});
  window.close();
  EXPECT_FALSE(window.isOpen());
  EXPECT_FALSE(window.hasEvent());
  EXPECT_EQ(currentWindow(), &other);
  EXPECT_EQ(window.steps.back(), "wake") << "a wait in progress sees the window closed";
  EXPECT_EQ(std::count(window.steps.begin(), window.steps.end(), "detach"), 1);

  window.post(Event{EventKind::kAccepted, kFirst, 0});
  EXPECT_FALSE(window.hasEvent()) << "events of a closed window are lost";
  window.steps.clear();
  EXPECT_EQ(window.nextEvent().kind, EventKind::kCloseWindow);
  EXPECT_TRUE(window.steps.empty()) << "neither shown nor waited for";
  window.close();
  EXPECT_TRUE(window.steps.empty()) << "closing a closed window does nothing";
}

TEST_F(WindowCoreTest, TheIdleHookRunsWhileTheQueueIsEmptyAndTheToolkitsInputIsHandledAfter) {
  window.open(nullptr);
  window.nextEvent();
  int calls = 0;
  setIdleHook([&calls](Window& w) {
    if (++calls == 3) w.post(Event{EventKind::kAccepted, kFirst, 0});
  });
  window.steps.clear();
  const Event event = window.nextEvent();
  EXPECT_EQ(event.kind, EventKind::kAccepted);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"pending", "pending", "wake", "pending"}))
      << "the hook takes the place of the wait";

  setIdleHook([](Window& w) { w.close(); });
  EXPECT_EQ(window.nextEvent().kind, EventKind::kCloseWindow) << "a hook may close the window";
}

TEST_F(WindowCoreTest, AnEndingProgramClosesTheWindowAndNoWaitStartsAgain) {
  window.open(nullptr);
  window.nextEvent();
  window.programEnding();
  EXPECT_EQ(window.nextEvent().kind, EventKind::kCloseWindow);
  window.steps.clear();
  EXPECT_EQ(window.nextEvent().kind, EventKind::kCloseWindow);
  EXPECT_TRUE(window.steps.empty());
}

TEST_F(WindowCoreTest, OnlyArmedAlertKeysOfTheControlRaiseTheirEvent) {
  window.open(nullptr);
  window.nextEvent();
  EXPECT_FALSE(window.alertKeyPressed(kList, kMouseLeft2)) << "not armed yet";
  window.armAlertKeys();
  EXPECT_FALSE(window.alertKeyPressed(kList, kMouseLeft2 | kShiftKey)) << "not one of its keys";
  EXPECT_FALSE(window.alertKeyPressed(kFirst, kMouseLeft2)) << "another control's key";
  EXPECT_FALSE(window.alertKeyPressed(0, kMouseLeft2));
  EXPECT_FALSE(window.alertKeyPressed(kPrompt + 1, kMouseLeft2));
  EXPECT_FALSE(window.hasEvent());
  ASSERT_TRUE(window.alertKeyPressed(kList, kMouseLeft2));
  const Event event = window.nextEvent();
  EXPECT_EQ(event.kind, EventKind::kAlertKey);
  EXPECT_EQ(event.field, kList);
  EXPECT_EQ(event.keyCode, kMouseLeft2);

  window.close();
  window.open(nullptr);
  EXPECT_FALSE(window.alertKeyPressed(kList, kMouseLeft2)) << "opening again disarms them";
}

TEST_F(WindowCoreTest, SpaceOnAListIsItsDoubleClick) {
  window.open(nullptr);
  window.nextEvent();
  EXPECT_FALSE(window.listKeyPressed(kList, kSpaceKey)) << "not armed yet";
  window.armAlertKeys();
  struct Case {
    int field;
    std::uint32_t key;
    bool taken;
  } cases[] = {
      {kList, kSpaceKey, true},
      {kList, kSpaceKey | kShiftKey, false},  // a Shift double-click is no alert key here
      {kList, 'A', false},
      {kList, kMouseLeft2, true},  // the list's own alert key, whichever way it comes
      {kFirst, kSpaceKey, false},  // a button's Space is its own
      {0, kSpaceKey, false},
      {kPrompt + 1, kSpaceKey, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window.listKeyPressed(c.field, c.key), c.taken) << c.field << " " << c.key;
    if (!c.taken) {
      EXPECT_FALSE(window.hasEvent());
      continue;
    }
    const Event event = window.nextEvent();
    EXPECT_EQ(event.kind, EventKind::kAlertKey);
    EXPECT_EQ(event.field, kList);
    EXPECT_EQ(event.keyCode, kMouseLeft2) << "the procedure hears the double-click";
  }
}

TEST_F(WindowCoreTest, PendingControlsAreDrawnBeforeTheWindowWaitsAndOnlyThose) {
  window.open(nullptr);
  count = 7;
  window.display(kCounter);  // far fewer requests than make the pacing read its clock
  EXPECT_EQ(window.steps.size(), 2u) << "nothing drawn yet";
  window.steps.clear();
  window.nextEvent();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"show", "string 4 7"}));

  window.steps.clear();
  window.display(0);
  window.nextEvent();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"list 1", "string 4 7", "wait", "wake"}))
      << "every control that shows a value, buttons and prompts never";
}

TEST_F(WindowCoreTest, ADueRedisplayDrawsThenPaintsButPaintsOnlyAShownWindow) {
  // A window that never painted is due at the pacing's first look at the clock.
  const std::uint32_t enough = RedisplayPacing::kRequestsPerClockRead;
  window.open(nullptr);
  window.steps.clear();
  for (std::uint32_t i = 0; i < enough; ++i) window.display(kCounter);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"string 4 0"})) << "not shown yet";

  FakeWindow shown(testWindow([] { return std::string("9"); }));
  shown.open(nullptr);
  shown.nextEvent();
  shown.steps.clear();
  for (std::uint32_t i = 0; i < enough; ++i) shown.display(kCounter);
  EXPECT_EQ(shown.steps, (std::vector<std::string>{"string 4 9", "paint"}));
}

}  // namespace
}  // namespace velto::ui
