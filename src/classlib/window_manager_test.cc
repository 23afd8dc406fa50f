/*
 * Drives WindowManager::Run with scripted events and compares the hooks that ran, their order and
 * the events left unread. ScriptedWindow stands in for the real window and hands out its queue one
 * event at a time. TracingManager opens that window in Init, records each hook it overrides and
 * can replace a hook's answer, which steers the loop. The table covers the levels that hooks
 * answer; the separate tests cover a failing Init, a run without an open window, and the focus and
 * alert keys.
 */
#include "classlib/window_manager.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace velto {
namespace {

using ui::Event;
using ui::EventKind;

// A window that hands out a script of events and notes what it is asked to do.
class ScriptedWindow : public ui::Window {
 public:
  explicit ScriptedWindow(std::vector<Event> events) : events_(events.begin(), events.end()) {}

  void open(Window*) override { open_ = true; }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  Event nextEvent() override {
    // A script that runs out would hang a real window; here it is a test failure.
    if (events_.empty()) {
      ADD_FAILURE() << "the loop asked for more events than the script holds";
      // After the failure is recorded, a close request lets Run finish, as long as the manager has
      // no replacement answer for "Window:0".
      return Event{EventKind::kCloseWindow, 0, 0};
    }
    Event e = events_.front();
    events_.pop_front();
    return e;
  }
  void post(const Event& event) override { events_.push_back(event); }
  void select(int field) override { selected.push_back(field); }
  int focusedField() const override { return selected.empty() ? 0 : selected.back(); }
  void redisplayPaced(int) override {}
  void bindRows(int, const ui::RowSource*) override {}
  std::int32_t selectedRow(int) const override { return 0; }
  void armAlertKeys() override { armed = true; }
  const ui::WindowDef& definition() const override { return def_; }

  bool maximized() const override { return false; }
  bool minimized() const override { return false; }
  bool resizable() const override { return false; }
  void position(std::int32_t* x, std::int32_t* y) const override { *x = *y = 0; }
  void size(std::int32_t* w, std::int32_t* h) const override { *w = *h = 0; }
  void setPosition(std::int32_t, std::int32_t) override {}
  void setSize(std::int32_t, std::int32_t) override {}
  void maximize() override {}
  void minimize() override {}
  void restore() override {}

  std::vector<int> selected;
  bool armed = false;
  // Events the loop never fetched; this shows that it stopped at the expected one and did not read
  // ahead.
  std::size_t left() const { return events_.size(); }

 private:
  std::deque<Event> events_;
  ui::WindowDef def_;
  bool open_ = false;
};

// Notes every hook it runs, as "hook:field", and answers the levels it is told to.
class TracingManager : public WindowManager {
 public:
  explicit TracingManager(ScriptedWindow& window) : window_(window) {}

  int Init() override {
    trace.push_back("Init");
    const int level = WindowManager::Init();
    if (level != kLevelGoOn) return level;
    // Returns before Open, so a failing Init leaves the window closed and Opened false.
    if (initLevel != kLevelGoOn) return initLevel;
    // Has to be set before the loop starts, because the base reads it when the open-window event
    // arrives.
    FirstField = 2;
    if (openWindow) Open(window_, nullptr);
    // Comes after Open, since SetAlerts does nothing while the base has no window; with openWindow
    // false it arms nothing.
    SetAlerts();
    return kLevelGoOn;
  }
  int Kill() override {
    trace.push_back("Kill");
    return WindowManager::Kill();
  }
  // The base hook runs first, as the argument of note, so its effects happen even when its answer
  // is then replaced.
  int TakeAccepted() override { return note("Accepted", WindowManager::TakeAccepted()); }
  int TakeFieldEvent() override { return note("Field", WindowManager::TakeFieldEvent()); }
  int TakeWindowEvent() override { return note("Window", WindowManager::TakeWindowEvent()); }

  int initLevel = kLevelGoOn;
  bool openWindow = true;
  // Levels to answer instead of the base's, by "hook:field".
  std::map<std::string, int> answers;
  std::vector<std::string> trace;

 private:
  int note(const std::string& hook, int base) {
    // Window events carry field 0, so opening and closing both give "Window:0" and an answer under
    // that key applies to both.
    const std::string key = hook + ":" + std::to_string(CurrentEvent().field);
    trace.push_back(key);
    auto it = answers.find(key);
    return it == answers.end() ? base : it->second;
  }
  // Separate from the base's private window_, which stays null until Open is called; that is how
  // openWindow = false leaves Run without a window.
  ScriptedWindow& window_;
};

const Event kOpen{EventKind::kOpenWindow, 0, 0};
const Event kClose{EventKind::kCloseWindow, 0, 0};
Event accepted(int field) { return Event{EventKind::kAccepted, field, 0}; }
// Any kind other than kAccepted with a non-zero field goes straight to TakeFieldEvent, so alert(1)
// is traced as "Field:1" alone.
Event alert(int field) { return Event{EventKind::kAlertKey, field, ui::kMouseLeft2}; }

struct LoopCase {
  const char* name;
  std::vector<Event> events;
  std::map<std::string, int> answers;
  std::vector<std::string> trace;
  std::size_t eventsLeft;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class WindowManagerLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(WindowManagerLoop, RunsTheHooksUntilFatal) {
  const LoopCase& c = GetParam();
  ScriptedWindow window(c.events);
  TracingManager manager(window);
  manager.answers = c.answers;
  // Run answers Init's level, so this holds even for the cases where a hook ends the loop with
  // kLevelFatal.
  EXPECT_EQ(manager.Run(), kLevelGoOn);
  EXPECT_EQ(manager.trace, c.trace);
  EXPECT_EQ(window.left(), c.eventsLeft);
}

// In NotifyEndsOnlyThisEvent, "Accepted:2" answers 5: TakeEvent returns before "Field:2", and the
// loop goes on to accepted(3). In the last case the 0 given for "Window:0" replaces the base's 3,
// so the close request passes and "Accepted:4" ends the loop with no events left.
INSTANTIATE_TEST_SUITE_P(
    Levels, WindowManagerLoop,
    ::testing::Values(
        LoopCase{"CloseRequestEndsTheLoop",
                 {kOpen, kClose, accepted(3)},
                 {},
                 {"Init", "Window:0", "Window:0", "Kill"},
                 1},
        LoopCase{"AcceptedGoesOnToTheFieldHook",
                 {kOpen, accepted(3), kClose},
                 {},
                 {"Init", "Window:0", "Accepted:3", "Field:3", "Window:0", "Kill"},
                 0},
        LoopCase{"AlertKeyIsAFieldEventOnly",
                 {alert(1), kClose},
                 {},
                 {"Init", "Field:1", "Window:0", "Kill"},
                 0},
        LoopCase{"FatalFromAcceptedEndsTheLoopAtOnce",
                 {accepted(2), accepted(3)},
                 {{"Accepted:2", kLevelFatal}},
                 {"Init", "Accepted:2", "Kill"},
                 1},
        LoopCase{"NotifyEndsOnlyThisEvent",
                 {accepted(2), accepted(3), kClose},
                 {{"Accepted:2", kLevelNotify}},
                 {"Init", "Accepted:2", "Accepted:3", "Field:3", "Window:0", "Kill"},
                 0},
        LoopCase{"FatalFromTheFieldHook",
                 {alert(1), accepted(3)},
                 {{"Field:1", kLevelFatal}},
                 {"Init", "Field:1", "Kill"},
                 1},
        LoopCase{"AWindowHookMayKeepTheWindowOpen",
                 {kClose, accepted(4)},
                 {{"Window:0", kLevelGoOn}, {"Accepted:4", kLevelFatal}},
                 {"Init", "Window:0", "Accepted:4", "Kill"},
                 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(WindowManager, InitFailingSkipsTheLoopButNotKill) {
  ScriptedWindow window({kOpen, kClose});
  TracingManager manager(window);
  manager.initLevel = kLevelFatal;
  EXPECT_EQ(manager.Run(), kLevelFatal);
  EXPECT_EQ(manager.trace, (std::vector<std::string>{"Init", "Kill"}));
  EXPECT_EQ(window.left(), 2u);
  EXPECT_FALSE(manager.Opened);
}

// Init answers kLevelGoOn here, so only the missing window keeps the loop from starting.
TEST(WindowManager, WithoutAnOpenWindowThereIsNoLoop) {
  ScriptedWindow window({kOpen});
  TracingManager manager(window);
  manager.openWindow = false;
  EXPECT_EQ(manager.Run(), kLevelGoOn);
  EXPECT_EQ(manager.trace, (std::vector<std::string>{"Init", "Kill"}));
}

TEST(WindowManager, OpenWindowEventFocusesTheFirstFieldAndAlertsAreArmed) {
  ScriptedWindow window({kOpen, kClose});
  TracingManager manager(window);
  manager.Run();
  EXPECT_TRUE(manager.Opened);
  EXPECT_TRUE(window.armed);
  // Exactly one selection: kOpen focuses field 2, the FirstField set in Init, and kClose selects
  // nothing.
  EXPECT_EQ(window.selected, std::vector<int>{2});
}

}  // namespace
}  // namespace velto
