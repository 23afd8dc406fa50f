#include <windows.h>

#include <algorithm>

#include "os/standard_output.h"

namespace velto::os {

bool writeStandardOutput(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == INVALID_HANDLE_VALUE || out == nullptr) return false;
  // Older consoles refuse a single write much larger than this.
  constexpr std::size_t kMostAtOnce = std::size_t{32} << 10;
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
    DWORD written = 0;
    if (!WriteFile(out, bytes.data(), want, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace velto::os
