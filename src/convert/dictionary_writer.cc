#include "convert/dictionary_writer.h"

#include <memory>
#include <string>
#include <string_view>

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

// Why the list could not give a text back: its source changed or could not be read.
int sourceFailure(MiQueue& queue) {
  const int err = queue.sourceStatus();
  return err ? err : os::kReadFault;
}

int writeDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE, bool& sourceFailed) {
  // Texts the list reads again from the export must still be the ones it was made from;
  // otherwise OUTPUT.TXD stays as it is.
  sourceFailed = true;
  queue.forgetSourceReads();  // what the window read for itself may be older than the file
  if (int err = queue.sourceStatus()) return err;
  // Every marked entry the list holds as a copy is read again where it was read from, as the
  // others are when their texts are: a changed declaration is told whatever the export's line
  // ends.
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (queue.transAt(i) != "SI"sv) continue;
    if (int err = queue.recheckAt(i)) return err;
  }
  // Writing over that export itself would take the texts from under the list.
  if (os::File* target = Output.osFile(); target && queue.sourceIs(*target)) {
    if (!queue.copySourceTexts()) {
      const int err = queue.sourceStatus();
      return err ? err : os::kNotEnoughMemory;
    }
  }

  sourceFailed = false;
  if (int err = Output.EMPTY()) return err;
  for (std::string_view text : kOpening) {
    if (int err = addFixed(Output, text)) return err;
  }

  const std::int32_t n = queue.itemCount();
  MiQueue::TextParts text;
  for (INDICE = 1; INDICE <= n; ++INDICE) {
    // Only a marked entry's text is needed; it goes from the list to the file without
    // passing through the item buffer. (The mark is 2 characters: equal to "SI" once padded
    // only when it is "SI".)
    if (queue.transAt(INDICE) != "SI"sv) continue;
    // Written whole: an entry longer than the record keeps every one of its lines. A long
    // one kept by place comes in pieces, the last of which ends the line.
    std::uint64_t from = 0;
    do {
      if (!queue.textPartsAt(INDICE, text, from)) {
        sourceFailed = true;
        return sourceFailure(queue);
      }
      const int err = text.more ? Output.ADDPart(text.head, text.digits(), text.tail)
                                : Output.ADD(text.head, text.digits(), text.tail);
      if (err) return err;
      from = text.next;
    } while (text.more);
  }
  // The export changed while it was being copied: what was written cannot be trusted.
  if (int err = queue.sourceStatus()) {
    sourceFailed = true;
    return err;
  }

  for (std::string_view closing : kClosing) {
    if (int err = addFixed(Output, closing)) return err;
  }
  // Writes are buffered: only now do we know they reached the file.
  return Output.flush();
}

}  // namespace

WriteResult WriteDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE) {
  WriteResult result;
  result.errorCode = writeDictionary(Output, queue, INDICE, result.sourceFailed);
  if (!result.errorCode) result.sourceFailed = false;
  return result;
}

namespace {

ExportResult failure(ExportResult::Failure why, int errorCode) {
  ExportResult result;
  result.failure = why;
  result.errorCode = errorCode;
  return result;
}

// OUTPUT.TXA made from `source` beside the old one and ready to take its place; the failure,
// if any.
ExportResult makeApplication(MiQueue& queue, const ApplicationOutput& application,
                             os::File& source) {
  std::vector<ByteRange> moved;
  for (std::int32_t position : DeclarationsLeavingApplication(queue)) {
    moved.push_back(queue.spanAt(position));
  }
  ReplacementFile& to = *application.file;
  if (int err = to.begin()) return failure(ExportResult::Failure::kApplicationWrite, err);
  const CopyResult copied = CopyWithout(source, StretchesLeftOut(moved, application.data), to);
  if (copied.changed) return failure(ExportResult::Failure::kSourceChanged, os::kFileChanged);
  if (copied.readError) return failure(ExportResult::Failure::kSourceRead, copied.readError);
  if (copied.writeError) {
    return failure(ExportResult::Failure::kApplicationWrite, copied.writeError);
  }
  // The bytes copied are the file as it is now: the moved ones must still be those read.
  if (int err = queue.sourceStatus()) {
    return failure(err == os::kFileChanged ? ExportResult::Failure::kSourceChanged
                                           : ExportResult::Failure::kSourceRead,
                   err);
  }
  if (int err = to.ready()) return failure(ExportResult::Failure::kApplicationWrite, err);
  return {};
}

// The export as it is named now. One saved under its name since it was read (as editors save,
// a new file in the old one's place) is not the file the list was read from: its marked
// declarations are checked against the new one, which OUTPUT.TXA is made from.
int currentSource(MiQueue& queue, LineFile& read, std::unique_ptr<os::File>* out) {
  os::File* const file = read.osFile();
  if (!file) return os::kFileNotOpen;
  const std::string name = file->fullName();
  if (name.empty() || os::isFileNamed(name, *file)) return 0;
  if (int err = os::openFile(name, os::Access::kReadOnly, os::Share::kDenyNone, out)) return err;
  if (!queue.useSource(**out)) return os::kFileChanged;
  return 0;
}

}  // namespace

ExportResult ExportDictionary(LineFile& Output, MiQueue& queue, std::int32_t& INDICE,
                              const ApplicationOutput& application) {
  std::unique_ptr<os::File> renamed;
  if (application.file && application.source) {
    if (int err = currentSource(queue, *application.source, &renamed)) {
      Output.discard();
      return failure(ExportResult::Failure::kSourceRead, err);
    }
  }
  const WriteResult written = WriteDictionary(Output, queue, INDICE);
  if (written.failed()) {
    // A failed export keeps the previous OUTPUT.TXD: what was written of the new one goes.
    Output.discard();
    return failure(!written.sourceFailed                  ? ExportResult::Failure::kWrite
                   : written.errorCode == os::kFileChanged ? ExportResult::Failure::kSourceChanged
                                                           : ExportResult::Failure::kSourceRead,
                   written.errorCode);
  }
  if (!application.file) {
    if (int closed = Output.close()) return failure(ExportResult::Failure::kWrite, closed);
    return {};
  }

  // Both files whole and on the disk before either moves: a failure up to here leaves both
  // as they were.
  os::File* const source = renamed                ? renamed.get()
                           : application.source ? application.source->osFile()
                                                : nullptr;
  if (ExportResult made = source ? makeApplication(queue, application, *source)
                                 : failure(ExportResult::Failure::kSourceRead, os::kFileNotOpen);
      made.failed()) {
    application.file->discard();
    Output.discard();
    made.applicationName = application.file->name();
    return made;
  }
  if (int err = Output.ready()) {
    application.file->discard();
    Output.discard();
    return failure(ExportResult::Failure::kWrite, err);
  }
  if (int closed = Output.close()) {
    application.file->discard();
    return failure(ExportResult::Failure::kWrite, closed);
  }
  // The export may be the very file OUTPUT.TXA replaces (the second pass of a move): it is read
  // no more, and held open it could not be replaced where the system moves nothing over a
  // file in use.
  if (os::isFileNamed(application.file->name(), *source)) {
    queue.releaseSource();
    renamed.reset();
    if (application.source) application.source->close();
  }
  if (int err = application.file->putInPlace()) {
    ExportResult left = failure(ExportResult::Failure::kApplicationLeftOld, err);
    left.applicationName = application.file->name();
    return left;
  }
  return {};
}

}  // namespace velto
