/*
 * Follows an export result through to what the user is shown: reportOf turns a result into a
 * message, a file name and an error code, or into nothing for a success, and ThrowFile makes a box
 * of those three. The second test runs the chain on memory files. Globals are extracted from a
 * small source into a queue and written to an output that refuses the writing, and the error code
 * that comes back is fed into the report.
 */
#include "dictionary/export_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/extraction.h"
#include "os/os_file.h"
#include "ui/message_box_testing.h"

namespace velto {
namespace {

// Each failure is told by its message, naming the file the result names with the result's
// error; a success is no report at all.
TEST(ExportReport, EachFailureItsMessage) {
  const struct {
    ExportResult::Failure failure;
    FileMessage message;
  } cases[] = {
      {ExportResult::Failure::kWrite, FileMessage::kWriteError},
      {ExportResult::Failure::kSourceRead, FileMessage::kReadError},
      {ExportResult::Failure::kSourceChanged, FileMessage::kChanged},
      {ExportResult::Failure::kApplicationWrite, FileMessage::kWriteError},
      {ExportResult::Failure::kApplicationLeftOld, FileMessage::kLeftAsItWas},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    // The code is kReadFault for each kind of failure, so the message has to come from the kind:
    // kWrite with a read fault still gives kWriteError.
    const std::optional<ExportReport> report = reportOf({c.failure, os::kReadFault, "x.txa", {}});
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->message, c.message);
    EXPECT_EQ(report->fileName, "x.txa");
    EXPECT_EQ(report->errorCode, os::kReadFault);
  }
  EXPECT_FALSE(reportOf({}).has_value());
}

// An export on a file it cannot change: the result says why, the file keeps its contents, and
// the report of that result is the "File Write Error" notice.
TEST(ExportReport, WriterOnAFileItCannotChange) {
  const struct {
    const char* what;
    os::Access access;
    // 0 lets writes through, so in the read-only row only the access can cause the failure.
    int failWrites;
    int expected;
    std::string_view error;
  } cases[] = {
      {"read-only", os::Access::kReadOnly, 0, os::kAccessDenied, "Access Denied (5)"},
      {"disk full", os::Access::kReadWrite, os::kDiskFull, os::kDiskFull, "Disk Full (112)"},
  };
  GlobalErrors.Init(GlobalErrorStatus);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LineFile::Record rec;
    LineFile in(rec, 0, 2000);
    in.attach(std::make_unique<os::MemoryFile>(
                  "[PROGRAM]\r\n[COMMON]\r\nFROM ABC ABC\r\n[DATA]\r\n"
                  "GLO:Contador             LONG\r\n!!> IDENT(12)\r\n"
                  "GLO:Nombre STRING(60)\r\n!!> IDENT(40)\r\n[PROMPTS]\r\n"),
              os::Access::kReadOnly, os::Share::kDenyNone);
    MiQueue queue;
    ScanState state;
    ExtractGlobals(in, queue, state);
    ASSERT_EQ(queue.itemCount(), 2);
    // Positions in the queue count from 1, so the last one is itemCount() itself.
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) queue.setTransAt(i, "SI");

    auto file = std::make_unique<os::MemoryFile>("kept\r\n");
    // Taken before the move below leaves `file` null; the kept bytes are checked through it.
    os::MemoryFile* mem = file.get();
    mem->failWritesWith(c.failWrites);
    LineFile out(rec, 0, 2000);
    out.attach(std::move(file), c.access, os::Share::kDenyWrite, "OUTPUT.TXD");
    std::int32_t INDICE = 0;
    const WriteResult written = WriteDictionary(out, queue, INDICE, 3);
    EXPECT_EQ(written.errorCode, c.expected);
    EXPECT_FALSE(written.sourceFailed);
    EXPECT_EQ(mem->contents(), "kept\r\n");
    // Set up before ThrowFile, so that the box is recorded in `shown`.
    testing::RecordingBoxes boxes;
    const std::optional<ExportReport> report =
        reportOf({ExportResult::Failure::kWrite, written.errorCode, out.name(), {}});
    ASSERT_TRUE(report.has_value());
    GlobalErrors.ThrowFile(report->message, report->fileName, report->errorCode);
    // Exactly one box is expected, title and text joined by "|"; the disk full row ends in "Error:
    // Disk Full (112).".
    EXPECT_EQ(boxes.shown,
              std::vector<std::string>{"File Write Error|File OUTPUT.TXD could not be written.  "
                                       "Error: " + std::string(c.error) + "."});
  }
}

}  // namespace
}  // namespace velto
