/*
 * Counts openings and puts off the real one until the file is used. An opening passes from the
 * relation manager to the file manager's count, then through UseFile to openOnDisk, which asks the
 * operating system and hands the opened file to the line file. Init must have named that line file
 * first; without one, openOnDisk returns with nothing opened.
 */
#include "classlib/file_manager.h"

#include <memory>

namespace velto {

namespace {

FileRequests requests{&os::openFile, &os::createFile};

}  // namespace

// A null member falls back to the system's request, so both pointers in force can be called
// without a check. Passing the returned value back in restores the earlier state.
FileRequests setFileRequests(FileRequests replacement) {
  const FileRequests old = requests;
  requests.open = replacement.open ? replacement.open : &os::openFile;
  requests.create = replacement.create ? replacement.create : &os::createFile;
  return old;
}

FileManager::~FileManager() = default;

void FileManager::Init() {
  deferred_ = true;
  openCount_ = 0;
}

void FileManager::Init(LineFile& file, NameSource name, ErrorClass& errors) {
  File = &file;
  declaredName_ = std::move(name);
  FileNameValue = declaredName_ ? declaredName_() : std::string();
  Errors = &errors;
  OpenMode = FileOpenMode{};
}

void FileManager::Kill() {
  // Nobody is left to hear about a failed write here; what could be written is written.
  if (isOpen()) File->close();
  openCount_ = 0;
}

void FileManager::UseFile(UseType useType) {
  if (useType == UseType::kInitialize) {
    Initialized = true;
    return;
  }
  // Goes through the virtual UseFile instead of setting the flag, so an override sees the
  // kInitialize step too.
  if (!Initialized) UseFile(UseType::kInitialize);
  if (openCount_ > 0 && !isOpen()) openOnDisk();
}

void FileManager::Open() {
  ++openCount_;
  if (!deferred_) UseFile(UseType::kUses);
}

int FileManager::Close() {
  if (openCount_ == 0) return 0;
  // The count drops even when the file was never used and so is not open: two Opens and one Close
  // leave 1.
  if (--openCount_ > 0 || !isOpen()) return 0;
  return File->close();
}

std::string FileManager::GetName() const { return FileName ? FileName() : FileNameValue; }

void FileManager::openOnDisk() {
  if (!File) return;
  ErrorClass& errors = Errors ? *Errors : GlobalErrors;
  const std::string name = declaredName_ ? declaredName_() : FileNameValue;
  // Lowering to read-only holds for this opening only: the next one asks for write access again.
  FileOpenMode mode = OpenMode;
  const auto open = Requests.open ? Requests.open : requests.open;
  const auto create = Requests.create ? Requests.create : requests.create;
  int err = os::kNoError;
  // The first pass may create the file or lower the access, and the second opens with that change.
  // A read-only file wanted read-write is thus requested three times: twice read-write, once
  // read-only.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<os::File> opened;
    err = open(name, mode.access, mode.share, &opened);
    // A denial is often a moment's overlap with another program: ask once more at once.
    if (err == os::kAccessDenied) err = open(name, mode.access, mode.share, &opened);
    if (err == os::kNoError) {
      File->attach(std::move(opened), mode.access, mode.share, GetName());
      return;
    }
    if (err == os::kFileNotFound && Create) {
      if (const int created = create(name)) {
        errors.ThrowFile(FileMessage::kCreateError, GetName(), created);
        return;
      }
      continue;
    }
    if (err == os::kAccessDenied && mode.access != os::Access::kReadOnly) {
      mode.access = os::Access::kReadOnly;
      errors.ThrowFile(FileMessage::kAccessDenied, GetName(), err);
      continue;
    }
    break;
  }
  errors.ThrowFile(FileMessage::kOpenError, GetName(), err);
}

RelationManager::~RelationManager() = default;

void RelationManager::Init(FileManager& file) { Me = &file; }

void RelationManager::Kill() { Me = nullptr; }

void RelationManager::Open() {
  if (!Me) return;
  Me->Open();
  Me->UseFile(UseType::kUses);
}

int RelationManager::Close() { return Me ? Me->Close() : 0; }

}  // namespace velto
