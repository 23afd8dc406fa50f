/*
 * Turns the outcome of an export into the message, file name and error code to show, or into
 * nothing on success.
 */
#include "dictionary/export_report.h"

#include "dictionary/VELTOBC0.h"

namespace velto {

std::optional<ExportReport> reportOf(const ExportResult& result) {
  const auto output = [] { return Access_Output ? Access_Output->GetName() : "OUTPUT.TXD"; };
  const auto input = [] { return Access_ArchivoTXA ? Access_ArchivoTXA->GetName() : ""; };
  // There is no default case, so a compiler can warn about a failure kind left out; such a value
  // would end at nullopt and pass for success.
  switch (result.failure) {
    case ExportResult::Failure::kNone:
      break;
    case ExportResult::Failure::kWrite:
      return ExportReport{FileMessage::kWriteError, output(), result.errorCode};
    case ExportResult::Failure::kSourceRead:
      return ExportReport{FileMessage::kReadError, input(), result.errorCode};
    case ExportResult::Failure::kSourceChanged:
      return ExportReport{FileMessage::kChanged, input(), result.errorCode};
    // This file has no manager to ask, so its name travels in the result.
    case ExportResult::Failure::kApplicationWrite:
      return ExportReport{FileMessage::kWriteError, result.applicationName, result.errorCode};
    case ExportResult::Failure::kApplicationLeftOld:
      return ExportReport{FileMessage::kLeftAsItWas, result.applicationName, result.errorCode};
  }
  return std::nullopt;
}

}  // namespace velto
