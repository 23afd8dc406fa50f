#include "ui/win32/ui_win32_window.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ui/win32/ui_win32.h"
#include "ui/window_testing.h"

namespace velto::ui::win32 {
namespace {

// Texts are made on request, so 700000 rows take no memory. All cells share the buffer text_: a
// returned view holds only until the next call of cell().
class CountingRows : public RowSource {
 public:
  explicit CountingRows(std::int32_t count) : count_(count) {}
  std::int32_t rowCount() const override { return count_; }
  std::string_view cell(std::int32_t row, int column) const override {
    // Counted in a const method, hence the mutable field. The count shows whether the list reads
    // only what it paints.
    ++asked;
    text_ = (column == 1 ? "fila " : "") + std::to_string(row);
    // Column 2 is empty except in the marked row. Rows count from 1, so the initial `marked` of 0
    // matches none.
    if (column == 2) text_ = marked == row ? "SI" : "";
    return text_;
  }
  void setCount(std::int32_t count) { count_ = count; }
  std::int32_t marked = 0;
  mutable long asked = 0;

 private:
  std::int32_t count_;
  mutable std::string text_;
};

using namespace velto::ui::testing;  // the test window and its fields

// Each call builds a fresh definition, so a test may change its copy, as the system menu test
// does, without touching the fixture's window.
WindowDef definition() {
  return ui::testing::testWindow([] { return std::string("1,234"); });
}

class Win32WindowTest : public ::testing::Test {
 protected:
  // The ListView class has to be registered before a window with a list is created. Once for the
  // suite is enough.
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
  }

  void SetUp() override {
    window = std::make_unique<Win32Window>(definition());
    // The window does not own the rows; it asks them again whenever the list needs a text.
    window->bindRows(kList, &rows);
  }
  void TearDown() override {
    // The window goes first, while the rows it points to still exist. The hook is then cleared, or
    // it would run in the next test's waits.
    window.reset();
    setIdleHook(nullptr);
  }

  // Opens `w` and takes its open-window event.
  static void openAndShow(Win32Window& w, Window* owner = nullptr) {
    // The order matters: open() disarms the alert keys, and the first nextEvent() is what shows
    // the frame, so arming and selecting come afterwards. A failed ASSERT leaves only this helper,
    // not the test that called it.
    w.open(owner);
    ASSERT_EQ(w.nextEvent().kind, EventKind::kOpenWindow);
    w.armAlertKeys();
    w.select(kList);
    w.processPending();
  }

  // What the messages sent so far turn into, once the window has handled them.
  std::vector<Event> eventsAfter(const std::function<void()>& act) {
    act();
    // Posted messages are only waiting until this dispatches them. Draining by hasEvent()
    // afterwards means nextEvent() never has to wait, even when `act` raised nothing.
    window->processPending();
    std::vector<Event> events;
    while (window->hasEvent()) events.push_back(window->nextEvent());
    return events;
  }

  // A key as the keyboard gives it: to the active window's focused control. Under a load of
  // other Wine programs the window may have lost its activation meanwhile; a user's key would
  // go to whichever window is active, so it is made active first, and the key is handed to the
  // loop's handling at once: posted, it could wait behind another loss of the activation, and
  // find no focus when it is handled.
  void key(HWND target, WPARAM key, bool system = false) {
    const UINT down = system ? WM_SYSKEYDOWN : WM_KEYDOWN, up = system ? WM_SYSKEYUP : WM_KEYUP;
    // Messages already waiting are handled first, so that they cannot move the activation or the
    // focus after it is set here.
    window->processPending();
    SetActiveWindow(window->handle());
    // Without a target the key goes to the real focus and, failing that, to the control the window
    // itself takes for the focused one.
    if (!target) target = GetFocus();
    if (!target) target = window->control(window->focusedField());
    // Bit 29 of lParam is the context code, which tells that Alt is held. Together with
    // WM_SYSKEYDOWN it makes VK_F4 an Alt+F4.
    MSG msg{target, down, key, system ? (1 << 29) : 0, GetTickCount(), {}};
    Win32Window::handleMessage(msg);
    // Bits 30 and 31 say that the key was down and is now being released, as in a genuine key-up
    // message.
    msg = MSG{target, up, key, static_cast<LPARAM>((1u << 31) | (1u << 30)), GetTickCount(), {}};
    Win32Window::handleMessage(msg);
  }

  // Declared before the window, so that it is destroyed after it.
  CountingRows rows{3};
  std::unique_ptr<Win32Window> window;
};

// Recomputes the font height and the base units with GDI calls, then checks that the client area
// and a button were laid out with them.
TEST_F(Win32WindowTest, DialogUnitsComeFromTheFontAtTheSystemDpi) {
  HFONT font = createFont(definition());
  LOGFONTA logical{};
  GetObjectA(font, sizeof logical, &logical);
  HDC dc = GetDC(nullptr);
  // A negative height asks for the character height without internal leading. At 96 dots per inch,
  // 8 points give 8 * 96 / 72 = 10.67, rounded to 11, so lfHeight is -11.
  EXPECT_EQ(logical.lfHeight, -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72));
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SIZE letters{};
  GetTextExtentPoint32A(dc, kMeasuredLetters, kMeasuredLetterCount, &letters);
  // The font must be out of the device context before it can be deleted.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);

  const DialogUnits& units = window->units();
  // The integer steps are part of the rule: the extent is divided by 26, then halved with
  // rounding, and only the last division keeps fractions. An extent of 312 gives 12, then 13 / 2 =
  // 6, and so 1.5 pixels per horizontal unit.
  EXPECT_DOUBLE_EQ(units.x, (letters.cx / 26 + 1) / 2 / 4.0);
  EXPECT_DOUBLE_EQ(units.y, metrics.tmHeight / 8.0);
  RECT client;
  GetClientRect(window->handle(), &client);
  EXPECT_EQ(client.right, units.toPixelsX(200));
  EXPECT_EQ(client.bottom, units.toPixelsY(100));
  RECT button;
  GetWindowRect(window->control(kDefault), &button);
  // GetWindowRect answers in screen coordinates. The rectangle is passed as two points, its
  // corners, to bring it into the client area where the layout is defined.
  MapWindowPoints(nullptr, window->handle(), reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, units.toPixelsX(130));
  EXPECT_EQ(button.top, units.toPixelsY(24));
  EXPECT_EQ(button.right - button.left, units.toPixelsX(60));
}

// A dialog template of the same font: the dialog manager's own mapping of dialog units.
class SameFontDialog {
 public:
  explicit SameFontDialog(const WindowDef& def) {
    // DLGTEMPLATE, then the menu, class and title (empty), the point size and the face, all
    // of it WORD-aligned UTF-16.
    DLGTEMPLATE header{};
    // DS_SETFONT is what makes the dialog manager read a point size and a face name after the
    // title. Without WS_VISIBLE the dialog stays hidden; it is needed only for its mapping.
    header.style = WS_POPUP | DS_SETFONT;
    header.cx = static_cast<short>(def.width);
    header.cy = static_cast<short>(def.height);
    // The header takes 18 bytes, that is 9 words, so the fields appended next follow it without a
    // gap.
    std::vector<WORD> words(sizeof header / sizeof(WORD), 0);
    std::memcpy(words.data(), &header, sizeof header);
    words.insert(words.end(), {0, 0, 0, static_cast<WORD>(def.fontPoints)});
    // The cast through unsigned char prevents a char above 127 from being sign-extended. Widening
    // byte by byte gives correct UTF-16 for ASCII face names.
    for (char c : def.fontName) words.push_back(static_cast<WORD>(static_cast<unsigned char>(c)));
    words.push_back(0);
    dialog_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                         reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                         nullptr, &SameFontDialog::procedure, 0);
  }
  ~SameFontDialog() {
    if (dialog_) DestroyWindow(dialog_);
  }
  HWND handle() const { return dialog_; }
  // MapDialogRect converts the copy in place: left and right by the horizontal base unit, top and
  // bottom by the vertical one. It needs a real dialog, because the base units come from the
  // dialog's font.
  RECT map(RECT units) const {
    MapDialogRect(dialog_, &units);
    return units;
  }

 private:
  static INT_PTR CALLBACK procedure(HWND, UINT message, WPARAM, LPARAM) {
    // TRUE for WM_INITDIALOG leaves the initial focus to the system; FALSE for the others gives
    // them their default handling.
    return message == WM_INITDIALOG;
  }
  HWND dialog_ = nullptr;
};

TEST_F(Win32WindowTest, LaidOutAsTheDialogManagerMapsTheSameFont) {
  const SameFontDialog dialog(definition());
  ASSERT_NE(dialog.handle(), nullptr);
  const DialogUnits& units = window->units();
  // Odd values too, where halves are rounded; the selection window's width and the counter.
  for (RECT r : {RECT{130, 24, 60, 14}, RECT{60, 16, 101, 14}, RECT{301, 224, 246, 106},
                 RECT{255, 131, 27, 9}, RECT{1, 3, 5, 7}}) {
    // The four members are converted independently, so a rectangle can carry x, y, width and
    // height here instead of two corners. With an average character width of 6 pixels, 101 units
    // are 151.5 pixels, a case where a different rounding shows as one pixel.
    const RECT mapped = dialog.map(r);
    EXPECT_EQ(units.toPixelsX(r.left), mapped.left) << r.left;
    EXPECT_EQ(units.toPixelsY(r.top), mapped.top) << r.top;
    EXPECT_EQ(units.toPixelsX(r.right), mapped.right) << r.right;
    EXPECT_EQ(units.toPixelsY(r.bottom), mapped.bottom) << r.bottom;
  }
  RECT client;
  GetClientRect(window->handle(), &client);
  EXPECT_EQ(client.right, dialog.map(RECT{0, 0, 200, 100}).right);
  EXPECT_EQ(client.bottom, dialog.map(RECT{0, 0, 200, 100}).bottom);
}

TEST_F(Win32WindowTest, WithoutASystemMenuThereIsNoBoxAndNoSizingFrame) {
  const LONG style = GetWindowLongA(window->handle(), GWL_STYLE);
  // WS_CAPTION consists of two bits, one of which is WS_BORDER. Testing for nonzero would accept a
  // window with just a border.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  WindowDef withMenu = definition();
  withMenu.systemMenu = true;
  Win32Window other(withMenu);
  EXPECT_TRUE(GetWindowLongA(other.handle(), GWL_STYLE) & WS_SYSMENU);
}

TEST_F(Win32WindowTest, TheDefaultButtonIsPressedByEnterElsewhere) {
  // The button type is a number in the low style bits, not a set of flags, so it is masked out and
  // compared whole.
  EXPECT_EQ(GetWindowLongA(window->control(kDefault), GWL_STYLE) & BS_TYPEMASK,
            BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(window->control(kFirst), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  openAndShow(*window);
  ASSERT_EQ(window->focusedField(), kList);

  // The list has the focus and does not use Enter itself, so the key presses the default button.
  auto events = eventsAfter([&] { key(window->control(kList), VK_RETURN); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::kAccepted);
  EXPECT_EQ(events[0].field, kDefault);

  window->select(kFirst);
  events = eventsAfter([&] { key(window->control(kFirst), VK_RETURN); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].field, kFirst) << "Enter presses the focused push button";
}

TEST_F(Win32WindowTest, TabGoesThroughTheControlsInCreationOrder) {
  openAndShow(*window);
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    // A null target follows the real focus, so each Tab starts where the previous one ended. The
    // first starts on the list, the last control in the order, and wraps round to the first
    // button.
    eventsAfter([&] { key(nullptr, VK_TAB); });
    order.push_back(window->focusedField());
  }
  EXPECT_EQ(order, (std::vector<int>{kFirst, kDefault, kList})) << "prompt and string skipped";
}

TEST_F(Win32WindowTest, EscapeAltF4AndTheCloseRequestBecomeCloseEvents) {
  openAndShow(*window);
  for (auto act : std::vector<std::function<void()>>{
           [&] { key(window->control(kList), VK_ESCAPE); },
           [&] { key(window->control(kFirst), VK_F4, true); },
           [&] { PostMessageA(window->handle(), WM_CLOSE, 0, 0); }}) {
    // Each round leaves the window open with an empty queue, so the next way of closing starts
    // from the same state.
    auto events = eventsAfter(act);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::kCloseWindow);
    EXPECT_TRUE(IsWindowVisible(window->handle())) << "only the program closes it";
  }
}

// The keys as the system gives them, the modifiers held in the thread's keyboard state: a held
// Space repeats its key (bit 30) and types its blank each time, and acts once; Ctrl+Alt+F4
// comes as a plain key and closes as Alt+F4 does; a letter typed with Ctrl held is a command,
// which selects no row.
TEST_F(Win32WindowTest, AHeldSpaceActsOnceAltF4ClosesAndCtrlLettersSearchNothing) {
  openAndShow(*window);
  const HWND list = window->control(kList);
  auto hold = [](std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int k : keys) state[k] = 0x80;
    SetKeyboardState(state);
  };
  auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{list, message, wParam, lParam, GetTickCount(), {}};
    Win32Window::handleMessage(msg);
  };
  const int before = window->selectedRow(kList);
  auto events = eventsAfter([&] {
    for (LPARAM repeat : {LPARAM{0}, LPARAM{1} << 30, LPARAM{1} << 30}) {
      send(WM_KEYDOWN, VK_SPACE, 1 | repeat);
      send(WM_CHAR, ' ', 1 | repeat);
    }
    send(WM_KEYUP, VK_SPACE, 1 | (3 << 30));
  });
  ASSERT_EQ(events.size(), 1u) << "one toggle for a held Space";
  EXPECT_EQ(events[0].kind, EventKind::kAlertKey);
  EXPECT_EQ(window->selectedRow(kList), before) << "its blanks searched for no row";

  hold({VK_CONTROL});
  events = eventsAfter([&] { send(WM_CHAR, 'f', 1); });
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(window->selectedRow(kList), before) << "Ctrl+F selects no row";
  hold({});
  eventsAfter([&] { send(WM_CHAR, 'f', 1); });
  EXPECT_NE(window->selectedRow(kList), before) << "F alone goes on to the next row";

  hold({VK_CONTROL, VK_MENU});
  events = eventsAfter([&] { send(WM_KEYDOWN, VK_F4, 1); });
  hold({});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::kCloseWindow);
  events = eventsAfter([&] { send(WM_KEYDOWN, VK_F4, 1); });
  EXPECT_TRUE(events.empty()) << "F4 alone is no request to close";
}

TEST_F(Win32WindowTest, TheVirtualListKnowsTheRowCountAndAsksOnlyForShownRows) {
  const HWND list = window->control(kList);
  EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & LVS_OWNERDATA);
  rows.setCount(700000);
  openAndShow(*window);
  window->redisplayPaced(kList);
  window->processPending();
  // With nothing queued, nextEvent() has to reach the point where it would wait, and only there
  // does the hook run.
  ASSERT_TRUE(window->hasEvent() == false);
  // The pending redisplay is caught up with before the window next waits.
  setIdleHook([](Window& w) { w.post(Event{EventKind::kAccepted, 99, 0}); });
  // nextEvent() draws what is pending before it looks at the queue, so the new row count has
  // reached the control by the time the marker arrives.
  EXPECT_EQ(window->nextEvent().field, 99);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 700000);
  EXPECT_EQ(window->selectedRow(kList), 1) << "a list with rows always has one selected";
  UpdateWindow(list);
  // Reading all the rows would take 1.4 million calls for the two columns. The limit leaves room
  // for several paints of the visible rows.
  EXPECT_LT(rows.asked, 2000) << "rows are asked for as they are painted";

  rows.marked = 5;
  char text[16] = {};
  LVITEMA item{};
  item.iSubItem = 1;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  // Items and subitems count from 0, rows and columns from 1: item 4 with subitem 1 is row 5,
  // column 2. The mark was set without a redisplay, so the text must come from the source at this
  // moment.
  SendMessageA(list, LVM_GETITEMTEXTA, 4, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "SI");
}

TEST_F(Win32WindowTest, CellsAreCutToThePictureWithoutTrailingBlanks) {
  // Covers three cases: padding after a short text, a text longer than its column, and a cell of
  // blanks alone.
  struct PaddedRows : RowSource {
    std::int32_t rowCount() const override { return 2; }
    std::string_view cell(std::int32_t row, int column) const override {
      if (column == 2) return "  ";
      return row == 1 ? "fila 1              " : "ABCDEFGHIJKLMN";
    }
  } padded;
  window->bindRows(kList, &padded);
  openAndShow(*window);
  auto shown = [&](int row, int column) {
    char text[64] = {};
    LVITEMA item{};
    // Takes rows and columns counted from 1, like RowSource, and converts them to the control's
    // counting from 0.
    item.iSubItem = column - 1;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(window->control(kList), LVM_GETITEMTEXTA, static_cast<WPARAM>(row - 1),
                 reinterpret_cast<LPARAM>(&item));
    return std::string(text);
  };
  EXPECT_EQ(shown(1, 1), "fila 1");
  // Fourteen letters are cut to the ten of the first column's picture.
  EXPECT_EQ(shown(2, 1), "ABCDEFGHIJ");
  EXPECT_EQ(shown(1, 2), "");
  // The local source dies at the end of the test, before TearDown() destroys the window, so the
  // list must let go of it here.
  window->bindRows(kList, nullptr);
}

// The columns fill the visible width, beside the vertical bar when the rows need it, and
// there is never a horizontal bar.
TEST_F(Win32WindowTest, TheColumnsFitTheVisibleWidthWithOrWithoutTheVerticalBar) {
  const HWND list = window->control(kList);
  openAndShow(*window);
  // Goes from few rows to many, to none and back to few, so the vertical bar has to appear and
  // disappear again, with the columns refitted each time.
  for (std::int32_t count : {3, 700000, 0, 3}) {
    rows.setCount(count);
    window->redisplayPaced(kList);
    window->processPending();
    setIdleHook([](Window& w) { w.post(Event{EventKind::kAccepted, 99, 0}); });
    ASSERT_EQ(window->nextEvent().field, 99);
    setIdleHook(nullptr);
    UpdateWindow(list);
    RECT client;
    GetClientRect(list, &client);
    const int widths = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0) +
                                        SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0));
    const LONG style = GetWindowLongA(list, GWL_STYLE);
    // The client area excludes a visible vertical bar, so one comparison serves both cases.
    EXPECT_EQ(widths, client.right) << count << " rows";
    EXPECT_FALSE(style & WS_HSCROLL) << count << " rows";
    // The limit of 10 only separates the counts used here, 0 and 3 from 700000; it is not the
    // number of rows the list can show.
    EXPECT_EQ((style & WS_VSCROLL) != 0, count > 10) << count << " rows";
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), window->units().toPixelsX(60))
        << "the first column keeps its declared width";
  }
}

// The window keeps the selected row itself; the list's keys and clicks still move it, and one
// row stays selected.
TEST_F(Win32WindowTest, KeysAndClicksMoveTheOneSelectedRow) {
  const HWND list = window->control(kList);
  rows.setCount(700000);
  openAndShow(*window);
  window->redisplayPaced(kList);
  setIdleHook([](Window& w) { w.post(Event{EventKind::kAccepted, 99, 0}); });
  ASSERT_EQ(window->nextEvent().field, 99);
  setIdleHook(nullptr);
  ASSERT_EQ(window->selectedRow(kList), 1);
  // Each step starts from the row the previous one reached. The second Up stays on row 1, and the
  // 0 for Page Down is a placeholder, since the size of a page depends on the font.
  struct Step {
    WPARAM key;
    std::int32_t row;
  } steps[] = {{VK_DOWN, 2}, {VK_END, 700000}, {VK_UP, 699999}, {VK_HOME, 1}, {VK_UP, 1},
               {VK_NEXT, 0}, {VK_PRIOR, 1}};
  std::int32_t page = 0;
  for (const Step& step : steps) {
    eventsAfter([&] { key(list, step.key); });
    const std::int32_t row = window->selectedRow(kList);
    if (step.key == VK_NEXT) {
      page = row;
      EXPECT_GT(page, 2) << "Page Down goes down a page";
    } else {
      EXPECT_EQ(row, step.row) << "key " << step.key;
    }
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1) << "key " << step.key;
    // The control's focused item must agree with the row the window keeps. Starting at -1 searches
    // from the top, and adding 1 turns the item index into a row number.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) + 1,
              row);
  }
  RECT r{};
  // On input, `left` selects which rectangle is wanted; the call then overwrites it with the
  // result.
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // Both messages are queued before either is handled, so the release is already there while the
  // list deals with the press.
  eventsAfter([&] {
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
  });
  EXPECT_EQ(window->selectedRow(kList), 5) << "a click selects the row under the pointer";
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  // Row 5 is selected at this point and no longer exists with three rows, so the selection has to
  // come back into range.
  rows.setCount(3);
  window->redisplayPaced(kList);
  window->processPending();
  setIdleHook([](Window& w) { w.post(Event{EventKind::kAccepted, 99, 0}); });
  ASSERT_EQ(window->nextEvent().field, 99);
  EXPECT_GE(window->selectedRow(kList), 1) << "fewer rows: still one selected";
  EXPECT_LE(window->selectedRow(kList), 3);
}

// The row's tip is the list's own tooltip control, which follows the pointer from row to row;
// the ListView's info tips are off, so that Windows shows one tip, and Wine one at all.
TEST_F(Win32WindowTest, ARowsTipFollowsThePointerAndShowsItsWholeTextWithoutTrailingBlanks) {
  struct TippedRows : RowSource {
    std::int32_t rowCount() const override { return 3; }
    std::string_view cell(std::int32_t, int) const override { return "ABCDEFGHIJKLMN"; }
    std::string_view tooltip(std::int32_t row) const override {
      if (row == 1) return "ABCDEFGHIJKLMN   STRING(40)   ";
      return row == 3 ? "Q   QUEUE,PRE()" : "";
    }
  } tipped;
  window->bindRows(kList, &tipped);
  openAndShow(*window);
  const HWND list = window->control(kList), tip = window->rowTip(kList);
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_INFOTIP);
  // The pointer comes to rest on a row, as a user's does: the tip shows after the system's
  // pause, or never for a row without one. The pointer and the top of the screen are shared
  // with the other test programs on the display: the window stays on top, and a rest another
  // program spoilt is tried again.
  SetWindowPos(window->handle(), HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  auto restOnce = [&](int row) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Mouse messages carry client coordinates, so these are packed before ClientToScreen
    // overwrites `at` for the real pointer.
    const LPARAM client = MAKELPARAM(at.x, at.y);
    ClientToScreen(list, &at);
    SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1));  // from outside the rows
    SetCursorPos(at.x, at.y);
    SendMessageA(list, WM_MOUSEMOVE, 0, client);
    // The tip appears on a timer, so messages must be pumped while waiting. The wait is at most
    // about 3 seconds, 300 rounds of 10 milliseconds.
    for (int i = 0; i < 300 && !IsWindowVisible(tip); ++i) {
      window->processPending();
      Sleep(10);
    }
    return IsWindowVisible(tip) ? [&] {
      char text[256] = {};
      GetWindowTextA(tip, text, sizeof text);
      return std::string(text);
    }() : std::string();
  };
  auto restOn = [&](int row) {
    std::string text;
    // An empty text counts as a spoilt rest, so a row without a tip goes through all three
    // attempts, about 9 seconds.
    for (int attempt = 0; attempt < 3 && text.empty(); ++attempt) text = restOnce(row);
    return text;
  };
  // Blanks inside the text stay; only the trailing ones are cut.
  EXPECT_EQ(restOn(1), "ABCDEFGHIJKLMN   STRING(40)");
  EXPECT_EQ(restOn(3), "Q   QUEUE,PRE()") << "moved on to another row";
  EXPECT_EQ(restOn(2), "") << "no tip";
  window->bindRows(kList, nullptr);
}

TEST_F(Win32WindowTest, ADoubleClickOnARowIsTheAlertKeyWithTheModifiersHeld) {
  openAndShow(*window);
  const HWND list = window->control(kList);
  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  auto events = eventsAfter([&] { PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::kAlertKey);
  EXPECT_EQ(events[0].field, kList);
  EXPECT_EQ(events[0].keyCode, kMouseLeft2);
  EXPECT_EQ(window->selectedRow(kList), 3) << "the row under the pointer";

  // Ctrl and Shift are not the alerted key: nothing is raised.
  events = eventsAfter([&] { PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, at); });
  // Alert keys are compared whole, modifiers included. Ctrl makes the code 0x1002 | 0x20000 =
  // 0x21002, which is not the plain double-click the list is alerted on.
  EXPECT_TRUE(events.empty());
  events = eventsAfter([&] { PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, at); });
  EXPECT_TRUE(events.empty());
}

// The double-click alone, without the press the list would have selected the row on.
TEST_F(Win32WindowTest, ADoubleClickSelectsTheRowUnderItAlsoBeforeTheAlertKeysAreArmed) {
  window->open(nullptr);
  ASSERT_EQ(window->nextEvent().kind, EventKind::kOpenWindow);
  window->processPending();
  const HWND list = window->control(kList);
  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  // The alert keys are not armed after open() alone, so no event is raised, but the row is still
  // selected because that happens first.
  EXPECT_TRUE(eventsAfter([&] { PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at); }).empty());
  EXPECT_EQ(window->selectedRow(kList), 2);
}

TEST_F(Win32WindowTest, TheOwnerIsDisabledWhileItsWindowIsOpenAndGetsItsFocusBack) {
  Win32Window owner(definition());
  openAndShow(owner);
  owner.select(kFirst);
  openAndShow(*window, &owner);
  EXPECT_FALSE(IsWindowEnabled(owner.handle()));
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrA(window->handle(), GWLP_HWNDPARENT)),
            owner.handle());
  EXPECT_EQ(currentWindow(), window.get());
  window->close();
  // Lets the owner handle the activation and focus messages that closing left behind before its
  // state is checked.
  owner.processPending();
  EXPECT_TRUE(IsWindowEnabled(owner.handle()));
  EXPECT_FALSE(IsWindowVisible(window->handle()));
  EXPECT_EQ(currentWindow(), &owner);
  EXPECT_EQ(owner.focusedField(), kFirst);
  // Takes the owner off the list of open windows before this local object is destroyed.
  owner.close();
}

TEST(Win32DialogsTest, TheFilterOfTheDialog) {
  FileOpenRequest request;
  request.filterDescription = "All Files";
  request.filterPattern = "*.txa";
  EXPECT_EQ(Win32FileDialog::filter(request), std::string("All Files\0*.txa\0\0", 17));
  request.filterPattern.clear();
  EXPECT_EQ(Win32FileDialog::filter(request), std::string("All Files\0*.*\0\0", 15));
}

}  // namespace
}  // namespace velto::ui::win32
