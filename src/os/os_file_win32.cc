// File requests on Windows: the system's own share modes do the sharing.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "os/os_file.h"

namespace velto::os {

namespace {

int codeOf(DWORD err) {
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

int writeCode(DWORD err) {
  return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? kDiskFull : kWriteFault;
}

bool isFolder(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool validName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

class WinFile : public File {
 public:
  explicit WinFile(HANDLE h) : h_(h) {}
  ~WinFile() override { CloseHandle(h_); }
  WinFile(const WinFile&) = delete;
  WinFile& operator=(const WinFile&) = delete;

  std::int64_t size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h_, &size)) return -1;
    return size.QuadPart;
  }

  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (offset < 0) return kReadFault;
    while (*got < n) {
      const std::int64_t at = offset + static_cast<std::int64_t>(*got);
      OVERLAPPED ov = {};
      ov.Offset = static_cast<DWORD>(at & 0xFFFFFFFF);
      ov.OffsetHigh = static_cast<DWORD>(at >> 32);
      const std::size_t left = n - *got;
      const DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
      DWORD read = 0;
      if (!ReadFile(h_, buffer + *got, want, &read, &ov)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return kReadFault;
      }
      if (read == 0) break;
      *got += read;
    }
    return kNoError;
  }

  int append(const char* data, std::size_t n) override {
    // Both offsets all ones: at the end of the file, wherever that is now.
    return write(0xFFFFFFFF, 0xFFFFFFFF, data, n, true);
  }

  int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
    if (offset < 0) return kWriteFault;
    return write(static_cast<DWORD>(offset & 0xFFFFFFFF), static_cast<DWORD>(offset >> 32),
                 data, n, false);
  }

  int truncate(std::int64_t size) override {
    if (size < 0) return kWriteFault;
    LARGE_INTEGER now;
    if (!GetFileSizeEx(h_, &now)) return writeCode(GetLastError());
    if (now.QuadPart <= size) return kNoError;
    LARGE_INTEGER at;
    at.QuadPart = size;
    if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h_)) {
      return writeCode(GetLastError());
    }
    return kNoError;
  }

  // Writes go straight to the system: nothing is held back here.
  int flush() override { return kNoError; }

  std::unique_ptr<File> reopen() override {
    HANDLE h = nullptr;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, h_, self, &h, 0, FALSE, DUPLICATE_SAME_ACCESS)) return nullptr;
    return std::make_unique<WinFile>(h);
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

 private:
  int write(DWORD low, DWORD high, const char* data, std::size_t n, bool atEnd) {
    std::uint64_t at = (static_cast<std::uint64_t>(high) << 32) | low;
    while (n > 0) {
      OVERLAPPED ov = {};
      ov.Offset = static_cast<DWORD>(at & 0xFFFFFFFF);
      ov.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
      DWORD written = 0;
      if (!WriteFile(h_, data, want, &written, &ov)) return writeCode(GetLastError());
      if (written == 0) return kWriteFault;
      data += written;
      n -= written;
      if (!atEnd) at += written;
    }
    return kNoError;
  }

 HANDLE h_;
};

}  // namespace

int openFile(const std::string& name, Access access, Share share, std::unique_ptr<File>* out) {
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
    return codeOf(err);
  }
  *out = std::make_unique<WinFile>(h);
  return kNoError;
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
    return codeOf(err);
  }
  CloseHandle(h);
  return kNoError;
}

}  // namespace velto::os
