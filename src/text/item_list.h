// The item list: the global declarations of one run of the selection procedure, one entry
// each, and the item buffer through which every entry is read and written.
//
// Entries are kept without their padding: the name and the mark inline, the declaration's
// text in a shared arena without its trailing spaces. A million entries cost their text and
// a few dozen bytes each, not the full width of the buffer.
//
// A text that stands in the export just as the entry holds it (lines as they are in the file,
// perhaps one of them renumbered, their ends CR LF or LF alone, which the list gives back as
// CR LF) need not be copied at all: given the export as its source,
// the list keeps where the text is and reads it again when it is asked for. The list then
// watches the source: once someone else changes it, sourceStatus() says so, and a writer must
// not trust those texts.
//
// Positions are 1-based. The current entry is the one last fetched or appended; storeItem
// writes there. There is none after clearItems, after sortItems and after a fetch of 0.
// No operation reports to the user; the ones that can fail say so in their result, which the
// callers may ignore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/large_block.h"
#include "os/os_file.h"
#include "text/byte_range.h"
#include "text/fixed_text.h"
#include "text/place_check.h"
#include "text/placed_text.h"

namespace velto {

class MiQueue {
 public:
  static constexpr std::size_t kVariableLength = 20;
  static constexpr std::size_t kTransLength = 2;
  // The mark of an entry chosen for the export; any other, blank or not, marks nothing.
  static constexpr std::string_view kMark = "SI";
  static_assert(kMark.size() == kTransLength, "a mark fills its field");
  // The bits the list keeps with each entry for its user (judgementAt).
  static constexpr unsigned kJudgementBits = 5;

  // The item buffer. A new one holds spaces in the fixed fields and an empty text.
  FixedText<kVariableLength> MIQ_VARIABLE;  // the naming line's first characters; sort key
  FixedText<kTransLength> MIQ_TRANS;        // kMark when marked for export, else blank
  // The declaration's lines joined with CR LF. Unlike a fixed field it is never cut; the list
  // keeps it without its trailing spaces, so that is what a fetch gives back.
  LongText MIQ_EXTRADATA;
  // Where the line that named the item (its declaration line; a structure's head line) begins
  // in MIQ_EXTRADATA, kNoNamingLine when no line named it: the entry's label and its whole
  // naming line are read from there (labelAt, namingLineAt). The scan sets it with the name.
  static constexpr std::size_t kNoNamingLine = static_cast<std::size_t>(-1);
  std::size_t namingLineStart = kNoNamingLine;
  // Where the item's lines stand in the source, as the scan read them: the bytes from its first
  // line through its last line's end, and the check of those bytes (PlaceCheck::kept). An
  // entry appended as a copy keeps them, so that it can be checked against the source, and
  // taken out of it, as an entry kept by place can; one appended without them (bytes not
  // known) has no place in the source. Only appendItem() looks at it.
  struct ReadFrom {
    ByteRange bytes;
    std::uint32_t check = 0;
  };
  ReadFrom readFrom;

  MiQueue();
  ~MiQueue();
  MiQueue(const MiQueue&) = delete;
  MiQueue& operator=(const MiQueue&) = delete;

  // Removes every entry and releases their texts, and lets go of the source. The item buffer
  // is left as it is.
  void clearItems();
  // Takes `file` as the source of texts appended by place from now on: the list keeps a
  // handle of its own and the file's stamp. False (no source) when the file cannot give one.
  // `name` is what messages call the source, for whoever tells a failure of its texts.
  bool useSource(os::File& file, std::string name = {});
  bool hasSource() const { return source_ != nullptr; }
  // The name the source was last taken with, until clearItems.
  const std::string& sourceName() const { return sourceName_; }
  // Whether the source is `file` itself, whatever the handle.
  bool sourceIs(os::File& file);
  // 0 while every text read back from the source was as the scan had read it (or there is no
  // source); kFileChanged once one was not, or the error of a read of it that failed. Lines
  // added to the source, or texts changed that nobody asked for, change nothing here.
  int sourceStatus();
  // Lets go of the source, e.g. before a file takes its place under its name (which Windows
  // refuses while it is held open): texts kept by place can no longer be read.
  void releaseSource() { source_.reset(); }
  // Forgets the bytes of the source read so far, so that the texts asked for next (and their
  // checks) come from the file as it is now: an export takes them so.
  void forgetSourceReads() {
    if (source_) source_->forget();
  }
  // Forgets every entry but keeps the source and the memory the entries took, which the next
  // ones are appended into: a reader that takes the entries as the scan makes them (labels
  // printed in file order) never holds them all, nor their copied texts, nor has fresh memory
  // cleared for them.
  void forgetEntries();
  // For an export that takes the marked texts in another order than the file's (a sorted
  // list): reads the stretch of the source from the first marked text to the end of the last
  // once, in the file's order, and serves every read of those texts from memory until
  // releaseHeld(), so that neither a judging nor the writer reads the file a text at a time
  // all over it. Nothing is held when the marked texts stand in the list in the file's order
  // anyway, when one already is, or when the memory cannot be had (they are then read one by
  // one, as ever). The bytes held are the file as it was then; each text is checked as
  // it is read from them, as from the file.
  void holdMarkedTexts();
  void releaseHeld() {
    if (source_) source_->release();
  }
  // Turns every text kept by place into a copy and lets go of the source, e.g. before the
  // source itself is written over. False when memory runs out or a read fails (sourceStatus
  // then tells which); entries already copied stay so.
  bool copySourceTexts();
  // Reads the text at `where` into `out`, as an entry appended with it would give it back.
  // False without a source or when it cannot be read (sourceStatus then tells why).
  bool sourceText(const SourceText& where, LongText& out);
  // The same as the source holds it: lines that end with LF alone keep it.
  bool sourceBytes(const SourceText& where, LongText& out);
  // Adds a copy of the item buffer as the last entry, which becomes the current one.
  // False, with the list unchanged, when memory runs out or the count would pass the
  // largest 32-bit position.
  bool appendItem();
  // The same, with the text at `where` in the source in place of MIQ_EXTRADATA, which is not
  // looked at. False also without a source.
  bool appendItem(const SourceText& where);
  std::int32_t itemCount() const { return static_cast<std::int32_t>(count_); }
  // Where the entry at `position` was read from in the source, its last line's end included
  // (for an entry kept by place, where its text stands); not known outside the list or for an
  // entry that was not read from the source. Storing another text in the entry leaves it.
  ByteRange spanAt(std::int32_t position) const;
  // For an entry held as a copy, reads those bytes again and compares them with what the scan
  // read (an entry kept by place is compared whenever its text is read): 0 when they are the
  // same, or when there is nothing to compare (no place, no source, kept by place);
  // kFileChanged when they differ, or the error of a read that failed, either of which
  // sourceStatus keeps.
  int recheckAt(std::int32_t position) {
    // Every export asks of every marked entry; nearly all are kept by place.
    if (position < 1 || position > itemCount() || !source_ ||
        kindOf(entry(static_cast<std::size_t>(position) - 1)) != Kind::kCopyPlaced) {
      return 0;
    }
    return recheckCopy(entry(static_cast<std::size_t>(position) - 1));
  }
  // Copies the entry at `position` into the item buffer and makes it current. Outside
  // 1..itemCount nothing is copied (false); position 0 also leaves no current entry. A text
  // kept by place that cannot be read again leaves the buffer as it was and no current entry
  // (false; sourceStatus says why).
  bool fetchItem(std::int32_t position);
  // Copies the item buffer over the current entry, in its place. False without one.
  bool storeItem();
  // Ascending order of MIQ_VARIABLE by `compare`; equal keys keep their relative order.
  void sortItems();

  // The text of the entry at `position` without copying it, in up to three parts: `head`,
  // the digits of a renumbered line, `tail`. The views are of the kept copy or of the source
  // as read, valid until the list next reads its source or changes. False outside the list
  // or when a text kept by place cannot be read, or is no longer the text that was read
  // (its checksum differs; sourceStatus says which).
  // A long text kept by place comes a piece at a time, so that it is never held whole: the
  // parts hold the text from its byte `from` on, `more` says that more follows, and `next`
  // is where the next piece begins. A text whose lines end with LF alone in the source
  // comes as the source has it (`lineFeeds`); its reader puts CR LF in their place. Offsets
  // into it (`from`, namingLineOffsetAt) count its bytes as they come. The head and the tail
  // of a text kept by place are followed by LineFile::kCrLfReach bytes that may be read.
  struct TextParts {
    std::string_view head;
    std::string_view tail;
    char digitText[kMostPlacedDigits];  // the digits, after "IDENT(" for a GUID replaced
    std::size_t digitCount = 0;
    bool more = false;
    bool lineFeeds = false;
    std::uint64_t next = 0;
    std::string_view digits() const { return {digitText, digitCount}; }
  };
  bool textPartsAt(std::int32_t position, TextParts& parts, std::uint64_t from = 0);

  // Read access for views over the list, leaving the item buffer and the current entry alone.
  // Name and mark come at their full widths (20 and 2 characters, padded with spaces), the
  // text without trailing spaces. A position outside the list gives the empty view. A view
  // stays valid until the list is next changed. The text comes as a copy (empty when a text
  // kept by place cannot be read).
  std::string_view variableAt(std::int32_t position) const;
  std::string_view transAt(std::int32_t position) const {
    if (position < 1 || position > itemCount()) return {};
    return {entry(static_cast<std::size_t>(position) - 1).trans, kTransLength};
  }
  // Whether the entry at `position` is marked for the export (its mark is kMark); false
  // outside the list.
  bool isMarked(std::int32_t position) const { return transAt(position) == kMark; }
  LongText extraDataAt(std::int32_t position);
  // The entry's label: the first word of the line that named it, however long; where that
  // line begins with a blank, or no line named the entry, the name without trailing spaces.
  // The view stays valid until the list is next used.
  std::string_view labelAt(std::int32_t position);
  // The same rule for an entry not yet in the list: named `name` (the 20 characters of
  // MIQ_VARIABLE, padded), by `line` as the entry's text holds it (LineText not yet applied),
  // or by no line (null). The view is of `name` or of `line`.
  static std::string_view labelIn(std::string_view name, const std::string_view* line);
  // The whole line that named the entry (for a structure its head line), as LineText gives
  // it, e.g. for a tooltip beside the row's 20 characters; the name without trailing spaces
  // where no line named it, or where the entry's text no longer holds that line. Empty
  // outside the list. The view stays valid until the list is next used.
  std::string_view namingLineAt(std::int32_t position);
  // A line of an entry's text as what it says: without the spaces and carriage returns it
  // ends with (a lone CR before the line's end is no part of it), which is how the naming
  // line is given and judged.
  static std::string_view lineText(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    return line;
  }
  // Whether an entry whose naming line begins `start` bytes into its text keeps where it
  // begins (one beyond 16 MB into a text is named by its 20 characters alone).
  static bool keepsNamingLine(std::size_t start) { return start < kNoNameLine; }
  // Where that line begins in the entry's text (as textPartsAt gives it), for a writer that
  // changes the label there; kNoNamingLine where no line named the entry, or where it begins
  // too far into a long text to be kept. Check namingLineAt first when the text may have been
  // stored since.
  std::size_t namingLineOffsetAt(std::int32_t position) const;
  // Sets the mark of the entry at `position` (cut or padded to 2 characters) without going
  // through the item buffer, which stays as it is, as does the current entry. False outside
  // the list.
  bool setTransAt(std::int32_t position, std::string_view mark);
  // kJudgementBits bits the list keeps with each entry for its user, for what it decided of
  // the entry's text (the converter's judging of the declaration); 0 says nothing is. A new
  // entry has 0. They stay with the entry when the list is sorted or its mark is set, and go
  // when a store changes its text, its name or where its naming line begins: they are
  // always of the entry as it is. 0 outside the list; setting them outside it is false.
  std::uint8_t judgementAt(std::int32_t position) const {
    // Asked of every marked entry by every export: inline, as the marks are.
    if (position < 1 || position > itemCount()) return 0;
    return entry(static_cast<std::size_t>(position) - 1).judgement;
  }
  bool setJudgementAt(std::int32_t position, std::uint8_t bits) {
    if (position < 1 || position > itemCount()) return false;
    entry(static_cast<std::size_t>(position) - 1).judgement =
        bits & ((1u << kJudgementBits) - 1);
    return true;
  }

 private:
  // kCopyPlaced is a copy whose text is preceded in the arena by a CopyPlace: where it was
  // read from. Entries are many and mostly kept by place, so the copies that have a place
  // carry it there rather than every entry growing by it.
  enum class Kind : std::uint8_t { kCopy, kCopyPlaced, kSource, kSourceNumbered, kSourceIdent };
  // Hundreds of thousands of them: every byte counts (56 on 64-bit systems).
  struct Entry {
    union {
      const char* text;  // kCopy: the text in the arena
      std::int64_t at;   // otherwise: where it begins in the source
    };
    std::uint64_t length;  // kCopy: of the text; otherwise of the tail after the number
    // From the source: bytes from `at` before the number, if any (an export under 256 GB).
    std::uint64_t head : 38;
    // Where the naming line begins in the text; kNoNameLine for none, or beyond this reach.
    std::uint64_t nameLine : 24;
    // From the source: a line before the last ends with LF alone (SourceText::lineFeeds), and
    // the last one does.
    std::uint64_t lineFeeds : 1;
    std::uint64_t lastLineFeed : 1;
    std::int32_t number;
    std::int16_t shift;    // within a line of the record's length
    // Its Kind, and the bits its user keeps with it (judgementAt), in one byte.
    std::uint8_t kindBits : 3;
    std::uint8_t judgement : kJudgementBits;
    // From the source: PlaceCheck::kept of the text's check, in three bytes so that an entry
    // stays 56 bytes long (a million of them are the list's memory).
    std::uint8_t check[3];
    char variable[kVariableLength];
    char trans[kTransLength];
  };
  static_assert(sizeof(Entry) <= 56, "an entry grew");
  struct CopyPlace {
    std::int64_t at;
    std::int64_t end;
    // The check is of the bytes up to here; any after it, up to `end`, are the CR LF of the
    // last line (a text kept by place is checked without it).
    std::int64_t checkEnd;
    std::uint32_t check;
  };
  static Kind kindOf(const Entry& e) { return static_cast<Kind>(e.kindBits); }
  static void setKind(Entry& e, Kind kind) { e.kindBits = static_cast<std::uint8_t>(kind) & 7u; }
  static bool isCopy(const Entry& e) {
    return kindOf(e) == Kind::kCopy || kindOf(e) == Kind::kCopyPlaced;
  }
  static CopyPlace copyPlaceOf(const Entry& e);
  // The place of an entry kept by place, as the copy it becomes keeps it.
  static CopyPlace copyPlaceOfSource(const Entry& e);
  // Makes `e` a copy of `text`, kept with `place` when it has one.
  bool becomeCopy(Entry& e, std::string_view text, const CopyPlace* place);
  static constexpr std::uint64_t kNoNameLine = (std::uint64_t{1} << 24) - 1;
  static constexpr std::uint64_t kMostHead = (std::uint64_t{1} << 38) - 1;
  static std::uint64_t nameLineOf(std::size_t start) {
    return start < kNoNameLine ? start : kNoNameLine;
  }
  // recheckAt of a copy that has its place.
  int recheckCopy(const Entry& e);
  // The naming line of `e` into nameScratch_; false when it cannot be read.
  bool readNamingLine(const Entry& e);
  // The naming line as the text of `e` holds it, without trailing spaces (LineText not
  // applied); null where no line named it, or the text no longer holds it, or it cannot be
  // read. Valid until the list is next used.
  const std::string_view* namingLineHeld(const Entry& e);
  // The text of `e` as the list gives it back (lines ended by CR LF) into `out`, and where
  // its naming line begins there (kNoNamingLine for none); false when it cannot be read.
  bool textOf(const Entry& e, LongText& out, std::size_t* nameLine);
  // Whether the bytes of `e`'s text, read back from the source, are the ones the scan read.
  // `region` is that text's whole stretch of the source when it has just been read, else null.
  bool placeUnchanged(const Entry& e, std::int64_t end, const char* region);

  // Reads the bytes of texts kept by place through the list's own handle on the source:
  // neighbouring texts come from one larger read, a text elsewhere from a read of its own.
  class SourceReader {
   public:
    explicit SourceReader(std::unique_ptr<os::File> file) : file_(std::move(file)) {}
    os::File& file() { return *file_; }
    // What was read for a text goes; what is held stays.
    void forget() { length_ = 0; }
    // The n bytes from `at`, valid until the next read; null when they are not all there.
    const char* read(std::int64_t at, std::size_t n, int* error) {
      // A writer going through the list finds most texts in what the last read brought.
      if (n > 0 && at >= start_ && static_cast<std::uint64_t>(at - start_) + n <= length_) {
        return buffer_.data() + (at - start_);
      }
      if (n > 0 && at >= heldStart_ && static_cast<std::uint64_t>(at - heldStart_) + n <= heldLength_) {
        return held_->data() + (at - heldStart_);
      }
      return fetch(at, n, error);
    }
    // Reads [at, end) and holds it until release(); false, holding nothing, when the memory
    // cannot be had or the read fails.
    bool hold(std::int64_t at, std::int64_t end);
    bool holding() const { return heldLength_ > 0; }
    void release() {
      held_.reset();
      heldStart_ = 0;
      heldLength_ = 0;
    }

   private:
    const char* fetch(std::int64_t at, std::size_t n, int* error);

    std::unique_ptr<os::File> file_;
    std::vector<char> buffer_;
    std::int64_t start_ = 0;
    std::size_t length_ = 0;
    std::optional<os::LargeBlock> held_;  // in huge pages where the system has them
    std::int64_t heldStart_ = 0;
    std::uint64_t heldLength_ = 0;
  };

  // Copies `before`, then `text`, into the arena; where `text` begins there, null when memory
  // runs out.
  const char* keep(std::string_view text, std::string_view before = {});
  const Entry* at(std::int32_t position) const;
  // Whether one more entry fits, making room for it: asked first, so that running out of
  // memory leaves the list as it was.
  bool roomForOne();
  // Adds `e` with the item buffer's name and mark, once there is room for it.
  void addEntry(const Entry& e);
  // Where the text of an entry kept by place stands in the source.
  static SourceText placeOf(const Entry& e);
  // The text at `where` as parts: partsIn over its bytes read through the shared buffer.
  bool sourceParts(const SourceText& where, TextParts& parts);
  // The parts of the text at `where`, whose bytes from where.at to placeEnd(where) are
  // `bytes`: the one place a renumbered text is put together from its place.
  static void partsIn(const SourceText& where, const char* bytes, TextParts& parts);
  // n bytes of the source from `at` through the shared buffer; null (sourceError_ set) when
  // they cannot be read.
  const char* readSource(std::int64_t at, std::uint64_t n);
  // Reads the source from `at` to `end` into `out`, for a text too long for the shared buffer.
  bool readLong(std::int64_t at, std::int64_t end, LongText& out);

  // Hundreds of thousands of entries, in chunks taken as the list grows: nothing is reserved
  // for entries that never come, and none is copied when the list grows (which would hold
  // the old and the new array at once). A chunk is two huge pages, all of them used: a chunk
  // of a power of two of entries would leave part of a huge page to small pages, a fault
  // every 4 KB.
  static constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
  static constexpr std::size_t kChunkEntries = kChunkBytes / sizeof(Entry);
  Entry& entry(std::size_t index) {
    return reinterpret_cast<Entry*>(chunks_[index / kChunkEntries].data())[index % kChunkEntries];
  }
  const Entry& entry(std::size_t index) const {
    return reinterpret_cast<const Entry*>(
        chunks_[index / kChunkEntries].data())[index % kChunkEntries];
  }
  class EntryIterator;
  std::vector<os::LargeBlock> chunks_;
  std::size_t count_ = 0;
  std::unique_ptr<SourceReader> source_;
  std::string sourceName_;
  os::Stamp sourceStamp_;
  int sourceError_ = 0;
  LongText scratch_;
  LongText nameScratch_;
  std::string_view nameHeld_;  // namingLineHeld's, a view of nameScratch_
  std::vector<os::LargeBlock> blocks_;
  char* blockFree_ = nullptr;  // next free byte of the last shared block
  std::size_t blockLeft_ = 0;  // bytes left there
  std::int32_t current_ = 0;   // 0: no current entry
};

}  // namespace velto
