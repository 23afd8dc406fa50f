// For tests: devices, FIFOs, sockets and links of the test's own, made in a scratch folder, so
// that no test names the machine's own (/dev/null, /dev/full, /dev/stdout) as an output. Run
// by the superuser, as the tests are here, a fault that replaced an output instead of writing
// it would replace the machine's device; it then replaces the test's.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/scratch_folder_testing.h"

namespace velto::testing {

// Every wait of a test ends by then, and fails naming what it waited for.
inline constexpr std::chrono::seconds kLongestWait{20};

#ifndef _WIN32

// The character devices of Linux that tests write: one that takes everything, one that is
// always full. False where this user may not make a device.
inline bool makeNullDevice(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
inline bool makeFullDevice(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

// A socket bound at `path` and closed again: the name stays, a socket nobody listens on.
inline bool makeSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// A FIFO made at `path` and read, in a thread of its own, from now until its writer closes it
// (at most kLongestWait): what a program wrote into it, as its reader gets it. The reader is
// there before any writer, so a writer's open does not wait.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0600) != 0) {
      ADD_FAILURE() << "cannot make the FIFO " << path << ": " << std::strerror(errno);
      return;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      ADD_FAILURE() << "cannot open the FIFO " << path << ": " << std::strerror(errno);
      return;
    }
    thread_ = std::thread([this] { read(); });
  }
  ~FifoReader() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // What came, once its writer has closed it.
  std::string bytes() {
    if (thread_.joinable()) thread_.join();
    if (!closed_) ADD_FAILURE() << "no writer closed the FIFO " << path_ << " within 20 s";
    return got_;
  }

 private:
  // Until a writer has come and gone: a FIFO that no writer has opened yet reports nothing,
  // one whose writers have all closed it reports its end.
  void read() {
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    char buffer[65536];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno != EINTR) return;
      if (ready <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        got_.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (p.revents & POLLHUP)) {
        closed_ = true;
        return;
      }
    }
  }

  std::filesystem::path path_;
  int fd_ = -1;
  std::string got_;
  bool closed_ = false;
  std::thread thread_;
};

#endif  // _WIN32

// A device on which every write fails as on a full disk. Where this user may make devices
// (the superuser), one made for the test in a folder of its own; else Linux's /dev/full, which
// such a user could not replace anyway. Under Wine, the one scripts/wine-session made in the
// prefix (C:\velto-full) where it could, else Z:\dev\full as Wine hands /dev/full over.
class FullDevice {
 public:
  FullDevice() {
#ifdef _WIN32
    const char* made = "C:\\velto-full";
    path_ = GetFileAttributesA(made) != INVALID_FILE_ATTRIBUTES ? made : "Z:\\dev\\full";
#else
    const std::filesystem::path made = folder_ / "full";
    path_ = makeFullDevice(made) ? made.string() : "/dev/full";
#endif
  }
  const std::string& path() const { return path_; }

 private:
#ifndef _WIN32
  ScratchFolder folder_{"velto-full-device"};
#endif
  std::string path_;
};

}  // namespace velto::testing
