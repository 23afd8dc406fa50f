#include "convert/application_export.h"

#include <algorithm>
#include <string_view>

#include "convert/declaration_judging.h"
#include "text/line_end.h"
#include "text/place_check.h"

namespace velto {

Leaving DeclarationsLeavingApplication(MiQueue& queue, const MarkedVerdicts& verdicts) {
  Leaving leaving;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!queue.isMarked(i) || !verdicts.leavesApplicationAt(i)) continue;
    leaving.positions.push_back(i);
    if (verdicts.formAt(i) == LabelForm::kPlain) leaving.renamed.emplace_back(queue.labelAt(i));
  }
  return leaving;
}

std::vector<ByteRange> StretchesLeftOut(std::vector<ByteRange> declarations,
                                        const grammar::DataSection& data) {
  auto byStart = [](const ByteRange& a, const ByteRange& b) { return a.at < b.at; };
  if (!std::is_sorted(declarations.begin(), declarations.end(), byStart)) {
    std::sort(declarations.begin(), declarations.end(), byStart);
  }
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

ApplicationPlan PlanApplication(MiQueue& queue, os::File& source, const grammar::DataSection& data,
                                const MarkedVerdicts& verdicts) {
  ApplicationPlan plan;
  plan.leaving = DeclarationsLeavingApplication(queue, verdicts);
  std::vector<ByteRange> moved;
  moved.reserve(plan.leaving.positions.size());
  for (std::int32_t position : plan.leaving.positions) moved.push_back(queue.spanAt(position));
  plan.leftOut = StretchesLeftOut(std::move(moved), data);
  plan.renaming = RenameUses(source, plan.leaving.renamed, plan.leftOut, data.program);
  return plan;
}

namespace {

bool endsALine(char byte) { return byte == line_end::kLF || byte == line_end::kCtrlZ; }

}  // namespace

CopyResult CopyWithout(os::File& source, const std::vector<ByteRange>& leftOut,
                       ReplacementFile& to, const UseRenaming* renaming) {
  return CopyWithout(source, leftOut, renaming,
                     [&to](std::string_view bytes) { return to.append(bytes); });
}

CopyResult CopyWithout(os::File& source, const std::vector<ByteRange>& leftOut,
                       const UseRenaming* renaming,
                       const std::function<int(std::string_view)>& append) {
  CopyResult result;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<char> buffer(kPiece);
  const std::int64_t size = source.size();
  auto gone = leftOut.begin();
  const bool renamed = renaming && renaming->read;
  static const std::vector<std::int64_t> kNone;
  const std::vector<std::int64_t>& inserts = renamed ? renaming->insertAt : kNone;
  auto insert = inserts.begin();
  // The renaming found its uses in the bytes it read: these must be the same.
  PlaceCheck check;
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
    if (renamed) check.add(buffer.data(), got);
    const std::int64_t end = at + static_cast<std::int64_t>(got);
    auto byteBefore = [&](std::int64_t offset) {
      return offset == at ? before : buffer[static_cast<std::size_t>(offset - at - 1)];
    };
    auto bytes = [&](std::int64_t from, std::int64_t to) {
      return std::string_view(buffer.data() + (from - at), static_cast<std::size_t>(to - from));
    };
    std::int64_t from = at;  // the first byte of the piece not yet copied or left out
    while (from < end && !result.failed()) {
      while (gone != leftOut.end() && gone->end <= from) ++gone;
      const std::int64_t keepEnd = gone == leftOut.end() ? end : std::min(gone->at, end);
      if (keepEnd > from) {
        // Up to the next use, then the prefix before it.
        const std::int64_t next = insert != inserts.end() && *insert < keepEnd ? *insert : keepEnd;
        if (next > from) result.writeError = append(bytes(from, next));
        if (next < keepEnd && !result.writeError) {
          result.writeError = append(kRenamePrefix);
          ++insert;
        }
        from = next;
        continue;
      }
      // Inside a stretch left out: its first and last bytes are looked at where they are. A
      // line ends with its LF, or with a Ctrl-Z in it (the reader takes what follows as the
      // next line), or with the file.
      if (from == gone->at && !endsALine(byteBefore(from))) result.changed = true;
      const std::int64_t goneEnd = std::min(gone->end, end);
      if (goneEnd == gone->end && goneEnd != size &&
          !endsALine(buffer[static_cast<std::size_t>(goneEnd - at - 1)])) {
        result.changed = true;
      }
      while (insert != inserts.end() && *insert < goneEnd) ++insert;  // none is found there
      from = goneEnd;
    }
    before = buffer[got - 1];
    at = end;
  }
  // A stretch beyond the end: the file was cut since.
  for (auto it = gone; !result.failed() && it != leftOut.end(); ++it) {
    if (it->end > size) result.changed = true;
  }
  if (renamed && !result.failed() &&
      (size != renaming->size || check.whole() != renaming->check || insert != inserts.end())) {
    result.changed = true;
  }
  return result;
}

}  // namespace velto
