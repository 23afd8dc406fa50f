#include <sys/mman.h>

#include <cstdint>

#include "os/large_block.h"

namespace velto::os {

namespace {

// Huge pages are this size on the systems that have them; a block aligned to it can be backed
// by them from its first byte.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

char* allocateLarge(std::size_t size) {
  if (size == 0 || size > static_cast<std::size_t>(-1) - kHugePage) return nullptr;
  const std::size_t span = size + kHugePage;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Keep the aligned part and hand the rest back.
  const auto begin = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (begin + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned > begin) ::munmap(raw, aligned - begin);
  const std::uintptr_t end = begin + span;
  const std::uintptr_t used = aligned + size;
  const std::uintptr_t tail = (used + 4095) & ~std::uintptr_t{4095};
  if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint; failure is fine
#endif
  return reinterpret_cast<char*>(aligned);
}

void freeLarge(char* data, std::size_t size) {
  if (data) ::munmap(data, size);
}

}  // namespace velto::os
