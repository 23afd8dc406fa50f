// What the settings targets share: names as the profile format compares them, what a read
// gives back for a value written, and the entries a file seems to hold.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii.h"

namespace velto::fuzz {

inline bool blank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

inline bool sameName(std::string_view a, std::string_view b) {
  return ascii::sameIgnoringCase(trim(a), trim(b));
}

// What a read gives back for a value written: blanks around it do not count, and quotes
// around it are the file format's, not part of it.
inline std::string readBack(std::string_view written) {
  std::string_view v = trim(written);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

struct Entry {
  std::string section, key;
};

// Section and key names that the file seems to hold, found the simplest way; a name read
// wrongly here costs nothing, it is only one more entry that must not change.
inline std::vector<Entry> entriesIn(std::string_view text) {
  std::vector<Entry> out;
  std::string section;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line = trim(line.substr(0, line.size() - 1));
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close != std::string_view::npos) section = std::string(line.substr(1, close - 1));
    } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
      out.push_back({section, std::string(line.substr(0, eq))});
    }
  }
  return out;
}

// A value to write, made from the input: no line ends and no NUL, which no profile value can
// hold, and short enough to be read back whole.
// Whether the file seems to hold the key more than once in sections of that name. A removal
// takes away one entry, as the system's requests do, so a second one then shows through.
inline bool repeated(const std::vector<Entry>& entries, std::string_view section, std::string_view key) {
  int n = 0;
  for (const Entry& e : entries) n += sameName(e.section, section) && sameName(e.key, key);
  return n > 1;
}

inline std::string valueFrom(std::string_view bytes, std::size_t seed) {
  std::string v;
  if (bytes.empty()) return v;
  const std::size_t start = seed % bytes.size();
  for (std::size_t i = start; i < bytes.size() && v.size() < 60; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n' || c == '\0') break;
    v.push_back(c);
  }
  return v;
}

// Bytes as a message can show them.
inline std::string shown(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}


}  // namespace velto::fuzz
