// File and relation managers: how the program opens and closes its line files.
//
// Opening is deferred and counted: Open only counts, the first use opens the file on the disk,
// and Close undoes one Open, closing the file (after writing out what is buffered) when the
// last one is undone. A file that cannot be opened is reported through the error manager and
// ends the program, so Open has no result to check.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "classlib/error_class.h"
#include "os/os_file.h"
#include "text/line_file.h"

namespace velto {

// Where a file's name comes from; asked again every time it is needed, so that a name held in
// a variable is taken as it is at that moment.
using NameSource = std::function<std::string()>;

// The access asked for when opening, and what others may do meanwhile.
struct FileOpenMode {
  os::Access access = os::Access::kReadWrite;
  os::Share share = os::Share::kDenyNone;
  bool operator==(const FileOpenMode&) const = default;
};

// The two operating-system requests the managers open with; tests put fakes in their place.
struct FileRequests {
  int (*open)(const std::string& name, os::Access access, os::Share share,
              std::unique_ptr<os::File>* out) = nullptr;
  int (*create)(const std::string& name) = nullptr;
};
// Installs `requests` (a null member means the system's); returns the ones in force before.
FileRequests setFileRequests(FileRequests requests);

enum class UseType {
  kInitialize,  // only readies the manager
  kUses,        // the file is about to be used: it must be open on the disk
};

class FileManager {
 public:
  FileManager() = default;
  virtual ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // Makes opening deferred. Derived managers set their properties first.
  virtual void Init();
  // Sets the defaults for `file`, declared under `name`: shared read-write open mode,
  // FileNameValue the declared name as it is now, `errors` as the error manager.
  void Init(LineFile& file, NameSource name, ErrorClass& errors);
  // Closes the file if it is still open (writing out what is buffered) and forgets it.
  virtual void Kill();

  // Readies the manager on the first call; for any use but kInitialize also opens the file on
  // the disk if it is counted open but is not open yet.
  virtual void UseFile(UseType useType = UseType::kUses);

  // Counts one opening; the file itself is opened by the next use.
  void Open();
  // Undoes one Open. When none is left, writes out what is buffered and closes the file.
  // Returns the error of that writing out (0 when it succeeded or nothing was closed).
  int Close();

  // The name that messages show: FileName when it is set, else FileNameValue.
  std::string GetName() const;
  int openCount() const { return openCount_; }
  bool isOpen() const { return File && File->isOpen(); }

  // --- properties ---
  // (The record a file works on is the line file's own, and no locking is ever retried: a
  // record buffer and a lock-retry count would be set here and read by nobody.)
  std::string FileNameValue;
  NameSource FileName;  // unset: messages show FileNameValue
  FileOpenMode OpenMode;
  bool Create = false;
  // This file's own open and create requests (an output's: os::openOutput, os::createOutput);
  // a null member takes the program's (setFileRequests).
  FileRequests Requests;
  ErrorClass* Errors = nullptr;
  bool Initialized = false;
  LineFile* File = nullptr;

 private:
  // Opens the file on the disk, or ends the program with the reason.
  void openOnDisk();

  NameSource declaredName_;
  int openCount_ = 0;
  bool deferred_ = false;
};

// Opens and closes a file through its file manager. velto's files have no keys or relations,
// so a relation manager only forwards to its one file manager.
class RelationManager {
 public:
  RelationManager() = default;
  virtual ~RelationManager();
  RelationManager(const RelationManager&) = delete;
  RelationManager& operator=(const RelationManager&) = delete;

  // Derived managers initialise their file manager here first.
  virtual void Init() {}
  void Init(FileManager& file);
  virtual void Kill();

  // Counts the opening and uses the file, which opens it on the disk if it is not yet open.
  void Open();
  // Close of the file manager.
  int Close();

  FileManager* Me = nullptr;
};

}  // namespace velto
