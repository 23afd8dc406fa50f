// What an output's name stands for on Windows: the system follows links itself, and the file
// it opens (with no access asked, which no sharing refuses) tells what it is and where it lies.
#include <windows.h>

#include <string>

#include "os/file_name.h"
#include "os/output_file.h"
#include "os/stream_file.h"
#include "text/ascii.h"

namespace velto::os {

namespace {

// Windows' names ignore case. Only ASCII letters are folded here: two names that differ in
// the case of another letter are taken for two files, and the system's own sharing refuses the
// second writer of one.
std::string upper(std::string text) {
  for (char& c : text) c = ascii::upper(c);
  return text;
}

// The name, a folder's too, opened for nothing but looking at it.
HANDLE openToLookAt(const std::string& name) {
  return CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The volume and file number of a file on a disk; false for anything else.
bool identify(HANDLE h, OutputTarget* out, bool* folder = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) return false;
  out->device = info.dwVolumeSerialNumber + 1;  // a volume numbered 0 is still a volume
  out->node = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (folder) *folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

// Where the file that `h` is open on lies, every link followed; empty when the system cannot
// say.
std::string finalPath(HANDLE h) {
  std::string path(MAX_PATH, '\0');
  DWORD n = GetFinalPathNameByHandleA(h, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= path.size()) {
    path.resize(n + 1);
    n = GetFinalPathNameByHandleA(h, path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  // Given as \\?\C:\... or \\?\UNC\server\...: the names the "A" requests take back.
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
  if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

}  // namespace

int resolveOutput(const std::string& name, OutputTarget* out) {
  *out = {};
  if (name.empty() || name.find('\0') != std::string::npos) return kInvalidFilename;
  if (name == "-") {
    out->kind = OutputTarget::Kind::kDescriptor;
    out->descriptor = 1;
    if (const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE); h != INVALID_HANDLE_VALUE && h) {
      identify(h, out);
    }
    return kNoError;
  }
  out->fullName = fullPath(name);
  const HANDLE h = openToLookAt(name);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) {
      return err == ERROR_ACCESS_DENIED ? kAccessDenied
             : err == ERROR_INVALID_NAME || err == ERROR_FILENAME_EXCED_RANGE ? kInvalidFilename
                                                                                : kPathNotFound;
    }
    out->path = out->fullName;
    out->leaf = upper(out->path);
    if (const HANDLE folder = openToLookAt(folderOf(out->path)); folder != INVALID_HANDLE_VALUE) {
      if (identify(folder, out)) out->leaf = upper(leafOf(out->path));
      CloseHandle(folder);
    }
    return kNoError;
  }
  bool folder = false;
  if (identify(h, out, &folder)) {
    out->path = finalPath(h);
    if (out->path.empty()) out->path = out->fullName;
    CloseHandle(h);
    if (folder) return kIsDirectory;
    out->kind = OutputTarget::Kind::kReplaced;
    out->exists = true;
    return kNoError;
  }
  CloseHandle(h);
  // A device (NUL, CON, COM1) or a pipe: known by its name alone.
  out->kind = OutputTarget::Kind::kInPlace;
  out->path = name;
  out->leaf = upper(out->fullName);
  return kNoError;
}

}  // namespace velto::os
