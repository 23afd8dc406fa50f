/*
 * Hands the bytes straight to the descriptor, looping over partial writes until none are left or
 * one fails.
 */
#include <unistd.h>

#include <cerrno>

#include "os/os_file.h"
#include "os/standard_output.h"

namespace velto::os {

int writeStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return noteSystemError(errno == ENOSPC || errno == EDQUOT ? kDiskFull : kWriteFault, errno);
    }
    // A write that takes nothing would otherwise be repeated for ever.
    if (n == 0) return kWriteFault;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return kNoError;
}

}  // namespace velto::os
