/*
 * Turns an export's result into the message to show, choosing it by the kind of failure and
 * passing on the file name and error code unchanged.
 */
#include "dictionary/export_report.h"

namespace velto {

std::optional<ExportReport> reportOf(const ExportResult& result) {
  const auto report = [&result](FileMessage message) {
    return ExportReport{message, result.fileName, result.errorCode};
  };
  // A new kind of failure needs its case here, or it would end at nullopt and count as success.
  switch (result.failure) {
    case ExportResult::Failure::kNone:
      break;
    case ExportResult::Failure::kWrite:
    case ExportResult::Failure::kApplicationWrite:
      return report(FileMessage::kWriteError);
    case ExportResult::Failure::kSourceRead:
      return report(FileMessage::kReadError);
    case ExportResult::Failure::kSourceChanged:
      return report(FileMessage::kChanged);
    case ExportResult::Failure::kApplicationLeftOld:
      return report(FileMessage::kLeftAsItWas);
  }
  return std::nullopt;
}

}  // namespace velto
