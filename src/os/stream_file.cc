#include "os/stream_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace velto::os {

namespace {

constexpr std::size_t kBlock = std::size_t{8} << 20;
// No export comes near this; a stream that goes past it is not one, and is not held.
constexpr std::uint64_t kMostHeld = sizeof(void*) >= 8 ? std::uint64_t{16} << 30
                                                       : std::uint64_t{1} << 30;

}  // namespace

struct StreamHolder::Bytes {
  std::vector<LargeBlock> blocks;  // every one kBlock bytes long, the last one filled in part
  std::int64_t size = 0;
};

namespace {

class HeldFile : public File {
 public:
  explicit HeldFile(std::shared_ptr<const StreamHolder::Bytes> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t size() override { return bytes_->size; }
  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (offset < 0) return kReadFault;
    while (*got < n && offset < bytes_->size) {
      const auto at = static_cast<std::uint64_t>(offset);
      const std::size_t block = static_cast<std::size_t>(at / kBlock);
      const std::size_t from = static_cast<std::size_t>(at % kBlock);
      // The smallest of what is wanted, what the block still has and what the file still has. Ten
      // bytes from offset 8388606 take 2 from block 0, then 8 from block 1.
      const std::size_t count = std::min<std::uint64_t>(
          {n - *got, kBlock - from, static_cast<std::uint64_t>(bytes_->size - offset)});
      std::memcpy(buffer + *got, bytes_->blocks[block].data() + from, count);
      *got += count;
      offset += static_cast<std::int64_t>(count);
    }
    return kNoError;
  }
  // What was read from a stream is not written back anywhere.
  int append(const char*, std::size_t) override { return kAccessDenied; }
  int writeAt(std::int64_t, const char*, std::size_t) override { return kAccessDenied; }
  int truncate(std::int64_t) override { return kAccessDenied; }
  int flush() override { return kNoError; }
  std::unique_ptr<File> reopen() override { return std::make_unique<HeldFile>(bytes_); }
  // Nobody else can change these bytes: the stamp is the same for as long as they live.
  Stamp stamp() override {
    Stamp s;
    // The address of the shared bytes serves as identity, so reopened handles give equal stamps.
    s.node = reinterpret_cast<std::uintptr_t>(bytes_.get());
    s.size = bytes_->size;
    return s;
  }

 private:
  std::shared_ptr<const StreamHolder::Bytes> bytes_;
};

}  // namespace

StreamHolder::StreamHolder() : bytes_(std::make_shared<Bytes>()) {}
StreamHolder::~StreamHolder() = default;

bool StreamHolder::room(char** to, std::size_t* n) {
  const auto used = static_cast<std::uint64_t>(bytes_->size);
  // A new block is due only when all are full. Calling room() again without took() finds the
  // unused block and offers it once more.
  if (used % kBlock == 0 && used / kBlock == bytes_->blocks.size()) {
    if (used + kBlock > kMostHeld) return false;
    try {
      bytes_->blocks.emplace_back(kBlock);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!bytes_->blocks.back().data()) {
      bytes_->blocks.pop_back();
      return false;
    }
  }
  const std::size_t from = static_cast<std::size_t>(used % kBlock);
  *to = bytes_->blocks.back().data() + from;
  *n = kBlock - from;
  return true;
}

// n must not exceed what room() offered, as nothing checks it here.
void StreamHolder::took(std::size_t n) { bytes_->size += static_cast<std::int64_t>(n); }

std::unique_ptr<File> StreamHolder::file() {
  // The move leaves bytes_ null, so a fresh Bytes must follow before room() can be called again.
  auto held = std::make_unique<HeldFile>(std::move(bytes_));
  bytes_ = std::make_shared<Bytes>();
  return held;
}

}  // namespace velto::os
