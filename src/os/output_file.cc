// The parts of the output rule that do not depend on the operating system; what a name stands
// for is resolveOutput's, in output_file_posix.cc and output_file_win32.cc.
#include "os/output_file.h"

#include <utility>

#include "os/stream_file.h"

namespace velto::os {

namespace {

// An output with nothing under its name yet. Its new contents come into being as a new file
// beside the name, which the move puts under it (createReplacement, replaceWith); nothing is
// made under the name before that. Written without a replacement, as a line file appends to
// what is there, it makes the file under its name with the first write and is that file.
class NewFile : public File {
 public:
  NewFile(std::string fullName, std::string path, Share share)
      : fullName_(std::move(fullName)), path_(std::move(path)), share_(share) {}

  std::int64_t size() override { return made_ ? made_->size() : 0; }
  int readAt(std::int64_t offset, char* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    return made_ ? made_->readAt(offset, buffer, n, got) : kNoError;
  }
  int append(const char* data, std::size_t n) override {
    if (int err = make()) return err;
    return made_->append(data, n);
  }
  int writeAt(std::int64_t offset, const char* data, std::size_t n) override {
    if (int err = make()) return err;
    return made_->writeAt(offset, data, n);
  }
  int truncate(std::int64_t size) override {
    return made_ ? made_->truncate(size) : size >= 0 ? kNoError : kWriteFault;
  }
  int flush() override { return made_ ? made_->flush() : kNoError; }
  int sync() override { return made_ ? made_->sync() : kNoError; }
  int createReplacement(std::unique_ptr<File>* out) override {
    return made_ ? made_->createReplacement(out) : createReplacementOf(path_, out);
  }
  std::string fullName() const override { return fullName_; }
  std::string replacedName() const override { return path_; }
  std::unique_ptr<File> reopen() override { return made_ ? made_->reopen() : nullptr; }
  Stamp stamp() override { return made_ ? made_->stamp() : Stamp{}; }
  bool plainFile() override { return made_ && made_->plainFile(); }

 protected:
  void releaseForSwap() override { made_.reset(); }

 private:
  int make() {
    if (made_) return kNoError;
    if (int err = createFile(path_)) return err;
    return openFile(path_, Access::kReadWrite, share_, &made_);
  }

  std::string fullName_;
  std::string path_;
  Share share_;
  std::unique_ptr<File> made_;  // the file under the name, once a write has made it
};

// Whether a new file can be made where `path` has none yet, found out by making its
// replacement and removing it again.
int newFileCanBeMade(const std::string& path) {
  std::unique_ptr<File> made;
  if (int err = createReplacementOf(path, &made)) return err;
  const std::string name = made->fullName();
  made.reset();
  removeFile(name);
  return kNoError;
}

}  // namespace

bool sameOutput(const OutputTarget& a, const OutputTarget& b) {
  using Kind = OutputTarget::Kind;
  if (a.kind == Kind::kDescriptor && b.kind == Kind::kDescriptor && a.descriptor == b.descriptor) {
    return true;
  }
  const bool numbered = a.device != 0 || a.node != 0;
  if (numbered != (b.device != 0 || b.node != 0)) return false;
  if (numbered && (a.device != b.device || a.node != b.node)) return false;
  // A file that is there has its numbers; one that is not yet, its folder's and its name.
  return a.leaf == b.leaf && (numbered || !a.leaf.empty());
}

int openOutput(const std::string& name, Access access, Share share, std::unique_ptr<File>* out) {
  out->reset();
  OutputTarget target;
  if (int err = resolveOutput(name, &target)) return err;
  switch (target.kind) {
    case OutputTarget::Kind::kDescriptor:
    case OutputTarget::Kind::kInPlace:
      if (access == Access::kReadOnly) {
        // Nothing to read, nothing that may be written: every write is refused.
        *out = StreamHolder().file();
        return kNoError;
      }
      return target.kind == OutputTarget::Kind::kDescriptor
                 ? openDescriptorForWriting(target.descriptor, out)
                 : openInPlace(target.path, out);
    case OutputTarget::Kind::kReplaced:
      if (target.exists) return openFileThrough(name, target.path, access, share, out);
      if (access == Access::kReadOnly) return kFileNotFound;
      // A missing folder is no file to open, as openFile says; anything else that keeps a
      // new file from being made is for createOutput to say.
      if (int err = newFileCanBeMade(target.path)) return err == kPathNotFound ? err : kFileNotFound;
      *out = std::make_unique<NewFile>(target.fullName, target.path, share);
      return kNoError;
  }
  return kInvalidFilename;
}

int createOutput(const std::string& name) {
  OutputTarget target;
  if (int err = resolveOutput(name, &target)) return err;
  if (target.kind != OutputTarget::Kind::kReplaced || target.exists) return kNoError;
  return newFileCanBeMade(target.path);
}

}  // namespace velto::os
