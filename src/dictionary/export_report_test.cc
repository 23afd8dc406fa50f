#include "dictionary/export_report.h"

#include <gtest/gtest.h>

#include "dictionary/VELTOBC0.h"
#include "os/os_file.h"

namespace velto {
namespace {

// Each failure names the file it concerns: OUTPUT.TXD for a write, the application export
// for its texts, the application export without the moved declarations for its own; a success
// is no report at all.
TEST(ExportReport, NamesTheFileEachFailureConcerns) {
  const struct {
    ExportResult::Failure failure;
    FileMessage message;
    const char* names;
  } cases[] = {
      {ExportResult::Failure::kWrite, FileMessage::kWriteError, "result.txd"},
      {ExportResult::Failure::kSourceRead, FileMessage::kReadError, "app.txa"},
      {ExportResult::Failure::kSourceChanged, FileMessage::kChanged, "app.txa"},
      // The application export without the moved declarations, by the name it was given.
      {ExportResult::Failure::kApplicationWrite, FileMessage::kWriteError, "moved.txa"},
      {ExportResult::Failure::kApplicationLeftOld, FileMessage::kLeftAsItWas, "moved.txa"},
  };
  SetArchivoTXAName([] { return std::string("app.txa"); });
  SetOutputName("result.txd");
  DctInit();
  Access_ArchivoTXA->UseFile(UseType::kInitialize);
  Access_Output->UseFile(UseType::kInitialize);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    const std::optional<ExportReport> report =
        reportOf({c.failure, os::kReadFault, "moved.txa"});
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->message, c.message);
    EXPECT_EQ(report->fileName, c.names);
    EXPECT_EQ(report->errorCode, os::kReadFault);
  }
  EXPECT_FALSE(reportOf({}).has_value());
  DctKill();
  SetArchivoTXAName(nullptr);
  SetOutputName("");

  // Without the dictionary's managers, the names the files have by default.
  const std::optional<ExportReport> write = reportOf({ExportResult::Failure::kWrite, 5, ""});
  ASSERT_TRUE(write.has_value());
  EXPECT_EQ(write->fileName, "OUTPUT.TXD");
  EXPECT_EQ(reportOf({ExportResult::Failure::kSourceRead, 5, ""})->fileName, "");
}

}  // namespace
}  // namespace velto
