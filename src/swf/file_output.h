// Crash-safe file output: the bytes go to a new temporary file in the target's
// folder, which replaces the target only once every byte is written.
#pragma once

#include <cstdio>
#include <string>

namespace swfgen {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // discards the temporary unless Commit() succeeded

  // Creates the temporary exclusively; false when that is impossible.
  bool Open(const char* targetPath);
  std::FILE* Stream() { return file_; }
  // Flushes, syncs and closes the temporary, then renames it over the target.
  // On any failure the temporary is removed and the target left as it was.
  bool Commit();

 private:
  void Discard();

  std::FILE* file_ = nullptr;
  std::string target_;
  std::string temporary_;
};

}  // namespace swfgen
