/*
 * Gathers appended bytes in a buffer, writes them out in blocks and finally has the replacement,
 * where there is one, take the place of the named file. Calls run begin, append as often as
 * needed, optionally ready, then putInPlace; discard or destruction drops an unfinished
 * replacement. The first failure stays in error_ until the next begin: later appends do nothing,
 * and putInPlace discards and returns it.
 */
#include "text/replacement_file.h"

#include <algorithm>
#include <cstring>

#include "os/output_file.h"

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
  // Nobody else is kept from the file meanwhile: it may be the export being read.
  if (int err = os::openOutput(name_, os::Access::kReadWrite, os::Share::kDenyNone, &output_)) {
    return error_ = err;
  }
  if (int err = output_->createReplacement(&replacement_)) {
    output_.reset();
    return error_ = err;
  }
  return 0;
}

int ReplacementFile::writeOut() {
  if (used_ == 0 || error_) return error_;
  const std::size_t n = used_;
  // Emptied before the write, so a failed block is not tried again.
  used_ = 0;
  return error_ = output_ ? written().append(buffer_.data(), n) : os::kFileNotOpen;
}

int ReplacementFile::append(std::string_view bytes) {
  if (error_) return error_;
  if (!output_) return error_ = os::kFileNotOpen;
  while (!bytes.empty()) {
    // A full buffer waits for more bytes: 300 KiB into an empty one writes 256 and holds 44.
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
  if (!output_) return error_ = os::kFileNotOpen;
  if (int err = written().flush()) return error_ = err;
  return error_ = written().sync();
}

int ReplacementFile::putInPlace() {
  if (!output_) return os::kFileNotOpen;
  // What is still held back belongs to the new contents too (the move syncs them).
  if (!error_ && !writeOut()) error_ = written().flush();
  if (error_) {
    const int err = error_;
    discard();
    return err;
  }
  int err = 0;
  if (replacement_) err = output_->replaceWith(std::move(replacement_));
  output_.reset();
  return err;
}

void ReplacementFile::discard() {
  // Goes through output_, so output_ must be released after it.
  if (replacement_) output_->discardReplacement(std::move(replacement_));
  output_.reset();
}

}  // namespace velto
