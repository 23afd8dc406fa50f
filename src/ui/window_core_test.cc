/*
 * Drives the toolkit-independent part of a window through a fake toolkit layer. A test calls the
 * public side (open, post, nextEvent, the key and list handlers), the core answers through its
 * virtual functions, and FakeWindow turns the commands among them into strings in steps. Comparing
 * steps as a whole pins the order of the work as well as its effect, so tests clear it just before
 * the call they look at. Scripted inputs run inside the wait and post events back into the same
 * window. The layout and text helpers are checked directly against tables of numbers.
 */
#include "ui/window_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
  // Closing has to happen here, while the overrides and steps still exist: once the base
  // destructor runs, virtual calls no longer reach this class. A test may have closed the window
  // already, as a second close has no effect.
  ~FakeWindow() override { close(); }

  // The const queries leave no entry here, so an expected list names commands only and does not
  // change when the core asks for a box or a state once more.
  std::vector<std::string> steps;
  // Runs at each wait, as the user's input would; an empty script ends the program, so that a
  // test that waits for input nobody gives fails instead of hanging.
  std::vector<std::function<void(FakeWindow&)>> inputs;
  PixelBox area{0, 0, 1280, 1024};
  // Centred in the area above, this frame goes to x = (1280 - 301) / 2 = 489 and y = (1024 - 150)
  // / 2 = 437. Its size differs from the client's below, so a test can tell which of the two the
  // core measured.
  PixelBox frame{5, 7, 301, 150};
  Window* attachedTo = nullptr;

  // The list's rows, its selected and its focused row (0: none).
  std::int32_t rows = 0, selected = 0, focused = 0;
  // Written only by showFrame and changeState, so it outlives close() and a window opened again
  // finds the state it was left in.
  FrameState state;  // the frame's own
  PixelBox client{0, 0, 300, 120};
  int focus = 0;

  int focusedField() const override { return focus; }
  // The fake keeps a row count instead of rows; tests that need cell texts hand a RowSource
  // straight to the call under test.
  void bindRows(int, const RowSource*) override {}
  std::int32_t selectedRow(int) const override { return selected; }

  using WindowCore::controlBox;
  using WindowCore::programEnding;
  using WindowCore::setUnits;

 private:
  void attach(Window* owner) override {
    attachedTo = owner;
    steps.push_back("attach");
  }
  void detach() override { steps.push_back("detach"); }
  PixelBox workArea() const override { return area; }
  PixelBox frameBox() const override { return frame; }
  // Recorded as "move" while placeFrame records "place", although both store the same numbers:
  // opening goes through this one and setPosition through the other, and the tests tell them apart
  // by the word.
  void moveFrame(int x, int y) override {
    frame.x = x, frame.y = y;
    steps.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void placeFrame(int x, int y) override {
    frame.x = x, frame.y = y;
    steps.push_back("place " + std::to_string(x) + "," + std::to_string(y));
  }
  PixelBox clientBox() const override { return client; }
  void resizeClient(int width, int height) override {
    client.width = width, client.height = height;
    steps.push_back("resize " + std::to_string(width) + "," + std::to_string(height));
  }
  // Replaces both flags at once, so whatever the core remembered before the first showing becomes
  // the frame's state, and later queries read it back from here.
  void showFrame(FrameState shownIn) override {
    state = shownIn;
    steps.push_back(std::string("show") + (shownIn.maximized ? " maximized" : "") +
                    (shownIn.minimized ? " minimized" : ""));
  }
  FrameState frameState() const override { return state; }
  // Maximizing and minimizing each set their own flag and leave the other, so a window can be
  // both; restoring clears the two together.
  void changeState(StateChange change) override {
    switch (change) {
      case StateChange::kMaximize: state.maximized = true; steps.push_back("maximize"); break;
      case StateChange::kMinimize: state.minimized = true; steps.push_back("minimize"); break;
      case StateChange::kRestore: state = FrameState{}; steps.push_back("restore"); break;
    }
  }
  void handlePending() override { steps.push_back("pending"); }
  // One call runs at most one script. The core has to look at its queue again afterwards, because
  // a script may post several events or none.
  void waitForInput() override {
    steps.push_back("wait");
    if (inputs.empty()) {
      programEnding();
      return;
    }
    // The script is moved out and erased before it runs, so it may add to inputs without
    // invalidating the function being executed, and it cannot be run a second time.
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
  std::int32_t listRowCount(int) const override { return rows; }
  std::int32_t focusedRow(int) const override { return focused; }
  void selectRow(int field, std::int32_t row) override {
    // Selecting moves the focused row along, so the core sees a selection on its next query and
    // does not choose a row again.
    selected = focused = row;
    steps.push_back("select " + std::to_string(field) + " " + std::to_string(row));
  }
  void showRow(int field, std::int32_t row) override {
    steps.push_back("show " + std::to_string(field) + " " + std::to_string(row));
  }
  void drawDefaultLook(int field, bool isDefault) override {
    steps.push_back(std::string(isDefault ? "default " : "plain ") + std::to_string(field));
  }
  void focusControl(int field) override {
    focus = field;
    steps.push_back("focus " + std::to_string(field));
  }
  // Five pixels a character, nine high; a picture character is seven wide.
  PixelBox naturalSize(int, const std::string& text) const override {
    // Measured in pixels, so dialog units must not scale it: "Cuenta:" has 7 characters and is 35
    // wide whatever the units are.
    return PixelBox{0, 0, 5 * static_cast<int>(text.size()), 9};
  }
  // Wider per character than the text measure above, so a result shows which one won: one digit of
  // text is 5, a picture of 10 is 70.
  int pictureWidth(int length) const override { return 7 * length; }
};

// The leading :: is required: inside velto::ui a plain testing would find velto::ui::testing, the
// namespace of the test window, before the one of GoogleTest.
class WindowCoreTest : public ::testing::Test {
 protected:
  // The idle hook is not a member of the window, so it would stay installed for the next test, and
  // a lambda that captured a test's local by reference would then outlive that local.
  void TearDown() override { setIdleHook(nullptr); }

  // The lambda captures the fixture, not the number, so a test can change count after the window
  // is built and the next drawing shows the new value. As count is declared later, it is not yet
  // initialised while the window is being constructed, and the value function must not be called
  // during that time.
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
  // The offset is the area's corner plus half of what is left over. For the second monitor x =
  // 1280 + (1024 - 200) / 2 = 1692 and y = 30 + (738 - 100) / 2 = 349; for the oversized frame x =
  // (640 - 800) / 2 = -80, with no clamping to the area.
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

TEST(CentredOverTest, AMessageBoxStandsOverItsWindowAndWholeOnTheScreen) {
  const PixelBox area{0, 0, 1280, 1024};
  const struct {
    PixelBox owner;
    int x, y;  // where a 200 x 100 box goes
  } cases[] = {
      {{100, 200, 400, 300}, 200, 300},     // over the middle of its window
      {{-300, -200, 400, 300}, 0, 0},       // a window partly off the top left
      {{1100, 950, 400, 300}, 1080, 924},   // partly off the bottom right
  };
  for (const auto& c : cases) {
    const PixelBox box = centredOver(c.owner, 200, 100, area);
    EXPECT_EQ(box.x, c.x) << c.owner.x;
    EXPECT_EQ(box.y, c.y) << c.owner.x;
    EXPECT_EQ(box.width, 200);
    EXPECT_EQ(box.height, 100);
  }
  // Here the two limits contradict each other: keeping the right edge inside asks for 1280 - 2000
  // = -720, keeping the left edge inside asks for 0. The top left limit has to be applied last, or
  // at least win.
  const PixelBox huge = centredOver({100, 100, 400, 300}, 2000, 1500, area);
  EXPECT_EQ(huge.x, 0) << "larger than the screen: its top left corner stays on it";
  EXPECT_EQ(huge.y, 0);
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
  // The queue is empty and no input is scripted, so the wait itself calls programEnding, which
  // produces the "wake" after "wait". The close event that comes back is only a request: the
  // window stays open until close() is called, which the second open below relies on.
  window.nextEvent();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"show", "wait", "wake"}))
      << "shown once only";

  window.open(&owner);
  EXPECT_FALSE(window.hasEvent()) << "opening an open window does nothing";
}

TEST_F(WindowCoreTest, EventsComeInTheOrderTheyHappenedAndInputWaitsOnlyWhenNoneIsQueued) {
  window.open(nullptr);
  window.post(Event{EventKind::kAccepted, kFirst, 0});
  // The script runs during the third nextEvent, after the open event and the posted one have been
  // taken. It queues two events, so the fourth call is served from the queue and the count of
  // waits stays at one.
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
  // Four events but three wakes: the open event is queued by open() itself without one, while the
  // two posts and the close request each record a wake.
  EXPECT_EQ(std::count(window.steps.begin(), window.steps.end(), "wait"), 1);
  EXPECT_EQ(std::count(window.steps.begin(), window.steps.end(), "wake"), 3)
      << "every queued event ends a wait in progress";
}

TEST_F(WindowCoreTest, ClosingDropsWhatIsQueuedAndAClosedWindowOnlyAnswersClose) {
  FakeWindow other(testWindow(nullptr));
  other.open(nullptr);
  window.open(&other);
  window.post(Event{EventKind::kAccepted, kFirst, 0});
  // Two events are queued at this point, the open event and the posted one, and both go. The wake
  // must follow the detach, as the check on the last step shows, so a nested wait finds the window
  // already closed when it returns.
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
    // The first two calls post nothing and are each followed by "pending". The third posts, which
    // records "wake" before its own "pending", because the core handles the toolkit's input after
    // every hook call and looks at the queue only then.
    if (++calls == 3) w.post(Event{EventKind::kAccepted, kFirst, 0});
  });
  window.steps.clear();
  const Event event = window.nextEvent();
  EXPECT_EQ(event.kind, EventKind::kAccepted);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"pending", "pending", "wake", "pending"}))
      << "the hook takes the place of the wait";

  // Nothing is queued when the hook returns, since closing empties the queue, so nextEvent has to
  // check that the window is still open on each round; otherwise it would go on calling the hook.
  setIdleHook([](Window& w) { w.close(); });
  EXPECT_EQ(window.nextEvent().kind, EventKind::kCloseWindow) << "a hook may close the window";
}

TEST_F(WindowCoreTest, AnEndingProgramClosesTheWindowAndNoWaitStartsAgain) {
  window.open(nullptr);
  window.nextEvent();
  // The first nextEvent after this reports the close, and so does the next one with no step
  // recorded: once the program is ending, an empty queue no longer leads to a wait.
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
  // Fields are numbered from 1, as the controls[field - 1] lookups below show, so 0 names no
  // control and must be turned down before it is used as an index.
  EXPECT_FALSE(window.alertKeyPressed(0, kMouseLeft2));
  EXPECT_FALSE(window.alertKeyPressed(kPrompt + 1, kMouseLeft2));
  EXPECT_FALSE(window.hasEvent());
  ASSERT_TRUE(window.alertKeyPressed(kList, kMouseLeft2));
  const Event event = window.nextEvent();
  EXPECT_EQ(event.kind, EventKind::kAlertKey);
  EXPECT_EQ(event.field, kList);
  EXPECT_EQ(event.keyCode, kMouseLeft2);

  // The arming belongs to one opening. A caller that opens the window again has to call
  // armAlertKeys again, or the same double-click that was taken above is refused.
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
    // Taking the event here leaves the queue empty for the next case, whose refusal is judged by
    // hasEvent().
    const Event event = window.nextEvent();
    EXPECT_EQ(event.kind, EventKind::kAlertKey);
    EXPECT_EQ(event.field, kList);
    EXPECT_EQ(event.keyCode, kMouseLeft2) << "the procedure hears the double-click";
  }
}

// A held Space repeats: only its first press acts, and the repeats (and the character it
// types) are taken as that press was.
TEST_F(WindowCoreTest, AHeldSpaceActsOnce) {
  window.open(nullptr);
  window.nextEvent();
  window.armAlertKeys();
  EXPECT_TRUE(window.listKeyPressed(kList, kSpaceKey));
  EXPECT_TRUE(window.listTookSpace());
  // The last argument marks an automatic repeat. The repeats return true, so the toolkit does not
  // process them as its own, yet they post nothing: one press and three repeats leave a single
  // event in the queue.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(window.listKeyPressed(kList, kSpaceKey, true));
  ASSERT_TRUE(window.hasEvent());
  window.nextEvent();
  EXPECT_FALSE(window.hasEvent()) << "one toggle for one press, however long it is held";
  EXPECT_TRUE(window.listKeyPressed(kList, kSpaceKey)) << "a new press acts again";
  window.nextEvent();

  // Shift+Space is no alert key here: neither it nor its repeats are taken.
  EXPECT_FALSE(window.listKeyPressed(kList, kSpaceKey | kShiftKey));
  // The answer follows the latest press, so the refused Shift+Space replaces the earlier true. A
  // stale answer would swallow a blank that the list should still receive.
  EXPECT_FALSE(window.listTookSpace()) << "its blank goes to the list's usual work";
  EXPECT_FALSE(window.listKeyPressed(kList, kSpaceKey | kShiftKey, true));
  EXPECT_FALSE(window.hasEvent());
}

// Alt+F4 asks to close, whatever else is held, as Windows' frames take it; F4 without Alt, or
// Alt with another key, is left to the control.
TEST_F(WindowCoreTest, AltF4AsksToCloseWhateverElseIsHeld) {
  window.open(nullptr);
  window.nextEvent();
  const struct {
    std::uint32_t key;
    bool closes;
  } cases[] = {
      {kF4Key | kAltKey, true},
      {kF4Key | kAltKey | kShiftKey, true},
      {kF4Key | kAltKey | kCtrlKey, true},
      {kF4Key, false},
      {kF4Key | kCtrlKey, false},
      {kSpaceKey | kAltKey, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window.closeKeyPressed(c.key), c.closes) << c.key;
    if (!c.closes) {
      EXPECT_FALSE(window.hasEvent()) << c.key;
      continue;
    }
    // The event is fetched but the window is not closed, so the following cases still run against
    // an open window with an empty queue.
    EXPECT_EQ(window.nextEvent().kind, EventKind::kCloseWindow) << c.key;
  }
}

TEST_F(WindowCoreTest, PendingControlsAreDrawnBeforeTheWindowWaitsAndOnlyThose) {
  window.open(nullptr);
  count = 7;
  window.redisplayPaced(kCounter);  // far fewer requests than make the pacing read its clock
  // The two steps are "attach" and "move" from opening. The request is only noted, and the drawing
  // happens in nextEvent, after the frame is shown and even though an event is already queued.
  EXPECT_EQ(window.steps.size(), 2u) << "nothing drawn yet";
  window.steps.clear();
  window.nextEvent();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"show", "string 4 7"}));

  window.steps.clear();
  // Field 0 stands for the whole window. The drawing comes before "wait", so the user never looks
  // at stale values while the program is idle; the "wake" at the end comes from the empty script.
  window.redisplayPaced(0);
  window.nextEvent();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"list 1", "string 4 7", "wait", "wake"}))
      << "every control that shows a value, buttons and prompts never";
}

TEST_F(WindowCoreTest, ADueRedisplayDrawsThenPaintsButPaintsOnlyAShownWindow) {
  // A window that never painted is due at the pacing's first look at the clock.
  const std::uint32_t enough = RedisplayPacing::kRequestsPerClockRead;
  window.open(nullptr);
  window.steps.clear();
  // Many requests for one field end in a single drawing: the request that makes the pacing read
  // its clock draws the field once, and the ones before it only leave it pending.
  for (std::uint32_t i = 0; i < enough; ++i) window.redisplayPaced(kCounter);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"string 4 0"})) << "not shown yet";

  FakeWindow shown(testWindow([] { return std::string("9"); }));
  shown.open(nullptr);
  // The first nextEvent shows the window, which is what allows "paint" below; showing alone does
  // not count as a paint for the pacing, so the first look at the clock still finds the window
  // due.
  shown.nextEvent();
  shown.steps.clear();
  for (std::uint32_t i = 0; i < enough; ++i) shown.redisplayPaced(kCounter);
  EXPECT_EQ(shown.steps, (std::vector<std::string>{"string 4 9", "paint"}));
}

TEST(ListColumnsTest, AFormatOutsideTheGrammarGivesOnePlainColumn) {
  ControlDef list;
  list.kind = ControlKind::kList;
  // A well-formed format comes first, so that the single columns below are known to come from the
  // fallback and not from a parser that always gives one.
  list.format = "60L(2)|~Nombre~@s10@4C(2)|~Exportar~@s2@";
  const std::vector<ColumnFormat> parsed = listColumns(list);
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[1].heading, "Exportar");
  // The fallback is all or nothing: the leading 60 of "60X@s10@" is not kept, and the column comes
  // out with width 0, picture length 0 and no heading.
  for (const char* format : {"", "60X@s10@", "~sin ancho~"}) {
    list.format = format;
    const std::vector<ColumnFormat> columns = listColumns(list);
    ASSERT_EQ(columns.size(), 1u) << format;
    EXPECT_EQ(columns[0].width, 0) << format;
    EXPECT_EQ(columns[0].pictureLength, 0) << format;
    EXPECT_TRUE(columns[0].heading.empty()) << format;
  }
}

TEST(ControlBoxTest, InPixelsAtItsNaturalSizeAndAStringIsNeverNarrowerThanItsPicture) {
  struct Case {
    const char* what;
    ControlKind kind;
    int width, height, picture;
    std::string text;
    int pixelsWide, pixelsHigh;
  } cases[] = {
      {"fixed", ControlKind::kButton, 60, 14, 0, "Uno", 120, 42},
      {"natural", ControlKind::kPrompt, kNatural, kNatural, 0, "Cuenta:", 35, 9},
      {"natural width", ControlKind::kPrompt, kNatural, 10, 0, "Cuenta:", 35, 30},
      {"picture narrower than the box", ControlKind::kString, 26, 10, 6, "0", 52, 30},
      {"picture wider than the box", ControlKind::kString, 26, 10, 10, "0", 70, 30},
      {"picture wider than the text", ControlKind::kString, kNatural, 10, 10, "1", 70, 30},
      {"text wider than the picture", ControlKind::kString, kNatural, 10, 2, "1,234", 25, 30},
      {"a picture only counts on a string", ControlKind::kPrompt, 26, 10, 10, "0", 52, 30},
  };
  for (const Case& c : cases) {
    WindowDef def = testWindow(nullptr);
    ControlDef& control = def.controls[kCounter - 1];
    control.kind = c.kind;
    control.x = 10, control.y = 4;
    control.width = c.width, control.height = c.height;
    control.pictureLength = c.picture;
    FakeWindow w(def);
    // Declared sizes and positions are multiplied by 2 across and 3 down: x = 10 * 2 = 20, y = 4 *
    // 3 = 12, and a width of 26 is 52. A string then takes the larger of that and its picture, so
    // a picture of 6 (42 pixels) changes nothing and one of 10 gives 70. With a natural width the
    // text competes instead: "1,234" needs 25 against 14 for a picture of 2.
    w.setUnits(DialogUnits{2, 3});
    const PixelBox box = w.controlBox(kCounter, c.text);
    EXPECT_EQ(box.x, 20) << c.what;
    EXPECT_EQ(box.y, 12) << c.what;
    EXPECT_EQ(box.width, c.pixelsWide) << c.what;
    EXPECT_EQ(box.height, c.pixelsHigh) << c.what;
  }
}

TEST(InitialTextTest, AStringShowsItsValueAListNothingTheOthersTheirText) {
  const WindowDef def = testWindow([] { return std::string("1,234"); });
  EXPECT_EQ(initialText(def.controls[kCounter - 1]), "1,234");
  EXPECT_EQ(initialText(def.controls[kPrompt - 1]), "Cuenta:");
  EXPECT_EQ(initialText(def.controls[kFirst - 1]), "Uno");
  EXPECT_EQ(initialText(def.controls[kList - 1]), "");
  // A copy, because the definition is const. With no value function the string falls back to its
  // text, so a missing function must be tested for before it is called.
  ControlDef noValue = def.controls[kCounter - 1];
  noValue.value = nullptr;
  noValue.text = "texto";
  EXPECT_EQ(initialText(noValue), "texto");
}

TEST_F(WindowCoreTest, OnlyButtonsAndListsTakeTheFocus) {
  // The loop runs from 0 to one past the prompt, so it also covers numbers that get no focus. The
  // window is never opened, which is why steps holds nothing but the focus commands for the list
  // (1) and the two buttons (2 and 3).
  for (int field = 0; field <= kPrompt + 1; ++field) window.select(field);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"focus 1", "focus 2", "focus 3"}));
}

TEST_F(WindowCoreTest, AListWithRowsKeepsOneSelectedTheFocusedOneElseTheFirst) {
  struct Case {
    std::int32_t rows, selected, focused;
    std::int32_t chosen;  // 0: left alone
  } cases[] = {
      {0, 0, 0, 0},  // nothing to select
      {3, 2, 2, 0},  // has one
      {3, 0, 0, 1},
      {3, 0, 3, 3},
      {3, 0, 5, 1},  // a focus the rows no longer reach
  };
  for (const Case& c : cases) {
    FakeWindow w(testWindow(nullptr));
    w.rows = c.rows, w.selected = c.selected, w.focused = c.focused;
    w.open(nullptr);
    w.nextEvent();
    w.steps.clear();
    w.redisplayPaced(kList);
    // Posting an event lets the next nextEvent return without a wait, and accounts for the "wake"
    // at the head of the expected steps.
    w.post(Event{EventKind::kAccepted, kFirst, 0});
    w.nextEvent();
    // Choosing a row is tied to drawing the list and comes after it. The first nextEvent had no
    // list to draw and left the selection at 0; had it chosen a row then, the second would find
    // one and record no "select". In the last case the focused row 5 exceeds the 3 rows, so row 1
    // is taken.
    std::vector<std::string> expected{"wake", "list 1"};
    if (c.chosen) expected.push_back("select 1 " + std::to_string(c.chosen));
    EXPECT_EQ(w.steps, expected) << c.rows << " " << c.selected << " " << c.focused;
  }
}

TEST_F(WindowCoreTest, ADoubleClickSelectsItsRowWhetherOrNotItIsAnAlertKey) {
  window.rows = 3;
  window.selected = window.focused = 1;
  window.open(nullptr);
  window.nextEvent();
  EXPECT_FALSE(window.listDoubleClicked(kList, 2, 0)) << "not armed yet";
  // Selecting and raising the alert key are separate results: the return value is false because
  // nothing is armed, but the row has changed already.
  EXPECT_EQ(window.selected, 2);
  window.armAlertKeys();
  EXPECT_FALSE(window.listDoubleClicked(kList, 3, kShiftKey)) << "not one of its keys";
  EXPECT_EQ(window.selected, 3);
  EXPECT_FALSE(window.hasEvent());
  ASSERT_TRUE(window.listDoubleClicked(kList, 1, 0));
  EXPECT_EQ(window.selected, 1);
  const Event event = window.nextEvent();
  EXPECT_EQ(event.kind, EventKind::kAlertKey);
  EXPECT_EQ(event.keyCode, kMouseLeft2);

  window.steps.clear();
  EXPECT_TRUE(window.listDoubleClicked(kList, 0, 0)) << "below the rows: still the list's key";
  window.nextEvent();
  EXPECT_TRUE(window.listDoubleClicked(kList, 4, 0)) << "a row the list does not have";
  window.nextEvent();
  EXPECT_FALSE(window.listDoubleClicked(kFirst, 2, 0)) << "not a list";
  EXPECT_EQ(std::count_if(window.steps.begin(), window.steps.end(),
                          [](const std::string& step) { return step.rfind("select", 0) == 0; }),
            0)
      << "no row under the pointer: the selection stays";
  EXPECT_EQ(window.selected, 1);
}

// Letters typed on the list select, and bring into sight, the row they begin; the letters
// themselves are TypeAhead's (type_ahead_test.cc).
TEST_F(WindowCoreTest, LettersTypedOnAListSelectTheRowTheyBeginAndShowIt) {
  class Names : public RowSource {
   public:
    std::int32_t rowCount() const override { return 3; }
    std::string_view cell(std::int32_t row, int column) const override {
      // Rows and columns count from 1, hence row - 1. The other columns hold "SI", which begins
      // with none of the typed letters, so the selections below can only come from column 1.
      static const char* const names[] = {"alfa", "Beta", "bravo"};
      return column == 1 ? names[row - 1] : "SI";
    }
  } names;
  window.rows = 3;
  window.selected = window.focused = 1;
  const auto at = TypeAhead::Clock::time_point{} + std::chrono::hours(1);
  // "b" finds row 2, "Beta", so case is ignored. 200 ms later "r" extends the search to "br" and
  // reaches row 3, "bravo"; the "x" then matches no row, and the selection stays at 3 although the
  // key is taken. The times are passed in, so the result does not depend on how fast the test
  // runs.
  EXPECT_TRUE(window.listTyped(kList, "b", 0, &names, at));
  EXPECT_TRUE(window.listTyped(kList, "r", kShiftKey, &names, at + std::chrono::milliseconds(200)))
      << "a capital is typed with Shift";
  EXPECT_TRUE(window.listTyped(kList, "x", 0, &names, at + std::chrono::milliseconds(400)))
      << "the list takes a letter no row begins with";
  EXPECT_EQ(window.steps, (std::vector<std::string>{"select 1 2", "show 1 2", "select 1 3",
                                                    "show 1 3"}));
  EXPECT_EQ(window.selected, 3);
  EXPECT_FALSE(window.listTyped(kFirst, "a", 0, &names, at)) << "not a list";
  EXPECT_FALSE(window.listTyped(kList, "a", 0, nullptr, at)) << "no rows bound";
}

// Only what a key types as a letter, a digit or a sign searches: keys held with Ctrl or Alt
// are commands, and a blank or a control character (Enter, Tab, Escape, Backspace, Delete)
// has its own work. Nothing of those selects a row.
TEST_F(WindowCoreTest, OnlyLettersTypedWithoutCtrlOrAltSearchTheList) {
  class Names : public RowSource {
   public:
    std::int32_t rowCount() const override { return 2; }
    std::string_view cell(std::int32_t row, int) const override { return row == 1 ? "a" : "\xC9"; }
  } names;
  window.rows = 2;
  window.selected = window.focused = 1;
  const auto at = TypeAhead::Clock::time_point{} + std::chrono::hours(1);
  const struct {
    std::string text;
    std::uint32_t held;
    bool taken;
  } cases[] = {
      {"a", 0, true},           {"7", 0, true},         {"\xC9", 0, true},  // a letter of the code page
      {"a", kCtrlKey, false},   {"a", kAltKey, false},  {"a", kCtrlKey | kAltKey, false},
      {" ", 0, false},          {"\r", 0, false},       {"\t", 0, false},
      {"\x1B", 0, false},       {"\b", 0, false},       {"\x7F", 0, false},
      {"", 0, false},
  };
  for (const auto& c : cases) {
    window.steps.clear();
    // Each a second after the last, so that it starts afresh.
    const auto when = at + std::chrono::seconds(2 * (&c - cases));
    EXPECT_EQ(window.listTyped(kList, c.text, c.held, &names, when), c.taken)
        << static_cast<int>(c.text.empty() ? 0 : static_cast<unsigned char>(c.text[0])) << " "
        << c.held;
    if (!c.taken) {
      EXPECT_TRUE(window.steps.empty()) << "nothing selected";
    }
  }
}

TEST(RowTipTextTest, TheRowsTipWithoutTrailingBlanks) {
  class Tips : public RowSource {
   public:
    std::int32_t rowCount() const override { return 3; }
    std::string_view cell(std::int32_t, int) const override { return "X"; }
    std::string_view tooltip(std::int32_t row) const override {
      static const char* const tips[] = {"X   LONG   ", "Q QUEUE\nwill be declared GLO:Q  ", ""};
      // The array is indexed without a check, so rowTipText has to compare the row with rowCount()
      // before it asks for the tip: rows 0 and 4 would read outside the three entries.
      return tips[row - 1];
    }
  } tips;
  // Only the end is trimmed. The blanks inside this tip and the line break in the next one belong
  // to the text and stay.
  EXPECT_EQ(rowTipText(tips, 1), "X   LONG");
  EXPECT_EQ(rowTipText(tips, 2), "Q QUEUE\nwill be declared GLO:Q");
  EXPECT_EQ(rowTipText(tips, 3), "") << "no tip";
  EXPECT_EQ(rowTipText(tips, 0), "") << "no row";
  EXPECT_EQ(rowTipText(tips, 4), "") << "no row";
}

TEST(LastColumnWidthTest, TakesWhatTheOthersLeave) {
  EXPECT_EQ(lastColumnWidth(300, {80, 20}), 200);
  EXPECT_EQ(lastColumnWidth(300, {}), 300) << "the only column takes the whole list";
  EXPECT_EQ(lastColumnWidth(300, {200, 100}), 0) << "nothing left";
  // The other columns add up to 350, which leaves 300 - 350 = -50; the result is held at 0, since
  // a width cannot be negative.
  EXPECT_EQ(lastColumnWidth(300, {250, 100}), 0) << "never below nothing";
}

// As Windows draws it: while a push button has the focus it wears the default look, otherwise
// the window's default button does.
TEST_F(WindowCoreTest, TheFocusedPushButtonWearsTheDefaultLookElseTheDefaultButton) {
  const struct {
    int focus;
    int looks;
  } cases[] = {{kFirst, kFirst}, {kDefault, kDefault}, {kList, kDefault}, {0, kDefault}};
  for (const auto& c : cases) {
    window.focus = c.focus;
    window.steps.clear();
    EXPECT_EQ(window.defaultLookField(), c.looks) << c.focus;
    // Both push buttons are redrawn each time, not only the one that changes, so the look is also
    // taken away from its previous holder. With the focus on field 2 the steps are "default 2" and
    // "plain 3".
    window.showDefaultLook();
    EXPECT_EQ(window.steps, (std::vector<std::string>{
                                std::string(c.looks == kFirst ? "default " : "plain ") + "2",
                                std::string(c.looks == kDefault ? "default " : "plain ") + "3"}))
        << c.focus;
  }
  WindowDef noDefault = testWindow(nullptr);
  // Without a default button, a focus on the list leaves nobody to wear the look, and both queries
  // answer 0, which is no field.
  noDefault.controls[kDefault - 1].defaultButton = false;
  FakeWindow plain(noDefault);
  plain.focus = kList;
  EXPECT_EQ(plain.defaultLookField(), 0);
  EXPECT_EQ(plain.defaultButtonField(), 0);
  EXPECT_EQ(window.defaultButtonField(), kDefault) << "whichever has the focus";
}

TEST_F(WindowCoreTest, PositionAndSizeAreInDialogUnitsAndNoValueLeavesACoordinate) {
  window.setUnits(DialogUnits{2, 3});
  window.frame = PixelBox{40, 90, 301, 150};
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  window.position(&x, &y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  // The size is that of the client area, not of the frame: 300 / 2 = 150 and 120 / 3 = 40, whereas
  // the frame's height of 150 would have given 50.
  window.size(&width, &height);
  EXPECT_EQ(width, 150);
  EXPECT_EQ(height, 40);

  // The coordinate without a value keeps its pixels: x stays 40 while y becomes 20 * 3 = 60, and
  // the next call sets x to 7 * 2 = 14 and keeps that 60.
  window.setPosition(NoValue, 20);
  window.setPosition(7, NoValue);
  window.setSize(50, 50);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"place 40,60", "place 14,60"}))
      << "a window of fixed size keeps it";

  WindowDef def = testWindow(nullptr);
  def.resizable = true;
  FakeWindow resizable(def);
  resizable.setUnits(DialogUnits{2, 3});
  // The missing width is read from the current client area, 300, and the height becomes 50 * 3 =
  // 150. The second call keeps this new height, not the original 120.
  resizable.setSize(NoValue, 50);
  resizable.setSize(100, NoValue);
  EXPECT_EQ(resizable.steps, (std::vector<std::string>{"resize 300,150", "resize 200,150"}));
}

TEST_F(WindowCoreTest, AStateAskedForBeforeTheWindowIsShownIsReportedAndShownIn) {
  struct Case {
    std::vector<void (Window::*)()> asked;
    const char* shownAs;
    bool maximized, minimized;
  } cases[] = {
      {{}, "show", false, false},
      {{&Window::maximize}, "show maximized", true, false},
      {{&Window::minimize}, "show minimized", false, true},
      {{&Window::maximize, &Window::minimize}, "show maximized minimized", true, true},
      {{&Window::maximize, &Window::restore}, "show", false, false},
  };
  for (const Case& c : cases) {
    FakeWindow w(testWindow(nullptr));
    w.open(nullptr);
    w.steps.clear();
    // Until the first showing the requests are only remembered, and maximized() and minimized()
    // answer from that memory; after nextEvent they report the frame's own flags. The two must
    // agree, which is why the same checks are made on both sides of it.
    for (auto ask : c.asked) (w.*ask)();
    EXPECT_TRUE(w.steps.empty()) << c.shownAs << ": nothing done before the frame is shown";
    EXPECT_EQ(w.maximized(), c.maximized) << c.shownAs;
    EXPECT_EQ(w.minimized(), c.minimized) << c.shownAs;
    w.nextEvent();
    EXPECT_EQ(w.steps, (std::vector<std::string>{c.shownAs}));
    EXPECT_EQ(w.maximized(), c.maximized) << c.shownAs << ": as the frame reports it";
    EXPECT_EQ(w.minimized(), c.minimized) << c.shownAs << ": as the frame reports it";
  }
}

TEST_F(WindowCoreTest, AShownWindowChangesItsStateAtOnceAndKeepsItWhenOpenedAgain) {
  window.open(nullptr);
  window.nextEvent();
  window.steps.clear();
  window.maximize();
  EXPECT_TRUE(window.maximized());
  window.minimize();
  window.restore();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"maximize", "minimize", "restore"}));

  window.maximize();
  window.close();
  // The new opening takes its starting state from the frame, so maximized() is true before
  // anything is shown. Starting from a cleared state instead would show the frame restored and
  // lose what the user had chosen.
  window.open(nullptr);
  EXPECT_TRUE(window.maximized()) << "the frame is still maximized";
  window.steps.clear();
  window.nextEvent();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"show maximized"}));
}

}  // namespace
}  // namespace velto::ui
