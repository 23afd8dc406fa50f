// What a name given for an output stands for, and the file it is written through. One rule
// for every file the programs write (txa2txd's export and application export, velto's
// OUTPUT.TXD and OUTPUT.TXA), in this order:
//
//  - "-" and the names of a descriptor of this process ("/dev/stdout", "/dev/fd/N",
//    "/proc/self/fd/N"; see descriptorNamed) are written through that descriptor, in order;
//  - a symbolic link is followed, link after link, and what it leads to is taken by this same
//    rule: a link to a regular file stays a link, and the file it leads to is replaced in its
//    own folder; a link to a descriptor's name, a device or a FIFO is written as that;
//  - a character or block device or a FIFO is opened where it is and written in order (a FIFO
//    waits for its reader, as any writer of one does); nothing is made beside it, and it is
//    never locked: any number of programs may write one at once;
//  - a socket or a folder is refused;
//  - a regular file, or a name where nothing is yet, is replaced: the new contents go into a
//    new file beside it, which takes its place in one step once it is whole (see
//    File::createReplacement and File::replaceWith). Nothing is made under the name itself
//    before then, so a run that fails leaves no empty file where there was none.
//
// On Windows the same, where it applies: no descriptor names but "-", and devices are those
// the system names (NUL, CON, COM1, a named pipe).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "os/os_file.h"

namespace velto::os {

struct OutputTarget {
  enum class Kind {
    kDescriptor,  // written through `descriptor`
    kInPlace,     // a device or a FIFO, opened under `path`
    kReplaced,    // a regular file at `path`, or nothing there yet (`exists` false)
  };
  Kind kind = Kind::kReplaced;
  int descriptor = -1;
  // kInPlace: the name to open; kReplaced: the file to replace, every link followed, made full.
  std::string path;
  bool exists = false;
  std::string fullName;  // the name as given, made full (empty for a descriptor)

  // Which file it is, for telling two outputs that are one whatever their names: the device
  // and file number; for a name with nothing there yet, its folder's with `leaf`, the name in
  // that folder. Where the system gives no numbers (a device on Windows, a folder not there),
  // `leaf` alone, the full name.
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  std::string leaf;
};

// What `name` stands for by the rule above; 0, or why it cannot be an output (kIsDirectory,
// kIsSocket, or an error met on the way, such as a link that leads round in a circle).
int resolveOutput(const std::string& name, OutputTarget* out);

// Whether two outputs are one file or one descriptor: the same descriptor, the same file
// under two names, a descriptor of the file the other names, one name with nothing there yet.
bool sameOutput(const OutputTarget& a, const OutputTarget& b);

// Opens `name` as an output, by the rule above, for a line file (LineFile::EMPTY then makes
// the new contents beside a file that is replaced) or a ReplacementFile. In the form of
// openFile, so that a file manager can open with it:
//  - a descriptor or a device or FIFO: a file written in order from its first byte, whatever
//    `access` and `share` ask (kAccessDenied when the system refuses it to be written; asked
//    read-only, as a manager does after that, an empty file that refuses every write);
//  - a regular file: openFile of the file the links lead to, which the replacement then
//    takes the place of; fullName() is still `name`, made full;
//  - nothing there yet: a file that holds nothing and whose replacement makes it (written
//    without one, its first write makes it), once a new file can be made there: found out
//    now, by making one and removing it again; where none can be, kPathNotFound for a
//    missing folder, else kFileNotFound, and createOutput says why.
int openOutput(const std::string& name, Access access, Share share, std::unique_ptr<File>* out);

// The create request that goes with openOutput: makes nothing, but finds out whether the new
// file of an output with nothing there yet could be made. 0, or the system's reason why not.
int createOutput(const std::string& name);

}  // namespace velto::os
