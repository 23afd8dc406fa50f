// The parts of the file requests that do not depend on the operating system.
#include "platform/os_file.h"

#include <algorithm>
#include <cstring>

namespace velto::os {

std::string errorText(int code) {
  switch (code) {
    case kNoError: return "No Error";
    case kFileNotFound: return "File Not Found";
    case kPathNotFound: return "Path Not Found";
    case kTooManyOpenFiles: return "Too Many Open Files";
    case kAccessDenied: return "Access Denied";
    case kWriteFault: return "Write Fault";
    case kReadFault: return "Read Fault";
    case kRecordNotAvailable: return "Record Not Available";
    case kFileNotOpen: return "File Not Open";
    case kInvalidFilename: return "Invalid Filename";
    case kExclusiveAccessRequired: return "Exclusive Access Required";
    case kIsDirectory: return "Is A Folder";
    case kDiskFull: return "Disk Full";
    default: return "Error " + std::to_string(code);
  }
}

// Reading at or past the end succeeds with *got at 0, and a read across it is cut short: with 10
// bytes held, 5 wanted from offset 8 give 2.
int MemoryFile::readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  if (offset < 0) return kReadFault;
  const auto at = static_cast<std::size_t>(offset);
  if (at >= contents_.size()) return kNoError;
  *got = std::min(n, contents_.size() - at);
  std::memcpy(buffer, contents_.data() + at, *got);
  return kNoError;
}

int MemoryFile::append(const char* data, std::size_t n) {
  // failWrites_ is both switch and answer: any value but 0 refuses the change and is returned as
  // its error code.
  if (failWrites_) return failWrites_;
  contents_.append(data, n);
  return kNoError;
}

int MemoryFile::writeAt(std::int64_t offset, const char* data, std::size_t n) {
  if (failWrites_) return failWrites_;
  if (offset < 0) return kWriteFault;
  const auto at = static_cast<std::size_t>(offset);
  // A gap before the offset is filled with NULs: 2 bytes written at 5 into a file of 3 make it 7
  // long, with NULs at 3 and 4.
  if (contents_.size() < at + n) contents_.resize(at + n, '\0');
  // memcpy must not get a null pointer even for zero bytes.
  if (n) std::memcpy(contents_.data() + at, data, n);
  return kNoError;
}

int MemoryFile::truncate(std::int64_t size) {
  if (failWrites_) return failWrites_;
  if (size < 0) return kWriteFault;
  // Only ever shortens; a size at or past the end succeeds and changes nothing.
  if (static_cast<std::size_t>(size) < contents_.size()) {
    contents_.resize(static_cast<std::size_t>(size));
  }
  return kNoError;
}

}  // namespace velto::os
