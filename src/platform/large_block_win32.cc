#include <windows.h>

#include <utility>

#include "platform/large_block.h"

namespace velto::os {

LargeBlock::LargeBlock(std::size_t size) {
  if (size == 0) return;
  void* p = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) return;
  data_ = static_cast<char*>(p);
  size_ = size;
}

LargeBlock::~LargeBlock() {
  if (data_) ::VirtualFree(data_, 0, MEM_RELEASE);
}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    if (data_) ::VirtualFree(data_, 0, MEM_RELEASE);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace velto::os
