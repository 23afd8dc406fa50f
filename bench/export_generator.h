// Application text exports of any size for measuring the conversion: the sections around the
// program's global data, then `declarations` global declarations with their screen and report
// control lines, a declaration line and an attribute line, optionally one group of
// `giantLines` fields that forms a single item. Laid out as Clarion 6 writes an export
// (IDENT attributes, [PROMPTS] after the data), or with `recent` as later versions do: the date
// of the last change in the program's common part, GUID attributes, one declaration in ten a
// QUEUE of three members with its END, the program's [EMBED] right after the data. With
// `shuffled` the numbers the labels carry come in a fixed random order.
// With `plainGlobals`, that many of the globals have plain labels (no prefix); with `uses`,
// `procedures` procedures follow, with embedded code of `codeLines` lines each and a window,
// that use those globals `uses` times in all, as the code of a real application does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velto::bench {

struct ExportShape {
  std::int64_t declarations = 1000;
  std::int64_t giantLines = 0;  // 0: no giant item
  bool recent = false;
  std::int64_t plainGlobals = 0;
  std::int64_t uses = 0;
  std::int64_t procedures = 100;
  std::int64_t codeLines = 250;
  // The declarations' numbers (in their labels) in a fixed random order, not in file order:
  // a list sorted by label then stands in no order of the file.
  bool shuffled = false;
};

// Hands the export to `sink` in pieces of a few tens of kilobytes, so that a file of any size
// needs no more memory than that.
void GenerateExport(const ExportShape& shape, const std::function<void(std::string_view)>& sink);

// The whole export as one string, for exports that fit in memory.
std::string GenerateExport(const ExportShape& shape);

}  // namespace velto::bench
