// The two profile-file requests the settings manager rests on: read one value, write or delete
// one entry. On Windows these are the system's own requests; elsewhere (profile_file_posix.cc)
// our implementation with the same rules, on a file in the user's configuration folder.
//
// None of them reports a failure: a file that cannot be read reads as empty, a write that
// cannot be done is lost.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velto::os {

// A value is read into a buffer of this many bytes, the last one the terminator.
inline constexpr std::size_t kProfileValueBuffer = 1024;

// Where a profile file of this name lives. A bare name is resolved in the Windows directory on
// Windows, elsewhere in $XDG_CONFIG_HOME (or ~/.config); a name holding a path is used as is.
std::string profilePath(const std::string& fileName);

// The value of `key` in `section`, or `defaultValue` (without its trailing spaces) when either is
// missing. At most kProfileValueBuffer - 1 characters. Names match without regard to case.
std::string readProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& fileName);

// Writes `key`=`value` into `section`, replacing the key where it is or adding it at the end of
// the section; a missing section is added at the end of the file, a missing file is created.
void writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& fileName);

// Removes the entry's line; nothing happens when it is not there.
void deleteProfileKey(const std::string& section, const std::string& key,
                      const std::string& fileName);

// --- the file format, on text in memory -----------------------------------------------------
//
// Lines end in LF or CR LF; lines we write end in CR LF. A line "[name]" opens a section (the
// name runs to the line's last "]"), a line "key=value" inside one is an entry; spaces and tabs
// around names and values do not count, and a write drops those before the names and the value
// it is given. Only the first section of a name is looked at, and the first entry of a key in
// it. A new entry goes after the last line of its section that is not empty. Every line that is
// neither, and every line not being changed, is kept byte for byte.

// The value as a read sees it, or nothing when the section or the key is missing.
std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// The text after writing (`value` given) or deleting (`value` empty) one entry; nothing when
// the text stays as it is.
std::optional<std::string> editProfile(std::string_view text, std::string_view section,
                                       std::string_view key,
                                       std::optional<std::string_view> value);

}  // namespace velto::os
