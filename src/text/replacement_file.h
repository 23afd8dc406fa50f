// The new contents of a named file, made beside it and put in its place only once they are
// whole: until then the file stays as it was, whatever fails. Where two files must change
// together, both are made ready first and only then put in place, one after the other, so that
// a failure before the first move leaves both as they were.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/os_file.h"

namespace velto {

class ReplacementFile {
 public:
  // The name "-" is the standard output: written as the bytes come, with nothing to replace.
  explicit ReplacementFile(std::string name);
  // What was not put in place goes.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  const std::string& name() const { return name_; }
  bool toStandardOutput() const { return name_ == "-"; }

  // Makes the new, empty file beside the named one. 0 or the error of the system.
  int begin();
  // Adds bytes as they are. Buffered: a failure may only show in a later call.
  int append(std::string_view bytes);
  // Everything appended written out and on the disk; the first error since begin.
  int ready();
  // Puts the new file in the named one's place, once ready. On failure the named file is as
  // it was and the new one is gone.
  int putInPlace();
  // Removes the new file; the named one stays as it was.
  void discard();

 private:
  int writeOut();

  std::string name_;
  std::unique_ptr<os::File> file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace velto
