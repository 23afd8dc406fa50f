// Application text exports of any size for measuring the conversion: the sections around the
// program's global data, then `declarations` global declarations with their screen and report
// control lines, a declaration line and an attribute line, optionally one group of
// `giantLines` fields that forms a single item.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velto::bench {

struct ExportShape {
  std::int64_t declarations = 1000;
  std::int64_t giantLines = 0;  // 0: no giant item
};

// Hands the export to `sink` in pieces of a few tens of kilobytes, so that a file of any size
// needs no more memory than that.
void GenerateExport(const ExportShape& shape, const std::function<void(std::string_view)>& sink);

// The whole export as one string, for exports that fit in memory.
std::string GenerateExport(const ExportShape& shape);

}  // namespace velto::bench
