// File requests on POSIX systems, laid out as os_file_win32.cc is: the error codes, the
// helpers on names, the system's own helpers, SystemFile, then the requests.
//
// Sharing: Windows refuses an open whose access or sharing clashes with an open already in
// force. Here every velto takes read locks on two bytes far past any real data: one while it
// holds the file with write access, one while it denies others writing. An open first takes
// its own bytes, then tests for the other kind held by someone else; whichever of two racing
// opens tests second sees the other, so at most both fail, never both succeed.
// Open-file-description locks make two opens in one process clash as two programs would;
// where the system lacks them, process locks do the same between processes.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "os/file_name.h"
#include "os/os_file.h"
#include "os/stream_file.h"

namespace velto::os {

namespace {

static_assert(sizeof(off_t) >= 8, "the lock bytes lie past 4 GB");

constexpr off_t kWriterByte = off_t{1} << 62;       // held by each open with write access
constexpr off_t kDenyWriteByte = kWriterByte + 1;   // held by each open that denies writing

int openErrorCode(int err, const std::string& name) {
  switch (err) {
    case ENOENT: {
      // Windows tells a missing file from a missing folder; so do we.
      struct stat st;
      return ::stat(folderOf(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kFileNotFound
                                                                               : kPathNotFound;
    }
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kAccessDenied;
    case EISDIR:
      return kIsDirectory;
    case ENAMETOOLONG:
    case EINVAL:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return kReadFault;
  }
}

// The code of a failed open, kept with its errno for systemErrorText.
int openError(int err, const std::string& name) {
  return noteSystemError(openErrorCode(err, name), err);
}

int writeError(int err) {
  return noteSystemError(err == ENOSPC || err == EDQUOT ? kDiskFull : kWriteFault, err);
}

int readError(int err) { return noteSystemError(kReadFault, err); }

bool validName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

}  // namespace

std::string fullPath(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  std::string folder(256, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return name;
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::char_traits<char>::length(folder.c_str()));
  return folder == "/" ? "/" + name : folder + "/" + name;
}

namespace {

// For a read from where the descriptor stands, as a file without offsets (a pipe) is read.
constexpr off_t kInOrder = -1;

// Reads into `buffer` until n bytes have come or the file has ended (*got says how many), from
// byte `offset` on, or with kInOrder from where the descriptor stands; a read that a signal
// broke off is asked again.
int readUpTo(int fd, char* buffer, std::size_t n, off_t offset, std::size_t* got) {
  *got = 0;
  while (*got < n) {
    const ssize_t r = offset == kInOrder
                          ? ::read(fd, buffer + *got, n - *got)
                          : ::pread(fd, buffer + *got, n - *got, offset + static_cast<off_t>(*got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return readError(errno);
    }
    if (r == 0) break;
    *got += static_cast<std::size_t>(r);
  }
  return kNoError;
}

// Syncs the folder that holds `path`, so that a rename in it lasts. Some file systems cannot
// sync a folder at all; the rename has been made by then, so nothing is reported.
void syncFolderOf(const std::string& path) {
  const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Lock requests, open-file-description locks where the system has them.
class Locks {
 public:
  explicit Locks(int fd) : fd_(fd) {}

  // Takes a shared hold on `byte`. False when locking is not possible at all.
  int hold(off_t byte) {
    struct flock fl = request(F_RDLCK, byte);
    return control(kSet, &fl);
  }
  // True when an open other than ours holds `byte`.
  bool heldByOthers(off_t byte, int* err) {
    struct flock fl = request(F_WRLCK, byte);
    *err = control(kGet, &fl);
    return *err == 0 && fl.l_type != F_UNLCK;
  }

 private:
  enum Op { kSet, kGet };

  static struct flock request(short type, off_t byte) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    fl.l_pid = 0;  // must be 0 for open-file-description locks
    return fl;
  }

  // 0, or the errno of the request.
  int control(Op op, struct flock* fl) {
#if defined(F_OFD_SETLK) && defined(F_OFD_GETLK)
    if (ofd_) {
      int r;
      do r = ::fcntl(fd_, op == kSet ? F_OFD_SETLK : F_OFD_GETLK, fl);
      while (r == -1 && errno == EINTR);
      if (r == 0) return 0;
      if (errno != EINVAL) return errno;
      ofd_ = false;  // a kernel without them: fall back to process locks
      fl->l_pid = 0;
    }
#endif
    int r;
    do r = ::fcntl(fd_, op == kSet ? F_SETLK : F_GETLK, fl);
    while (r == -1 && errno == EINTR);
    return r == 0 ? 0 : errno;
  }

  int fd_;
  bool ofd_ = true;
};

// Takes the sharing holds of an open; kAccessDenied when it clashes with another open.
int takeSharing(int fd, Access access, Share share) {
  Locks locks(fd);
  const bool writes = access == Access::kReadWrite;
  const bool deniesWrite = share == Share::kDenyWrite;
  if (writes) {
    if (int err = locks.hold(kWriterByte)) return err == ENOLCK || err == EINVAL ? 0 : kAccessDenied;
  }
  if (deniesWrite) {
    if (int err = locks.hold(kDenyWriteByte)) return err == ENOLCK || err == EINVAL ? 0 : kAccessDenied;
  }
  int err = 0;
  if (writes && locks.heldByOthers(kDenyWriteByte, &err)) return kAccessDenied;
  if (deniesWrite && locks.heldByOthers(kWriterByte, &err)) return kAccessDenied;
  return 0;
}

class SystemFile;
// A new, empty file under `name` for the new contents of another (a leftover of a program that
// ended midway removed first), made with `mode` and opened for reading and writing.
int makeReplacement(const std::string& name, mode_t mode, std::unique_ptr<File>* out);

class SystemFile : public File {
 public:
  // `path` is the name it was opened under, made full; empty for a file that has none.
  // `replaced`, when not empty, is the file a replacement takes the place of instead.
  explicit SystemFile(int fd, std::string path = {}, std::string replaced = {})
      : fd_(fd), path_(std::move(path)), replaced_(std::move(replaced)) {}
  ~SystemFile() override { ::close(fd_); }
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  std::int64_t size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
  }

  bool plainFile() override {
    struct stat st;
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  }

  // pread keeps no position: any thread may read at once.
  bool readsAlongside() override { return plainFile(); }

  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (offset < 0) return kReadFault;
    return readUpTo(fd_, buffer, n, static_cast<off_t>(offset), got);
  }

  // The descriptor is not opened for appending (that would make every positioned write an
  // append too), so the end is looked up for each append.
  int append(const char* data, std::size_t n) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return writeError(errno);
    return writeAt(st.st_size, data, n);
  }

  int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
    if (offset < 0) return kWriteFault;
    while (n > 0) {
      // A terminal or a FIFO has no offsets: it takes the bytes in order, as they come.
      const ssize_t r = inOrder_ ? ::write(fd_, data, n)
                                 : ::pwrite(fd_, data, n, static_cast<off_t>(offset));
      if (r < 0) {
        if (errno == EINTR) continue;
        if (errno == ESPIPE && !inOrder_) {
          inOrder_ = true;
          continue;
        }
        return writeError(errno);
      }
      if (r == 0) return kWriteFault;
      data += r;
      offset += r;
      n -= static_cast<std::size_t>(r);
    }
    startWriteBack(offset);
    return kNoError;
  }

  int truncate(std::int64_t size) override {
    if (size < 0) return kWriteFault;
    struct stat st;
    if (::fstat(fd_, &st) != 0) return writeError(errno);
    if (st.st_size <= size) return kNoError;
    int r;
    do r = ::ftruncate(fd_, static_cast<off_t>(size));
    while (r == -1 && errno == EINTR);
    if (r != 0) return writeError(errno);
    return kNoError;
  }

  // Writes go straight to the system: nothing is held back here.
  int flush() override { return kNoError; }

  // A device that cannot be synced (EINVAL for /dev/null) has nothing on a disk to lose.
  int sync() override {
    int r;
    do r = ::fsync(fd_);
    while (r == -1 && errno == EINTR);
    if (r == 0) return kNoError;
    const int err = errno;
    struct stat st;
    if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) return kNoError;
    return writeError(err);
  }

  int createReplacement(std::unique_ptr<File>* out) override {
    out->reset();
    // A device or a pipe is written where it is: only a plain file can be renamed over.
    struct stat st;
    if (path_.empty() || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return kNoError;
    // Only we can read it until it takes the old file's bits.
    return makeReplacement(replacementName(replacedName()), 0600, out);
  }

  std::string fullName() const override { return path_; }
  std::string replacedName() const override { return replaced_.empty() ? path_ : replaced_; }

  // Whether the system gives the file only once and in order: anything but a plain file or a
  // disk.
  bool inOrderOnly() const {
    struct stat st;
    return ::fstat(fd_, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
  }
  int fd() const { return fd_; }
  // For a file that is synced once written: see startWriteBack.
  void writeBackEarly() { writesBackEarly_ = true; }

  // The same open file, not the same name: a file renamed or replaced meanwhile is not
  // picked up. It shares this handle's sharing holds, which last until both are closed.
  std::unique_ptr<File> reopen() override {
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<SystemFile>(fd);
  }

  Stamp stamp() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return {};
    Stamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.node = static_cast<std::uint64_t>(st.st_ino);
    s.size = st.st_size;
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
  }

 private:
  // A file that is synced once written (a replacement) has the disk start on what is written
  // so far every few megabytes, while the rest is still being made: the sync at the end then
  // waits for the last of it only. It changes nothing of what the sync reports or makes last;
  // where the system has no such request, the sync does it all.
  void startWriteBack(std::int64_t writtenTo) {
#ifdef SYNC_FILE_RANGE_WRITE
    constexpr std::int64_t kStep = std::int64_t{8} << 20;
    if (!writesBackEarly_ || writtenTo - startedBack_ < kStep) return;
    ::sync_file_range(fd_, startedBack_, writtenTo - startedBack_, SYNC_FILE_RANGE_WRITE);
    startedBack_ = writtenTo;
#else
    (void)writtenTo;
#endif
  }

  int fd_;
  std::string path_;
  std::string replaced_;
  bool inOrder_ = false;  // writes go where the last one ended: the file has no offsets
  bool writesBackEarly_ = false;
  std::int64_t startedBack_ = 0;  // up to where the disk was asked to start writing
};

int makeReplacement(const std::string& name, mode_t mode, std::unique_ptr<File>* out) {
  if (int err = removeFile(name)) return err;
  int fd;
  do fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
  while (fd == -1 && errno == EINTR);
  if (fd == -1) return openError(errno, name);
  auto replacement = std::make_unique<SystemFile>(fd, name);
  replacement->writeBackEarly();
  *out = std::move(replacement);
  return kNoError;
}

// Reads descriptor `fd` from where it stands to its end, into a file in memory.
int holdStream(int fd, std::unique_ptr<File>* out) {
#ifdef F_SETPIPE_SZ
  // A pipe hands over what fits in its buffer at a time, 64 KB unless asked: larger, the
  // writer and this reader take turns far less often. (Refused beyond the system's limit for
  // users; then it stays as it is.)
  ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#endif
  StreamHolder holder;
  for (;;) {
    char* to = nullptr;
    std::size_t n = 0;
    if (!holder.room(&to, &n)) return noteSystemError(kNotEnoughMemory, ENOMEM);
    std::size_t got = 0;
    if (int err = readUpTo(fd, to, n, kInOrder, &got)) return err;
    holder.took(got);
    if (got < n) break;  // the end
  }
  *out = holder.file();
  return kNoError;
}

// The errno a code stands for when no failure of this thread left the real one.
int errnoFor(int code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound: return ENOENT;
    case kTooManyOpenFiles: return EMFILE;
    case kAccessDenied: return EACCES;
    case kNotEnoughMemory: return ENOMEM;
    case kInvalidFilename: return EINVAL;
    case kDiskFull: return ENOSPC;
    case kWriteFault:
    case kReadFault: return EIO;
    case kIsDirectory: return EISDIR;
    default: return 0;
  }
}

}  // namespace

std::string systemErrorText(int code) {
  int err = systemErrorBehind(code);
  if (err == 0) err = errnoFor(code);
  // The codes of our own (a record that is not there, a file changed behind our back) have
  // no system message.
  if (err == 0) return errorText(code);
  return std::strerror(err);
}

int holdIfInOrder(const std::string&, std::unique_ptr<File> file, std::unique_ptr<File>* out) {
  auto* opened = static_cast<SystemFile*>(file.get());
  if (!opened->inOrderOnly()) {
    *out = std::move(file);
    return kNoError;
  }
  struct stat st;
  if (::fstat(opened->fd(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    // Opened without waiting, a FIFO that nobody writes yet reads as empty: like any reader
    // of one, wait for its writer. On the descriptor already open, not a second one: a writer
    // that came with the first open may have written everything and gone by then, and a
    // second open would wait for another that never comes. (A FIFO that no writer has opened
    // yet is not at its end for poll; one whose writer has gone is.)
    struct pollfd wait{opened->fd(), POLLIN, 0};
    while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {
    }
  }
  return holdStream(opened->fd(), out);
}

int openDescriptorForReading(int fd, std::unique_ptr<File>* out) {
  out->reset();
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return openError(errno, {});
  auto file = std::make_unique<SystemFile>(own);
  struct stat st;
  if (::fstat(own, &st) == 0 && S_ISDIR(st.st_mode)) return noteSystemError(kIsDirectory, EISDIR);
  if (!file->inOrderOnly()) {
    *out = std::move(file);
    return kNoError;
  }
  return holdStream(own, out);
}

namespace {

class DescriptorWriter : public StreamWriter {
 public:
  explicit DescriptorWriter(int fd) : fd_(fd) {}
  ~DescriptorWriter() override { ::close(fd_); }
  DescriptorWriter(const DescriptorWriter&) = delete;
  DescriptorWriter& operator=(const DescriptorWriter&) = delete;

 protected:
  int put(const char* data, std::size_t n) override {
    while (n > 0) {
      const ssize_t r = ::write(fd_, data, n);
      if (r < 0) {
        if (errno == EINTR) continue;
        return writeError(errno);
      }
      if (r == 0) return kWriteFault;
      data += r;
      n -= static_cast<std::size_t>(r);
    }
    return kNoError;
  }

 private:
  int fd_;
};

}  // namespace

int openDescriptorForWriting(int fd, std::unique_ptr<File>* out) {
  out->reset();
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return openError(errno, {});
  *out = std::make_unique<DescriptorWriter>(own);
  return kNoError;
}

int descriptorNamed(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string_view folder : {std::string_view("/dev/fd/"),
                                        std::string_view("/proc/self/fd/")}) {
    if (name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0) continue;
    int fd = 0;
    for (std::size_t i = folder.size(); i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9' || fd > 100000000) return -1;
      fd = fd * 10 + (name[i] - '0');
    }
    return fd;
  }
  return -1;
}

namespace {

// openFile, the file to be known as `path` and replaced as `replaced` (see SystemFile).
int openSystemFile(const std::string& name, Access access, Share share, std::string path,
                   std::string replaced, std::unique_ptr<File>* out) {
  out->reset();
  if (!validName(name)) return kInvalidFilename;
  const int flags = (access == Access::kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC |
                    O_NOCTTY | O_NONBLOCK;  // a FIFO must not hang the open
  int fd;
  do fd = ::open(name.c_str(), flags);
  while (fd == -1 && errno == EINTR);
  if (fd == -1) return openError(errno, name);

  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return readError(err);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return noteSystemError(kIsDirectory, EISDIR);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Two programs writing one device (/dev/null) at once are no conflict.
  if (int err = S_ISREG(st.st_mode) ? takeSharing(fd, access, share) : 0) {
    ::close(fd);
    // Refused by another open, as Windows refuses it: the system's word for that is EACCES.
    return noteSystemError(err, EACCES);
  }
  *out = std::make_unique<SystemFile>(fd, std::move(path), std::move(replaced));
  return kNoError;
}

}  // namespace

int openFile(const std::string& name, Access access, Share share, std::unique_ptr<File>* out) {
  return openSystemFile(name, access, share, fullPath(name), {}, out);
}

int openFileThrough(const std::string& name, const std::string& target, Access access,
                    Share share, std::unique_ptr<File>* out) {
  return openSystemFile(target, access, share, fullPath(name), fullPath(target), out);
}

int openInPlace(const std::string& name, std::unique_ptr<File>* out) {
  out->reset();
  if (!validName(name)) return kInvalidFilename;
  int fd;
  // Without O_NONBLOCK: a FIFO is opened once a reader has opened its other end.
  do fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  while (fd == -1 && errno == EINTR);
  if (fd == -1) return openError(errno, name);
  *out = std::make_unique<DescriptorWriter>(fd);
  return kNoError;
}

int removeFile(const std::string& name) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) return kNoError;
  return openError(errno, name);
}

int moveOver(const std::string& from, const std::string& to) {
  struct stat st;
  // The bits of the file as it is named now; one removed meanwhile leaves them as made.
  if (::stat(to.c_str(), &st) == 0 && ::chmod(from.c_str(), st.st_mode & 07777) != 0) {
    return writeError(errno);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) return writeError(errno);
  syncFolderOf(to);
  return kNoError;
}

// With no file under `name` to hold against other writers, the new file beside it is what is
// held: it is taken over, not removed and made again, so that another program writing it now
// keeps it and this one is refused, while one left by a program that ended midway is simply
// emptied.
int createReplacementOf(const std::string& name, std::unique_ptr<File>* out) {
  out->reset();
  if (!validName(name)) return kInvalidFilename;
  const std::string made = replacementName(name);
  int fd;
  do fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  while (fd == -1 && errno == EINTR);
  if (fd == -1) return openError(errno, made);
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? writeError(errno)
            : !S_ISREG(st.st_mode) ? noteSystemError(kAccessDenied, EACCES)
                                    : takeSharing(fd, Access::kReadWrite, Share::kDenyWrite);
  if (err == kAccessDenied) err = noteSystemError(err, EACCES);
  if (!err && ::ftruncate(fd, 0) != 0) err = writeError(errno);
  // The bits any new file gets: the move keeps them for a file new to the folder (one that
  // replaces another takes that one's as it moves).
  if (!err) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) err = writeError(errno);
  }
  if (err) {
    ::close(fd);
    return err;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto replacement = std::make_unique<SystemFile>(fd, made);
  replacement->writeBackEarly();
  *out = std::move(replacement);
  return kNoError;
}

int createFile(const std::string& name) {
  if (!validName(name)) return kInvalidFilename;
  int fd;
  // Never cuts a file that appeared since the open found none.
  do fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  while (fd == -1 && errno == EINTR);
  if (fd == -1) {
    if (errno == EEXIST) {
      struct stat st;
      if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return noteSystemError(kIsDirectory, EISDIR);
      }
      return kNoError;
    }
    return errno == ENOENT ? noteSystemError(kPathNotFound, ENOENT) : openError(errno, name);
  }
  if (::close(fd) != 0 && errno != EINTR) return writeError(errno);
  return kNoError;
}

}  // namespace velto::os
