#include "convert/extraction.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace velto {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kProgram = "[PROGRAM]"sv;
constexpr std::string_view kCommon = "[COMMON]"sv;
constexpr std::string_view kFrom = "FROM ABC ABC"sv;
constexpr std::string_view kData = "[DATA]"sv;
constexpr std::string_view kPrompts = "[PROMPTS]"sv;
constexpr std::string_view kIdent = "IDENT("sv;
constexpr std::string_view kLineBreak = "\r\n"sv;
constexpr std::string_view kNoName = "????"sv;
constexpr std::size_t kKeptPrefix = 10;  // what stays of a renumbered line before its number

// Whether the line equals a literal that has no trailing spaces: once the line is clipped,
// padding no longer matters and the texts must be identical, which a length test mostly
// settles at once. This runs for every line of the export.
inline bool is(const LineFile::Record& line, std::string_view literal) {
  return line.clipped() == literal;
}

// Whether "IDENT(" occurs in the line. It holds no space, so it can only occur before the
// line's dirty mark.
bool holdsIdent(const LineFile::Record& line) {
  const char* p = line.data();
  const char* const end = p + line.dirtyLength();
  while (end - p >= static_cast<std::ptrdiff_t>(kIdent.size())) {
    const std::size_t starts = static_cast<std::size_t>(end - p) - (kIdent.size() - 1);
    p = static_cast<const char*>(std::memchr(p, 'I', starts));
    if (!p) return false;
    if (p[1] == 'D' && p[2] == 'E' && p[3] == 'N' && p[4] == 'T' && p[5] == '(') return true;
    ++p;
  }
  return false;
}

// Replaces the number of an IDENT( line: its first ten characters, the new number, then the
// line again from its first ")" (from its start when it has none), cut to the record.
void renumber(LineFile::Record& line, std::int32_t number,
              char (&scratch)[LineFile::kRecordLength]) {
  const std::string_view all = line.view();
  const std::size_t close = find(")"sv, line);
  std::size_t n = 0;
  std::memcpy(scratch, all.data(), kKeptPrefix);
  n += kKeptPrefix;
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;
  const std::size_t d = static_cast<std::size_t>(end - digits);
  std::memcpy(scratch + n, digits, d);
  n += d;
  // The tail runs to the end of the record; past the dirty mark it is spaces only, which the
  // assignment pads back in, so it is enough to copy up to the mark.
  const std::size_t from = close == 0 ? 0 : close - 1;
  const std::size_t dirty = line.dirtyLength();
  if (dirty > from) {
    const std::size_t tail = std::min(dirty - from, LineFile::kRecordLength - n);
    std::memmove(scratch + n, all.data() + from, tail);
    n += tail;
  }
  line.assign(std::string_view(scratch, n));
}

}  // namespace

void ExtractGlobals(LineFile& ArchivoTXA, MiQueue& queue, ScanState& state, Redisplay redisplay) {
  LineFile::Record& TXA_DATO = ArchivoTXA.record();
  char scratch[LineFile::kRecordLength];

  state.FIN = 0;
  state.dataFound = false;
  queue.clearItems();
  ArchivoTXA.SET(1);

  while (!ArchivoTXA.EOF_()) {
    // A header line that fails its test is consumed: the search goes on after it.
    ArchivoTXA.NEXT();
    if (!is(TXA_DATO, kProgram)) continue;
    ArchivoTXA.NEXT();
    if (!is(TXA_DATO, kCommon)) continue;
    ArchivoTXA.NEXT();
    if (!is(TXA_DATO, kFrom)) continue;
    ArchivoTXA.NEXT();
    state.IDENTS = 3;
    if (!is(TXA_DATO, kData)) continue;
    state.dataFound = true;

    queue.MIQ_EXTRADATA.clear();
    queue.MIQ_VARIABLE.assign(kNoName);
    state.PRIMERO = 1;

    while (!ArchivoTXA.EOF_()) {
      ArchivoTXA.NEXT();
      if (is(TXA_DATO, kPrompts)) {
        state.FIN = 1;
        break;
      }

      if (holdsIdent(TXA_DATO)) {
        renumber(TXA_DATO, state.IDENTS, scratch);
        state.IDENTS = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.IDENTS) + 1u);
      }

      redisplay();

      // The item's text is built in place: each line without its trailing spaces, CR LF
      // between lines. An item is never cut, however long.
      const std::string_view line = TXA_DATO.clipped();
      LongText& text = queue.MIQ_EXTRADATA;
      if (state.PRIMERO == 1) {
        state.PRIMERO = 0;
        text.assign(line.data(), line.size());
      } else {
        text.resize(clip(text).size());
        text.append(kLineBreak);
        text.append(line);
      }

      const char first = TXA_DATO.data()[0];
      if (first == '!' && TXA_DATO.data()[1] == '!') {
        queue.appendItem();
        state.PRIMERO = 1;
        text.clear();
        queue.MIQ_VARIABLE.assign(kNoName);
      }

      if (first != '!') queue.MIQ_VARIABLE.assign(line);
    }
    if (state.FIN == 1) break;
    // Otherwise the file has ended; the search's own end test stops it.
  }

  redisplay();
}

}  // namespace velto
