#include "convert/dictionary_writer.h"

#include <string_view>

#include "platform/error_class.h"

namespace velto {

namespace {

using namespace std::string_view_literals;

// The dates are part of the format our users' tools expect: every export carries them.
constexpr std::string_view kOpening[] = {
    "[DICTIONARY]"sv,
    "VERSION '1.0'"sv,
    "CREATED '28 MAR 2013' ' 1:58:26PM'"sv,
    "MODIFIED '28 MAR 2013' ' 1:59:26PM'"sv,
    ""sv,
    "[FILES]"sv,
    ""sv,
    "globales FILE,DRIVER('TOPSPEED'),PRE(GLO),CREATE,THREAD"sv,
    "!!> IDENT(2),USAGE(Global)"sv,
    "Record                   RECORD"sv,
};
constexpr std::string_view kClosing[] = {
    "                                      END"sv,  // the record
    "                                  END"sv,      // the file
};

int addFixed(LineFile& Output, std::string_view text) {
  Output.record().assign(text);
  return Output.ADD();
}

}  // namespace

int WriteDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE) {
  if (int err = Output.EMPTY()) return err;
  for (std::string_view text : kOpening) {
    if (int err = addFixed(Output, text)) return err;
  }

  const std::int32_t n = queue.itemCount();
  for (INDICE = 1; INDICE <= n; ++INDICE) {
    queue.fetchItem(INDICE);
    if (equals(queue.MIQ_TRANS, "SI"sv)) {
      // Written whole: an entry longer than the record keeps every one of its lines.
      if (int err = Output.ADD(queue.MIQ_EXTRADATA)) return err;
    }
  }

  for (std::string_view text : kClosing) {
    if (int err = addFixed(Output, text)) return err;
  }
  // Writes are buffered: only now do we know they reached the file.
  return Output.flush();
}

void ReportWriteFailure(std::string_view fileName, int errorCode) {
  GlobalErrors.ThrowFile(FileMessage::kWriteError, fileName, errorCode);
}

}  // namespace velto
