// Arbitrary bytes as the text of a profile file, edited in memory: many times faster than the
// settings target, which goes through the files, so the format's corners get more tries.
// Writing an entry makes it read back as written; deleting it makes it read as missing;
// every other entry reads as it did.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "os/profile_file.h"
#include "profile_names.h"

using namespace velto::fuzz;

namespace {

std::optional<std::string> read(std::string_view text, const Entry& e) {
  return velto::os::findProfileValue(text, e.section, e.key);
}

void checkOthers(std::string_view text, const std::vector<Entry>& entries,
                 const std::vector<std::optional<std::string>>& before, const Entry& changed,
                 const char* what) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (sameName(entries[i].section, changed.section) && sameName(entries[i].key, changed.key)) {
      continue;
    }
    const std::optional<std::string> now = read(text, entries[i]);
    FUZZ_CHECK(now == before[i], "after %s [%s] %s: [%s] %s= was [%s], is [%s]", what,
               shown(changed.section).c_str(), shown(changed.key).c_str(),
               shown(entries[i].section).c_str(), shown(entries[i].key).c_str(),
               before[i] ? shown(*before[i]).c_str() : "(missing)",
               now ? shown(*now).c_str() : "(missing)");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<Entry> all = entriesIn(text);
  const std::vector<Entry> entries(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 32));
  std::vector<std::optional<std::string>> before;
  for (const Entry& e : entries) before.push_back(read(text, e));

  std::size_t seed = 0;
  for (char c : text) seed = seed * 131 + static_cast<unsigned char>(c);
  const std::string value = valueFrom(text, seed);

  // The names velto writes, and names the file holds that a request could name again.
  std::vector<Entry> targets = {{"Main", "XPos"}, {"__Dont_Touch_Me__", "Sectors"}, {"New", "Key"}};
  for (const Entry& e : entries) {
    const std::string_view s = trim(e.section), k = trim(e.key);
    if (s.empty() || k.empty() || s.find(']') != std::string_view::npos ||
        s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos ||
        k.find_first_of(std::string_view("=[\r\n\0", 5)) != std::string_view::npos) {
      continue;
    }
    targets.push_back({std::string(s), std::string(k)});
    if (targets.size() == 6) break;
  }

  for (const Entry& t : targets) {
    const std::optional<std::string> edited = velto::os::editProfile(text, t.section, t.key, value);
    const std::string written = edited.value_or(text);
    const std::optional<std::string> got = read(written, t);
    FUZZ_CHECK(got && *got == readBack(value), "[%s] %s= written as [%s], reads [%s]",
               shown(t.section).c_str(), shown(t.key).c_str(), shown(value).c_str(),
               got ? shown(*got).c_str() : "(missing)");
    checkOthers(written, entries, before, t, "writing");

    const std::optional<std::string> removed =
        velto::os::editProfile(written, t.section, t.key, std::nullopt);
    const std::string gone = removed.value_or(written);
    FUZZ_CHECK(!removed || removed->size() < written.size(), "a deletion made the text longer");
    if (!repeated(all, t.section, t.key)) {
      FUZZ_CHECK(!read(gone, t), "[%s] %s= still reads [%s] after its deletion",
                 shown(t.section).c_str(), shown(t.key).c_str(), shown(*read(gone, t)).c_str());
    }
    checkOthers(gone, entries, before, t, "deleting");
  }
  return 0;
}
