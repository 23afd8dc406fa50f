// Reads a whole file through LineFile and holds every record against a plain byte-by-byte
// reading of the same bytes: the buffered reader must give the same records, consume every
// byte exactly once (the lines tile the file up to its end or up to a Ctrl-Z that starts a
// line), and never put more than a record's length or a line end (CR LF, lone LF) into a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "os/os_file.h"
#include "text/line_file.h"

namespace velto::fuzz {

struct PlainLine {
  std::string text;  // what the record holds before its padding
  std::size_t next;  // offset of the first byte after the line
};

// One line read the simple way, at `pos`, which is before the end and not at a Ctrl-Z: into a
// record of `length` characters (NEXT's), or whole (NEXTInPlace's).
inline PlainLine plainLine(std::string_view bytes, std::size_t pos,
                           std::size_t kLength = LineFile::kRecordLength) {
  std::string rec;
  std::size_t i = pos;
  bool complete = false;
  while (rec.size() < kLength && i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      i += 2;
      complete = true;
      break;
    }
    if (c == '\n') {
      i += 1;
      complete = true;
      break;
    }
    if (c == 26) break;
    if (c == '\t') {
      const std::size_t spaces = 8 - rec.size() % 8;
      rec.append(std::min(spaces, kLength - rec.size()), ' ');
    } else {
      rec.push_back(c);
    }
    ++i;
  }
  if (!complete) {
    while (i < bytes.size()) {
      if (bytes[i] == 26 || bytes[i] == '\n') {
        ++i;
        break;
      }
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        i += 2;
        break;
      }
      ++i;
    }
  }
  return {rec, i};
}

// Reads `bytes` with a read buffer of `readBuffer` bytes; returns the number of records.
inline std::size_t checkReader(std::string_view bytes, std::size_t readBuffer) {
  LineFile::Record record;
  LineFile file(record, readBuffer, 2000);
  file.attach(std::make_unique<os::MemoryFile>(std::string(bytes)), os::Access::kReadOnly,
              os::Share::kDenyNone);
  FUZZ_CHECK(file.EOF_(), "an unpositioned file must be at its end");
  FUZZ_CHECK(file.NEXT() == os::kRecordNotAvailable, "NEXT before SET must fail");
  FUZZ_CHECK(file.SET(1) == 0, "SET failed");

  std::size_t pos = 0;
  std::size_t records = 0;
  while (!file.EOF_()) {
    FUZZ_CHECK(pos < bytes.size() && bytes[pos] != 26, "EOF false at offset %zu of %zu", pos,
               bytes.size());
    const int err = file.NEXT();
    FUZZ_CHECK(err == 0, "NEXT failed with %d at offset %zu", err, pos);
    const PlainLine want = plainLine(bytes, pos);
    FUZZ_CHECK(file.lineStart() == static_cast<std::int64_t>(pos) + 1,
               "line %zu starts at %lld, the previous ended at %zu", records,
               static_cast<long long>(file.lineStart()), pos + 1);
    FUZZ_CHECK(file.lineLength() == static_cast<std::int64_t>(want.next - pos),
               "line %zu at offset %zu: length %lld, expected %zu", records, pos,
               static_cast<long long>(file.lineLength()), want.next - pos);
    const std::string_view got = record.view();
    FUZZ_CHECK(got.size() == LineFile::kRecordLength, "record of %zu characters", got.size());
    FUZZ_CHECK(got.find('\n') == std::string_view::npos, "record %zu holds a line end", records);
    FUZZ_CHECK(got.substr(0, want.text.size()) == want.text &&
                   got.find_first_not_of(' ', want.text.size()) == std::string_view::npos,
               "record %zu at offset %zu differs from a plain reading", records, pos);
    pos = want.next;
    ++records;
  }
  FUZZ_CHECK(pos == bytes.size() || bytes[pos] == 26,
             "reading stopped at offset %zu of %zu, not at a Ctrl-Z", pos, bytes.size());
  // Past the end: fails, leaves the record alone and stays at the end.
  const std::string last(record.view());
  FUZZ_CHECK(file.NEXT() == os::kRecordNotAvailable, "NEXT past the end must fail");
  if (pos == bytes.size()) FUZZ_CHECK(record.view() == last, "a failed NEXT changed the record");
  FUZZ_CHECK(file.EOF_(), "EOF must stay true after a failed NEXT");
  return records;
}

// Takes lines from the file's plain run, as a reader going through many at a time does: each
// line that begins in the run and has CR LF or a lone LF before any special byte within the
// record's length, at most `most` of them. They must be the plain reading's lines, and the file must
// then stand after them as NEXTInPlace would have left it. Returns how many were taken.
inline std::size_t takeFromRun(LineFile& file, std::string_view bytes, std::size_t& pos,
                               std::size_t most) {
  const LineFile::PlainRun run = file.plainRun();
  if (run.starts == 0) return 0;
  FUZZ_CHECK(run.offset == static_cast<std::int64_t>(pos), "run at %lld, reading at %zu",
             static_cast<long long>(run.offset), pos);
  FUZZ_CHECK(pos + run.starts <= bytes.size(), "run past the end of the file");
  std::size_t at = 0;
  std::size_t last = 0;
  std::size_t taken = 0;
  std::size_t lastEnd = 0;
  while (at < run.starts && taken < most) {
    const char* begin = run.bytes + at;
    const char* end = line_end::findSpecial(begin, begin + LineFile::kRecordLength);
    if (end[0] != '\n' && (end[0] != '\r' || end[1] != '\n')) break;
    const std::size_t lineEnd = end[0] == '\n' ? 1 : 2;
    const std::size_t length = static_cast<std::size_t>(end - begin);
    const PlainLine want = plainLine(bytes, pos + at);
    FUZZ_CHECK(want.text == std::string_view(begin, length) &&
                   want.next == pos + at + length + lineEnd,
               "run line at offset %zu differs from a plain reading", pos + at);
    last = at;
    lastEnd = lineEnd;
    at += length + lineEnd;
    ++taken;
  }
  if (taken == 0) return 0;
  file.takePlainRun(at, last);
  FUZZ_CHECK(file.lineStart() == static_cast<std::int64_t>(pos + last) + 1 &&
                 file.lineLength() == static_cast<std::int64_t>(at - last) && file.lineAsInFile() &&
                 file.lineEnd() == static_cast<int>(lastEnd),
             "after a run the file does not describe its last line");
  pos += at;
  return taken;
}

// Reads `bytes` again with NEXTInPlace: the same lines, but whole however long, each either
// viewed where the file holds it (and then exactly those bytes) or put into the record (one
// that fits it) or the file's scratch; a line viewed in place
// stays readable across EOF_. With `runs`, stretches of lines are taken from the file's plain
// run in between, and the reading must go on as before. Returns the number of records.
inline std::size_t checkInPlaceReader(std::string_view bytes, std::size_t readBuffer,
                                      bool runs = false) {
  LineFile::Record record;
  LineFile file(record, readBuffer, 2000);
  file.attach(std::make_unique<os::MemoryFile>(std::string(bytes)), os::Access::kReadOnly,
              os::Share::kDenyNone);
  file.SET(1);
  std::size_t pos = 0;
  std::size_t records = 0;
  while (!file.EOF_()) {
    if (runs) {
      // Runs of every length, from a single line to as many as the buffer holds.
      const std::size_t most = records % 7 == 3 ? static_cast<std::size_t>(-1) : records % 5;
      records += takeFromRun(file, bytes, pos, most);
      if (file.EOF_()) break;
    }
    const PlainLine want = plainLine(bytes, pos, std::string::npos);
    std::string_view line;
    FUZZ_CHECK(file.NEXTInPlace(&line) == 0, "NEXTInPlace failed at offset %zu", pos);
    const bool inPlace = line.data() != record.data();
    const std::string copy(line);
    FUZZ_CHECK(copy == want.text, "line %zu at offset %zu differs from a plain reading", records,
               pos);
    if (copy.size() > LineFile::kRecordLength) {
      FUZZ_CHECK(record.view() == std::string_view(copy).substr(0, LineFile::kRecordLength),
                 "line %zu: the record does not hold the long line's beginning", records);
    } else if (inPlace) {
      FUZZ_CHECK(file.lineAsInFile(), "line %zu viewed in place but not as in the file", records);
    }
    if (file.lineAsInFile()) {
      const std::size_t start = static_cast<std::size_t>(file.lineStart() - 1);
      const auto end = static_cast<std::size_t>(file.lineEnd());
      const std::size_t length = static_cast<std::size_t>(file.lineLength()) - end;
      FUZZ_CHECK(bytes.substr(start, length) == want.text &&
                     bytes.substr(start + length, end) == std::string_view("\r\n").substr(2 - end),
                 "line %zu is said to be as in the file but is not", records);
    }
    (void)file.EOF_();
    FUZZ_CHECK(std::string_view(line) == copy, "EOF_ moved a line viewed in place");
    pos = want.next;
    ++records;
  }
  return records;
}

}  // namespace velto::fuzz
