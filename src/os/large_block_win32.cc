/*
 * Gets zeroed blocks straight from the system; freeing passes size 0 because MEM_RELEASE accepts
 * only the whole reservation.
 */
#include <windows.h>

#include "os/large_block.h"

namespace velto::os {

char* allocateLarge(std::size_t size) {
  if (size == 0) return nullptr;
  return static_cast<char*>(::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void freeLarge(char* data, std::size_t) {
  if (data) ::VirtualFree(data, 0, MEM_RELEASE);
}

}  // namespace velto::os
