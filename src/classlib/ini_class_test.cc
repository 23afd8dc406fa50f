/*
 * Checks the settings manager against real INI files in a folder of the test's own, comparing the
 * file's content after each scenario. Most window tests follow one run of the program: Init, Fetch
 * into a fake window, Update from it, Kill; the fake records the calls it gets, so their order can
 * be checked too. Other groups cover number reading, the bookkeeping list, single values, and
 * files that are hand-edited, huge, garbage or impossible to write.
 */
#include "classlib/ini_class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "testing/case_names_testing.h"
#include "testing/profile_file_testing.h"
#include "ui/message_box_testing.h"

namespace velto {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// --- numbers ------------------------------------------------------------------------------

struct NumberCase {
  const char* text;
  std::int32_t value;
};

class NumberValue : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberValue, ReadsTheLeadingNumber) {
  EXPECT_EQ(numberValue(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// The limits are probed from both sides: 2147483647 is read exactly and 2147483648 is cut to it,
// and the same holds at the negative end, where the smallest value equals NoValue. The long rows
// of nines check that counting does not overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberValue,
    ::testing::Values(NumberCase{"42", 42}, NumberCase{" -12abc", -12}, NumberCase{"abc", 0},
                      NumberCase{"", 0}, NumberCase{"-", 0}, NumberCase{" - 5", 0},
                      NumberCase{"\t 7", 7}, NumberCase{"+5", 0}, NumberCase{"12.7", 12},
                      NumberCase{"007", 7}, NumberCase{"1 2", 1}, NumberCase{"--1", 0},
                      NumberCase{"2147483647", kMax}, NumberCase{"2147483648", kMax},
                      NumberCase{"-2147483648", NoValue}, NumberCase{"-2147483649", NoValue},
                      NumberCase{"99999999999999999999999999", kMax},
                      NumberCase{"-99999999999999999999999999", NoValue}),
    [](const auto& instance) { return velto::testing::spelledName(instance.param.text); });

// A window that remembers its geometry and what was asked of it, in order.
class FakeWindow : public WindowGeometry {
 public:
  FakeWindow(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool resizable)
      : x_(x), y_(y), w_(w), h_(h), resizable_(resizable) {}

  bool maximized() const override { return maximized_; }
  bool minimized() const override { return minimized_; }
  bool resizable() const override { return resizable_; }
  void position(std::int32_t* x, std::int32_t* y) const override {
    *x = x_;
    *y = y_;
  }
  void size(std::int32_t* w, std::int32_t* h) const override {
    *w = w_;
    *h = h_;
  }
  // Recorded even when both values are NoValue, so a test sees the call itself; a NoValue
  // coordinate leaves the old one in place.
  void setPosition(std::int32_t x, std::int32_t y) override {
    calls.push_back("setPosition");
    if (x != NoValue) x_ = x;
    if (y != NoValue) y_ = y;
  }
  void setSize(std::int32_t w, std::int32_t h) override {
    calls.push_back("setSize");
    if (w != NoValue) w_ = w;
    if (h != NoValue) h_ = h;
  }
  // Maximized and minimized exclude each other here: setting one clears the other. A window that
  // is first maximized and then minimized ends up as minimized only.
  void maximize() override {
    calls.push_back("maximize");
    maximized_ = true;
    minimized_ = false;
  }
  void minimize() override {
    calls.push_back("minimize");
    minimized_ = true;
    maximized_ = false;
  }
  void restore() override {
    calls.push_back("restore");
    maximized_ = minimized_ = false;
  }

  // Open to the tests, which move or resize the window by assigning, as a user would between
  // opening and closing it.
  std::int32_t x_, y_, w_, h_;
  bool resizable_;
  bool maximized_ = false;
  bool minimized_ = false;
  std::vector<std::string> calls;
};

// The designed geometry of a window that the user cannot resize.
FakeWindow fixedWindow() { return FakeWindow(100, 50, 300, 200, false); }

class INIClassTest : public velto::testing::ProfileFolderTest {
 protected:
  // One run of the program: start-up, the windows given, shutdown.
  void run(std::initializer_list<std::pair<const char*, FakeWindow*>> windows) {
    // All windows are fetched before the first one is updated, and they are updated in the order
    // given, which decides the order of new sections in the file. The manager lives for this one
    // call, so a later one in the same test has to read everything from the file again.
    INIClass ini;
    ini.Init(iniName(), INIClass::kProfileFile, 0);
    for (auto& [procedure, window] : windows) ini.Fetch(procedure, *window);
    for (auto& [procedure, window] : windows) ini.Update(procedure, *window);
    // The hook for storing everything at once; it does nothing in the base class and must not
    // change the file.
    ini.Update();
    ini.Kill();
  }

  std::string file() const { return slurp(iniPath()); }
};

TEST_F(INIClassTest, FirstRunWritesTheMainSectionThenTheBookkeeping) {
  FakeWindow main = fixedWindow();
  run({{"Main", &main}});
  EXPECT_TRUE(main.calls.empty()) << "nothing stored, so nothing applied";
  // The section has no Width or Height because the window is fixed, and the bookkeeping comes last
  // because Kill writes it.
  EXPECT_EQ(file(),
            written("[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=100\r\nYPos=50\r\n"
            "[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

TEST_F(INIClassTest, TheWindowClosingFirstComesFirst) {
  INIClass ini;
  ini.Init(iniName());
  FakeWindow main = fixedWindow();
  FakeWindow procesar(20, 30, 200, 150, false);
  ini.Fetch("Main", main);
  ini.Fetch("procesar", procesar);
  // Opened second but closed first: the file follows the order of the updates, not that of the
  // fetches.
  ini.Update("procesar", procesar);
  // A negative position is an ordinary value and must be stored as such.
  main.x_ = -5;  // moved by the user
  ini.Update("Main", main);
  ini.Kill();
  EXPECT_EQ(file(),
            written("[procesar]\r\nMaximize=No\r\nMinimize=No\r\nXPos=20\r\nYPos=30\r\n"
            "[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=-5\r\nYPos=50\r\n"
            "[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

TEST_F(INIClassTest, TheNextRunOpensWhereTheWindowWasAndRewritesTheSameFile) {
  FakeWindow first = fixedWindow();
  // Differs from the designed 100 and 50, so the second run can get 7 and 8 from nowhere but the
  // file.
  first.x_ = 7;
  first.y_ = 8;
  run({{"Main", &first}});
  const std::string afterFirst = file();

  FakeWindow second = fixedWindow();
  INIClass ini;
  ini.Init(iniName());
  ini.Fetch("Main", second);
  EXPECT_EQ(second.x_, 7);
  EXPECT_EQ(second.y_, 8);
  EXPECT_FALSE(second.maximized_);
  EXPECT_FALSE(second.minimized_);
  ini.Update("Main", second);
  ini.Kill();
  // Writing the same values again must change nothing, neither the order of the lines nor their
  // number.
  EXPECT_EQ(file(), afterFirst);
}

// Sections whose "Maximize" is no exact "Yes" or "No" are ignored as a whole.
struct MaximizeCase {
  const char* line;  // the Maximize line of the section, or none
  bool usable;
  bool maximized;
};

class MaximizeValue : public INIClassTest, public ::testing::WithParamInterface<MaximizeCase> {};

TEST_P(MaximizeValue, DecidesWhetherTheSectionCounts) {
  const MaximizeCase& c = GetParam();
  // Minimize and both positions are valid in every case, so the Maximize line alone decides
  // whether they are used.
  put(iniPath(), std::string("[Main]\r\n") + c.line + "Minimize=Yes\r\nXPos=1\r\nYPos=2\r\n");
  INIClass ini;
  ini.Init(iniName());
  WindowInfo info;
  ini.FetchWindowInfo("Main", info);
  EXPECT_EQ(info.Got, c.usable ? 1 : 0) << c.line;

  FakeWindow window = fixedWindow();
  ini.Fetch("Main", window);
  if (c.usable) {
    EXPECT_EQ(window.x_, 1);
    EXPECT_EQ(window.y_, 2);
    EXPECT_TRUE(window.minimized_);
    // Counts the calls instead of testing the state: the section also says Minimize=Yes, and the
    // minimize call that follows clears maximized_ again.
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "maximize"), c.maximized ? 1 : 0);
  } else {
    // Not even setPosition may be called, although the section holds usable positions.
    EXPECT_TRUE(window.calls.empty()) << c.line;
    EXPECT_EQ(window.x_, 100);
    EXPECT_EQ(window.y_, 50);
  }
}

// The values are compared exactly apart from trailing blanks: "No   " in quotes counts as No,
// while " No", "yes" and "NO" do not. The key itself may differ in case and have blanks around the
// equals sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaximizeValue,
    ::testing::Values(MaximizeCase{"Maximize=No\r\n", true, false},
                      MaximizeCase{"Maximize=Yes\r\n", true, true},
                      MaximizeCase{"maximize = Yes\r\n", true, true},
                      MaximizeCase{"Maximize=\"No   \"\r\n", true, false},  // trailing spaces
                      MaximizeCase{"Maximize=yes\r\n", false, false},
                      MaximizeCase{"Maximize=NO\r\n", false, false},
                      MaximizeCase{"Maximize=\" No\"\r\n", false, false},
                      MaximizeCase{"Maximize=1\r\n", false, false},
                      MaximizeCase{"Maximize=\r\n", false, false},
                      MaximizeCase{"", false, false}),
    [](const auto& instance) { return velto::testing::spelledName(instance.param.line); });

TEST_F(INIClassTest, MaximizedSectionTakesThePositionFirstAndDropsItWhenClosedMaximized) {
  put(iniPath(), "[Main]\r\nMaximize=Yes\r\nMinimize=No\r\nXPos=11\r\nYPos=12\r\n");
  FakeWindow window = fixedWindow();
  run({{"Main", &window}});
  // The position has to come first; set after maximizing, it would be applied to a window that is
  // already maximized.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"setPosition", "maximize"}));
  EXPECT_EQ(window.x_, 11);
  EXPECT_EQ(window.y_, 12);
  // The stored 11 and 12 were applied but are gone afterwards: a window closed maximized reports
  // no position, and its keys are removed.
  EXPECT_EQ(file(),
            written("[Main]\r\nMaximize=Yes\r\nMinimize=No\r\n"
            "[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

TEST_F(INIClassTest, AWindowAlreadyMaximizedIsRestoredOnlyWhenTheSectionSaysNo) {
  // Neither section holds a position. setPosition is still called for both windows, with NoValue
  // twice.
  put(iniPath(), "[A]\r\nMaximize=No\r\n[B]\r\nMaximize=Yes\r\n");
  INIClass ini;
  ini.Init(iniName());
  FakeWindow a = fixedWindow();
  a.maximized_ = true;
  ini.Fetch("A", a);
  // Restoring must come before positioning.
  EXPECT_EQ(a.calls, (std::vector<std::string>{"restore", "setPosition"}));
  FakeWindow b = fixedWindow();
  b.maximized_ = true;
  ini.Fetch("B", b);
  // The window is maximized already and the section agrees, so there is neither a restore nor a
  // second maximize.
  EXPECT_EQ(b.calls, (std::vector<std::string>{"setPosition"}));
  EXPECT_TRUE(b.maximized_);
}

TEST_F(INIClassTest, MinimizedSectionOpensMinimizedAndClosingMinimizedDropsThePosition) {
  put(iniPath(), "[Main]\r\nMaximize=No\r\nMinimize=Yes\r\nXPos=3\r\nYPos=4\r\n");
  FakeWindow window = fixedWindow();
  run({{"Main", &window}});
  EXPECT_TRUE(window.minimized_);
  // Minimizing is the last step, after the position has been set.
  EXPECT_EQ(window.calls.back(), "minimize");
  EXPECT_EQ(file(),
            written("[Main]\r\nMaximize=No\r\nMinimize=Yes\r\n"
            "[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

TEST_F(INIClassTest, MissingMaximizeIgnoresStoredPositions) {
  put(iniPath(), "[Main]\r\nMinimize=No\r\nXPos=3\r\nYPos=4\r\n");
  FakeWindow window = fixedWindow();
  run({{"Main", &window}});
  EXPECT_TRUE(window.calls.empty());
  // Keys that were there keep their lines and get new values, 100 for 3 and 50 for 4. Maximize was
  // missing and is added at the end of the section, which makes the section count in the next run.
  EXPECT_EQ(file(),
            written("[Main]\r\nMinimize=No\r\nXPos=100\r\nYPos=50\r\nMaximize=No\r\n"
            "[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

TEST_F(INIClassTest, HandWrittenSizeOfAFixedWindowIsNeitherAppliedNorKept) {
  put(iniPath(), "[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=3\r\nYPos=4\r\nWidth=900\r\n"
                 "Height=700\r\n");
  FakeWindow window = fixedWindow();
  run({{"Main", &window}});
  EXPECT_EQ(window.w_, 300);
  EXPECT_EQ(window.h_, 200);
  EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "setSize"), 0);
  // Width and Height are removed, not just ignored: the fixed window leaves both at NoValue.
  EXPECT_EQ(file(),
            written("[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=3\r\nYPos=4\r\n"
            "[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

TEST_F(INIClassTest, AResizableWindowGetsItsSizeAndStoresIt) {
  // Height is left out on purpose; one stored dimension is enough for setSize to be called.
  put(iniPath(), "[Main]\r\nMaximize=No\r\nMinimize=No\r\nWidth=900\r\n");
  FakeWindow window(1, 2, 300, 200, true);
  INIClass ini;
  ini.Init(iniName());
  ini.Fetch("Main", window);
  EXPECT_EQ(window.w_, 900);
  EXPECT_EQ(window.h_, 200) << "a missing Height leaves the height alone";
  EXPECT_EQ(window.x_, 1);
  window.h_ = 250;
  ini.Update("Main", window);
  ini.Kill();
  // Width keeps its place as third line, while XPos, YPos and Height are added behind it in the
  // order in which they are written.
  EXPECT_EQ(file(),
            written("[Main]\r\nMaximize=No\r\nMinimize=No\r\nWidth=900\r\nXPos=1\r\nYPos=2\r\n"
            "Height=250\r\n[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

TEST_F(INIClassTest, APositionThatIsNoNumberIsAppliedAsZero) {
  // Both keys are present, so the default does not come into play: "abc" reads as 0, and " -12abc"
  // as -12. A missing key, in contrast, would leave the window where it is.
  put(iniPath(), "[Main]\r\nMaximize=No\r\nXPos=abc\r\nYPos= -12abc\r\n");
  FakeWindow window = fixedWindow();
  INIClass ini;
  ini.Init(iniName());
  ini.Fetch("Main", window);
  EXPECT_EQ(window.x_, 0);
  EXPECT_EQ(window.y_, -12);
}

TEST_F(INIClassTest, FieldsHoldingNoValueAreRemovedAndOthersWritten) {
  put(iniPath(), "[P]\r\nXPos=1\r\nYPos=2\r\nWidth=3\r\nHeight=4\r\n");
  INIClass ini;
  ini.Init(iniName());
  WindowInfo info;
  info.XPos = 9;
  // A value of -1 is a real number here; only NoValue means that the key goes away.
  info.Height = -1;
  info.Maximized = 1;
  ini.UpdateWindowInfo("P", info);
  // YPos and Width were never set, so they still hold NoValue and their lines are dropped.
  // Maximize and Minimize are new and go to the end.
  EXPECT_EQ(file(), written("[P]\r\nXPos=9\r\nHeight=-1\r\nMaximize=Yes\r\nMinimize=No\r\n"));
}

// --- the bookkeeping section --------------------------------------------------------------

// A manager that loads everything at once gets its hook run by Init, before the list is read.
TEST_F(INIClassTest, InitRunsTheFetchHookBeforeReadingTheList) {
  put(iniPath(), "[__Dont_Touch_Me__]\r\nSectors=1\r\nSectors_1=a,b,c\r\n");
  // Overrides the hook without arguments and notes how long the list is at that moment. The
  // starting value of -1 tells a hook that never ran from one that saw an empty list.
  struct Loader : INIClass {
    void Fetch() override { listSizeAtHook = static_cast<int>(sectors().size()); }
    int listSizeAtHook = -1;
  } ini;
  ini.Init(iniName());
  // The file holds one entry, so 0 here and 1 afterwards prove the order of the hook and the
  // reading.
  EXPECT_EQ(ini.listSizeAtHook, 0);
  EXPECT_EQ(ini.sectors().size(), 1u);
}

class SectorsValue : public INIClassTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SectorsValue, GivesAnEmptyListWrittenBackAsZero) {
  put(iniPath(), std::string("[__Dont_Touch_Me__]\r\n") + GetParam());
  INIClass ini;
  ini.Init(iniName());
  EXPECT_TRUE(ini.sectors().empty());
  ini.Kill();
  EXPECT_EQ(file(), written("[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

// A missing count and "abc" both read as 0, and a negative count makes the reading loop end before
// its first step. In each case Kill writes a plain 0.
INSTANTIATE_TEST_SUITE_P(Cases, SectorsValue,
                         ::testing::Values("", "Sectors=0\r\n", "Sectors=-3\r\n",
                                           "Sectors=abc\r\n"),
    [](const auto& instance) { return velto::testing::spelledName(instance.param); });

TEST_F(INIClassTest, BookkeepingEntriesRoundTrip) {
  // The second entry consists of commas alone. It has to count as an entry of three empty texts
  // and not as the end of the list.
  const std::string section =
      "[__Dont_Touch_Me__]\r\nSectors=2\r\nSectors_1=Fam,It,Ty\r\nSectors_2=,,\r\n";
  put(iniPath(), section);
  INIClass ini;
  ini.Init(iniName());
  ASSERT_EQ(ini.sectors().size(), 2u);
  EXPECT_EQ(ini.sectors()[0].Family.clipped(), "Fam");
  EXPECT_EQ(ini.sectors()[0].Item.clipped(), "It");
  EXPECT_EQ(ini.sectors()[0].Type.clipped(), "Ty");
  EXPECT_EQ(ini.sectors()[1].Family.clipped(), "");
  EXPECT_EQ(ini.sectors()[1].Type.clipped(), "");
  ini.Kill();
  // Kill frees the list after writing it, so the manager is empty while the file still holds both
  // entries.
  EXPECT_TRUE(ini.sectors().empty());
  EXPECT_EQ(file(), written(section));
}

TEST_F(INIClassTest, BookkeepingFieldsAreCutTo99) {
  const std::string longField(150, 'f');
  put(iniPath(), "[__Dont_Touch_Me__]\r\nSectors=1\r\nSectors_1=" + longField + ",b\r\n");
  INIClass ini;
  ini.Init(iniName());
  ASSERT_EQ(ini.sectors().size(), 1u);
  ini.Kill();
  // The 150 characters are cut to 99 when the entry is read, and the shortened text is what gets
  // written back. The third field was missing and reads as empty, which adds the last comma.
  EXPECT_EQ(file(), written("[__Dont_Touch_Me__]\r\nSectors=1\r\nSectors_1=" + longField.substr(0, 99) +
                        ",b,\r\n"));
}

TEST_F(INIClassTest, AGapInTheEntriesEndsTheList) {
  // Entry 2 is missing although the count says 3. Reading stops there, so entry 3 is not taken up
  // even though it exists.
  put(iniPath(), "[__Dont_Touch_Me__]\r\nSectors=3\r\nSectors_1=a,b,c\r\nSectors_3=x,y,z\r\n");
  INIClass ini;
  ini.Init(iniName());
  ASSERT_EQ(ini.sectors().size(), 1u);
  EXPECT_EQ(ini.sectors()[0].Family.clipped(), "a");
}

// Trusting the count would mean two billion reads of the file.
TEST_F(INIClassTest, AHugeCountEndsAtTheFirstMissingEntry) {
  put(iniPath(), "[__Dont_Touch_Me__]\r\nSectors=2147483647\r\nSectors_1=a,b,c\r\n");
  INIClass ini;
  ini.Init(iniName());
  ASSERT_EQ(ini.sectors().size(), 1u);
  ini.Kill();
  // The count is written from the length of the list, so the file is put right by the same run.
  EXPECT_EQ(file(), written("[__Dont_Touch_Me__]\r\nSectors=1\r\nSectors_1=a,b,c\r\n"));
}

// --- single values ------------------------------------------------------------------------

TEST_F(INIClassTest, FetchOfAVariableKeepsItWhenTheKeyIsMissing) {
  put(iniPath(), "[S]\r\nn=5\r\nt=text\r\n");
  INIClass ini;
  ini.Init(iniName());
  // Each variable starts with a value of its own, to tell one kept from one overwritten. NoValue
  // is among them because it has to survive being passed as text in the default.
  std::int32_t n = 1, missing = NoValue, other = -9;
  std::string t = "old", missingText = "keep  ";
  ini.Fetch("S", "n", n);
  ini.Fetch("S", "none", missing);
  ini.Fetch("T", "n", other);
  ini.Fetch("S", "t", t);
  ini.Fetch("S", "none", missingText);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(missing, NoValue);
  EXPECT_EQ(other, -9);
  EXPECT_EQ(t, "text");
  // A missing key gives back the default, and defaults lose their trailing blanks on the way.
  EXPECT_EQ(missingText, "keep");
}

TEST_F(INIClassTest, TryFetchSeesAtMost1023Characters) {
  const std::string value(2000, 'z');
  put(iniPath(), "[S]\r\nk=" + value + "\r\n");
  INIClass ini;
  ini.Init(iniName());
  // The limit comes from the profile request underneath; the manager itself does not shorten a
  // value.
  EXPECT_EQ(ini.TryFetch("S", "k"), value.substr(0, 1023));
  EXPECT_EQ(ini.TryFetch("S", "none"), "");
  EXPECT_EQ(ini.TryFetch("none", "k"), "");
}

TEST_F(INIClassTest, TrailingSpacesLeaveNamesValuesAndTheFileName) {
  INIClass ini;
  // The padded name must lead to the same file as the plain one, for filePath as well as for the
  // reads and writes.
  ini.Init(iniName() + "      ");
  EXPECT_EQ(ini.filePath(), iniPath());
  ini.Update("Main   ", "XPos  ", "12   ");
  // The manager clips blanks at the end only. The leading ones are still passed on here, and yet
  // the file ends up with "Lead=v".
  ini.Update("Main", "  Lead", "  v");
  EXPECT_EQ(ini.TryFetch("Main  ", "XPos "), "12");
  EXPECT_EQ(file(), written("[Main]\r\nXPos=12\r\nLead=v\r\n"));
  ini.Remove("Main ", "XPos ");
  EXPECT_EQ(file(), written("[Main]\r\nLead=v\r\n"));
}

TEST_F(INIClassTest, UpdateReplacesAndRemoveDeletes) {
  INIClass ini;
  ini.Init(iniName());
  ini.Update("S", "a", "1");
  ini.Update("S", "b", std::int32_t{-2});
  ini.Update("S", "a", "3");
  // An empty value is stored as "c=" and does not remove the key; that takes Remove.
  ini.Update("S", "c", "");
  ini.Remove("S", "b");
  // Removing a key that does not exist must leave the file as it is.
  ini.Remove("S", "none");
  EXPECT_EQ(file(), written("[S]\r\na=3\r\nc=\r\n"));
}

TEST_F(INIClassTest, FetchFieldSplitsAtCommas) {
  put(iniPath(), "[S]\r\nthree=a,b c,d\r\nempty=,,\r\none=x\r\n");
  INIClass ini;
  ini.Init(iniName());
  const struct {
    const char* key;
    std::int32_t n;
    const char* field;
  } cases[] = {{"three", 1, "a"}, {"three", 2, "b c"}, {"three", 3, "d"}, {"three", 4, ""},
               {"three", 0, ""},  {"three", -1, ""},   {"empty", 2, ""},  {"one", 1, "x"},
               {"one", 2, ""},    {"none", 1, ""}};
  // A number beyond the last field, 0, a negative number and a missing key all give the empty
  // text, so a caller cannot tell them apart from a field that is really empty.
  for (const auto& c : cases) {
    EXPECT_EQ(ini.FetchField("S", c.key, c.n), c.field) << c.key << " " << c.n;
  }
}

// --- files as people leave them -----------------------------------------------------------

TEST_F(INIClassTest, HandEditedFileSurvivesARunButForTheKeysWeWrite) {
  // Mixes what people do by hand: comments, blank lines, both kinds of line ending, other
  // spellings of names, blanks around names and values, and a last line that is no key at all.
  const std::string before =
      "; my settings\n"
      "\n"
      "[other program]\r\n"
      "XPos=999\r\n"
      "\r\n"
      "[ main ]\n"
      "  maximize =  No  \n"
      "; moved by hand\n"
      "xpos = 40\n"
      "extra=kept\n"
      "\n"
      "[__DONT_TOUCH_ME__]\n"
      "sectors = 0\n"
      "tail\n";
  put(iniPath(), before);
  FakeWindow window = fixedWindow();
  INIClass ini;
  ini.Init(iniName());
  ini.Fetch("Main", window);
  EXPECT_EQ(window.x_, 40);
  // There is no YPos in the section, so the designed value stays.
  EXPECT_EQ(window.y_, 50);
  window.y_ = 60;
  ini.Update("Main", window);
  ini.Kill();
  // Rewritten lines keep the spelling of their key but lose the blanks around it. New keys go
  // behind the last line of the section, ahead of the blank line that follows it. Lines that were
  // not written to keep even their own line ending.
  EXPECT_EQ(file(),
            written("; my settings\n"
            "\n"
            "[other program]\r\n"
            "XPos=999\r\n"
            "\r\n"
            "[ main ]\n"
            "maximize=No\r\n"
            "; moved by hand\n"
            "xpos=40\r\n"
            "extra=kept\n"
            "Minimize=No\r\n"
            "YPos=60\r\n"
            "\n"
            "[__DONT_TOUCH_ME__]\n"
            "sectors=0\r\n"
            "tail\n"));
}

#ifndef _WIN32
// Wine rewrites the whole file on a write, so only here are the bytes it does not understand
// kept as they were.
TEST_F(INIClassTest, BinaryGarbageReadsAsEmptyAndARunStillWorks) {
  const std::string junk = garbage(1 << 20, 3);
  put(iniPath(), junk);
  FakeWindow window = fixedWindow();
  run({{"Main", &window}});
  EXPECT_TRUE(window.calls.empty());
  const std::string after = file();
  // The new sections are added behind the garbage, which must still be there byte for byte.
  ASSERT_GT(after.size(), junk.size());
  EXPECT_EQ(after.compare(0, junk.size(), junk), 0);
  // A second manager reads the values back, which shows that the sections can be found again
  // behind the garbage.
  INIClass ini;
  ini.Init(iniName());
  EXPECT_EQ(ini.TryFetch("Main", "XPos"), "100");
  EXPECT_EQ(ini.TryFetch("__Dont_Touch_Me__", "Sectors"), "0");
}

#endif  // _WIN32

TEST_F(INIClassTest, ASettingsFileOfSeveralMegabytesStillWorks) {
  std::string big;
  for (int i = 0; big.size() < (6u << 20); ++i) {
    big += "[section " + std::to_string(i) + "]\r\nkey=" + std::string(200, 'k') + "\r\n";
    // Puts the window's section in the middle of the file, so that finding it means passing
    // thousands of others, and many more follow it.
    if (i == 5000) big += "[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=5\r\nYPos=6\r\n";
  }
  put(iniPath(), big);
  FakeWindow window = fixedWindow();
  run({{"Main", &window}});
  EXPECT_EQ(window.x_, 5);
  EXPECT_EQ(window.y_, 6);
  // The window writes back the values it was given, so the bookkeeping section at the end is the
  // one difference.
  EXPECT_EQ(file(), written(big + "[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

#ifndef _WIN32
TEST_F(INIClassTest, AnUnwritableFolderLosesTheStateSilently) {
  // A plain file takes the place of the parent folder, so the config folder below it cannot be
  // created and every write fails.
  put(root_ + "/plain", "a file where the folder should be");
  setConfigFolder(root_ + "/plain/config");
  FakeWindow window = fixedWindow();
  run({{"Main", &window}});
  INIClass ini;
  ini.Init(iniName());
  EXPECT_EQ(ini.TryFetch("Main", "XPos"), "");
  FakeWindow next = fixedWindow();
  ini.Fetch("Main", next);
  // The first run could not store anything, so the next window finds no section and stays as
  // designed.
  EXPECT_TRUE(next.calls.empty());
  ini.Kill();
  EXPECT_EQ(slurp(root_ + "/plain"), "a file where the folder should be");
}


// Writes that cannot be done are lost without a message and the run goes on; a file already
// there is never damaged by a write that failed: a folder that cannot exist, then one that
// cannot be changed (for root, whom permission bits do not stop, made immutable).
TEST_F(INIClassTest, AFolderThatCannotBeWrittenLosesWritesAndKeepsItsFile) {
  namespace fs = std::filesystem;
  put(root_ + "/plain-file", "x");
  setConfigFolder(root_ + "/plain-file/config");  // a folder under a file cannot exist
  {
    // Records message boxes for this block; an empty list at its end shows that the lost writes
    // were not announced.
    testing::RecordingBoxes boxes;
    INIClass ini;
    ini.Init("velto.INI");
    ini.Update("Main", "XPos", 10);
    EXPECT_EQ(ini.TryFetch("Main", "XPos"), "");
    ini.Kill();
    EXPECT_TRUE(boxes.shown.empty());
  }

  const fs::path locked = root_ + "/locked";
  fs::create_directory(locked);
  const std::string before = "[Main]\r\nMaximize=No\r\nXPos=1\r\n";
  put((locked / "velto.INI").string(), before);
  // Changeable again when the test ends, however it ends, so that its folder can go.
  struct Unlock {
    fs::path folder;
    ~Unlock() {
      // The immutable mark has to go first, since it also blocks changing the permissions. The
      // error is taken in a variable because a destructor must not throw.
      std::system(("chattr -i '" + folder.string() + "' 2>/dev/null").c_str());
      std::error_code ignored;
      fs::permissions(folder, fs::perms::owner_all, ignored);
    }
  } unlock{locked};
  if (geteuid() == 0) {
    if (std::system(("chattr +i '" + locked.string() + "' 2>/dev/null").c_str()) != 0) {
      // Leaves the test, but the guard declared above still runs.
      GTEST_SKIP() << "running as root and chattr +i is not available";
    }
  } else {
    // The folder can still be listed and its files read, but without write permission no file can
    // be created, renamed or deleted in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  }
  setConfigFolder(locked.string());
  INIClass ini;
  ini.Init("velto.INI");
  ini.Update("Main", "XPos", 99);
  // Kill tries to write the bookkeeping as well, so the comparison below covers two lost writes.
  ini.Kill();
  EXPECT_EQ(slurp((locked / "velto.INI").string()), before);
  EXPECT_EQ(fs::directory_iterator(locked)->path().filename(), "velto.INI")
      << "a temporary file was left behind";
}

// A settings file of garbage reads as no state at all; writing into it keeps every byte
// that was not written to.
TEST_F(INIClassTest, AGarbageFileKeepsTheBytesNotWrittenTo) {
  std::string junk;
  // A fixed formula instead of random bytes: a failure comes back the same way in the next run.
  for (int i = 0; i < 20000; ++i) junk.push_back(static_cast<char>((i * 7919 + i / 13) & 0xff));
  // Without an opening bracket the garbage cannot contain a section header, so no section can be
  // found in it by chance.
  junk.erase(std::remove(junk.begin(), junk.end(), '['), junk.end());
  put(iniPath(), junk);
  INIClass ini;
  ini.Init("velto.INI");
  EXPECT_TRUE(ini.sectors().empty());
  EXPECT_EQ(ini.TryFetch("Main", "Maximize"), "");
  ini.Update("Main", "XPos", 5);
  EXPECT_EQ(ini.TryFetch("Main", "XPos"), "5");
  const std::string after = slurp(iniPath());
  EXPECT_EQ(after.substr(0, junk.size()), junk);
}

// Many megabytes: every operation still works, and what it did not write stays byte for byte.
// A count of entries far beyond those present ends at the first missing one.
TEST_F(INIClassTest, AFileOfManyMegabytesKeepsWhatWasNotWritten) {
  // The huge count sits at the start of the file. Were it trusted, Init would search these
  // megabytes two billion times.
  std::string big = "[__Dont_Touch_Me__]\r\nSectors=2000000000\r\nSectors_1=a,b,c\r\n";
  for (int s = 0; s < 2500; ++s) {
    big += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 100; ++k) {
      big += "Key" + std::to_string(k) + "=" + std::string(40, 'v') + "\r\n";
    }
  }
  big += "[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=7\r\nYPos=8\r\n";
  // Guards the test itself: 250,000 lines of nearly 48 bytes make almost 12 million, which is
  // above the 10 MiB asked for.
  ASSERT_GT(big.size(), 10u << 20);
  put(iniPath(), big);

  INIClass ini;
  ini.Init("velto.INI");
  ASSERT_EQ(ini.sectors().size(), 1u);
  // The last key of the last numbered section, so nearly the whole file lies before it.
  EXPECT_EQ(ini.TryFetch("Section2499", "Key99"), std::string(40, 'v'));
  EXPECT_EQ(ini.TryFetch("Main", "XPos"), "7");
  ini.Update("Main", "XPos", 70);
  EXPECT_EQ(ini.TryFetch("Main", "XPos"), "70");
  ini.Kill();
  std::string expected = big;
  // The lengths 18 and 6 are those of the two searched texts. Kill replaces the count with 1 and
  // writes the single entry back as it was, so apart from XPos nothing else may differ.
  expected.replace(expected.find("Sectors=2000000000"), 18, "Sectors=1");
  expected.replace(expected.find("XPos=7"), 6, "XPos=70");
  EXPECT_EQ(slurp(iniPath()), expected);
}

#endif  // _WIN32

}  // namespace
}  // namespace velto
