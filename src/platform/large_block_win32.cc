/*
 * Gives each block its own pages straight from VirtualAlloc, and returns them when the block is
 * destroyed or assigned over.
 */
#include <windows.h>

#include <utility>

#include "platform/large_block.h"

namespace velto::os {

char* allocateLarge(std::size_t size) {
  if (size == 0) return nullptr;
  return static_cast<char*>(::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void freeLarge(char* data, std::size_t) {
  // MEM_RELEASE requires a size of 0 and frees the whole reservation.
  if (data) ::VirtualFree(data, 0, MEM_RELEASE);
}

LargeBlock::LargeBlock(std::size_t size) {
  data_ = allocateLarge(size);
  if (data_) size_ = size;
}

LargeBlock::~LargeBlock() { freeLarge(data_, size_); }

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  // Self-assignment would otherwise free the very memory being kept.
  if (this != &other) {
    freeLarge(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace velto::os
