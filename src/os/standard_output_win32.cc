/*
 * Sends the caller's bytes to the standard output handle in pieces of at most 32 KB, moving on by
 * what each WriteFile reports as written.
 */
#include <windows.h>

#include <algorithm>

#include "os/os_file.h"
#include "os/standard_output.h"

namespace velto::os {

int writeStandardOutput(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // Null means the process has no standard output at all.
  if (out == INVALID_HANDLE_VALUE || out == nullptr) return kFileNotOpen;
  // Older consoles refuse a single write much larger than this.
  constexpr std::size_t kMostAtOnce = std::size_t{32} << 10;
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
    DWORD written = 0;
    if (!WriteFile(out, bytes.data(), want, &written, nullptr)) {
      const DWORD err = GetLastError();
      return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? kDiskFull : kWriteFault;
    }
    // Without this, a success that wrote nothing would loop forever.
    if (written == 0) return kWriteFault;
    bytes.remove_prefix(written);
  }
  return kNoError;
}

}  // namespace velto::os
