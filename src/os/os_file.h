// The operating system's file requests, as the line files need them. One header, one
// implementation per platform (os_file_posix.cc, os_file_win32.cc), chosen at build time.
//
// Every request answers with one of the error codes below; 0 is success. No exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace velto::os {

// The error codes a file request can answer with, numbered as the platform's messages show them.
enum Error : int {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kNotEnoughMemory = 8,
  kRecordNotAvailable = 33,
  kFileNotOpen = 37,
  kInvalidFilename = 45,
  kExclusiveAccessRequired = 63,
  kDiskFull = 112,        // no space left on the device
  kWriteFault = 29,       // any other failure of a write
  kReadFault = 30,        // any other failure of a read
  kIsDirectory = 82,      // the name is a folder, which cannot be opened as a file
  kFileChanged = 1006,    // a file read earlier was changed by someone else since
  kIsSocket = 1007,       // the name is a socket, which is no file to write
};

// The text of an error code ("File Not Found"); the code itself for an unknown one.
std::string errorText(int code);
// The error as the system's own command-line tools word it. On POSIX systems the system's
// message (strerror) for the error behind the last failure of this thread with that code, or
// for the one the code stands for ("No such file or directory"); on Windows errorText with the
// code ("File Not Found (2)"), as its programs show them.
std::string systemErrorText(int code);
// Records, for systemErrorText, that a request of this thread failed with `code` because of
// the system's error `systemError` (errno, GetLastError()). Answers `code`.
int noteSystemError(int code, int systemError);
// The system's error behind the last failure of this thread noted with `code`; 0 when the
// last one noted had another code.
int systemErrorBehind(int code);

enum class Access { kReadOnly, kReadWrite };

// What tells one state of a file from another: equal stamps mean the same file, unchanged in
// between (as far as the system records changes). A default stamp is no stamp at all.
struct Stamp {
  std::uint64_t device = 0;  // which file: device and file number, 0 when unknown
  std::uint64_t node = 0;
  std::int64_t size = -1;
  std::int64_t modified = 0;  // last change of the contents, and of anything at all
  std::int64_t changed = 0;
  bool known() const { return device != 0 || node != 0; }
  bool sameFile(const Stamp& other) const {
    return known() && device == other.device && node == other.node;
  }
  bool operator==(const Stamp&) const = default;
};

// What others may do while we hold the file open.
enum class Share {
  kDenyNone,   // others may read and write
  kDenyWrite,  // others may read, not write
};

// An open file. Reads name an offset; writes go to the end or to a given offset.
class File {
 public:
  virtual ~File() = default;

  // The size in bytes, as the disk knows it now.
  virtual std::int64_t size() = 0;
  // Reads up to n bytes from `offset`; *got says how many arrived (0 at the end).
  virtual int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) = 0;
  // Writes all n bytes at the end of the file.
  virtual int append(const char* data, std::size_t n) = 0;
  // Writes all n bytes from `offset` on, over what is there and past the end as needed.
  virtual int writeAt(std::int64_t offset, const char* data, std::size_t n) = 0;
  // Cuts the file to `size` bytes; a file already that short or shorter stays as it is.
  virtual int truncate(std::int64_t size) = 0;
  // Hands everything written so far to the operating system, which writes it to the disk in
  // its own time, as it does for any program that closes a file.
  virtual int flush() = 0;

  // Writes everything written so far to the disk itself and waits until it is there. A file
  // that is on no disk (a device, a pipe) has nothing to sync: flush alone.
  virtual int sync() { return flush(); }

  // Rewriting the file without touching it until the new contents are safe. The replacement is
  // a new, empty file beside this one (same folder, named by replacementName), opened for
  // reading and writing; one left there by a program that ended midway is removed first. A
  // null *out with kNoError: this kind of file has no replacement and is rewritten in place.
  virtual int createReplacement(std::unique_ptr<File>* out) {
    out->reset();
    return kNoError;
  }
  // Puts `replacement` in this file's place in one step: synced to the disk, then moved over
  // the file replacedName() names (moveOver). Where the system cannot move over a file held open (Windows), this handle
  // gives it up just before; it is good for nothing but closing afterwards in any case. On
  // failure the file is as it was and the replacement is removed.
  virtual int replaceWith(std::unique_ptr<File> replacement);
  // Closes and removes `replacement`; this file stays as it was.
  virtual void discardReplacement(std::unique_ptr<File> replacement);
  // The name the file was opened under, made full (the working folder may change); empty for
  // a file that has none.
  virtual std::string fullName() const { return {}; }
  // The file a replacement takes the place of: fullName(), or for an output opened through a
  // symbolic link the file the link leads to (output_file.h), so that the link stays.
  virtual std::string replacedName() const { return fullName(); }

  // A second handle on the same file, for reading it later on, or null when this kind of file
  // cannot give one. It stays usable when this one is closed.
  virtual std::unique_ptr<File> reopen() { return nullptr; }
  // The file's stamp now; a default one when it cannot be told.
  virtual Stamp stamp() { return {}; }
  // Whether the bytes can be read again where they stand: a file on a disk, not a pipe, a
  // FIFO or a device.
  virtual bool plainFile() { return false; }
  // Whether readAt may be called from a second thread while the first goes on using this
  // handle: reads at an offset that keep no position of their own, of a file on a disk.
  virtual bool readsAlongside() { return false; }

 protected:
  // Lets go of the file where the system moves nothing over a file held open.
  virtual void releaseForSwap() {}
};

// Opens an existing file. Sharing is enforced between cooperating programs: on Windows by the
// system itself, elsewhere through advisory locks that every velto takes, on regular files
// only: a device or a FIFO is never locked. (Outputs open through openOutput, output_file.h.)
int openFile(const std::string& name, Access access, Share share, std::unique_ptr<File>* out);

// Opens `name` for reading, as openFile(name, Access::kReadOnly, Share::kDenyNone) does. A
// file that the system gives only once and in order (a pipe, a FIFO, a terminal, a socket)
// is read to its end first and answered as a file in memory holding its bytes, so that they
// can be read again from any offset as a file's can.
int openForReading(const std::string& name, std::unique_ptr<File>* out);
// The same for descriptor `fd` of this process (0: the standard input).
int openDescriptorForReading(int fd, std::unique_ptr<File>* out);
// Descriptor `fd` of this process (1: the standard output) as a file written in order from
// where the descriptor stands: no replacement, nothing read back. Whatever it is (a pipe, a
// terminal, a file the shell opened), nothing beside it is ever made.
int openDescriptorForWriting(int fd, std::unique_ptr<File>* out);
// The descriptor of this process that `name` stands for: "/dev/stdin", "/dev/stdout",
// "/dev/stderr", "/dev/fd/N" and "/proc/self/fd/N" (N); -1 for any other name, and always
// on Windows, which has no such names.
int descriptorNamed(const std::string& name);

// Creates an empty file (not opened, nothing shared while it is made).
int createFile(const std::string& name);

// The name under which a replacement of the file `name` is written: in the same folder, with
// an ending no file of a user's has.
std::string replacementName(const std::string& name);
// Removes the file `name`; kNoError also when there is none.
int removeFile(const std::string& name);
// Puts the file `from` in the place of the file `to` in one step, with the permission bits
// (POSIX) or attributes (Windows) the user gave `to`, and makes the move last: the folder
// synced (POSIX), the move written through (Windows).
int moveOver(const std::string& from, const std::string& to);
// Makes the new contents of the file `name` beside it, under replacementName(name): an empty
// file (one left there by a program that ended midway is emptied), opened for reading and
// writing, others denied writing it: while one program writes it, another is refused
// (kAccessDenied). `name` itself need not exist and is not opened, so a file held open
// elsewhere can be replaced all the same. moveOver then puts the new file in its place.
int createReplacementOf(const std::string& name, std::unique_ptr<File>* out);
// Whether the file now named `name` is `file` itself (not merely one of the same contents).
bool isFileNamed(const std::string& name, File& file);

// A file held in memory, for tests and fuzzing: behaves as a disk file would, and can be told
// to fail its writes the way a full disk does. Reopening it gives a handle on the same bytes.
class MemoryFile : public File {
 public:
  explicit MemoryFile(std::string contents = {})
      : contents_(std::make_shared<Contents>(Contents{std::move(contents), 0, kNoError})) {}

  std::int64_t size() override { return static_cast<std::int64_t>(contents_->bytes.size()); }
  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override;
  int append(const char* data, std::size_t n) override;
  int writeAt(std::int64_t offset, const char* data, std::size_t n) override;
  int truncate(std::int64_t size) override;
  int flush() override { return contents_->failWrites; }
  // A replacement is another memory file on the same "disk": it fails its writes as this one
  // does; put in place, its bytes become this file's for every handle.
  int createReplacement(std::unique_ptr<File>* out) override;
  int replaceWith(std::unique_ptr<File> replacement) override;
  std::unique_ptr<File> reopen() override { return share(); }
  Stamp stamp() override;
  bool plainFile() override { return true; }

  // Another handle on the same bytes, which a test may keep to look at them once the file's
  // user has closed its own.
  std::unique_ptr<MemoryFile> share() const {
    return std::unique_ptr<MemoryFile>(new MemoryFile(contents_));
  }
  const std::string& contents() const { return contents_->bytes; }
  // From now on every write, truncation and flush fails with `code` (0 lifts it), through
  // every handle: it is the disk that is full.
  void failWritesWith(int code) { contents_->failWrites = code; }
  // Changes the bytes as another program would, behind every handle's back.
  void replaceContents(std::string bytes);

 private:
  struct Contents {
    std::string bytes;
    std::int64_t changes;  // counts every change, standing in for the time of the last one
    int failWrites;
  };
  explicit MemoryFile(std::shared_ptr<Contents> shared) : contents_(std::move(shared)) {}
  std::shared_ptr<Contents> contents_;
};

}  // namespace velto::os
