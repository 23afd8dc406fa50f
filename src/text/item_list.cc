#include "text/item_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

#include "text/line_end.h"
#include "text/line_file.h"

namespace velto {

namespace {

// Texts share blocks of this size; a text above the threshold gets a block of its own, so a
// block never wastes more than the threshold at its end.
constexpr std::size_t kBlockSize = std::size_t{4} << 20;
// The size compared includes a CopyPlace stored in front of the text. Exactly 65536 bytes still go
// into a shared block; 65537 get their own.
constexpr std::size_t kOwnBlockThreshold = std::size_t{64} << 10;

// Reading texts back from the source: a run of neighbouring entries (a writer going through
// the list) is served from one large read; a lone entry elsewhere reads only its own bytes.
constexpr std::size_t kReadAhead = std::size_t{128} << 10;
constexpr std::int64_t kNearby = 64 << 10;

// The line of `text` that ends at `lf` (its LF, or the text's end), without its line end:
// CR LF, or LF alone where a text kept by place has it so.
std::string_view lineBefore(std::string_view text, std::size_t lf) {
  std::string_view line = text.substr(0, lf);
  if (lf < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

const char* MiQueue::SourceReader::fetch(std::int64_t at, std::size_t n, int* error) {
  if (at < 0) {
    *error = os::kReadFault;
    return nullptr;
  }
  static constexpr char kNothing = 0;
  if (n == 0) return &kNothing;  // an empty text needs no read
  const bool ahead = length_ > 0 && at >= start_ &&
                     at <= start_ + static_cast<std::int64_t>(length_) + kNearby;
  const std::size_t want = ahead ? std::max(n, kReadAhead) : n;
  try {
    // What the texts are read into may be read a little further (TextParts).
    if (buffer_.size() < want + LineFile::kCrLfReach) buffer_.resize(want + LineFile::kCrLfReach);
  } catch (const std::bad_alloc&) {
    *error = os::kReadFault;
    return nullptr;
  }
  start_ = at;
  length_ = 0;
  std::size_t got = 0;
  if (int err = file_->readAt(at, buffer_.data(), want, &got)) {
    *error = err;
    return nullptr;
  }
  length_ = got;
  if (got < n) {
    // The source is shorter than when its texts were placed: someone cut it.
    *error = os::kFileChanged;
    return nullptr;
  }
  return buffer_.data();
}

bool MiQueue::SourceReader::hold(std::int64_t at, std::int64_t end) {
  release();
  if (at < 0 || end <= at) return false;
  const auto n = static_cast<std::size_t>(end - at);
  os::LargeBlock bytes(n + LineFile::kCrLfReach);
  if (!bytes.data()) return false;
  std::memset(bytes.data() + n, 0, LineFile::kCrLfReach);
  std::size_t got = 0;
  if (file_->readAt(at, bytes.data(), n, &got) != 0 || got < n) return false;
  held_.emplace(std::move(bytes));
  heldStart_ = at;
  heldLength_ = n;
  return true;
}

void MiQueue::holdMarkedTexts() {
  if (!source_ || source_->holding()) return;
  // Where each marked text begins in the file, looked at for every export: only the one that
  // begins last is measured for its end.
  std::int64_t first = -1, previous = -1, furthestAt = -1;
  const Entry* furthest = nullptr;
  bool inOrder = true;
  for (std::size_t i = 0; i < count_; ++i) {
    const Entry& e = entry(i);
    if (std::string_view(e.trans, kTransLength) != kMark || kindOf(e) == Kind::kCopy) continue;
    const std::int64_t at = kindOf(e) == Kind::kCopyPlaced ? copyPlaceOf(e).at : e.at;
    if (at < previous) inOrder = false;
    previous = at;
    if (first < 0 || at < first) first = at;
    if (at > furthestAt) {
      furthestAt = at;
      furthest = &e;
    }
  }
  // Read in the list's order, the texts go through the file from one place to the next, as
  // reading it does.
  if (inOrder || !furthest) return;
  const CopyPlace last =
      kindOf(*furthest) == Kind::kCopyPlaced ? copyPlaceOf(*furthest) : copyPlaceOfSource(*furthest);
  source_->hold(first, last.end);
}

MiQueue::MiQueue() = default;
MiQueue::~MiQueue() = default;

void MiQueue::clearItems() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  count_ = 0;
  blocks_.clear();
  blockFree_ = nullptr;
  blockLeft_ = 0;
  current_ = 0;
  source_.reset();
  sourceName_.clear();
  sourceStamp_ = {};
  sourceError_ = 0;
  scratch_.clear();
  scratch_.shrink_to_fit();
}

void MiQueue::forgetEntries() {
  count_ = 0;
  current_ = 0;
  // The copies go too, but for one shared block, which the next ones are copied into.
  std::size_t kept = blocks_.size();
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    if (blocks_[b].size() == kBlockSize) kept = b;
  }
  if (kept == blocks_.size()) {
    blocks_.clear();
    blockFree_ = nullptr;
    blockLeft_ = 0;
    return;
  }
  if (kept != 0) std::swap(blocks_[0], blocks_[kept]);
  blocks_.erase(blocks_.begin() + 1, blocks_.end());
  blockFree_ = blocks_[0].data();
  blockLeft_ = kBlockSize;
}

bool MiQueue::useSource(os::File& file, std::string name) {
  source_.reset();
  sourceName_ = std::move(name);
  sourceError_ = 0;
  sourceStamp_ = file.stamp();
  if (!sourceStamp_.known()) return false;
  std::unique_ptr<os::File> own = file.reopen();
  if (!own) return false;
  try {
    source_ = std::make_unique<SourceReader>(std::move(own));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool MiQueue::sourceIs(os::File& file) {
  return source_ && sourceStamp_.sameFile(file.stamp());
}

int MiQueue::sourceStatus() {
  if (!source_) return 0;
  if (sourceError_) return sourceError_;
  return sourceError_;
}

bool MiQueue::copySourceTexts() {
  if (!source_) return true;
  for (std::size_t i = 0; i < count_; ++i) {
    Entry& e = entry(i);
    if (isCopy(e)) continue;
    std::size_t nameLine = 0;
    if (!textOf(e, scratch_, &nameLine)) return false;
    const CopyPlace place = copyPlaceOfSource(e);
    if (!becomeCopy(e, scratch_, &place)) return false;
    e.nameLine = nameLineOf(nameLine);
  }
  source_.reset();
  sourceError_ = 0;
  return true;
}

SourceText MiQueue::placeOf(const Entry& e) {
  SourceText where;
  where.at = e.at;
  where.head = e.head;
  where.lineFeeds = e.lineFeeds != 0;
  where.lineEnd = e.lastLineFeed ? line_end::kLoneLfBytes : line_end::kCrLfBytes;
  if (kindOf(e) == Kind::kSourceNumbered || kindOf(e) == Kind::kSourceIdent) {
    where.numbered = true;
    where.withIdent = kindOf(e) == Kind::kSourceIdent;
    where.number = e.number;
    where.shift = e.shift;
    where.tail = e.length;
  }
  return where;
}

bool MiQueue::sourceText(const SourceText& where, LongText& out) {
  if (!sourceBytes(where, out)) return false;
  if (!where.lineFeeds) return true;
  try {
    LongText withCrLf;
    lineFeedsToCrLf(out, withCrLf);
    out.swap(withCrLf);
  } catch (const std::bad_alloc&) {
    sourceError_ = os::kNotEnoughMemory;
    return false;
  }
  return true;
}

bool MiQueue::textOf(const Entry& e, LongText& out, std::size_t* nameLine) {
  const std::size_t kept = e.nameLine == kNoNameLine ? kNoNamingLine : e.nameLine;
  *nameLine = kept;
  if (isCopy(e)) {
    out.assign(e.text, e.length);
    return true;
  }
  const SourceText where = placeOf(e);
  if (!where.lineFeeds) return sourceBytes(where, out);
  LongText bytes;
  if (!sourceBytes(where, bytes)) return false;
  if (kept != kNoNamingLine) *nameLine = offsetWithCrLf(bytes, kept);
  try {
    lineFeedsToCrLf(bytes, out);
  } catch (const std::bad_alloc&) {
    sourceError_ = os::kNotEnoughMemory;
    return false;
  }
  return true;
}

bool MiQueue::sourceBytes(const SourceText& where, LongText& out) {
  if (!source_) return false;
  if (tailStart(where) < where.at) {
    sourceError_ = os::kReadFault;  // no text is placed like that
    return false;
  }
  const std::int64_t end = placeEnd(where);
  TextParts parts;
  LongText whole;
  if (end - where.at > static_cast<std::int64_t>(kReadAhead)) {
    // A long text is read whole into memory of its own, not through the shared buffer.
    if (!readLong(where.at, end, whole)) return false;
    if (!where.numbered) {
      out.swap(whole);
      return true;
    }
    partsIn(where, whole.data(), parts);
  } else if (!sourceParts(where, parts)) {
    return false;
  }
  try {
    out.reserve(parts.head.size() + parts.digitCount + parts.tail.size());
    out.assign(parts.head);
    out.append(parts.digits());
    out.append(parts.tail);
  } catch (const std::bad_alloc&) {
    sourceError_ = os::kNotEnoughMemory;
    return false;
  }
  return true;
}

void MiQueue::partsIn(const SourceText& where, const char* bytes, TextParts& parts) {
  parts.head = std::string_view(bytes, static_cast<std::size_t>(where.head));
  parts.tail = {};
  parts.digitCount = 0;
  if (where.numbered) {
    parts.digitCount = placedDigits(where, parts.digitText);
    parts.tail = std::string_view(bytes + (tailStart(where) - where.at),
                                  static_cast<std::size_t>(where.tail));
  }
}

inline bool MiQueue::sourceParts(const SourceText& where, TextParts& parts) {
  if (!source_) return false;
  if (tailStart(where) < where.at) {
    sourceError_ = os::kReadFault;  // no text is placed like that
    return false;
  }
  const std::int64_t end = placeEnd(where);
  const char* bytes = readSource(where.at, static_cast<std::uint64_t>(end - where.at));
  if (!bytes) return false;
  partsIn(where, bytes, parts);
  return true;
}

// Every read through the shared buffer passes here, so that its error is kept for sourceStatus().
// A read that succeeds does not clear an earlier error; clearItems(), useSource() and a completed
// copySourceTexts() do.
const char* MiQueue::readSource(std::int64_t at, std::uint64_t n) {
  if (!source_) {
    sourceError_ = os::kReadFault;
    return nullptr;
  }
  int err = 0;
  const char* bytes = source_->read(at, static_cast<std::size_t>(n), &err);
  if (!bytes) sourceError_ = err;
  return bytes;
}

// The caller must have made sure there is a source. The shared buffer is bypassed, so its contents
// and any views into it stay as they are.
bool MiQueue::readLong(std::int64_t at, std::int64_t end, LongText& out) {
  const auto n = static_cast<std::size_t>(end - at);
  try {
    out.resize(n);
  } catch (const std::bad_alloc&) {
    sourceError_ = os::kNotEnoughMemory;
    return false;
  }
  std::size_t got = 0;
  if (int err = source_->file().readAt(at, out.data(), n, &got)) {
    sourceError_ = err;
    return false;
  }
  if (got < n) {
    sourceError_ = os::kFileChanged;  // cut since the texts were placed
    return false;
  }
  return true;
}

bool MiQueue::textPartsAt(std::int32_t position, TextParts& parts, std::uint64_t from) {
  const Entry* e = at(position);
  if (!e) return false;
  parts.head = parts.tail = {};
  parts.digitCount = 0;
  parts.more = false;
  parts.lineFeeds = false;
  if (isCopy(*e)) {
    parts.head = std::string_view(e->text, e->length).substr(std::min(from, e->length));
    parts.next = e->length;
    return true;
  }
  const SourceText where = placeOf(*e);
  parts.lineFeeds = where.lineFeeds;
  const bool numbered = where.numbered;
  const std::uint64_t tail = where.tail;
  const std::int64_t end = placeEnd(where);
  if (from == 0 && end - e->at <= static_cast<std::int64_t>(kReadAhead)) {
    if (!sourceParts(where, parts)) return false;
    // The head's view begins where the text's stretch of the source does.
    if (!placeUnchanged(*e, end, parts.head.data())) return false;
    parts.next = parts.head.size() + parts.digitCount + parts.tail.size();
    return true;
  }
  if (from == 0 && !placeUnchanged(*e, end, nullptr)) return false;
  // A piece of a long text: some of the head, or the number and some of the tail, each no
  // longer than the shared read buffer.
  if (from < e->head) {
    const std::uint64_t n = std::min<std::uint64_t>(e->head - from, kReadAhead);
    const char* bytes = readSource(e->at + static_cast<std::int64_t>(from), n);
    if (!bytes) return false;
    parts.head = std::string_view(bytes, static_cast<std::size_t>(n));
    parts.next = from + n;
    parts.more = parts.next < e->head || tail > 0 || numbered;
    return true;
  }
  std::uint64_t digits = 0;
  if (numbered) {
    digits = placedDigits(where, parts.digitText);
    if (from == e->head) parts.digitCount = static_cast<std::size_t>(digits);
  }
  const std::uint64_t done = from > e->head + digits ? from - e->head - digits : 0;
  const std::uint64_t n = std::min<std::uint64_t>(tail - std::min(done, tail), kReadAhead);
  if (n > 0) {
    const char* bytes = readSource(tailStart(where) + static_cast<std::int64_t>(done), n);
    if (!bytes) return false;
    parts.tail = std::string_view(bytes, static_cast<std::size_t>(n));
  }
  parts.next = e->head + digits + done + n;
  parts.more = done + n < tail;
  return true;
}

// The check covers the source's raw bytes from e.at to `end`, including those a new number
// replaces, not the text as put together. Without `region` it reads through the shared buffer and
// so invalidates earlier views.
bool MiQueue::placeUnchanged(const Entry& e, std::int64_t end, const char* region) {
  PlaceCheck check;
  if (region) {
    check.add(region, static_cast<std::size_t>(end - e.at));
  } else {
    // A long text, read again a buffer at a time.
    for (std::int64_t from = e.at; from < end;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(end - from, kReadAhead));
      const char* bytes = readSource(from, n);
      if (!bytes) return false;
      check.add(bytes, n);
      from += static_cast<std::int64_t>(n);
    }
  }
  const std::uint32_t kept = check.kept();
  // Compared in the order appendItem() stores them, lowest byte first: 0xA1B2C3 is kept as C3, B2,
  // A1.
  if (e.check[0] == static_cast<std::uint8_t>(kept) &&
      e.check[1] == static_cast<std::uint8_t>(kept >> 8) &&
      e.check[2] == static_cast<std::uint8_t>(kept >> 16)) {
    return true;
  }
  sourceError_ = os::kFileChanged;
  return false;
}

// Space is handed out in order and never taken back singly; clearItems() frees it all. Entries
// hold raw pointers into the blocks, so moving a LargeBlock within blocks_ must leave its bytes
// where they are.
const char* MiQueue::keep(std::string_view text, std::string_view before) {
  const std::size_t size = before.size() + text.size();
  // Nothing is allocated here, and the result is a literal that must not be written to. A text
  // kept with a place never comes this way, since the place itself has a size.
  if (size == 0) return "";
  auto put = [&](char* at) {
    if (!before.empty()) std::memcpy(at, before.data(), before.size());
    if (!text.empty()) std::memcpy(at + before.size(), text.data(), text.size());
    return at + before.size();
  };
  try {
    // A block of its own leaves blockFree_ and blockLeft_ alone, so the shared block goes on being
    // filled afterwards.
    if (size > kOwnBlockThreshold) {
      os::LargeBlock block(size);
      if (!block.data()) return nullptr;
      // Makes the vector grow before the block is moved in, so that running out of memory cannot
      // strike halfway through adding it.
      blocks_.reserve(blocks_.size() + 1);
      return put(blocks_.emplace_back(std::move(block)).data());
    }
    if (size > blockLeft_) {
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
  blockFree_ += size;
  blockLeft_ -= size;
  return put(at);
}

bool MiQueue::roomForOne() {
  if (count_ >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  // With 56-byte entries a chunk holds 74898, so index 74898 is the first of the second chunk.
  // After forgetEntries() the count is below the chunks' capacity and they are filled again before
  // a new one is taken.
  if (count_ == chunks_.size() * kChunkEntries) {
    try {
      os::LargeBlock chunk(kChunkBytes);
      if (!chunk.data()) return false;
      chunks_.push_back(std::move(chunk));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}

// roomForOne() must have returned true just before: the entry is constructed in raw chunk memory
// at index count_. Since the count is raised first, current_ becomes the new entry's 1-based
// position.
void MiQueue::addEntry(const Entry& e) {
  Entry& added = *new (&entry(count_)) Entry(e);
  ++count_;
  std::memcpy(added.variable, MIQ_VARIABLE.data(), kVariableLength);
  std::memcpy(added.trans, MIQ_TRANS.data(), kTransLength);
  current_ = itemCount();
}

bool MiQueue::appendItem() {
  if (!roomForOne()) return false;
  const std::string_view text = clip(MIQ_EXTRADATA);
  Entry e{};
  e.nameLine = nameLineOf(namingLineStart);
  if (readFrom.bytes.known()) {
    // Here the check covers the last line's end as well, so `end` and `checkEnd` are the same and
    // recheckAt() has no separate line end to compare.
    const CopyPlace place{readFrom.bytes.at, readFrom.bytes.end, readFrom.bytes.end,
                          readFrom.check};
    if (!becomeCopy(e, text, &place)) return false;
  } else if (!becomeCopy(e, text, nullptr)) {
    return false;
  }
  addEntry(e);
  return true;
}

bool MiQueue::becomeCopy(Entry& e, std::string_view text, const CopyPlace* place) {
  const char* kept =
      place ? keep(text, std::string_view(reinterpret_cast<const char*>(place), sizeof *place))
            : keep(text);
  if (!kept) return false;
  e.text = kept;
  e.length = text.size();
  setKind(e, place ? Kind::kCopyPlaced : Kind::kCopy);
  return true;
}

// Valid only for kCopyPlaced. The arena packs texts without alignment, so the place is copied out
// bytewise instead of being read through a pointer.
MiQueue::CopyPlace MiQueue::copyPlaceOf(const Entry& e) {
  CopyPlace place;
  std::memcpy(&place, e.text - sizeof place, sizeof place);
  return place;
}

MiQueue::CopyPlace MiQueue::copyPlaceOfSource(const Entry& e) {
  const std::int64_t end = placeEnd(placeOf(e));
  const std::uint32_t check = static_cast<std::uint32_t>(e.check[0]) |
                              static_cast<std::uint32_t>(e.check[1]) << 8 |
                              static_cast<std::uint32_t>(e.check[2]) << 16;
  // Its lines are the file's own, each ended as the file ends it.
  const std::uint8_t lineEnd = e.lastLineFeed ? line_end::kLoneLfBytes : line_end::kCrLfBytes;
  return {e.at, end + lineEnd, end, check};
}

ByteRange MiQueue::spanAt(std::int32_t position) const {
  const Entry* e = at(position);
  if (!e || kindOf(*e) == Kind::kCopy) return {};
  const CopyPlace place = kindOf(*e) == Kind::kCopyPlaced ? copyPlaceOf(*e) : copyPlaceOfSource(*e);
  return {place.at, place.end};
}

int MiQueue::recheckCopy(const Entry& e) {
  // (A text kept by place is checked whenever it is read.)
  const CopyPlace place = copyPlaceOf(e);
  PlaceCheck check;
  // A buffer at a time: a declaration may be longer than any buffer.
  for (std::int64_t from = place.at; from < place.checkEnd;) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(place.checkEnd - from, static_cast<std::int64_t>(kReadAhead)));
    const char* bytes = readSource(from, n);
    if (!bytes) return sourceError_;
    check.add(bytes, n);
    from += static_cast<std::int64_t>(n);
  }
  bool same = check.kept() == place.check;
  if (same && place.end > place.checkEnd) {
    const auto n = static_cast<std::size_t>(place.end - place.checkEnd);
    const char* bytes = readSource(place.checkEnd, n);
    if (!bytes) return sourceError_;
    // The line end the place was read with: CR LF, or LF alone.
    same = std::string_view(bytes, n) == line_end::endOfBytes(static_cast<std::uint8_t>(n));
  }
  if (!same) sourceError_ = os::kFileChanged;
  return sourceError_;
}

bool MiQueue::appendItem(const SourceText& where) {
  if (!source_ || !roomForOne()) return false;
  // A renumbered line's tail never starts further than a line's length from its head.
  if (where.numbered && (where.shift < INT16_MIN || where.shift > INT16_MAX)) return false;
  if (where.head > kMostHead) return false;  // no export comes near
  Entry e{};
  e.nameLine = nameLineOf(namingLineStart);
  e.at = where.at;
  e.head = where.head;
  e.lineFeeds = where.lineFeeds ? 1 : 0;
  e.lastLineFeed = where.lineEnd == line_end::kLoneLfBytes ? 1 : 0;
  setKind(e, Kind::kSource);
  if (where.numbered) {
    setKind(e, where.withIdent ? Kind::kSourceIdent : Kind::kSourceNumbered);
    e.number = where.number;
    e.shift = static_cast<std::int16_t>(where.shift);
    e.length = where.tail;
  }
  const std::uint32_t kept = where.check.kept();
  e.check[0] = static_cast<std::uint8_t>(kept);
  e.check[1] = static_cast<std::uint8_t>(kept >> 8);
  e.check[2] = static_cast<std::uint8_t>(kept >> 16);
  addEntry(e);
  return true;
}

// Turns a 1-based position into a 0-based index. Null covers zero, negative and too large
// positions, so callers need no range test of their own.
const MiQueue::Entry* MiQueue::at(std::int32_t position) const {
  if (position < 1 || position > itemCount()) return nullptr;
  return &entry(static_cast<std::size_t>(position) - 1);
}

bool MiQueue::fetchItem(std::int32_t position) {
  if (position == 0) current_ = 0;
  const Entry* e = at(position);
  if (!e) return false;
  std::size_t nameLine = 0;
  if (isCopy(*e)) {
    MIQ_EXTRADATA.assign(e->text, e->length);
    nameLine = e->nameLine == kNoNameLine ? kNoNamingLine : e->nameLine;
  } else if (LongText text; !textOf(*e, text, &nameLine)) {
    current_ = 0;
    return false;
  } else {
    MIQ_EXTRADATA.swap(text);
  }
  MIQ_VARIABLE.assign(clip({e->variable, kVariableLength}));
  MIQ_TRANS.assign(clip({e->trans, kTransLength}));
  namingLineStart = nameLine;
  current_ = position;
  return true;
}

bool MiQueue::storeItem() {
  if (current_ == 0) return false;
  Entry& e = entry(static_cast<std::size_t>(current_) - 1);
  const std::string_view text = clip(MIQ_EXTRADATA);
  // The window only changes the mark: the text is then the one already kept. A different
  // text that fits overwrites the entry's own bytes; a longer one needs new room, as does any
  // new text for an entry kept by place.
  // The entry stays where it was read from.
  // A text kept by place counts its naming line in its bytes as the source has them, which
  // may differ from the text given back (LF alone there): it stays kept by place only with
  // both as they were.
  // What its user decided of it holds only while it is what was decided on.
  const bool sameName = std::memcmp(e.variable, MIQ_VARIABLE.data(), kVariableLength) == 0;
  if (!isCopy(e)) {
    std::size_t nameLine = kNoNamingLine;
    const bool same = textOf(e, scratch_, &nameLine) && text == scratch_;
    if (same && nameLine == namingLineStart) {
      std::memcpy(e.variable, MIQ_VARIABLE.data(), kVariableLength);
      std::memcpy(e.trans, MIQ_TRANS.data(), kTransLength);
      if (!sameName) e.judgement = 0;
      return true;
    }
    const CopyPlace place = copyPlaceOfSource(e);
    if (!becomeCopy(e, text, &place)) return false;
    e.judgement = 0;
  } else if (text != std::string_view(e.text, e.length)) {
    e.judgement = 0;
    if (text.size() <= e.length && e.length > 0) {
      std::memcpy(const_cast<char*>(e.text), text.data(), text.size());
      e.length = text.size();
    } else if (kindOf(e) == Kind::kCopyPlaced) {
      const CopyPlace place = copyPlaceOf(e);
      if (!becomeCopy(e, text, &place)) return false;
    } else if (!becomeCopy(e, text, nullptr)) {
      return false;
    }
  }
  if (!sameName || e.nameLine != nameLineOf(namingLineStart)) e.judgement = 0;
  std::memcpy(e.variable, MIQ_VARIABLE.data(), kVariableLength);
  std::memcpy(e.trans, MIQ_TRANS.data(), kTransLength);
  e.nameLine = nameLineOf(namingLineStart);
  return true;
}

// The entries in their chunks as one sequence, for the standard algorithms.
class MiQueue::EntryIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Entry;
  using difference_type = std::ptrdiff_t;
  using pointer = Entry*;
  using reference = Entry&;

  EntryIterator() = default;
  // The index is 0-based, unlike the list's positions. Comparisons and differences look at the
  // index alone, so both iterators must belong to the same list.
  EntryIterator(MiQueue* list, difference_type index) : list_(list), index_(index) {}
  reference operator*() const { return list_->entry(static_cast<std::size_t>(index_)); }
  pointer operator->() const { return &**this; }
  reference operator[](difference_type n) const { return *(*this + n); }
  EntryIterator& operator++() { return *this += 1; }
  EntryIterator& operator--() { return *this -= 1; }
  EntryIterator operator++(int) { EntryIterator was = *this; ++*this; return was; }
  EntryIterator operator--(int) { EntryIterator was = *this; --*this; return was; }
  EntryIterator& operator+=(difference_type n) { index_ += n; return *this; }
  EntryIterator& operator-=(difference_type n) { index_ -= n; return *this; }
  friend EntryIterator operator+(EntryIterator it, difference_type n) { return it += n; }
  friend EntryIterator operator+(difference_type n, EntryIterator it) { return it += n; }
  friend EntryIterator operator-(EntryIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const EntryIterator& a, const EntryIterator& b) {
    return a.index_ - b.index_;
  }
  friend bool operator==(const EntryIterator& a, const EntryIterator& b) {
    return a.index_ == b.index_;
  }
  friend auto operator<=>(const EntryIterator& a, const EntryIterator& b) {
    return a.index_ <=> b.index_;
  }

 private:
  MiQueue* list_ = nullptr;
  difference_type index_ = 0;
};

void MiQueue::sortItems() {
  // Both keys are exactly 20 bytes, so compare()'s padding never comes into play and memcmp
  // gives its unsigned byte order.
  const auto begin = EntryIterator(this, 0);
  // Whole entries move between slots while their texts stay put in the arena, so the text pointers
  // remain right. Views from variableAt() and transAt() point into the slots and would then show
  // another entry.
  std::stable_sort(begin, begin + static_cast<std::ptrdiff_t>(count_),
                   [](const Entry& a, const Entry& b) {
                     return std::memcmp(a.variable, b.variable, kVariableLength) < 0;
                   });
  // The same position may now hold a different entry, and a storeItem() would overwrite the wrong
  // one.
  current_ = 0;
}

std::string_view MiQueue::variableAt(std::int32_t position) const {
  const Entry* e = at(position);
  return e ? std::string_view(e->variable, kVariableLength) : std::string_view();
}


// Reads into a string of its own rather than scratch_, and clears it on failure so that no
// half-read text gets out.
LongText MiQueue::extraDataAt(std::int32_t position) {
  const Entry* e = at(position);
  if (!e) return {};
  if (isCopy(*e)) return LongText(e->text, e->length);
  LongText text;
  if (!sourceText(placeOf(*e), text)) text.clear();
  return text;
}

bool MiQueue::readNamingLine(const Entry& e) {
  // The line is a part of the text, read for what it shows: no export rests on it, so its
  // text is read without the check an export makes of it.
  std::string_view text;
  TextParts parts;
  if (isCopy(e)) {
    text = std::string_view(e.text, e.length);
  } else {
    const SourceText where = placeOf(e);
    if (placeEnd(where) - where.at <= static_cast<std::int64_t>(kReadAhead)) {
      if (!sourceParts(where, parts)) return false;
      // Mostly the line ends before the renumbered one: only it is copied, not the text.
      if (e.nameLine < parts.head.size()) {
        const std::string_view rest = parts.head.substr(static_cast<std::size_t>(e.nameLine));
        if (const std::size_t end = rest.find('\n'); end != std::string_view::npos) {
          const std::string_view line = clip(lineBefore(rest, end));
          nameScratch_.assign(line.data(), line.size());
          return true;
        }
      }
      nameScratch_.assign(parts.head);
      nameScratch_.append(parts.digits());
      nameScratch_.append(parts.tail);
    } else if (!sourceBytes(where, nameScratch_)) {
      return false;
    }
    text = nameScratch_;
  }
  if (e.nameLine > text.size()) return false;
  text.remove_prefix(static_cast<std::size_t>(e.nameLine));
  text = clip(lineBefore(text, std::min(text.find('\n'), text.size())));
  // The line may be nameScratch_ itself: moved down to its start.
  nameScratch_.assign(text.data(), text.size());
  return true;
}

const std::string_view* MiQueue::namingLineHeld(const Entry& e) {
  if (e.nameLine == kNoNameLine || !readNamingLine(e)) return nullptr;
  // The line gives the entry its name; a text stored since may no longer hold it there.
  nameHeld_ = nameScratch_;
  if (clip(nameHeld_.substr(0, kVariableLength)) != clip({e.variable, kVariableLength})) {
    return nullptr;
  }
  return &nameHeld_;
}

std::string_view MiQueue::namingLineAt(std::int32_t position) {
  const Entry* e = at(position);
  if (!e) return {};
  const std::string_view* line = namingLineHeld(*e);
  return lineText(line ? *line : std::string_view(e->variable, kVariableLength));
}

// Translates the 24-bit mark for "none" into the public constant. The offset is not compared with
// the text's present length.
std::size_t MiQueue::namingLineOffsetAt(std::int32_t position) const {
  const Entry* e = at(position);
  if (!e || e->nameLine == kNoNameLine) return kNoNamingLine;
  return static_cast<std::size_t>(e->nameLine);
}

std::string_view MiQueue::labelIn(std::string_view name, const std::string_view* line) {
  if (!line || name.empty() || name[0] == ' ') return clip(name);
  // Most labels end within the name: only one that fills it may go on.
  if (const std::size_t space = name.find(' '); space != std::string_view::npos) {
    return name.substr(0, space);
  }
  return line->substr(0, std::min(line->find(' '), line->size()));
}

std::string_view MiQueue::labelAt(std::int32_t position) {
  const Entry* e = at(position);
  if (!e) return {};
  const std::string_view name(e->variable, kVariableLength);
  // labelIn's answers where the name alone gives them: no line, one that begins with a blank,
  // or a label that ends within the name (its line begins with those bytes).
  if (e->nameLine == kNoNameLine || name[0] == ' ') return clip(name);
  if (const std::size_t space = name.find(' '); space != std::string_view::npos) {
    return name.substr(0, space);
  }
  return labelIn(name, namingLineHeld(*e));
}

bool MiQueue::setTransAt(std::int32_t position, std::string_view mark) {
  if (!at(position)) return false;
  // As the field takes it: cut, or padded with spaces.
  char* trans = entry(static_cast<std::size_t>(position) - 1).trans;
  // "X" is stored as "X" and a space, "SIX" as "SI", and an empty mark as two spaces.
  for (std::size_t i = 0; i < kTransLength; ++i) trans[i] = i < mark.size() ? mark[i] : ' ';
  return true;
}

}  // namespace velto
