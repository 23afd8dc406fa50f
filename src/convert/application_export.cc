#include "convert/application_export.h"

#include <algorithm>
#include <string_view>

#include "convert/field_names.h"

namespace velto {

std::vector<std::int32_t> DeclarationsLeavingApplication(MiQueue& queue) {
  std::vector<bool> typeFinding(static_cast<std::size_t>(queue.itemCount()) + 1, false);
  ForEachJudgedEntry(queue, [&typeFinding](const JudgedEntry& e) {
    if (e.hasTypeFinding()) typeFinding[static_cast<std::size_t>(e.position)] = true;
  });
  std::vector<std::int32_t> leaving;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (queue.transAt(i) != "SI" || typeFinding[static_cast<std::size_t>(i)]) continue;
    if (PlaceField(queue.labelAt(i)).nameKept()) leaving.push_back(i);
  }
  return leaving;
}

std::vector<ByteRange> StretchesLeftOut(std::vector<ByteRange> declarations,
                                        const DataSection& data) {
  std::sort(declarations.begin(), declarations.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.at < b.at; });
  std::vector<ByteRange> out;
  for (const ByteRange& r : declarations) {
    if (r.end <= r.at) continue;
    if (!out.empty() && r.at <= out.back().end) {
      out.back().end = std::max(out.back().end, r.end);
    } else {
      out.push_back(r);
    }
  }
  if (data.found() && out.size() == 1 && out[0].at == data.line.end && out[0].end == data.end) {
    out[0].at = data.line.at;
  }
  return out;
}

CopyResult CopyWithout(os::File& source, const std::vector<ByteRange>& leftOut,
                       ReplacementFile& to) {
  CopyResult result;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<char> buffer(kPiece);
  const std::int64_t size = source.size();
  auto gone = leftOut.begin();
  char before = '\n';  // the byte before the piece: a file begins as after a line end
  // The file is read whole, the stretches left out too: each must begin and end where a line
  // does, or the file is no longer the one they were found in.
  for (std::int64_t at = 0; at < size && !result.failed();) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - at, kPiece));
    std::size_t got = 0;
    if (int err = source.readAt(at, buffer.data(), want, &got)) {
      result.readError = err;
      break;
    }
    if (got == 0) {
      result.readError = os::kFileChanged;  // it shrank under us
      break;
    }
    const std::int64_t end = at + static_cast<std::int64_t>(got);
    auto byteBefore = [&](std::int64_t offset) {
      return offset == at ? before : buffer[static_cast<std::size_t>(offset - at - 1)];
    };
    std::int64_t from = at;  // the first byte of the piece not yet copied or left out
    while (from < end && !result.failed()) {
      while (gone != leftOut.end() && gone->end <= from) ++gone;
      const std::int64_t keepEnd = gone == leftOut.end() ? end : std::min(gone->at, end);
      if (keepEnd > from) {
        result.writeError = to.append(std::string_view(
            buffer.data() + (from - at), static_cast<std::size_t>(keepEnd - from)));
        from = keepEnd;
        continue;
      }
      // Inside a stretch left out: its first and last bytes are looked at where they are.
      if (from == gone->at && byteBefore(from) != '\n') result.changed = true;
      const std::int64_t goneEnd = std::min(gone->end, end);
      if (goneEnd == gone->end && buffer[static_cast<std::size_t>(goneEnd - at - 1)] != '\n') {
        result.changed = true;
      }
      from = goneEnd;
    }
    before = buffer[got - 1];
    at = end;
  }
  // A stretch beyond the end: the file was cut since.
  for (auto it = gone; !result.failed() && it != leftOut.end(); ++it) {
    if (it->end > size) result.changed = true;
  }
  return result;
}

}  // namespace velto
