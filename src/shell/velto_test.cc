#include "shell/velto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "os/desktop_option.h"
#include "classlib/error_class.h"
#include "ui/message_box_testing.h"
#include "testing/profile_file_testing.h"
#include "dictionary/VELTOBC0.h"

namespace velto {

namespace {

// The desktop as the fake request sees it, and what was asked of it.
struct FakeDesktop {
  bool readable = true;
  std::int32_t drag = 0;
  std::vector<std::string> calls;
  bool echo = false;  // also print the calls on stderr, for death tests
};
FakeDesktop desktop;

std::function<void()> mainBody;

// What start-up had done when the option was first asked for.
struct SeenAtStart {
  bool asked = false;
  std::string procedure;
  bool dictionaryUp = false;
  std::string iniPath;
} seenAtStart;

int fakeRequest(unsigned action, unsigned uiParam, void* pvParam, unsigned fWinIni) {
  std::string call;
  int result = 1;
  if (action == SPI_GETDRAGFULLWINDOWS) {
    call = "get";
    if (!seenAtStart.asked) {
      seenAtStart = {true, GlobalErrors.GetProcedureName(), Relate_Output && Access_Output,
                     INIMgr.filePath()};
    }
    if (desktop.readable) {
      *static_cast<std::int32_t*>(pvParam) = desktop.drag;
    } else {
      result = 0;
    }
    call += " flags " + std::to_string(fWinIni);
  } else if (action == SPI_SETDRAGFULLWINDOWS) {
    desktop.drag = static_cast<std::int32_t>(uiParam);
    call = "set " + std::to_string(uiParam) + " flags " + std::to_string(fWinIni);
    if (pvParam != &LADJFDSETTING) call += " (not LADJFDSETTING)";
  } else {
    call = "action " + std::to_string(action);
  }
  desktop.calls.push_back(call);
  if (desktop.echo) std::fprintf(stderr, "{%s}\n", call.c_str());
  return result;
}

// The main window's procedure, as far as start-up and shutdown can tell.
void RecordingMain() {
  desktop.calls.push_back("Main");
  if (mainBody) mainBody();
}

class StartupTest : public testing::ProfileFolderTest {
 protected:
  StartupTest() : ProfileFolderTest("velto.INI") {}
  void SetUp() override {
    ProfileFolderTest::SetUp();
    desktop = FakeDesktop{};
    seenAtStart = SeenAtStart{};
    mainBody = nullptr;
    LCURRENTFDSETTING = 0;
    oldRequest_ = setSystemParametersRequest(&fakeRequest);
  }
  void TearDown() override {
    DctKill();  // what the end of the thread would do
    setSystemParametersRequest(oldRequest_);
    ProfileFolderTest::TearDown();
  }

  SystemParametersRequest oldRequest_ = nullptr;
  // What the boxes said goes to stderr, where the death tests read it.
  testing::RecordingBoxes boxes_;
};

TEST_F(StartupTest, TheDesktopOptionIsTouchedOnlyWhenItWasFoundOn) {
  struct Case {
    const char* what;
    bool readable;
    std::int32_t atStart;
    std::function<void()> user;  // what the user does to the option while Main runs
    std::vector<std::string> calls;
    std::int32_t duringMain;
    std::int32_t atEnd;
  };
  const Case cases[] = {
      {"on", true, 1, nullptr, {"get flags 0", "set 0 flags 3", "Main", "set 1 flags 3"}, 0, 1},
      {"off", true, 0, nullptr, {"get flags 0", "Main"}, 0, 0},
      {"not readable", false, 1, nullptr, {"get flags 0", "Main"}, 1, 1},
      {"neither on nor off", true, 2, nullptr, {"get flags 0", "Main"}, 2, 2},
      {"on, switched off by the user meanwhile", true, 1, [] { desktop.drag = 0; },
       {"get flags 0", "set 0 flags 3", "Main", "set 1 flags 3"}, 0, 1},
      {"off, switched on by the user meanwhile", true, 0, [] { desktop.drag = 1; },
       {"get flags 0", "Main"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desktop = FakeDesktop{};
    desktop.readable = c.readable;
    desktop.drag = c.atStart;
    LCURRENTFDSETTING = 0;
    std::int32_t duringMain = -1;
    mainBody = [&] {
      duringMain = desktop.drag;
      if (c.user) c.user();
    };
    _main(&RecordingMain);
    DctKill();
    EXPECT_EQ(desktop.calls, c.calls);
    EXPECT_EQ(duringMain, c.duringMain);
    EXPECT_EQ(desktop.drag, c.atEnd);
  }
}

TEST_F(StartupTest, ServicesAreUpBeforeTheOptionIsAskedAndTheSettingsWrittenAtTheEnd) {
  GlobalErrors.SetProcedureName("left over");
  desktop.drag = 1;
  bool servicesInMain = false;
  mainBody = [&] {
    servicesInMain = Relate_ArchivoTXA && Relate_Output && Access_ArchivoTXA && Access_Output;
  };
  // The restoring request comes before INIMgr.Kill, which writes the bookkeeping section.
  setSystemParametersRequest([](unsigned action, unsigned ui, void* pv, unsigned flags) {
    if (action == SPI_SETDRAGFULLWINDOWS && ui == 1) {
      std::FILE* f = std::fopen(INIMgr.filePath().c_str(), "rb");
      desktop.calls.push_back(f ? "ini written" : "ini not yet written");
      if (f) std::fclose(f);
    }
    return fakeRequest(action, ui, pv, flags);
  });
  _main(&RecordingMain);

  ASSERT_TRUE(seenAtStart.asked);
  EXPECT_EQ(seenAtStart.procedure, "") << "GlobalErrors.Init comes first";
  EXPECT_TRUE(seenAtStart.dictionaryUp) << "DctInit comes before the option is asked";
  EXPECT_EQ(seenAtStart.iniPath, iniPath()) << "INIMgr.Init(\"velto.INI\") comes before it";
  EXPECT_TRUE(servicesInMain);
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"get flags 0", "set 0 flags 3", "Main",
                                                     "ini not yet written", "set 1 flags 3"}));
  const std::string ini = slurp(iniPath());
  EXPECT_NE(ini.find("[__Dont_Touch_Me__]"), std::string::npos) << ini;
  // The managers live on after _main, until the thread ends.
  EXPECT_NE(Relate_Output, nullptr);
}

using StartupDeathTest = StartupTest;

TEST_F(StartupDeathTest, AFatalErrorInMainPutsTheOptionBack) {
  desktop.drag = 1;
  desktop.echo = true;
  mainBody = [] { GlobalErrors.Fatal("File Access Error", "It broke."); };
  EXPECT_EXIT(_main(&RecordingMain), ::testing::ExitedWithCode(1),
              "^\\{get flags 0\\}\n\\{set 0 flags 3\\}\n"
              "\\[File Access Error\\|It broke\\.  Press OK to end this application\\]\n"
              "\\[Halt\\|File Access Error\\]\n\\{set 1 flags 3\\}\n$");
}

TEST_F(StartupDeathTest, AFatalErrorLeavesAnOptionFoundOffAlone) {
  desktop.drag = 0;
  desktop.echo = true;
  mainBody = [] { GlobalErrors.Fatal("File Access Error", "It broke."); };
  EXPECT_EXIT(_main(&RecordingMain), ::testing::ExitedWithCode(1),
              "^\\{get flags 0\\}\n"
              "\\[File Access Error\\|It broke\\.  Press OK to end this application\\]\n"
              "\\[Halt\\|File Access Error\\]\n$");
}

#ifdef _WIN32

std::int32_t systemDragSetting() {
  std::int32_t value = -1;
  SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &value, 0);
  return value;
}

// The system's own request: the option is off while Main runs and on again at the end, also
// when a fatal error ends the program (seen by a hook that runs after velto's own).
TEST_F(StartupDeathTest, TheSystemsOptionIsOffWhileVeltoRunsAndOnAgainAfter) {
  setSystemParametersRequest(nullptr);
  ASSERT_NE(SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 1, &LADJFDSETTING,
                                  SPIF_UPDATEINIFILE | SPIF_SENDCHANGE),
            0);
  ASSERT_EQ(systemDragSetting(), 1);
  std::int32_t duringMain = -1;
  mainBody = [&] { duringMain = systemDragSetting(); };
  _main(&RecordingMain);
  EXPECT_EQ(duringMain, 0);
  EXPECT_EQ(systemDragSetting(), 1);

  mainBody = [] {
    GlobalErrors.OnHalt([] { std::fprintf(stderr, "after the halt: %d\n", systemDragSetting()); });
    GlobalErrors.Fatal("File Access Error", "It broke.");
  };
  EXPECT_EXIT(_main(&RecordingMain), ::testing::ExitedWithCode(1), "after the halt: 1\n");
}

#endif  // _WIN32

}  // namespace
}  // namespace velto
