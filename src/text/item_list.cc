#include "text/item_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace velto {

namespace {

// Texts share blocks of this size; a text above the threshold gets a block of its own, so a
// block never wastes more than the threshold at its end.
constexpr std::size_t kBlockSize = std::size_t{4} << 20;
constexpr std::size_t kOwnBlockThreshold = std::size_t{64} << 10;

}  // namespace

MiQueue::MiQueue() = default;
MiQueue::~MiQueue() = default;

void MiQueue::clearItems() {
  entries_.clear();
  entries_.shrink_to_fit();
  blocks_.clear();
  blockFree_ = nullptr;
  blockLeft_ = 0;
  current_ = 0;
}

const char* MiQueue::keep(std::string_view text) {
  if (text.empty()) return "";
  try {
    if (text.size() > kOwnBlockThreshold) {
      os::LargeBlock block(text.size());
      if (!block.data()) return nullptr;
      blocks_.reserve(blocks_.size() + 1);
      char* at = blocks_.emplace_back(std::move(block)).data();
      std::memcpy(at, text.data(), text.size());
      return at;
    }
    if (text.size() > blockLeft_) {
      os::LargeBlock block(kBlockSize);
      if (!block.data()) return nullptr;
      blocks_.reserve(blocks_.size() + 1);
      blockFree_ = blocks_.emplace_back(std::move(block)).data();
      blockLeft_ = kBlockSize;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  char* at = blockFree_;
  std::memcpy(at, text.data(), text.size());
  blockFree_ += text.size();
  blockLeft_ -= text.size();
  return at;
}

bool MiQueue::appendItem() {
  if (entries_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  const std::string_view text = clip(MIQ_EXTRADATA);
  // Room first, so that running out of memory leaves the list as it was.
  if (entries_.size() == entries_.capacity()) {
    try {
      entries_.reserve(entries_.capacity() * 2 + 16);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const char* kept = keep(text);
  if (!kept) return false;
  Entry& e = entries_.emplace_back();
  e.text = kept;
  e.length = text.size();
  std::memcpy(e.variable, MIQ_VARIABLE.data(), kVariableLength);
  std::memcpy(e.trans, MIQ_TRANS.data(), kTransLength);
  current_ = itemCount();
  return true;
}

const MiQueue::Entry* MiQueue::at(std::int32_t position) const {
  if (position < 1 || position > itemCount()) return nullptr;
  return &entries_[static_cast<std::size_t>(position) - 1];
}

bool MiQueue::fetchItem(std::int32_t position) {
  if (position == 0) current_ = 0;
  const Entry* e = at(position);
  if (!e) return false;
  MIQ_VARIABLE.assign(clip({e->variable, kVariableLength}));
  MIQ_TRANS.assign(clip({e->trans, kTransLength}));
  MIQ_EXTRADATA.assign(e->text, e->length);
  current_ = position;
  return true;
}

bool MiQueue::storeItem() {
  if (current_ == 0) return false;
  Entry& e = entries_[static_cast<std::size_t>(current_) - 1];
  const std::string_view text = clip(MIQ_EXTRADATA);
  // The window only changes the mark: the text is then the one already kept. A different
  // text that fits overwrites the entry's own bytes; a longer one needs new room.
  if (text != std::string_view(e.text, e.length)) {
    if (text.size() <= e.length && e.length > 0) {
      std::memcpy(const_cast<char*>(e.text), text.data(), text.size());
    } else {
      const char* kept = keep(text);
      if (!kept) return false;
      e.text = kept;
    }
    e.length = text.size();
  }
  std::memcpy(e.variable, MIQ_VARIABLE.data(), kVariableLength);
  std::memcpy(e.trans, MIQ_TRANS.data(), kTransLength);
  return true;
}

void MiQueue::sortItems() {
  // Both keys are exactly 20 bytes, so compare()'s padding never comes into play and memcmp
  // gives its unsigned byte order.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return std::memcmp(a.variable, b.variable, kVariableLength) < 0;
  });
  current_ = 0;
}

std::string_view MiQueue::variableAt(std::int32_t position) const {
  const Entry* e = at(position);
  return e ? std::string_view(e->variable, kVariableLength) : std::string_view();
}

std::string_view MiQueue::transAt(std::int32_t position) const {
  const Entry* e = at(position);
  return e ? std::string_view(e->trans, kTransLength) : std::string_view();
}

std::string_view MiQueue::extraDataAt(std::int32_t position) const {
  const Entry* e = at(position);
  return e ? std::string_view(e->text, e->length) : std::string_view();
}

bool MiQueue::setTransAt(std::int32_t position, std::string_view mark) {
  if (!at(position)) return false;
  FixedText<kTransLength> trans;
  trans.assign(mark);
  std::memcpy(entries_[static_cast<std::size_t>(position) - 1].trans, trans.data(), kTransLength);
  return true;
}

}  // namespace velto
