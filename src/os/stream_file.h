// What the two platform files share with the rest of os/: for files that the system gives
// only in order, a stream read whole and held in memory, and a stream written from its first
// byte on (see the requests in os_file.h: openForReading, openDescriptorForReading,
// openDescriptorForWriting); the opens that outputs are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/large_block.h"
#include "os/os_file.h"

namespace velto::os {

// Gathers the bytes of a stream as they are read, in large blocks (no copy as it grows, and
// no block twice the size of what came), and then gives them as a file to read.
class StreamHolder {
 public:
  StreamHolder();
  ~StreamHolder();
  StreamHolder(const StreamHolder&) = delete;
  StreamHolder& operator=(const StreamHolder&) = delete;

  // Where the next bytes go and how many fit; false when no more memory can be had, or the
  // stream is larger than anything that could be an export (it would never end: /dev/zero).
  bool room(char** to, std::size_t* n);
  // The last room() got n bytes.
  void took(std::size_t n);
  // What was gathered, as a read-only file in memory; the holder is empty afterwards.
  std::unique_ptr<File> file();

  struct Bytes;

 private:
  std::shared_ptr<Bytes> bytes_;
};

// A file written in order only: each write goes out after the one before it, nothing is read
// back, and there is nothing to replace (LineFile writes it in place from offset 0).
class StreamWriter : public File {
 public:
  std::int64_t size() override { return written_; }
  int readAt(std::int64_t, char*, std::size_t, std::size_t* got) override {
    *got = 0;
    return kReadFault;
  }
  int append(const char* data, std::size_t n) override { return writeAt(written_, data, n); }
  // Only where the last write ended: a stream cannot go back.
  int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
    if (offset != written_) return kWriteFault;
    if (int err = put(data, n)) return err;
    written_ += static_cast<std::int64_t>(n);
    return kNoError;
  }
  // Nothing written can be taken back; cutting at the end or past it changes nothing.
  int truncate(std::int64_t size) override { return size >= written_ ? kNoError : kWriteFault; }
  int flush() override { return kNoError; }

 protected:
  // Writes all n bytes, or answers why not.
  virtual int put(const char* data, std::size_t n) = 0;

 private:
  std::int64_t written_ = 0;
};

// What openForReading does with the file openFile opened for it under `name`: gives it as it
// is, or, when the system gives it only in order, its bytes read to the end and held
// (StreamHolder). One per platform.
int holdIfInOrder(const std::string& name, std::unique_ptr<File> file, std::unique_ptr<File>* out);

// `name` as a path that still leads to the same file after the working folder changes.
std::string fullPath(const std::string& name);

// For openOutput (output_file.h), one of each per platform. openFile of `target`, the file the
// links of the output `name` lead to: fullName() is `name` made full, and a replacement takes
// the place of `target`, so that the links stay.
int openFileThrough(const std::string& name, const std::string& target, Access access,
                    Share share, std::unique_ptr<File>* out);
// A device or a FIFO `name`, opened to be written where it is, in order from its first byte,
// and shared with every other program that writes it.
int openInPlace(const std::string& name, std::unique_ptr<File>* out);

}  // namespace velto::os
