#include "text/line_file.h"

#include <algorithm>
#include <cstddef>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto {

namespace {

using line_end::findSpecial;
using line_end::kCR;
using line_end::kCtrlZ;
using line_end::kLF;
using line_end::kTab;
constexpr std::size_t kTabStop = 8;
// The most bytes one record can consume before its line end is decided: every stored
// character takes at most one byte, then CR LF.
constexpr std::size_t kLineWindow = LineFile::kRecordLength + 2;

}  // namespace

// Writes and reads handed to it, one at a time, on a thread of its own: copying a few hundred
// megabytes into the system's cache, or out of it, is then done while the buffer before is
// being used rather than in between.
class LineFile::Background {
 public:
  Background() : thread_([this] { run(); }) {}
  ~Background() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Appends n bytes at `data` to `file`; both stay untouched until wait() has answered.
  void append(os::File& file, const char* data, std::size_t n) {
    start({&file, data, nullptr, n, kAppend});
  }
  // Reads up to n bytes from `offset` of `file` into `buffer`, which is not to be looked at
  // until wait() has answered.
  void read(os::File& file, std::int64_t offset, char* buffer, std::size_t n) {
    start({&file, nullptr, buffer, n, offset});
  }
  // The error of the request started last, once it is done, noted for this thread as the
  // system's failure behind it was noted for the working one; *got, the bytes a read got.
  int wait(std::size_t* got = nullptr) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    if (error_) os::noteSystemError(error_, systemError_);
    if (got) *got = got_;
    return std::exchange(error_, 0);
  }

 private:
  static constexpr std::int64_t kAppend = -1;
  struct Request {
    os::File* file = nullptr;
    const char* from = nullptr;  // what an append writes
    char* into = nullptr;        // where a read puts what it got
    std::size_t n = 0;
    std::int64_t offset = kAppend;  // where a read begins
  };
  void start(const Request& request) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      request_ = request;
      pending_ = true;
    }
    changed_.notify_all();
  }
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return pending_ || stop_; });
      if (!pending_) return;
      const Request r = request_;
      lock.unlock();
      std::size_t got = 0;
      const int err = r.offset == kAppend ? r.file->append(r.from, r.n)
                                          : r.file->readAt(r.offset, r.into, r.n, &got);
      const int systemError = err ? os::systemErrorBehind(err) : 0;
      lock.lock();
      error_ = err;
      systemError_ = systemError;
      got_ = got;
      pending_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  Request request_;
  bool pending_ = false;
  bool stop_ = false;
  int error_ = 0;
  int systemError_ = 0;
  std::size_t got_ = 0;
  std::thread thread_;  // last: it starts once everything it looks at is made
};

LineFile::LineFile(Record& record, std::size_t readBuffer, std::size_t writeBuffer)
    : record_(record),
      readBuf_(std::max(readBuffer, 2 * kLineWindow)),
      writeBuf_(std::max<std::size_t>(writeBuffer, 1)) {}

LineFile::~LineFile() { close(); }

void LineFile::attach(std::unique_ptr<os::File> file, os::Access access, os::Share share,
                      std::string name) {
  discard();
  file_ = std::move(file);
  name_ = std::move(name);
  access_ = access;
  share_ = share;
  size_ = file_ ? std::max<std::int64_t>(file_->size(), 0) : 0;
  positioned_ = false;
  position_ = 0;
  readBufStart_ = 0;
  readBufLen_ = 0;
  writeBufLen_ = 0;
  writeError_ = 0;
  readError_ = 0;
  refillError_ = 0;
  rewriting_ = false;
  written_ = 0;
  error_ = 0;
}

int LineFile::close() {
  if (!file_) return 0;
  int err = flushWrites();
  endBackground();
  if (int r = finishRewrite(); !err) err = r;
  if (int f = target().flush(); !err) err = f;
  if (!err) err = writeError_;
  if (replacement_) {
    if (err) {
      file_->discardReplacement(std::move(replacement_));
    } else {
      err = file_->replaceWith(std::move(replacement_));
    }
  }
  file_.reset();
  positioned_ = false;
  readBufLen_ = 0;
  writeBufLen_ = 0;
  return err;
}

void LineFile::discard() {
  endBackground();
  if (replacement_) {
    writeBufLen_ = 0;
    file_->discardReplacement(std::move(replacement_));
  }
  close();
}

int LineFile::flush() {
  if (!file_) return fail(os::kFileNotOpen);
  int err = flushWrites();
  if (int r = finishRewrite(); !err) err = r;
  if (!err) err = target().flush();
  if (!err) err = writeError_;
  return err ? fail(err) : 0;
}

int LineFile::ready() {
  if (int err = flush()) return err;
  if (int err = target().sync()) return fail(err);
  return 0;
}

int LineFile::SET(std::int64_t position) {
  if (!file_) return fail(os::kFileNotOpen);
  position_ = position <= 0 ? 0 : position - 1;
  positioned_ = true;
  readError_ = 0;
  return error_ = 0;
}

// Called for every line: the buffered case stays out of line of the refill.
inline std::size_t LineFile::fill(std::int64_t offset) {
  const std::int64_t rel = offset - readBufStart_;
  if (writeBufLen_ == 0 && rel >= 0 &&
      rel + static_cast<std::int64_t>(kLineWindow) <= static_cast<std::int64_t>(readBufLen_)) {
    return readBufLen_ - static_cast<std::size_t>(rel);
  }
  return refill(offset);
}

bool LineFile::endOutsideBuffer() {
  if (!file_ || !positioned_ || position_ >= size_) return true;
  // Looked at without moving the buffer, so that a line read in place stays where it is.
  if (writeBufLen_ || handing_) flushWrites();  // reads must see our own appends
  char c = 0;
  std::size_t got = 0;
  if (const int err = target().readAt(position_, &c, 1, &got); err != 0) {
    noteReadError(err);
    return true;
  }
  return got == 0 || c == kCtrlZ;
}

int LineFile::NEXT() {
  const char* end;
  if (const char* begin = plainLine(&end)) {
    record_.assign(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    takePlainLine(begin, end);
    return 0;
  }
  if (!file_) return fail(os::kFileNotOpen);
  if (!positioned_ || position_ >= size_) {
    positioned_ = false;
    return fail(os::kRecordNotAvailable);
  }
  return nextLine();
}

int LineFile::nextInPlaceSlow(std::string_view* line) {
  lineCut_ = false;
  const int err = NEXT();
  *line = record_.view().substr(0, record_.dirtyLength());
  if (err == 0 && lineCut_) return wholeLine(line);
  return err;
}

namespace {

// `bytes` with its tabs expanded to stops of 8 from the line's start, into `out`.
void expandTabs(std::string_view bytes, std::string& out) {
  out.clear();
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t tab = bytes.find(kTab, at);
    const std::size_t end = tab == std::string_view::npos ? bytes.size() : tab;
    out.append(bytes.data() + at, end - at);
    if (tab == std::string_view::npos) break;
    out.append(kTabStop - out.size() % kTabStop, ' ');
    at = tab + 1;
  }
}

}  // namespace

const char* LineFile::buffered(std::int64_t at, std::size_t n) {
  const std::int64_t rel = at - readBufStart_;
  if (writeBufLen_ == 0 && rel >= 0 &&
      rel + static_cast<std::int64_t>(n) <= static_cast<std::int64_t>(readBufLen_)) {
    return readBuf_.data() + rel;
  }
  if (n > readBuf_.size()) return nullptr;
  readBufLen_ = 0;  // so that the buffer begins at `at`
  if (refill(at) < n) return nullptr;
  return readBuf_.data();
}

// The record took the line's first characters and NEXT went past the rest: the line is read
// again from its start, which it mostly still is in the buffer, up to its line end or the
// Ctrl-Z that ended it.
int LineFile::wholeLine(std::string_view* line) {
  const std::int64_t start = lineStart_ - 1;
  std::int64_t end = start + lineLength_;
  bool crlf = false;
  const int last = byteAt(end - 1);
  if (last == kLF) {
    --end;
    if (end > start && byteAt(end - 1) == kCR) {
      --end;
      crlf = true;
    }
  } else if (last == kCtrlZ) {
    --end;
  } else if (last < 0) {
    return failRead();
  }
  const auto n = static_cast<std::size_t>(end - start);
  std::string_view bytes;
  if (const char* p = buffered(start, n)) {
    bytes = std::string_view(p, n);
  } else {
    // Longer than the read buffer: read into the scratch, which then holds it alone.
    line_.clear();
    line_.shrink_to_fit();
    line_.resize(n);
    for (std::size_t got = 0; got < n;) {
      std::size_t piece = 0;
      const int err = target().readAt(start + static_cast<std::int64_t>(got), line_.data() + got,
                                      n - got, &piece);
      if (err != 0 || piece == 0) {
        line_.clear();
        noteReadError(err != 0 ? err : os::kFileChanged);
        return fail(os::kReadFault);
      }
      got += piece;
    }
    bytes = line_;
  }
  if (bytes.find(kTab) == std::string_view::npos) {
    *line = bytes;
    lineAsInFile_ = last == kLF;
    lineEnd_ = crlf ? 2 : 1;
    return 0;
  }
  std::string expanded;
  expandTabs(bytes, expanded);
  line_.swap(expanded);
  *line = line_;
  lineAsInFile_ = false;
  return 0;
}

// Copies the record's bytes of the line at `begin` (with `avail` bytes buffered from there),
// expanding tabs into line_, up to its line end, a Ctrl-Z, the record's length or the
// buffer's end.
LineFile::LineCopy LineFile::copyLine(const char* begin, std::size_t avail) {
  // fill() guarantees the whole window of this record is in the buffer, so the copy never
  // has to refill; only the skipping of an over-long line may.
  const char* const end = begin + avail;
  LineCopy c;
  c.cur = begin;
  while (c.stored < kRecordLength) {
    const char* limit = c.cur + std::min<std::size_t>(kRecordLength - c.stored, end - c.cur);
    const char* q = findSpecial(c.cur, limit);
    if (c.expanded) line_.append(c.cur, q);
    c.stored += q - c.cur;
    c.cur = q;
    if (c.stored == kRecordLength || c.cur == end) break;
    if (*c.cur == kCR) {
      if (c.cur + 1 < end && c.cur[1] == kLF) {
        c.contentEnd = c.cur;
        c.cur += 2;
        c.complete = true;
        break;
      }
      if (c.expanded) line_.push_back(kCR);
      ++c.stored;
      ++c.cur;
    } else if (*c.cur == kLF) {
      c.contentEnd = c.cur;
      ++c.cur;
      c.complete = true;
      c.lineFeedOnly = true;
      break;
    } else if (*c.cur == kTab) {
      if (!c.expanded) {
        line_.assign(begin, c.cur);
        c.expanded = true;
      }
      const std::size_t spaces =
          std::min(kTabStop - c.stored % kTabStop, kRecordLength - c.stored);
      line_.append(spaces, ' ');
      c.stored += spaces;
      ++c.cur;
    } else {  // Ctrl-Z ends the line; the skipping steps over it
      break;
    }
  }
  if (!c.contentEnd) c.contentEnd = c.cur;
  return c;
}

// What is left of a line cut at the record's length is lost, up to and including its line
// end (or a Ctrl-Z): the offset after it, or -1 when a read failed.
std::int64_t LineFile::skipRestOfLine(std::int64_t next) {
  while (next < size_) {
    const std::size_t n = fill(next);
    if (n == 0) return -1;
    const char* s = readBuf_.data() + (next - readBufStart_);
    const char* e = s + n;
    const char* hit =
        std::find_if(s, e, [](char c) { return c == kCR || c == kLF || c == kCtrlZ; });
    next += hit - s;
    if (hit == e) continue;
    if (*hit == kCtrlZ || *hit == kLF) return next + 1;
    if (byteAt(next + 1) == kLF) return next + 2;
    ++next;
  }
  return next;
}

int LineFile::nextLine() {
  lineAsInFile_ = false;
  const std::size_t avail = fill(position_);
  const char* const begin = readBuf_.data() + (position_ - readBufStart_);
  if (avail == 0 || *begin == kCtrlZ) {
    record_.assign({});
    positioned_ = false;
    if (avail == 0) return failRead();
    return fail(os::kRecordNotAvailable);
  }

  const LineCopy c = copyLine(begin, avail);
  record_.assign(c.expanded ? std::string_view(line_)
                            : std::string_view(begin, c.contentEnd - begin));

  std::int64_t next = readBufStart_ + (c.cur - readBuf_.data());
  if (c.cur == begin + avail && !c.complete && c.stored < kRecordLength && next < size_) {
    // The window ends early only when a read failed.
    record_.assign({});
    positioned_ = false;
    return failRead();
  }
  if (!c.complete && next < size_) {
    lineCut_ = c.stored == kRecordLength;
    next = skipRestOfLine(next);
    if (next < 0) {
      positioned_ = false;
      return failRead();
    }
  }

  lineStart_ = position_ + 1;
  lineLength_ = next - position_;
  // A lone CR is stored as it stands; tabs and cut lines are not as in the file.
  lineAsInFile_ = c.complete && !c.expanded;
  lineEnd_ = c.lineFeedOnly ? 1 : 2;
  position_ = next;
  return error_ = 0;
}

int LineFile::EMPTY() {
  if (!file_) return fail(os::kFileNotOpen);
  if (readOnly()) return fail(os::kAccessDenied);
  if (share_ == os::Share::kDenyNone) return fail(os::kExclusiveAccessRequired);
  endBackground();
  writeBufLen_ = 0;  // what was still waiting would have been cut anyway
  readBufLen_ = 0;
  rewriting_ = false;
  written_ = 0;
  size_ = 0;
  writeError_ = 0;
  if (replacement_) file_->discardReplacement(std::move(replacement_));
  if (int err = file_->createReplacement(&replacement_)) {
    writeError_ = err;  // nothing written from here on reaches the file
    return fail(err);
  }
  // Without a replacement: written over from the start; what is left of the old bytes is cut
  // off at the end.
  rewriting_ = !replacement_;
  return error_ = 0;
}

int LineFile::ADD() { return ADD(record_.clipped()); }

int LineFile::ADD(std::string_view text) { return ADD(text, {}, {}); }

namespace {

// The trailing spaces of a line given in three parts go, whichever parts they are in.
void clipLine(std::string_view& a, std::string_view& b, std::string_view& c) {
  c = clip(c);
  if (c.empty()) {
    b = clip(b);
    if (b.empty()) a = clip(a);
  }
}

}  // namespace

int LineFile::ADD(std::string_view a, std::string_view b, std::string_view c) {
  clipLine(a, b, c);
  return put(a, b, c, true);
}

int LineFile::ADDPart(std::string_view a, std::string_view b, std::string_view c) {
  return put(a, b, c, false);
}

namespace {

// How far past what it has written copyWithCrLf may store.
constexpr std::size_t kCopyReach = 32;

// Copies `part` to `to`, a CR before each LF that has none (`before` is the byte before the
// part, and becomes its last); returns where the copy ends. `to` has room for twice the part
// and kCopyReach bytes more, and LineFile::kCrLfReach bytes after the part may be read.
// Thirty-two bytes at a time are stored as they are, up to their first LF, where the copy
// goes on: a line of an export is some fifty bytes, and the last few bytes of each part taken
// one at a time, or a call per line, cost as much again as the copy itself.
char* copyWithCrLf(std::string_view part, char* to, char& before) {
  const char* const start = part.data();
  const char* p = start;
  const char* const end = p + part.size();
#if defined(__SSE2__)
  const __m128i lineFeeds = _mm_set1_epi8(kLF);
  while (p < end) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
    std::uint32_t mask =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, lineFeeds))) |
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, lineFeeds))) << 16;
    const auto left = static_cast<std::size_t>(end - p);
    if (left < 32) mask &= (std::uint32_t{1} << left) - 1;  // what lies past the part
    if (mask == 0) {
      const std::size_t n = left < 32 ? left : 32;
      p += n;
      to += n;
      continue;
    }
    const auto k = static_cast<std::size_t>(std::countr_zero(mask));
    const char prev = p + k > start ? p[static_cast<std::ptrdiff_t>(k) - 1] : before;
    to += k;
    if (prev != kCR) *to++ = kCR;
    *to++ = kLF;
    p += k + 1;
  }
#else
  char prev = before;
  for (; p < end; ++p) {
    const char c = *p;
    if (c == kLF && prev != kCR) *to++ = kCR;
    *to++ = c;
    prev = c;
  }
#endif
  if (end > start) before = end[-1];
  return to;
}

}  // namespace

int LineFile::ADDWithCrLf(std::string_view a, std::string_view b, std::string_view c) {
  clipLine(a, b, c);
  return putWithCrLf(a, b, c, true);
}

int LineFile::ADDPartWithCrLf(std::string_view a, std::string_view b, std::string_view c) {
  return putWithCrLf(a, b, c, false);
}

int LineFile::putWithCrLf(std::string_view a, std::string_view b, std::string_view c,
                          bool lineEnd) {
  if (!file_) return fail(os::kFileNotOpen);
  if (readOnly()) return fail(os::kAccessDenied);
  // The usual case: the text fits in what is left of the buffer even if every byte were a
  // LF, and goes there in one pass, a line at a time (a write call per line took a quarter
  // of the time such an export spent writing).
  const std::size_t length = a.size() + b.size() + c.size();
  if (!writeError_ && writeBufLen_ + 2 * length + 2 + kCopyReach <= writeBuf_.size()) {
    char* const start = writeBuf_.data() + writeBufLen_;
    char* to = start;
    char before = lastPut_;
    to = copyWithCrLf(a, to, before);
    if (!b.empty()) {  // digits: no LF
      std::memcpy(to, b.data(), b.size());
      to += b.size();
      before = b.back();
    }
    to = copyWithCrLf(c, to, before);
    if (lineEnd) {
      to[0] = kCR;
      to[1] = kLF;
      to += 2;
      before = kLF;
    }
    lastPut_ = before;
    writeBufLen_ += static_cast<std::size_t>(to - start);
    size_ += to - start;
    return error_ = 0;
  }
  static constexpr char kLineEnd[2] = {kCR, kLF};
  for (std::string_view part : {a, b, c}) {
    for (std::size_t at = 0; at < part.size();) {
      const std::size_t lf = part.find(kLF, at);
      if (lf == std::string_view::npos) {
        if (int err = put(part.substr(at), {}, {}, false)) return err;
        lastPut_ = part.back();
        break;
      }
      // A LF after a CR ends its line as it must already.
      const bool alone = (lf > 0 ? part[lf - 1] : lastPut_) != kCR;
      const int err = alone ? put(part.substr(at, lf - at), {kLineEnd, 2}, {}, false)
                            : put(part.substr(at, lf + 1 - at), {}, {}, false);
      if (err) return err;
      lastPut_ = kLF;
      at = lf + 1;
    }
  }
  if (!lineEnd) return 0;
  lastPut_ = kLF;
  return put({}, {}, {}, true);
}

int LineFile::put(std::string_view a, std::string_view b, std::string_view c, bool lineEnd) {
  if (!file_) return fail(os::kFileNotOpen);
  if (readOnly()) return fail(os::kAccessDenied);
  const std::size_t length = a.size() + b.size() + c.size();
  const std::size_t end = lineEnd ? 2 : 0;
  if (!writeError_ && writeBufLen_ + length + end <= writeBuf_.size()) {
    // The usual case: the whole line fits in what is left of the buffer.
    char* to = writeBuf_.data() + writeBufLen_;
    for (std::string_view part : {a, b, c}) {
      if (!part.empty()) std::memcpy(to, part.data(), part.size());
      to += part.size();
    }
    if (lineEnd) {
      to[0] = kCR;
      to[1] = kLF;
    }
    writeBufLen_ += length + end;
  } else {
    for (std::string_view part : {a, b, c}) {
      if (part.empty()) continue;
      if (int err = writeBytes(part.data(), part.size())) return fail(err);
    }
    static constexpr char kLineEnd[2] = {kCR, kLF};
    if (lineEnd) {
      if (int err = writeBytes(kLineEnd, 2)) return fail(err);
    }
  }
  size_ += static_cast<std::int64_t>(length + end);
  return error_ = 0;
}

int LineFile::writeBytes(const char* data, std::size_t n) {
  if (writeError_) return writeError_;
  if (writeBufLen_ + n > writeBuf_.size()) {
    if (n > writeBuf_.size()) {
      if (int err = flushWrites()) return err;
      if (int err = writeOut(data, n)) return writeError_ = err;
      return 0;
    }
    if (int err = handOffWrites()) return err;
  }
  std::memcpy(writeBuf_.data() + writeBufLen_, data, n);
  writeBufLen_ += n;
  return 0;
}

int LineFile::flushWrites() {
  awaitHandedOff();
  if (writeBufLen_ == 0) return writeError_;
  const std::size_t n = writeBufLen_;
  writeBufLen_ = 0;
  if (writeError_) return writeError_;
  if (int err = writeOut(writeBuf_.data(), n)) writeError_ = err;
  return writeError_;
}

int LineFile::handOffWrites() {
  if (rewriting_ || !replacement_ || noBackground_) return flushWrites();
  if (awaitHandedOff() || writeBufLen_ == 0) return flushWrites();
  if (!startBackground(handedOff_, writeBuf_.size())) return flushWrites();
  std::swap(writeBuf_, handedOff_);
  background_->append(*replacement_, handedOff_.data(), writeBufLen_);
  handing_ = true;
  writeBufLen_ = 0;
  // What the read buffer holds is read again once the file has what was handed off.
  readBufLen_ = 0;
  return 0;
}

int LineFile::awaitHandedOff() {
  if (!handing_) return writeError_;
  handing_ = false;
  if (int err = background_->wait(); err && !writeError_) writeError_ = err;
  return writeError_;
}

bool LineFile::startBackground(std::vector<char>& spare, std::size_t size) {
  if (noBackground_) return false;
  if (background_ && spare.size() == size) return true;
  try {
    if (spare.size() != size) spare.resize(size);
    if (!background_) background_ = std::make_unique<Background>();
  } catch (const std::bad_alloc&) {
    noBackground_ = true;
  } catch (const std::system_error&) {
    noBackground_ = true;
  }
  return !noBackground_;
}

void LineFile::endBackground() {
  awaitHandedOff();
  dropReadAhead();
  background_.reset();
  noBackground_ = false;
}

void LineFile::readAhead() {
  // Only a file read from start to end, a large buffer at a time, is worth a thread.
  constexpr std::size_t kWorthAThread = std::size_t{256} << 10;
  if (reading_ || !readOnly() || readBuf_.size() < kWorthAThread ||
      readBufLen_ != readBuf_.size() || !file_->readsAlongside()) {
    return;
  }
  const std::int64_t at = readBufStart_ + static_cast<std::int64_t>(readBufLen_);
  if (at >= size_ || !startBackground(aheadBuf_, readBuf_.size())) return;
  // After room for the end of the buffer before it, where a line may begin.
  const auto n = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(readBuf_.size() - kLineWindow), size_ - at));
  background_->read(target(), at, aheadBuf_.data() + kLineWindow, n);
  reading_ = true;
  aheadAt_ = at;
  aheadWanted_ = n;
}

bool LineFile::takeReadAhead(std::int64_t offset) {
  const std::int64_t bufEnd = readBufStart_ + static_cast<std::int64_t>(readBufLen_);
  if (!reading_ || aheadAt_ != bufEnd || offset < bufEnd - static_cast<std::int64_t>(kLineWindow) ||
      offset > bufEnd || readBufLen_ < kLineWindow) {
    return false;
  }
  reading_ = false;
  std::size_t got = 0;
  // A read that failed, or came short of what the file had when it began, is made again as
  // any other, which tells why.
  if (background_->wait(&got) != 0 || got != aheadWanted_) return false;
  std::memcpy(aheadBuf_.data(), readBuf_.data() + (readBufLen_ - kLineWindow), kLineWindow);
  std::swap(readBuf_, aheadBuf_);
  readBufStart_ = aheadAt_ - static_cast<std::int64_t>(kLineWindow);
  readBufLen_ = kLineWindow + got;
  refillError_ = 0;
  return true;
}

void LineFile::dropReadAhead() {
  if (!reading_) return;
  reading_ = false;
  background_->wait();
}

int LineFile::writeOut(const char* data, std::size_t n) {
  if (!rewriting_) return target().append(data, n);
  if (int err = file_->writeAt(written_, data, n)) return err;
  written_ += static_cast<std::int64_t>(n);
  return 0;
}

int LineFile::finishRewrite() {
  if (!rewriting_) return 0;
  // After a failed write the file keeps what did arrive, as a file emptied at once would.
  const std::int64_t end = written_;
  rewriting_ = false;
  written_ = 0;
  return file_->truncate(end);
}

std::size_t LineFile::refill(std::int64_t offset) {
  if (offset >= size_) return 0;
  // Reads must see our own appends.
  if (writeBufLen_ || handing_) flushWrites();
  const std::int64_t bufEnd = readBufStart_ + static_cast<std::int64_t>(readBufLen_);
  if (offset >= readBufStart_ && offset < bufEnd &&
      (bufEnd - offset >= static_cast<std::int64_t>(kLineWindow) || bufEnd >= size_)) {
    return static_cast<std::size_t>(std::min(bufEnd, size_) - offset);
  }
  if (takeReadAhead(offset)) {
    readAhead();
    return readBufLen_ - static_cast<std::size_t>(offset - readBufStart_);
  }
  dropReadAhead();
  readBufStart_ = offset;
  readBufLen_ = 0;
  refillError_ = 0;
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::int64_t>(readBuf_.size(), size_ - offset));
  while (readBufLen_ < want) {
    std::size_t got = 0;
    const int err = target().readAt(offset + readBufLen_, readBuf_.data() + readBufLen_,
                                  want - readBufLen_, &got);
    if (err) {
      // Only a line that needs the missing bytes fails, and tells then (failRead).
      refillError_ = err;
      break;
    }
    if (got == 0) {
      // The file is shorter than it was when opened: what is not there is not there any more.
      size_ = offset + static_cast<std::int64_t>(readBufLen_);
      break;
    }
    readBufLen_ += got;
  }
  readAhead();
  return readBufLen_;
}

int LineFile::byteAt(std::int64_t offset) {
  if (offset < 0 || offset >= size_) return -1;
  if (fill(offset) == 0) return -1;
  return static_cast<unsigned char>(readBuf_[offset - readBufStart_]);
}

}  // namespace velto
