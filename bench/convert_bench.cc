// The line reader, the scan, the writer and the renaming of uses on generated exports held in
// memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/application_export.h"
#include "convert/dictionary_writer.h"
#include "convert/extraction.h"
#include "convert/use_renaming.h"
#include "export_generator.h"
#include "os/os_file.h"
#include "text/line_file.h"

namespace velto {
namespace {

constexpr std::size_t kReadBuffer = 2000 * 512;  // as the input is declared

// Exports are made once per shape and kept for every run.
const std::string& exportOf(std::int64_t declarations, std::int64_t giantLines) {
  static std::string small, giant;
  // The cache is keyed only on whether giantLines is zero; the counts themselves are not compared.
  // A call such as (500, 0) after (100000, 0) would get the 100,000 declarations back, so a new
  // size needs its own string.
  std::string& s = giantLines ? giant : small;
  // An empty string means not generated yet: the generator writes its fixed section lines for any
  // shape, so a finished export is never empty.
  if (s.empty()) s = bench::GenerateExport({declarations, giantLines});
  return s;
}

std::int64_t linesIn(const std::string& s) {
  std::int64_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// A file that holds what it is given without keeping it, as a fast disk would.
class NullFile : public os::File {
 public:
  std::int64_t size() override { return size_; }
  int readAt(std::int64_t, char*, std::size_t, std::size_t* got) override {
    *got = 0;
    return 0;
  }
  int append(const char*, std::size_t n) override {
    size_ += static_cast<std::int64_t>(n);
    return 0;
  }
  int writeAt(std::int64_t offset, const char*, std::size_t n) override {
    // Grows only when the write ends past the end: with 100 bytes, 20 at offset 90 give 110, while
    // 20 at offset 10 leave 100.
    size_ = std::max(size_, offset + static_cast<std::int64_t>(n));
    return 0;
  }
  int truncate(std::int64_t size) override {
    size_ = std::min(size_, size);
    return 0;
  }
  int flush() override { return 0; }

 private:
  std::int64_t size_ = 0;
};

void BM_LineReader(benchmark::State& state) {
  const std::string& data = exportOf(100000, 0);
  LineFile::Record record;
  LineFile file(record, kReadBuffer, 2000);
  file.attach(std::make_unique<os::MemoryFile>(data), os::Access::kReadOnly, os::Share::kDenyNone);
  for (auto _ : state) {
    // Back to the first record for each iteration; otherwise the second would start at the end of
    // the file and time nothing.
    file.SET(1);
    while (!file.EOF_()) file.NEXT();
    benchmark::DoNotOptimize(record.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
  state.SetItemsProcessed(state.iterations() * linesIn(data));
}
BENCHMARK(BM_LineReader)->Unit(benchmark::kMillisecond);

// Small items (arg 0) against one item of 100,000 lines (arg 1): items/s are lines per second,
// which must not drop for the giant item.
void BM_Scan(benchmark::State& state) {
  const bool giant = state.range(0) != 0;
  // Each small declaration takes seven lines, so that export has about 700,000 lines and the giant
  // one about 100,000. Compare the rates, not the times per iteration.
  const std::string& data = giant ? exportOf(0, 100000) : exportOf(100000, 0);
  LineFile::Record record;
  LineFile file(record, kReadBuffer, 2000);
  file.attach(std::make_unique<os::MemoryFile>(data), os::Access::kReadOnly, os::Share::kDenyNone);
  MiQueue queue;
  ScanState scan;
  for (auto _ : state) {
    ExtractGlobals(file, queue, scan);
    benchmark::DoNotOptimize(queue.itemCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
  state.SetItemsProcessed(state.iterations() * linesIn(data));
  state.SetLabel(giant ? "one item of 100000 lines" : "100000 declarations");
}
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Counts a redisplay the way a window that coalesces its painting would: almost nothing.
void BM_ScanWithRedisplay(benchmark::State& state) {
  const std::string& data = exportOf(100000, 0);
  LineFile::Record record;
  LineFile file(record, kReadBuffer, 2000);
  file.attach(std::make_unique<os::MemoryFile>(data), os::Access::kReadOnly, os::Share::kDenyNone);
  MiQueue queue;
  ScanState scan;
  std::int64_t calls = 0;
  auto count = [&calls] { ++calls; };
  for (auto _ : state) ExtractGlobals(file, queue, scan, Redisplay(count));
  // Keeps the counter observable, so the compiler cannot drop the increments made in the callback.
  benchmark::DoNotOptimize(calls);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_ScanWithRedisplay)->Unit(benchmark::kMillisecond);

void BM_Writer(benchmark::State& state) {
  const bool giant = state.range(0) != 0;
  const std::string& data = giant ? exportOf(0, 100000) : exportOf(100000, 0);
  LineFile::Record in, out;
  LineFile txa(in, kReadBuffer, 2000);
  txa.attach(std::make_unique<os::MemoryFile>(data), os::Access::kReadOnly, os::Share::kDenyNone);
  MiQueue queue;
  ScanState scan;
  // Scanned once, before the timed loop, so that only the writing is measured.
  ExtractGlobals(txa, queue, scan);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    // Entries count from 1. Each is fetched into the queue's own fields, marked there and stored
    // back; an entry without the "SI" mark is left out of the export.
    queue.fetchItem(i);
    queue.MIQ_TRANS.assign("SI");
    queue.storeItem();
  }
  LineFile output(out, 64 * 1024, 64 * 1024);
  auto sink = std::make_unique<NullFile>();
  // Taken before the move: output owns the file from then on, and this pointer is valid only while
  // it does.
  NullFile* file = sink.get();
  output.attach(std::move(sink), os::Access::kReadWrite, os::Share::kDenyWrite);
  std::int32_t INDICE = 0;
  for (auto _ : state) {
    if (WriteDictionary(output, queue, INDICE, scan.IDENTS).failed()) state.SkipWithError("write failed");
  }
  // size() is the length left by the last run, here multiplied by the number of runs. This holds
  // because WriteDictionary replaces the old contents instead of adding to them.
  state.SetBytesProcessed(state.iterations() * file->size());
  state.SetLabel(giant ? "one item of 100000 lines" : "100000 declarations");
}
BENCHMARK(BM_Writer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The renaming of the uses of plain globals on a real-sized export: 1.3 MB, 40 of its 80
// globals without a prefix, used 2,000 times in the code of 100 procedures. Arg 1: the copy
// into OUTPUT.TXA that follows, with the prefixes put in.
void BM_RenameUses(benchmark::State& state) {
  static const std::string data = [] {
    bench::ExportShape shape;
    shape.declarations = 80;
    shape.plainGlobals = 40;
    shape.uses = 2000;
    shape.procedures = 100;
    shape.codeLines = 330;
    return bench::GenerateExport(shape);
  }();
  LineFile::Record record;
  LineFile txa(record, kReadBuffer, 2000);
  txa.attach(std::make_unique<os::MemoryFile>(data), os::Access::kReadOnly, os::Share::kDenyNone);
  MiQueue queue;
  ScanState scan;
  ExtractGlobals(txa, queue, scan);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) queue.setTransAt(i, "SI");
  os::File& file = *txa.osFile();
  std::size_t uses = 0;
  std::string out;
  // What the move does once the dictionary is written: which globals leave, the renaming,
  // and (arg 1) OUTPUT.TXA made.
  for (auto _ : state) {
    const ApplicationPlan plan = PlanApplication(queue, file, scan.data);
    uses = plan.renaming.insertAt.size();
    if (state.range(0) != 0) {
      out.clear();
      CopyWithout(file, plan.leftOut, &plan.renaming, [&out](std::string_view bytes) {
        out.append(bytes);
        return 0;
      });
    }
  }
  if (uses != 2000) state.SkipWithError("not the 2,000 uses");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
  state.SetLabel(state.range(0) ? "renaming and copy" : "renaming");
}
BENCHMARK(BM_RenameUses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto

BENCHMARK_MAIN();
