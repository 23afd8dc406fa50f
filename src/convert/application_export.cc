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
  auto copy = [&](std::int64_t from, std::int64_t end) {
    while (from < end && !result.failed()) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::int64_t>(end - from, kPiece));
      std::size_t got = 0;
      if (int err = source.readAt(from, buffer.data(), want, &got)) {
        result.readError = err;
      } else if (got == 0) {
        result.readError = os::kReadFault;  // the file shrank under us
      } else {
        result.writeError = to.append(std::string_view(buffer.data(), got));
        from += static_cast<std::int64_t>(got);
      }
    }
  };
  std::int64_t at = 0;
  for (const ByteRange& r : leftOut) {
    copy(at, std::min(r.at, size));
    at = std::max(at, r.end);
  }
  copy(at, size);
  return result;
}

}  // namespace velto
