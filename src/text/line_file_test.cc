#include "text/line_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "os/os_file.h"
#include "testing/scratch_folder_testing.h"
#include "text/fixed_text.h"

namespace velto {
namespace {

using os::Access;
using os::Share;

// The same byte that the test data spells as \x1a.
constexpr char kCtrlZ = 26;
constexpr std::size_t kRec = LineFile::kRecordLength;
// Larger than the inputs built here, so one refill takes in a whole input. Tests that want refills
// in the middle of the data pass a smaller size.
constexpr std::size_t kInputBuffer = 1024000;
// Holds a full record with its CR LF (1002 bytes), so short lines stay buffered until a flush, a
// close or a read sends them out.
constexpr std::size_t kOutputBuffer = 2000;

std::string spaces(std::size_t n) { return std::string(n, ' '); }
// The text as the record's full view shows it: cut at 1000 characters, then filled with spaces.
// Comparing this with view() also catches leftovers of a longer record read before.
std::string padded(std::string_view text) {
  std::string out(text.substr(0, kRec));
  out.resize(kRec, ' ');
  return out;
}
std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// A file that answers reads with an error from a given offset on.
class UnreadableTailFile : public os::File {
 public:
  UnreadableTailFile(std::string contents, std::int64_t badFrom)
      : contents_(std::move(contents)), badFrom_(badFrom) {}
  // Reports the full length, the unreadable tail included, so the line file expects those bytes
  // and has to tell a failed read from the end of the data.
  std::int64_t size() override { return static_cast<std::int64_t>(contents_.size()); }
  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    // A read that begins in the bad part fails outright; one that begins before it is served short
    // instead, so the error comes with the read after it.
    if (offset >= badFrom_) return os::kReadFault;
    const auto at = static_cast<std::size_t>(offset);
    // The smallest of what was asked for, what the contents still hold and what lies before the
    // bad part. The subtraction needs an offset within the contents, which LineFile keeps to by
    // checking against the size first.
    n = std::min({n, contents_.size() - at, static_cast<std::size_t>(badFrom_ - offset)});
    std::copy_n(contents_.data() + at, n, buffer);
    *got = n;
    return os::kNoError;
  }
  // Writes are refused, but the test attaches this file read-only and LineFile turns an ADD away
  // before it gets here. flush() has to succeed, because close() calls it even after mere reading.
  int append(const char*, std::size_t) override { return os::kWriteFault; }
  int writeAt(std::int64_t, const char*, std::size_t) override { return os::kWriteFault; }
  int truncate(std::int64_t) override { return os::kWriteFault; }
  int flush() override { return os::kNoError; }

 private:
  std::string contents_;
  std::int64_t badFrom_;
};

// Hands the line file a memory file that the test can still look at once it has been closed.
class SharedFile : public os::File {
 public:
  // LineFile owns its os::File and destroys it on close; only this wrapper goes then.
  // createReplacement is not forwarded, so EMPTY gets the base class's answer and not the memory
  // file's.
  explicit SharedFile(std::shared_ptr<os::MemoryFile> file) : file_(std::move(file)) {}
  std::int64_t size() override { return file_->size(); }
  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    return file_->readAt(offset, buffer, n, got);
  }
  int append(const char* data, std::size_t n) override { return file_->append(data, n); }
  int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
    return file_->writeAt(offset, data, n);
  }
  int truncate(std::int64_t size) override { return file_->truncate(size); }
  int flush() override { return file_->flush(); }

 private:
  std::shared_ptr<os::MemoryFile> file_;
};

// Holds one line file at a time. The open helpers may be called again within a test: the new
// LineFile takes the place of the old one, whose destructor closes it against its own memory file.
// The record is kept from one open to the next, so it still shows the last line read.
class LineFileTest : public ::testing::Test {
 protected:
  // Opens `contents` as the input is opened: read access, others may write, big buffer.
  void openInput(std::string contents, std::size_t readBuffer = kInputBuffer) {
    open(std::move(contents), Access::kReadOnly, Share::kDenyNone, readBuffer, kOutputBuffer);
  }
  // Opens `contents` as the output is opened: read and write, others may not write.
  void openOutput(std::string contents = {}, std::size_t writeBuffer = kOutputBuffer) {
    // EMPTY needs both halves of this: read-only access gives kAccessDenied, and kDenyNone gives
    // kExclusiveAccessRequired.
    open(std::move(contents), Access::kReadWrite, Share::kDenyWrite, kInputBuffer, writeBuffer);
  }
  void open(std::string contents, Access access, Share share, std::size_t readBuffer,
            std::size_t writeBuffer) {
    file_ = std::make_unique<LineFile>(rec_, readBuffer, writeBuffer);
    // The contents must be in place before attach, which reads the size once; LineFile goes by
    // that size from then on.
    mem_ = std::make_shared<os::MemoryFile>(std::move(contents));
    file_->attach(std::make_unique<SharedFile>(mem_), access, share);
  }

  // Reads every record from the start.
  std::vector<std::string> readAll() {
    // Positions the file itself, so it can be called in any state of an open file. It stops on
    // EOF_ and not on a failed NEXT, which leaves the file positioned at its end: a line added
    // later can be read on from there.
    std::vector<std::string> lines;
    EXPECT_EQ(file_->SET(1), 0);
    while (!file_->EOF_()) {
      EXPECT_EQ(file_->NEXT(), 0);
      // Trailing spaces are dropped, so expected lines have to be clipped too before they are
      // compared.
      lines.emplace_back(clip(rec_));
      // Ends the test if EOF_ should never become true.
      if (lines.size() > 100000) break;
    }
    return lines;
  }

  // Declared before file_, which keeps a reference to it, so that it is destroyed after the line
  // file.
  LineFile::Record rec_;
  std::unique_ptr<LineFile> file_;
  std::shared_ptr<os::MemoryFile> mem_;
};

// --- reading --------------------------------------------------------------------------------

TEST_F(LineFileTest, TwoLinesWithAndWithoutFinalLineEnd) {
  for (const std::string contents : {"A\r\nB\r\n", "A\r\nB"}) {
    SCOPED_TRACE(contents);
    openInput(contents);
    EXPECT_EQ(file_->SET(1), 0);
    EXPECT_FALSE(file_->EOF_());
    EXPECT_EQ(file_->NEXT(), 0);
    EXPECT_EQ(rec_.view(), padded("A"));
    EXPECT_EQ(file_->lineStart(), 1);
    EXPECT_EQ(file_->lineLength(), 3);
    EXPECT_FALSE(file_->EOF_());
    EXPECT_EQ(file_->NEXT(), 0);
    EXPECT_EQ(rec_.view(), padded("B"));
    EXPECT_EQ(file_->lineStart(), 4);
    // Three bytes for "B" with its CR LF (6 - 3), one for "B" at the end of the file (4 - 3).
    EXPECT_EQ(file_->lineLength(), static_cast<std::int64_t>(contents.size()) - 3);
    EXPECT_TRUE(file_->EOF_());
    EXPECT_EQ(file_->NEXT(), os::kRecordNotAvailable);
    EXPECT_EQ(file_->errorCode(), os::kRecordNotAvailable);
    // At the end of the file NEXT fails before it touches the record, so the last line is still
    // there.
    EXPECT_EQ(rec_.view(), padded("B"));
    EXPECT_TRUE(file_->EOF_());
  }
}

// One input, the records it gives from the start.
struct ReadCase {
  const char* name;
  std::string contents;
  std::vector<std::string> records;  // full 1000-character views are compared
};

// Shared by the test of the records and the one of the consumed bytes. Literals are split after
// \x1a where a hex digit such as B follows, since the escape would swallow it, and the input with
// a NUL gives its length, since the text would end at the NUL otherwise.
std::vector<ReadCase> readCases() {
  const std::string a1500 = repeat('a', 1500);
  const std::string a1000 = repeat('a', 1000);
  const std::string a999 = repeat('a', 999);
  // Tabs near the limit show the arithmetic. After 996 characters the next stop is 8 - 996 % 8 = 4
  // away, which fills the record exactly, so "bcd" falls into the skipped rest. Of 130 tabs the
  // first 125 make 1000 spaces and the other five are skipped.
  return {
      {"long line cut, rest skipped", a1500 + "\r\nX\r\n", {a1000, "X"}},
      {"exactly a record then CR LF", a1000 + "\r\nX\r\n", {a1000, "X"}},
      {"one short of a record then CR LF", a999 + "\r\nX", {a999, "X"}},
      {"record full, lone CR in the skipped rest", a1000 + "b\rc\r\nX", {a1000, "X"}},
      {"record full, CR LF right after a lone CR", a999 + "\r\r\nX", {a999 + "\r", "X"}},
      {"long line to the end of the file", a1500, {a1000}},
      {"long line ended by Ctrl-Z", a1500 + "\x1a" + "X\r\n", {a1000, "X"}},
      {"tab after one character", "a\tb\r\n", {"a       b"}},
      {"leading tab", "\tb\r\n", {"        b"}},
      {"tab after eight characters", "abcdefgh\tX\r\n", {"abcdefgh        X"}},
      {"two tabs", "\t\t|\r\n", {spaces(16) + "|"}},
      {"tab after seven characters", "abcdefg\tX\r\n", {"abcdefg X"}},
      {"tab near the end of the record", repeat('a', 996) + "\tbcd\r\nX",
       {repeat('a', 996) + "    ", "X"}},
      {"tab as the 1000th character", a999 + "\tb\r\nX", {a999 + " ", "X"}},
      {"tab right after a full record", a1000 + "\t\r\nX", {a1000, "X"}},
      {"tab expansion fills the record", repeat('\t', 130) + "\r\nX", {spaces(1000), "X"}},
      {"trailing tab is spaces", "ab\t\r\n", {"ab      "}},
      {"lone CR stays", "a\rb\r\n", {"a\rb"}},
      {"lone LF ends a line", "a\nb\r\n", {"a", "b"}},
      {"LF-only lines", "A\nB\n\nC\n", {"A", "B", "", "C"}},
      {"LF lines mixed with CR LF lines", "A\r\nB\nC\r\n", {"A", "B", "C"}},
      {"LF CR: LF ends, CR begins the next line", "a\n\rb\r\n", {"a", "\rb"}},
      {"CR before CR LF", "a\r\r\nb", {"a\r", "b"}},
      {"CR before a lone LF", "a\r\nb\n", {"a", "b"}},
      {"CR as the last byte", "a\r", {"a\r"}},
      {"LF as the last byte", "a\n", {"a"}},
      {"only LF", "\n", {""}},
      {"exactly a record then LF", a1000 + "\nX\n", {a1000, "X"}},
      {"long line cut, its rest ends at a lone LF", a1500 + "\nX\n", {a1000, "X"}},
      {"record full, LF right after a lone CR", a999 + "\r\nX", {a999, "X"}},
      {"tab in an LF line", "a\tb\nX", {"a       b", "X"}},
      {"Ctrl-Z after an LF", "A\n\x1a" "B\n", {"A"}},
      {"empty line between two", "A\r\n\r\nB\r\n", {"A", "", "B"}},
      {"only a line end", "\r\n", {""}},
      {"Ctrl-Z after the last line end", "A\r\nB\r\n\x1a", {"A", "B"}},
      {"AB then Ctrl-Z", "AB\x1a", {"AB"}},
      {"Ctrl-Z inside a line ends it", "AB\x1a" "CD\r\nE", {"AB", "CD", "E"}},
      {"Ctrl-Z at the start of a line ends the data", "A\r\n\x1a" "B\r\nC\r\n", {"A"}},
      {"file that begins with Ctrl-Z", "\x1a" "A\r\n", {}},
      {"empty file", "", {}},
      {"NUL and high bytes unchanged", std::string("a\0\xff\x80\r\n", 6), {std::string("a\0\xff\x80", 4)}},
      {"spaces only", "   \r\nx", {"", "x"}},
  };
}

TEST_F(LineFileTest, RecordsOfEachInput) {
  for (const ReadCase& c : readCases()) {
    // The constructor raises 0 to its least size, two windows of 1002 bytes, so the last round
    // runs with 2004. The records must not depend on how the file is cut into reads.
    for (std::size_t buffer : {kInputBuffer, std::size_t{4096}, std::size_t{0}}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", read buffer " << buffer);
      openInput(c.contents, buffer);
      ASSERT_EQ(file_->SET(1), 0);
      for (const std::string& expected : c.records) {
        ASSERT_FALSE(file_->EOF_());
        ASSERT_EQ(file_->NEXT(), 0);
        EXPECT_EQ(rec_.view(), padded(expected));
      }
      EXPECT_TRUE(file_->EOF_());
      // The code differs from case to case only in how the data ended, so any error will do. After
      // it the file is no longer positioned, and EOF_ must still be true.
      EXPECT_NE(file_->NEXT(), 0);
      EXPECT_TRUE(file_->EOF_());
    }
  }
}

// What each line consumed, as the file holds it: the lines one after the other cover the file
// from its first byte, whatever their ends, tabs or lengths.
TEST_F(LineFileTest, ConsumedBytesAreTheFilesOwnOneLineAfterTheOther) {
  for (const ReadCase& c : readCases()) {
    SCOPED_TRACE(c.name);
    // The big buffer matters here: consumedBytes() is empty once a refill has dropped the start of
    // the line, as skipping a long line can do with a small one.
    openInput(c.contents);
    ASSERT_EQ(file_->SET(1), 0);
    std::string covered;
    while (!file_->EOF_() && file_->NEXT() == 0) {
      // lineStart() counts from 1, so less one it is the number of bytes that the lines before it
      // took up.
      EXPECT_EQ(file_->lineStart() - 1, static_cast<std::int64_t>(covered.size()));
      const std::string_view bytes = file_->consumedBytes();
      EXPECT_EQ(bytes.size(), static_cast<std::size_t>(file_->lineLength()));
      covered.append(bytes);
    }
    // Compared with the beginning only, because a Ctrl-Z at the start of a line ends the reading
    // with bytes still left.
    EXPECT_EQ(covered, c.contents.substr(0, covered.size()));
  }
}

TEST_F(LineFileTest, CtrlZAtLineStartFailsAndEofStaysTrue) {
  // The Ctrl-Z is byte 4 counted from 1, and the "B" behind it is byte 5, where the SET below
  // goes.
  openInput("A\r\n\x1a" "B\r\nC\r\n");
  file_->SET(1);
  ASSERT_EQ(file_->NEXT(), 0);
  EXPECT_TRUE(file_->EOF_());
  EXPECT_EQ(file_->NEXT(), os::kRecordNotAvailable);
  // A Ctrl-Z at the start of a line empties the record before NEXT fails, unlike the end of the
  // file, which leaves it alone.
  EXPECT_EQ(rec_.view(), spaces(kRec));
  EXPECT_TRUE(file_->EOF_());
  // Unpositioned now: the bytes after the mark stay out of reach until the next SET.
  assign(rec_, "keep");
  EXPECT_EQ(file_->NEXT(), os::kRecordNotAvailable);
  EXPECT_EQ(rec_.view(), padded("keep"));
  EXPECT_TRUE(file_->EOF_());
  // SET does not look at what lies before the position, so it can step past a Ctrl-Z and read the
  // lines behind it.
  ASSERT_EQ(file_->SET(5), 0);
  EXPECT_FALSE(file_->EOF_());
  ASSERT_EQ(file_->NEXT(), 0);
  EXPECT_EQ(rec_.view(), padded("B"));
}

// attach leaves the file unpositioned. Until SET, EOF_ is true and NEXT fails without touching the
// record, though there is data.
TEST_F(LineFileTest, NothingIsReadBeforeSet) {
  openInput("A\r\nB\r\n");
  assign(rec_, "untouched");
  EXPECT_TRUE(file_->EOF_());
  EXPECT_EQ(file_->NEXT(), os::kRecordNotAvailable);
  EXPECT_EQ(rec_.view(), padded("untouched"));
  EXPECT_EQ(file_->SET(1), 0);
  EXPECT_EQ(rec_.view(), padded("untouched"));  // SET reads nothing
  EXPECT_EQ(file_->NEXT(), 0);
  EXPECT_EQ(rec_.view(), padded("A"));
}

TEST_F(LineFileTest, SetPositions) {
  // Counted from 1, "ABC" is bytes 1 to 3, its CR LF 4 and 5, "D" 6 and the last CR LF 7 and 8.
  openInput("ABC\r\nD\r\n");
  EXPECT_EQ(file_->SET(0), 0);
  EXPECT_EQ(file_->NEXT(), 0);
  EXPECT_EQ(rec_.view(), padded("ABC"));
  EXPECT_EQ(file_->SET(), 0);
  EXPECT_EQ(file_->NEXT(), 0);
  EXPECT_EQ(rec_.view(), padded("ABC"));
  // A position inside a line is taken as the start of one: the record gets what is left of it, and
  // lineStart() is that position.
  EXPECT_EQ(file_->SET(2), 0);
  EXPECT_EQ(file_->NEXT(), 0);
  EXPECT_EQ(rec_.view(), padded("BC"));
  EXPECT_EQ(file_->lineStart(), 2);
  EXPECT_EQ(file_->SET(5), 0);  // the LF of the first line end, read as a lone LF: an empty line
  EXPECT_EQ(file_->NEXT(), 0);
  EXPECT_EQ(rec_.view(), padded(""));
  EXPECT_EQ(file_->lineLength(), 1);
  EXPECT_EQ(file_->NEXT(), 0);
  EXPECT_EQ(rec_.view(), padded("D"));
  EXPECT_EQ(file_->SET(9), 0);  // one past the last byte
  EXPECT_TRUE(file_->EOF_());
  EXPECT_EQ(file_->NEXT(), os::kRecordNotAvailable);
  EXPECT_EQ(rec_.view(), padded("D"));
  EXPECT_EQ(file_->SET(1000), 0);
  EXPECT_TRUE(file_->EOF_());
}

TEST_F(LineFileTest, EmptyFileIsAtItsEndRightAfterSet) {
  openInput("");
  EXPECT_EQ(file_->size(), 0);
  EXPECT_EQ(file_->SET(1), 0);
  EXPECT_TRUE(file_->EOF_());
  EXPECT_EQ(file_->NEXT(), os::kRecordNotAvailable);
}

TEST_F(LineFileTest, HugeLineWithoutLineEnd) {
  std::string contents;
  // Repeats the five bytes a, b, tab, c, CR. Each CR is followed by an "a" or by the end of the
  // file, so none of them ends the line.
  for (int i = 0; i < 100000; ++i) contents.push_back("ab\tc\r"[i % 5]);
  for (std::size_t buffer : {kInputBuffer, std::size_t{4096}}) {
    openInput(contents, buffer);
    file_->SET(1);
    ASSERT_EQ(file_->NEXT(), 0);
    EXPECT_EQ(file_->lineLength(), 100000);
    // The tab after "ab" goes from column 2 to column 8, six spaces; then come "c", the lone CR
    // and the next "ab": twelve characters.
    EXPECT_EQ(clip(rec_).substr(0, 12), "ab      c\rab");
    EXPECT_TRUE(file_->EOF_());
    // The same line followed by a line end and one more line.
    openInput(contents + "\r\nX", buffer);
    file_->SET(1);
    ASSERT_EQ(file_->NEXT(), 0);
    // The contents end in a CR of their own (99999 % 5 is 4), so the line ends in CR CR LF. The
    // skipping must step over the first CR by one byte only, or it would miss the pair behind it.
    EXPECT_EQ(file_->lineLength(), 100002);
    ASSERT_EQ(file_->NEXT(), 0);
    EXPECT_EQ(rec_.view(), padded("X"));
    EXPECT_TRUE(file_->EOF_());
  }
}

// A reader in place gets every line whole, however long, while NEXT's record keeps its first
// 1000 characters: from the read buffer where the line fits it, else read apart; tabs expanded
// all along; "as in the file" for a line ended by CR LF or LF alone, without tabs or Ctrl-Z.
TEST_F(LineFileTest, InPlaceLinesAreWholeHoweverLong) {
  struct Case {
    const char* what;
    std::string line;       // as the file holds it, line end included
    std::string whole;      // what NEXTInPlace gives
    bool asInFile;
  };
  const std::string a = repeat('a', 2500);
  const std::string huge = repeat('h', 3 * 4096 + 7);
  const std::vector<Case> cases = {
      {"CR LF", a + "\r\n", a, true},
      {"exactly a record", repeat('b', 1000) + "\r\n", repeat('b', 1000), true},
      {"LF", a + "\n", a, true},
      {"lone CR inside", a + "\rx\r\n", a + "\rx", true},
      {"tabs before and after the record's end", "\t" + a + "\tz\r\n",
       spaces(8) + a + spaces(8 - (8 + a.size()) % 8) + "z", false},
      {"tabs filling the record", repeat('\t', 200) + "y\r\n", spaces(1600) + "y", false},
      {"ended by Ctrl-Z", a + "\x1a", a, false},
      {"longer than the read buffer", huge + "\r\n", huge, true},
      {"longer than the read buffer, with a tab", "\t" + huge + "\r\n", spaces(8) + huge, false},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer : {kInputBuffer, std::size_t{4096}}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", buffer " << buffer);
      openInput("x\r\n" + c.line + "next\r\n", buffer);
      file_->SET(1);
      std::string_view line;
      ASSERT_EQ(file_->NEXTInPlace(&line), 0);
      ASSERT_EQ(file_->NEXTInPlace(&line), 0);
      EXPECT_EQ(line, c.whole);
      EXPECT_EQ(file_->lineAsInFile(), c.asInFile);
      if (c.asInFile) {
        EXPECT_EQ(file_->lineEnd(), c.line[c.line.size() - 2] == '\r' ? 2 : 1);
      }
      EXPECT_EQ(file_->lineStart(), 4);
      EXPECT_EQ(file_->lineLength(), static_cast<std::int64_t>(c.line.size()));
      if (c.whole.size() > kRec) {
        EXPECT_EQ(rec_.view(), padded(c.whole)) << "the record holds its beginning";
      }
      const std::string copy(line);
      EXPECT_FALSE(file_->EOF_());
      EXPECT_EQ(line, copy) << "EOF_ moved the line";
      ASSERT_EQ(file_->NEXTInPlace(&line), 0);
      EXPECT_EQ(line, "next");
    }
  }
  // A long line the disk will not give whole fails as a line cut off by the disk does.
  for (std::size_t buffer : {kInputBuffer, std::size_t{4096}}) {
    file_ = std::make_unique<LineFile>(rec_, buffer, kOutputBuffer);
    file_->attach(std::make_unique<UnreadableTailFile>(huge + "\r\nnext\r\n", 9000),
                  Access::kReadOnly, Share::kDenyNone);
    file_->SET(1);
    std::string_view line;
    EXPECT_NE(file_->NEXTInPlace(&line), 0);
    EXPECT_EQ(file_->readError(), os::kReadFault);
    EXPECT_TRUE(file_->EOF_());
  }
}

TEST_F(LineFileTest, LinesAcrossTheReadBufferBoundary) {
  // With a 4096-byte buffer, put the special bytes of a line at and around its end, and let
  // long lines be skipped across several refills.
  for (std::size_t at = 4090; at <= 4100; ++at) {
    SCOPED_TRACE(at);
    std::string contents = repeat('x', 50) + "\r\n";
    std::vector<std::string> expect{repeat('x', 50)};
    // Lines of 60 bytes after a first one of 52 bring the contents to 4072 bytes for each value of
    // `at`, which leaves 18 to 28 bytes for the line built below.
    while (contents.size() + 60 < at) {
      contents += repeat('y', 58) + "\r\n";
      expect.push_back(repeat('y', 58));
    }
    // A line whose CR falls on `at`, with a tab and a lone CR before it.
    const std::size_t fillTo = at - contents.size();
    // Appended: g++ 12 at -O2 warns falsely (-Wrestrict) about "literal" + string.
    std::string line = "\t";
    // One tab, fillTo - 3 letters, a lone CR and a "q" make fillTo bytes, so the CR of the line
    // end added next falls on `at`.
    line.append(repeat('z', fillTo > 3 ? fillTo - 3 : 0)).append("\rq");
    line.resize(fillTo, 'w');
    contents += line + "\r\n";
    // The tab stands in the first column and so becomes eight spaces; the lone CR is kept as a
    // character.
    std::string expanded = spaces(8) + line.substr(1);
    expect.push_back(expanded.substr(0, kRec));
    // Then a long line skipped over two refills, and a last one.
    contents += repeat('L', 9000) + "\tM\rN\r\nlast\r\n";
    // The tab, the "M" and the lone CR behind the letters lie in the skipped rest. The lone CR
    // does not end it, so "N" is skipped too and the next record is "last".
    expect.push_back(repeat('L', 1000));
    expect.push_back("last");
    // The reader refills as soon as fewer than 1002 bytes are buffered from the read position on,
    // so the buffer moves while the short lines are still being read, and again within the long
    // one.
    openInput(contents, 4096);
    const std::vector<std::string> got = readAll();
    ASSERT_EQ(got.size(), expect.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], clip(expect[i])) << i;
  }
}

TEST_F(LineFileTest, ReadFailureIsNotTheEndOfTheData) {
  std::string contents;
  for (int i = 0; i < 100; ++i) contents += "line " + std::to_string(i) + "\r\n";
  const auto badFrom = static_cast<std::int64_t>(contents.size() / 2);
  file_ = std::make_unique<LineFile>(rec_, kInputBuffer, kOutputBuffer);
  file_->attach(std::make_unique<UnreadableTailFile>(contents, badFrom), Access::kReadOnly,
                Share::kDenyNone);
  file_->SET(1);
  int err = 0;
  std::int64_t read = 0;
  while ((err = file_->NEXT()) == 0) read = file_->lineStart() + file_->lineLength() - 1;
  EXPECT_LE(read, badFrom);  // no line that reaches into the bad part comes back as read
  EXPECT_EQ(err, os::kReadFault);
}

// --- the oracle -----------------------------------------------------------------------------

// The reading rules, one byte at a time, as plainly as they can be written.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::string data) : data_(std::move(data)) {}

  // As in LineFile, positions count from 1 and 0 means 1; pos_ itself counts from 0.
  void set(std::int64_t position) {
    pos_ = position <= 0 ? 0 : static_cast<std::size_t>(position - 1);
    positioned_ = true;
  }
  bool eof() const {
    return !positioned_ || pos_ >= data_.size() || data_[pos_] == kCtrlZ;
  }
  // Fails in two ways that differ in the record: unpositioned or at the end it stays as it was, at
  // a Ctrl-Z it is emptied first. Both take the position away, so a further call fails too until
  // set().
  int next() {
    if (!positioned_ || pos_ >= data_.size()) {
      positioned_ = false;
      return os::kRecordNotAvailable;
    }
    record_ = spaces(kRec);
    if (data_[pos_] == kCtrlZ) {
      positioned_ = false;
      return os::kRecordNotAvailable;
    }
    std::size_t i = pos_;
    std::size_t stored = 0;
    bool complete = false;
    for (;;) {
      // Line ends are looked for before the test for a full record. A line of exactly 1000
      // characters thus counts as complete, and nothing behind its line end is skipped.
      if (i + 1 < data_.size() && data_[i] == '\r' && data_[i + 1] == '\n') {
        i += 2;
        complete = true;
        break;
      }
      if (i < data_.size() && data_[i] == '\n') {
        i += 1;
        complete = true;
        break;
      }
      if (i >= data_.size() || data_[i] == kCtrlZ || stored == kRec) break;
      if (data_[i] == '\t') {
        // Spaces up to the next multiple of 8, but no further than the record: with 999 stored, 8
        // - 999 % 8 is 1 and so is the room left.
        const std::size_t n = std::min(8 - stored % 8, kRec - stored);
        stored += n;  // the record already holds spaces there
      } else {
        record_[stored++] = data_[i];
      }
      ++i;
    }
    // The line was cut by the record's length, a Ctrl-Z or the end of the data. The rest goes up
    // to and including the first CR LF, LF or Ctrl-Z; a Ctrl-Z that stopped the loop above is
    // therefore stepped over here.
    if (!complete) {
      while (i < data_.size()) {
        if (data_[i] == kCtrlZ || data_[i] == '\n') {
          ++i;
          break;
        }
        if (data_[i] == '\r' && i + 1 < data_.size() && data_[i + 1] == '\n') {
          i += 2;
          break;
        }
        ++i;
      }
    }
    start_ = pos_ + 1;
    // Counts the line end and the skipped rest, so start and length together always lead to the
    // next line.
    length_ = i - pos_;
    pos_ = i;
    return 0;
  }

  const std::string& record() const { return record_; }
  std::size_t start() const { return start_; }
  std::size_t length() const { return length_; }

 private:
  std::string data_;
  std::string record_ = spaces(kRec);
  bool positioned_ = false;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
  std::size_t length_ = 0;
};

TEST_F(LineFileTest, AgreesWithTheReferenceReader) {
  // A fixed seed gives the same inputs in each run, so the input number in the trace is enough to
  // find a failing one again.
  std::mt19937 rng(2024);
  // 0 becomes the least size, 2004; 2005 and 2100 lie just above it, so that refills come often
  // and at many places within a line.
  const std::size_t buffers[] = {0, 2005, 2100, 4096, kInputBuffer};
  // Mostly letters; other control and high bytes must pass through as ordinary characters.
  const std::string kBytes("AAAAAAAAAA \t\r\n\0\x1f\xe9\xa0", 16);
  for (int input = 0; input < 3000; ++input) {
    // Some inputs have short lines, some mostly over-long ones.
    const unsigned lineEndPerMille = std::array<unsigned, 4>{2, 10, 40, 150}[rng() % 4];
    // About one input in three has no Ctrl-Z put in, so that some are read through to the end of
    // the file.
    const unsigned ctrlZPerMille = rng() % 3 == 0 ? 0 : 1;
    std::string data;
    const std::size_t length = rng() % 3000;
    while (data.size() < length) {
      const unsigned r = rng() % 1000;
      // With 40 and 1, for example, r below 40 gives a CR LF, r of 40 a Ctrl-Z and the other 959
      // values a byte of kBytes, which may be a lone CR or LF as well.
      if (r < lineEndPerMille) {
        data += "\r\n";
      } else if (r < lineEndPerMille + ctrlZPerMille) {
        data.push_back(kCtrlZ);
      } else {
        data.push_back(kBytes[rng() % kBytes.size()]);
      }
    }
    const std::size_t buffer = buffers[rng() % std::size(buffers)];
    SCOPED_TRACE(::testing::Message() << "input " << input << ", buffer " << buffer);

    openInput(data, buffer);
    ReferenceReader ref(data);
    // Text that no input contains, so a NEXT that left old characters in the record would show.
    assign(rec_, "before");
    // Reading with an occasional jump, as far as both go, and a step past the end.
    ASSERT_EQ(file_->SET(1), 0);
    ref.set(1);
    for (int step = 0; step < 200; ++step) {
      if (rng() % 20 == 0) {
        // Runs from 0 to two past the size, so it takes in the 0 that means 1, the last byte and
        // positions behind the end.
        const auto at = static_cast<std::int64_t>(rng() % (data.size() + 3));
        file_->SET(at);
        ref.set(at);
      }
      ASSERT_EQ(file_->EOF_(), ref.eof()) << "step " << step;
      if (rng() % 4 == 0) {
        // Lines taken many at a time from the read buffer, as a reader that finds them itself
        // does: each must be the next line of the reference, read as the file holds it.
        const LineFile::PlainRun run = file_->plainRun();
        std::size_t at = 0, last = 0, taken = 0;
        const std::size_t most = rng() % 12;
        // A line may begin only before run.starts: from there its whole window of 1002 bytes is
        // buffered, so end[0] and end[1] can be read even when the line fills the record.
        while (at < run.starts && taken < most) {
          const char* begin = run.bytes + at;
          const char* end = line_end::findSpecial(begin, begin + kRec);
          // A tab, a lone LF or CR, a Ctrl-Z or a line that is too long ends the run; NEXT takes
          // that line in a later step.
          if (end[0] != '\r' || end[1] != '\n') break;
          const auto lineLength = static_cast<std::size_t>(end - begin);
          // The model moves on line by line while the file stays where it is until takePlainRun
          // below, so the two are level again only after that call.
          ASSERT_EQ(ref.next(), 0) << "step " << step;
          ASSERT_EQ(ref.start(), static_cast<std::size_t>(run.offset) + at + 1) << "step " << step;
          ASSERT_EQ(ref.length(), lineLength + 2) << "step " << step;
          ASSERT_EQ(ref.record(), padded(std::string_view(begin, lineLength))) << "step " << step;
          last = at;
          at += lineLength + 2;
          ++taken;
        }
        // takePlainRun needs at least one whole line. When none was taken, neither reader has
        // moved and the step goes on with NEXT.
        if (taken > 0) {
          file_->takePlainRun(at, last);
          ASSERT_EQ(file_->lineStart(), static_cast<std::int64_t>(ref.start())) << step;
          ASSERT_EQ(file_->lineLength(), static_cast<std::int64_t>(ref.length())) << step;
          ASSERT_TRUE(file_->lineAsInFile()) << step;
          continue;
        }
      }
      const int err = file_->NEXT();
      ASSERT_EQ(err, ref.next()) << "step " << step;
      if (err == 0) {
        ASSERT_EQ(file_->lineStart(), static_cast<std::int64_t>(ref.start())) << "step " << step;
        ASSERT_EQ(file_->lineLength(), static_cast<std::int64_t>(ref.length())) << "step " << step;
        ASSERT_EQ(rec_.view(), ref.record()) << "step " << step;
      } else {
        // Both have lost their position now, so there is nothing more to compare for this input.
        ASSERT_TRUE(file_->EOF_());
        break;
      }
    }
  }
}

// --- writing --------------------------------------------------------------------------------

TEST_F(LineFileTest, AddWritesTheClippedRecordAndALineEnd) {
  struct Case {
    const char* name;
    std::string record;
    std::string written;
  };
  // The record is filled with spaces, so spaces at the end of a line cannot be told from the
  // filling and go; tabs stay. A CR LF inside the record is written as it is, and would be read
  // back as two lines.
  const Case cases[] = {
      {"three letters", "xyz", "xyz\r\n"},
      {"spaces only", "", "\r\n"},
      {"leading spaces kept", "  a", "  a\r\n"},
      {"record holding CR LF", "a\r\nb", "a\r\nb\r\n"},
      {"trailing tabs kept", "ab\t\t", "ab\t\t\r\n"},
      {"trailing tab then spaces", "ab\t  ", "ab\t\r\n"},
      {"lone CR and LF kept", "a\rb\nc", "a\rb\nc\r\n"},
      {"full record", repeat('q', 1000), repeat('q', 1000) + "\r\n"},
      {"high bytes", "\xe9\xff", "\xe9\xff\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openOutput();
    assign(rec_, c.record);
    EXPECT_EQ(file_->ADD(), 0);
    // ADD counts the bytes at once, while they are still in the write buffer; the memory file has
    // them only after close().
    EXPECT_EQ(file_->size(), static_cast<std::int64_t>(c.written.size()));
    EXPECT_EQ(file_->close(), 0);
    EXPECT_EQ(mem_->contents(), c.written);
  }
}

TEST_F(LineFileTest, AddOfATextLongerThanTheRecord) {
  // The 2500 letters are larger than the 16-byte buffer and go straight to the file, while their
  // CR LF and the 7 bytes of the next line wait in the buffer. The order must hold across the two
  // ways.
  openOutput({}, 16);
  const std::string text = repeat('t', 2500);
  EXPECT_EQ(file_->ADD(text + "   "), 0);
  EXPECT_EQ(file_->ADD("short"), 0);
  EXPECT_EQ(file_->flush(), 0);
  EXPECT_EQ(mem_->contents(), text + "\r\nshort\r\n");
  EXPECT_EQ(file_->size(), static_cast<std::int64_t>(text.size() + 9));
}

// A text of several lines, some ended by LF alone, written with CR LF for each of those and
// its CR LF kept, wherever the parts and the pieces of a long line divide it; with room in
// the buffer, and through a buffer too small for a line.
TEST_F(LineFileTest, AddWithCrLfEndsEveryLineAsAddDoes) {
  struct Case {
    const char* what;
    // ADDPartWithCrLf for all but the last; the middle part of each holds no LF.
    std::vector<std::vector<std::string>> pieces;
    std::string written;
  };
  const std::string longLine = repeat('g', 3000);
  const std::vector<Case> cases = {
      {"LF alone", {{"a\nb", "", "\nc"}}, "a\r\nb\r\nc\r\n"},
      {"CR LF kept", {{"a\r\nb\nc", "", ""}}, "a\r\nb\r\nc\r\n"},
      {"a lone CR is a character", {{"a\rb\nc\r", "", ""}}, "a\rb\r\nc\r\r\n"},
      {"CR and LF in two parts", {{"a\r", "", "\nb"}}, "a\r\nb\r\n"},
      {"numbers between, and lines of every length",
       {{"x" + repeat('a', 31) + "\n" + repeat('b', 32) + "\n" + repeat('c', 33) + "\r\n\n", "123",
         repeat('d', 15) + "\n" + repeat('e', 16) + "\n"}},
       "x" + repeat('a', 31) + "\r\n" + repeat('b', 32) + "\r\n" + repeat('c', 33) + "\r\n\r\n123" +
           repeat('d', 15) + "\r\n" + repeat('e', 16) + "\r\n\r\n"},
      {"CR and LF in two pieces", {{"a\r", "", ""}, {"\nb", "", ""}}, "a\r\nb\r\n"},
      {"an empty first line", {{"\nx", "", ""}}, "\r\nx\r\n"},
      {"a text of a line end alone", {{"\n", "", ""}}, "\r\n\r\n"},
      {"empty lines", {{"a\n\n\r\n\nb", "", ""}}, "a\r\n\r\n\r\n\r\nb\r\n"},
      {"trailing spaces of the last line go", {{"a  \nb  ", "12", "  "}}, "a  \r\nb  12\r\n"},
      {"a long line in pieces", {{longLine, "", ""}, {"\n" + longLine, "7", "\nz"}},
       longLine + "\r\n" + longLine + "7\r\nz\r\n"},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer : {std::size_t{16}, kOutputBuffer, std::size_t{1} << 16}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", buffer " << buffer);
      openOutput({}, buffer);
      ASSERT_EQ(file_->ADD("before"), 0);
      // Each part with the bytes after it that may be read, which are not its own.
      std::vector<std::string> held;
      auto part = [&held](const std::string& text) {
        held.push_back(text + repeat('\n', LineFile::kCrLfReach));
        return std::string_view(held.back()).substr(0, text.size());
      };
      held.reserve(3 * c.pieces.size());
      for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const auto& p = c.pieces[i];
        const std::string_view a = part(p[0]), b = p[1], z = part(p[2]);
        if (i + 1 < c.pieces.size()) {
          ASSERT_EQ(file_->ADDPartWithCrLf(a, b, z), 0);
        } else {
          ASSERT_EQ(file_->ADDWithCrLf(a, b, z), 0);
        }
      }
      ASSERT_EQ(file_->ADD("after"), 0);
      ASSERT_EQ(file_->flush(), 0);
      const std::string want = "before\r\n" + c.written + "after\r\n";
      EXPECT_EQ(mem_->contents(), want);
      EXPECT_EQ(file_->size(), static_cast<std::int64_t>(want.size()));
    }
  }
}

TEST_F(LineFileTest, AddsAppendToWhatIsThereInOrder) {
  // With 1 a line end alone exceeds the buffer, with 7 some lines fit and others do not, and with
  // 2000 many lines go out together.
  for (std::size_t buffer : {std::size_t{1}, std::size_t{7}, kOutputBuffer}) {
    SCOPED_TRACE(buffer);
    openOutput("old\r\n", buffer);
    std::string expect = "old\r\n";
    for (int i = 0; i < 300; ++i) {
      const std::string line = repeat(static_cast<char>('a' + i % 26), i % 40);
      assign(rec_, line);
      ASSERT_EQ(file_->ADD(), 0);
      expect += line + "\r\n";
    }
    EXPECT_EQ(file_->size(), static_cast<std::int64_t>(expect.size()));
    EXPECT_EQ(file_->close(), 0);
    EXPECT_EQ(mem_->contents(), expect);
  }
}

TEST_F(LineFileTest, ReadsSeeEarlierAdds) {
  openOutput("first\r\n");
  file_->ADD("second");
  file_->ADD("third");
  // The two lines are still buffered here. The read side writes them out before it looks at the
  // file.
  const std::vector<std::string> lines = readAll();
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third"}));
  // The position stayed at the old end, so the new line is found there without another SET.
  file_->ADD("fourth");
  EXPECT_FALSE(file_->EOF_());
  EXPECT_EQ(file_->NEXT(), 0);
  EXPECT_EQ(rec_.view(), padded("fourth"));
}

TEST_F(LineFileTest, WritingNeedsWriteAccess) {
  // Access is checked before sharing, so EMPTY answers kAccessDenied in both rounds.
  for (Share share : {Share::kDenyNone, Share::kDenyWrite}) {
    open("keep\r\n", Access::kReadOnly, share, kInputBuffer, kOutputBuffer);
    assign(rec_, "new");
    EXPECT_EQ(file_->ADD(), os::kAccessDenied);
    EXPECT_EQ(file_->errorCode(), os::kAccessDenied);
    EXPECT_EQ(file_->ADD("text"), os::kAccessDenied);
    EXPECT_EQ(file_->EMPTY(), os::kAccessDenied);
    EXPECT_EQ(file_->size(), 6);
    EXPECT_EQ(file_->close(), 0);
    EXPECT_EQ(mem_->contents(), "keep\r\n");
  }
}

TEST_F(LineFileTest, EmptyNeedsOthersKeptFromWriting) {
  open("keep\r\n", Access::kReadWrite, Share::kDenyNone, kInputBuffer, kOutputBuffer);
  EXPECT_EQ(file_->EMPTY(), os::kExclusiveAccessRequired);
  EXPECT_EQ(file_->errorCode(), os::kExclusiveAccessRequired);
  EXPECT_EQ(file_->close(), 0);
  EXPECT_EQ(mem_->contents(), "keep\r\n");

  openOutput("old contents\r\n");
  EXPECT_EQ(file_->EMPTY(), 0);
  EXPECT_EQ(file_->size(), 0);
  file_->SET(1);
  EXPECT_TRUE(file_->EOF_());  // the old bytes are gone for the file, even before they are cut
  file_->ADD("fresh");
  EXPECT_EQ(file_->close(), 0);
  EXPECT_EQ(mem_->contents(), "fresh\r\n");
}

// EMPTY writes the new contents over the old ones: whatever the sizes, the file ends up
// holding exactly what was added since, once flushed or closed.
TEST_F(LineFileTest, EmptyThenAddLeavesExactlyTheNewLines) {
  const struct {
    const char* old;
    std::vector<std::string> lines;
    const char* after;
  } cases[] = {
      {"", {"a"}, "a\r\n"},
      {"a much longer old content\r\nwith two lines\r\n", {"x", "y"}, "x\r\ny\r\n"},
      {"ab\r\n", {"a longer new line", "and one more"}, "a longer new line\r\nand one more\r\n"},
      {"old\r\n", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old);
    openOutput(c.old);
    ASSERT_EQ(file_->EMPTY(), 0);
    for (const auto& line : c.lines) ASSERT_EQ(file_->ADD(line), 0);
    // flush() writes the new lines from offset 0 and then cuts the file where they end, which is
    // what removes the longer old contents.
    EXPECT_EQ(file_->flush(), 0);
    EXPECT_EQ(mem_->contents(), c.after);
    // Read back through the file, then more lines at its new end.
    file_->SET(1);
    for (const auto& line : c.lines) {
      ASSERT_EQ(file_->NEXT(), 0);
      EXPECT_EQ(file_->record().clipped(), line);
    }
    EXPECT_TRUE(file_->EOF_());
    // The rewriting ended with the flush, so this line is appended behind the new ones and not
    // written over them.
    ASSERT_EQ(file_->ADD("end"), 0);
    EXPECT_EQ(file_->close(), 0);
    EXPECT_EQ(mem_->contents(), std::string(c.after) + "end\r\n");
  }
}

// A write that fails half way through an EMPTY: the file keeps the new lines that did arrive
// and none of the old contents behind them.
TEST_F(LineFileTest, FailedRewriteKeepsNoOldTail) {
  class FillingFile : public os::MemoryFile {
   public:
    using MemoryFile::MemoryFile;
    int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
      // Room for 8 bytes counted from the start of the file. truncate is not limited, so the old
      // tail can still be cut off after a failure.
      if (static_cast<std::size_t>(offset) + n > 8) return os::kDiskFull;
      return MemoryFile::writeAt(offset, data, n);
    }
  };
  // Longer than what gets written, so an old tail would show. The test needs EMPTY to write in
  // place through writeAt, the one call limited here.
  auto disk = std::make_shared<FillingFile>(std::string(40, 'o'));
  LineFile::Record record;
  LineFile out(record, 0, 4);  // every line goes out on its own
  out.attach(std::make_unique<SharedFile>(disk), Access::kReadWrite, Share::kDenyWrite);
  ASSERT_EQ(out.EMPTY(), 0);
  EXPECT_EQ(out.ADD("new"), 0);
  // "new" and its CR LF have gone out as bytes 0 to 4. These five letters exceed the 4-byte buffer
  // and are written directly at offset 5; 5 + 5 is more than 8, so this call already reports the
  // full disk.
  EXPECT_EQ(out.ADD("lines"), os::kDiskFull);
  EXPECT_EQ(out.close(), os::kDiskFull);
  EXPECT_EQ(disk->contents(), "new\r\n");
}

TEST_F(LineFileTest, EmptyDropsWhatWasStillBuffered) {
  openOutput("old\r\n");
  file_->ADD("gone");
  // EMPTY discards the write buffer, so "gone" reaches neither the old contents nor the new ones.
  EXPECT_EQ(file_->EMPTY(), 0);
  file_->ADD("kept");
  EXPECT_EQ(file_->close(), 0);
  EXPECT_EQ(mem_->contents(), "kept\r\n");
}

// A file rewritten through a replacement goes out a buffer at a time while the next one
// fills: every line arrives in order, a read in between sees all of them, and a disk that
// fills up midway is told, with the system's error behind it, by the close, which leaves the
// old file as it was.
TEST_F(LineFileTest, ReplacementWrittenWhileTheNextBufferFills) {
  class Disk : public os::MemoryFile {
   public:
    Disk(std::string contents, std::size_t room) : MemoryFile(std::move(contents)), room_(room) {}
    int append(const char* data, std::size_t n) override {
      if (written_ + n > room_) return os::noteSystemError(os::kDiskFull, ENOSPC);
      written_ += n;
      return MemoryFile::append(data, n);
    }
    int createReplacement(std::unique_ptr<os::File>* out) override {
      *out = std::make_unique<Disk>(std::string(), room_);
      return os::kNoError;
    }

   private:
    std::size_t room_;
    std::size_t written_ = 0;
  };
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back("line " + std::to_string(i));
    expected += lines.back() + "\r\n";
  }
  for (const std::size_t room : {expected.size(), expected.size() / 2}) {
    SCOPED_TRACE(room);
    auto owned = std::make_unique<Disk>("old\r\n", room);
    const std::unique_ptr<os::MemoryFile> disk = owned->share();
    LineFile out(rec_, kInputBuffer, 64);
    out.attach(std::move(owned), Access::kReadWrite, Share::kDenyWrite);
    ASSERT_EQ(out.EMPTY(), 0);
    for (const std::string& line : lines) out.ADD(line);
    if (room < expected.size()) {
      EXPECT_EQ(out.close(), os::kDiskFull);
      EXPECT_EQ(os::systemErrorBehind(os::kDiskFull), ENOSPC);
      EXPECT_EQ(disk->contents(), "old\r\n");
      continue;
    }
    ASSERT_EQ(out.SET(1), 0);
    std::size_t read = 0;
    while (!out.EOF_() && read < lines.size()) {
      ASSERT_EQ(out.NEXT(), 0);
      EXPECT_EQ(clip(rec_), lines[read]);
      ++read;
    }
    EXPECT_EQ(read, lines.size());
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(disk->contents(), expected);
  }
}

TEST_F(LineFileTest, RecordOperationsOnAClosedFile) {
  // Never attached, so there is no file behind it: the operations return an error, EOF_ is true,
  // and closing counts as success.
  LineFile closed(rec_, kInputBuffer, kOutputBuffer);
  EXPECT_FALSE(closed.isOpen());
  EXPECT_EQ(closed.SET(1), os::kFileNotOpen);
  EXPECT_TRUE(closed.EOF_());
  EXPECT_EQ(closed.NEXT(), os::kFileNotOpen);
  EXPECT_EQ(closed.ADD(), os::kFileNotOpen);
  EXPECT_EQ(closed.EMPTY(), os::kFileNotOpen);
  EXPECT_EQ(closed.close(), 0);
}

// --- write failures are never lost ----------------------------------------------------------

TEST_F(LineFileTest, WriteFailureReportedByFlush) {
  openOutput();
  EXPECT_EQ(file_->ADD("buffered"), 0);
  mem_->failWritesWith(os::kDiskFull);
  EXPECT_EQ(file_->flush(), os::kDiskFull);
  EXPECT_EQ(file_->errorCode(), os::kDiskFull);
  mem_->failWritesWith(0);
  // The line is lost, so the error stays until the file is emptied or closed.
  EXPECT_EQ(file_->ADD("later"), os::kDiskFull);
  // The buffer is empty by now; the kept error is what flush() returns, and close() after it.
  EXPECT_EQ(file_->flush(), os::kDiskFull);
  EXPECT_EQ(file_->close(), os::kDiskFull);
}

TEST_F(LineFileTest, WriteFailureReportedByClose) {
  openOutput("old\r\n");
  EXPECT_EQ(file_->ADD("one"), 0);
  EXPECT_EQ(file_->ADD("two"), 0);
  mem_->failWritesWith(os::kWriteFault);
  // Both lines were waiting in the buffer, so the one write that fails loses both, and this is the
  // first call that can tell.
  EXPECT_EQ(file_->close(), os::kWriteFault);
  EXPECT_FALSE(file_->isOpen());
  EXPECT_EQ(mem_->contents(), "old\r\n");
}

TEST_F(LineFileTest, WriteFailureReportedByTheAddThatMeetsIt) {
  openOutput({}, 16);
  EXPECT_EQ(file_->ADD("0123456789"), 0);  // 12 bytes, buffered
  mem_->failWritesWith(os::kDiskFull);
  // Twelve bytes wait and eight more would make 20 of 16, so the waiting line has to be written
  // first; its failure is reported by this ADD.
  EXPECT_EQ(file_->ADD("abcdef"), os::kDiskFull);  // does not fit: the buffer must go out
  EXPECT_EQ(file_->errorCode(), os::kDiskFull);
  // Fails with the kept error, without another attempt to write.
  EXPECT_EQ(file_->ADD(repeat('x', 40)), os::kDiskFull);
  EXPECT_EQ(file_->close(), os::kDiskFull);
}

TEST_F(LineFileTest, FailureOfTheFinalFlushIsReported) {
  // Everything reached the file, but handing it to the disk fails.
  openOutput({}, 1);
  EXPECT_EQ(file_->ADD("x"), 0);
  EXPECT_EQ(mem_->contents(), "x\r\n");
  mem_->failWritesWith(os::kWriteFault);
  EXPECT_EQ(file_->flush(), os::kWriteFault);
  mem_->failWritesWith(0);
  // The error came from flushing the file and not from a write, so it was not kept: no line is
  // lost, and close() flushes again.
  EXPECT_EQ(file_->close(), 0);
}

TEST_F(LineFileTest, EmptyStartsOverAfterAWriteFailure) {
  openOutput();
  file_->ADD("lost");
  mem_->failWritesWith(os::kDiskFull);
  EXPECT_EQ(file_->flush(), os::kDiskFull);
  mem_->failWritesWith(0);
  // The lost line belonged to contents that are now dropped, so EMPTY clears the kept write error
  // and ADD works again.
  EXPECT_EQ(file_->EMPTY(), 0);
  EXPECT_EQ(file_->ADD("again"), 0);
  EXPECT_EQ(file_->close(), 0);
  EXPECT_EQ(mem_->contents(), "again\r\n");
}

// --- a line file over a disk file -----------------------------------------------------------

class LineFileOnDiskTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  testing::ScratchFolder folder_{"velto-linefile"};
};

TEST_F(LineFileOnDiskTest, LineFileOnDisk) {
  using testing::readFile;
  using testing::writeFile;
  writeFile(path("in.txa"), "[PROGRAM]\r\na\tb\r\n\x1a");
  LineFile::Record rec;
  LineFile input(rec, 1024000, 2000);
  std::unique_ptr<os::File> file;
  ASSERT_EQ(os::openFile(path("in.txa"), Access::kReadOnly, Share::kDenyNone, &file), os::kNoError);
  // LineFile judges by the access and sharing given here and does not ask the file, so they must
  // match those it was opened with.
  input.attach(std::move(file), Access::kReadOnly, Share::kDenyNone);
  EXPECT_EQ(input.SET(1), 0);
  EXPECT_EQ(input.NEXT(), 0);
  EXPECT_EQ(clip(rec), "[PROGRAM]");
  EXPECT_EQ(input.NEXT(), 0);
  EXPECT_EQ(clip(rec), "a       b");
  // One byte is left, the Ctrl-Z, and it ends the data.
  EXPECT_TRUE(input.EOF_());
  EXPECT_EQ(input.close(), 0);

  writeFile(path("OUTPUT.TXD"), "old\r\n");
  LineFile output(rec, 1024000, 2000);
  ASSERT_EQ(os::openFile(path("OUTPUT.TXD"), Access::kReadWrite, Share::kDenyWrite, &file),
            os::kNoError);
  output.attach(std::move(file), Access::kReadWrite, Share::kDenyWrite);
  EXPECT_EQ(output.size(), 5);
  EXPECT_EQ(output.EMPTY(), 0);
  for (int i = 0; i < 1000; ++i) {
    assign(rec, "line " + std::to_string(i));
    ASSERT_EQ(output.ADD(), 0);
  }
  EXPECT_EQ(output.close(), 0);
  // Read only after close(): if EMPTY wrote to a replacement, the new contents take this name only
  // then.
  const std::string written = readFile(path("OUTPUT.TXD"));
  EXPECT_EQ(written.substr(0, 16), "line 0\r\nline 1\r\n");
  // size() keeps its last value after the close.
  EXPECT_EQ(written.size(), static_cast<std::size_t>(output.size()));
  EXPECT_EQ(written.substr(written.size() - 10), "line 999\r\n");
}


// A large input on the disk is read ahead, a buffer at a time, while the one before is read:
// the lines (CR LF and LF alone, tabs, lines longer than the record, lines across the
// buffers' ends) come as from the same bytes in memory, read in order, again after a jump
// back, and when the file is cut short on the disk midway.
TEST_F(LineFileOnDiskTest, LargeInputReadAhead) {
  std::string bytes;
  std::mt19937 random(7);
  for (int i = 0; bytes.size() < (std::size_t{3} << 20); ++i) {
    std::string line = "GLO:Line" + std::to_string(i) + std::string(random() % 90, 'x');
    if (i % 17 == 0) line += "\tafter a tab";
    if (i % 1013 == 0) line += std::string(1500 + random() % 3000, 'y');
    bytes += line + (i % 3 == 0 ? "\n" : "\r\n");
  }
  testing::writeFile(path("large.txa"), bytes);
  constexpr std::size_t kBuffer = std::size_t{256} << 10;

  // Every line from `from` on, as NEXTInPlace gives it, up to `most` of them.
  auto lines = [](LineFile& in, std::int64_t from, std::size_t most) {
    std::vector<std::string> out;
    EXPECT_EQ(in.SET(from), 0);
    while (!in.EOF_() && out.size() < most) {
      std::string_view line;
      if (in.NEXTInPlace(&line) != 0) break;
      out.emplace_back(line);
    }
    return out;
  };
  LineFile::Record memoryRec;
  LineFile memory(memoryRec, kBuffer, 2000);
  memory.attach(std::make_unique<os::MemoryFile>(bytes), Access::kReadOnly, Share::kDenyNone);
  const std::vector<std::string> expected = lines(memory, 1, SIZE_MAX);
  ASSERT_GT(expected.size(), 30000u);

  LineFile::Record rec;
  LineFile disk(rec, kBuffer, 2000);
  std::unique_ptr<os::File> file;
  ASSERT_EQ(os::openFile(path("large.txa"), Access::kReadOnly, Share::kDenyNone, &file), 0);
  disk.attach(std::move(file), Access::kReadOnly, Share::kDenyNone);
  EXPECT_EQ(lines(disk, 1, SIZE_MAX), expected);
  // Half way, then back to the start: what was read ahead for the first pass is no use.
  const std::size_t half = expected.size() / 2;
  EXPECT_EQ(lines(disk, 1, half), std::vector<std::string>(expected.begin(), expected.begin() + half));
  EXPECT_EQ(lines(disk, 1, SIZE_MAX), expected);

  // Cut to a third after the first lines: the lines up to the cut, none twice, then the end.
  ASSERT_EQ(disk.SET(1), 0);
  std::string_view first;
  ASSERT_EQ(disk.NEXTInPlace(&first), 0);
  std::filesystem::resize_file(path("large.txa"), bytes.size() / 3);
  std::size_t read = 1;
  for (std::string_view line; !disk.EOF_() && read <= expected.size(); ++read) {
    if (disk.NEXTInPlace(&line) != 0) break;
    ASSERT_EQ(line, std::string_view(expected[read]).substr(0, line.size())) << read;
  }
  EXPECT_TRUE(disk.EOF_());
  EXPECT_LT(read, expected.size() / 2);
  EXPECT_EQ(disk.close(), 0);
}

// An input that cannot be read past some point, or that is cut short on the disk while it is
// read: the reader stops there, with no crash and no byte read twice.
TEST(LineFileFaults, InputFailingOrShrinkingWhileRead) {
  const std::string kExport =
      "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
      "GLO:Contador             LONG\r\n!!> IDENT(12)\r\n"
      "GLO:Nombre STRING(60)\r\n!!> IDENT(40)\r\n[PROMPTS]\r\n";
  class FailingDisk : public os::MemoryFile {
   public:
    using MemoryFile::MemoryFile;
    int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
      *got = 0;
      // The first three lines end at offset 35, so the limit of 40 falls inside "[DATA]", before
      // its last character. That line must not come back as a shorter one.
      if (offset >= 40) return os::kReadFault;
      return MemoryFile::readAt(offset, buffer, std::min<std::size_t>(n, 40 - offset), got);
    }
  };
  LineFile::Record rec;
  LineFile in(rec, 0, 2000);
  in.attach(std::make_unique<FailingDisk>(kExport), Access::kReadOnly, Share::kDenyNone);
  in.SET(1);
  std::vector<std::string> lines;
  // The failed NEXT takes the position away, which makes EOF_ true and ends the loop; the count is
  // only a stop in case it does not.
  while (!in.EOF_() && lines.size() < 100) {
    if (in.NEXT() == 0) lines.emplace_back(rec.clipped());
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[PROGRAM]");
  EXPECT_EQ(lines[1], "[COMMON]");
  EXPECT_EQ(lines[2], "FROM ABC ABC");
  EXPECT_LE(lines.size(), 5u);

  // The same on a real file, truncated by someone else after the first line was read.
  testing::ScratchFolder dir("velto-linefile");
  const std::filesystem::path p = dir / "in.txa";
  testing::writeFile(p, kExport + std::string(5000, 'x') + "\r\nlast\r\n");
  std::unique_ptr<os::File> f;
  ASSERT_EQ(os::openFile(p.string(), Access::kReadOnly, Share::kDenyNone, &f), 0);
  LineFile real(rec, 0, 2000);
  real.attach(std::move(f), Access::kReadOnly, Share::kDenyNone);
  real.SET(1);
  ASSERT_EQ(real.NEXT(), 0);
  // Cuts the file one byte into its second line. Lines already in the read buffer may still be
  // read; a later read that brings nothing makes LineFile lower its size, and the data ends there.
  std::filesystem::resize_file(p, 12);
  int reads = 0;
  while (!real.EOF_() && reads < 100) {
    real.NEXT();
    ++reads;
  }
  EXPECT_TRUE(real.EOF_());
  EXPECT_LT(reads, 100);
}

}  // namespace
}  // namespace velto
