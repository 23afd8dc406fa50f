// What an output's name stands for on POSIX systems: its links followed one by one, so that a
// link to a descriptor's name is known as that, and the file at the end looked at.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/file_name.h"
#include "os/output_file.h"
#include "os/stream_file.h"

namespace velto::os {

namespace {

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

// What the link `link` holds; false (errno set) when it cannot be read.
bool readLink(const std::string& link, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target->assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The name a link's target stands for from here: a relative one is taken from the link's
// folder.
std::string linkedPath(const std::string& link, const std::string& target) {
  if (!target.empty() && target[0] == '/') return target;
  return siblingOf(link, target);
}

void identify(const struct stat& st, OutputTarget* out) {
  out->device = static_cast<std::uint64_t>(st.st_dev);
  out->node = static_cast<std::uint64_t>(st.st_ino);
}

// The code of a failure to look a name up.
int lookUpError(int err) {
  return noteSystemError(err == EACCES         ? kAccessDenied
                         : err == ENAMETOOLONG ? kInvalidFilename
                                               : kPathNotFound,
                         err);
}

int toDescriptor(int fd, OutputTarget* out) {
  out->kind = OutputTarget::Kind::kDescriptor;
  out->descriptor = fd;
  struct stat st;
  if (::fstat(fd, &st) != 0) return noteSystemError(kFileNotOpen, errno);
  identify(st, out);
  return kNoError;
}

// A link of the process file system (/proc/PID/fd/N) leads to an open file, which may have no
// name at all ("pipe:[1234]"): followed only to a name that is that very file.
bool followsProcLink(const std::string& link, const std::string& target) {
  if (link.rfind("/proc/", 0) != 0) return true;
  struct stat through, named;
  return !target.empty() && target[0] == '/' && ::stat(link.c_str(), &through) == 0 &&
         ::lstat(target.c_str(), &named) == 0 && through.st_dev == named.st_dev &&
         through.st_ino == named.st_ino;
}

}  // namespace

int resolveOutput(const std::string& name, OutputTarget* out) {
  *out = {};
  if (name.empty() || name.find('\0') != std::string::npos) return kInvalidFilename;
  if (name == "-") return toDescriptor(1, out);
  out->fullName = fullPath(name);
  std::string path = name;
  for (int links = 0;; ++links) {
    if (const int fd = descriptorNamed(path); fd >= 0) return toDescriptor(fd, out);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return lookUpError(errno);
      // Nothing there yet (or no folder for it, which making the file will tell).
      out->path = fullPath(path);
      out->leaf = out->path;
      if (struct stat folder; ::stat(folderOf(out->path).c_str(), &folder) == 0) {
        identify(folder, out);
        out->leaf = leafOf(out->path);
      }
      return kNoError;
    }
    bool throughLink = false;  // an open file that is written through the link to it
    if (S_ISLNK(st.st_mode)) {
      std::string target;
      if (links == kMostLinks) return lookUpError(ELOOP);
      if (!readLink(path, &target)) return lookUpError(errno);
      if (followsProcLink(path, target)) {
        path = linkedPath(path, target);
        continue;
      }
      if (::stat(path.c_str(), &st) != 0) return lookUpError(errno);
      throughLink = true;
    }
    identify(st, out);
    if (S_ISDIR(st.st_mode)) return noteSystemError(kIsDirectory, EISDIR);
    // What a shell says when it is asked to write one.
    if (S_ISSOCK(st.st_mode)) return noteSystemError(kIsSocket, ENXIO);
    if (S_ISREG(st.st_mode) && !throughLink) {
      out->kind = OutputTarget::Kind::kReplaced;
      out->exists = true;
      out->path = fullPath(path);
      return kNoError;
    }
    out->kind = OutputTarget::Kind::kInPlace;
    out->path = fullPath(path);
    return kNoError;
  }
}

}  // namespace velto::os
