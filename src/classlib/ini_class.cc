/*
 * Keeps settings as text values in an INI file by way of the system's profile requests. Fetch,
 * Update and Remove for single values go through three small helpers that clip trailing blanks and
 * do nothing with an empty file name; window states and the bookkeeping list are built on top of
 * them. Init stores the name and reads the list, Kill writes the list back, and window sections
 * are read and written on request in between. The lock is recursive because the locked operations
 * call one another.
 */
#include "classlib/ini_class.h"

#include <charconv>
#include <limits>
#include <utility>

#include "os/profile_file.h"

namespace velto {
namespace {

constexpr std::string_view kBookkeeping = "__Dont_Touch_Me__";
constexpr std::string_view kSectors = "Sectors";

// Only the inline parts of the text operations are used here (from when the settings manager
// sat below the text library); these two behave as equals and numberText.
bool same(std::string_view a, std::string_view b) { return clip(a) == clip(b); }

std::string decimal(std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion always fits. No
  // terminator is written; the length comes from result.ptr.
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string clipped(std::string_view text) { return std::string(clip(text)); }

// An empty name would make the system requests pick a file of their own choosing.
std::string readValue(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view defaultValue) {
  // The default is clipped here as well, so a caller gets the same text with or without a file.
  if (file.empty()) return clipped(defaultValue);
  return os::readProfileString(clipped(section), clipped(key), clipped(defaultValue),
                               std::string(file));
}

void writeValue(std::string_view file, std::string_view section, std::string_view key,
                std::string_view value) {
  if (file.empty()) return;
  os::writeProfileString(clipped(section), clipped(key), clipped(value), std::string(file));
}

void removeValue(std::string_view file, std::string_view section, std::string_view key) {
  if (file.empty()) return;
  os::deleteProfileKey(clipped(section), clipped(key), std::string(file));
}

// The n-th (1-based) comma-separated field; empty when there are fewer.
std::string_view field(std::string_view text, std::int32_t n) {
  // Without this check 0 and negative numbers would skip no comma and return the first field.
  if (n < 1) return {};
  std::size_t begin = 0;
  // Skips n - 1 commas. For "a,b c,d" and n = 2, begin becomes 2 and the comma found next is at 5,
  // which gives "b c".
  for (std::int32_t i = 1; i < n; ++i) {
    const std::size_t comma = text.find(',', begin);
    if (comma == std::string_view::npos) return {};
    begin = comma + 1;
  }
  const std::size_t end = text.find(',', begin);
  return text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

const char* yesNo(std::uint8_t flag) { return flag ? "Yes" : "No"; }

}  // namespace

// Takes " -12abc" as -12: the blank is skipped, the sign noted, and the digits end at the "a". In
// " - 5" a blank follows the sign, so there are no digits and the result is 0; "+5" gives 0 too,
// as a plus sign is not accepted.
std::int32_t numberValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  // Counting stops growing one past the largest magnitude a 32-bit value can take.
  constexpr std::int64_t kCeiling = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Holding the magnitude at 2147483649 means the next multiplication by ten stays far inside 64
    // bits, however many digits follow, while the value still counts as out of range for either
    // sign.
    if (magnitude > kCeiling) magnitude = kCeiling;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

INIClass::INIClass() = default;
INIClass::~INIClass() = default;

void INIClass::Init(std::string_view fileName, std::int32_t storageKind, std::int32_t extraData) {
  // Only the profile file is kept; the registry and table kinds are not needed by velto.
  (void)storageKind;
  (void)extraData;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  fileName_.assign(fileName);
  // A second Init starts from an empty list, since FetchQueue only appends.
  sectors_.clear();
  // A derived manager's hook runs here, with the file name already set and the list still empty.
  Fetch();
  FetchQueue(kBookkeeping, kSectors);
}

void INIClass::Kill() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Has to come before the clearing, or a count of 0 would be written.
  UpdateQueue(kBookkeeping, kSectors);
  sectors_.clear();
  sectors_.shrink_to_fit();
}

void INIClass::Fetch() {}
void INIClass::Update() {}

void INIClass::Fetch(std::string_view procedure, WindowGeometry& window) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  WindowInfo info;
  FetchWindowInfo(procedure, info);
  // A section that does not count leaves the window exactly as designed.
  if (!info.Got) return;

  const bool wasMaximized = window.maximized();
  // Restoring comes before the position is set, and maximizing after it, so the stored position is
  // given to the window in its normal state.
  if (!info.Maximized && wasMaximized) window.restore();
  window.setPosition(info.XPos, info.YPos);
  // A fixed window ignores a size found in the file. One stored dimension is enough; the other is
  // passed as NoValue.
  if (window.resizable() && (info.Width != NoValue || info.Height != NoValue)) {
    window.setSize(info.Width, info.Height);
  }
  if (info.Maximized && !wasMaximized) window.maximize();
  if (info.Minimized) window.minimize();
}

void INIClass::Update(std::string_view procedure, WindowGeometry& window) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  WindowInfo info;
  info.Maximized = window.maximized() ? 1 : 0;
  info.Minimized = window.minimized() ? 1 : 0;
  // The position and size of a maximized or minimized window are not read. They stay at NoValue,
  // and UpdateWindowInfo then removes their keys.
  if (!info.Maximized && !info.Minimized) {
    window.position(&info.XPos, &info.YPos);
    if (window.resizable()) window.size(&info.Width, &info.Height);
  }
  UpdateWindowInfo(procedure, info);
}

void INIClass::FetchWindowInfo(std::string_view procedure, WindowInfo& info) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const std::string maximize = TryFetch(procedure, "Maximize");
  if (same(maximize, "No")) {
    info.Maximized = 0;
  } else if (same(maximize, "Yes")) {
    info.Maximized = 1;
  } else {
    // Only Got is changed here; the other fields keep what the caller had in them.
    info.Got = 0;
    return;
  }
  info.Minimized = same(TryFetch(procedure, "Minimize"), "Yes") ? 1 : 0;
  // NoValue serves as the default of the reads below, so a missing key leaves its field at
  // NoValue. It survives the trip through text, because it is the smallest 32-bit number and
  // numberValue reads that back exactly.
  info.XPos = info.YPos = info.Width = info.Height = NoValue;
  Fetch(procedure, "XPos", info.XPos);
  Fetch(procedure, "YPos", info.YPos);
  Fetch(procedure, "Width", info.Width);
  Fetch(procedure, "Height", info.Height);
  info.Got = 1;
}

void INIClass::UpdateWindowInfo(std::string_view procedure, const WindowInfo& info) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Update(procedure, "Maximize", yesNo(info.Maximized));
  Update(procedure, "Minimize", yesNo(info.Minimized));
  const std::pair<const char*, std::int32_t> numbers[] = {
      {"XPos", info.XPos}, {"YPos", info.YPos}, {"Width", info.Width}, {"Height", info.Height}};
  for (const auto& [key, value] : numbers) {
    if (value == NoValue) {
      // Without the removal a value from an earlier run would stay in the section and be applied
      // the next time.
      Remove(procedure, key);
    } else {
      Update(procedure, key, value);
    }
  }
}

std::string INIClass::TryFetch(std::string_view section, std::string_view key) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return readValue(clip(fileName_), section, key, {});
}

void INIClass::Fetch(std::string_view section, std::string_view key, std::int32_t& variable) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // The default travels as text, so a missing key gives the variable back unchanged. A key that is
  // present but holds no number gives 0, not the default.
  variable = numberValue(readValue(clip(fileName_), section, key, decimal(variable)));
}

void INIClass::Fetch(std::string_view section, std::string_view key, std::string& variable) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  variable = readValue(clip(fileName_), section, key, variable);
}

void INIClass::Update(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  writeValue(clip(fileName_), section, key, value);
}

void INIClass::Update(std::string_view section, std::string_view key, std::int32_t value) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  writeValue(clip(fileName_), section, key, decimal(value));
}

void INIClass::Remove(std::string_view section, std::string_view key) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  removeValue(clip(fileName_), section, key);
}

std::string INIClass::FetchField(std::string_view section, std::string_view key, std::int32_t n) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // The field is a view into the fetched text, which lives until the end of this statement; the
  // copy must be made here.
  return std::string(field(TryFetch(section, key), n));
}

std::string INIClass::filePath() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return os::profilePath(std::string(clip(fileName_)));
}

void INIClass::FetchQueue(std::string_view section, std::string_view key) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const std::int32_t count = numberValue(TryFetch(section, key));
  const std::string prefix = std::string(key) + "_";
  // The counter is wider than the count: with a count of 2147483647 a 32-bit one would overflow at
  // the last step. A count of 0 or less reads nothing.
  for (std::int64_t i = 1; i <= count; ++i) {
    // Every entry we write holds at least two commas. An empty one was never written by us:
    // the count does not match the file, and trusting it could mean billions of reads.
    const std::string value = TryFetch(section, prefix + decimal(static_cast<std::int32_t>(i)));
    if (value.empty()) break;
    Sector entry;
    entry.Family.assign(field(value, 1));
    entry.Item.assign(field(value, 2));
    entry.Type.assign(field(value, 3));
    sectors_.push_back(entry);
  }
}

void INIClass::UpdateQueue(std::string_view section, std::string_view key) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Update(section, key, static_cast<std::int32_t>(sectors_.size()));
  const std::string prefix = std::string(key) + "_";
  std::int32_t i = 0;
  for (const Sector& entry : sectors_) {
    std::string value(entry.Family.clipped());
    // An entry with three empty texts becomes ",,", which is not empty and so does not end the
    // list when FetchQueue reads it back.
    value.append(",").append(entry.Item.clipped()).append(",").append(entry.Type.clipped());
    Update(section, prefix + decimal(++i), value);
  }
}

}  // namespace velto
