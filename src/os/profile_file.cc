// The profile-file format on text in memory. One pass over the lines, nothing kept per line, so
// a file of any size costs time in proportion to its length and no more.
#include "os/profile_file.h"

#include <cstring>

#include "text/ascii.h"

namespace velto::os {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  std::size_t e = s.size();
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// ASCII letters only: the names we look up are plain ASCII, and the bytes of other code pages
// must not be folded into each other.
bool sameName(std::string_view a, std::string_view b) { return ascii::sameIgnoringCase(a, b); }

// Blanks before a name or a value given to a write are dropped, as the Windows requests do.
std::string_view dropLeadingBlanks(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  return s.substr(b);
}

// What the requests take for an empty line: nothing but these.
bool isEmptyLine(std::string_view line) {
  for (char c : line) {
    if (!isBlank(c) && c != '\r' && c != '\v' && c != '\f' && c != '\x1a') return false;
  }
  return true;
}

// The name of a section header, given the line without its surrounding blanks: up to the last
// "]" of the line, so that a name may hold one.
std::optional<std::string_view> headerName(std::string_view line) {
  if (line.empty() || line[0] != '[') return std::nullopt;
  const std::size_t close = line.rfind(']');
  if (close == npos) return std::nullopt;
  return trim(line.substr(1, close - 1));
}

// Where one entry is, or would go. Offsets are into the text.
struct Spot {
  bool sectionFound = false;
  std::size_t insertAt = 0;  // just past the section's last line that is not empty
  bool keyFound = false;
  std::size_t keyBegin = 0;  // the entry's line, terminator included
  std::size_t keyNext = 0;
  std::string_view keyName;  // as spelled in the file
  std::string_view value;
};

Spot locate(std::string_view text, std::string_view section, std::string_view key) {
  section = trim(section);
  key = trim(key);
  Spot spot;
  bool inside = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data())
                               : text.size();
    const std::size_t next = nl ? end + 1 : end;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);

    if (auto header = headerName(line)) {
      if (inside) break;  // only the first section of that name counts
      if (sameName(*header, section)) {
        inside = true;
        spot.sectionFound = true;
        spot.insertAt = next;
      }
    } else if (inside && !isEmptyLine(line)) {
      // A new entry goes after the section's last line that is not empty, comments included.
      spot.insertAt = next;
      if (const std::size_t eq = line.find('='); eq != npos) {
        const std::string_view name = trim(line.substr(0, eq));
        if (sameName(name, key)) {
          spot.keyFound = true;
          spot.keyBegin = pos;
          spot.keyNext = next;
          spot.keyName = name;
          spot.value = trim(line.substr(eq + 1));
          break;
        }
      }
    }
    pos = next;
  }
  return spot;
}

// What completes the last line of `text` before something is added after it. A file that ends
// in a lone CR reads as if the line ended there, so only the LF is missing.
std::string_view missingLineEnd(std::string_view text) {
  if (text.empty() || text.back() == '\n') return {};
  return text.back() == '\r' ? "\n" : "\r\n";
}

}  // namespace

std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
  const Spot spot = locate(text, section, key);
  if (!spot.keyFound) return std::nullopt;
  std::string_view value = spot.value;
  // A value may be quoted to keep its outer spaces; the quotes are not part of it.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  // What the caller's buffer would see: up to the first NUL, and no more than fits.
  if (const std::size_t nul = value.find('\0'); nul != npos) value = value.substr(0, nul);
  if (value.size() > kProfileValueBuffer - 1) value = value.substr(0, kProfileValueBuffer - 1);
  return std::string(value);
}

std::optional<std::string> editProfile(std::string_view text, std::string_view section,
                                       std::string_view key,
                                       std::optional<std::string_view> value) {
  const Spot spot = locate(text, section, key);
  std::string out;
  if (!value) {
    if (!spot.keyFound) return std::nullopt;
    out.reserve(text.size());
    out.append(text.substr(0, spot.keyBegin)).append(text.substr(spot.keyNext));
    return out;
  }

  // An existing key keeps its spelling; only its value changes.
  const std::string_view name = spot.keyFound ? spot.keyName : dropLeadingBlanks(key);
  const std::string_view newValue = dropLeadingBlanks(*value);
  std::string entry;
  entry.reserve(name.size() + newValue.size() + 3);
  entry.append(name).append("=").append(newValue).append("\r\n");

  out.reserve(text.size() + entry.size() + section.size() + 6);
  if (spot.keyFound) {
    out.append(text.substr(0, spot.keyBegin)).append(entry).append(text.substr(spot.keyNext));
  } else if (spot.sectionFound) {
    const std::string_view before = text.substr(0, spot.insertAt);
    out.append(before);
    out.append(missingLineEnd(before));
    out.append(entry).append(text.substr(spot.insertAt));
  } else {
    out.append(text);
    out.append(missingLineEnd(text));
    out.append("[").append(dropLeadingBlanks(section)).append("]\r\n").append(entry);
  }
  if (out == text) return std::nullopt;
  return out;
}

}  // namespace velto::os
