// The parts of the file requests that do not depend on the operating system.
#include "os/os_file.h"

#include <algorithm>
#include <cstring>

#include "os/stream_file.h"

namespace velto::os {

namespace {

// One slot for each thread, holding the latest failure alone: a new note overwrites the one
// before, whatever its code.
struct LastFailure {
  int code = 0;
  int systemError = 0;
};
thread_local LastFailure lastFailure;

}  // namespace

std::string errorText(int code) {
  switch (code) {
    case kNoError: return "No Error";
    case kFileNotFound: return "File Not Found";
    case kPathNotFound: return "Path Not Found";
    case kTooManyOpenFiles: return "Too Many Open Files";
    case kAccessDenied: return "Access Denied";
    case kNotEnoughMemory: return "Not Enough Memory";
    case kWriteFault: return "Write Fault";
    case kReadFault: return "Read Fault";
    case kRecordNotAvailable: return "Record Not Available";
    case kFileNotOpen: return "File Not Open";
    case kInvalidFilename: return "Invalid Filename";
    case kExclusiveAccessRequired: return "Exclusive Access Required";
    case kIsDirectory: return "Is A Folder";
    case kDiskFull: return "Disk Full";
    case kFileChanged: return "Input Changed Since It Was Read";
    case kIsSocket: return "Is A Socket";
    default: return "Error " + std::to_string(code);
  }
}

int noteSystemError(int code, int systemError) {
  lastFailure = {code, systemError};
  return code;
}

// After noteSystemError(kWriteFault, 28), asking for kWriteFault gives 28 and asking for
// kReadFault gives 0, so an older cause is not taken for that of another code.
int systemErrorBehind(int code) {
  return lastFailure.code == code ? lastFailure.systemError : 0;
}

int MemoryFile::readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  // Refused before the cast below, which would make a huge offset of a negative one.
  if (offset < 0) return kReadFault;
  const std::string& bytes = contents_->bytes;
  const auto at = static_cast<std::size_t>(offset);
  // Reading at or past the end succeeds with nothing read, and the subtraction below cannot wrap.
  // Of 10 bytes, a read of 5 at offset 8 gets 2.
  if (at >= bytes.size() || n == 0) return kNoError;
  *got = std::min(n, bytes.size() - at);
  std::memcpy(buffer, bytes.data() + at, *got);
  return kNoError;
}

int MemoryFile::append(const char* data, std::size_t n) {
  // Checked before anything is touched, so a failed write leaves both the bytes and the change
  // count as they were.
  if (int err = contents_->failWrites) return err;
  contents_->bytes.append(data, n);
  ++contents_->changes;
  return kNoError;
}

int MemoryFile::writeAt(std::int64_t offset, const char* data, std::size_t n) {
  if (int err = contents_->failWrites) return err;
  if (offset < 0) return kWriteFault;
  std::string& bytes = contents_->bytes;
  const auto at = static_cast<std::size_t>(offset);
  // Grows the file only, filling a gap with zeros: writing 3 bytes at offset 6 of a 4-byte file
  // makes it 9 long, with bytes 4 and 5 zero.
  if (bytes.size() < at + n) bytes.resize(at + n, '\0');
  if (n) std::memcpy(bytes.data() + at, data, n);
  ++contents_->changes;
  return kNoError;
}

int MemoryFile::truncate(std::int64_t size) {
  if (int err = contents_->failWrites) return err;
  if (size < 0) return kWriteFault;
  // A cut that shortens nothing is no change, so the stamp stays equal.
  if (static_cast<std::size_t>(size) < contents_->bytes.size()) {
    contents_->bytes.resize(static_cast<std::size_t>(size));
    ++contents_->changes;
  }
  return kNoError;
}

std::string replacementName(const std::string& name) { return name + ".velto-new"; }

int openForReading(const std::string& name, std::unique_ptr<File>* out) {
  out->reset();
  std::unique_ptr<File> file;
  if (int err = openFile(name, Access::kReadOnly, Share::kDenyNone, &file)) return err;
  return holdIfInOrder(name, std::move(file), out);
}

int File::replaceWith(std::unique_ptr<File> replacement) {
  // Both names are read while the handles are still open; `replacement` is null after the reset
  // below.
  const std::string from = replacement ? replacement->fullName() : std::string();
  const std::string to = replacedName();
  if (from.empty() || to.empty()) return kWriteFault;
  // A sync error is kept rather than returned at once: the handles are still let go and the new
  // file removed, but the move is skipped.
  int err = replacement->sync();
  replacement.reset();
  releaseForSwap();
  if (!err) err = moveOver(from, to);
  // The result of the removal is dropped, so the caller gets the error that stopped the swap.
  if (err) removeFile(from);
  return err;
}

bool isFileNamed(const std::string& name, File& file) {
  std::unique_ptr<File> named;
  if (openFile(name, Access::kReadOnly, Share::kDenyNone, &named) != kNoError) return false;
  // Compares device and node only, so a file that has grown since still matches; an unknown stamp
  // matches nothing.
  return named->stamp().sameFile(file.stamp());
}

void File::discardReplacement(std::unique_ptr<File> replacement) {
  // The name has to be read before the handle is closed, and the file is closed before it is
  // removed.
  const std::string name = replacement ? replacement->fullName() : std::string();
  replacement.reset();
  if (!name.empty()) removeFile(name);
}

int MemoryFile::createReplacement(std::unique_ptr<File>* out) {
  auto replacement = std::make_unique<MemoryFile>();
  // Copies the code as it stands now; a later failWritesWith on this file does not reach the
  // replacement.
  replacement->failWritesWith(contents_->failWrites);
  *out = std::move(replacement);
  return kNoError;
}

int MemoryFile::replaceWith(std::unique_ptr<File> replacement) {
  auto* other = dynamic_cast<MemoryFile*>(replacement.get());
  if (!other) return kWriteFault;
  // For a memory file this answers its write failure code, so a full disk is reported before the
  // old bytes are replaced.
  if (int err = other->sync()) return err;
  replaceContents(other->contents());
  return kNoError;
}


Stamp MemoryFile::stamp() {
  Stamp s;
  // The address of the shared contents serves as the file number: handles from share() count as
  // the same file, while two files with equal bytes do not.
  s.node = reinterpret_cast<std::uintptr_t>(contents_.get());
  s.size = size();
  s.modified = s.changed = contents_->changes;
  return s;
}

void MemoryFile::replaceContents(std::string bytes) {
  contents_->bytes = std::move(bytes);
  ++contents_->changes;
}

}  // namespace velto::os
