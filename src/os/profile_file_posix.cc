// The profile-file requests outside Windows: the file is read whole for every request, as the
// Windows requests do, and every change writes a new file beside it that is then renamed over
// the old one, so that a crash leaves either the old file or the new one, never half of one.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "os/file_name.h"
#include "os/profile_file.h"

namespace velto::os {
namespace {

std::string configFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    return std::string(pw->pw_dir) + "/.config";
  }
  return ".config";
}

// Like mkdir -p. Failures show up later, when the file cannot be created.
void makeFolders(const std::string& folder) {
  struct stat st;
  if (folder.empty() || stat(folder.c_str(), &st) == 0) return;
  makeFolders(folderOf(folder));
  mkdir(folder.c_str(), 0700);
}

// The whole file, when it is a regular file we can read. Anything else (missing, a folder, a
// pipe that would block, a device that never ends) reads as no file at all.
bool readWhole(const std::string& path, std::string* out, mode_t* mode) {
  out->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    if (mode) *mode = st.st_mode & 07777;
    try {
      out->reserve(static_cast<std::size_t>(st.st_size));
      char chunk[1 << 16];
      for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
          out->append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0) {
          break;
        } else if (errno != EINTR) {
          ok = false;
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  close(fd);
  if (!ok) out->clear();
  return ok;
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Puts `contents` in place of the file at `path` in one step.
bool replaceFile(const std::string& path, const std::string& contents, const mode_t* keepMode) {
  const std::string folder = folderOf(path);
  makeFolders(folder);

  // Our own name beside the file: another velto writing at the same moment uses another one.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = writeAll(fd, contents);
  if (ok && keepMode) fchmod(fd, *keepMode);
  // The data must be on disk before the new name points at it.
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

void change(const std::string& section, const std::string& key,
            std::optional<std::string_view> value, const std::string& fileName) {
  try {
    const std::string path = profilePath(fileName);
    std::string text;
    mode_t mode = 0;
    const bool existed = readWhole(path, &text, &mode);
    if (!existed && !value) return;  // nothing to delete from
    std::optional<std::string> edited = editProfile(text, section, key, value);
    if (!edited) return;
    replaceFile(path, *edited, existed ? &mode : nullptr);
  } catch (const std::bad_alloc&) {
    // Lost, as any other write that cannot be done.
  }
}

}  // namespace

std::string profilePath(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  return configFolder() + "/" + fileName;
}

std::string readProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& fileName) {
  try {
    std::string text;
    if (readWhole(profilePath(fileName), &text, nullptr)) {
      if (std::optional<std::string> value = findProfileValue(text, section, key)) return *value;
    }
  } catch (const std::bad_alloc&) {
    // Reads as a missing file.
  }
  std::string_view result = defaultValue;
  while (!result.empty() && result.back() == ' ') result.remove_suffix(1);
  if (result.size() > kProfileValueBuffer - 1) result = result.substr(0, kProfileValueBuffer - 1);
  return std::string(result);
}

void writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& fileName) {
  change(section, key, std::string_view(value), fileName);
}

void deleteProfileKey(const std::string& section, const std::string& key,
                      const std::string& fileName) {
  change(section, key, std::nullopt, fileName);
}

}  // namespace velto::os
