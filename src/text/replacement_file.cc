/*
 * Collects appended bytes in a 256 KiB buffer and hands them on, when it is full, to standard
 * output or to the new file beside the named one. The calls go begin, append, ready, putInPlace;
 * begin gives the buffer its size, so it must come before append. The first error stays in error_,
 * and append and ready return it until the next begin.
 */
#include "text/replacement_file.h"

#include <algorithm>
#include <cstring>

#include "os/standard_output.h"

namespace velto {

namespace {
constexpr std::size_t kBuffer = std::size_t{256} << 10;
}

ReplacementFile::ReplacementFile(std::string name) : name_(std::move(name)) {}

ReplacementFile::~ReplacementFile() { discard(); }

int ReplacementFile::begin() {
  discard();
  error_ = 0;
  used_ = 0;
  buffer_.resize(kBuffer);
  if (toStandardOutput()) return 0;
  return error_ = os::createReplacementOf(name_, &file_);
}

int ReplacementFile::writeOut() {
  if (used_ == 0 || error_) return error_;
  const std::string_view bytes(buffer_.data(), used_);
  // Emptied before the write, so that bytes whose write failed are not sent again by a later call.
  used_ = 0;
  if (toStandardOutput()) {
    if (!os::writeStandardOutput(bytes)) error_ = os::kWriteFault;
  } else if (!file_) {
    error_ = os::kFileNotOpen;
  } else {
    error_ = file_->append(bytes.data(), bytes.size());
  }
  return error_;
}

int ReplacementFile::append(std::string_view bytes) {
  if (error_) return error_;
  if (!toStandardOutput() && !file_) return error_ = os::kFileNotOpen;
  while (!bytes.empty()) {
    // A full buffer goes out only when more bytes follow: of 300 KiB appended at once, 256 KiB are
    // written and 44 KiB wait for ready.
    if (used_ == buffer_.size() && writeOut()) return error_;
    const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
  return 0;
}

int ReplacementFile::ready() {
  if (writeOut()) return error_;
  if (toStandardOutput()) return 0;
  if (!file_) return error_ = os::kFileNotOpen;
  if (int err = file_->flush()) return error_ = err;
  return error_ = file_->sync();
}

int ReplacementFile::putInPlace() {
  if (toStandardOutput()) return error_;
  if (!file_) return os::kFileNotOpen;
  if (error_) {
    discard();
    return error_;
  }
  const std::string made = file_->fullName();
  file_.reset();  // closed before the move: Windows moves no file held open
  const int err = os::moveOver(made, name_);
  if (err) os::removeFile(made);
  return err;
}

void ReplacementFile::discard() {
  if (!file_) return;
  const std::string made = file_->fullName();
  file_.reset();
  if (!made.empty()) os::removeFile(made);
}

}  // namespace velto
