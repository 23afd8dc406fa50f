// A line file: plain text in which each line is one record of a single 1000-character field.
//
// Reading: a line ends at CR LF or at a lone LF (a lone CR is an ordinary character), tabs
// expand to stops of 8, Ctrl-Z ends the data. A line longer than the record is cut there and
// its rest skipped; a reader that takes lines in place (NEXTInPlace) gets them whole.
// Writing: the record without its trailing spaces, then CR LF.
//
// The record buffer belongs to whoever declares the file (`TXA_DATO`, `OUT_DATO`); the file
// reads into it and writes from it. Record operations never report to the user: each leaves
// an error code in errorCode() and returns it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/os_file.h"
#include "text/fixed_text.h"
#include "text/line_end.h"

namespace velto {

class LineFile {
 public:
  static constexpr std::size_t kRecordLength = 1000;
  static constexpr char kCtrlZ = line_end::kCtrlZ;  // ends the data of a file
  using Record = FixedText<kRecordLength>;

  // `readBuffer` and `writeBuffer` are the sizes in bytes of the two buffers.
  LineFile(Record& record, std::size_t readBuffer, std::size_t writeBuffer);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // --- opening, used by the file managers ---
  // Takes over an open OS file, which messages call `name` (as its file manager names it).
  // Unpositioned afterwards; the size is read now.
  void attach(std::unique_ptr<os::File> file, os::Access access, os::Share share,
              std::string name = {});
  // Writes out what is buffered and lets go of the OS file. Returns the first write error.
  // A file rewritten through a replacement (see EMPTY) gets it in its place now, when
  // everything was written; otherwise it stays as it was.
  int close();
  // Lets go of the OS file and of what was written since EMPTY: a file rewritten through a
  // replacement stays as it was (one rewritten in place keeps what reached it).
  void discard();
  // Writes out what is buffered, keeping the file open. Returns (and leaves) the first write
  // error since the file was opened or emptied: a buffered ADD can only fail here. (A file
  // rewritten through a replacement has each full buffer written on a thread of its own while
  // the next one fills; an ADD after it may tell its failure, and every flush waits for it.)
  int flush();
  // flush, then what was written since EMPTY made to last on the disk, so that close() only
  // has to put it in place: a file that must change together with another is made ready
  // before either moves.
  int ready();
  bool isOpen() const { return file_ != nullptr; }
  bool readOnly() const { return access_ == os::Access::kReadOnly; }
  std::int64_t size() const { return size_; }
  Record& record() { return record_; }

  // --- record operations ---
  // Read position to the 1-based byte offset (0 means 1); marks the file positioned.
  int SET(std::int64_t position = 1);
  // True when no record can be read at the read position. Reads nothing.
  // (Named with the underscore because <cstdio> owns the plain name as a macro.)
  bool EOF_() {
    // Nearly always the read position is in the buffer: a look at one byte.
    const std::int64_t rel = position_ - readBufStart_;
    if (positioned_ && position_ < size_ && writeBufLen_ == 0 && rel >= 0 &&
        rel < static_cast<std::int64_t>(readBufLen_)) {
      return readBuf_[static_cast<std::size_t>(rel)] == kCtrlZ;
    }
    return endOutsideBuffer();
  }
  // The line at the read position into the record; moves the position behind it.
  int NEXT();
  // NEXT for a reader that only looks at the line, and gets it whole, however long: a line
  // taken as the file holds it (see lineAsInFile) is not copied, *line views it in the read
  // buffer until the next NEXT, NEXTInPlace, SET, ADD, EMPTY or close (EOF_ leaves it alone),
  // and the record stays as it was. Any other line that fits the record goes into it as NEXT
  // puts it, and *line is then the record's content up to its dirty mark; a longer one leaves
  // its first characters in the record and *line views the whole line (in the read buffer
  // or, expanded or longer than the buffer, in scratch of the file's, as long as the view
  // in the buffer lasts). Whoever reads this way and needs the record to show the line puts
  // it there.
  int NEXTInPlace(std::string_view* line) {
    const char* end;
    if (const char* begin = plainLine(&end)) {
      *line = std::string_view(begin, static_cast<std::size_t>(end - begin));
      takePlainLine(begin, end);
      return 0;
    }
    return nextInPlaceSlow(line);
  }
  // For a reader that goes through many lines at a time: the bytes buffered from the read
  // position on, as the file holds them, and how many of the first ones a line may begin at
  // and still have its whole window there (0 when the buffer cannot serve lines so; the
  // reader then goes on with NEXTInPlace). A line that begins in that stretch and has CR LF
  // or a lone LF before any tab, Ctrl-Z or the record's end is one that NEXTInPlace would
  // take as the file holds it (see lineAsInFile). The bytes stay valid as NEXTInPlace's do.
  struct PlainRun {
    const char* bytes = nullptr;
    std::size_t starts = 0;
    std::int64_t offset = 0;  // where the bytes begin in the file, from 0
  };
  PlainRun plainRun() const {
    if (!positioned_ || position_ >= size_ || writeBufLen_ != 0) return {};
    const std::int64_t rel = position_ - readBufStart_;
    const std::int64_t limit = std::min<std::int64_t>(
        static_cast<std::int64_t>(readBufLen_) - static_cast<std::int64_t>(kRecordLength + 1),
        size_ - readBufStart_);
    if (rel < 0 || limit <= rel) return {};
    return {readBuf_.data() + rel, static_cast<std::size_t>(limit - rel), position_};
  }
  // Consumes the first n bytes of the run: whole lines of the kind above, one after the other,
  // the last of which begins at byte `last`. The file is left as NEXTInPlace would leave it
  // after reading them one by one.
  void takePlainRun(std::size_t n, std::size_t last) {
    lineStart_ = position_ + static_cast<std::int64_t>(last) + 1;
    lineLength_ = static_cast<std::int64_t>(n - last);
    lineAsInFile_ = true;
    // The run ends with a LF; a CR before it is the line's own end (a line ended by LF alone
    // cannot end with a CR, which would make the two one line end).
    lineEnd_ = n - last >= 2 && readBuf_[static_cast<std::size_t>(position_ - readBufStart_) + n - 2] ==
                                    line_end::kCR
                   ? 2
                   : 1;
    position_ += static_cast<std::int64_t>(n);
    error_ = 0;
  }
  // Cuts the file to 0 bytes; needs write access that others do not share. A file on the disk
  // is not touched: the new contents go to a replacement beside it, which close() puts in its
  // place in one step, so that a write that fails midway loses nothing. A file that has no
  // replacement (os::File::createReplacement) is written over in place and whatever is left
  // of the old bytes is cut off at the next flush or close, which is far cheaper for a large
  // file than giving it all back and growing it again.
  int EMPTY();
  // Appends the record as a line.
  int ADD();
  // Appends `text` without its trailing spaces, then CR LF: the way ADD writes a record, for a
  // text that may be longer than the record.
  int ADD(std::string_view text);
  // The same for a text given in three parts, one after the other.
  int ADD(std::string_view a, std::string_view b, std::string_view c);
  // Appends the parts as they are, without taking off spaces and without a line end: the
  // beginning of a long line that a later ADD finishes.
  int ADDPart(std::string_view a, std::string_view b, std::string_view c);
  // ADD and ADDPart of a text of several lines, some of which may end with LF alone: each
  // such LF is written as CR LF, so that every line the file gets ends as ADD ends one. Its
  // parts of one text go one after the other, from the start of a line. `b` holds no LF, and
  // `a` and `c` are followed in memory by kCrLfReach bytes that may be read (a read buffer's
  // own, say): they are looked at 32 bytes at a time.
  static constexpr std::size_t kCrLfReach = 32;
  int ADDWithCrLf(std::string_view a, std::string_view b, std::string_view c);
  int ADDPartWithCrLf(std::string_view a, std::string_view b, std::string_view c);

  int errorCode() const { return error_; }
  // The first error with which the disk refused a read that a line or an end test needed,
  // since the file was attached or last SET; 0 when none did. Such a read ends the data as the
  // end of the file would (EOF_ is true, NEXT fails), so a reader that must tell a cut-off
  // file from a complete one asks here. (Reading ahead into the buffer may fail earlier than
  // that; the lines before the failure still read.)
  int readError() const { return readError_; }
  // Start and length (line end included) of the line the last successful NEXT consumed.
  std::int64_t lineStart() const { return lineStart_; }
  std::int64_t lineLength() const { return lineLength_; }
  // The bytes the last successful NEXT consumed (line end and a cut line's lost rest
  // included), as the file holds them, while the read buffer still has them all (until the
  // next NEXT, SET, ADD or EMPTY); empty when it does not.
  std::string_view consumedBytes() const {
    const std::int64_t rel = lineStart_ - 1 - readBufStart_;
    if (lineLength_ <= 0 || rel < 0 || writeBufLen_ != 0 ||
        rel + lineLength_ > static_cast<std::int64_t>(readBufLen_)) {
      return {};
    }
    return {readBuf_.data() + rel, static_cast<std::size_t>(lineLength_)};
  }
  // Whether the last successful NEXT took its line as the file holds it: every byte up to its
  // line end (CR LF, or LF alone) stored unchanged (no tab or Ctrl-Z), so the line's content
  // is the file's bytes from lineStart() for lineLength() - lineEnd(). NEXT's record holds
  // the first of them when the line is longer; NEXTInPlace's line holds them all.
  bool lineAsInFile() const { return lineAsInFile_; }
  // The bytes of that line's end, for a line taken as the file holds it: 2 for CR LF, 1 for
  // LF alone.
  int lineEnd() const { return lineEnd_; }
  // The open file, for those who read it on their own (null when closed).
  os::File* osFile() const { return file_.get(); }
  // What messages call the file last attached: the name it was attached with.
  const std::string& name() const { return name_; }

 private:
  int fail(int code) { return error_ = code; }
  void noteReadError(int code) {
    if (readError_ == 0) readError_ = code;
  }
  // A line that the read buffer cannot give because a read failed.
  int failRead() {
    noteReadError(refillError_ != 0 ? refillError_ : os::kReadFault);
    return fail(os::kReadFault);
  }
  // Writes out what is buffered and waits until the file has it all.
  int flushWrites();
  // The same where the buffer is full midway through the writing: the buffer goes to the
  // file on a thread of its own while the next one fills (a replacement only, which no one
  // else reads or writes), else as flushWrites.
  int handOffWrites();
  // Waits for the buffer handed off last to reach the file; its error, kept as a buffered
  // write's is. 0 when none is on its way.
  int awaitHandedOff();
  // The thread for handed-off writes and reads ahead, started where none is yet, and `spare`
  // made `size` bytes long; false when either cannot be had (then none is ever tried again
  // for the file).
  bool startBackground(std::vector<char>& spare, std::size_t size);
  // Waits for what is on its way and ends that thread.
  void endBackground();
  // A reader that goes through a large file in order has the bytes after the read buffer
  // read into a spare one while it reads this one (readsAlongside files only): readAhead
  // starts that after a full buffer, takeReadAhead makes it the read buffer for a refill at
  // `offset`, just before its start (the last kLineWindow bytes of the buffer before are put
  // in front of it), and is false, with nothing read ahead, when it cannot serve.
  void readAhead();
  bool takeReadAhead(std::int64_t offset);
  void dropReadAhead();
  // Hands n bytes to the file: while rewriting over the old contents, else at its end.
  int writeOut(const char* data, std::size_t n);
  int put(std::string_view a, std::string_view b, std::string_view c, bool lineEnd);
  int putWithCrLf(std::string_view a, std::string_view b, std::string_view c, bool lineEnd);
  // Cuts off what is left of the contents an EMPTY is writing over.
  int finishRewrite();
  int writeBytes(const char* data, std::size_t n);
  // Makes the bytes from `offset` on available in the read buffer; returns how many are there
  // (at most the buffer's size, fewer only at the end of the file).
  // NEXT's general case: tabs, lone CRs, Ctrl-Z, long lines, the end of the buffer.
  int nextLine();
  // What copyLine found of a line: where it stopped (`cur`), where the bytes the record
  // holds end when not expanded, how many it holds, and how the line ended.
  struct LineCopy {
    const char* cur = nullptr;
    const char* contentEnd = nullptr;
    std::size_t stored = 0;
    bool expanded = false;      // tabs met: the record is built in line_
    bool complete = false;      // its line end was reached
    bool lineFeedOnly = false;  // ended by LF alone
  };
  LineCopy copyLine(const char* begin, std::size_t avail);
  std::int64_t skipRestOfLine(std::int64_t next);
  bool endOutsideBuffer();
  // Nearly every line is plain text ended by CR LF (or LF alone), with its whole window
  // already buffered. Returns the start of such a line at the read position, with *end at its
  // CR (or LF); null for any other case, which nextLine handles.
  const char* plainLine(const char** end) const {
    if (!positioned_ || position_ >= size_ || writeBufLen_ != 0) return nullptr;
    const std::int64_t rel = position_ - readBufStart_;
    if (rel < 0 || rel + static_cast<std::int64_t>(kRecordLength + 2) >
                       static_cast<std::int64_t>(readBufLen_)) {
      return nullptr;
    }
    const char* const begin = readBuf_.data() + rel;
    const char* const q = line_end::findSpecial(begin, begin + kRecordLength);
    if (q[0] == line_end::kLF) {
      *end = q;
      return begin;
    }
    if (q[0] != line_end::kCR || q[1] != line_end::kLF) return nullptr;
    *end = q;
    return begin;
  }
  void takePlainLine(const char* begin, const char* end) {
    lineEnd_ = *end == line_end::kCR ? 2 : 1;
    lineStart_ = position_ + 1;
    lineLength_ = (end - begin) + lineEnd_;
    lineAsInFile_ = true;
    position_ += lineLength_;
    error_ = 0;
  }
  int nextInPlaceSlow(std::string_view* line);
  // The line the last NEXT cut at the record's length, whole, for NEXTInPlace.
  int wholeLine(std::string_view* line);
  // The n bytes from `at` in the read buffer, moved there when they are not; null when they
  // are more than it holds or cannot be read.
  const char* buffered(std::int64_t at, std::size_t n);
  std::size_t fill(std::int64_t offset);
  std::size_t refill(std::int64_t offset);
  // The byte at `offset`, or -1 past the end or on a read failure.
  int byteAt(std::int64_t offset);

  // The file that reads and writes go to: the replacement while there is one.
  os::File& target() { return replacement_ ? *replacement_ : *file_; }

  Record& record_;
  std::unique_ptr<os::File> file_;
  std::string name_;
  std::unique_ptr<os::File> replacement_;  // from EMPTY until close or discard
  os::Access access_ = os::Access::kReadOnly;
  os::Share share_ = os::Share::kDenyNone;
  std::int64_t size_ = 0;
  bool positioned_ = false;
  std::int64_t position_ = 0;  // 0-based offset of the next read
  std::int64_t lineStart_ = 0;
  std::int64_t lineLength_ = 0;
  bool lineAsInFile_ = false;
  int lineEnd_ = 2;
  bool lineCut_ = false;  // the last NEXT filled the record before the line's end
  int error_ = 0;

  std::vector<char> readBuf_;
  std::int64_t readBufStart_ = 0;
  std::size_t readBufLen_ = 0;
  std::vector<char> writeBuf_;
  std::size_t writeBufLen_ = 0;
  // The buffer on its way to the file while writeBuf_ fills, the one being read ahead
  // (kLineWindow bytes from its start), and the thread that does either.
  class Background;
  std::vector<char> handedOff_;
  std::vector<char> aheadBuf_;
  std::unique_ptr<Background> background_;
  bool handing_ = false;      // a buffer is on its way
  bool reading_ = false;      // the bytes from aheadAt_ are being read, aheadWanted_ of them
  std::int64_t aheadAt_ = 0;
  std::size_t aheadWanted_ = 0;
  bool noBackground_ = false;  // no thread could be had: every write is made in place
  int writeError_ = 0;  // a buffered write that failed, kept for close()
  int readError_ = 0;   // see readError()
  int refillError_ = 0;  // why the last refill stopped short of what it asked for
  // After EMPTY until the next flush or close: the old bytes are being written over from
  // offset 0, and `written_` says how far the new contents reached.
  bool rewriting_ = false;
  std::int64_t written_ = 0;
  std::string line_;    // scratch for a line being expanded, or read whole
  char lastPut_ = line_end::kLF;  // the last byte putWithCrLf wrote, or LF after a line end
};

}  // namespace velto
