// The new contents of an output, made beside it and put in its place only once they are
// whole: until then the file stays as it was, whatever fails. Where two files must change
// together, both are made ready first and only then put in place, one after the other, so that
// a failure before the first move leaves both as they were. What a name stands for (a
// descriptor, a device written in place, a file replaced) is the output rule's
// (os/output_file.h).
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
  explicit ReplacementFile(std::string name);
  // What was not put in place goes.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  const std::string& name() const { return name_; }

  // Opens the output for writing, which refuses one the user may not change (no write
  // permission, the read-only attribute, immutable) before anything is written, and makes the
  // new, empty file beside it where it is replaced. 0 or the error of the system.
  int begin();
  // Adds bytes as they are. Buffered: a failure may only show in a later call.
  int append(std::string_view bytes);
  // Everything appended written out and on the disk; the first error since begin.
  int ready();
  // Puts the new file in the named one's place with all that was appended, ready or not (two
  // files that change together are both made ready first). On failure the named file is as
  // it was and the new one is gone.
  int putInPlace();
  // Removes the new file; the named one stays as it was.
  void discard();

 private:
  int writeOut();
  // What the bytes go to: the new file, or the output itself where it is written in place.
  os::File& written() { return replacement_ ? *replacement_ : *output_; }

  std::string name_;
  std::unique_ptr<os::File> output_;       // the output as opened, from begin on
  std::unique_ptr<os::File> replacement_;  // its new contents; none where written in place
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace velto
