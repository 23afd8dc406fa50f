// File requests on Windows: the system's own share modes do the sharing. Laid out as
// os_file_posix.cc is: the error codes, the helpers on names, the system's own helpers,
// SystemFile, then the requests.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "os/os_file.h"
#include "os/stream_file.h"

namespace velto::os {

namespace {

int openError(DWORD err) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return kAccessDenied;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return kInvalidFilename;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskFull;
    default: return kReadFault;
  }
}

int writeError(DWORD err) {
  return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? kDiskFull : kWriteFault;
}

bool validName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

}  // namespace

std::string fullPath(const std::string& name) {
  std::string full(MAX_PATH, '\0');
  DWORD n = GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n);
    n = GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (n == 0 || n >= full.size()) return name;
  full.resize(n);
  return full;
}

namespace {

bool isFolder(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A new, empty file under `name` for the new contents of another (a leftover of a program that
// ended midway removed first), opened for reading and writing.
int makeReplacement(const std::string& name, std::unique_ptr<File>* out);

class SystemFile : public File {
 public:
  // `path` is the name it was opened under, made full; empty for a file that has none.
  // `replaced`, when not empty, is the file a replacement takes the place of instead.
  explicit SystemFile(HANDLE h, std::string path = {}, std::string replaced = {})
      : h_(h), path_(std::move(path)), replaced_(std::move(replaced)) {}
  ~SystemFile() override { close(); }
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  std::int64_t size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h_, &size)) return -1;
    return size.QuadPart;
  }

  bool plainFile() override { return GetFileType(h_) == FILE_TYPE_DISK; }

  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (offset < 0) return kReadFault;
    if (!seek(offset, FILE_BEGIN)) return kReadFault;
    while (*got < n) {
      const std::size_t left = n - *got;
      const DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
      DWORD read = 0;
      if (!ReadFile(h_, buffer + *got, want, &read, nullptr)) return kReadFault;
      if (read == 0) break;
      *got += read;
    }
    return kNoError;
  }

  int append(const char* data, std::size_t n) override {
    // At the end of the file, wherever that is now.
    if (!seek(0, FILE_END)) return writeError(GetLastError());
    return write(data, n);
  }

  int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
    if (offset < 0) return kWriteFault;
    if (!seek(offset, FILE_BEGIN)) return writeError(GetLastError());
    return write(data, n);
  }

  int truncate(std::int64_t size) override {
    if (size < 0) return kWriteFault;
    LARGE_INTEGER now;
    if (!GetFileSizeEx(h_, &now)) return writeError(GetLastError());
    if (now.QuadPart <= size) return kNoError;
    LARGE_INTEGER at;
    at.QuadPart = size;
    if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h_)) {
      return writeError(GetLastError());
    }
    return kNoError;
  }

  // Writes go straight to the system: nothing is held back here.
  int flush() override { return kNoError; }

  // A device (NUL, a console) has nothing on a disk to lose.
  int sync() override {
    if (GetFileType(h_) != FILE_TYPE_DISK) return kNoError;
    return FlushFileBuffers(h_) ? kNoError : writeError(GetLastError());
  }

  int createReplacement(std::unique_ptr<File>* out) override {
    out->reset();
    // A device or a pipe is written where it is: only a plain file can be renamed over.
    if (path_.empty() || GetFileType(h_) != FILE_TYPE_DISK) return kNoError;
    return makeReplacement(replacementName(replacedName()), out);
  }

  std::string fullName() const override { return path_; }
  std::string replacedName() const override { return replaced_.empty() ? path_ : replaced_; }

  // Whether the system gives the file only once and in order: anything but a disk file.
  bool inOrderOnly() const { return GetFileType(h_) != FILE_TYPE_DISK; }
  HANDLE handle() const { return h_; }

  // A new open of the same file, with a position of its own, for reading; it shares with
  // every open there is, this one included.
  std::unique_ptr<File> reopen() override {
    const HANDLE h = ReOpenFile(h_, GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<SystemFile>(h);
  }

  Stamp stamp() override {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h_, &info)) return {};
    Stamp s;
    s.device = info.dwVolumeSerialNumber;
    s.node = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    s.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    s.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    s.changed = s.modified;
    return s;
  }

 protected:
  // Windows moves nothing over a file held open without delete sharing, which is how we hold
  // it: the hold goes just before the move.
  void releaseForSwap() override { close(); }

 private:
  void close() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

  // Reads and writes go from the handle's own position, set first. (Positioned requests, with
  // an OVERLAPPED, cost Wine a round trip to its server each: twenty times a plain write.) A
  // File serves one thread at a time.
  bool seek(std::int64_t offset, DWORD from) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return SetFilePointerEx(h_, at, nullptr, from) != 0;
  }

  int write(const char* data, std::size_t n) {
    while (n > 0) {
      const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
      DWORD written = 0;
      if (!WriteFile(h_, data, want, &written, nullptr)) return writeError(GetLastError());
      if (written == 0) return kWriteFault;
      data += written;
      n -= written;
    }
    return kNoError;
  }

  HANDLE h_;
  std::string path_;
  std::string replaced_;
};

int makeReplacement(const std::string& name, std::unique_ptr<File>* out) {
  if (int err = removeFile(name)) return err;
  const HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return openError(GetLastError());
  *out = std::make_unique<SystemFile>(h, name);
  return kNoError;
}

// Reads `h` from where it stands to its end, into a file in memory. A pipe whose writer has
// gone ends so.
int holdStream(HANDLE h, std::unique_ptr<File>* out) {
  StreamHolder holder;
  for (;;) {
    char* to = nullptr;
    std::size_t n = 0;
    if (!holder.room(&to, &n)) return kNotEnoughMemory;
    DWORD read = 0;
    const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (!ReadFile(h, to, want, &read, nullptr)) {
      const DWORD err = GetLastError();
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) break;
      return kReadFault;
    }
    if (read == 0) break;
    holder.took(read);
  }
  *out = holder.file();
  return kNoError;
}

// A handle of our own on the standard handle that `fd` stands for.
HANDLE standardHandle(int fd) {
  const DWORD which = fd == 0 ? STD_INPUT_HANDLE : fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  const HANDLE h = fd >= 0 && fd <= 2 ? GetStdHandle(which) : INVALID_HANDLE_VALUE;
  HANDLE own = INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE || h == nullptr ||
      !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &own, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  return own;
}

class HandleWriter : public StreamWriter {
 public:
  explicit HandleWriter(HANDLE h) : h_(h) {}
  ~HandleWriter() override { CloseHandle(h_); }
  HandleWriter(const HandleWriter&) = delete;
  HandleWriter& operator=(const HandleWriter&) = delete;

 protected:
  // In pieces a console takes.
  int put(const char* data, std::size_t n) override {
    constexpr std::size_t kMostAtOnce = std::size_t{32} << 10;
    while (n > 0) {
      DWORD written = 0;
      const DWORD want = static_cast<DWORD>(std::min(n, kMostAtOnce));
      if (!WriteFile(h_, data, want, &written, nullptr)) return writeError(GetLastError());
      if (written == 0) return kWriteFault;
      data += written;
      n -= written;
    }
    return kNoError;
  }

 private:
  HANDLE h_;
};

}  // namespace

std::string systemErrorText(int code) {
  return errorText(code) + " (" + std::to_string(code) + ")";
}

int holdIfInOrder(const std::string&, std::unique_ptr<File> file, std::unique_ptr<File>* out) {
  auto* opened = static_cast<SystemFile*>(file.get());
  if (!opened->inOrderOnly()) {
    *out = std::move(file);
    return kNoError;
  }
  return holdStream(opened->handle(), out);
}

int openDescriptorForReading(int fd, std::unique_ptr<File>* out) {
  out->reset();
  const HANDLE h = standardHandle(fd);
  if (h == INVALID_HANDLE_VALUE) return kFileNotOpen;
  auto file = std::make_unique<SystemFile>(h);
  if (!file->inOrderOnly()) {
    *out = std::move(file);
    return kNoError;
  }
  return holdStream(h, out);
}

int openDescriptorForWriting(int fd, std::unique_ptr<File>* out) {
  out->reset();
  const HANDLE h = standardHandle(fd);
  if (h == INVALID_HANDLE_VALUE) return kFileNotOpen;
  *out = std::make_unique<HandleWriter>(h);
  return kNoError;
}

int descriptorNamed(const std::string&) { return -1; }

namespace {

// openFile, the file to be known as `path` and replaced as `replaced` (see SystemFile).
int openSystemFile(const std::string& name, Access access, Share share, std::string path,
                   std::string replaced, std::unique_ptr<File>* out) {
  out->reset();
  if (!validName(name)) return kInvalidFilename;
  const DWORD desired = GENERIC_READ | (access == Access::kReadWrite ? GENERIC_WRITE : 0);
  const DWORD shareMode =
      FILE_SHARE_READ | (share == Share::kDenyNone ? FILE_SHARE_WRITE : 0);
  HANDLE h = CreateFileA(name.c_str(), desired, shareMode, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A folder answers "access denied"; say what it is.
    if (err == ERROR_ACCESS_DENIED && isFolder(name)) return kIsDirectory;
    return openError(err);
  }
  *out = std::make_unique<SystemFile>(h, std::move(path), std::move(replaced));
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
  // Shared with every writer: NUL is no file two programs could spoil for each other.
  const HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return openError(GetLastError());
  *out = std::make_unique<HandleWriter>(h);
  return kNoError;
}

int removeFile(const std::string& name) {
  if (DeleteFileA(name.c_str())) return kNoError;
  const DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND) return kNoError;
  // A leftover someone made read-only (or hidden) is still ours to remove.
  if (err == ERROR_ACCESS_DENIED && SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL) &&
      DeleteFileA(name.c_str())) {
    return kNoError;
  }
  return openError(err);
}

int moveOver(const std::string& from, const std::string& to) {
  // The read-only attribute too: where the system let a read-only file be written at all (Wine
  // run by the superuser), the new one is as read-only as the old.
  const DWORD attributes = GetFileAttributesA(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !SetFileAttributesA(from.c_str(), attributes)) {
    return writeError(GetLastError());
  }
  if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return writeError(GetLastError());
  }
  return kNoError;
}

int createReplacementOf(const std::string& name, std::unique_ptr<File>* out) {
  out->reset();
  if (!validName(name)) return kInvalidFilename;
  return makeReplacement(replacementName(name), out);
}

int createFile(const std::string& name) {
  if (!validName(name)) return kInvalidFilename;
  // Never cuts a file that appeared since the open found none.
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if ((err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS || err == ERROR_ACCESS_DENIED) &&
        isFolder(name)) {
      return kIsDirectory;
    }
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return kNoError;
    return openError(err);
  }
  CloseHandle(h);
  return kNoError;
}

}  // namespace velto::os
