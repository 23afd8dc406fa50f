// make_export: writes a large application text export for measuring txa2txd.
//   make_export [--declarations N] [--giant LINES] [--recent] [--shuffled]
//               [--plain N --uses N [--procedures N] [--code-lines N]] -o FILE
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export_generator.h"

namespace {
constexpr const char* kUsage =
    "usage: make_export [--declarations N] [--giant LINES] [--recent] [--shuffled]\n"
    "                   [--plain N --uses N [--procedures N] [--code-lines N]] -o FILE\n";
}  // namespace

// Exit codes: 0 when the file was written, 1 when opening, writing or closing it failed, 2 for a
// wrong command line. An option that needs a value but stands last fails its `i + 1 < argc` test
// and ends in the usage text.
int main(int argc, char** argv) {
  velto::bench::ExportShape shape;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--declarations" && i + 1 < argc) {
      // atoll gives 0 for text that does not begin with a number.
      shape.declarations = std::atoll(argv[++i]);
    } else if (a == "--giant" && i + 1 < argc) {
      shape.giantLines = std::atoll(argv[++i]);
    } else if (a == "--recent") {
      shape.recent = true;
    } else if (a == "--shuffled") {
      shape.shuffled = true;
    } else if (a == "--plain" && i + 1 < argc) {
      shape.plainGlobals = std::atoll(argv[++i]);
    } else if (a == "--uses" && i + 1 < argc) {
      shape.uses = std::atoll(argv[++i]);
    } else if (a == "--procedures" && i + 1 < argc) {
      shape.procedures = std::atoll(argv[++i]);
    } else if (a == "--code-lines" && i + 1 < argc) {
      shape.codeLines = std::atoll(argv[++i]);
    } else if (a == "-o" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  // Binary, because the lines already end in CR LF; text mode on Windows would add a second CR.
  std::FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) {
    std::perror(out.c_str());
    return 1;
  }
  bool ok = true;
  velto::bench::GenerateExport(shape, [&](std::string_view piece) {
    // The generator cannot be stopped from here, so after the first failed write the remaining
    // pieces are dropped.
    if (ok && std::fwrite(piece.data(), 1, piece.size(), f) != piece.size()) ok = false;
  });
  // Closing writes out what stdio still buffers, so a full disk may show only here.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::perror(out.c_str());
    return 1;
  }
  return 0;
}
