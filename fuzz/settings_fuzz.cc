// Arbitrary bytes as velto.INI, then every settings operation on it. Whatever the file held:
// nothing crashes or hangs, what is written reads back, and entries nobody wrote to are left
// as they read before.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "profile_names.h"
#include "classlib/ini_class.h"
#include "os/profile_file.h"
#include "ui/window_geometry.h"

namespace {

using velto::INIClass;
using velto::NoValue;
using namespace velto::fuzz;

std::string gFolder;  // ours alone, removed at exit
std::string gFile;    // the settings file's full path

#ifndef _WIN32
void removeFolder() {
  std::error_code ec;
  std::filesystem::remove_all(gFolder, ec);
}
#endif

class FakeWindow : public velto::WindowGeometry {
 public:
  FakeWindow(bool resizable, std::int32_t x, std::int32_t y)
      : resizable_(resizable), x_(x), y_(y) {}
  bool maximized() const override { return maximized_; }
  bool minimized() const override { return minimized_; }
  bool resizable() const override { return resizable_; }
  void position(std::int32_t* x, std::int32_t* y) const override { *x = x_, *y = y_; }
  void size(std::int32_t* w, std::int32_t* h) const override { *w = w_, *h = h_; }
  void setPosition(std::int32_t x, std::int32_t y) override {
    if (x != NoValue) x_ = x;
    if (y != NoValue) y_ = y;
  }
  void setSize(std::int32_t w, std::int32_t h) override {
    FUZZ_CHECK(resizable_, "a window of fixed size was given a size");
    if (w != NoValue) w_ = w;
    if (h != NoValue) h_ = h;
  }
  void maximize() override { maximized_ = true, minimized_ = false; }
  void minimize() override { minimized_ = true, maximized_ = false; }
  void restore() override { maximized_ = minimized_ = false; }

  bool resizable_;
  bool maximized_ = false;
  bool minimized_ = false;
  std::int32_t x_, y_, w_ = 200, h_ = 100;
};

std::string decimal(std::int32_t v) { return std::to_string(v); }

// The windows' fetch on whatever the file holds: a section whose Maximize is neither Yes nor
// No leaves the window as it was designed.
void checkFetchOfAnyFile(INIClass& ini) {
  for (const char* procedure : {"Main", "procesar"}) {
    FakeWindow w(std::string_view(procedure) == "procesar", 10, 20);
    const std::string maximize(velto::clip(ini.TryFetch(procedure, "Maximize")));
    ini.Fetch(procedure, w);
    if (maximize != "Yes" && maximize != "No") {
      FUZZ_CHECK(!w.maximized_ && !w.minimized_ && w.x_ == 10 && w.y_ == 20 && w.w_ == 200 &&
                     w.h_ == 100,
                 "%s: ignored section changed the window", procedure);
    }
    if (maximize == "Yes") FUZZ_CHECK(w.maximized_ || w.minimized_, "%s: not maximised", procedure);
  }
}

// A fixed window closed at x, y reopens there, and no size is kept for it.
void checkFixedWindowReadsBack(INIClass& ini, const std::vector<Entry>& all, std::int32_t x,
                               std::int32_t y) {
  FakeWindow closing(false, x, y);
  ini.Update("Main", closing);
  FUZZ_CHECK(ini.TryFetch("Main", "Maximize") == "No", "Main Maximize");
  FUZZ_CHECK(ini.TryFetch("Main", "Minimize") == "No", "Main Minimize");
  FUZZ_CHECK(ini.TryFetch("Main", "XPos") == decimal(x), "Main XPos");
  FUZZ_CHECK(ini.TryFetch("Main", "YPos") == decimal(y), "Main YPos");
  if (!repeated(all, "Main", "Width") && !repeated(all, "Main", "Height")) {
    FUZZ_CHECK(ini.TryFetch("Main", "Width").empty(), "Main Width kept for a fixed window");
    FUZZ_CHECK(ini.TryFetch("Main", "Height").empty(), "Main Height kept for a fixed window");
  }
  FakeWindow opening(false, 1, 2);
  ini.Fetch("Main", opening);
  FUZZ_CHECK(opening.x_ == x && opening.y_ == y && !opening.maximized_ && !opening.minimized_,
             "Main reopened at %d,%d, closed at %d,%d", opening.x_, opening.y_, x, y);
}

// A resizable window closed maximized reopens maximized, without a position; closed normal at
// x, y, it reopens there.
void checkMaximizedWindowReadsBack(INIClass& ini, const std::vector<Entry>& all, std::int32_t x,
                                   std::int32_t y) {
  FakeWindow closing(true, x, y);
  closing.maximize();
  ini.Update("procesar", closing);
  FUZZ_CHECK(ini.TryFetch("procesar", "Maximize") == "Yes", "procesar Maximize");
  const bool doubled = repeated(all, "procesar", "XPos") || repeated(all, "procesar", "YPos") ||
                       repeated(all, "procesar", "Width") || repeated(all, "procesar", "Height");
  if (!doubled) {
    FUZZ_CHECK(ini.TryFetch("procesar", "XPos").empty(), "position kept for a maximised window");
  }
  FakeWindow opening(true, 1, 2);
  ini.Fetch("procesar", opening);
  FUZZ_CHECK(opening.maximized_, "procesar not maximised");
  if (!doubled) {
    FUZZ_CHECK(opening.x_ == 1 && opening.y_ == 2 && opening.w_ == 200,
               "procesar reopened at %d,%d", opening.x_, opening.y_);
  }
  closing.restore();
  ini.Update("procesar", closing);
  FakeWindow again(true, 1, 2);
  ini.Fetch("procesar", again);
  FUZZ_CHECK(!again.maximized_ && again.x_ == x && again.y_ == y && again.w_ == 200 &&
                 again.h_ == 100,
             "procesar reopened at %d,%d size %d,%d", again.x_, again.y_, again.w_, again.h_);
}

// The entries the windows' updates write.
std::vector<Entry> windowEntries() {
  return {{"Main", "Maximize"},     {"Main", "Minimize"},     {"Main", "XPos"},
          {"Main", "YPos"},         {"Main", "Width"},        {"Main", "Height"},
          {"procesar", "Maximize"}, {"procesar", "Minimize"}, {"procesar", "XPos"},
          {"procesar", "YPos"},     {"procesar", "Width"},    {"procesar", "Height"}};
}

// A value of the input's own bytes, a number and a list of fields, under keys of their own:
// each reads back as written. Adds what it wrote to `touched`.
void checkValuesReadBack(INIClass& ini, const std::string& value, std::vector<Entry>& touched) {
  ini.Update("Extra", "Value", value);
  touched.push_back({"Extra", "Value"});
  FUZZ_CHECK(ini.TryFetch("Extra", "Value") == readBack(value), "wrote [%s], read [%s]",
             value.c_str(), ini.TryFetch("Extra", "Value").c_str());
  std::string viaFetch = "default";
  ini.Fetch("Extra", "Value", viaFetch);
  FUZZ_CHECK(viaFetch == readBack(value), "Fetch of a string differs from TryFetch");
  std::int32_t number = 7;
  ini.Fetch("Extra", "Missing", number);
  FUZZ_CHECK(number == 7, "a missing key changed the variable to %d", number);
  ini.Update("Extra", "Number", -123456);
  touched.push_back({"Extra", "Number"});
  ini.Fetch("Extra", "Number", number);
  FUZZ_CHECK(number == -123456, "number read back as %d", number);
  ini.Update("Extra", "Fields", "a,,c");
  touched.push_back({"Extra", "Fields"});
  FUZZ_CHECK(ini.FetchField("Extra", "Fields", 1) == "a" &&
                 ini.FetchField("Extra", "Fields", 2).empty() &&
                 ini.FetchField("Extra", "Fields", 3) == "c" &&
                 ini.FetchField("Extra", "Fields", 4).empty(),
             "fields of a,,c");
}

// Overwrites and removes an entry the file held, when it held one we can name again.
void checkRewriteOfAnEntry(INIClass& ini, const std::vector<Entry>& entries,
                           const std::vector<Entry>& all, const std::string& value,
                           std::vector<Entry>& touched) {
  for (const Entry& e : entries) {
    const std::string_view s = trim(e.section), k = trim(e.key);
    const bool nameable = !s.empty() && !k.empty() && s.find(']') == std::string_view::npos &&
                          s.find('\0') == std::string_view::npos &&
                          k.find_first_of(std::string_view("=[\0", 3)) == std::string_view::npos;
    if (!nameable || sameName(s, "__Dont_Touch_Me__")) continue;
    touched.push_back({std::string(s), std::string(k)});
    ini.Update(s, k, value);
    FUZZ_CHECK(ini.TryFetch(s, k) == readBack(value), "rewriting an entry of the file");
    ini.Remove(s, k);
    FUZZ_CHECK(repeated(all, s, k) || ini.TryFetch(s, k).empty(),
               "a removed entry still reads as [%s]", ini.TryFetch(s, k).c_str());
    break;
  }
}

// The bookkeeping list goes out at Kill and comes back the same into `again`, read afresh.
void checkBookkeepingReadsBack(INIClass& ini, INIClass& again, std::vector<Entry>& touched) {
  const std::vector<INIClass::Sector> sectors = ini.sectors();
  ini.Kill();
  touched.push_back({"__Dont_Touch_Me__", "Sectors"});
  for (std::size_t i = 1; i <= sectors.size(); ++i) {
    touched.push_back({"__Dont_Touch_Me__", "Sectors_" + std::to_string(i)});
  }
  FUZZ_CHECK(ini.TryFetch("__Dont_Touch_Me__", "Sectors") == std::to_string(sectors.size()),
             "Sectors written as [%s] for %zu entries",
             ini.TryFetch("__Dont_Touch_Me__", "Sectors").c_str(), sectors.size());
  again.Init("velto.INI");
  FUZZ_CHECK(again.sectors().size() == sectors.size(), "%zu entries went out, %zu came back",
             sectors.size(), again.sectors().size());
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    // Each entry is written as its three texts joined by commas, and reads back as a value.
    const auto& a = sectors[i];
    const std::string joined = std::string(a.Family.clipped()) + "," +
                               std::string(a.Item.clipped()) + "," + std::string(a.Type.clipped());
    const std::string want = readBack(joined);
    const auto& b = again.sectors()[i];
    const std::string got = std::string(b.Family.clipped()) + "," +
                            std::string(b.Item.clipped()) + "," + std::string(b.Type.clipped());
    FUZZ_CHECK(got == want,
               "entry %zu went out as [%s], came back as [%s]", i + 1, joined.c_str(),
               got.c_str());
  }
}

// Nothing that was not written to changed: each of `entries` still reads as `before`.
void checkUntouchedEntries(INIClass& again, const std::vector<Entry>& entries,
                           const std::vector<std::string>& before,
                           const std::vector<Entry>& touched) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bool written = false;
    for (const Entry& t : touched) {
      written = written || (sameName(t.section, entries[i].section) &&
                            sameName(t.key, entries[i].key));
    }
    if (written) continue;
    const std::string now = again.TryFetch(entries[i].section, entries[i].key);
    FUZZ_CHECK(now == before[i], "[%s] %s= was [%s], is [%s]", shown(entries[i].section).c_str(),
               shown(entries[i].key).c_str(), shown(before[i]).c_str(), shown(now).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#ifdef _WIN32
  // The program's own file in the Windows folder, through the system's requests (ctest keeps
  // the program's other users of that file from running at the same time).
  gFile = velto::os::profilePath("velto.INI");
  std::remove(gFile.c_str());
  std::atexit([] { std::remove(gFile.c_str()); });
#else
  // A folder of our own, in memory when the system has one: every write is renamed into place.
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string folder = base + "/velto-settings-fuzz-XXXXXX";
  FUZZ_CHECK(mkdtemp(folder.data()) != nullptr, "cannot make a folder for the settings file");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  gFolder = folder;
  gFile = folder + "/velto.INI";
  std::atexit(removeFolder);
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(gFile, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good(), "cannot write the settings file");
  }
  std::size_t seed = 0;
  for (char c : bytes) seed = seed * 131 + static_cast<unsigned char>(c);

  INIClass ini;
  ini.Init("velto.INI");

  // What every entry of the file reads as before anything is written.
  const std::vector<Entry> all = entriesIn(bytes);
  std::vector<Entry> entries(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 24));
  std::vector<std::string> before;
  for (const Entry& e : entries) before.push_back(ini.TryFetch(e.section, e.key));

  checkFetchOfAnyFile(ini);
  // Written window states read back, into a fresh window, as they were.
  const std::int32_t x = static_cast<std::int32_t>(seed % 2001) - 1000;
  const std::int32_t y = static_cast<std::int32_t>((seed / 2001) % 2001) - 1000;
  checkFixedWindowReadsBack(ini, all, x, y);
  checkMaximizedWindowReadsBack(ini, all, x, y);

  std::vector<Entry> touched = windowEntries();
  const std::string value = valueFrom(bytes, seed);
  checkValuesReadBack(ini, value, touched);
  checkRewriteOfAnEntry(ini, entries, all, value, touched);

  INIClass again;
  checkBookkeepingReadsBack(ini, again, touched);
  checkUntouchedEntries(again, entries, before, touched);
  again.Kill();
  return 0;
}
