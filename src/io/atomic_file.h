// Crash-safe file output: the bytes go to a new temporary file in the target's
// folder, which replaces the target only once every byte is written and on
// the device. Until then the system deletes the temporary by itself if the
// process dies, where the file system allows (see the platform files). Each
// system call goes through the steps of io/save_steps.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/byte_sink.h"

namespace swfgen {

class AtomicFile final : public ByteSink {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // discards the temporary unless Commit() succeeded

  // Creates the temporary exclusively; false when that is impossible or the
  // target is one that opening for writing would refuse. A symbolic link is
  // followed to the file it names, which need not exist yet.
  [[nodiscard]] bool Open(const char* targetPath);
  // Writes all size bytes, going on after interrupted and short writes;
  // false on a failure, after which Commit fails too.
  [[nodiscard]] bool Write(const uint8_t* data, size_t size) override;
  // Syncs the temporary, keeps it, renames it over the target, closes it
  // and syncs the folder. Until the rename any failure removes the temporary
  // and leaves the target as it was; a failed close or folder sync is
  // reported with the new file in place, since it may not survive a power
  // loss.
  [[nodiscard]] bool Commit();

 private:
  void Discard();

  // A POSIX file descriptor or a Windows HANDLE, in an integer wide enough
  // for either; kNone when there is none.
  static constexpr intptr_t kNone = -1;
  intptr_t file_ = kNone;
  intptr_t folder_ = kNone;
  bool failed_ = false;
  // The temporary goes with its handle until Commit keeps it.
  bool unnamed_ = false;
  // The target and the temporary as the platform's calls name them (on
  // POSIX, names within folder_); temporary_ is empty once it is gone.
  std::string target_;
  std::string temporary_;
};

}  // namespace swfgen
