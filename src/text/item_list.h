// The item list: the global declarations of one run of the selection procedure, one entry
// each, and the item buffer through which every entry is read and written.
//
// Entries are kept without their padding: the name and the mark inline, the declaration's
// text in a shared arena without its trailing spaces. A million entries cost their text and
// a few dozen bytes each, not the full width of the buffer.
//
// Positions are 1-based. The current entry is the one last fetched or appended; storeItem
// writes there. There is none after clearItems, after sortItems and after a fetch of 0.
// No operation reports to the user; the ones that can fail say so in their result, which the
// callers may ignore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/large_block.h"
#include "text/fixed_text.h"

namespace velto {

class MiQueue {
 public:
  static constexpr std::size_t kVariableLength = 20;
  static constexpr std::size_t kTransLength = 2;

  // The item buffer. A new one holds spaces in the fixed fields and an empty text.
  FixedText<kVariableLength> MIQ_VARIABLE;  // the naming line's first characters; sort key
  FixedText<kTransLength> MIQ_TRANS;        // "SI" when marked for export, else blank
  // The declaration's lines joined with CR LF. Unlike a fixed field it is never cut; the list
  // keeps it without its trailing spaces, so that is what a fetch gives back.
  LongText MIQ_EXTRADATA;

  MiQueue();
  ~MiQueue();
  MiQueue(const MiQueue&) = delete;
  MiQueue& operator=(const MiQueue&) = delete;

  // Removes every entry and releases their texts. The item buffer is left as it is.
  void clearItems();
  // Adds a copy of the item buffer as the last entry, which becomes the current one.
  // False, with the list unchanged, when memory runs out or the count would pass the
  // largest 32-bit position.
  bool appendItem();
  std::int32_t itemCount() const { return static_cast<std::int32_t>(entries_.size()); }
  // Copies the entry at `position` into the item buffer and makes it current. Outside
  // 1..itemCount nothing is copied (false); position 0 also leaves no current entry.
  bool fetchItem(std::int32_t position);
  // Copies the item buffer over the current entry, in its place. False without one.
  bool storeItem();
  // Ascending order of MIQ_VARIABLE by `compare`; equal keys keep their relative order.
  void sortItems();

  // Read access for views over the list, leaving the item buffer and the current entry alone.
  // Name and mark come at their full widths (20 and 2 characters, padded with spaces), the
  // text without trailing spaces. A position outside the list gives the empty view. A view
  // stays valid until the list is next changed.
  std::string_view variableAt(std::int32_t position) const;
  std::string_view transAt(std::int32_t position) const;
  std::string_view extraDataAt(std::int32_t position) const;
  // Sets the mark of the entry at `position` (cut or padded to 2 characters) without going
  // through the item buffer, which stays as it is, as does the current entry. False outside
  // the list.
  bool setTransAt(std::int32_t position, std::string_view mark);

 private:
  struct Entry {
    const char* text;
    std::size_t length;
    char variable[kVariableLength];
    char trans[kTransLength];
  };

  // Copies `text` into the arena; null when memory runs out.
  const char* keep(std::string_view text);
  const Entry* at(std::int32_t position) const;

  std::vector<Entry> entries_;
  std::vector<os::LargeBlock> blocks_;
  char* blockFree_ = nullptr;  // next free byte of the last shared block
  std::size_t blockLeft_ = 0;  // bytes left there
  std::int32_t current_ = 0;   // 0: no current entry
};

}  // namespace velto
